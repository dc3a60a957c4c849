// The battle record, its blocks, the player set-up and the header.
#include "GameLayer/cards/battle/BattleData.h"

#include <cstring>

#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// The single owner of the battle's memory, null while no battle exists. The getters below hand out
// pointers into this block, so batDeleteMainData makes all of them invalid at once.
BattleMainData* g_battle = nullptr;

BattlePlayerData* currentPlayer()
{
    // Any nonzero value in the header counts as player 1, so the index stays within the two
    // players.
    return g_battle != nullptr ? &g_battle->players[g_battle->header.currentPlayer != 0 ? 1 : 0] : nullptr;
}

BattlePlayerData* playerOf(int p)
{
    // Stricter than currentPlayer: anything but 0 or 1 gives null. batGetHandOf(2) therefore
    // returns null and does not fall back to a player.
    return g_battle != nullptr && (p == 0 || p == 1) ? &g_battle->players[p] : nullptr;
}

} // namespace

// ---- the record --------------------------------------------------------------------------------

bool batCreateMainData()
{
    // The old record goes before the new one is requested, so a failed allocation leaves no battle
    // at all, not the previous one.
    batDeleteMainData();
    void* block = GameMemory::allocInterface(sizeof(BattleMainData), "memBattleData");
    if (block == nullptr)
        return false;
    // The whole record starts as zero bytes and no constructor runs. A field whose idle value is
    // not 0 has to be set separately, as batClearNpcWork does for handIndex.
    std::memset(block, 0, sizeof(BattleMainData));
    g_battle = static_cast<BattleMainData*>(block);
    return true;
}

void batDeleteMainData()
{
    if (g_battle == nullptr)
        return;
    GameMemory::freeInterface(g_battle);
    // Reset so that the getters answer null again and a second call does nothing.
    g_battle = nullptr;
}

BattleMainData* batGetMainData() { return g_battle; }
BattlePlayerData* batGetPlayerData(int p) { return playerOf(p); }
// Does not reject odd indices the way batGetPlayerData does: 0 gives player 1, and any other value
// gives player 0.
BattlePlayerData* batGetOpponentData(int p) { return g_battle != nullptr ? &g_battle->players[p != 0 ? 0 : 1] : nullptr; }
BattleStageData* batGetStageData() { return g_battle != nullptr ? &g_battle->stage : nullptr; }
BattleCameraData* batGetCameraData() { return g_battle != nullptr ? &g_battle->camera : nullptr; }
BattlePictureCache* batGetPictureCache() { return g_battle != nullptr ? &g_battle->pictures : nullptr; }
BattleScreenData* batGetScreenData() { return g_battle != nullptr ? &g_battle->screen : nullptr; }
BattleEffectData* batGetEffectData() { return g_battle != nullptr ? &g_battle->effects : nullptr; }
BattlePopupPool* batGetPopupPool() { return g_battle != nullptr ? &g_battle->popups : nullptr; }
BattleResultData* batGetResultData() { return g_battle != nullptr ? &g_battle->result : nullptr; }
BattleNpcWork* batGetNpcWork() { return g_battle != nullptr ? &g_battle->npc : nullptr; }
BattlePartState* batGetPartState() { return g_battle != nullptr ? &g_battle->part : nullptr; }
// This and the hand list are parts of the screen block, so they share memory with what
// batGetScreenData returns.
BattleFieldView* batGetFieldView() { return g_battle != nullptr ? &g_battle->screen.fieldView : nullptr; }
BattleHandList* batGetHandList() { return g_battle != nullptr ? &g_battle->screen.handList : nullptr; }

// ---- per-player sub-records ------------------------------------------------------------------------

