// The equipment setting ("acc_set.CL3") puts accessories from the storage
// on the player's four accessory slots and takes them off again. While the
// player browses a slot's candidates it previews the six battle values with
// the candidate worn, marking each that would rise or fall. Accessories
// change the player's capacity (CAP): after a change that leaves it below
// what the party's companions cost, the companions go back to the owned
// stock. The town menu and the prepare menu open it.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

class ItemBox;
struct TiLayout;
struct TiListControl;

inline constexpr int kEquipCandidateCapacity = 801;
inline constexpr int kEquipRows = 8;
inline constexpr int kEquipValues = 6; // ATK, DEF, INT, RES, SPD, CAP

enum EquipStateNumber : std::uint32_t {
    kEquipSlots = 0,
    kEquipCandidates = 1,
    kEquipApply = 2,
    kEquipPartyOverCapacity = 3,
    kEquipLeave = 4,
};

enum EquipMark : std::int16_t { kEquipRises = 0, kEquipFalls = 1, kEquipSame = 2 };

struct EquipSettingWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor slotCursor; // row = slot 0-3
    MenuCursor listCursor;
    std::int32_t previousListIndex;
    std::int32_t chosenSlot;
    std::int32_t chosenEntry; // candidate taken for the apply state (0 = take off)
    ItemBox* storage;
    std::int32_t candidates[kEquipCandidateCapacity]; // 0 is -1 (take off), then storage indexes
    std::int32_t candidateCount;
    TiListControl* listControl;
    std::int32_t listItemCount;
    std::uint8_t layoutAnimationRequest;
    std::int32_t layoutAnimation; // 1 into the list, 2 back to the slots
    ScreenLink infoLink;
    std::int16_t slotKind; // 23-26
    std::int16_t currentValues[kEquipValues];
    std::int16_t previewValues[kEquipValues];
    std::int16_t valueMarks[kEquipValues];
    std::int16_t partyCost;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens, the set-up, then the layout's load.
// False when refused or when the layout cannot be loaded (the link then
// reads done).
bool mrEquipSettingOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
EquipSettingWork* mrEquipSettingGetWork();

// The rules on their own, over a work record:
// the candidates of the chosen slot kind from the storage (sorted first):
// the take-off entry, then every entry of the slot's kind (kind 27 also for
// the hand slots), a stored copy of the worn accessory moved to the front.
void equipBuildCandidates(EquipSettingWork* work);
// The player's six values into the current and the preview values.
void equipRefreshValues(EquipSettingWork* work);
// The preview with the candidate under the list cursor worn in the chosen
// slot (at most 999 each) and its marks.
void equipPreview(EquipSettingWork* work);
// The capacity cost of the party's companions.
std::int16_t equipPartyCost();
// Sends the party's companions back to the owned stock while the player's
// CAP is below their cost (the training screen's check); one the owned
// stock cannot take stays with the party (reported). Returns the cost of
// those left.
std::int16_t equipDisbandParty();
