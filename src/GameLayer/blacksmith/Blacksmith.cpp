/*
 * Runs the blacksmith screen, where the player's weapon is strengthened, given ability slots and
 * fitted with abilities from held items. A BlacksmithState holds the rules and the material table;
 * the screen keeps its cursors, step and frame count in one BlacksmithWork, and both are reached
 * through file-wide globals. Each frame afterDraw passes the introduction, then step runs the
 * function of the current state, whose return value is the next state. A paid action goes through
 * an ask state, an action state that runs once and a result state. The node callbacks only read
 * that shared state to draw it, so they must cope with no work and no weapon.
 */
#include "GameLayer/blacksmith/Blacksmith.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemInfo.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/training/Strength.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Pointer.h"

namespace {

constexpr const char* kLayout = "composition.CL3";
constexpr const char* kBackground = "/vorlanth/Texture/BG/102400.tid";
constexpr int kRequestEvent = 7;
// Ability 51 means clearing a slot instead of filling one. Attach tests this ability number, while
// the material choice and the question test the linked item number 277, so the two constants must
// be kept in step.
constexpr int kRemovalAbility = 51;
constexpr std::uint16_t kRemovalItem = 277;
constexpr int kLevelLimit = 98; // strengthening stops at 99
// Numbers of tuning parameters read through paramInt: the first three are the amounts passed to
// AddOmoi after each action, the last is the slot price that CheckSlot multiplies by the slot
// count.
constexpr int kParamStrengthenOmoi = 27, kParamAttachOmoi = 28, kParamSlotOmoi = 29, kParamSlotPrice = 281;
constexpr std::int32_t kVisibleEntries = 9;

// Texts.
constexpr int kTextKeeperName = 229, kTextKeeperComment = 263;
constexpr int kTextHelpWeapon = 537, kTextHelpSlot = 538, kTextHelpAddSlot = 539;
constexpr int kTextNoFurtherSlot = 541, kTextSlotMoneyShort = 542, kTextStrengthenAsk = 543;
constexpr int kTextLevelMaximum = 544, kTextStrengthenMoneyShort = 545, kTextStrengthenResult = 547;
constexpr int kTextNoMaterial = 552, kTextAttachAsk = 553, kTextRemovalAsk = 554, kTextRemovalBack = 555;
constexpr int kTextRemovalLost = 556, kTextAttachResult = 557, kTextRemovalResult = 558;
constexpr int kTextSlotAsk = 559, kTextSlotResult = 560, kTextPartyReleased = 563;

// Voice lists.
constexpr int kVoiceGreeting = 29, kVoiceMaterial = 31, kVoiceSlotAsk = 32, kVoiceRefusal = 38;
constexpr int kVoiceMaterialChosen = 39, kVoiceMaterialBack = 40, kVoiceFarewell = 41;

constexpr int kSoundDecide = 1, kSoundCursor = 2, kSoundRefused = 6;
constexpr std::uint32_t kButtonInformation = 0x8000;

// Indexed by the character id from GetChrId. Ids 2 to 10 use patterns 1 to 9, while 0, 1 and 11
// share pattern 0; weaponCallback checks the range before indexing.
constexpr std::int32_t kWeaponPatterns[12] = {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};

// The weapon pointer in here is borrowed from the player's character, so it is set by init and
// dropped by Clear when the screen leaves or ends.
BlacksmithState g_state{};
// Set while a screen is open and null otherwise. It both blocks a second opening and gives the
// node callbacks their data, since those receive no work pointer that they use.
BlacksmithWork* g_blacksmith = nullptr;
GptTexture* g_background = nullptr;
// Kept outside the opening function because the set-up task is handed its address.
ScreenFacilitySetUp g_setUp{};

// Tuning parameters are floats; the fraction is dropped, so 2.9 becomes 2.
std::int64_t paramInt(int n) { return truncToInt64(paramGetFloat(n)); }

// Copies the name out of a local record, so the text stays valid after the record is gone. The
// length is capped at 64 bytes in case the field has no terminator.
std::string abilityName(std::int32_t ability)
{
    AbilityRecord record;
    itemCopyAbility(&record, static_cast<std::uint32_t>(ability));
    const char* text = reinterpret_cast<const char*>(record.screenData);
    return std::string(text, strnlen(text, 64));
}

std::int32_t abilityIcon(std::int32_t ability)
{
    AbilityRecord record;
    itemCopyAbility(&record, static_cast<std::uint32_t>(ability));
    return record.iconGroup;
}

// Gives the item that carries an ability, or 0 when there is none; callers treat 0 as no item.
std::uint16_t linkedItem(std::int32_t ability)
{
    const std::uint16_t* item = getLinkedItemIdPtr(ability);
    return item != nullptr ? *item : 0;
}

// Source 1 is the bag and every other value, including the reset value -1, is the storage. The
// numbers match those written by BuildMaterials.
ItemBox* boxOf(std::int32_t source) { return source == 1 ? itemGetBag() : itemGetStorage(); }

PC_CHR* player() { return chrGetPlayer(); }

} // namespace

// ---- the state --------------------------------------------------------------------------------------

BlacksmithState& blacksmithGetState() { return g_state; }

// Accepts null, which leaves the state without a weapon and the table empty. The choice is reset
// because an entry number from the previous table means nothing in the new one.
void BlacksmithState::Bind(ItemRecord* item)
{
    weapon = item;
    chosen = -1;
    BuildMaterials();
}

void BlacksmithState::Clear()
{
    weapon = nullptr;
    materialCount = 0;
    chosen = -1;
}