BattleCardList* batGetDeck(BattlePlayerData* player) { return player != nullptr ? &player->deck : nullptr; }
// Null passes through the chain: with no battle playerOf gives null, and batGetDeck turns that
// into null again. The hand, discard, field, status and rule getters work the same way.
BattleCardList* batGetDeck0() { return batGetDeck(playerOf(0)); }
BattleCardList* batGetDeck1() { return batGetDeck(playerOf(1)); }
BattleCardList* batGetDeckCurrent() { return batGetDeck(currentPlayer()); }
BattleCardList* batGetHand(BattlePlayerData* player) { return player != nullptr ? &player->hand : nullptr; }
BattleCardList* batGetHand0() { return batGetHand(playerOf(0)); }
BattleCardList* batGetHand1() { return batGetHand(playerOf(1)); }
BattleCardList* batGetHandOf(int p) { return batGetHand(playerOf(p)); }
BattleCardList* batGetHandCurrent() { return batGetHand(currentPlayer()); }
BattleCardList* batGetDiscard(BattlePlayerData* player) { return player != nullptr ? &player->discard : nullptr; }
BattleCardList* batGetDiscard0() { return batGetDiscard(playerOf(0)); }
BattleCardList* batGetDiscard1() { return batGetDiscard(playerOf(1)); }
BattleCardList* batGetDiscardOf(int p) { return batGetDiscard(playerOf(p)); }
BattleCardList* batGetDiscardCurrent() { return batGetDiscard(currentPlayer()); }
BattleField* batGetField(BattlePlayerData* player) { return player != nullptr ? &player->field : nullptr; }
BattleField* batGetField0() { return batGetField(playerOf(0)); }
BattleField* batGetField1() { return batGetField(playerOf(1)); }
BattleField* batGetFieldOf(int p) { return batGetField(playerOf(p)); }
BattleField* batGetFieldCurrent() { return batGetField(currentPlayer()); }
BattleStatus* batGetStatus(BattlePlayerData* player) { return player != nullptr ? &player->status : nullptr; }
BattleStatus* batGetStatus0() { return batGetStatus(playerOf(0)); }
BattleStatus* batGetStatus1() { return batGetStatus(playerOf(1)); }
BattleStatus* batGetStatusOf(int p) { return batGetStatus(playerOf(p)); }
BattleStatus* batGetStatusCurrent() { return batGetStatus(currentPlayer()); }
BattleRule* batGetRule(BattlePlayerData* player) { return player != nullptr ? &player->rule : nullptr; }
BattleRule* batGetRule0() { return batGetRule(playerOf(0)); }
BattleRule* batGetRule1() { return batGetRule(playerOf(1)); }
BattleRule* batGetRuleOf(int p) { return batGetRule(playerOf(p)); }
BattleRule* batGetRuleCurrent() { return batGetRule(currentPlayer()); }
const std::uint8_t* batGetRuleRecord(const BattlePlayerData* player) { return player != nullptr ? player->ruleRecord : nullptr; }

// Follows the player's rule record to its AI id, from there to the AI data, and then to its body.
// A player without a rule record has no such deck and gives null.
const std::uint8_t* batGetNpcDeck(const BattlePlayerData* player)
{
    const std::uint8_t* record = batGetRuleRecord(player);
    if (record == nullptr)
        return nullptr;
    return dbGetEnemyAIBody(dbGetEnemyAIData(dbGetEnemyRootAiId(record)));
}

const char* batGetPlayerName(const BattlePlayerData* player) { return player != nullptr ? player->name : nullptr; }
// -1 marks a missing player and cannot be confused with the 0 to 255 that batSetController
// accepts.
int batGetController(const BattlePlayerData* player) { return player != nullptr ? player->controller : -1; }

// ---- player set-up -----------------------------------------------------------------------------------

void batSetController(BattlePlayerData* player, std::uint8_t value)
{
    if (player != nullptr)
        player->controller = value;
}

void batSetPlayerCharacter(BattlePlayerData* player, std::uint8_t value)
{
    if (player != nullptr)
        player->character = value;
}

int batSetPlayerName(BattlePlayerData* player, const char* text)
{
    if (player == nullptr)
        return 0;
    // The whole field is cleared first so nothing of a longer earlier name is left behind. A null
    // text thus empties the name and returns 0.
    std::memset(player->name, 0, sizeof(player->name));
    if (text == nullptr)
        return 0;
    // A cut at 29 bytes never keeps the lead byte of a double-byte character.
    return static_cast<int>(textCopyBounded(player->name, sizeof(player->name), text));
}

