/*
 * Runs a card battle in a private task manager, on a clock that advances one fixed step per frame.
 * The host's constructor seeds the random numbers and swaps in its own task roots, clock and
 * autosave; its destructor puts the old ones back. In between, start creates the battle task,
 * frame advances the time and the tasks and then copies the results, and runUntilEnd repeats that
 * up to a cap. The time is shared by the whole file, so hosts should not overlap.
 */
#include "support/HeadlessBattle.h"

#include <cstddef>
#include <cstdio>
#include <vector>

#include "GameLayer/cards/battle/BattleClock.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/window/Wnd.h"

namespace testsupport {

namespace {

constexpr std::uint64_t kFrameUs = 16667;
constexpr int kHeadlessTasks = 64;

std::uint64_t g_now = 0;
std::uint64_t headlessTime() { return g_now; }
float headlessFactor() { return 1.0f; }
const BattleClockSource kHeadlessClock{headlessTime, headlessFactor};

int autoSaveDone() { return 1; }

std::int32_t rootTask(TaskManager*, std::int32_t, Task*) { return kTaskResultContinue; }

// Writes one line for the current play event, or nothing when there is none. A fusion in turn 3,
// half 1, by player 1 with card 100002 on column 2, row 0 gives "3.1 p1 fuse 100002 20".
void appendAction(std::string& out)
{
    const BattlePlayEvent* event = batGetPlayEvent();
    if (event == nullptr)
        return;
    char line[96];
    const unsigned turn = batGetTurnNumber();
    const unsigned half = batGetHalfTurnFlag();
    const unsigned p = batGetCurrentPlayer();
    const BattleUnit* unit = event->unit;
    switch (event->kind) {
    case kPlayEventPlaced:
    case kPlayEventFused:
        std::snprintf(line, sizeof line, "%u.%u p%u %s %u %d%d\n", turn, half, p,
                      event->kind == kPlayEventPlaced ? "place" : "fuse", dbGetCardRootId(event->card),
                      unit != nullptr ? unit->column : -1, unit != nullptr ? unit->row : -1);
        break;
    case kPlayEventTurnEnd: std::snprintf(line, sizeof line, "%u.%u p%u pass\n", turn, half, p); break;
    case kPlayEventSurrender: std::snprintf(line, sizeof line, "%u.%u p%u surrender\n", turn, half, p); break;
    case kPlayEventItem: std::snprintf(line, sizeof line, "%u.%u p%u item %u\n", turn, half, p, event->value); break;
    default: std::snprintf(line, sizeof line, "%u.%u p%u decided\n", turn, half, p); break;
    }
    out += line;
}

} // namespace

struct HeadlessBattleHost::Impl {
    std::vector<std::max_align_t> buffer;
    TaskManager manager;
    TaskManager* previousManager = nullptr;
    Task* previousWork = nullptr;
    Task* root = nullptr;
    const BattleClockSource* previousClock = nullptr;
    BattleAutoSave previousAutoSave = nullptr;
    SysStateFn lastProc = nullptr;
};

HeadlessBattleHost::HeadlessBattleHost(std::uint32_t seed) : impl_(new Impl)
{
    mgsRandTestSeed(seed);
    g_now = 1000000;
    const std::size_t bytes = impl_->manager.bufferSize(kHeadlessTasks);
    // Rounds up to whole elements, so the buffer is never shorter than the manager asked for: with
    // 16-byte elements, 100 bytes become 7.
    impl_->buffer.resize((bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    impl_->manager.init(impl_->buffer.data(), bytes);
    impl_->previousManager = TaskRoots::manager;
    impl_->previousWork = TaskRoots::work;
    impl_->root = impl_->manager.createRootTask(0, "gtfWork", TaskRoots::kRootType, 1, rootTask, nullptr);
    TaskRoots::manager = &impl_->manager;
    TaskRoots::work = impl_->root;
    impl_->previousClock = batSetClockSource(&kHeadlessClock);
    impl_->previousAutoSave = batSetAutoSave(autoSaveDone);
}

// Undoes the constructor in an order that matters: the battle's tasks and data go first, then the
// root, and one more execute pass runs while TaskRoots still names this manager. impl_ is deleted
// last because it holds the task buffer and the saved globals.
HeadlessBattleHost::~HeadlessBattleHost()
{
    if (BattlePartState* part = batGetPartState(); part != nullptr && part->task != nullptr) {
        batReleaseDrawTasks();
        impl_->manager.killTask(part->task); // a battle stopped by its cap
    }
    batReleaseDrawTasks();
    batDeleteMainData();
    impl_->manager.killTask(impl_->root);
    impl_->manager.execute(nullptr, kTaskPhaseExecute);
    TaskRoots::manager = impl_->previousManager;
    TaskRoots::work = impl_->previousWork;
    batSetClockSource(impl_->previousClock);
    batSetAutoSave(impl_->previousAutoSave);
    mgsRandTestReset();
    delete impl_;
}

bool HeadlessBattleHost::start()
{
    report_ = HeadlessBattleReport{};
    impl_->lastProc = nullptr;
    return shiftBattlePart();
}

bool HeadlessBattleHost::running() const { return batGetMainData() != nullptr; }

// Reads the main data without a check, so frame calls it only while the battle runs.
void HeadlessBattleHost::snapshot()
{
    report_.resultCode = batGetResultCode();
    report_.resultReason = batGetResultReason();
    report_.loser = batGetMainData()->header.loser;
    report_.turns = batGetTurnNumber();
    const SysStateFn proc = batGetCurrentProc();
    // An action is logged when the procedure changes to the dispatch step, so a dispatch lasting
    // several frames gives one line.
    if (proc != impl_->lastProc && proc == batProcActionDispatch && transcript_)
        appendAction(report_.transcript);
    impl_->lastProc = proc;
}

bool HeadlessBattleHost::frame()
{
    if (!running())
        return false;
    // Time moves first, so the tasks run in this frame already see the new value.
    g_now += kFrameUs;
    impl_->manager.execute(nullptr, kTaskPhaseExecute);
    // The battle screen's windows animate when a window system runs.
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    wndDrawAll(60.0f);
    ++report_.frames;
    // The main data is gone once the battle ends, so this last frame is counted but the result
    // fields keep the values of the frame before.
    if (!running()) {
        report_.finished = true;
        return false;
    }
    snapshot();
    return true;
}

// The cap counts the frames of this call, not the total in the report. Each call with the
// transcript on adds its own closing line.
bool HeadlessBattleHost::runUntilEnd(std::uint32_t cap)
{
    for (std::uint32_t i = 0; i < cap; ++i)
        if (!frame())
            break;
    if (transcript_) {
        char line[128];
        std::snprintf(line, sizeof line, "%s code %u reason %u loser %u turns %u frames %u\n",
                      report_.finished ? "end" : "unfinished", report_.resultCode, report_.resultReason,
                      report_.loser, report_.turns, report_.frames);
        report_.transcript += line;
    }
    return report_.finished;
}

HeadlessBattleReport runHeadlessNpcBattle(std::uint32_t enemy0, std::uint32_t enemy1,
                                          const HeadlessBattleOptions& options)
{
    // Built before the set-up, so the seed, clock and task roots are already in place when the
    // battle record is made.
    HeadlessBattleHost host(options.seed);
    host.recordTranscript(options.transcript);
    const std::uint8_t* e0 = dbGetEnemyRootData(enemy0);
    const std::uint8_t* e1 = dbGetEnemyRootData(enemy1);
    BattleSetup setup{};
    setup.kind = kBattleKindNpcOnly;
    // Area and variant come from the second opponent's record alone.
    setup.area = dbGetEnemyRootArea(e1);
    setup.variant = dbGetEnemyRootVariant(e1);
    batSetupEnemyPlayer(&setup, 0, e0);
    batSetupEnemyPlayer(&setup, 1, e1);
    if (e0 == nullptr || e1 == nullptr || !batSetUpBattle(&setup) || !host.start())
        return HeadlessBattleReport{};
    host.runUntilEnd(options.frameCap);
    return host.report();
}

} // namespace testsupport