// Rebuilds the table from the weapon and both item boxes: one entry for each ability the weapon
// accepts and whose item is held somewhere. Counts are copies, so it must run again after an item
// is used, as attachStep does.
void BlacksmithState::BuildMaterials()
{
    materialCount = 0;
    if (!HasWeapon())
        return;
    ItemBox* storage = itemGetStorage();
    ItemBox* bag = itemGetBag();
    const int abilities = itemGetAbilityCount();
    // Starts at 1 because ability 0 stands for an empty slot.
    for (int ability = 1; ability < abilities; ++ability) {
        // The test is made with 0 and not with the slot under the cursor, so one table serves
        // every slot of the weapon.
        if (!weapon->CanSetAbility(0, static_cast<std::uint16_t>(ability)))
            continue;
        const std::uint16_t item = linkedItem(ability);
        if (item == 0)
            continue;
        const int inStorage = storage != nullptr ? storage->FindById(item) : -1;
        const int inBag = bag != nullptr ? bag->FindById(item) : -1;
        if (inStorage < 0 && inBag < 0)
            continue;
        // The table holds at most 200 entries: the build stops there.
        if (materialCount >= kBlacksmithMaterialCapacity)
            break;
        BlacksmithMaterial& entry = materials[materialCount++];
        entry.ability = ability;
        entry.item = item;
        // Storage wins when both boxes hold the item, but the count shown covers both: 3 in
        // storage and 2 in the bag give held 5 with source 0. The source later decides which box
        // loses the item.
        if (inStorage >= 0) {
            entry.held = static_cast<std::uint16_t>(storage->GetCount(inStorage) + (inBag >= 0 ? bag->GetCount(inBag) : 0));
            entry.source = 0;
        } else {
            entry.held = static_cast<std::uint16_t>(bag->GetCount(inBag));
            entry.source = 1;
        }
    }
    // Sorting comes after the capacity check, so a full table has dropped the highest ability
    // numbers and not the highest item numbers. The stable sort keeps abilities that share an item
    // in ability order.
    std::stable_sort(materials, materials + materialCount,
                     [](const BlacksmithMaterial& a, const BlacksmithMaterial& b) { return a.item < b.item; });
}

// Writes the price as well as the verdict, and the cost is 0 when refused at the maximum. At level
// 4 with a price of 100 the cost is (4 + 1) * 100 = 500; level 98 is still accepted and level 99
// is refused.
BlacksmithState::Check BlacksmithState::CheckStrengthen(std::int64_t* cost) const
{
    *cost = 0;
    if (!HasWeapon() || weapon->GetLevel() > kLevelLimit)
        return kRefusedMaximum;
    // With a point available the cost stays 0. strengthenStep asks the same question again and
    // then spends one point.
    if (!progHasPoints()) {
        const std::int64_t price = itemGetDefinition(weapon->id).GetStrengthenPrice();
        // A level below -1 would make the price negative and pay the player.
        *cost = std::max<std::int64_t>(0, (weapon->GetLevel() + 1) * price);
    }
    return getMoneyCounter()->GetAmount() < *cost ? kMoneyShort : kPossible;
}

// The price grows with the slots already present: with 3 slots it is three times the parameter.
// The cost is 0 when no slot can be added.
BlacksmithState::Check BlacksmithState::CheckSlot(std::int64_t* cost) const
{
    *cost = 0;
    if (!HasWeapon() || !weapon->CanGainSlot())
        return kNoFurtherSlot;
    *cost = paramInt(kParamSlotPrice) * weapon->GetSlotCount();
    return getMoneyCounter()->GetAmount() < *cost ? kMoneyShort : kPossible;
}

// Turns a table entry into a position inside its box. The position is looked up at the moment of
// choice because the table stores only item and source; on failure both outputs are left
// untouched.
bool BlacksmithState::CheckMaterial(std::int32_t entry, std::int32_t* index, std::int32_t* source) const
{
    if (entry < 0 || entry >= materialCount)
        return false;
    const BlacksmithMaterial& material = materials[entry];
    ItemBox* box = boxOf(material.source);
    const int found = box != nullptr ? box->FindById(material.item) : -1;
    if (found < 0)
        return false;
    *index = found;
    *source = material.source;
    return true;
}

// Writes an ability into the weapon, or clears the slot for the removal ability, then puts the
// item of the displaced ability into storage. The material itself is taken by attachStep before
// this call.
void BlacksmithState::Attach(std::int32_t slot, std::int32_t ability)
{
    if (!HasWeapon() || slot < 0 || slot >= ItemRecord::kAbilitySlots)
        return;
    std::int32_t target = slot;
    // A removal must hit the slot the player picked, whereas an attachment goes where
    // FindFreeSlot, given that slot, directs it. The old ability is then read from the slot that
    // is really written, and before the write.
    if (ability != kRemovalAbility)
        target = weapon->FindFreeSlot(slot);
    const std::uint16_t previous = weapon->GetAbility(target, false);
    if (ability == kRemovalAbility) {
        weapon->abilities[target] = 0;
        weapon->PackAbilities();
    } else if (!weapon->SetAbility(target, static_cast<std::uint16_t>(ability))) {
        return;
    }
    if (previous == 0)
        return;
    ItemBox* storage = itemGetStorage();
    const std::uint16_t item = linkedItem(previous);
    // When storage cannot take the item, the displaced ability is gone for good; attachAskStep has
    // a separate text to warn of this.
    if (storage != nullptr && item != 0 && storage->CanAddById(item, 1)) {
        storage->AddById(item, false, 1);
        // Sorting can move items to other positions, so any storage index obtained before this
        // call is stale afterwards.
        storage->Sort();
    }
}