void batStoreRule(BattlePlayerData* player, const BattleRule* rule)
{
    if (player == nullptr || rule == nullptr)
        return;
    // The rule is copied first and then corrected in place, so the caller's rule is not changed.
    player->rule = *rule;
    // The four bytes are read as signed, so a stored 200 counts as -56 and falls under the tests
    // for zero or less.
    auto& life = reinterpret_cast<std::int8_t&>(player->rule.bytes[0]);
    auto& startMana = reinterpret_cast<std::int8_t&>(player->rule.bytes[1]);
    auto& maxMana = reinterpret_cast<std::int8_t&>(player->rule.bytes[2]);
    auto& gain = reinterpret_cast<std::int8_t&>(player->rule.bytes[3]);
    // The maximum has to be settled first because it caps the two values after it. With maximum 0,
    // start 30 and gain 5, the maximum becomes 25, the start is cut to 25 and the gain stays 5.
    if (maxMana <= 0)
        maxMana = 25;
    if (startMana > maxMana)
        startMana = maxMana;
    if (gain > maxMana)
        gain = maxMana;
    if (life <= 0)
        life = 3;
}

void batSetRuleRecord(BattlePlayerData* player, const std::uint8_t* record)
{
    // Only the pointer is kept, so the record must stay valid for as long as the player uses it.
    if (player != nullptr)
        player->ruleRecord = record;
}

BattleRule batPlayerDefaultRule()
{
    // These values already meet the limits in batStoreRule, so storing this rule changes none of
    // them.
    BattleRule rule{};
    rule.word0 = 1;
    rule.bytes[0] = 3;  // life
    rule.bytes[1] = 0;  // starting mana
    rule.bytes[2] = 25; // maximum mana
    rule.bytes[3] = 3;  // gain
    return rule;
}

// ---- rule tests and small operations -----------------------------------------------------------------

namespace {
bool ruleBit(int p, int bit)
{
    // A missing player counts as the bit being clear. Bit 5, for example, is tested with mask
    // 0x20.
    const BattleRule* rule = batGetRuleOf(p);
    return rule != nullptr && (rule->flags & (1u << bit)) != 0;
}
} // namespace

bool batRuleFlag5(int p)
{
    // Needed because the system flag could otherwise give true for a player that does not exist.
    // For a real player the answer is true if the rule bit is set or system flag 211 is not, so a
    // clear bit alone does not mean false.
    if (batGetRuleOf(p) == nullptr)
        return false;
    return ruleBit(p, 5) || !dbGetSystemFlag(211);
}
bool batRuleFlag6(int p) { return ruleBit(p, 6); }
bool batRuleFlag7(int p) { return ruleBit(p, 7); }
int batOtherSide(int p) { return p == 0 ? 1 : 0; }
bool batIsBattleKind4() { return batGetBattleKind() == kBattleKindNetwork4; }

void batClearNpcWork()
{
    if (g_battle == nullptr)
        return;
    std::memset(&g_battle->npc, 0, sizeof(g_battle->npc));
    // Zero would name the first card of the hand, so the index is set to -1 after the wipe.
    g_battle->npc.handIndex = -1;
}

bool batRuleChoiceBoth() { return false; }
bool batRuleChoiceBothReady() { return false; }

// ---- header --------------------------------------------------------------------------------------------

std::uint32_t batGetBattleKind() { return g_battle != nullptr ? g_battle->header.kind : 0; }

void batSetBattleKind(std::uint32_t kind, const std::uint8_t* source)
{
    if (g_battle == nullptr)
        return;
    g_battle->header.kind = kind;
    // The source is kept as a pointer and later returned by batGetSourceRecord, so it has to
    // outlive its use in this battle.
    g_battle->header.source = source;
}

