/*
 * Links the script machine to the game's state. The opcode handlers read and change flags,
 * counters, worlds and progress, while the scr functions bind, start, watch and release one script
 * at a time through a single shared ScriptData. gameScriptRegister must come first, because the
 * scr functions refuse to work without that data. A bound scene or event is played through the
 * hooks; with nothing bound, the loaded script's "main" is run. scrIsRunning is then polled until
 * it answers false, and grants ask scrIsReplay whether they may act.
 */
#include "GameLayer/system/database/GameScript.h"

#include <cstring>

#include "GameLayer/system/AchievementTriggers.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/ScriptLoader.h"
#include "SystemLayer/highend/mgs/Stcm2.h"

namespace {

// Null before gameScriptRegister and after gameScriptRelease, or when the allocation failed.
ScriptData* g_data = nullptr;
GameScriptHooks g_hooks{};

// The event kind whose first argument is a scene number.
constexpr std::uint32_t kEventKindScript = 2;
// Either bit sends starting and polling to the hooks instead of the loaded script.
constexpr std::uint32_t kBound = kScrBoundEvent | kScrBoundScene;
// Without the terminator, so chapterTitle needs 256 bytes.
constexpr std::size_t kChapterTitleLength = 255;

// ---- handler helpers ---------------------------------------------------------------------------
std::int32_t arg(Stcm2Vm* vm, int n) { return stcm2GetArgInt(vm, n); }
std::uint32_t flagArg(Stcm2Vm* vm, int n) { return static_cast<std::uint32_t>(stcm2GetArgInt(vm, n)); }
void result(Stcm2Vm* vm, int n, std::int32_t value) { stcm2SetArgInt(vm, n, value); }

// A handler reads `need` operands; a script that gives fewer ends its thread.
#define NEED(count)                   \
    if (!stcm2HasArgs(vm, (count)))   \
        return kStcm2End

// Grant with wait: holds the instruction up to two frames while the room
// is short, then grants anyway (the grant clamps); nothing on a replay.
int grantWithWait(Stcm2Vm* vm, std::int32_t room, void (*grant)(std::uint32_t id, std::int32_t count))
{
    if (scrIsReplay())
        return kStcm2Advance;
    // The step word survives between passes and counts them. With room 0 and count 3 it goes 0 to
    // 1, then 1 to 2, yielding each time, and the third pass grants. Without a step word there is
    // nothing to count with, so the grant happens at once.
    std::uint32_t* step = stcm2GetStepWord(vm);
    std::int32_t count = arg(vm, 1);
    if (room >= count || step == nullptr || *step == 2) {
        grant(flagArg(vm, 0), count);
        return kStcm2Advance;
    }
    *step = *step == 0 ? 1 : 2;
    return kStcm2Yield;
}

// Lets op1522 and op1524 keep the waiting of grantWithWait while changing nothing.
void noGrant(std::uint32_t, std::int32_t) {}
void ownedGrant(std::uint32_t id, std::int32_t count) { dbAddOwnedCount(id, count); }

// Handlers that read state answer through an operand: here operand 0 names the flag and operand 1
// receives 0 or 1.
int op1501(Stcm2Vm* vm) { NEED(2); result(vm, 1, dbGetSystemFlag(flagArg(vm, 0)) ? 1 : 0); return kStcm2Advance; }
int op1502(Stcm2Vm* vm)
{
    NEED(2);
    // Any non-zero operand sets the flag, unlike the action clauses of events, where only 1 does.
    arg(vm, 1) != 0 ? dbSetSystemFlagOn(flagArg(vm, 0)) : dbSetSystemFlagOff(flagArg(vm, 0));
    return kStcm2Advance;
}
int op1511(Stcm2Vm* vm) { NEED(2); result(vm, 1, dbGetGameFlag(flagArg(vm, 0)) ? 1 : 0); return kStcm2Advance; }
int op1512(Stcm2Vm* vm)
{
    NEED(2);
    arg(vm, 1) != 0 ? dbSetGameFlagOn(flagArg(vm, 0)) : dbSetGameFlagOff(flagArg(vm, 0));
    return kStcm2Advance;
}
int op1513(Stcm2Vm* vm) { NEED(2); result(vm, 1, dbTestEventFlag(flagArg(vm, 0)) ? 1 : 0); return kStcm2Advance; }
int op1514(Stcm2Vm* vm) { NEED(2); result(vm, 1, dbGetEventParam(flagArg(vm, 0))); return kStcm2Advance; }
int op1515(Stcm2Vm* vm)
{
    NEED(1);
    std::uint32_t id = 0;
    // The parameter's index is the id of the running event, so outside a running bound event
    // nothing is written.
    if (scrGetEventId(&id))
        dbSetEventParam(id, arg(vm, 0));
    return kStcm2Advance;
}
int op1516(Stcm2Vm* vm) { NEED(2); result(vm, 1, dbGetGlobalFlag(flagArg(vm, 0)) ? 1 : 0); return kStcm2Advance; }
int op1517(Stcm2Vm* vm)
{
    NEED(2);
    arg(vm, 1) != 0 ? dbSetGlobalFlagOn(flagArg(vm, 0)) : dbSetGlobalFlagOff(flagArg(vm, 0));
    return kStcm2Advance;
}
int op1518(Stcm2Vm* vm) { NEED(2); result(vm, 1, dbGetGlobalParam(flagArg(vm, 0))); return kStcm2Advance; }
int op1519(Stcm2Vm* vm) { NEED(2); dbSetGlobalParam(flagArg(vm, 0), arg(vm, 1)); return kStcm2Advance; }
int opZero(Stcm2Vm* vm) { NEED(2); result(vm, 1, 0); return kStcm2Advance; }
int op1522(Stcm2Vm* vm) { NEED(2); return grantWithWait(vm, 0, noGrant); }
int op1524(Stcm2Vm* vm) { NEED(2); return grantWithWait(vm, dbStubZero(flagArg(vm, 0)), noGrant); }
int op1525(Stcm2Vm* vm)
{
    NEED(2);
    const OwnedEntry* entry = dbGetOwnedEntry(flagArg(vm, 0));
    result(vm, 1, entry != nullptr ? entry->count : 0);
    return kStcm2Advance;
}
// The room is read again on each pass, so space freed during the wait lets the grant go ahead
// early.
int op1526(Stcm2Vm* vm) { NEED(2); return grantWithWait(vm, dbGetOwnedRoom(flagArg(vm, 0)), ownedGrant); }
int op1527(Stcm2Vm* vm) { NEED(1); result(vm, 0, dbGetMoney()); return kStcm2Advance; }
// The grants that act once: on the first play of the event, never on a replay.
int op1528(Stcm2Vm* vm)
{
    NEED(1);
    if (!scrIsReplay())
        dbAddMoney(arg(vm, 0));
    return kStcm2Advance;
}
int op1529(Stcm2Vm* vm) { NEED(1); result(vm, 0, dbGetRubp()); return kStcm2Advance; }
int op1530(Stcm2Vm* vm)
{
    NEED(1);
    if (!scrIsReplay())
        dbAddRubp(arg(vm, 0));
    return kStcm2Advance;
}
int op1531(Stcm2Vm* vm) { NEED(2); result(vm, 1, dbGetStone(arg(vm, 0))); return kStcm2Advance; }
int op1532(Stcm2Vm* vm)
{
    NEED(2);
    if (!scrIsReplay())
        dbAddStone(arg(vm, 0), arg(vm, 1));
    return kStcm2Advance;
}
int op1551(Stcm2Vm* vm)
{
    NEED(1);
    SaveDataGame* game = dbGetSaveDataGame();
    const auto* text = static_cast<const char*>(stcm2GetArg(vm, 0));
    if (game == nullptr || text == nullptr)
        return kStcm2Advance;
    // The text ends at its terminator or where its memory ends, whichever is first.
    std::size_t limit = stcm2GetArgCapacity(vm, text);
    // A text of 300 characters is cut to 255, which puts the terminator at index 255.
    std::size_t length = strnlen(text, limit < kChapterTitleLength ? limit : kChapterTitleLength);
    std::memcpy(game->chapterTitle, text, length);
    // Written separately, since a text that was cut brings no terminator of its own.
    game->chapterTitle[length] = 0;
    return kStcm2Advance;
}
int op1558(Stcm2Vm* vm) { NEED(1); dbOpenWorld(arg(vm, 0)); return kStcm2Advance; }
int op1559(Stcm2Vm* vm) { NEED(1); dbCloseWorld(arg(vm, 0)); return kStcm2Advance; }
int op1561(Stcm2Vm* vm) { NEED(1); VxTrophyUnlock(arg(vm, 0)); return kStcm2Advance; }
int op1600(Stcm2Vm* vm) { NEED(2); result(vm, 1, progTestFlag(arg(vm, 0)) != 0 ? 1 : 0); return kStcm2Advance; }
int op1601(Stcm2Vm* vm) { NEED(1); progSetFlag(arg(vm, 0)); return kStcm2Advance; }
int op1602(Stcm2Vm* vm) { NEED(1); progClearFlag(arg(vm, 0)); return kStcm2Advance; }
int op1608(Stcm2Vm* vm) { NEED(3); result(vm, 2, mgsRandInt(arg(vm, 0), arg(vm, 1))); return kStcm2Advance; }
int op1620(Stcm2Vm* vm) { NEED(2); result(vm, 1, progIsCharaFlagSet(arg(vm, 0))); return kStcm2Advance; }
int op1621(Stcm2Vm* vm)
{
    NEED(2);
    result(vm, 0, runGetStage());
    result(vm, 1, runGetStageStep());
    return kStcm2Advance;
}
int op1622(Stcm2Vm* vm) { NEED(1); result(vm, 0, runGetBossIndex()); return kStcm2Advance; }
bool partySlotIsTwo(int slot)
{
    // Both start at 0, so a slot for which no state is written counts as not 2.
    int chr = 0, state = 0;
    progGetPartySlot(slot, &chr, &state);
    return state == 2;
}
int op1623(Stcm2Vm* vm) { NEED(2); result(vm, 1, partySlotIsTwo(arg(vm, 0)) ? 1 : 0); return kStcm2Advance; }
int op1624(Stcm2Vm* vm)
{
    NEED(1);
    bool all = true;
    for (int slot = 0; slot < 4; ++slot)
        all = all && partySlotIsTwo(slot);
    result(vm, 0, all ? 1 : 0);
    return kStcm2Advance;
}
#undef NEED

struct OpcodeEntry {
    std::uint32_t number;
    Stcm2OpcodeHandler handler;
};
// Maps numbers to handlers. 1603 to 1607 share op1602 and clear the progress flag in operand 0;
// 1521 and 1523 simply answer 0.
constexpr OpcodeEntry kOpcodes[] = {
    {1501, op1501}, {1502, op1502}, {1511, op1511}, {1512, op1512}, {1513, op1513}, {1514, op1514},
    {1515, op1515}, {1516, op1516}, {1517, op1517}, {1518, op1518}, {1519, op1519}, {1521, opZero},
    {1522, op1522}, {1523, opZero}, {1524, op1524}, {1525, op1525}, {1526, op1526}, {1527, op1527},
    {1528, op1528}, {1529, op1529}, {1530, op1530}, {1531, op1531}, {1532, op1532}, {1551, op1551},
    {1558, op1558}, {1559, op1559}, {1561, op1561}, {1600, op1600}, {1601, op1601}, {1602, op1602},
    {1603, op1602}, {1604, op1602}, {1605, op1602}, {1606, op1602}, {1607, op1602}, {1608, op1608},
    {1620, op1620}, {1621, op1621}, {1622, op1622}, {1623, op1623}, {1624, op1624},
};

} // namespace

