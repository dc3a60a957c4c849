// Road 5 on the sample data: the card layer, from its title to a deck built
// from the starter cards, two duels against the ferryman, one lost and one
// won, and a look at the card shop's packs. The program starts with its
// switch "--cards", as a player starts the card game: the boot leads to the
// card title.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SampleContent.h"
#include "SampleRoad.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/WindowHooks.h"
#include "GameLayer/adv/AdvTalk.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxWorldmap.h"
#include "GameLayer/cards/battle/DeckEditor.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/cards/battle/SavePart.h"
#include "GameLayer/cards/battle/TitlePart.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/facility/VxBasemap.h"
#include "GameLayer/cards/facility/VxCardshop.h"
#include "GameLayer/cards/ItemRoom/VxItemRoom.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SysEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;
using sampledata::SampleCardGame;
using sampledata::SampleCardShop;

constexpr int kSpace = 44; // the pad's 0x4000: the world map's deck button, the editor's add
constexpr int kKeyB = 5;    // the pad's start: the battle's surrender
constexpr int kKeyI = 12;   // the pad's 0x8000: the world map's base button

std::vector<std::string> g_notices;
std::vector<std::string> g_lines;       // the starter scene's lines
std::int32_t g_ownedAfterScene = -1;    // copies of each starter card held after the scene (-1: not all alike)
std::uint32_t g_savedDeckCount = 0;     // deck 0's cards once back on the world map

bool worldMapTakesInput()
{
    return partGetCurrent() == kPartWorldMap && vxWorldmapGetWork() != nullptr &&
           vxWorldmapGetWork()->inputEnabled != 0;
}

bool deckIn(const char* state) { return deckGetWork() != nullptr && std::string(deckPartStateName()) == state; }

bool cardTitleIn(const char* state)
{
    return titlePartGetWork() != nullptr && std::string(titlePartStateName()) == state;
}

// The notice the card title's message box shows, "" for none.
std::string cardTitleBox()
{
    const TitleMainData* title = titlePartGetWork();
    const SysMessBox& box = title->box;
    return box.window != nullptr ? std::string(box.window->mainItem.text) : std::string();
}

