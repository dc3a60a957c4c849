// The booted game of the town tests: the road tests' game with the town's
// layouts, its popups, the options screen, the library room's screens and
// master-data tables, its activity animations (each over four frames after
// it starts), its pictures and the system texts its screens show. Each test
// starts from a new game on character 5 with the tuning values the town
// reads, and enters the town through the part shift.
#pragma once

#include "RoadGame.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/SystemMessageBox.h"
#include "GameLayer/system/TuningParams.h"
#include "GameLayer/town/Town.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/CharacterScreenLayouts.h"
#include "support/LibraryLayouts.h"
#include "support/OptionLayouts.h"
#include "support/SystemLayouts.h"
#include "support/TownLayouts.h"
#include "support/TuningParamTable.h"

namespace towngame {

using namespace roadgame;

inline constexpr int kUsageSpace = 44; // pad 0x4000: the activities' skip
inline constexpr int kUsageI = 12;     // pad 0x8000: the status screen
inline constexpr int kUsageSemicolon = 51; // pad 0x200: the next list or tab
inline constexpr std::int32_t kAnimationFrames = 4;
inline constexpr std::int32_t kCgReplayScene = 6; // the CG gallery's record 3

// The town's request events on file, each a plain script that runs and
// ends: kind 0 for the facilities (0, 1, 4, 8, 9), the training screen (3),
// the shop (6), the blacksmith (7), the valley hut's first visit (2), the
// town's set-up (30), the trips and the daybreak (40), the shop's day (41),
// the communication (42) and a very-liked present (50); kind 7 for the
// trainings 1-8.
inline ArchiveFiles townEventFiles()
{
    using testsupport::EvtWriter;
    ArchiveFiles files;
    const std::vector<std::uint8_t> plain = EvtWriter().op(testsupport::kHvStart).end().build();
    for (int id : {0, 1, 2, 3, 4, 6, 7, 8, 9, 30, 40, 41, 42, 50})
        files.emplace(testsupport::evtPath(0, id), plain);
    for (int id = 1; id <= 8; ++id)
        files.emplace(testsupport::evtPath(7, id), plain);
    return files;
}

// Tuning values the town reads (the message window's line frames, 280, kept).
inline const std::map<int, float>& townTuning()
{
    static const std::map<int, float> values = {
        {280, 30.0f}, {135, 10.0f}, {340, 3.0f},  {231, 60.0f}, {232, 60.0f}, {303, 0.0f},  {216, 0.0f},
        {212, 0.0f},  {213, 0.0f},  {214, 0.0f},  {215, 0.0f},  {14, 100.0f}, {15, 200.0f}, {16, 300.0f},
        {17, 400.0f}, {230, 5.0f},  {328, 30.0f}, {527, 2.0f},  {528, 2.0f},  {18, 5.0f},   {19, 5.0f},
        {20, 5.0f},   {21, 3.0f},   {221, 2.0f},  {264, 0.1f},  {263, 4.0f},  {530, 99.0f},
    };
    return values;
}

// What a number part holds, read from its own parameters.
inline std::int64_t shownNumber(TiPart* part)
{
    const std::uint8_t* params = tiGetPartParams(part);
    return params != nullptr ? static_cast<std::int64_t>(bytes::load_le64(params + 152)) : -1;
}

class TownTest : public RoadTest {
protected:
    static void SetUpTestSuite()
    {
        static bool added = false;
        if (!added) {
            added = true;
            GameOptions& options = gameOptions();
            for (const ArchiveFiles& files :
                 {infoPopupLayoutFiles(), characterScreenLayoutFiles(), optionLayoutFiles(),
                  townAnimationFiles(kAnimationFrames), townTextureFiles(), townEventFiles(), libraryLayoutFiles(),
                  libraryPictureFiles()})
                for (const auto& [path, bytes] : files)
                    options.files.push_back({2, path, bytes});
            // The CG gallery's replay of scene 6: twenty frames.
            testsupport::AdvSceneScript replay;
            replay.waitFrames(20);
            const testsupport::AdvSceneFile scene = replay.file(kCgReplayScene);
            options.files.push_back({scene.archiveId, scene.path, scene.data});
            // The movie gallery's clips: the second half a second long, the
            // third two seconds; the opening movie, which the boot plays too,
            // three frames.
            platform::MovieClipPlan opening = testsupport::toneClip(24, 12);
            opening.frames = 3;
            options.files.push_back({kMovieArchive, "movie_op.usm", testsupport::movieClipBytes(opening)});
            options.files.push_back({kMovieArchive, "100000.usm", testsupport::movieClipBytes(testsupport::redBlueClip(32, 24))});
            options.files.push_back({kMovieArchive, "100001.usm", testsupport::movieClipBytes(testsupport::toneClip(32, 24))});
            // The item-set number popup, which the booted game leaves out.
            options.files.push_back({2, "vorlanth/TI_GUI/itemset_select.CL3", testsupport::systemlayouts::itemSetLayout()});
            for (const auto& [number, text] : townSystemTexts())
                options.texts[number] = text;
            for (const auto& [number, text] : characterScreenTexts())
                options.texts[number] = text;
            for (const auto& [number, text] : optionSystemTexts())
                options.texts[number] = text;
            for (const auto& [number, text] : librarySystemTexts())
                options.texts.emplace(number, text);
            for (const auto& [row, bytes] : libraryMasterRows())
                options.masterRows[row] = bytes;
        }
        RoadTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        RoadTest::SetUp();
        // The same draws whatever ran before in this process.
        mgsRandTestSeed(60);
        ASSERT_TRUE(loadTuningParams(townTuning()));
        growthResetTown();
        gameModeReset();
        runSetDaysPerCycle(7);
        PC_CHR* player = chrGetPlayer();
        player->SetChrId(5);
        player->SetStamina(80);
        player->SetHeart(50);
        player->ClearConditions();
        // No party unless a test gathers one.
        for (int id = 2; id <= 10; ++id)
            progSetCharaFlag(id, 0);
        progSetCycle(2);
        progSetDay(5);
    }
    void TearDown() override
    {
        RoadTest::TearDown();
        loadTuningParams({{280, 30.0f}});
        mgsRandTestReset();
    }

