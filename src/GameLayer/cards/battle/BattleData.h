// The card battle's one record, BattleMainData ("memBattleData"), and the
// accessors over it. Everything a battle knows lives in the record: the two
// players with their decks, hands, discard piles, fields of units, life and
// mana, the rules each plays under, the unit models, the stage, the camera,
// the screen, the effects, the number popups, the result and the state
// machine. One global pointer refers to it; every accessor goes through that
// pointer and answers null, 0 or false (or the neutral value it names) when
// no battle exists, and tolerates null records.
//
// The field is seen from player 0's side: each player's grid is stored in
// that player's own orientation, and the combined 7 x 3 field reads player
// 1's grid mirrored (its column c at 6 - c).
//
// The record is memory only: members keep their order, sizes grow on 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/cards/SysBtnWin.h"
#include "GameLayer/cards/SysSelectBox.h"
#include "GameLayer/cards/SysState.h"
#include "GameLayer/system/Sys3d.h"
#include "GameLayer/system/SysEffect.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/window/SysScrollList.h"

class CRenderTarget;
struct GptTexture;
struct Task;
struct Wnd;

inline constexpr int kBattleListCapacity = 40;
inline constexpr int kBattleColumns = 7;
inline constexpr int kBattleRows = 3;
inline constexpr int kBattleCells = kBattleColumns * kBattleRows;
inline constexpr int kBattleUnitCount = 21;
inline constexpr int kBattleModelSlots = 21;
inline constexpr int kBattlePreloadedEffects = 16;
inline constexpr int kBattleSubEffects = 4;
inline constexpr int kBattlePopupNodes = 256;
inline constexpr int kBattleRewardSlots = 15;
inline constexpr int kBattleNameSize = 30; // 29 bytes of text and the terminator

// Header flags.
inline constexpr std::uint32_t kBattleTurnMarker = 0x1;
inline constexpr std::uint32_t kBattleOver = 0x2;
inline constexpr std::uint32_t kBattleTimerRunning = 0x4;
inline constexpr std::uint32_t kBattleFlag3 = 0x8;

// Battle kinds.
enum : std::uint32_t {
    kBattleKindMapEvent = 1,
    kBattleKindSolo = 2,
    kBattleKindTry = 3,
    kBattleKindNetwork4 = 4,
    kBattleKindNetwork5 = 5,
    kBattleKindNpcOnly = 6,
};

// Controllers.
enum : std::uint8_t { kBattleHuman = 0, kBattleNpc = 1, kBattleNetwork = 2 };

// Result codes and the neutral answer outside a battle.
inline constexpr std::uint32_t kBattleResultNone = 0;
inline constexpr std::uint32_t kBattleResultDecided = 1;
inline constexpr std::uint32_t kBattleResultDraw = 2;
inline constexpr std::uint32_t kBattleReasonLifeOut = 2;
inline constexpr std::uint32_t kBattleReasonByLife = 3;
inline constexpr std::uint32_t kBattleNoBattleAnswer = 5;

// ---- cards and lists ---------------------------------------------------------------------------

struct BattleCardEntry {
    std::uint32_t id;        // 0: an empty entry; id / 100000 is the race (1..8, else 0)
    std::uint32_t index;     // the card's row in mCardRoot
    std::uint32_t attribute; // carried from the deck record, never read here
};

// Entries 0..count-1 are in use after every operation except a removal at an
// index, which leaves a hole until the list is compacted. The top of a deck
// is its last used entry: draws take index count-1, returns go in at 0.
struct BattleCardList {
    BattleCardEntry cards[kBattleListCapacity];
    std::uint16_t count;
};

// ---- status ------------------------------------------------------------------------------------

struct BattleStatus {
    std::uint32_t player;
    std::int8_t mana;    // 0..min(maximum, 99)
    std::int8_t maxMana;
    std::int8_t manaGain;
    std::int8_t life;    // 0..99
    std::int8_t startLife;
    std::uint8_t lastAura; // aura of the last card played, 0 none
    std::int8_t auraChain; // 0..2
    std::int16_t smallChains;
    std::int16_t largeChains;
    std::int8_t abilityMark;
    // The mana-gain display: flag (bit 0 shown), hold, frames left (16 when started), amount.
    std::uint8_t manaShowFlag;
    std::uint8_t manaShowHold;
    std::int8_t manaShowFrames;
    std::int8_t manaShowAmount;
};