// The hooks are copied, so the caller's structure need not outlive the call. Null removes them
// all, and bound scenes then can't start.
void gameScriptSetHooks(const GameScriptHooks* hooks) { g_hooks = hooks != nullptr ? *hooks : GameScriptHooks{}; }

void gameScriptRegister(Stcm2Vm* vm)
{
    // Allocated once and zeroed, which means nothing bound and no script. Later calls keep the
    // data and just register the opcodes with the given machine.
    if (g_data == nullptr) {
        g_data = static_cast<ScriptData*>(GameMemory::allocResource(sizeof(ScriptData), "memScriptData"));
        if (g_data != nullptr)
            std::memset(g_data, 0, sizeof(*g_data));
    }
    if (vm == nullptr)
        return;
    for (const OpcodeEntry& entry : kOpcodes)
        stcm2RegisterOpcode(&vm->opcodes, entry.number, entry.handler);
}

ScriptData* gameScriptData() { return g_data; }

// Frees only the ScriptData, not the script it points to, so call scrRelease first while one is
// loaded.
void gameScriptRelease()
{
    GameMemory::freeResource(g_data);
    g_data = nullptr;
}

bool scrSetAdvScene(std::int32_t scene)
{
    if (g_data == nullptr)
        return false;
    g_data->flags |= kScrBoundScene;
    g_data->scene = scene;
    return true;
}

