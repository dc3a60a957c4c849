// What the training screen draws: the fills of its lists and the node
// callbacks on the parts of "parameter.CL3" (the rows of the current tab,
// the status-up list, the amounts, the header, the skill panels with their
// range grids, the help line, the guides and the skill overview).
#pragma once

#include <cstdint>

struct StrengthWork;
struct TiLayout;

// Takes the list controls and attaches the node callbacks.
void strengthAttachPanels(TiLayout* layout, StrengthWork* work);

// The five rows of the current tab from its cursor's top.
void strengthFillRows(StrengthWork* work);
void strengthFillStatusUpItems(StrengthWork* work);
void strengthFillOverviewItems(StrengthWork* work);
// The overview's owned active and passive lists of the player.
void strengthBuildOwnedSkillLists(StrengthWork* work);
// The range grids of the selected active entry, rebuilt when its steps
// changed.
void strengthRefreshActivePanels(StrengthWork* work);

// The player's value of status 0..7: base maximum HP and MP, then the stored
// ATK, DEF, INT, RES, SPD and CAP.
std::int64_t strengthCurrentValue(std::int32_t status);
// The overview's page over its rows: 3 / rows (1 without rows).
float strengthOverviewThumb(const StrengthWork* work);