// ---- units -------------------------------------------------------------------------------------

struct BattleUnitModel;

struct BattleSkillSlot {
    std::uint16_t type;  // 0: empty
    std::uint16_t turns; // 9999 permanent
};

// One unit on the field; its operations are in BattleUnit.h.
struct BattleUnit {
    std::uint32_t flags;        // 0x1 in use, 0x2 belongs to player 1
    const std::uint8_t* card;   // its mCardRoot row
    BattleCardEntry entry;      // the card it came from
    BattleUnitModel* model;     // its model slot, or null
    std::uint16_t number;       // 1..21
    std::int8_t column;         // 0..6, owner's orientation
    std::int8_t row;            // 0..2
    std::uint32_t state;        // state flags (BattleUnit.h)
    float slideTimer;           // frames
    std::uint8_t prevColumn;
    std::uint8_t prevRow;
    std::int16_t fusionCount;
    std::int16_t damage;
    std::int16_t intLoss;
    std::uint16_t attackWord;
    CardParam base;
    CardParam bonus;
    BattleSkillSlot skills[4];
};

inline constexpr std::uint32_t kUnitInUse = 0x1;
inline constexpr std::uint32_t kUnitOfPlayer1 = 0x2;

// A player's half of the field in that player's own orientation: own columns
// 0..2, far columns 4..6.
struct BattleField {
    std::uint8_t grid[kBattleCells]; // column-major (c x 3 + r): 0 empty, else the unit's number
    BattleUnit units[kBattleUnitCount];
    std::int16_t freeIndex; // where the circular free-unit search starts
};

// Unit model slots (21, shared by both players).
inline constexpr std::uint32_t kModelInUse = 0x1;
inline constexpr std::uint32_t kModelLoading = 0x2;
inline constexpr std::uint32_t kModelLoaded = 0x4;
inline constexpr std::uint32_t kModelAnimeRequested = 0x8;
inline constexpr std::uint32_t kModelInScene = 0x10;
inline constexpr std::uint32_t kModelUnusable = 0x20; // absent or failed: the unit stands without it

struct BattleUnitModel {
    std::uint32_t flags;
    Sys3dModel model;
    std::uint32_t animationBank; // slots of the bank made on the model, 0 none
    Sys3dAnime anime[8];
    std::uint32_t currentAnime;
    std::uint8_t requestedMask; // animations whose load started
    std::uint8_t boundMask;     // animations bound to the bank (or given up)
};

// ---- players -----------------------------------------------------------------------------------

struct BattlePlayerData {
    std::uint8_t controller; // 0 human, 1 NPC, 2 network
    std::uint8_t character;  // cut-in and voices
    char name[kBattleNameSize];
    BattleStatus status;
    BattleCardList deck;
    BattleCardList hand;
    BattleCardList discard;
    BattleField field;
    BattleRule rule;
    const std::uint8_t* ruleRecord; // player 1: the opponent's mEnemyRoot record
};

// ---- blocks ------------------------------------------------------------------------------------

struct BattleStageBase {
    Sys3dModel model;
    std::uint32_t modelNumbers[2];
    SysEffect effects[3]; // base effects by row
};

struct BattleStageData {
    Sys3dModel stageModels[16];
    std::uint32_t area;
    std::uint32_t variant;
    BattleStageBase bases[2];
};

// The camera: ten tweens (eye, look-at, up, zoom) and the orbit.
struct CameraTween {
    std::uint32_t flags; // 0x1 running, 0x2 ease-in, 0x4 ease-out
    float target;
    float current;
    float start;
    float elapsed;         // frames
    std::uint32_t duration; // frames
};

struct BattleCameraData {
    std::uint32_t flags; // 0x2 a preset move is pending, 0x4 the orbit is on
    CameraTween tweens[10];
    float elevation;
    float heading;
    float orbitSin;
    float orbitCos;
    std::uint32_t runningTweens;
};

// The card picture cache and the battle's sheets.
struct BattlePictureEntry {
    std::uint32_t cardId;
    const std::uint8_t* card;
    GptTexture* small;
};

struct BattlePictureCache {
    BattlePictureEntry entries[80];
    std::uint32_t count;
    GptTexture* big;
    GptTexture* battleSheet;
    GptTexture* numberSheet;
};