namespace {

// ---- the steps ------------------------------------------------------------------------------------------

std::int32_t selectedEntry(const BlacksmithWork* work) { return work->top.top + work->top.row; }

std::int32_t slotCount() { return g_state.HasWeapon() ? g_state.weapon->GetSlotCount() : 0; }

// Entry 0 is the weapon, entries 1 to the slot count are its slots, and one more follows while a
// slot can be added. A weapon with 3 slots that can gain another has 5 entries, with the addition
// at entry 4. Without a weapon the weapon entry still exists.
std::int32_t entryCount()
{
    if (!g_state.HasWeapon())
        return 1;
    return 1 + slotCount() + (g_state.weapon->CanGainSlot() ? 1 : 0);
}

bool selectedIsSlot(const BlacksmithWork* work)
{
    const std::int32_t entry = selectedEntry(work);
    return entry >= 1 && entry <= slotCount();
}

// Returns 0 for an empty slot and also when the cursor is not on a slot, so callers need no
// separate test. Entries count from 1 and weapon slots from 0, hence the subtraction.
std::uint16_t selectedAbility(const BlacksmithWork* work)
{
    return selectedIsSlot(work) ? g_state.weapon->GetAbility(selectedEntry(work) - 1, false) : 0;
}

// Prices the entry under the cursor for the cost panel. A slot shows 0, because fitting an ability
// takes an item and no money; a maxed weapon or a weapon without further slots hides the number.
void refreshCost(BlacksmithWork* work)
{
    const std::int32_t entry = selectedEntry(work);
    std::int64_t cost = 0;
    work->costShown = 0;
    if (!g_state.HasWeapon()) {
        work->cost = 0;
        return;
    }
    if (entry == 0) {
        work->costShown = g_state.CheckStrengthen(&cost) != BlacksmithState::kRefusedMaximum ? 1 : 0;
    } else if (entry <= slotCount()) {
        work->costShown = 1;
    } else {
        work->costShown = g_state.CheckSlot(&cost) != BlacksmithState::kNoFurtherSlot ? 1 : 0;
    }
    work->cost = cost;
}

// Rebuilds the visible list rows from the cursor's scroll position. Each row carries two integers
// for materialRowCallback: its place on screen and its table entry. With top at 5, row 2 points to
// entry 7; entries past the end are hidden when drawn.
void fillMaterialRows(BlacksmithWork* work)
{
    tiListClear(work->materialList);
    work->materialRowCount = 0;
    for (std::int32_t row = 0; row < kBlacksmithMaterialRows; ++row) {
        auto* data = static_cast<std::int32_t*>(tiListAddItem(work->materialList, row, -1, -1));
        work->materialItems[row] = data;
        if (data == nullptr)
            continue;
        data[0] = row;
        data[1] = work->material.top + row;
        ++work->materialRowCount;
    }
}

// Builds a sample item for the ability in the selected slot and shows it on the information
// screen. Does nothing on an empty slot or on the other entries.
void openInformation(BlacksmithWork* work)
{
    const std::uint16_t ability = selectedAbility(work);
    if (ability == 0)
        return;
    work->informationItem.InitFromId(linkedItem(ability));
    systemSoundPlay(kSoundDecide);
    // The link is reset before itemInfo receives it; topStep ignores input for as long as its open
    // flag is set.
    work->informationLink.open = 0;
    work->informationLink.ready = 1;
    work->informationLink.done = 0;
    itemInfo(&work->informationLink, &work->informationItem);
}

// Chooses the state for the entry that was confirmed. Slots lead to the material list, or to a
// notice when the table is empty; the two ask states play their own sounds and open their own
// boxes.
std::uint32_t decide(BlacksmithWork* work)
{
    if (!g_state.HasWeapon())
        return kBlacksmithTop;
    const std::int32_t entry = selectedEntry(work);
    if (entry == 0)
        return kBlacksmithStrengthenAsk;
    if (entry > slotCount())
        return kBlacksmithSlotAsk;
    if (g_state.materialCount > 0) {
        systemSoundPlay(kSoundDecide);
        voiceUsePlacePlayShared(kVoiceMaterial);
        menuCursorSet(&work->material, 0, 0);
        fillMaterialRows(work);
        return kBlacksmithMaterials;
    }
    systemSoundPlay(kSoundRefused);
    screenNotice(kTextNoMaterial);
    voiceUsePlacePlayShared(kVoiceRefusal);
    return kBlacksmithNotice;
}

// Handles the main list: cursor, pointer, confirm, leave and information, tested in that order so
// that one frame performs one of them.
std::uint32_t topStep(BlacksmithWork* work)
{
    refreshCost(work);
    // The first frame of the state only refreshes the cost and takes no input.
    if (work->frames == 0 || work->informationLink.open != 0)
        return kBlacksmithTop;
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    const std::int32_t entries = entryCount();
    menuCursorMove(&work->top, kVisibleEntries, entries, 0x114, pad);
    bool pointerDecide = false, pointerInformation = false;
    // The weapon panel is entry 0. Moving the pointer selects it, and a click confirms.
    if (mouseInRect(130, 246, 981, 244)) {
        if (mouse.moved != 0)
            menuCursorSet(&work->top, 0, 0);
        pointerDecide = mouse.clicked[0] != 0;
    }
    for (std::int32_t i = 1; i < std::min(entries, kVisibleEntries); ++i) {
        // Slots lie in two columns of four. Entry 6 gives (6 - 1) / 4 = 1 and (6 - 1) % 4 = 1, so
        // its box starts at x 671 and y 687. The add-slot entry takes the next place in the same
        // grid.
        if (!mouseInRect(168 + 503 * ((i - 1) / 4), 604 + 83 * ((i - 1) % 4), 491, 83))
            continue;
        // Hovering alone does not take the cursor, so a resting pointer does not fight the pad.
        // Clicks select too, which makes the action below apply to the entry that was clicked.
        if (mouse.moved != 0 || mouse.clicked[0] != 0 || mouse.clicked[2] != 0) {
            if (selectedEntry(work) != i)
                systemSoundPlay(kSoundCursor);
            menuCursorSet(&work->top, 0, i);
        }
        if (mouse.clicked[0] != 0) {
            systemSoundPlay(kSoundDecide);
            pointerDecide = true;
        }
        pointerInformation = mouse.clicked[2] != 0;
    }
    // Priced again because the cursor may have moved since the start of the step, and the cost
    // panel should match the new entry.
    refreshCost(work);
    if (menuCursorDecidePressed(pad, false) || pointerDecide)
        return decide(work);
    if (menuCursorCancelPressed(pad, 0, true)) {
        voiceUsePlacePlayShared(kVoiceFarewell);
        return kBlacksmithLeave;
    }
    if (VxPad_IsTriggered(pad, kButtonInformation) != 0 || pointerInformation)
        openInformation(work);
    return kBlacksmithTop;
}

// A question or notice answered: 1 yes or OK, -1 no, 0 open.
std::uint32_t answered(std::uint32_t state, std::uint32_t yes)
{
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 0)
        return state;
    return answer == 1 ? yes : kBlacksmithTop;
}

