// The booted game of the road tests: fixture layouts of the front end,
// coloured portraits for partners 3, 5 and 6, the system texts the parts
// show, the request events of the front end's parts, and the save service's
// file list answered by a script. Each test starts from a new game with
// nothing running.
#pragma once

#include "BootedGame.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "GameLayer/cards/VxMovieUty.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/dungeon/FloorLoad.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/front/FrontParts.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "GameLayer/front/NewGame.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/SaveRequest.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/town/TownParts.h"
#include "SystemLayer/core/TaskTree.h"
#include "support/AdvSceneFixture.h"
#include "support/EvtWriter.h"
#include "support/FrontLayouts.h"
#include "support/FrontPlayer.h"
#include "support/TownLayouts.h"
#include "support/TownSupport.h"
#include "support/ItemTableWriter.h"
#include "support/MovieFixtures.h"
#include "support/ScriptedFileList.h"

namespace roadgame {

using namespace bootedgame;

using Events = std::vector<std::pair<int, int>>;

// The request events on file: the prologue (kind 6, number 1), the opening
// and closing events of a new game (kind 0, 20 and 21), the game over of kind
// 2 (kind 9, 2) and an event that holds the runner (kind 0, 22). The closing
// event and the game over call a scene that runs for 30 frames.
inline constexpr int kHoldingEvent = 22;
inline constexpr int kLongScene = 200;

inline std::vector<testsupport::AdvSceneFile> roadEventFiles()
{
    using testsupport::EvtWriter;
    testsupport::AdvSceneScript thirtyFrames;
    thirtyFrames.waitFrames(30);
    const auto plain = [] { return EvtWriter().op(testsupport::kHvStart).end().build(); };
    const auto calling = [] {
        return EvtWriter().op(testsupport::kHvStart).op(testsupport::kHvCall, {kLongScene}).end().build();
    };
    return {{2, testsupport::evtPath(6, 1), plain()},
            {2, testsupport::evtPath(0, 20), plain()},
            {2, testsupport::evtPath(0, 21), calling()},
            {2, testsupport::evtPath(9, 2), calling()},
            {2, testsupport::evtPath(0, kHoldingEvent), plain()},
            thirtyFrames.file(kLongScene)};
}

// The request events started, in order, as the frames see them running.
inline Events& startedEvents()
{
    static Events events;
    return events;
}

inline void watchRequestEvents()
{
    static bool running = false;
    const bool now = reqEveGetState().block != nullptr;
    if (now && !running)
        startedEvents().emplace_back(reqEveGetState().kind, reqEveGetState().id);
    running = now;
}

inline std::vector<std::int32_t>& sounds()
{
    static std::vector<std::int32_t> recorded;
    return recorded;
}


// The resident background the save screens draw under their dimming: white
// on the top half, orange on the bottom. It is drawn from a 1920 x 1080
// source rectangle, so it is that high; its columns are all alike, so a
// narrow one repeats unseen.
inline std::vector<std::uint8_t> backgroundTexture()
{
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout texture;
    texture.name = "bg_common";
    texture.width = 4;
    texture.height = 1080;
    for (std::uint32_t y = 0; y < texture.height; ++y)
        for (std::uint32_t x = 0; x < texture.width; ++x)
            texture.pixels.insert(texture.pixels.end(), y < texture.height / 2
                                                            ? std::initializer_list<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}
                                                            : std::initializer_list<std::uint8_t>{0xFF, 0xFF, 0x80, 0x00});
    layout.textures = {texture};
    return buildTid(layout);
}