// The NPC opponent's work for one decision.
struct BattleNpcWork {
    std::int16_t handIndex; // -1 none after batClearNpcWork
    std::int16_t column;
    std::int16_t row;
    std::uint32_t itemNumber;
    std::int16_t itemColumn;
    std::int16_t itemRow;
    const std::uint8_t* stage;
    std::int32_t stageIndex;
    BattleUnit* targetUnit;
    std::int32_t targetColumn; // 7 when none
    std::int32_t scores[kBattleListCapacity];
    std::int32_t marks[kBattleListCapacity];
    std::int32_t cellScores[kBattleCells]; // r x 7 + c, the NPC's own orientation
    std::int32_t raceCounts[9];
};

// The field view (cell picking) and the hand list (hand strip input).
struct BattleFieldView {
    std::uint32_t flags;
    std::uint32_t cellMark; // 0 nothing, 1 can be placed, 2 can be fused
    float targetX, targetY, targetCell;
    float drawnX, drawnY, drawnCell;
    std::int32_t panTouch;
    float panStartX, panStartY, panOriginX, panOriginY;
    std::int32_t pinchTouch;
    float pinchX, pinchY, pinchCell;
    std::int16_t cursorColumn;
    std::int16_t cursorRow;
    float fadeAlpha;
    std::uint8_t targetMarks[kBattleCells]; // bit 0 a target, by combined cell c x 3 + r
    std::uint8_t targetIndex;
};

struct BattleHandList {
    std::uint32_t flags;
    Wnd* window;
    std::int16_t selected;
    float lift;
    std::int16_t dragged; // -1 none
    float dragX, dragY, dragOffsetX, dragOffsetY;
    float scroll;
    float drawnScroll;
    float scrollAtTouch;
    std::int16_t insertIndex;
    std::int16_t insertCounter;
    std::int32_t touches[3];
    float velocity;
    float flingSpeed;
    std::uint8_t marks[kBattleListCapacity];
    std::uint32_t markWord;
    const std::uint8_t* draggedCard;
    const std::uint8_t* draggedAbility;
};

// The discard-pile viewer: whose pile it shows, its mode (bit 2 shows the
// choice marks), its back window and card grid, a choice mark per pile
// position (1 chosen; a pile holds up to 40 cards) and the position under
// its cursor.
struct BattleDiscardViewer {
    std::uint32_t player;
    std::uint32_t mode;
    Wnd* back;
    SysSelectBox grid;
    std::uint8_t marks[kBattleListCapacity];
    std::int32_t cursor;
};

inline constexpr std::uint32_t kDiscardViewerChoice = 0x4;

// The battle's item list: the item button with its lit mark (an item was
// used this turn), the list's scroll model, a row window per item slot, the
// item information window and the back window.
inline constexpr int kBattleItemRows = 7;
struct BattleItemBlock {
    SysBtnWin button;
    std::uint8_t lit;
    SysScrollList list;
    Wnd* rows[kBattleItemRows];
    std::int32_t rowCount;
    Wnd* info;
    Wnd* back;
};

// The screen block's window slots (BattleScreenData::windows).
enum : int {
    kBatWndInfo = 0,
    kBatWndInfobaseLeft = 1,
    kBatWndInfobaseRight = 2,
    kBatWndTime = 3,
    kBatWndDeckLeft = 4,
    kBatWndDeckRight = 5,
    kBatWndHandIcon = 6,
    kBatWndSlots = 8,
};

// The screen block: the field view and the hand list with the draw tasks
// around them, the status windows and command buttons, the discard viewer,
// the item list, the sort button, the capture and the result picture.
struct BattleScreenData {
    Task* fieldDrawTask;
    BattleFieldView fieldView;
    Task* cardDrawTask;
    std::uint32_t bannerFlags;
    float bannerAlpha;
    Task* paramDrawTask;
    BattleHandList handList;
    Wnd* windows[kBatWndSlots];
    SysBtnWin discardButtons[2];
    BattleDiscardViewer discardViewer;
    SysBtnWin turnEndButton;
    BattleItemBlock items;
    SysBtnWin sortButton;
    std::uint8_t sortChoiceOpen;
    std::uint8_t sortHoldFired; // the pointer's hold on the sort button has given its code
    std::int32_t handSortKey;   // from the player profile at the deal
    std::int32_t handSortOrder; // 0 at the deal
    std::int32_t handSortOrderSaved;
    // The screen capture the 2D screens are laid over.
    GptTexture* captureTexture;
    CRenderTarget* captureTarget;
    std::uint32_t captureFlags;
    // The result's backdrop picture.
    GptTexture* resultPicture;
    // The card detail toggle and its state, the OK button, the two windows
    // of the running ability, and the name plates (network battles).
    SysBtnWin detailButton;
    std::uint8_t detailOn;
    SysBtnWin okButton;
    Wnd* abilityName[2];
    std::uint32_t nameFlags;
    Wnd* nameWindows[2];
};