// Opens either the question or a refusal on the first frame and waits for the answer on the later
// ones.
std::uint32_t strengthenAskStep(BlacksmithWork* work)
{
    std::int64_t cost = 0;
    const BlacksmithState::Check check = g_state.CheckStrengthen(&cost);
    if (work->frames == 0) {
        if (check == BlacksmithState::kPossible) {
            systemSoundPlay(kSoundDecide);
            screenAsk(kTextStrengthenAsk, std::to_string(cost).c_str());
            VxMessageBoxSetDecideSound(41);
        } else {
            systemSoundPlay(kSoundRefused);
            screenNotice(check == BlacksmithState::kRefusedMaximum ? kTextLevelMaximum : kTextStrengthenMoneyShort);
        }
        // costShown doubles as the memory of which box was opened. The waiting frames read it and
        // not the fresh check, so the answer is interpreted for the box that is on display.
        work->cost = cost;
        work->costShown = check == BlacksmithState::kPossible ? 1 : 0;
        return kBlacksmithStrengthenAsk;
    }
    if (work->costShown == 0) // a refusal: back once answered
        return screenBoxAnswer() != 0 ? kBlacksmithTop : kBlacksmithStrengthenAsk;
    return answered(kBlacksmithStrengthenAsk, kBlacksmithStrengthen);
}

// Carries out a confirmed strengthening and moves on in the same frame, so it runs once for each
// confirmation. It relies on a bound weapon, which decide guarantees by staying on the main list
// without one.
std::uint32_t strengthenStep(BlacksmithWork* work)
{
    std::int64_t cost = 0;
    // The cost depends on the present level and on whether a point is available, so it and
    // freePoint are read before either changes. Old level and attack are kept for the result text.
    g_state.CheckStrengthen(&cost);
    const bool freePoint = progHasPoints();
    ItemRecord& weapon = *g_state.weapon;
    work->previousLevel = weapon.GetLevel();
    work->previousAtk = weapon.GetAtk();
    getMoneyCounter()->Subtract(cost);
    weapon.SetLevel(weapon.GetLevel() + 1, true);
    if (freePoint)
        progSubPoints(1);
    // The parameter is signed but AddOmoi takes an unsigned amount; without the clamp at 0 a value
    // of -1 would turn into an enormous number.
    if (PC_CHR* chr = player())
        chr->AddOmoi(static_cast<std::uint64_t>(std::max<std::int64_t>(0, paramInt(kParamStrengthenOmoi))), true);
    return kBlacksmithStrengthenResult;
}

std::uint32_t strengthenResultStep(BlacksmithWork* work)
{
    if (work->frames == 0) {
        // The message names the weapon as it was before the rise, so the old level is put into a
        // copy. The attack values are the remembered one and the one read from the weapon now.
        ItemRecord before = *g_state.weapon;
        before.level = static_cast<std::int8_t>(work->previousLevel);
        char name[160];
        before.FormatName(name, sizeof name);
        char message[kVxMessageBoxTextSize];
        screenFormatText(message, sizeof message, kTextStrengthenResult, name,
                         std::to_string(work->previousAtk).c_str(), std::to_string(g_state.weapon->GetAtk()).c_str());
        VxMessageBoxOpen(kVxMessageBoxOk, "%s", message);
        return kBlacksmithStrengthenResult;
    }
    if (screenBoxAnswer() == 0)
        return kBlacksmithStrengthenResult;
    // Achievements are triggered after the message is closed, not while it is open.
    achTrigger32();
    achTrigger21_20(g_state.weapon->GetLevel());
    return kBlacksmithTop;
}

// Same pattern as strengthenAskStep: one box on the first frame, and costShown records whether it
// is a question that can lead to a purchase.
std::uint32_t slotAskStep(BlacksmithWork* work)
{
    std::int64_t cost = 0;
    const BlacksmithState::Check check = g_state.CheckSlot(&cost);
    if (work->frames == 0) {
        work->costShown = check == BlacksmithState::kPossible ? 1 : 0;
        if (check == BlacksmithState::kMoneyShort) {
            systemSoundPlay(kSoundRefused);
            screenNotice(kTextSlotMoneyShort);
            voiceUsePlacePlayShared(kVoiceRefusal);
        } else if (check == BlacksmithState::kNoFurtherSlot) {
            systemSoundPlay(kSoundRefused);
            screenNotice(kTextNoFurtherSlot);
        } else {
            systemSoundPlay(kSoundDecide);
            screenAsk(kTextSlotAsk, std::to_string(cost).c_str());
            VxMessageBoxSetDecideSound(42);
            voiceUsePlacePlayShared(kVoiceSlotAsk);
        }
        return kBlacksmithSlotAsk;
    }
    if (work->costShown == 0)
        return screenBoxAnswer() != 0 ? kBlacksmithTop : kBlacksmithSlotAsk;
    return answered(kBlacksmithSlotAsk, kBlacksmithAddSlot);
}

// Pays for and adds one slot, then leaves at once so that it runs a single time. The price is
// based on the slot count, so it is taken before extraSlots grows.
std::uint32_t addSlotStep()
{
    std::int64_t cost = 0;
    g_state.CheckSlot(&cost);
    getMoneyCounter()->Subtract(cost);
    ++g_state.weapon->extraSlots;
    if (PC_CHR* chr = player())
        chr->AddOmoi(static_cast<std::uint64_t>(std::max<std::int64_t>(0, paramInt(kParamSlotOmoi))), true);
    return kBlacksmithAddSlotResult;
}

std::uint32_t addSlotResultStep(BlacksmithWork* work)
{
    if (work->frames == 0) {
        screenNotice(kTextSlotResult);
        return kBlacksmithAddSlotResult;
    }
    if (screenBoxAnswer() == 0)
        return kBlacksmithAddSlotResult;
    achTrigger32();
    // This trigger is reserved for a weapon that has just reached the point where no further slot
    // can be added.
    if (!g_state.weapon->CanGainSlot())
        achTrigger18();
    return kBlacksmithTop;
}