// The kind is checked before anything is written, so a refused event leaves the earlier binding in
// place. The record is kept by pointer and must stay valid while bound, as scrIsReplay and
// scrGetEventId read its id.
bool scrSetEventScript(const std::uint8_t* event)
{
    std::uint32_t first = 0;
    if (g_data == nullptr || event == nullptr || dbGetEventRecordArgs(event, &first, nullptr, nullptr) != kEventKindScript)
        return false;
    g_data->flags |= kScrBoundEvent;
    g_data->event = event;
    g_data->scene = static_cast<std::int32_t>(first);
    return true;
}

bool scrCheckScriptReady()
{
    if (g_data == nullptr)
        return false;
    // A bound scene or event is ready at once; a script must have finished loading.
    if ((g_data->flags & kBound) != 0 || (g_data->script != nullptr && sclIsLoaded(g_data->script))) {
        g_data->flags |= kScrReady;
        return true;
    }
    return false;
}

bool scrStartMain()
{
    if (g_data == nullptr)
        return false;
    // A binding takes precedence over a loaded script.
    if ((g_data->flags & kBound) != 0) {
        // A missing or refusing hook leaves kScrRunning unset, so the start has failed and the key
        // guide stays as it was.
        if (g_hooks.advStartEvent == nullptr || !g_hooks.advStartEvent(g_data->scene))
            return false;
        g_data->flags |= kScrRunning;
        if (g_hooks.keyGuideHide != nullptr)
            g_hooks.keyGuideHide();
        return true;
    }
    if (g_data->script == nullptr)
        return false;
    g_data->thread = sclRunScript(g_data->script, "main", 0);
    // A negative thread number means "main" did not start.
    if (g_data->thread < 0)
        return false;
    g_data->threadHandle = g_data->script;
    g_data->flags |= kScrRunning;
    return true;
}