// The action being presented (a card pop-up over the field).
struct BattlePlayEvent {
    std::uint32_t kind; // 1 placed, 2 fused, 5 decided by lives
    BattleUnit* unit;
    const std::uint8_t* card;
    std::uint32_t value;
    std::int16_t a;
    std::int16_t b;
    std::uint16_t flags; // 0x1 shown, 0x2 shrinks, 0x4 closing, 0x8 finished
    float timer;         // frames
};

inline constexpr std::uint16_t kPlayEventShown = 0x1;
inline constexpr std::uint16_t kPlayEventShrink = 0x2;
inline constexpr std::uint16_t kPlayEventClosing = 0x4;
inline constexpr std::uint16_t kPlayEventFinished = 0x8;

// The phase machine's own small record.
struct BattleTurnWork {
    std::uint32_t words[8];
};

// The unit the death scan stands on.
struct BattleDeathScan {
    std::int16_t column; // combined-field column
    std::int16_t row;
    std::uint32_t side;  // the grid it stands in
    BattleUnit* unit;
};

// The running ability.
struct AbilityWork {
    std::int32_t side;
    std::int32_t trigger; // 1 summon, 2 destruction, 3 castle march, 4 item
    BattleUnit* source;
    const std::uint8_t* ability;
    std::int16_t column;
    std::int16_t row;
    std::int32_t step;       // 0..17
    std::int32_t effectSlot; // 0..4
    float camera[7];         // position x, y, z, look-at x, y, z, zoom
    std::int32_t type;
    std::int32_t params[3];
    std::int32_t targetCount;
    std::int32_t cells[kBattleCells]; // row x 7 + column
    std::int32_t cellCount;
    std::uint32_t cards[kBattleListCapacity];
    std::int32_t cardCount; // 0..40
    // The chosen cards lie on a list this side does not hold (a network
    // opponent's): kept apart from the count, and the executors take nothing.
    bool cardsHidden;
    float choiceTime; // frames
    std::int32_t waitFrames; // frames the current step has waited for effects to end
};

struct BattleCutin {
    SysEffect effect;
    std::uint32_t player;
    std::uint32_t flags; // 0x1 loaded, 0x2 started
    std::uint32_t number;
    std::uint32_t variant;
};

struct BattleEffectData {
    SysEffect preloaded[kBattlePreloadedEffects];
    SysEffect ability;
    std::uint32_t abilityFlags; // 0x1 a load was asked for, 0x2 it failed
    SysEffect cells[kBattleCells];
    BattlePlayEvent playEvent;
    BattleTurnWork turnWork;
    BattleDeathScan deathScan;
    std::int16_t dice[2];
    AbilityWork abilityWork;
    SysEffect subEffects[kBattleSubEffects];
    BattleCutin cutins[2];
};

struct BattlePopup {
    std::uint32_t kind; // 0: free
    std::int32_t value;
    std::uint32_t age;   // frames
    std::uint32_t delay; // frames before it shows
    float x, y, z;
    BattlePopup* prev;
    BattlePopup* next;
};

struct BattlePopupPool {
    BattlePopup head;
    BattlePopup tail;
    BattlePopup nodes[kBattlePopupNodes];
    std::uint32_t nextFree;
};

struct BattleRewardRecord {
    std::uint32_t kind; // 1 money, 2 points
    std::uint32_t base;
    float factor;
    std::uint32_t amount;
};

struct BattleReward {
    std::uint32_t kind; // 3 item, 4 card pack, 5 card
    std::uint32_t id;
    std::uint32_t unused;
    std::uint32_t count;
};

