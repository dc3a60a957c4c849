// Battle effects, cut-ins, dice, the play event and the number popups.
#include "GameLayer/cards/battle/BattleEffects.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/cards/battle/BattleUnit.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "GameLayer/cards/battle/BattleClock.h"
#include "SystemLayer/sound/GameSound.h"

namespace {

constexpr std::int32_t kGameArchive = 2;
constexpr std::int32_t kPatchArchive = 5;

// The position in the table is the effect index, so the order must agree with the header's
// constants: entry 0 is kEffectPlace, entry 9 kEffectFusion, entries 14 and 15 the two chain
// effects.
constexpr const char* kPreloadedFiles[kBattlePreloadedEffects] = {
    "/Effect/0402.CL3", "/Effect/0453.CL3", "/Effect/0454.CL3", "/Effect/0406.CL3",
    "/Effect/0407.CL3", "/Effect/0408.CL3", "/Effect/0409.CL3", "/Effect/0410.CL3",
    "/Effect/0451.CL3", "/Effect/0404.CL3", "/Effect/0405.CL3", "/Effect/0459.CL3",
    "/Effect/0401.CL3", "/Effect/0460.CL3", "/Effect/0463.CL3", "/Effect/0464.CL3",
};

// Indexed by the ability effect kind, 0 to 10.
constexpr const char* kAbilityFiles[kAbilityEffectKinds] = {
    "/Effect/0455.CL3", "/Effect/0456.CL3", "/Effect/0507.CL3", "/Effect/0461.CL3",
    "/Effect/0465.CL3", "/Effect/0466.CL3", "/Effect/0481.CL3", "/Effect/0482.CL3",
    "/Effect/0484.CL3", "/Effect/0457.CL3", "/Effect/0458.CL3",
};

// Ability effect slot: a load was asked for and failed (nothing to wait for).
constexpr std::uint32_t kAbilityLoadFailed = 0x2;

// A cut-in gains Loaded when its load is accepted and Started when it is set going. With neither
// bit, the start and finish steps pass over it.
constexpr std::uint32_t kCutinLoaded = 0x1, kCutinStarted = 0x2;

BattleEffectData* effects() { return batGetEffectData(); }

// Null for an index outside the table; plays() and startShared() both accept that as nothing to
// play.
SysEffect* preloaded(int index)
{
    BattleEffectData* e = effects();
    return e != nullptr && index >= 0 && index < kBattlePreloadedEffects ? &e->preloaded[index] : nullptr;
}

// An effect without a file counts as not playing, and its control is not looked at.
bool plays(const SysEffect* effect) { return effect != nullptr && effect->work != nullptr && kvControlIsPlaying(&effect->control); }

// A cell or base effect plays a preloaded effect's file on a control of its own.
bool startShared(SysEffect* target, const SysEffect* source, float x, float y, float z)
{
    if (target == nullptr || source == nullptr)
        return false;
    // The stop comes before work is replaced, so that it still acts on the file that was playing.
    // The control is then set up afresh, which lets several cells play one file, each at its own
    // point.
    sysEffectStop(target);
    target->work = source->work;
    kvControlInit(&target->control);
    return sysEffectStart(target, x, y, z);
}

// For effects that own their file. Borrowers go through stopShared() instead, because a release
// there would take the file from its owner and from the other cells.
void stopAndRelease(SysEffect* effect)
{
    sysEffectStop(effect);
    sysEffectRelease(effect);
}

void stopShared(SysEffect* effect)
{
    if (effect == nullptr)
        return;
    sysEffectStop(effect);
    effect->work = nullptr; // the file belongs to the preloaded effect
}

} // namespace

// ---- effects -------------------------------------------------------------------------------------

bool batLoadBattleEffects()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return false;
    bool all = true;
    // Slots that already have a file are passed over, so a repeated call asks only for those still
    // without one. A failure does not stop the loop; it only turns the result false.
    for (int i = 0; i < kBattlePreloadedEffects; ++i)
        if (e->preloaded[i].work == nullptr && !sysEffectLoad(&e->preloaded[i], kGameArchive, kPreloadedFiles[i]))
            all = false;
    return all;
}

