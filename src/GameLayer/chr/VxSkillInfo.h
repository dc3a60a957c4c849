// The skill information popup: one skill entry of a character shown over the
// screen that opened it, in the active layout ("skill_information.CL3", with
// the 15 x 15 range grid, MP cost, range and area) or the passive layout
// ("skill_information_p.CL3"). One popup at a time; instead of a link it
// reports its end through a state word (0 open, 6 closed) that its opener
// polls. It closes on cancel or a right press.
#pragma once

#include <cstdint>

#include "GameLayer/chr/SkillRangeGrid.h"
#include "GameLayer/system/PopupAnim.h"

class SkillRecord;
struct TiLayout;
struct TiListControl;
struct TiPart;

enum VxSkillInfoStateValue : std::int32_t { kVxSkillInfoOpen = 0, kVxSkillInfoClosed = 6 };

struct VxSkillInfoWork {
    PopupAnim anim;
    std::uint8_t closing;
    std::int32_t skill;            // the skill's id
    std::uint32_t entryWords[2];   // the character's 8-byte skill entry; the first word's upper half is the MP cost
    std::int32_t kind;             // 2 active, 1 passive
    SkillRangeGrid grid;
    TiListControl* gridList;
};

// Opens the popup for a skill entry (its two 32-bit words: the skill id in
// the low half of the first, the MP cost in its high half). 0 without any
// effect while a popup is open; otherwise 1, and the state word reads 0. A
// skill whose kind (record byte +165) is neither 1 nor 2 has no layout: the
// state word then reads 6 at once, as does a layout that cannot be loaded.
std::int32_t VxSkillInfoOpen(std::uint32_t firstWord, std::uint32_t secondWord);
// 0 while the popup is open, 6 after it closed (until the next open).
std::int32_t VxSkillInfoState();
// The open popup's work, null when none (tests).
VxSkillInfoWork* VxSkillInfoGetWork();

// The figures of an active skill's block (the popup's and the training
// screen's): "MP" the MP cost with commas through text 767, "range" the
// range text as it stands, "area" the area text.
void VxSkillInfoShowActiveTexts(TiPart* contents, const SkillRecord& record, std::int64_t mpCost);

std::int32_t VxSkillInfoLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                       TiPart* part);