std::vector<Step> cardTitleToWorldMap()
{
    return {
        {"the card title asks for start",
         [] {
             if (!cardTitleIn("PressStart"))
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of the card title", [] { snap("sample_card_title"); return true; }},
        {"start", [] { press(kReturn); return true; }},
        {"the first start's button",
         [] {
             if (!cardTitleIn("FirstWait"))
                 return false;
             road().settle = 10;
             return true;
         }},
        {"the new game", [] { press(kReturn); return true; }},
        {"the first notice",
         [] {
             if (!cardTitleIn("WaitNotice1") || cardTitleBox().empty())
                 return false;
             road().settle = 12;
             return true;
         }},
        {"a picture of the first notice",
         [] {
             g_notices.push_back(cardTitleBox());
             snap("sample_card_title_notice");
             return true;
         }},
        {"on to the second", [] { press(kReturn); return true; }},
        {"the second notice, then the world map",
         [] {
             if (partGetCurrent() == kPartWorldMap)
                 return true;
             if (cardTitleIn("WaitNotice2") && !cardTitleBox().empty()) {
                 if (g_notices.size() < 2)
                     g_notices.push_back(cardTitleBox());
                 press(kReturn);
                 road().settle = 15;
             }
             return false;
         }},
    };
}

// On the world map of the new game: the starter scene at the first point
// hands over the starter cards and opens the deck button; the deck editor
// fills the deck in use with all thirty and saves it.
std::vector<Step> starterCardsIntoTheDeck()
{
    return {
        {"the starter scene's line",
         [] {
             const char* line = shownLine();
             if (line == nullptr || std::string(line).find("starter") == std::string::npos)
                 return false;
             g_lines.push_back(line);
             if (advTalk()->typing())
                 press(kReturn);
             road().settle = 8;
             return true;
         }},
        // The line's next-line cursor bobs: the picture shows it at its top.
        {"a picture of the card keeper's line", [] { snapWhen("sample_card_keeper", cursorPulseAtTop); return true; }},
        {"the scene ends on the world map",
         [] {
             if (worldMapTakesInput())
                 return true;
             if (road().frames % 10 == 0)
                 press(kReturn);
             return false;
         }},
        {"the starter cards are held",
         [] {
             g_ownedAfterScene = dbGetOwnedEntry(SampleCardGame::starterCard(0)) != nullptr
                                     ? dbGetOwnedEntry(SampleCardGame::starterCard(0))->count
                                     : 0;
             for (std::uint32_t n = 1; n < SampleCardGame::kStarterKinds; ++n) {
                 const OwnedEntry* entry = dbGetOwnedEntry(SampleCardGame::starterCard(n));
                 if (entry == nullptr || entry->count != g_ownedAfterScene)
                     g_ownedAfterScene = -1;
             }
             road().settle = 20;
             return true;
         }},
        {"a picture of the world map",
         [] {
             // The walker's pin and the points' markers run their little
             // animations from whenever the scene's end let them start, so the
             // picture waits until no marker is still appearing or going and
             // sets each back to the start of its cycle.
             VxWorldmapWork* work = vxWorldmapGetWork();
             if (work == nullptr)
                 return false;
             VxMapWalker& walker = work->walker;
             std::vector<VxMapPointIcon*> markers{&walker.marker};
             if (walker.table != nullptr)
                 for (std::int32_t i = 0; i < walker.table->count; ++i)
                     markers.push_back(&walker.table->points[i].marker);
             for (const VxMapPointIcon* marker : markers)
                 if (marker->state == 1 || marker->state == 2)
                     return false;
             walker.animationEntry = 0;
             walker.animationCounter = 0;
             for (VxMapPointIcon* marker : markers)
                 if (marker->state == 3)
                     marker->timer = 0;
             snap("sample_card_world_map");
             return true;
         }},
        {"the deck button", [] { press(kSpace); return true; }},
        {"the deck choice",
         [] {
             if (!deckIn("DeckChoiceWait"))
                 return false;
             TiLayout* layout = deckGetWork()->deckSelect.layout;
             if (layout == nullptr || tiGetLayoutState(layout) != kTiLayoutOpen)
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of the deck choice", [] { snap("sample_card_deck_choice"); return true; }},
        {"the deck in use", [] { press(kReturn); return true; }},
        {"the editor", [] {
             if (!deckIn("Editor"))
                 return false;
             road().settle = 26;
             return true;
         }},
        {"across into the stock",
         [] {
             if (deckGetWork()->focus == kDeckPanelStock)
                 return true;
             press(kRight);
             road().settle = 2;
             return false;
         }},
        {"every starter card into the deck",
         [] {
             if (deckGetWork()->edit.deck.count >= 30)
                 return true;
             press(kSpace);
             road().settle = 2;
             return false;
         }},
        {"the pictures in the panels", [] { road().settle = 12; return true; }},
        {"a picture of the deck screen", [] { snap("sample_card_deck"); return true; }},
        {"finish",
         [] {
             const SysBtnWin& finish = deckGetWork()->buttons[kDeckBtnFinish];
             click(layoutToScreenX(static_cast<float>(finish.x) + finish.w * 0.5f),
                   layoutToScreenY(static_cast<float>(finish.y) + finish.h * 0.5f));
             return true;
         }},
        {"the save question",
         [] {
             if (!deckIn("SaveAnswer") || deckGetWork()->box.window == nullptr)
                 return false;
             road().settle = 12; // the box opens before it takes keys
             return true;
         }},
        {"yes", [] { press(kLeft); return true; }},
        {"save it", [] { press(kReturn); return true; }},
        {"the deck choice again",
         [] {
             if (!deckIn("DeckChoiceWait"))
                 return false;
             TiLayout* layout = deckGetWork()->deckSelect.layout;
             if (layout == nullptr || tiGetLayoutState(layout) != kTiLayoutOpen)
                 return false;
             hover(960, 540);
             road().settle = 10;
             return true;
         }},
        // The saved deck's row: its name and its counts, read back after the save.
        {"a picture of the saved deck's row", [] { snap("sample_card_deck_saved"); return true; }},
        {"left by the cancel key", [] { press(kBackspace); return true; }},
        {"back on the world map",
         [] {
             if (!worldMapTakesInput())
                 return false;
             g_savedDeckCount = dbGetDeckData(0) != nullptr ? dbGetDeckData(0)->cardCount : 0;
             road().settle = 10;
             return true;
         }},
    };
}

// A value in the card layer's full-width digits.
std::string fullWidth(std::int64_t value)
{
    char digits[24];
    VxFullWidthNumber(digits, static_cast<std::int32_t>(value));
    return digits;
}

bool g_pictureOfThePlay = false;

// The effect that ends a duel (the outcome's banner) is playing.
bool endBannerPlays()
{
    BattleEffectData* effects = batGetEffectData();
    std::int32_t flags[4];
    return effects != nullptr && batIsBattleOver() && sysEffectGetControlFlags(&effects->ability, flags);
}

bool battleOkButtonOpen() { return batGetScreenData() != nullptr && batGetScreenData()->okButton.window != nullptr; }

// What the road saw of the two duels.
struct Duel {
    std::uint32_t reason = 0;   // the result's reason
    std::uint32_t lost = 2;     // player 0 lost
    std::int32_t pointAfter = -1;
    // What each side did, by player: units placed, fusions, abilities
    // fired, units that struck, units that marched forward.
    std::array<int, 2> placed{}, fused{}, abilities{}, struck{}, marched{};
    std::array<int, 2> lifeAtEnd{-1, -1};
    std::int32_t moneyBefore = -1, moneyAfter = -1;
    int startFrame = 0, frames = 0; // frames from the walk to the result
    bool banner = false;            // the outcome's banner showed
    // The player's item: uses, the mana before and after, the Spring
    // Waters held after.
    int itemsUsed = 0;
    std::int32_t manaBeforeItem = -1, manaAfterItem = -1, waterAfterItem = -1;

    std::string summary() const
    {
        std::string text;
        for (int p = 0; p < 2; ++p)
            text += std::string(p == 0 ? "player" : "ferryman") + ": placed " + std::to_string(placed[p]) + ", fused " +
                    std::to_string(fused[p]) + ", abilities " + std::to_string(abilities[p]) + ", struck " +
                    std::to_string(struck[p]) + ", marched " + std::to_string(marched[p]) + ", life " +
                    std::to_string(lifeAtEnd[p]) + "; ";
        return text + std::to_string(frames) + " frames";
    }
};
std::vector<Duel> g_duels;
constexpr std::uint32_t kDuelSeed = 78;
bool g_dealtBeforeTheSeed = false;

// Watches the duel once a frame: a new play event, an ability starting, a
// unit striking or a unit standing further forward than where it was set
// down are counted for the side that did it.
struct DuelWatch {
    const BattlePlayEvent* lastEvent = nullptr;
    std::uint32_t lastKind = 0;
    const BattleUnit* lastEventUnit = nullptr;
    bool abilityRunning = false;
    std::array<std::uint32_t, 2> strikers{}; // units seen striking, by unit number bit
    std::array<std::uint32_t, 2> movers{};
};
DuelWatch g_watch;

void watchTheDuel(Duel& duel)
{
    if (batGetMainData() == nullptr)
        return;
    const int side = static_cast<int>(batGetCurrentPlayer()) & 1;
    if (const BattlePlayEvent* event = batGetPlayEvent()) {
        if (event->kind != g_watch.lastKind || event->unit != g_watch.lastEventUnit) {
            if (event->kind == 1)
                ++duel.placed[side];
            else if (event->kind == 2)
                ++duel.fused[side];
            g_watch.lastKind = event->kind;
            g_watch.lastEventUnit = event->unit;
        }
    }
    if (const AbilityWork* work = batGetAbilityWork()) {
        // A unit's ability (an item's is counted as the item's use).
        const bool running =
            work->ability != nullptr && work->step > 0 && work->step < 17 && work->trigger != kAbilityItem;
        if (running && !g_watch.abilityRunning)
            ++duel.abilities[work->side & 1];
        g_watch.abilityRunning = running;
    }
    for (int p = 0; p < 2; ++p) {
        BattleField* field = batGetFieldOf(p);
        if (field == nullptr)
            continue;
        for (int c = 0; c < kBattleColumns; ++c)
            for (int r = 0; r < kBattleRows; ++r) {
                const BattleUnit* unit = batGetOwnCellUnit(field, c, r);
                if (unit == nullptr)
                    continue;
                const std::uint32_t bit = 1u << (unit->number & 31);
                if ((unit->state & kUnitAttacked) != 0 && (g_watch.strikers[p] & bit) == 0) {
                    g_watch.strikers[p] |= bit;
                    ++duel.struck[p];
                }
                if (unit->column > 2 && (g_watch.movers[p] & bit) == 0) {
                    g_watch.movers[p] |= bit;
                    ++duel.marched[p];
                }
            }
    }
    for (int p = 0; p < 2; ++p)
        if (const BattleStatus* status = batGetStatusOf(p))
            duel.lifeAtEnd[p] = status->life;
}

bool playerMayAct()
{
    return batGetMainData() != nullptr && !batIsBattleOver() && batGetCurrentProc() == batProcCommandLoop &&
           batGetCurrentPlayer() == 0 && batGetScreenData()->turnEndButton.window != nullptr;
}

void clickTurnEnd()
{
    const SysBtnWin& end = batGetScreenData()->turnEndButton;
    click(layoutToScreenX(static_cast<float>(end.x) + end.w * 0.5f),
          layoutToScreenY(static_cast<float>(end.y) + end.h * 0.5f));
}

// The player's choice for a turn: the hand card and the cell to play it on,
// or none (the turn is ended).
struct Play {
    int hand = -1;
    int column = 0, row = 0;
    bool blocks = false; // set against a unit of the ferryman's
};

const std::uint8_t* handCard(int i)
{
    BattleCardList* hand = batGetHandOf(0);
    if (hand == nullptr || i < 0 || i >= hand->count || hand->cards[i].id == 0)
        return nullptr;
    return dbGetCardRootById(hand->cards[i].id);
}

bool opposedAt(int c, int r)
{
    return batGetMirroredCellUnit(batGetField1(), c, r) != nullptr;
}

bool rowIsOpen(int r)
{
    for (int c = 0; c < kBattleColumns; ++c)
        if (opposedAt(c, r) || batGetOwnCellUnit(batGetField0(), c, r) != nullptr)
            return false;
    return true;
}

// A free cell of the player's front column, a lane without units first.
bool freeFrontCell(int* row)
{
    for (bool open : {true, false})
        for (int r = 0; r < kBattleRows; ++r)
            if ((!open || rowIsOpen(r)) && batGetOwnCellUnit(batGetField0(), 2, r) == nullptr && !opposedAt(2, r)) {
                *row = r;
                return true;
            }
    return false;
}

// The lane of the ferryman's foremost unit that no unit of the player's
// holds against it: its row, or -1.
int unheldLane()
{
    int lane = -1, foremost = kBattleColumns;
    for (int r = 0; r < kBattleRows; ++r)
        for (int c = kBattleColumns - 1; c >= 0; --c) {
            if (batGetOwnCellUnit(batGetField0(), c, r) != nullptr)
                break; // held: the player's unit stands before it
            if (opposedAt(c, r)) {
                if (c < foremost && c > 2 && batGetOwnCellUnit(batGetField0(), 2, r) == nullptr) {
                    foremost = c;
                    lane = r;
                }
                break;
            }
        }
    return lane;
}

// A player who plays as the sample's notices teach: a unit of the ferryman
// that nothing holds off the castle is met in its lane by the first card
// the mana buys (once a duel); once a unit of the player's stands on the
// field, a card of its race is fused onto it (once a duel); a card whose
// summon calls the embers is set down in an empty lane when its cost and
// the call's can be paid; else the first card the mana buys; else the turn
// is ended.
Play choosePlay(bool fusedAlready, bool blockedAlready)
{
    const BattleStatus* status = batGetStatus0();
    BattleCardList* hand = batGetHandOf(0);
    Play play;
    if (status == nullptr || hand == nullptr)
        return play;
    const int mana = status->mana;
    auto affordable = [mana](int i, bool ember) {
        const std::uint8_t* card = handCard(i);
        if (card == nullptr)
            return false;
        const std::uint8_t* ability = dbGetCardAbility(card, 0);
        return (ability != nullptr) == ember &&
               dbGetCardRootMana(card) + (ember ? static_cast<int>(dbGetAbilityCost(ability)) : 0) <= mana;
    };
    if (const int lane = unheldLane(); lane >= 0 && !blockedAlready)
        for (bool ember : {false, true})
            for (int i = 0; i < hand->count && play.hand < 0; ++i)
                if (affordable(i, ember))
                    play = {i, 2, lane, true};
    if (play.hand < 0 && !fusedAlready)
        for (int i = 0; i < hand->count && play.hand < 0; ++i) {
            const std::uint8_t* card = handCard(i);
            if (card == nullptr || dbGetCardRootMana(card) > mana)
                continue;
            for (int c = 0; c < kBattleColumns - 1 && play.hand < 0; ++c)
                for (int r = 0; r < kBattleRows && play.hand < 0; ++r) {
                    const BattleUnit* unit = batGetOwnCellUnit(batGetField0(), c, r);
                    if (unit != nullptr && unit->fusionCount == 0 &&
                        dbGetCardRootRace(unit->card) == dbGetCardRootRace(card))
                        play = {i, c, r};
                }
        }
    int row = 0;
    if (play.hand < 0 && freeFrontCell(&row))
        for (bool ember : {true, false})
            for (int i = 0; i < hand->count && play.hand < 0; ++i)
                if (affordable(i, ember))
                    play = {i, 2, row};
    return play;
}

bool battleItemListOpen()
{
    const BattleScreenData* screen = batGetScreenData();
    return screen != nullptr && screen->items.back != nullptr && screen->items.rowCount > 0;
}

// The steps of the item's use in the player's first turn: the item button
// clicked, the list open (pictured), decide on its first row, the question
// (pictured) answered yes by left and decide, then the player's turn again.
enum ItemStep : int { kItemNotYet, kItemButton, kItemListShown, kItemChosen, kItemQuestion, kItemYes, kItemAnswered, kItemDone };

// One frame of the item's use; the step it is in after.
ItemStep useTheItem(ItemStep step)
{
    switch (step) {
    case kItemButton:
        if (!battleItemListOpen())
            return step;
        road().settle = 24; // the information panel slides in
        return kItemListShown;
    case kItemListShown:
        snapWhen("sample_card_duel_items", cursorPulseAtTop);
        return kItemChosen;
    case kItemChosen:
        press(kReturn);
        road().settle = 4;
        return kItemQuestion;
    case kItemQuestion:
        if (battleItemListOpen())
            return step;
        road().settle = 16; // the box slides in and makes its buttons
        return kItemYes;
    case kItemYes:
        snap("sample_card_duel_item_question");
        press(kLeft);
        road().settle = 3;
        return kItemAnswered;
    case kItemAnswered:
        press(kReturn);
        road().settle = 6;
        return kItemDone;
    default:
        return step;
    }
}

// The player's turns of the won duel, with keys alone: left and right
// choose the hand card, decide takes it up, the arrows move the field's
// cursor to the cell and decide plays it there; a turn without a play is
// ended by the end-turn button. In the first turn the Spring Water is drunk
// first, through the item button.
std::function<bool()> playerPlaysUntilTheEnd(bool play)
{
    struct TurnState {
        Play plan;
        bool planned = false;
        bool fused = false, blocked = false;
        std::uint32_t turn = ~0u, half = ~0u;
        ItemStep item = kItemNotYet;
        bool buttonsOpen = false;
    };
    auto state = std::make_shared<TurnState>();
    return [state, play] {
        Duel& duel = g_duels.back();
        watchTheDuel(duel);
        if (batGetMainData() == nullptr || batIsBattleOver() || batGetCurrentProc() == batProcResultWait)
            return true;
        if (state->item > kItemNotYet && state->item < kItemDone) {
            state->item = useTheItem(state->item);
            return false;
        }
        if (state->item == kItemDone && duel.itemsUsed == 0) {
            // Back in the player's turn, the item button lit for the rest of it.
            if (!playerMayAct() || !batIsItemButtonLit())
                return false;
            ++duel.itemsUsed;
            duel.manaAfterItem = batGetStatus0()->mana;
            const OwnedEntry* water = dbGetOwnedEntry(SampleCardGame::kSpringWater);
            duel.waterAfterItem = water != nullptr ? water->count : -1;
            road().settle = 10;
            return false;
        }
        if (batGetCurrentProc() != batProcCommandLoop || batGetCurrentPlayer() != 0) {
            // The rules before the first turn: their OK button.
            if (battleOkButtonOpen()) {
                click(160, 1020);
                road().settle = 4;
                return false;
            }
            BattleFieldView* view = batGetFieldView();
            // A play the battle refused leaves the cursor out: back, and the
            // turn is ended.
            if (!state->planned && view != nullptr && (view->flags & kFieldViewCursor) != 0 &&
                batGetCurrentPlayer() == 0 && batGetCurrentProc() != batProcCommandLoop) {
                press(kBackspace);
                road().settle = 6;
                return false;
            }
            // Placing: the field's cursor is out.
            if (state->planned && state->plan.hand >= 0 && view != nullptr && (view->flags & kFieldViewCursor) != 0 &&
                batGetCurrentPlayer() == 0) {
                if (view->cursorColumn != state->plan.column)
                    press(view->cursorColumn < state->plan.column ? kRight : kLeft);
                else if (view->cursorRow != state->plan.row)
                    press(view->cursorRow < state->plan.row ? kDown : kUp);
                else {
                    press(kReturn);
                    state->fused = state->fused || batGetOwnCellUnit(batGetField0(), state->plan.column,
                                                                     state->plan.row) != nullptr;
                    state->planned = false;
                    road().settle = 6;
                    return false;
                }
                road().settle = 3;
            }
            return false;
        }
        if (!playerMayAct())
            return false;
        if (play && state->item == kItemNotYet) {
            // The item first, once the hand strip and the buttons have opened.
            if (!state->buttonsOpen || batGetScreenData()->items.button.window == nullptr) {
                state->buttonsOpen = true;
                road().settle = 20;
                return false;
            }
            duel.manaBeforeItem = batGetStatus0()->mana;
            const SysBtnWin& button = batGetScreenData()->items.button;
            click(layoutToScreenX(static_cast<float>(button.x) + button.w * 0.5f),
                  layoutToScreenY(static_cast<float>(button.y) + button.h * 0.5f));
            state->item = kItemButton;
            return false;
        }
        if (batGetTurnNumber() != state->turn || batGetHalfTurnFlag() != state->half) {
            state->turn = batGetTurnNumber();
            state->half = batGetHalfTurnFlag();
            state->plan = play ? choosePlay(state->fused, state->blocked) : Play{};
            state->blocked = state->blocked || state->plan.blocks;
            state->planned = true;
            road().settle = 20; // the hand strip and the buttons open
            return false;
        }
        // The duel in play: the player's and the ferryman's units on the
        // field, once the hand strip and the buttons have opened.
        if (play && duel.placed[0] >= 1 && duel.placed[1] >= 1 && !g_pictureOfThePlay) {
            g_pictureOfThePlay = true;
            snap("sample_card_duel");
            road().settle = 2;
            return false;
        }
        if (!state->planned || state->plan.hand < 0) {
            clickTurnEnd();
            road().settle = 20;
            return false;
        }
        BattleHandList* list = batGetHandList();
        if (list->selected != state->plan.hand) {
            press(list->selected < state->plan.hand ? kRight : kLeft);
            road().settle = 3;
            return false;
        }
        press(kReturn);
        road().settle = 6;
        return false;
    };
}

// A walk to the Duel Stone and the duel against the ferryman: played for
// the win (`win`), or lost by ending every turn while his units march into
// the player's castle; its result, and back on the world map.
std::vector<Step> duelAtTheStone(bool win)
{
    std::vector<Step> steps = {
        {"the cursor on the Duel Stone",
         [] {
             VxWorldmapWork* map = vxWorldmapGetWork();
             if (!worldMapTakesInput())
                 return false;
             if (map->cursor.snapped == 2)
                 return true;
             press(kRight);
             road().settle = 4;
             return false;
         }},
        {"walk there", [] {
             g_duels.emplace_back();
             g_duels.back().moneyBefore = static_cast<std::int32_t>(dbGetMoney());
             g_duels.back().startFrame = road().frames;
             g_watch = DuelWatch{};
             press(kReturn);
             return true;
         }},
        {"the duel",
         [] {
             if (partGetCurrent() != kPartCardBattle || batGetMainData() == nullptr)
                 return false;
             // The decks are shuffled once the duel's loads are done: from a
             // held seed, so that the duel is played the same in every run.
             g_dealtBeforeTheSeed = g_dealtBeforeTheSeed || batGetHandOf(0)->count != 0;
             mgsRandTestSeed(kDuelSeed);
             return true;
         }},
        {win ? "the player plays until the ferryman's castle falls" : "turns ended until the player's castle falls",
         playerPlaysUntilTheEnd(win)},
    };
    // The duel's end shows its outcome on a banner before the result: its
    // picture is taken at the first frame presented while it plays (it
    // stands whole from its start).
    steps.push_back({"the end's banner",
                     [win] {
                         if (!batIsBattleOver())
                             return false;
                         snapWhen(win ? "sample_card_duel_won" : "sample_card_duel_defeat", [] {
                             const bool shown = endBannerPlays();
                             g_duels.back().banner = g_duels.back().banner || shown;
                             return shown;
                         });
                         return true;
                     }});
    steps.push_back({"the result",
                     [] {
                         if (batGetCurrentProc() != batProcResultWait || !battleOkButtonOpen())
                             return false;
                         g_duels.back().frames = road().frames - g_duels.back().startFrame;
                         g_duels.back().reason = batGetResultReason();
                         g_duels.back().lost = batIsPlayer0Lost();
                         road().settle = 10;
                         return true;
                     }});
    // The money and points windows slide in over 16 and 20 frames and
    // show their figures once at rest.
    steps.push_back({"the result's windows at rest", [] { road().settle = 16; return true; }});
    steps.push_back({"a picture of the result",
                     [win] { snap(win ? "sample_card_duel_result" : "sample_card_duel_lost"); return true; }});
    steps.push_back({"the result closed",
                     [] {
                         if (batGetMainData() == nullptr)
                             return true;
                         if (battleOkButtonOpen())
                             click(1760, 1020);
                         road().settle = 4;
                         return false;
                     }});
    steps.push_back({"back on the world map",
                     [] {
                         if (!worldMapTakesInput())
                             return false;
                         g_duels.back().pointAfter = dbGetPointId();
                         g_duels.back().moneyAfter = static_cast<std::int32_t>(dbGetMoney());
                         road().settle = 10;
                         return true;
                     }});
    return steps;
}

// What the road saw at the card shop's pack list.
struct PackShelf {
    std::string name, price, money, series; // the captions' words
    std::int64_t moneyBefore = -1, moneyAfter = -1;
    std::int32_t stockAfter = -1;
    std::vector<std::int32_t> sounds;       // window sounds played after decide
    std::int32_t stateAfterDecide = -2;     // the list's state then
    bool taken = false;                     // the list handed a pack over
    bool leftToTheBuyMenu = false;
};
PackShelf g_shelf;
bool g_recording = false;

// The window sounds, recorded while the road asks, then played as ever.
void recordingSound(std::int32_t id, std::int32_t argument)
{
    if (g_recording)
        g_shelf.sounds.push_back(id);
    gameUiSoundFunc(id, argument);
}

// The facility's menu has opened and takes a choice.
bool facilityMenuReady(const ShopFrame& frame) { return ShopFrameMenuOpen(&frame) && frame.backShown != 0; }

bool basemapReady()
{
    return partGetCurrent() == kPartBasemap && vxBasemapGetWork() != nullptr &&
           facilityMenuReady(vxBasemapGetWork()->frame);
}

bool shopMenuReady(std::int32_t mode)
{
    const VxCardshopWork* shop = vxCardshopGetWork();
    return partGetCurrent() == kPartCardshop && shop != nullptr && shop->mode == mode &&
           facilityMenuReady(shop->frame);
}

std::string balloonText(const VxBalloon& balloon) { return balloon.state == kVxPlateShown ? balloon.text : ""; }

// What the road saw of the battle item set.
struct ItemShelf {
    std::uint32_t slotBefore = ~0u, slotAfter = ~0u; // the first slot's item
    std::int32_t held = -1;                          // Spring Water held, as the item choice lists it
    std::string setName;                             // the first slot's name on the battle item set
};
ItemShelf g_itemShelf;

// The base map's cursor on its entry (1 the item room, 3 the card shop) and decide.
std::function<bool()> basemapEntry(std::int32_t entry)
{
    return [entry] {
        if (!basemapReady())
            return false;
        // The entry's row: the entries offered before it.
        const VxBasemapWork* work = vxBasemapGetWork();
        std::int32_t wanted = 0;
        for (std::int32_t i = 0; i < entry; ++i)
            wanted += work->ids[i] >= 0 ? 1 : 0;
        const std::int32_t at = work->frame.menu.GetSelectedIndex();
        press(at == wanted ? kReturn : at < wanted ? kDown : kUp);
        road().settle = 4;
        return at == wanted;
    };
}

// A screen of the item room has built its layout, which has opened, and takes keys.
template <typename Work>
bool itemScreenReady(const Work* work)
{
    if (work == nullptr || work->layout == nullptr || work->state != kItemStateIdle ||
        tiGetLayoutState(work->layout) != kTiLayoutOpen)
        return false;
    road().settle = 12;
    return true;
}

// A click on the first row of an item screen's list, whose rows stand from
// (left, 230) of the screen, `width` wide and 96 high.
void clickFirstRow(float left, float width) { click(left + width * 0.5f, 230.0f + 48.0f); }

// From the world map by its base button to the base map, whose first entry is
// the item room: decide on its first row opens the battle item set, decide on
// its first slot the item choice, which lists the Spring Water the starter
// scene gave; a click on it sets it in the slot, and back leaves the set and
// the room to the base map.
std::vector<Step> springWaterIntoTheBattleSet()
{
    return {
        {"the base button", [] { press(kKeyI); return true; }},
        {"the base map's item room", basemapEntry(1)},
        {"the item room", [] { return itemScreenReady(VxItemRoomGetWork()); }},
        {"a picture of the item room", [] {
             g_itemShelf.slotBefore = dbItemSetGet(dbGetItemSet(), 0);
             snap("sample_card_item_room");
             return true;
         }},
        {"its battle items", [] { press(kReturn); return true; }},
        {"the battle item set", [] { return itemScreenReady(VxBattleSetGetWork()); }},
        {"the first slot", [] { press(kReturn); return true; }},
        {"the item choice", [] { return itemScreenReady(VxItemSelectGetWork()); }},
        {"a picture of the item choice", [] {
             const VxItemSelectWork* select = VxItemSelectGetWork();
             if (const auto* row = static_cast<const VxItemListItem*>(tiListGetCursorData(select->list)))
                 g_itemShelf.held = row->count;
             snap("sample_card_item_choice");
             return true;
         }},
        {"the Spring Water", [] { clickFirstRow(200, 760); return true; }},
        {"the battle item set again", [] {
             if (VxItemSelectGetWork() != nullptr || !itemScreenReady(VxBattleSetGetWork()))
                 return false;
             road().settle = 20; // the rows' names come in with the layout
             return true;
         }},
        {"a picture of the battle item set", [] {
             g_itemShelf.slotAfter = dbItemSetGet(dbGetItemSet(), 0);
             // The cursor stays on the slot just filled.
             if (const auto* row = static_cast<const VxSetItemListItem*>(tiListGetCursorData(VxBattleSetGetWork()->list));
                 row != nullptr && row->slot == 0 && row->name != nullptr)
                 g_itemShelf.setName = row->name;
             snap("sample_card_battle_items");
             return true;
         }},
        {"back to the item room", [] { press(kBackspace); return true; }},
        {"the item room again", [] {
             if (VxBattleSetGetWork() != nullptr || !itemScreenReady(VxItemRoomGetWork()))
                 return false;
             press(kBackspace);
             return true;
         }},
        {"back on the base map", [] { return partGetCurrent() == kPartBasemap && basemapReady(); }},
    };
}

// From the base map, whose other entry is the card shop: its buy menu's first
// row opens the pack list, on which the valley pack is on sale. Decide plays
// the buzzer and takes nothing: the pack stock is empty. Back leaves the
// list, the shop and the base map, each the way it came, to the world map.
std::vector<Step> packsAtTheCardShop()
{
    return {
        {"the base map's card shop", basemapEntry(3)},
        // The shopkeeper fades in and the welcome is typed out, each at its
        // own pace on a busy machine: the picture waits for both, and takes
        // the menu's arrow at the rest point of its sway.
        {"the card shop", [] {
             if (!shopMenuReady(0))
                 return false;
             const ShopFrame& frame = vxCardshopGetWork()->frame;
             return frame.shopkeeper.mode == 3 && frame.talk.IsTypingDone();
         }},
        {"a picture of the card shop", [] {
             snapWhen("sample_card_shop", [] { return vxCardshopGetWork()->frame.menu.bob == 0; });
             return true;
         }},
        {"buy", [] { press(kReturn); return true; }},
        {"its buy menu", [] {
             if (!shopMenuReady(1))
                 return false;
             press(kReturn);
             return true;
         }},
        {"the pack list", [] {
             VxCardPackList& list = vxCardshopGetWork()->list;
             if (list.state != 1 || list.names[2].state != kVxPlateShown || list.moneyCaption.state != kVxPlateShown)
                 return false;
             g_shelf.name = balloonText(list.names[2]);
             g_shelf.price = balloonText(list.prices[2]);
             g_shelf.money = balloonText(list.moneyCaption);
             g_shelf.series = balloonText(list.seriesCaption);
             g_shelf.moneyBefore = dbGetMoney();
             road().settle = 6;
             return true;
         }},
        {"a picture of the pack list", [] { snap("sample_card_pack_list"); return true; }},
        {"decide on the pack", [] {
             wndSetSoundFunc(recordingSound);
             g_recording = true;
             press(kReturn);
             road().settle = 4;
             return true;
         }},
        {"it is not taken", [] {
             g_recording = false;
             const VxCardPackList& list = vxCardshopGetWork()->list;
             g_shelf.stateAfterDecide = list.state;
             g_shelf.taken = list.result == 2 || list.selected != nullptr;
             press(kBackspace);
             return true;
         }},
        {"back in the buy menu", [] {
             if (!shopMenuReady(1))
                 return false;
             g_shelf.leftToTheBuyMenu = true;
             g_shelf.moneyAfter = dbGetMoney();
             g_shelf.stockAfter = vxPackStockCount(SampleCardShop::kPack);
             press(kBackspace);
             return true;
         }},
        {"the shop's main menu", [] {
             if (!shopMenuReady(0))
                 return false;
             press(kBackspace);
             return true;
         }},
        {"out of the shop, on the base map", [] {
             if (!basemapReady())
                 return false;
             press(kBackspace);
             return true;
         }},
        {"back on the world map", [] {
             if (!worldMapTakesInput())
                 return false;
             wndSetSoundFunc(gameUiSoundFunc);
             road().settle = 10;
             return true;
         }},
    };
}

// The world map's system menu, its first row: the save list takes the first
// slot, and the map again.
std::vector<Step> savedFromTheSystemMenu()
{
    return {
        {"the system menu", [] { press(kKeyB); road().settle = 15; return true; }},
        {"save", [] { press(kReturn); road().settle = 30; return true; }},
        {"saved, back on the world map", decideUntil([] {
             const std::vector<int>& parts = road().parts;
             return parts.size() >= 2 && parts[parts.size() - 2] == kPartSave && worldMapTakesInput();
         })},
    };
}

// The card title waits for start, offers only the new game at a first start,
// saves the card layer's system data, shows its two notices and opens the
// world map of the new card game. The starter scene at its first point hands
// over three of each of the ten starter cards, 500 gold and the base map's
// card shop, and opens the deck button; the deck editor puts all thirty into
// the deck in use, which is saved. The card shop's pack list shows the valley
// pack, which the money would buy but the empty pack stock does not sell. At the
// Duel Stone the ferryman is met twice, his own deck and program playing back:
// the first duel the player loses by ending every turn until the ferryman's
// units and embers have taken the castle's three lives, and the loss sends
// the player back to the bridge; the second the player wins with keys alone,
// summoning, fusing and calling the embers until the ferryman's two lives are
// gone, and the result pays its money. The map's system menu then saves the
// game under "CardSaveData", slot 1.
TEST(SampleRoad, ANewCardGamesStarterCardsBuildTheDeckThatLosesAndWinsADuelByLife)
{
    testsupport::TempDir root;
    int exitCode = -1;
    // The focus frames pulse with the clock: held still, so that the pictures
    // are the same in every run.
    const UiPulseClock pulseClock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
    std::vector<Step> steps = cardTitleToWorldMap();
    for (Step& step : starterCardsIntoTheDeck())
        steps.push_back(std::move(step));
    for (Step& step : springWaterIntoTheBattleSet())
        steps.push_back(std::move(step));
    for (Step& step : packsAtTheCardShop())
        steps.push_back(std::move(step));
    for (bool win : {false, true})
        for (Step& step : duelAtTheStone(win))
            steps.push_back(std::move(step));
    for (Step& step : savedFromTheSystemMenu())
        steps.push_back(std::move(step));
    steps.push_back({"the end", [] { libWinRequestQuit(); return true; }});
    playSampleGame(root.path(), std::move(steps), &exitCode, u"--cards");
    uiPulseSetClock(pulseClock);
    mgsRandTestReset();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(exitCode, 0);
    const std::vector<int>& parts = road().parts;
    EXPECT_EQ(parts, (std::vector<int>{0, kPartLogo, kPartOpeningMovie, kPartCardTitle, kPartWorldMap, kPartDeckEdit,
                                       kPartWorldMap, kPartBasemap, kPartItemRoom, kPartBasemap, kPartCardshop,
                                       kPartBasemap, kPartWorldMap,
                                       kPartCardBattle, kPartWorldMap, kPartCardBattle, kPartWorldMap, kPartSave,
                                       kPartWorldMap}))
        << road().partList();
    EXPECT_EQ(g_lines, (std::vector<std::string>{"Ten kinds of starter cards,\nthree of each: build your deck."}));
    EXPECT_EQ(g_ownedAfterScene, SampleCardGame::kStarterCopies) << "three of every starter card";
    EXPECT_EQ(g_savedDeckCount, 30u) << "the deck in use holds all thirty";
    EXPECT_FALSE(g_dealtBeforeTheSeed) << "the hands were dealt before the road held the seed";
    ASSERT_EQ(g_duels.size(), 2u);
    const Duel& lost = g_duels[0];
    const Duel& won = g_duels[1];
    SCOPED_TRACE("the lost duel: " + lost.summary());
    SCOPED_TRACE("the won duel: " + won.summary());
    EXPECT_EQ(lost.reason, kBattleReasonLifeOut) << "the player's castle fell";
    EXPECT_EQ(lost.lost, 1u);
    EXPECT_EQ(lost.lifeAtEnd[0], 0);
    EXPECT_EQ(lost.placed[0] + lost.fused[0], 0) << "the player only ended turns";
    EXPECT_GE(lost.placed[1], 2) << "the ferryman summons";
    EXPECT_GE(lost.abilities[1], 1) << "the ferryman's embers";
    EXPECT_GE(lost.marched[1], 1) << "the ferryman's units march";
    EXPECT_TRUE(lost.banner) << "the defeat is shown";
    EXPECT_EQ(lost.pointAfter, 102) << "a lost duel sends the player back to the point walked from";
    EXPECT_EQ(won.reason, kBattleReasonLifeOut) << "the ferryman's castle fell";
    EXPECT_EQ(won.lost, 0u);
    EXPECT_EQ(won.lifeAtEnd[1], 0);
    EXPECT_GE(won.placed[0], 1) << "the player summons";
    EXPECT_GE(won.fused[0], 1) << "the player fuses";
    EXPECT_GE(won.abilities[0], 1) << "the player's embers";
    EXPECT_GE(won.marched[0] + won.struck[0], 1) << "the player's units march or strike";
    EXPECT_EQ(won.itemsUsed, 1) << "the player drinks the Spring Water";
    EXPECT_EQ(won.manaAfterItem - won.manaBeforeItem, SampleCardGame::kSpringMana) << "its three mana";
    EXPECT_EQ(won.waterAfterItem, SampleCardGame::kSpringWaterCount - 1) << "one Spring Water is used up";
    EXPECT_GE(won.placed[1], 1) << "the ferryman summons back";
    EXPECT_GE(won.struck[1], 1) << "the ferryman's units strike";
    EXPECT_GE(won.abilities[1], 1) << "the ferryman's embers";
    EXPECT_TRUE(won.banner) << "the victory is shown";
    EXPECT_EQ(won.pointAfter, static_cast<std::int32_t>(SampleCardGame::kDuelPoint));
    EXPECT_GT(won.moneyAfter, won.moneyBefore) << "the result's money is paid";
    // The starter scene's two Spring Waters are listed and one goes into the
    // first battle slot, empty before.
    EXPECT_EQ(g_itemShelf.slotBefore, 0u);
    EXPECT_EQ(g_itemShelf.held, SampleCardGame::kSpringWaterCount);
    EXPECT_EQ(g_itemShelf.slotAfter, SampleCardGame::kSpringWater);
    EXPECT_EQ(g_itemShelf.setName, "Spring Water");
    EXPECT_EQ(g_notices, (std::vector<std::string>{"This mark shows while saving.",
                                                   "Welcome to the valley's card game!\nBuild a deck, then win a duel."}));
    // The pack list shows the valley pack, its price and the money held in
    // words; decide plays the buzzer (window sound 6) and takes nothing, and
    // back leaves the list with the money and the stock as they were.
    EXPECT_EQ(g_shelf.name, "Valley Pack");
    EXPECT_EQ(g_shelf.series, "Valley Series");
    EXPECT_EQ(g_shelf.price, fullWidth(SampleCardShop::kPackPrice) + " gold");
    EXPECT_EQ(g_shelf.money, fullWidth(g_shelf.moneyBefore) + " gold");
    EXPECT_EQ(g_shelf.moneyBefore, SampleCardShop::kStarterMoney) << "the money would buy the pack: the stock stops it";
    EXPECT_EQ(g_shelf.sounds, (std::vector<std::int32_t>{6})) << "the buzzer";
    EXPECT_EQ(g_shelf.stateAfterDecide, 1) << "the list stays open";
    EXPECT_FALSE(g_shelf.taken);
    EXPECT_TRUE(g_shelf.leftToTheBuyMenu);
    EXPECT_EQ(g_shelf.moneyAfter, g_shelf.moneyBefore);
    EXPECT_EQ(g_shelf.stockAfter, 0);
    expectPictures(32);
    const std::filesystem::path system = platform::remoteStorageFolder() / (std::string(kCardSystemDataName) + "_0000.sav");
    EXPECT_TRUE(std::filesystem::exists(system)) << "the card layer's system data is saved at a first start";
    const std::filesystem::path saved = platform::remoteStorageFolder() / (std::string(kCardSaveDataName) + "_0001.sav");
    ASSERT_TRUE(std::filesystem::exists(saved)) << "the game is saved under CardSaveData, slot 1";
    EXPECT_GT(std::filesystem::file_size(saved), 0u);
}

} // namespace

