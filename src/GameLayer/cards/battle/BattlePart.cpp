/*
 * Builds a card battle from a rule source and drives it until it ends. The set-up functions fill a
 * BattleSetup on the stack, and batSetUpBattle creates the battle record, stores batProcStart as
 * the first state and copies the set-up in. That has to happen before the part's entry runs,
 * because shiftBattlePart starts no task without a part state. From then on battlePartMain steps
 * the stored state once a frame, and a non-zero answer kills the task, whose destroy phase deletes
 * the record and returns the part.
 */
#include "GameLayer/cards/battle/BattlePart.h"

#include <cstring>

#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleResult.h"
#include "GameLayer/cards/battle/BattleResultWindows.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStage.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/KeyGuide.h"
#include "SystemLayer/window/SysTouch.h"

namespace {

constexpr std::int32_t kBattleStartEffect = 3;
constexpr float kNamePlateStick = 0.75f;
constexpr std::uint32_t kSetupComplete = 0x1;

SysState* battleState()
{
    // The state machine lives inside the part state, so without a part state there is none; the
    // callers below test for null.
    BattlePartState* part = batGetPartState();
    return part != nullptr ? &part->state : nullptr;
}

// A deck entry of the battle from a card id: its card-table row looked up.
// A card without a record is left out like an empty entry.
BattleCardEntry entryOfId(std::uint32_t id, std::uint32_t attribute)
{
    const std::uint8_t* card = dbGetCardRootById(id);
    const std::int32_t index = dbGetCardRootIndexOf(card);
    if (card == nullptr || index < 0)
        return BattleCardEntry{0, 0, 0};
    // The zero entry answered above is what batApplySetup skips, so an unknown card makes the deck
    // one card shorter instead of adding a blank.
    return BattleCardEntry{id, static_cast<std::uint32_t>(index), attribute};
}

// Name plates: open while stick 0 is pushed far in either axis.
void stepNamePlates()
{
    // While the plates are disabled neither call below is made, so this step does not close plates
    // that are already open; batProcExit closes them at the battle's end.
    if (!batAreNamePlatesEnabled())
        return;
    const VxPadState* pad = VxPad_Get(0);
    const float x = VxPad_GetStick(pad, 0, 0);
    const float y = VxPad_GetStick(pad, 0, 1);
    // Each axis is tested alone and strictly: 0.8 on one axis opens the plates, while 0.6 on both
    // keeps them closed although the stick is then about 0.85 from its centre.
    if (x > kNamePlateStick || x < -kNamePlateStick || y > kNamePlateStick || y < -kNamePlateStick)
        batOpenNamePlates();
    else
        batCloseNamePlates();
}

} // namespace

// ---- set-up --------------------------------------------------------------------------------------

void batSetupOwnPlayer(BattleSetup* setup, bool useConfiguredCharacter)
{
    if (setup == nullptr)
        return;
    // The rule of this entry is not written here; setUpAgainst stores batPlayerDefaultRule in it
    // after this call, and any other caller has to fill it too.
    BattleSetupPlayer& player = setup->players[0];
    player.ruleRecord = nullptr;
    player.character = useConfiguredCharacter ? static_cast<std::uint32_t>(dbGetConfig6()) : 1u;
    player.name = dbNameOrDefault(dbProfileGetName());
    player.baseModels[0] = 1;
    player.baseModels[1] = 1;
    // Emptied before the deck lookup, so that the early return for a missing deck leaves an empty
    // list and not old entries.
    std::memset(player.cards, 0, sizeof player.cards);
    const DeckRecord* deck = dbGetDeckData(dbGetCurrentDeckIndex());
    if (deck == nullptr)
        return;
    for (int i = 0; i < kBattleListCapacity; ++i)
        player.cards[i] = entryOfId(deck->entries[i].cardId, deck->entries[i].third);
}