// To be polled after batLoadBattleEffects(), whose true result says only that the loads were
// accepted.
bool batAreBattleEffectsLoaded()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return false;
    for (const SysEffect& effect : e->preloaded)
        if (!sysEffectIsLoaded(&effect))
            return false;
    return true;
}

bool batStartEffect(int index, float x, float y, float z) { return sysEffectStart(preloaded(index), x, y, z); }

// Also true for an index outside the table and for an effect without a file, so a wait on either
// ends at once.
bool batIsEffectStopped(int index) { return !plays(preloaded(index)); }

bool batLoadAbilityEffect(int kind)
{
    BattleEffectData* e = effects();
    if (e == nullptr || kind < 0 || kind >= kAbilityEffectKinds)
        return false;
    // There is one ability slot, so the effect in it is stopped and released before its place is
    // loaded again.
    stopAndRelease(&e->ability);
    e->abilityFlags = 0;
    if (sysEffectLoad(&e->ability, kPatchArchive, kAbilityFiles[kind]) ||
        sysEffectLoad(&e->ability, kGameArchive, kAbilityFiles[kind]))
        return true;
    e->abilityFlags = kAbilityLoadFailed;
    return false;
}

// Meant to be polled: false while the file is still loading. A call after it has answered true
// would start the effect again, so the caller stops there.
bool batStartAbilityEffect()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return false;
    if (e->ability.work == nullptr)
        return true; // nothing loaded (or the load failed): nothing to wait for
    if (!sysEffectIsLoaded(&e->ability))
        return false;
    if (!sysEffectStart(&e->ability, 0.0f, 0.0f, 0.0f))
        e->abilityFlags |= kAbilityLoadFailed; // loaded but unplayable: counts as started
    return true;
}

// Has an effect only while the ability effect plays; a position given before the start is dropped.
void batSetAbilityEffectPos(float x, float y, float z)
{
    BattleEffectData* e = effects();
    if (e != nullptr && plays(&e->ability))
        sysEffectSetPosition(&e->ability, x, y, z);
}

void batSetAbilityEffectFlag(int flag, std::int32_t value)
{
    BattleEffectData* e = effects();
    if (e != nullptr && plays(&e->ability))
        sysEffectSetControlFlag(&e->ability, flag, value);
}

// False while the effect plays, true when the slot is empty. A file that is loaded but not yet
// started counts as done and is released too, so this belongs after batStartAbilityEffect() has
// answered true.
bool batReleaseAbilityEffectIfDone()
{
    BattleEffectData* e = effects();
    if (e == nullptr || plays(&e->ability))
        return false;
    stopAndRelease(&e->ability);
    e->abilityFlags = 0;
    return true;
}

int batCellEffectIndex(const BattleUnit* unit)
{
    if (unit == nullptr || unit->column < 0 || unit->column >= kBattleColumns || unit->row < 0 || unit->row >= kBattleRows)
        return -1;
    // Player 1's columns are mirrored to fit the combined field: with three rows, player 0's
    // column 1, row 2 gives 1 x 3 + 2 = 5, while player 1's column 0 becomes the last column. The
    // range check above keeps the result inside the cell array.
    const int column = batIsUnitOfPlayer1(unit) ? kBattleColumns - 1 - unit->column : unit->column;
    return column * kBattleRows + unit->row;
}

namespace {
// Null for a unit that is not on the field, which the callers treat as nothing to do.
SysEffect* cellEffectOf(const BattleUnit* unit)
{
    BattleEffectData* e = effects();
    const int cell = batCellEffectIndex(unit);
    return e != nullptr && cell >= 0 ? &e->cells[cell] : nullptr;
}
} // namespace