class RoadTest : public BootedGameTest {
protected:
    static void SetUpTestSuite() { configure(true); }
    // The program's game, once: with the front end's layouts, or without
    // them (every screen of the road then fails to load its layout).
    static void configure(bool withLayouts)
    {
        static bool configured = false;
        if (configured)
            return;
        configured = true;
        GameOptions& options = gameOptions();
        if (withLayouts) {
            for (auto& [path, bytes] : frontLayoutFiles())
                options.files.push_back({2, path, bytes});
            // The town: the roads end in part 80, which shows it.
            for (auto& [path, bytes] : townLayoutFiles())
                options.files.push_back({2, path, bytes});
            // The second logo movie, a quarter of a second long, so that a
            // key can be pressed while it plays (the others are missing and
            // end at once).
            platform::MovieClipPlan clip = testsupport::toneClip(24, 12);
            clip.frames = 3;
            options.files.push_back({kMovieArchive, kLogoMovies[1], testsupport::movieClipBytes(clip)});
        }
        options.files.push_back({2, "vorlanth/OnMemory/bg_common.tid", backgroundTexture()});
        for (const testsupport::AdvSceneFile& file : roadEventFiles())
            options.files.push_back({file.archiveId, file.path, file.data});
        // A backup save in slot 0: a slot scan stops probing the backup saves
        // at the first one it finds, which keeps the scans of the title roads short.
        options.storage = saveSlotFiles(kSaveNameBackup, 0, SaveSlotBlock{});
        for (auto& [path, bytes] : frontlayouts::characterSelectPortraitFiles())
            options.files.push_back({2, path, bytes});
        const std::map<int, std::string> texts = {
            {307, "The game is saved now."}, {319, "The save failed."},  {320, "The save was kept."},
            {321, "Delete the damaged save?"}, {322, "Deleted."},       {323, "Delete the damaged save?"},
            {324, "Deleted."},                {325, "Kept."},           {426, "Choose %s? 100%%"},
            {760, "Save the cleared game?"},  {761, "Really not?"},     {762, "Back to the title?"},
            {768, "Carry everything over?"},  {769, "Start from the events?"}, {770, "Everything carried."},
            {771, "Events passed."},          {865, "Clear data found."},
            {849, "Add-on 0 taken back."},    {850, "Add-on 1 given."}, {852, "Add-on 2 given."}};
        for (const auto& [number, text] : texts)
            options.texts[number] = text;
    }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        systemSoundSetFunc([](std::int32_t sound) { sounds().push_back(sound); });
        testsupport::ScriptedFileList::reset({});
        SaveDataHooks hooks = testsupport::ScriptedFileList::hooks();
        saveDataSetHooks(&hooks);
        frames(2); // every key up
        // The boot's road (logo movies, contents check, opening movie) ends at
        // the pre-title part, which starts nothing here: the tests shift from there.
        static const bool settled = framesUntil([] { return partGetCurrent() == kPartPreTitle; });
        ASSERT_TRUE(settled) << "the boot road stopped at part " << int(partGetCurrent());
        residentTasks(); // what the settled boot leaves running, taken once
        // The way back is forgotten: the stack is the pre-title part alone, so
        // that a test's shifts never reach the stack's last entry.
        PartStack* stack = dbGetPartState();
        stack->stack[0] = kPartPreTitle;
        stack->depth = 0;
        reqEveClose();
        startedEvents().clear();
        frameObserver() = watchRequestEvents;
        progReset();
        newGameSetup();
        stcm2SetSuspendRequest(false);
        frontPlayerMarkUnset();
        sounds().clear();
    }
    void TearDown() override
    {
        frames(3);
        EXPECT_EQ(VxMessageBoxGetWork(), nullptr) << "a box outlived its test";
        endLeftovers();
        // An event scene that a test's request event left running ends with
        // the test: a later event's call would find it and wait for it.
        if (ADV_PART* scene = advGetPart())
            TaskRoots::manager->killTask(scene->task);
        reqEveClose();
        frameObserver() = nullptr;
        // The parts a test took out come back; the pre-title part stays out,
        // as the boot left it.
        frontRegisterParts();
        townRegisterParts();
        partRegisterEntry(kPartPreTitle, nullptr);
    }

    // The tasks under the work root, in their order.
    static std::vector<Task*> workTasks()
    {
        std::vector<Task*> tasks;
        TaskManager* manager = TaskRoots::manager;
        const int count = manager->getChildCount(TaskRoots::work);
        for (int i = 0; i < count; ++i)
            tasks.push_back(manager->getChild(TaskRoots::work, i));
        return tasks;
    }
    // The work root's tasks once the boot's road has settled (each with its
    // callback, as a record is used again after its task ends).
    static const std::vector<std::pair<Task*, TaskCallback>>& residentTasks()
    {
        static const std::vector<std::pair<Task*, TaskCallback>> resident = [] {
            std::vector<std::pair<Task*, TaskCallback>> tasks;
            for (Task* task : workTasks())
                tasks.emplace_back(task, task->callback);
            return tasks;
        }();
        return resident;
    }
    // The tasks a test left running (a save request aside).
    static std::vector<Task*> leftoverTasks()
    {
        std::vector<Task*> left;
        for (Task* task : workTasks()) {
            const std::pair<Task*, TaskCallback> entry{task, task->callback};
            if (task->callback != nullptr &&
                std::find(residentTasks().begin(), residentTasks().end(), entry) == residentTasks().end() &&
                std::string_view(TaskRoots::manager->getTaskName(task)) != "smpSaveDataUtility")
                left.push_back(task);
        }
        return left;
    }
    // What a test leaves running would go on into the next one: a part still
    // on its road, a screen or a box on its layout, a dimming, a save request
    // waiting on its list. Each such task ends as its own end would end it
    // (its destroy runs). An end may go on to the next part (a screen whose
    // layout is destroyed shifts on), whose new tasks end in the next round.
    // A save request ends through its list, cancelled, which frees its save
    // service. A run's floor load still on its thread ends before the run's
    // part does: the run's stop releases what the load works on.
    static void endLeftovers()
    {
        dunFloorLoadJoin();
        constexpr int kRounds = 16;
        int round = 0;
        for (std::vector<Task*> left = leftoverTasks(); !left.empty() && round < kRounds;
             left = leftoverTasks(), ++round)
            for (Task* task : left)
                TaskRoots::manager->killTask(task);
        EXPECT_LT(round, kRounds) << "the ends of the left tasks keep starting new ones";
        // A town whose layout and set-up went with the tasks: its visit ends too.
        testsupport::endTown();
        if (smpIsBusy()) {
            testsupport::ScriptedFileList::answers = {-2};
            EXPECT_TRUE(framesUntil([] { return !smpIsBusy(); })) << "the save request never ended";
        }
        frame(); // the ended tasks' records are freed
    }

    // A load list left open holds the save service: no other request starts
    // until the list is cancelled.
    static bool holdSaveService()
    {
        testsupport::ScriptedFileList::reset({});
        return smpSaveDataUtility(3, 0, 0);
    }
    static bool releaseSaveService()
    {
        testsupport::ScriptedFileList::answers = {-2};
        return framesUntil([] { return smpIsFinished() && !smpIsBusy(); });
    }

    // 340 item definitions of plain items (kind 4).
    static bool loadPlainItems()
    {
        std::vector<testsupport::ItemDefinitionFields> items(340);
        for (auto& item : items)
            item.kind = 4;
        const std::vector<std::uint8_t> definitions = testsupport::itemDefinitionFile(items);
        return itemLoadDefinitions(definitions.data(), static_cast<std::int32_t>(definitions.size()));
    }

    // Shifts to the part and runs frames until the current part is another.
    static bool runPartUntilShift(int part)
    {
        partShift(part, 0, nullptr);
        return framesUntil([part] { return partGetCurrent() != part; });
    }

    // The pointer brought onto the point, then clicked there.
    static void clickAt(float x, float y)
    {
        pointTo(x, y);
        click(x, y);
    }
    // A click in the middle of a screen's rectangle {x, y, width, height}.
    static void clickArrow(const std::int32_t* rect)
    {
        clickAt(static_cast<float>(rect[0] + rect[2] / 2), static_cast<float>(rect[1] + rect[3] / 2));
    }

    // Waits for the question box to show, then answers it (yes: left first).
    static bool answer(bool yes)
    {
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }))
            return false;
        frame();
        if (yes)
            press({kUsageLeft});
        press({kUsageReturn});
        return framesUntil([] { return VxMessageBoxGetWork() == nullptr; });
    }
    // The open box's text, "" when none is open yet (waits for one).
    static std::string boxText()
    {
        if (!framesUntil([] { return VxMessageBoxGetWork() != nullptr; }))
            return "";
        return VxMessageBoxGetWork()->message;
    }
};

} // namespace roadgame