void batSetupEnemyPlayer(BattleSetup* setup, int index, const std::uint8_t* enemy)
{
    // Entry 0 is accepted as well as entry 1, since a kBattleKindNpcOnly battle has an NPC on both
    // sides.
    if (setup == nullptr || (index != 0 && index != 1))
        return;
    BattleSetupPlayer& player = setup->players[index];
    player.ruleRecord = enemy;
    player.character = dbGetEnemyRootChara(enemy);
    player.name = dbGetEnemyRootName(enemy);
    player.baseModels[0] = dbGetEnemyRootArea(enemy);
    player.baseModels[1] = dbGetEnemyRootVariant(enemy);
    dbGetEnemyRootRule(enemy, &player.rule);
    // The deck hangs off the record's AI id: id to AI data, AI data to body. A null body fills the
    // list with empty entries below.
    const std::uint8_t* body = dbGetEnemyAIBody(dbGetEnemyAIData(dbGetEnemyRootAiId(enemy)));
    for (int i = 0; i < kBattleListCapacity; ++i)
        player.cards[i] = body != nullptr ? entryOfId(dbGetEnemyAIPairFirst(body, i), dbGetEnemyAIPairSecond(body, i))
                                          : BattleCardEntry{0, 0, 0};
}

void batMarkSetupComplete()
{
    if (BattlePartState* part = batGetPartState())
        part->flags |= kSetupComplete;
}

bool batApplySetup(const BattleSetup* setup)
{
    // Both tests come before the first write, so a refused set-up leaves the battle as it was.
    if (batGetMainData() == nullptr || setup == nullptr)
        return false;
    // Human against NPC unless the kind says otherwise: kBattleKindNpcOnly changes side 0 to an
    // NPC, the two network kinds change side 1 to the network, and a map event keeps both
    // defaults.
    std::uint8_t controllers[2] = {kBattleHuman, kBattleNpc};
    if (setup->kind == kBattleKindNpcOnly)
        controllers[0] = kBattleNpc;
    if (setup->kind == kBattleKindNetwork4 || setup->kind == kBattleKindNetwork5)
        controllers[1] = kBattleNetwork;
    // The reset goes first, so that the kind, stage and player data below are written on top of it
    // and not lost to it.
    batResetProgress();
    batSetBattleKind(setup->kind, setup->source);
    batStoreStageNumbers(setup->area, setup->variant);
    for (int p = 0; p < 2; ++p) {
        const BattleSetupPlayer& from = setup->players[p];
        batStoreBaseModelNumbers(p, from.baseModels[0], from.baseModels[1]);
        BattlePlayerData* player = batGetPlayerData(p);
        batSetController(player, controllers[p]);
        batSetPlayerName(player, from.name != nullptr ? from.name : "");
        batSetPlayerCharacter(player, static_cast<std::uint8_t>(from.character));
        batStoreRule(player, &from.rule);
        batSetRuleRecord(player, from.ruleRecord);
        BattleCardList* deck = batGetDeck(player);
        // batAddCard adds to what the list holds, so the list is emptied first. Entries with the
        // ids 5, 0, 7 then lead to two cards added.
        std::memset(deck, 0, sizeof *deck);
        for (const BattleCardEntry& card : from.cards)
            if (card.id != 0)
                batAddCard(deck, &card);
    }
    batMarkSetupComplete();
    return true;
}

bool batSetUpBattle(const BattleSetup* setup)
{
    // The set-up is tested first, so a null one never creates a battle record.
    if (setup == nullptr || !batCreateMainData()) {
        diagPrint("[BattlePart] batCreateMainData() : error !\n");
        return false;
    }
    // This only stores the state. It first runs when battlePartMain steps the machine, by which
    // time the set-up below has been applied.
    batSetNextProc(batGetMainData(), batProcStart);
    batResetCamera();
    batClearNpcWork();
    batInitPopupPool();
    // Minus one means that no hand card is being dragged.
    if (BattleHandList* list = batGetHandList())
        list->dragged = -1;
    // Has to come before the picture cache, which is built from the decks this call fills.
    batApplySetup(setup);
    batBuildPictureCache();
    return true;
}