// The offsets are added to the unit's position at the time of the call. Whatever the cell was
// still playing is stopped first, by startShared().
bool batStartCellEffect(BattleUnit* unit, int index, float dx, float dy, float dz)
{
    SysEffect* cell = cellEffectOf(unit);
    if (cell == nullptr)
        return false;
    return startShared(cell, preloaded(index), batGetUnitX(unit) + dx, 0.025f + dy, batGetUnitZ(unit) + dz);
}

void batSetCellEffectFlag(BattleUnit* unit, int flag, std::int32_t value)
{
    SysEffect* cell = cellEffectOf(unit);
    if (plays(cell))
        sysEffectSetControlFlag(cell, flag, value);
}

void batStopCellEffect(BattleUnit* unit) { stopShared(cellEffectOf(unit)); }

bool batStartBaseEffect(int player, int index, int row)
{
    BattleStageData* stage = batGetStageData();
    if (stage == nullptr || (player != 0 && player != 1) || row < 0 || row > 2)
        return false;
    // The bases lie at x -4 and 4, and the rows are centred on z 0: row 0 is one cell size below
    // it, row 1 on it and row 2 one above. The height is drawn anew for each start.
    const float x = player == 1 ? 4.0f : -4.0f;
    return startShared(&stage->bases[player].effects[row], preloaded(index), x, mgsRandFloat(0.75f, 1.25f),
                       (row - 1) * kUnitCellSize);
}

SysEffect* batGetAbilitySubEffect(int i)
{
    BattleEffectData* e = effects();
    return e != nullptr && i >= 0 && i < kBattleSubEffects ? &e->subEffects[i] : nullptr;
}

bool batStartCellSubEffect(BattleUnit* unit, int i)
{
    SysEffect* cell = cellEffectOf(unit);
    if (cell == nullptr)
        return false;
    // The cell only borrows the sub-effect's file, so batReleaseAbilitySubEffects() has to detach
    // it before the file is released.
    return startShared(cell, batGetAbilitySubEffect(i), batGetUnitX(unit), 0.025f, batGetUnitZ(unit));
}

bool batIsAbilitySubEffectPlaying(int i)
{
    BattleEffectData* e = effects();
    const SysEffect* sub = batGetAbilitySubEffect(i);
    if (e == nullptr || sub == nullptr || sub->work == nullptr)
        return false;
    if (plays(sub))
        return true;
    // A cell plays the file on its own control, which the sub-effect's control knows nothing of,
    // so the cells are recognised by the shared work pointer.
    for (const SysEffect& cell : e->cells)
        if (cell.work == sub->work && plays(&cell))
            return true;
    return false;
}

void batReleaseAbilitySubEffects()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return;
    // A sub-effect without a file skips the search, because idle cells hold a null work as well
    // and would all match.
    for (SysEffect& sub : e->subEffects) {
        // Cell effects playing this file on units stop before it goes.
        if (sub.work != nullptr)
            for (SysEffect& cell : e->cells)
                if (cell.work == sub.work)
                    stopShared(&cell);
        stopAndRelease(&sub);
    }
}

AbilityWork* batGetAbilityWork() { return effects() != nullptr ? &effects()->abilityWork : nullptr; }
BattleDeathScan* batGetDeathScan() { return effects() != nullptr ? &effects()->deathScan : nullptr; }
BattleTurnWork* batGetTurnWork() { return effects() != nullptr ? &effects()->turnWork : nullptr; }

BattleCutin* batGetCutin(int player)
{
    BattleEffectData* e = effects();
    if (e == nullptr || (player != 0 && player != 1))
        return nullptr;
    // Written at every call, because batLoadEffectCutin() uses it to find the character and to
    // build the path. A cut-in should therefore be fetched here before it is loaded.
    e->cutins[player].player = static_cast<std::uint32_t>(player);
    return &e->cutins[player];
}