void batResetProgress()
{
    if (g_battle == nullptr)
        return;
    // Kind and source are left out, so the progress can be reset without setting up the battle's
    // kind again.
    BattleHeader& h = g_battle->header;
    h.flags = 0;
    h.currentPlayer = 0;
    h.turnNumber = 0;
    h.halfTurn = 0;
    h.resultCode = 0;
    h.resultReason = 0;
    h.player0Lost = 0;
    h.loser = 0;
    h.turnTimeLeft = 0;
    h.lastTick = 0;
}

const std::uint8_t* batGetSourceRecord() { return g_battle != nullptr ? g_battle->header.source : nullptr; }

bool batIsNetworkBattle()
{
    std::uint32_t kind = batGetBattleKind();
    return kind == kBattleKindNetwork4 || kind == kBattleKindNetwork5;
}

bool batIsBattleOver() { return g_battle != nullptr && (g_battle->header.flags & kBattleOver) != 0; }
// Without a battle this gives 0, the same as player 0's turn, so a caller that must tell the two
// apart has to check for the record itself.
std::uint32_t batGetCurrentPlayer() { return g_battle != nullptr ? g_battle->header.currentPlayer : 0; }

void batSetCurrentPlayer(std::uint32_t p)
{
    if (g_battle != nullptr)
        g_battle->header.currentPlayer = p;
}

std::uint32_t batGetOpponentIndex() { return batGetCurrentPlayer() == 0 ? 1 : 0; }

// One turn number covers a move by each side. From player 0, turn 0, half 0, the first call gives
// player 1 and half 1 and returns false; the second gives player 0, turn 1 and half 0 and returns
// true.
bool batSwitchTurnPlayer()
{
    if (g_battle == nullptr)
        return false;
    BattleHeader& h = g_battle->header;
    h.currentPlayer = h.currentPlayer == 0 ? 1 : 0;
    if (h.halfTurn != 0) {
        ++h.turnNumber;
        h.halfTurn = 0;
        return true;
    }
    h.halfTurn = 1;
    return false;
}

std::uint32_t batGetTurnNumber() { return g_battle != nullptr ? g_battle->header.turnNumber : 0; }
std::uint32_t batGetHalfTurnFlag() { return g_battle != nullptr ? g_battle->header.halfTurn : 0; }

void batMarkTurnStart()
{
    if (g_battle == nullptr)
        return;
    g_battle->header.flags |= kBattleTurnMarker;
    g_battle->header.flags &= ~kBattleFlag3;
}

void batSetResultCode(std::uint32_t code)
{
    if (g_battle == nullptr)
        return;
    g_battle->header.resultCode = code;
    // Storing 0 does not lower kBattleOver again; batResetProgress clears it with the other flags.
    if (code != 0)
        g_battle->header.flags |= kBattleOver;
}

std::uint32_t batGetResultCode() { return g_battle != nullptr ? g_battle->header.resultCode : kBattleNoBattleAnswer; }

void batSetResultReason(std::uint32_t reason)
{
    if (g_battle != nullptr)
        g_battle->header.resultReason = reason;
}

std::uint32_t batGetResultReason() { return g_battle != nullptr ? g_battle->header.resultReason : kBattleNoBattleAnswer; }

void batSetLoser(std::uint32_t p)
{
    if (g_battle == nullptr)
        return;
    g_battle->header.loser = p;
    // Both fields describe the same outcome and are written together so they agree: loser 0 gives
    // player0Lost 1, and loser 1 gives 0. This also ends the battle, even if no result code has
    // been set.
    g_battle->header.player0Lost = p == 0 ? 1 : 0;
    g_battle->header.flags |= kBattleOver;
}

void batSetPlayer0Lost(std::uint32_t lost)
{
    if (g_battle == nullptr)
        return;
    g_battle->header.player0Lost = lost;
    // The same outcome given from player 0's side: lost 0 makes player 1 the loser, and any other
    // value makes it player 0.
    g_battle->header.loser = lost == 0 ? 1 : 0;
    g_battle->header.flags |= kBattleOver;
}

// Without a battle the answer is 1, so player 0 counts as having lost.
std::uint32_t batIsPlayer0Lost() { return g_battle != nullptr ? g_battle->header.player0Lost : 1; }