namespace {
bool setUpAgainst(const std::uint8_t* enemy, std::uint32_t kind, const std::uint8_t* source)
{
    if (enemy == nullptr)
        return false;
    // Zeroed as a whole, so a field that is not filled below is 0 or null.
    BattleSetup setup{};
    setup.kind = kind;
    setup.source = source;
    // The same two numbers become the opponent's base models in batSetupEnemyPlayer, so the stage
    // and that base agree.
    setup.area = dbGetEnemyRootArea(enemy);
    setup.variant = dbGetEnemyRootVariant(enemy);
    batSetupOwnPlayer(&setup, false);
    setup.players[0].rule = batPlayerDefaultRule();
    batSetupEnemyPlayer(&setup, 1, enemy);
    return batSetUpBattle(&setup);
}
} // namespace

bool setBattleInitPlayerRule(const std::uint8_t* event)
{
    // The event serves twice: it names the enemy, and it is kept as the battle's source record.
    return setUpAgainst(dbGetEventEnemy(event), kBattleKindMapEvent, event);
}

bool setBattleInitPlayerRule(BattleEnemyRecord enemy) { return setUpAgainst(enemy.record, kBattleKindTry, nullptr); }

// ---- deal and release ----------------------------------------------------------------------------

void batStartDeal()
{
    if (batGetMainData() == nullptr)
        return;
    for (int p = 0; p < 2; ++p)
        batInitStatus(batGetStatusOf(p), p);
    batClearResult();
    if (BattleScreenData* screen = batGetScreenData()) {
        screen->handSortKey = dbProfileGetHandSort();
        screen->handSortOrder = 0;
    }
    // A network battle leaves here with the statuses and sort settings done, but with nothing
    // shuffled or dealt.
    if (batIsNetworkBattle())
        return;
    // Shuffling has to precede the deal, which draws from these decks. A human's deck is shuffled
    // outright, an NPC's through the variant that keeps its opening.
    for (int p = 0; p < 2; ++p) {
        BattlePlayerData* player = batGetPlayerData(p);
        if (batGetController(player) == kBattleHuman)
            batShuffleCards(batGetDeck(player));
        else if (batGetController(player) == kBattleNpc)
            batShuffleKeepOpening(batGetDeck(player));
    }
    // One card to each side in turn, five rounds, so at most five each. A failed draw is passed
    // over: a deck of three cards gives a hand of three.
    for (int round = 0; round < 5; ++round)
        for (int p = 0; p < 2; ++p) {
            BattleCardEntry card{};
            if (batDrawCard(batGetDeck(batGetPlayerData(p)), &card))
                batInsertHandCard(batGetHandOf(p), &card);
        }
}

void batReleaseAll()
{
    if (batGetMainData() == nullptr)
        return;
    // Users go before what they use: the sound is stopped before it is unloaded, and the draw
    // tasks end before the models, textures and pictures are released. The battle record itself
    // stays until the task's destroy phase.
    batReleaseEffects();
    batReleaseStatusWindows();
    batCloseRuleChoice();
    batCloseRuleResults();
    batCloseResultWindows();
    batCloseHandWindow();
    batCloseDiscardViewer();
    batStopBattleSE();
    batStopBattleBGM();
    batUnloadBattleSound();
    batReleaseDrawTasks();
    batReleaseUnitModels();
    batReleaseStageModels();
    batReleaseScreenTexture();
    batReleasePictureCache();
}

// ---- the part and its task -----------------------------------------------------------------------

bool shiftBattlePart()
{
    BattlePartState* part = batGetPartState();
    if (part == nullptr || TaskRoots::manager == nullptr) {
        diagPrint("[BattlePart] shiftBattlePart() : error !\n");
        return false;
    }
    part->task = TaskRoots::manager->createTask(TaskRoots::work, 0, "battlePartMain", 0, 0, battlePartMain, nullptr);
    // A task that could not be created counts as a failed start, and battlePartEntry then returns
    // the part.
    return part->task != nullptr;
}

