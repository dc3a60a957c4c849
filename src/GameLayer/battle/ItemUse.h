// Item use in the dungeon. Every use of an item -- picked in the item menu,
// used by a support character on itself, or thrown and reaching a character
// -- is set up as one pending action (ActionContext) and run by
// itemRunAction: the item's 12-byte effect block names an effect code, up to
// three values, an area kind and a visual; the characters the area reaches
// on the grid get the effect one after another (itemApplyEffect), the
// results go to the text log, and the item is used up or kept.
//
// Calling order of a use:
//   actionSetContext (kind, user, item, bag index, target, object item, ...)
//   [actionReleaseHeld]        the player's item-use step releases a held kind 3
//   [actionSetTarget (chr)]    a thrown item names the character it reached
//   actionLogItemUse           the "who uses what" line
//   actionExecute              runs, then clears the record
#pragma once

#include <cstdint>

class CHR_BASE;
struct ItemRecord;

// Kinds of the pending action.
enum ActionKind : std::int32_t {
    kActionNone = 0,
    kActionHeld = 1,    // the player's kind 3, waiting for its item-use step
    kActionNotRun = 2,
    kActionApply = 3,   // applied from the user's cell with the block's area; needs an undamaged item
    kActionUse = 4,     // used with the block's area, or on the target alone
};

// The area kind that reaches the action's target alone.
inline constexpr int kAreaTarget = 65535;

// The pending item action (one static record).
struct ActionContext {
    std::int32_t kind = kActionNone;
    CHR_BASE* user = nullptr;
    ItemRecord* item = nullptr;
    std::int32_t bagIndex = -1; // -1: the item is not taken from the bag
    CHR_BASE* target = nullptr; // null: the item's own area decides
    ItemRecord* objectItem = nullptr; // the second item of codes 48, 49, 53, 54, 55
    std::int32_t extra1 = 0;
    std::int32_t extra2 = 0;
};

// An item definition's effect block (12 bytes, little-endian):
//   0 u16 code   2 u16 p1   4 u16 p2 (status turns)   6 u16 p3 (clear key)
//   8 u16 area  10 i16 visual (0 or less: none)
// p1 is signed where an amount is added or taken.
struct ItemEffectBlock {
    std::uint16_t code = 0;
    std::int16_t p1 = 0;
    std::int16_t p2 = 0;
    std::int16_t p3 = 0;
    std::uint16_t area = 0;
    std::int16_t visual = 0;

    static ItemEffectBlock FromBytes(const std::uint8_t* bytes);
    // The block of an item's definition.
    static ItemEffectBlock OfItem(const ItemRecord& item);
};

// ---- the pending action ------------------------------------------------------------------------
ActionContext& actionGet();
// Stores the action; kind 3 with the player as user is stored held (1).
void actionSetContext(int kind, CHR_BASE* user, ItemRecord* item, int bagIndex, CHR_BASE* target,
                      ItemRecord* objectItem, int extra1, int extra2);
// A held action becomes kind 3; returns the old kind - 1.
int actionReleaseHeld();
void actionSetTarget(CHR_BASE* chr);
ItemRecord* actionGetItem();
int actionGetBagIndex();
// The log line of a kind 3 or 4 action with its item and user, and the
// message window for 60 frames; nothing otherwise.
void actionLogItemUse();
// Runs the action; whether any effect happened (low byte).
int actionExecute();
// Clears everything but extra2.
void actionClear();

// ---- the run ------------------------------------------------------------------------------------
// Runs the pending action, uses the item up or keeps it, shows the message
// window and clears the record; true when any effect happened.
bool itemRunAction();
// Applies one block to one character on behalf of the action's user; first
// is true for the first character an area reaches. True when it happened.
bool itemApplyEffect(const ItemEffectBlock& block, CHR_BASE* target, bool first);
// Lowers the target's stamina by the block's amount (with the user's
// bonuses); text 11 while stamina is left, else 12. With print the text is
// not written to the log but its number handed back in *textNumber for a
// screen to show. True when applied.
bool itemDrainStamina(CHR_BASE* user, CHR_BASE* target, const ItemEffectBlock& block, bool print,
                      int* textNumber = nullptr);
// A character whose hit points an item took to 0: state 99, its drop, the
// kill credit and the defeat check.
void itemKillTarget(CHR_BASE* user, CHR_BASE* target, ItemRecord* item);

// ---- areas --------------------------------------------------------------------------------------
// The one-cell step of direction d (0..7); (0, 0) for any other d.
void dirStep(int d, int* dx, int* dz);
// The cell holds a player, support or enemy, and not a support when the user is the player.
bool itemIsValidTarget(const CHR_BASE* user, int x, int z);
// Calls visit for every character the area reaches from a user standing on
// (x, z) facing direction, in order; visit answers false to stop. The user
// is reached by areas 4 and 24, the action's target by 65535.
template <typename Visit>
void itemForEachReached(int area, CHR_BASE* user, CHR_BASE* target, int x, int z, int direction, Visit&& visit);
using ItemAreaVisit = bool (*)(CHR_BASE* chr, void* context);
void itemVisitArea(int area, CHR_BASE* user, CHR_BASE* target, int x, int z, int direction, ItemAreaVisit visit,
                   void* context);

template <typename Visit>
void itemForEachReached(int area, CHR_BASE* user, CHR_BASE* target, int x, int z, int direction, Visit&& visit)
{
    itemVisitArea(
        area, user, target, x, z, direction,
        [](CHR_BASE* chr, void* context) { return (*static_cast<Visit*>(context))(chr); }, &visit);
}