// Number 7, variant 1 and player 0 give "/Effect/cutin/07010.CL3". A buffer that is too small gets
// a shortened but terminated path.
void batFormatCutinPath(char* out, std::size_t size, std::uint32_t number, int variant, int player)
{
    if (out != nullptr && size > 0)
        std::snprintf(out, size, "/Effect/cutin/%02u%02d%d.CL3", number, variant, player);
}

// Number 12, variant 1 and r 2 give 900000 + 12000 + 10 + 2 = 912012. The results stay distinct as
// long as r is below 10 and the variant below 100.
int batCutinVoiceNumber(std::uint32_t number, std::uint32_t variant, int r)
{
    return 900000 + static_cast<int>(number) * 1000 + static_cast<int>(variant) * 10 + r;
}

bool batLoadEffectCutin(BattleCutin* cutin, int variant)
{
    if (cutin == nullptr)
        return false;
    // The former file goes first, and the cleared flags keep batStartCutins() away from this slot
    // until the new load is accepted. If the load fails they stay clear, so nobody waits for it.
    stopAndRelease(&cutin->effect);
    cutin->flags = 0;
    cutin->variant = static_cast<std::uint32_t>(variant);
    const BattlePlayerData* player = batGetPlayerData(static_cast<int>(cutin->player));
    cutin->number = player != nullptr ? player->character : 0;
    if (cutin->number == 0)
        return true; // no cut-in for this character
    char path[64];
    batFormatCutinPath(path, sizeof path, cutin->number, variant, static_cast<int>(cutin->player));
    if (!sysEffectLoad(&cutin->effect, kGameArchive, path))
        return false;
    cutin->flags |= kCutinLoaded;
    return true;
}

// To be polled until true. Each cut-in starts as soon as its own file is loaded, without waiting
// for the other, and the Started bit keeps later calls from starting it or its voice twice.
bool batStartCutins()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return false;
    bool ready = true;
    for (BattleCutin& cutin : e->cutins) {
        if ((cutin.flags & kCutinLoaded) == 0 || (cutin.flags & kCutinStarted) != 0)
            continue;
        if (!sysEffectIsLoaded(&cutin.effect)) {
            ready = false;
            continue;
        }
        sysEffectStart(&cutin.effect, 0.0f, 0.0f, 0.0f);
        gamePlayVoice(batCutinVoiceNumber(cutin.number, cutin.variant, mgsRandInt(1, 3)), static_cast<int>(cutin.player));
        // Set whatever sysEffectStart() answers: a cut-in that does not play is then simply
        // released by batFinishCutins().
        cutin.flags |= kCutinStarted;
    }
    return ready;
}

// Each cut-in is released as soon as it ends, even while the other still plays. One that is loaded
// but not started does not hold the result back, so batStartCutins() must have answered true
// before this is polled.
bool batFinishCutins()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return false;
    bool done = true;
    for (BattleCutin& cutin : e->cutins) {
        if ((cutin.flags & kCutinStarted) == 0)
            continue;
        if (plays(&cutin.effect)) {
            done = false;
            continue;
        }
        stopAndRelease(&cutin.effect);
        cutin.flags = 0;
    }
    return done;
}

void batReleaseEffects()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return;
    // Cell and base effects play the preloaded files: they stop first.
    for (SysEffect& cell : e->cells)
        stopShared(&cell);
    if (BattleStageData* stage = batGetStageData())
        for (BattleStageBase& base : stage->bases)
            for (SysEffect& effect : base.effects)
                stopShared(&effect);
    for (SysEffect& effect : e->preloaded)
        stopAndRelease(&effect);
    stopAndRelease(&e->ability);
    e->abilityFlags = 0;
    // The cells gave up their borrowed files above, so only the sub-effects themselves are left to
    // stop and release here.
    batReleaseAbilitySubEffects();
    for (BattleCutin& cutin : e->cutins) {
        stopAndRelease(&cutin.effect);
        cutin.flags = 0;
    }
}

// ---- dice ----------------------------------------------------------------------------------------