// Runs the material list for the selected slot. The main cursor stays where it was, because it
// still tells which slot is to be filled.
std::uint32_t materialStep(BlacksmithWork* work)
{
    if (work->frames == 0) {
        // No selection equals -1, so the comparison at the end of this step is sure to refill the
        // rows on the first frame.
        work->rememberedMaterial = -1;
        menuCursorSet(&work->material, 0, 0);
    }
    const VxPadState* pad = VxPad_Get(0);
    const MouseState& mouse = mouseStateGet();
    const std::int32_t count = g_state.materialCount;
    menuCursorMove(&work->material, kBlacksmithMaterialRows, count, 0x134, pad);
    bool pointerDecide = false;
    for (std::int32_t row = 0; row < std::min(count, kBlacksmithMaterialRows); ++row) {
        // Rows are 76 apart but only 66 high, leaving a gap of 10 that belongs to no row. Row 2
        // covers y from 375.
        if (!mouseInRect(1239, 223 + 76 * row, 572, 66))
            continue;
        if (mouse.moved != 0 && work->material.row != row) {
            work->material.row = row;
            systemSoundPlay(kSoundCursor);
        }
        if (mouse.clicked[0] != 0) {
            systemSoundPlay(kSoundDecide);
            pointerDecide = true;
        }
    }
    // Also guards the division by count used for the size of the scroll handle.
    if (count > 0) {
        const std::int32_t steps = mouseScrollBarDrag(1831, 262, 16, 432, 7.0f / static_cast<float>(count), count,
                                                      work->material.top + work->material.row, true);
        if (steps != 0) {
            screenScrollCursor(&work->material, kBlacksmithMaterialRows, count, steps);
            systemSoundPlay(kSoundCursor);
        }
    }
    std::uint32_t next = kBlacksmithMaterials;
    if ((menuCursorDecidePressed(pad, true) || pointerDecide) && count > 0) {
        const std::int32_t entry = work->material.top + work->material.row;
        std::int32_t index = -1, source = -1;
        const bool emptySlot = selectedAbility(work) == 0;
        // The choice is refused without a message when the item can no longer be found in its box,
        // or when the removal item is used on a slot that holds nothing to remove.
        if (g_state.CheckMaterial(entry, &index, &source) &&
            !(g_state.materials[entry].item == kRemovalItem && emptySlot)) {
            g_state.chosen = entry;
            // Position and box are remembered for attachStep, which takes the item only after the
            // question has been answered with yes.
            work->materialIndex = index;
            work->materialSource = source;
            work->chosenAbility = g_state.materials[entry].ability;
            voiceUsePlacePlayShared(kVoiceMaterialChosen);
            next = kBlacksmithAttachAsk;
        }
    } else if (menuCursorCancelPressed(pad, 0, true)) {
        voiceUsePlacePlayShared(kVoiceMaterialBack);
        next = kBlacksmithTop;
    }
    const std::int32_t selection = work->material.top + work->material.row;
    // Rows are rebuilt only when the selection differs from the last one seen, after pad, pointer
    // and scroll bar have all had their turn.
    if (selection != work->rememberedMaterial) {
        work->rememberedMaterial = selection;
        fillMaterialRows(work);
    }
    return next;
}

// Asks before an ability is fitted or removed. Yes goes on to attachStep; no returns to the
// material list, not to the main list.
std::uint32_t attachAskStep(BlacksmithWork* work)
{
    if (work->frames == 0) {
        const std::uint16_t item = linkedItem(work->chosenAbility);
        char message[kVxMessageBoxTextSize];
        if (item == kRemovalItem) {
            const std::uint16_t held = linkedItem(selectedAbility(work));
            ItemBox* storage = itemGetStorage();
            // The warning text is used when storage already holds the displaced item and cannot
            // accept one more; otherwise the text says it comes back.
            const bool lost = storage != nullptr && storage->FindById(held) >= 0 && !storage->CanAddById(held, 1);
            // Each part gets half of the message size, so both joined still fit into the full
            // buffer.
            char first[kVxMessageBoxTextSize / 2], second[kVxMessageBoxTextSize / 2];
            screenFormatText(first, sizeof first, kTextRemovalAsk);
            screenFormatText(second, sizeof second, lost ? kTextRemovalLost : kTextRemovalBack);
            std::snprintf(message, sizeof message, "%s%s", first, second);
        } else {
            screenFormatText(message, sizeof message, kTextAttachAsk, abilityName(work->chosenAbility).c_str());
        }
        VxMessageBoxOpen(kVxMessageBoxYesNo, "%s", message);
        VxMessageBoxSetDefault(3);
        VxMessageBoxSetDecideSound(43);
        return kBlacksmithAttachAsk;
    }
    const std::int32_t answer = screenBoxAnswer();
    if (answer == 0)
        return kBlacksmithAttachAsk;
    if (answer == 1)
        return kBlacksmithAttach;
    // The pending choice is forgotten on no, so nothing from it can reach a later attachment.
    work->materialIndex = 0;
    work->chosenAbility = -1;
    work->materialSource = -1;
    g_state.chosen = -1;
    return kBlacksmithMaterials;
}

// Uses up one material and applies the ability in a single frame, then moves to the result.
std::uint32_t attachStep(BlacksmithWork* work)
{
    // The item must be taken before Attach runs: Attach may sort the storage, and the remembered
    // index would then point at something else.
    if (ItemBox* box = boxOf(work->materialSource))
        box->RemoveCount(work->materialIndex, true, 1);
    g_state.Attach(selectedEntry(work) - 1, work->chosenAbility);
    // The used item and any returned one have changed the boxes, so the table is rebuilt before
    // the list is shown again.
    g_state.BuildMaterials();
    if (PC_CHR* chr = player())
        chr->AddOmoi(static_cast<std::uint64_t>(std::max<std::int64_t>(0, paramInt(kParamAttachOmoi))), true);
    return kBlacksmithAttachResult;
}

// Reports the outcome and, once the box is answered, clears the pending choice. The ability must
// survive until then, as it selects the text and supplies the name.
std::uint32_t attachResultStep(BlacksmithWork* work)
{
    if (work->frames == 0) {
        if (work->chosenAbility == kRemovalAbility)
            screenNotice(kTextRemovalResult);
        else
            screenNotice(kTextAttachResult, abilityName(work->chosenAbility).c_str());
        return kBlacksmithAttachResult;
    }
    if (screenBoxAnswer() == 0)
        return kBlacksmithAttachResult;
    work->materialIndex = 0;
    work->materialSource = -1;
    work->chosenAbility = -1;
    g_state.chosen = -1;
    achTrigger32();
    // The party check comes last, after the result has been read, and a true result inserts one
    // more notice before the main list.
    return strengthCheckPartyCapacity() ? kBlacksmithPartyNotice : kBlacksmithTop;
}

