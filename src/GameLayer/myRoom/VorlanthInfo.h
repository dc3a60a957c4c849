// The boss information screen ("vorlanth_Info.CL3"): the run's great boss
// with its name, the stage, its remaining hit points against the fixed
// maximum of 1,000,000,000,000, the characters still missing, and its body
// parts in a list; the part under the cursor is highlighted on the picture
// of the boss's form with its name, number and, when a party member was lost
// to it, a note naming that character. The town and the prepare menu open it.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "SystemLayer/window/MenuCursor.h"

struct ScreenLink;
struct TiLayout;
struct TiListControl;

inline constexpr int kVorlanthInfoParts = 10;

struct VorlanthInfoPart {
    std::int16_t index;
    std::int32_t value;  // the runtime record's part value
    std::int32_t number; // shown as the part's number
    std::uint8_t lost;   // its party slot holds a character in slot state 2
    char name[16];
    char note[128];
};

enum VorlanthInfoState : std::uint32_t { kVorlanthInfoBrowse = 0, kVorlanthInfoLeave = 1 };

struct VorlanthInfoWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    std::int32_t bossCharacter;
    std::int32_t bossIndex; // 1..3
    VorlanthInfoPart parts[kVorlanthInfoParts];
    std::int32_t partCount;
    MenuCursor partCursor;
    std::int32_t previousPart;
    TiListControl* listControl;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, then the layout's load. False when
// refused or when the layout cannot be loaded (the link then reads done).
bool mrVorlanthInfoOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
VorlanthInfoWork* mrVorlanthInfoGetWork();
// The boss's remaining hit points: the base hit points that the forms after
// form `bossIndex` still hold plus those of its runtime record, as 64-bit
// numbers.
std::uint64_t mrVorlanthInfoRemainingHp(std::int32_t bossIndex, std::uint64_t recordHp);
// The number of the slot "chara%d" that the n-th missing character (from 0)
// takes: 1 to 6, then 8 onward (7 is never used).
std::int32_t mrVorlanthInfoMissingSlot(std::int32_t n);