void batSetEffectDiceRandom()
{
    BattleEffectData* e = effects();
    if (e == nullptr)
        return;
    int a = mgsRandInt(0, 5);
    int b = mgsRandInt(0, 5);
    // On a tie the second die moves on by 1 to 5 places modulo 6, which cannot lead back to the
    // same face, so no new roll is needed. With both at 4 and a step of 3, b becomes 7 % 6 = 1 and
    // the dice show 5 and 2.
    if (a == b)
        b = (b + mgsRandInt(1, 5)) % 6;
    e->dice[0] = static_cast<std::int16_t>(a + 1);
    e->dice[1] = static_cast<std::int16_t>(b + 1);
}

std::int16_t* batGetDice() { return effects() != nullptr ? effects()->dice : nullptr; }

// Answers 0 for a wrong index, a value no rolled die has.
int batGetDie(int p)
{
    BattleEffectData* e = effects();
    return e != nullptr && (p == 0 || p == 1) ? e->dice[p] : 0;
}

// ---- play event ----------------------------------------------------------------------------------

BattlePlayEvent* batGetPlayEvent() { return effects() != nullptr ? &effects()->playEvent : nullptr; }

// Only the pointers are stored, so the unit and the card must stay valid while the event is in
// use; batShowPlayEvent() reads the unit later. Flags, timer and values are left as they were.
void batSetPlayEvent(std::uint32_t kind, BattleUnit* unit, const std::uint8_t* card)
{
    if (BattlePlayEvent* ev = batGetPlayEvent()) {
        ev->kind = kind;
        ev->unit = unit;
        ev->card = card;
    }
}

// Resets the whole record, unit and card included, whereas batPlayEventReset() touches only the
// flags and the timer.
void batClearPlayEvent()
{
    if (BattlePlayEvent* ev = batGetPlayEvent())
        *ev = BattlePlayEvent{};
}

void batClearPlayEventValues()
{
    if (BattlePlayEvent* ev = batGetPlayEvent()) {
        ev->value = 0;
        ev->a = 0;
        ev->b = 0;
    }
}

void batSetPlayEventValue(std::uint32_t value)
{
    if (BattlePlayEvent* ev = batGetPlayEvent())
        ev->value = value;
}

void batSetPlayEventPair(std::int16_t a, std::int16_t b)
{
    if (BattlePlayEvent* ev = batGetPlayEvent()) {
        ev->a = a;
        ev->b = b;
    }
}

float batPlayEventTimer(bool advance)
{
    BattlePlayEvent* ev = batGetPlayEvent();
    if (ev == nullptr)
        return 0.0f;
    // Every call with true adds a frame factor, so a second one in the same frame makes the event
    // run faster. Others read the timer with false.
    if (advance)
        ev->timer += batFrameFactor();
    return ev->timer;
}

void batPlayEventBegin(bool shrink)
{
    if (BattlePlayEvent* ev = batGetPlayEvent()) {
        // Finished has to go, or batPlayEventFlag3() would report the new event as over at once.
        // Bits not named here stay set until batPlayEventReset().
        ev->flags = static_cast<std::uint16_t>((ev->flags & ~kPlayEventFinished) | kPlayEventShown |
                                               (shrink ? kPlayEventShrink : 0));
        ev->timer = 0.0f;
    }
}

void batPlayEventDone()
{
    if (BattlePlayEvent* ev = batGetPlayEvent()) {
        // This begins the closing and does not finish the event: Finished is cleared, so
        // batPlayEventFlag3() stays false until that bit is set. The timer restarts to measure the
        // closing.
        ev->flags = static_cast<std::uint16_t>((ev->flags & ~kPlayEventFinished) | kPlayEventClosing);
        ev->timer = 0.0f;
    }
}

void batPlayEventReset()
{
    if (BattlePlayEvent* ev = batGetPlayEvent()) {
        ev->flags = 0;
        ev->timer = 0.0f;
    }
}

bool batPlayEventFlag3()
{
    BattlePlayEvent* ev = batGetPlayEvent();
    return ev == nullptr || (ev->flags & kPlayEventFinished) != 0;
}