// Shared by two notices. Text 0 means the caller has already opened the box, as decide does, so
// polling starts on the first frame; any other text is opened here.
std::uint32_t noticeStep(BlacksmithWork* work, std::uint32_t state, std::int32_t text)
{
    if (work->frames == 0 && text != 0) {
        screenNotice(text);
        return state;
    }
    return screenBoxAnswer() == 1 ? kBlacksmithTop : state;
}

// Runs the function of the current state and stores the state it returns. False means the screen
// is finished: only leaving gives that, and the weapon pointer is dropped before the close.
// Unknown states simply stay as they are.
bool step(BlacksmithWork* work)
{
    std::uint32_t next = work->state;
    switch (work->state) {
    case kBlacksmithTop: next = topStep(work); break;
    case kBlacksmithStrengthenAsk: next = strengthenAskStep(work); break;
    case kBlacksmithMaterials: next = materialStep(work); break;
    case kBlacksmithSlotAsk: next = slotAskStep(work); break;
    case kBlacksmithStrengthen: next = strengthenStep(work); break;
    case kBlacksmithStrengthenResult: next = strengthenResultStep(work); break;
    case kBlacksmithAttachAsk: next = attachAskStep(work); break;
    case kBlacksmithAttach: next = attachStep(work); break;
    case kBlacksmithAttachResult: next = attachResultStep(work); break;
    case kBlacksmithAddSlot: next = addSlotStep(); break;
    case kBlacksmithAddSlotResult: next = addSlotResultStep(work); break;
    case kBlacksmithNotice: next = noticeStep(work, kBlacksmithNotice, 0); break;
    case kBlacksmithPartyNotice: next = noticeStep(work, kBlacksmithPartyNotice, kTextPartyReleased); break;
    case kBlacksmithLeave: g_state.Clear(); return false;
    default: break;
    }
    screenStepStore(work->state, work->frames, next);
    return true;
}

// ---- node callbacks ----------------------------------------------------------------------------------------

bool materialsShown()
{
    return g_blacksmith != nullptr &&
           (g_blacksmith->state == kBlacksmithMaterials || g_blacksmith->state == kBlacksmithAttachAsk);
}

std::int32_t commentCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                             std::int32_t)
{
    if (message == kTiMsgUpdate) {
        screenSetSystemText(tiFindPart(part, "name"), kTextKeeperName);
        screenSetSystemText(tiFindPart(part, "text"), kTextKeeperComment);
    }
    return 0;
}

std::int32_t weaponCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr)
        return 0;
    TiPart* base = tiFindPart(part, "base");
    const bool selected = selectedEntry(g_blacksmith) == 0;
    const bool present = g_state.HasWeapon();
    char name[160] = "";
    std::int64_t atk = 0, nextAtk = 0;
    if (present) {
        g_state.weapon->FormatName(name, sizeof name);
        atk = g_state.weapon->GetAtk();
        // The preview of the next level is worked out on a copy, so drawing does not alter the
        // real weapon.
        ItemRecord raised = *g_state.weapon;
        raised.SetLevel(raised.GetLevel() + 1, false);
        nextAtk = raised.GetAtk();
    }
    tiSetPartText(tiFindPart(base, "itemname1"), name, 0);
    TiPart* frame = tiFindPart(base, "Attachment_flame1");
    layoutSetNumber(tiFindPart(tiFindPart(frame, "1"), "atk_paramater"), atk);
    TiPart* raisedBlock = tiFindPart(frame, "2");
    tiShowPartIf(raisedBlock, selected && present);
    layoutSetNumber(tiFindPart(raisedBlock, "atk_paramater"), nextAtk);
    const PC_CHR* chr = player();
    const std::int32_t id = chr != nullptr ? chr->GetChrId() : 0;
    // The range check also covers a character id outside the table; those cases draw pattern 0.
    layoutSelectPattern(tiFindPart(tiFindPart(base, "icon1"), "weapon"), id >= 0 && id < 12 ? kWeaponPatterns[id] : 0);
    tiShowPartIf(tiFindPart(base, "cursol"), selected);
    tiShowPartIf(tiFindPart(base, "arrow_anime"), selected);
    return 0;
}

// Draws every slot position of the panel, not only the usable ones. With 2 usable slots, position
// 3 shows its off part with the locked pattern 0, while an empty position 2 shows pattern 1.
std::int32_t slotsCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr)
        return 0;
    TiPart* base = tiFindPart(part, "base");
    const std::int32_t usable = slotCount();
    for (std::int32_t n = 1; n <= ItemRecord::kAbilitySlots; ++n) {
        TiPart* slot = layoutFindNumbered(base, "%d", n);
        const bool selected = selectedEntry(g_blacksmith) == n;
        tiShowPartIf(tiFindPart(slot, "cursol1"), selected);
        tiShowPartIf(tiFindPart(slot, "cursol2"), selected);
        // Without a weapon usable is 0, so the weapon pointer is not read here.
        const std::uint16_t ability = n <= usable ? g_state.weapon->GetAbility(n - 1, false) : 0;
        TiPart* off = tiFindPart(slot, "off");
        TiPart* icon = tiFindPart(slot, "icon1");
        tiShowPartIf(off, ability == 0);
        layoutSelectPattern(tiFindPart(off, "unlock"), n <= usable ? 1 : 0);
        tiShowPartIf(tiFindPart(slot, "on"), ability != 0);
        tiSetPartText(tiFindPart(slot, "text"), ability != 0 ? abilityName(ability).c_str() : "", 0);
        // Icon numbers start at 1 and patterns at 0, so icon 5 selects pattern 4. Number 0 means
        // no icon and clears the part.
        const std::int32_t iconNumber = ability != 0 ? abilityIcon(ability) : 0;
        if (iconNumber > 0)
            layoutSelectPattern(icon, iconNumber - 1);
        else
            layoutClearPattern(icon);
    }
    return 0;
}