// Polling also ends the run: the call that finds it over clears kScrRunning and, for a bound
// scene, shows the key guide again. Until that call, scrIsReplay still treats the script as
// running.
bool scrIsRunning()
{
    if (g_data == nullptr)
        return false;
    if ((g_data->flags & kBound) != 0) {
        if (g_hooks.advIsActive != nullptr && g_hooks.advIsActive())
            return true;
        g_data->flags &= ~kScrRunning;
        if (g_hooks.keyGuideShow != nullptr)
            g_hooks.keyGuideShow();
        return false;
    }
    if (g_data->script != nullptr && !sclIsEnd(g_data->script))
        return true;
    g_data->flags &= ~kScrRunning;
    return false;
}

bool scrRelease()
{
    if (g_data == nullptr)
        return false;
    if (g_data->script != nullptr)
        sclFreeScript(g_data->script);
    // Cleared so that a second release does not free it twice. The binding flags are untouched.
    g_data->script = nullptr;
    return true;
}

// Decides whether grants act. When nothing is running it answers true, so a stray grant has no
// effect. A running event is a replay once its system bit is set; a scene or script without a
// bound event never is.
bool scrIsReplay()
{
    if (g_data == nullptr || (g_data->flags & kScrRunning) == 0)
        return true;
    if ((g_data->flags & kScrBoundEvent) != 0)
        return dbIsEventDone(g_data->event);
    return false;
}

bool scrGetEventId(std::uint32_t* id)
{
    bool bound = g_data != nullptr && (g_data->flags & (kScrRunning | kScrBoundEvent)) == (kScrRunning | kScrBoundEvent);
    // Writes 0 when no bound event is running, so the output is set either way. A null id just
    // asks the question.
    if (id != nullptr)
        *id = bound ? getRecordId(g_data->event) : 0;
    return bound;
}