void batShowPlayEvent()
{
    BattlePlayEvent* ev = batGetPlayEvent();
    if (ev == nullptr)
        return;
    // Only these two kinds have a cell effect; for the others nothing starts.
    if (ev->kind == kPlayEventPlaced)
        batStartCellEffect(ev->unit, kEffectPlace, 0.0f, 0.0f, 0.0f);
    else if (ev->kind == kPlayEventFused)
        batStartCellEffect(ev->unit, kEffectFusion, 0.0f, 0.0f, 0.0f);
}

// The cell is worked out from the unit's present position, so this must come before the unit moves
// or the event is cleared.
void batStopPlayEventEffect()
{
    if (BattlePlayEvent* ev = batGetPlayEvent())
        batStopCellEffect(ev->unit);
}

// ---- popups --------------------------------------------------------------------------------------

void batInitPopupPool()
{
    BattlePopupPool* pool = batGetPopupPool();
    if (pool == nullptr)
        return;
    // Zeroing marks every node free, since kind 0 means unused. The head and tail are then linked
    // to each other as fixed ends, so adding and removing need no special case for an empty list.
    std::memset(pool, 0, sizeof(*pool));
    pool->head.next = &pool->tail;
    pool->tail.prev = &pool->head;
}

bool batAddPopup(const BattleUnit* unit, std::uint32_t kind, std::int32_t value, std::uint32_t delay)
{
    BattlePopupPool* pool = batGetPopupPool();
    // Kind 0 is refused because the node would look free while still linked in the list.
    if (pool == nullptr || kind == 0)
        return false;
    if (pool->head.next == nullptr) // a pool that was never initialised
        batInitPopupPool();
    // The search goes once round the ring from nextFree: with nextFree 5, node 5 taken and node 6
    // free, node 6 is used and the next search starts after it. When all are taken the popup is
    // dropped with false.
    for (int step = 0; step < kBattlePopupNodes; ++step) {
        const std::uint32_t index = (pool->nextFree + static_cast<std::uint32_t>(step)) % kBattlePopupNodes;
        BattlePopup* node = &pool->nodes[index];
        if (node->kind != 0)
            continue;
        pool->nextFree = (index + 1) % kBattlePopupNodes;
        node->kind = kind;
        node->value = value;
        node->age = 0;
        node->delay = delay;
        // The position is copied, so the popup stays where it is when the unit moves or leaves.
        node->x = batGetUnitX(unit);
        node->y = 0.75f;
        node->z = batGetUnitZ(unit);
        node->prev = pool->tail.prev;
        node->next = &pool->tail;
        // The old last node is linked before tail.prev is overwritten, as it can only be reached
        // through it.
        pool->tail.prev->next = node;
        pool->tail.prev = node;
        return true;
    }
    return false;
}

void batRemovePopup(BattlePopup* node)
{
    // The head has no prev, the tail no next and a free node neither, so all of these are refused.
    if (node == nullptr || node->prev == nullptr || node->next == nullptr)
        return;
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // Frees the node and clears its links, so a second removal does nothing. A loop over the list
    // must read next before it removes a node.
    std::memset(node, 0, sizeof(*node));
}

// Answers the age after counting, so the first call on a new popup gives 1. The delay is left for
// the caller to compare.
std::uint32_t batAgePopup(BattlePopup* node) { return node != nullptr ? ++node->age : 0; }

void batGetPopupPos(const BattlePopup* node, float* x, float* y, float* z)
{
    if (x != nullptr)
        *x = node != nullptr ? node->x : 0.0f;
    if (y != nullptr)
        *y = node != nullptr ? node->y : 0.0f;
    if (z != nullptr)
        *z = node != nullptr ? node->z : 0.0f;
}

void batSetPopupPos(BattlePopup* node, float x, float y, float z)
{
    if (node == nullptr)
        return;
    node->x = x;
    node->y = y;
    node->z = z;
}