std::int32_t materialWindowCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                    std::int32_t)
{
    if (message == kTiMsgUpdate)
        tiShowPartIf(part, materialsShown());
    return 0;
}

std::int32_t materialRowCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void* item,
                                 std::intptr_t, std::int32_t drawnRow)
{
    if (message != kTiMsgUpdate || item == nullptr || !materialsShown())
        return 0;
    // Reads back the pair written by fillMaterialRows: place on screen first, table entry second.
    std::int32_t data[2];
    std::memcpy(data, item, sizeof data);
    const std::int32_t entry = data[1];
    // A short table leaves rows without an entry, for example row 4 with 3 materials; they are
    // hidden here and shown again once an entry exists.
    if (entry < 0 || entry >= g_state.materialCount) {
        tiHidePart(part);
        return 0;
    }
    tiShowPart(part);
    const BlacksmithMaterial& material = g_state.materials[entry];
    const bool selected = data[0] == g_blacksmith->material.row;
    tiShowPartIf(tiFindPart(part, "frame_select"), selected);
    tiShowPartIf(tiFindPart(part, "frame"), !selected);
    tiShowPartIf(tiFindPart(part, "cursol_item"), selected);
    ItemRecord record;
    record.InitFromId(material.item);
    char name[160];
    record.FormatName(name, sizeof name);
    // The colour prefix takes 10 characters and the name at most 159, so with the terminator the
    // text needs 170 of the 192 bytes.
    char text[192];
    std::snprintf(text, sizeof text, "#Color[%d]%s", 30, name);
    // Each drawn row has its own text window.
    tiSetPartText(tiFindPart(part, "item_name"), text, drawnRow);
    TiPart* held = tiFindPart(tiFindPart(part, "possession"), "common_number");
    layoutSetNumber(held, material.held);
    tiSetPartColor(held, 0.24313726f, 0.15686275f, 0.13333334f);
    layoutSelectPattern(tiFindPart(part, "categoryicon"), abilityIcon(material.ability) - 1);
    return 0;
}

std::int32_t scrollCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr)
        return 0;
    tiShowPartIf(part, materialsShown());
    if (!materialsShown())
        return 0;
    // The bar expects a position counted from 1, hence the added one: the first entry of 20 is
    // passed as 1 of 20.
    const ScreenScrollBar bar = screenScrollBar(kBlacksmithMaterialRows,
                                                g_blacksmith->material.top + g_blacksmith->material.row + 1,
                                                g_state.materialCount);
    tiSetPartGauge(part, bar.fill, bar.offset);
    return 0;
}

// Shows the cost stored by the steps, or a dash when none applies. The number turns red when the
// player's money is below it.
std::int32_t costCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr)
        return 0;
    const bool shown = g_blacksmith->costShown != 0;
    TiPart* number = tiFindPart(part, "common_number");
    tiShowPartIf(number, shown);
    tiShowPartIf(tiFindPart(part, "-"), !shown);
    if (!shown)
        return 0;
    layoutSetNumber(number, g_blacksmith->cost);
    if (getMoneyCounter()->GetAmount() >= g_blacksmith->cost)
        tiSetPartColor(number, 1.0f, 1.0f, 1.0f);
    else
        tiSetPartColor(number, 1.0f, 0.0f, 0.0f);
    return 0;
}

// Follows the same entry order as entryCount. Without a weapon the cursor stays on entry 0, so the
// weapon help is shown.
std::int32_t helpCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr)
        return 0;
    const std::int32_t entry = selectedEntry(g_blacksmith);
    screenSetSystemText(tiFindPart(part, "text"),
                        entry == 0 ? kTextHelpWeapon : (entry <= slotCount() ? kTextHelpSlot : kTextHelpAddSlot));
    return 0;
}

std::int32_t descriptionCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                 std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr)
        return 0;
    tiShowPartIf(part, materialsShown());
    if (!materialsShown())
        return 0;
    const std::int32_t entry = g_blacksmith->material.top + g_blacksmith->material.row;
    std::string text;
    // An empty table or an entry out of range leaves the description blank.
    if (entry >= 0 && entry < g_state.materialCount)
        text = std::string(itemGetDefinition(g_state.materials[entry].item).GetText());
    tiSetPartText(tiFindPart(part, "text"), text.c_str(), 0);
    return 0;
}

// Reacts to the message sent after the update, unlike the other callbacks here, and skips the
// drawing while its part is hidden.
std::int32_t backgroundCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                                std::int32_t)
{
    if (message == kTiMsgUpdated && tiIsPartHidden(part) == 0)
        screenDrawBackgroundPicture(part, g_background);
    return 0;
}

// Shows the button hints that fit the cursor: information on a filled slot, a confirm hint for the
// weapon or for an empty slot with materials to offer, and another for adding a slot. A filled
// slot gets no confirm hint.
std::int32_t guideCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr)
        return 0;
    const BlacksmithWork* work = g_blacksmith;
    const std::int32_t entry = selectedEntry(work);
    const bool slot = selectedIsSlot(work);
    tiShowPartIf(tiFindPart(part, "guid4"), work->state == kBlacksmithTop && selectedAbility(work) != 0);
    TiPart* second = tiFindPart(part, "guid2");
    if (entry == 0) {
        tiShowPart(second);
        layoutSelectPattern(tiFindPart(second, "text"), 0);
    } else if (slot && selectedAbility(work) == 0 && g_state.materialCount > 0) {
        tiShowPart(second);
        layoutSelectPattern(tiFindPart(second, "text"), 1);
    } else {
        tiHidePart(second);
    }
    tiShowPartIf(tiFindPart(part, "guid3"), g_state.HasWeapon() && entry > slotCount());
    return 0;
}

// After a skipped introduction this keeps the figure from standing right of world x 894. The
// excess is taken off the local position: at 950 it moves 56 to the left.
std::int32_t keeperCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                            std::int32_t)
{
    if (message != kTiMsgUpdate || g_blacksmith == nullptr || g_blacksmith->introductionSkipped == 0)
        return 0;
    float at[3];
    tiGetPartWorldPosition(part, at);
    if (at[0] > 894.0f)
        tiSetPartPosition(part, part->position[0] - (at[0] - 894.0f), part->position[1], part->position[2]);
    return 0;
}

