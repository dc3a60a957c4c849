// The blacksmith ("composition.CL3") works on the player character's weapon
// three ways, each paid in money and rewarded with omoi points: it
// strengthens it (level + 1, up to 99), adds an ability slot (up to 8), and
// puts an ability into a slot by using up an item that carries it (the
// removal ability 51, carried by item 277, empties a slot instead). The
// town and the prepare menu open it.
//
// Without a weapon (item id 0) the screen shows empty blocks, offers no
// material and no price, and takes no decision.
#pragma once

#include <cstdint>

#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/window/MenuCursor.h"

struct TiLayout;
struct TiListControl;

inline constexpr int kBlacksmithMaterialCapacity = 200;
inline constexpr int kBlacksmithMaterialRows = 7;
inline constexpr std::int32_t kBlacksmithIntroductionFrames = 90;

enum BlacksmithStateNumber : std::uint32_t {
    kBlacksmithTop = 0,
    kBlacksmithStrengthenAsk = 1,
    kBlacksmithMaterials = 2,
    kBlacksmithSlotAsk = 3,
    kBlacksmithStrengthen = 4,
    kBlacksmithStrengthenResult = 5,
    kBlacksmithAttachAsk = 6,
    kBlacksmithAttach = 7,
    kBlacksmithAttachResult = 8,
    kBlacksmithAddSlot = 9,
    kBlacksmithAddSlotResult = 10,
    kBlacksmithNotice = 11,
    kBlacksmithPartyNotice = 12,
    kBlacksmithLeave = 13,
};

// One material: an ability the weapon takes and the item that carries it,
// with the count held (storage and bag together) and where it is taken from.
struct BlacksmithMaterial {
    std::int32_t ability;
    std::uint16_t item;
    std::uint16_t held;
    std::int16_t source; // 0 storage, 1 bag
};

// The weapon being worked on and what can go into it.
struct BlacksmithState {
    ItemRecord* weapon;
    BlacksmithMaterial materials[kBlacksmithMaterialCapacity];
    std::int32_t materialCount;
    std::int32_t chosen; // -1 none

    bool HasWeapon() const { return weapon != nullptr && weapon->id != 0; }
    // Binds the weapon and builds its materials: every ability 1 .. count - 1
    // the weapon accepts in slot 0 whose carrying item the storage or the bag
    // holds (the storage's entry with the bag's count added), sorted by item
    // id; at most 200.
    void Bind(ItemRecord* item);
    void BuildMaterials();
    void Clear();

    enum Check : std::int32_t { kPossible = 0, kRefusedMaximum = 1, kMoneyShort = 2, kNoFurtherSlot = 3 };
    // Strengthening: refused above level 98; the price (level + 1) x the
    // definition's strengthen price (never below 0), or 0 while the game
    // progress has free points; short when the money is below it.
    Check CheckStrengthen(std::int64_t* cost) const;
    // A further slot: refused at 8; tuning value 281 x the slot count.
    Check CheckSlot(std::int64_t* cost) const;
    // The material's item in its box: its index there and the box (0
    // storage, 1 bag); false when the box no longer holds it.
    bool CheckMaterial(std::int32_t entry, std::int32_t* index, std::int32_t* source) const;
    // Puts the ability into the weapon for the selected slot (0-based): the
    // removal ability empties that slot and packs the others to the front;
    // another goes into the slot when it holds one, else the first empty
    // usable slot, else the slot. The ability the slot held goes back to the
    // storage as one of its item when the storage can take it.
    void Attach(std::int32_t slot, std::int32_t ability);
};

BlacksmithState& blacksmithGetState();

struct BlacksmithWork {
    PopupAnim anim;
    ScreenLink* link;
    std::uint8_t closing;
    std::int16_t introductionCounter;
    std::uint8_t introductionDone;
    std::uint32_t state;
    std::int32_t frames;
    MenuCursor top;      // 0 the weapon, 1..s the slots, s + 1 a further slot
    MenuCursor material; // the material list
    std::int32_t rememberedMaterial;
    std::int32_t materialIndex;
    std::int32_t chosenAbility; // -1 none
    std::int32_t materialSource; // 0 storage, 1 bag, -1 none
    TiListControl* materialList;
    void* materialItems[kBlacksmithMaterialRows];
    std::int32_t materialRowCount;
    std::uint8_t greeted;
    std::int64_t cost;
    std::uint8_t costShown;
    std::uint8_t introductionSkipped;
    ScreenLink informationLink;
    ItemRecord informationItem; // the item the information popup shows
    std::int64_t previousAtk;   // the strengthen result's figures
    std::int32_t previousLevel;
    TiLayout* layout; // while shown
};

// The refusal rule of the screens; the work is made and "BlacksmithSetUp"
// created (the request event, the scene music, then the layout). False when
// refused or when the task cannot be made (the link then reads done).
bool blacksmithStrengthOpen(ScreenLink* link);
// The open screen's work, null when none (tests).
BlacksmithWork* blacksmithGetWork();