struct BattleResultData {
    std::uint32_t unused;
    std::uint32_t rank; // 0..4
    BattleRewardRecord money;
    BattleRewardRecord points;
    BattleReward rewards[kBattleRewardSlots];
    std::uint32_t rewardCount;
    float ruleBonus;
    float abilityMoneyBonus;
    float abilityPointsBonus;
    std::int32_t prizeSlots[4]; // a prize bit 0..5, -1 none
    std::uint8_t flag;
};

struct BattlePartState {
    std::uint32_t flags; // bit 0 set-up completed
    Task* task;
    SysState state;
};

struct BattleHeader {
    std::uint32_t kind;
    const std::uint8_t* source; // the event record of a map-event battle
    std::uint32_t flags;
    std::uint32_t currentPlayer;
    std::uint32_t turnNumber; // completed turn pairs
    std::uint32_t halfTurn;   // 1 after the first player of a pair finished
    std::uint32_t resultCode;
    std::uint32_t resultReason;
    std::uint32_t player0Lost;
    std::uint32_t loser;
    std::uint64_t turnTimeLeft; // microseconds
    std::uint64_t lastTick;     // microseconds, a frame time stamp
};

struct BattleMainData {
    BattleHeader header;
    BattlePlayerData players[2];
    BattleUnitModel models[kBattleModelSlots];
    std::uint16_t modelSearch;
    BattleStageData stage;
    BattleCameraData camera;
    BattlePictureCache pictures;
    BattleScreenData screen;
    BattleEffectData effects;
    BattlePopupPool popups;
    BattleResultData result;
    BattleNpcWork npc;
    BattlePartState part;
};

// ---- the record and its blocks -------------------------------------------------------------------

// Frees a battle that still exists, then allocates a zero-filled record;
// false when the allocation fails (no battle then).
bool batCreateMainData();
void batDeleteMainData();

BattleMainData* batGetMainData();
BattlePlayerData* batGetPlayerData(int p); // 0 or 1
BattlePlayerData* batGetOpponentData(int p); // player 0's block when p is not 0
BattleStageData* batGetStageData();
BattleCameraData* batGetCameraData();
BattlePictureCache* batGetPictureCache();
BattleScreenData* batGetScreenData();
BattleEffectData* batGetEffectData();
BattlePopupPool* batGetPopupPool();
BattleResultData* batGetResultData();
BattleNpcWork* batGetNpcWork();
BattlePartState* batGetPartState();
BattleFieldView* batGetFieldView();
BattleHandList* batGetHandList();

// Per-player sub-records: player 0, player 1, from a block, by index, for the current player.
BattleCardList* batGetDeck0();
BattleCardList* batGetDeck1();
BattleCardList* batGetDeck(BattlePlayerData* player);
BattleCardList* batGetDeckCurrent();
BattleCardList* batGetHand0();
BattleCardList* batGetHand1();
BattleCardList* batGetHand(BattlePlayerData* player);
BattleCardList* batGetHandOf(int p);
BattleCardList* batGetHandCurrent();
BattleCardList* batGetDiscard0();
BattleCardList* batGetDiscard1();
BattleCardList* batGetDiscard(BattlePlayerData* player);
BattleCardList* batGetDiscardOf(int p);
BattleCardList* batGetDiscardCurrent();
BattleField* batGetField0();
BattleField* batGetField1();
BattleField* batGetField(BattlePlayerData* player);
BattleField* batGetFieldOf(int p);
BattleField* batGetFieldCurrent();
BattleStatus* batGetStatus0();
BattleStatus* batGetStatus1();
BattleStatus* batGetStatus(BattlePlayerData* player);
BattleStatus* batGetStatusOf(int p);
BattleStatus* batGetStatusCurrent();
BattleRule* batGetRule0();
BattleRule* batGetRule1();
BattleRule* batGetRule(BattlePlayerData* player);
BattleRule* batGetRuleOf(int p);
BattleRule* batGetRuleCurrent();
const std::uint8_t* batGetRuleRecord(const BattlePlayerData* player);
// The NPC deck: the body of the mEnemyAI record the rule record names.
const std::uint8_t* batGetNpcDeck(const BattlePlayerData* player);
const char* batGetPlayerName(const BattlePlayerData* player);
int batGetController(const BattlePlayerData* player); // -1 for null

// ---- player set-up ---------------------------------------------------------------------------------