    static TownWork* town() { return townGetWork(); }
    static std::uint32_t townState() { return town() != nullptr ? town()->state : 0xFFFFFFFFu; }

    // Part 80 from the part shift; the town shown and in the state. A town
    // save's load skips the day's start: the main menu at once.
    // With `run`, the state's first frame has run too.
    static ::testing::AssertionResult enterTown(bool skipIntro = true, std::uint32_t state = kTownStateMainMenu,
                                                bool run = true)
    {
        runSetTownEntryFlag(skipIntro ? 1 : 0);
        partShift(kPartTown, 0, nullptr);
        if (!framesUntil([state] { return townGetLayout() != nullptr && townState() == state; }))
            return ::testing::AssertionFailure() << "the town stopped in state " << townState() << ", part "
                                                 << int(partGetCurrent());
        if (run)
            frame();
        return ::testing::AssertionSuccess();
    }
    // For waits of a few hundred frames: a booted frame under the sanitizers
    // on a busy machine can take a tenth of a second.
    static bool slowFramesUntil(const std::function<bool()>& condition)
    {
        return waitFor(
            [&] {
                frame();
                return condition();
            },
            240);
    }
    static ::testing::AssertionResult untilTownState(std::uint32_t state)
    {
        if (framesUntil([state] { return townState() == state; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the town stayed in state " << townState() << " (waiting for "
                                             << state << "), part " << int(partGetCurrent());
    }
    // The main menu's entry: right presses from the first, then decide.
    static void chooseMainEntry(int entry)
    {
        while (town()->lists[kTownListMain].cursor.top + town()->lists[kTownListMain].cursor.row != entry)
            press({entry > town()->lists[kTownListMain].cursor.top + town()->lists[kTownListMain].cursor.row
                       ? kUsageRight
                       : kUsageLeft});
        press({kUsageReturn});
    }
    // Confirms the open system message box once it has appeared.
    static void confirmSystemBox()
    {
        framesUntil([] {
            const SystemMessageBoxWork* box = systemMessageBoxGetWork();
            return box == nullptr || (box->layout != nullptr && box->layoutBusy == 0 && !popupAnimIsBusy(&box->anim));
        });
        frames(2);
        press({kUsageReturn});
        framesUntil([] { return systemMessageBoxGetWork() == nullptr; });
    }
    // The open system message box's text, "" when none.
    static std::string systemBoxText()
    {
        const SystemMessageBoxWork* box = systemMessageBoxGetWork();
        return box != nullptr ? box->text : "";
    }
};

} // namespace towngame
