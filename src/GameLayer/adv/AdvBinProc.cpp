// The talk player: one "AdvBinProc" task under "AdvBin" per played record,
// taking it through its nine steps (pose, expression, front, voice, line).
#include <cstring>

#include "GameLayer/adv/AdvBin.h"
#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvVoice.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// The steps in the order runSteps() walks them. The one jump is from the expression to the voice,
// when the record leaves the draw order alone.
enum ProcStep : std::int8_t {
    kStepStart = 0,
    kStepPose = 1,
    kStepNothing = 2,
    kStepExpression = 3,
    kStepFront = 4,
    kStepDropOld = 5,
    kStepVoice = 6,
    kStepLine = 7,
    kStepEnd = 8,
};

// Looked up by key at each use instead of being held, because a pose change puts another ADV_CHARA
// under the same key. Null when no character answers to it.
ADV_CHARA* speaker(const AdvBinProcWork& work) { return advCharaFind(work.record.charaKey); }

bool animated(const ADV_CHARA* chara) { return chara != nullptr && chara->kind == kAdvCharaAnimation; }

// One frame of the steps; true when the record has ended. A step that
// completes falls through to the next unless it ends the frame.
bool runSteps(AdvBinProcWork& work)
{
    if (work.hasRecord == 0)
        return true;
    const AdvBinProcRecord& r = work.record;
    for (;;) {
        // A break goes on to the next step in the same frame, return false waits for the next
        // frame. Example without a pose change and with the window visible: frame 1 runs up to the
        // expression, frame 2 brings the speaker to the front, frame 3 drops the old draw task,
        // frame 4 starts the voice and shows the line. With frontFlag below 0 the voice and line
        // already come in frame 2.
        switch (work.step) {
        case kStepStart:
            work.counter = 0;
            work.step = kStepPose;
            break;
        case kStepPose:
            // advCharaPoseChange() has to be called again each frame until it returns true, so the
            // step stays here meanwhile. A speaker who is absent or a plain picture skips the
            // change.
            if (r.poseCode > 0 && animated(speaker(work)) && !advCharaPoseChange(r.charaKey, r.poseCode))
                return false;
            work.counter = 0;
            work.step = kStepNothing;
            break;
        case kStepNothing:
            work.step = kStepExpression;
            break;
        case kStepExpression:
            if (r.expressionCode > 0)
                advCharaSetExpression(speaker(work), r.expressionCode);
            work.counter = 0;
            work.step = r.frontFlag < 0 ? kStepVoice : kStepFront;
            return false;
        case kStepFront:
            advCharaBringToFront(speaker(work));
            work.step = kStepDropOld;
            return false;
        case kStepDropOld:
            // The old draw task goes one frame after its successor was made.
            advCharaDropOldDrawTask(speaker(work));
            work.step = kStepVoice;
            return false;
        case kStepVoice:
            // While the window is hidden neither the voice nor the line starts, so the two stay
            // together.
            if (advIsWindowHidden())
                return false;
            if (r.voiceNo > 0)
                advPlayLineVoice(speaker(work), r.voiceNo);
            work.counter = 0;
            work.step = kStepLine;
            break;
        case kStepLine: {
            AdvTalkPort* talk = advTalk();
            // The counter tells the frame that shows the line from those that wait for its
            // closing. Without a talk port the record still passes: one frame here, then on to the
            // end.
            if (work.counter == 0) {
                work.counter = 1;
                if (talk != nullptr) {
                    if (r.faceNo == 0)
                        talk->removeFace();
                    else if (r.faceNo > 0)
                        talk->setFace(r.faceNo);
                    advTalkSetSpeaker(*talk, r.speakerName);
                    advTalkShowLine(*talk, r.text);
                }
                return false;
            }
            if (talk != nullptr && advTalkLineClosed(*talk) == 0)
                return false;
            work.counter = 0;
            work.step = kStepEnd;
            break;
        }
        default:
            speaker(work);
            return true;
        }
    }
}

std::int32_t procTaskProc(TaskManager* manager, std::int32_t phase, Task* task)
{
    auto* work = static_cast<AdvBinProcWork*>(manager->getTaskData(task));
    switch (phase) {
    case kTaskPhaseCreate:
        work = static_cast<AdvBinProcWork*>(
            GameMemory::allocInterfaceTop(sizeof(AdvBinProcWork), manager->getTaskName(task)));
        if (work == nullptr)
            return kTaskResultEnd;
        *work = AdvBinProcWork{};
        manager->setTaskData(task, work);
        return kTaskResultContinue;
    case kTaskPhaseDestroy:
        if (work != nullptr) {
            manager->setTaskData(task, nullptr);
            GameMemory::freeInterface(work);
        }
        return kTaskResultContinue;
    default:
        // A player must be marked as running before its first frame, which advBinStartRecord()
        // does right after creating it; one made by AdvBinProc() alone ends here.
        if (work == nullptr || work->running != 1 || (work->flags & kAdvBinProcNoPlay) != 0 || runSteps(*work))
            return kTaskResultEnd;
        return kTaskResultContinue;
    }
}

} // namespace

Task* AdvBinProc(Task* parent)
{
    if (TaskRoots::manager == nullptr || parent == nullptr)
        return nullptr;
    return TaskRoots::manager->createTask(parent, 0, "AdvBinProc", 0, 0, procTaskProc, nullptr);
}

// The returned work belongs to the player's task and is freed with it, so it must not be kept
// beyond the record.
AdvBinProcWork* advBinStartRecord(AdvBinWork* work, std::int32_t a, std::int32_t key, bool noPlay)
{
    if (work == nullptr || a != 1)
        return nullptr;
    Task* task = AdvBinProc(work->task);
    // The create phase has attached the work by the time createTask() returns; null means that it
    // failed.
    auto* proc = task != nullptr ? static_cast<AdvBinProcWork*>(TaskRoots::manager->getTaskData(task)) : nullptr;
    if (proc == nullptr)
        return nullptr;
    proc->running = 1;
    proc->flags = noPlay ? kAdvBinProcNoPlay : 0u;
    AdvTalkRecord record{};
    if (advBinFindRecord(work, key, &record)) {
        // The texts are kept with the player: a table dropped while it plays
        // takes nothing from it.
        proc->hasRecord = 1;
        AdvBinProcRecord& r = proc->record;
        r.charaKey = record.charaKey;
        r.poseCode = record.poseCode;
        r.frontFlag = record.frontFlag;
        r.expressionCode = record.expressionCode;
        r.faceNo = record.faceNo;
        r.voiceNo = record.voiceNo;
        // A missing string becomes an empty one, and a text too long for its 128 or 512 bytes is
        // cut.
        textCopyBounded(r.speakerName, sizeof r.speakerName, record.speakerName != nullptr ? record.speakerName : "");
        textCopyBounded(r.text, sizeof r.text, record.text != nullptr ? record.text : "");
    }
    return proc;
}
