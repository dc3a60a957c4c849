// The training screen ("parameter.CL3"): the player character spends its six
// training parameters on steps of its eight statuses (tab 0) and on passive
// (tab 1) and active (tab 2) skills. Every step is staged in GrowthState and
// written into the character only when the player confirms; leaving with
// staged steps asks whether to drop them. A second view shows the skills the
// character owns on the 3 x 8 skill grid, with the skill information popup.
// The town and the prepare menu open it.
//
// Statuses are numbered 0..7 in the order HP, MP, ATK, DEF, INT, RES, SPD,
// CAP; the growth rows number them 1..8. Skill lists: 1 passive, 2 active;
// an entry is one ability key of the list with its chain of learning rows.
#pragma once

#include <cstdint>

#include "GameLayer/chr/SkillRangeGrid.h"
#include "GameLayer/screen/SkillGrid.h"
#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct ScreenLink;
struct TiLayout;
struct TiListControl;
struct TiPart;

inline constexpr int kStrengthRows = 5;
inline constexpr int kStrengthStatuses = 8;

enum StrengthState : std::uint32_t {
    kStrengthTab = 0,             // the three tabs
    kStrengthConfirm = 1,         // the confirm question
    kStrengthCapacityMessage = 2, // the party was sent back to the owned stock
    kStrengthOverview = 3,        // the owned-skill grid
    kStrengthSkillInfo = 4,       // the skill information popup over it
    kStrengthLeave = 5,           // the discard question, or the close
};

enum StrengthTab : std::int16_t { kStrengthTabStatus = 0, kStrengthTabPassive = 1, kStrengthTabActive = 2 };

// One row of the current tab, the data of its list item: the entry it shows,
// its name and the six costs of its next step (strength, mind, technique,
// charm, sense, agility).
struct StrengthRowData {
    std::int32_t row;
    std::int32_t entry;
    std::uint16_t learning; // skill tabs: the learning row of the entry's next step
    std::int16_t costs[6];
    char text[64];
};

struct StrengthWork {
    PopupAnim anim;
    ScreenLink* link;
    MenuCursor statusCursor, activeCursor, passiveCursor;
    MenuCursor savedActive, savedPassive; // the overview's lists when last left
    TiListControl* rowList;
    void* rowItems[kStrengthRows];
    std::int32_t rowCount;
    TiListControl* statusUpList;
    std::int32_t statusUpCount;
    TiListControl* gridBeforeList;
    TiListControl* gridAfterList;
    std::int32_t gridBeforeCount, gridAfterCount;
    std::uint32_t state;
    std::int32_t frames;
    std::uint8_t statusStaged;
    std::uint8_t skillsStaged;
    std::int16_t stepCount; // net staged steps
    std::int16_t tab;
    std::uint8_t activeView; // tab 2: 1 the range grids, 0 the descriptions
    std::uint16_t gridIds[2]; // learning rows the two grids were built for
    std::uint8_t hasAfter;
    SkillRangeGrid gridBefore, gridAfter;
    TiListControl* overviewList;
    void* overviewItems[kSkillGridPage];
    std::int32_t overviewItemCount;
    std::int32_t overviewDrawIndex;
    std::uint8_t viewSwitchPending;
    std::uint8_t viewAnimation; // 1 the overview, 2 the training view
    MenuCursor overviewActiveCursor, overviewPassiveCursor;
    OwnedSkillList activeSkills, passiveSkills;
    std::int16_t overviewListShown; // 1 passive, 2 active
    std::uint8_t closing;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens; the work is made, the overview's saved
// positions cleared and "StrengthSetUp" created (the request event, the
// scene music, then the layout). False when refused or when the task cannot
// be made (the link then reads done).
bool strengthOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
StrengthWork* strengthGetWork();
// The screen callback of its layout (the work as the user value).
std::int32_t strengthLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                    TiPart* part);

// The capacity cost of the party's support characters.
std::int32_t strengthPartyCost();
// After a commit or a new ability: when the support characters of the party
// cost more than the player's CAP, every party entry goes back to the owned
// stock and the party is compacted; true then. An entry the owned stock
// cannot take stays in the party (reported).
bool strengthCheckPartyCapacity();

// ---- the learning lists, as the screen reads them ---------------------------------------------------
// Entries are 1-based. The entry's next step: the first learning row not
// owned nor staged, the last row when all are, 0 for an empty chain.
int strengthNextStep(int list, int entry);
// The step a step back takes off: the first row while nothing is done, else
// the last done row.
int strengthCurrentStep(int list, int entry);
// The chain's last step is owned or staged.
bool strengthChainComplete(int list, int entry);