bool battlePartEntry(std::int32_t, void*)
{
    if (shiftBattlePart())
        return true;
    // Nothing to run: the part hands back to whoever shifted to it.
    diagPrint("battlePartEntry : no battle is set up, back to the caller !!\n");
    // On success the task's destroy phase makes this call; without a task it has to be made here.
    partReturn();
    return false;
}

void batRegisterPart() { partRegisterEntry(kPartCardBattle, battlePartEntry); }

std::int32_t battlePartMain(TaskManager* manager, std::int32_t phase, Task* task)
{
    switch (phase) {
    case kTaskPhaseCreate:
        // Starts the transition that setupShow later ends, so the loading states run in between.
        partShiftEffectStartNoCapture(kBattleStartEffect);
        batPostEffectOff();
        batStateTouchBegin();
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        batPostEffectOff();
        // Has to come before the record is deleted, because batStateTouchEnd still reaches the
        // state through the part state. Returning the part comes last.
        batStateTouchEnd();
        batDeleteMainData();
        partReturn();
        return kTaskResultContinue;
    default:
        break;
    }
    BattlePartState* part = batGetPartState();
    if (part == nullptr)
        return kTaskResultContinue;
    // The states read touch input between this call and sysTouchFrameEnd, so everything that
    // handles input belongs inside the pair.
    sysTouchFrameBegin();
    batUpdateCamera();
    batIsNetworkBattle(); // the network poll: nothing drives a network battle here
    const std::int32_t result = sysStateRun(&part->state, batGetMainData());
    // Runs after the state, so plates that a state has just enabled react to the stick in the same
    // frame.
    stepNamePlates();
    sysTouchFrameEnd();
    // batProcEnd answers 1 here. Killing the task leads to the destroy phase above, which does the
    // rest of the ending.
    if (result != 0 && manager != nullptr)
        manager->killTask(task);
    return kTaskResultContinue;
}

VxPadState* batGetStatePad()
{
    SysState* state = battleState();
    return state != nullptr ? sysStateGetPad(state) : nullptr;
}

void batStateTouchBegin()
{
    if (SysState* state = battleState())
        sysStateTouchBegin(state);
    // The key guide's layout changes even when there is no state; batStateTouchEnd sets it back to
    // 0.
    keyGuideSetLayout(1);
}

void batStateTouchEnd()
{
    if (SysState* state = battleState())
        sysStateTouchEnd(state);
    keyGuideSetLayout(0);
}

void batSetPostEffect(bool on)
{
    SPFX& chain = SPFX::instance();
    // The chain keeps the levels the last scene set (a dungeon floor, an
    // event): the battle's view blooms at the chain's own.
    if (on)
        chain.setLevels(SPFX::kStartLuminance, SPFX::kStartThreshold);
    // Switching off leaves the levels alone, since they are written only on the way on.
    chain.setEnable(on ? 1 : 0);
}
void batPostEffectOff() { batSetPostEffect(false); }

// ---- halt ----------------------------------------------------------------------------------------

std::int32_t batProcHalt(void* user)
{
    // A drag still in progress is dropped before the next state closes the windows.
    batResetHandDrag();
    batSetNextProc(user, batProcHaltClose);
    return 0;
}

std::int32_t batProcHaltClose(void* user)
{
    batCloseAllWindows();
    batSetNextProc(user, batProcHaltEnd);
    return 0;
}

std::int32_t batProcHaltEnd(void* user)
{
    // The halted battle would wait here for ever; it ends as the battle's
    // exit does once the transition is steady.
    diagPrint("batProcHaltEnd : the halted battle ends !!\n");
    batSetNextProc(user, batProcExit);
    return 0;
}