void batSetController(BattlePlayerData* player, std::uint8_t value);
void batSetPlayerCharacter(BattlePlayerData* player, std::uint8_t value);
// Clears the 30 bytes and copies at most 29 bytes, never half a double-byte
// character; answers the number copied.
int batSetPlayerName(BattlePlayerData* player, const char* text);
// Copies the rule, then applies the defaults in order: maximum mana (0 or
// less becomes 25), starting mana and gain lowered to it, life (0 or less becomes 3).
void batStoreRule(BattlePlayerData* player, const BattleRule* rule);
void batSetRuleRecord(BattlePlayerData* player, const std::uint8_t* record);
// The player's own rule of every set-up: rule 1, no flags, life 3, mana 0 of 25, gain 3.
BattleRule batPlayerDefaultRule();

// ---- rule tests and small operations ---------------------------------------------------------------

bool batRuleFlag5(int p); // flag bit 5 set, or system flag 211 clear
bool batRuleFlag6(int p);
bool batRuleFlag7(int p);
int batOtherSide(int p);
bool batIsBattleKind4();
void batClearNpcWork(); // zero-filled, hand index -1
bool batRuleChoiceBoth();
bool batRuleChoiceBothReady();

// ---- header --------------------------------------------------------------------------------------

std::uint32_t batGetBattleKind();
void batSetBattleKind(std::uint32_t kind, const std::uint8_t* source);
void batResetProgress();
const std::uint8_t* batGetSourceRecord();
bool batIsNetworkBattle();
bool batIsBattleOver();
std::uint32_t batGetCurrentPlayer();
void batSetCurrentPlayer(std::uint32_t p);
std::uint32_t batGetOpponentIndex();
// Hands the turn to the other player; true when a turn pair completed.
bool batSwitchTurnPlayer();
std::uint32_t batGetTurnNumber();
std::uint32_t batGetHalfTurnFlag();
void batMarkTurnStart();
void batSetResultCode(std::uint32_t code);
std::uint32_t batGetResultCode();   // 5 outside a battle
void batSetResultReason(std::uint32_t reason);
std::uint32_t batGetResultReason(); // 5 outside a battle
void batSetLoser(std::uint32_t p);
void batSetPlayer0Lost(std::uint32_t lost);
std::uint32_t batIsPlayer0Lost();   // 1 outside a battle

// ---- card lists ------------------------------------------------------------------------------------

bool batDrawCard(BattleCardList* list, BattleCardEntry* out);
bool batReturnDeckCard(BattleCardList* list, const BattleCardEntry* card, bool shuffle);
bool batAddCard(BattleCardList* list, const BattleCardEntry* card);
// Compacts, puts the card first and starts the hand view's insert animation;
// false (nothing changed) when the list holds 40 cards.
bool batInsertHandCard(BattleCardList* list, const BattleCardEntry* card);
bool batPutCardAt(BattleCardList* list, int i, const BattleCardEntry* card);
void batRemoveCardAt(BattleCardList* list, int i);
BattleCardEntry batTakeCardAt(BattleCardList* list, int i);
void batCompactCards(BattleCardList* list);
BattleCardEntry* batGetCardAt(BattleCardList* list, int i);
int batGetCardCount(const BattleCardList* list);
int batShuffleCards(BattleCardList* list);
void batShuffleKeepOpening(BattleCardList* list);

// ---- field -------------------------------------------------------------------------------------------

BattleUnit* batGetFieldUnit(int c, int r);
BattleUnit* batGetOwnCellUnit(BattleField* field, int c, int r);
BattleUnit* batGetMirroredCellUnit(BattleField* field, int c, int r);
bool batSetFieldCell(BattleField* field, int c, int r, BattleUnit* unit);
BattleUnit* batGetFreeUnit(BattleField* field);
int batCountFarColumns(BattleField* field, BattleField* other);
int batCountNearColumns(BattleField* field, BattleField* other);
void batFieldResetUnitStates(BattleField* field);
void batFieldIdleUnits(BattleField* field);
void batFieldResetAttacks(BattleField* field);
void batFieldClearBonuses(BattleField* field);
void batFieldClearFlag12(BattleField* field);
bool batStepUnitSlides();

// ---- unit models -----------------------------------------------------------------------------------

BattleUnitModel* batGetFreeModelData();
void batReleaseUnitModels();
void batReleaseUnitModel(BattleUnitModel* slot);
void batSetUnitModelsDrawType(bool on);
void batSetUnitModelAnime(BattleUnitModel* slot, std::uint32_t type);