// ---- the layout ------------------------------------------------------------------------------------------------

void releaseBackground()
{
    gptReleaseTexture(g_background);
    g_background = nullptr;
}

// Puts the work into its starting state and binds the weapon now worn by the player. A missing
// character binds null, which leaves only the inactive weapon entry.
void init(BlacksmithWork* work)
{
    work->introductionCounter = 0;
    work->introductionDone = 0;
    menuCursorSet(&work->top, 0, 0);
    menuCursorSet(&work->material, 0, 0);
    work->state = kBlacksmithTop;
    work->frames = 0;
    work->materialIndex = -1;
    work->materialSource = -1;
    work->chosenAbility = -1;
    work->rememberedMaterial = -1;
    PC_CHR* chr = player();
    g_state.Bind(chr != nullptr ? &chr->GetWeapon() : nullptr);
    // The old picture is released only once the new one has loaded, so a failed load keeps the
    // previous texture.
    if (GptTexture* texture = gptCreateTextureLoadTid(kArchiveGame, kBackground, nullptr, 2, 0, 1)) {
        releaseBackground();
        g_background = texture;
    }
    work->introductionSkipped = 0;
}

// Connects the finished layout to the work. The list control must be fetched before the rows are
// filled, and init must run before that too, because the rows are computed from the material
// cursor.
void onBuilt(TiLayout* layout, BlacksmithWork* work)
{
    work->layout = layout;
    TiPart* window3 = tiFindLayoutPart(layout, "window3");
    TiPart* list = tiFindPart(tiFindPart(tiFindPart(window3, "list2"), "list window"), "list");
    work->materialList = tiGetListControl(list, kBlacksmithMaterialRows, 136);
    const struct {
        const char* name;
        TiPartCallback callback;
    } callbacks[] = {
        {"comment", commentCallback},         {"money", layoutMoneyCallback},   {"omoi_gauge", layoutOmoiCallback},
        {"window", weaponCallback},           {"window2", slotsCallback},       {"window3", materialWindowCallback},
        {"scroll_bar", scrollCallback},       {"total_money", costCallback},    {"help", helpCallback},
        {"infomation", descriptionCallback},  {"bg_obj1", backgroundCallback}, {"guid", guideCallback},
        {"chara", keeperCallback},
    };
    for (const auto& entry : callbacks)
        tiSetPartCallback(tiFindLayoutPart(layout, entry.name), entry.callback);
    tiSetPartCallback(tiFindPart(list, "item"), materialRowCallback);
    init(work);
    fillMaterialRows(work);
    work->anim = PopupAnim{};
}

// Tears the screen down. The globals are cleared before the memory is freed, so that a later
// callback finds null and not a dangling pointer, and so that the screen can be opened again.
void end(BlacksmithWork* work)
{
    g_state.Clear();
    if (g_blacksmith == work) {
        g_blacksmith = nullptr;
        g_setUp.work = nullptr;
    }
    mgsMemFree(work);
    releaseBackground();
}

// Drives one frame of the screen: greeting, then the popup animation, then the introduction, then
// the steps. Each stage returns early, so no step sees input before the earlier stages are over.
void afterDraw(TiLayout* layout, BlacksmithWork* work)
{
    const std::int32_t layoutState = tiGetLayoutState(layout);
    // The greeted flag limits the voice to one playing, although the opening state lasts for
    // several frames.
    if (layoutState == kTiLayoutOpening && work->greeted == 0) {
        voiceUsePlacePlayShared(kVoiceGreeting);
        work->greeted = 1;
    }
    if (popupAnimHoldsInput(&work->anim, layout)) {
        popupAnimStep(&work->anim, layout);
        return;
    }
    if (work->introductionDone == 0) {
        // Confirming jumps straight to the full count, which ends the introduction in this same
        // frame and sets the flag that keeperCallback reads to place the figure.
        if (menuCursorDecidePressed(VxPad_Get(0), false)) {
            work->introductionCounter = kBlacksmithIntroductionFrames;
            work->introductionSkipped = 1;
        } else if (work->introductionCounter < kBlacksmithIntroductionFrames) {
            ++work->introductionCounter;
        }
        if (work->introductionCounter >= kBlacksmithIntroductionFrames) {
            work->introductionDone = 1;
            screenPlayLayoutAnimation(layout, 1);
        }
        popupAnimStep(&work->anim, layout);
        return;
    }
    // A false result from step closes the screen; the lambda adds the fade to black at that
    // moment.
    screenRunStep(layout, work, [](BlacksmithWork* smith) {
        if (step(smith))
            return true;
        // The screen goes to black at once as it closes.
        fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
        return false;
    });
}

constexpr ScreenLayoutHandlers<BlacksmithWork> kHandlers{kLayout, onBuilt, nullptr, afterDraw, end};

} // namespace

// Opens the screen for the given link and returns false when one is already open, memory is
// lacking or the task cannot be created. On success the work belongs to the screen and is freed by
// end.
bool blacksmithStrengthOpen(ScreenLink* link)
{
    if (g_blacksmith != nullptr)
        return false;
    auto* work = static_cast<BlacksmithWork*>(
        screenEntryAllocate(link, sizeof(BlacksmithWork), "blacksmith/blacksmithStrength"));
    if (work == nullptr)
        return false;
    screenLinkHold(work->link, link);
    // Both globals are filled before the task is created, because the task is given the set-up
    // data and its callbacks look for the work.
    g_blacksmith = work;
    g_setUp = {0, kRequestEvent, kLayout, screenLayoutCallback<BlacksmithWork, kHandlers>, work};
    if (screenCreateFacilitySetUpTask("BlacksmithStrengthSetUp", &g_setUp) == nullptr) {
        // Undoes the registration first, so that a failed opening neither blocks the next attempt
        // nor leaves a pointer to work that screenEntryFailed takes over.
        g_blacksmith = nullptr;
        g_setUp.work = nullptr;
        screenEntryFailed(link, work);
        return false;
    }
    return true;
}

// Null while no blacksmith screen is open, so callers must check the result.
BlacksmithWork* blacksmithGetWork() { return g_blacksmith; }
