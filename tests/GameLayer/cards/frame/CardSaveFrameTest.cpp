// The card layer's system check (part 4) and its save and load parts (48,
// 49) in the booted game's frame loop, on the memory card over the game's
// storage folder, with a scripted save list.
#include "BootedGame.h"
#include "CardGame.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "GameLayer/cards/VxWorldMapZoom.h"
#include "GameLayer/cards/battle/SavePart.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/system/MemoryCard.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseAreas.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/WaitLimit.h"
#include "support/ReportCapture.h"
#include "support/ScriptedFileList.h"

using namespace bootedgame;

namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedFileList;

// The callers of the save and load parts: enterable ids whose entries these
// tests take away, so a return to them starts nothing that would run on
// into the next tests. At the end the facilities are given back and the
// part stack is as it was, so no later return lands in one of them.
constexpr std::int32_t kPartGym = 35;
constexpr std::int32_t kPartNetRoom = 36;

class CardSaveFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ScriptedFileList::reset({});
        SaveDataHooks hooks = ScriptedFileList::hooks();
        saveDataSetHooks(&hooks);
        frames(2);
        ASSERT_TRUE(framesUntil([] { return mcGetWork() != nullptr && mcGetWork()->service == nullptr; }));
        for (const auto& entry : fs::directory_iterator(storage()))
            if (entry.path().filename().string().rfind("Card", 0) == 0)
                fs::remove(entry.path());
        partShiftEffectReset();
        stackBefore_ = *dbGetPartState();
        partRegisterEntry(kPartGym, nullptr);
        partRegisterEntry(kPartNetRoom, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(framesUntil([] { return scSystemCheckGetWork() == nullptr && savePartGetWork() == nullptr; }));
        EXPECT_EQ(partShiftEffectGetWork()->flags & kPartShiftFlagIndicator, 0u) << "the save indicator stays up";
        partShiftEffectReset();
        frames(2);
        // A check given up leaves the area marked not loaded; the next test
        // starts from a game that has its system data.
        mcSetSystemDataCurrent();
        *dbGetPartState() = stackBefore_;
        vxRegisterFacilityParts();
    }
    PartStack stackBefore_{};
    static fs::path storage() { return game().dir / "storage"; }
    // A "CardSaveData" slot holding the given game area.
    static void writeCardSave(int slot, const SaveDataGame& area)
    {
        std::vector<std::uint8_t> bytes(sizeof area);
        std::memcpy(bytes.data(), &area, sizeof area);
        SaveSlotBlock block{};
        for (const StorageFile& file : saveSlotFiles(kCardSaveDataName, slot, block, bytes))
            writeFile(storage() / file.name, file.bytes);
    }
    static void setStack(std::initializer_list<std::uint8_t> parts)
    {
        PartStack* stack = dbGetPartState();
        std::memset(stack->stack, 0, sizeof stack->stack);
        std::copy(parts.begin(), parts.end(), stack->stack);
        stack->depth = static_cast<std::uint16_t>(parts.size() - 1);
    }
    static const char* checkText()
    {
        const SystemCheckWork* w = scSystemCheckGetWork();
        return w != nullptr && w->box.window != nullptr ? w->box.window->mainItem.text : nullptr;
    }
};

// What the system check showed, frame by frame: its state and its text.
struct CheckFrame {
    std::int32_t state;
    std::string text;
};

std::vector<CheckFrame> runCheck(const std::function<void()>& frameFn, const std::function<const char*()>& text)
{
    std::vector<CheckFrame> seen;
    while (scSystemCheckGetWork() != nullptr && seen.size() < 2000) {
        const char* shown = text();
        seen.push_back({scSystemCheckState(), shown != nullptr ? shown : ""});
        frameFn();
    }
    return seen;
}

int framesIn(const std::vector<CheckFrame>& seen, std::int32_t state)
{
    int n = 0;
    for (const CheckFrame& f : seen)
        n += f.state == state ? 1 : 0;
    return n;
}

int framesShowing(const std::vector<CheckFrame>& seen, const std::string& text)
{
    int n = 0;
    for (const CheckFrame& f : seen)
        n += f.text == text ? 1 : 0;
    return n;
}

} // namespace

TEST_F(CardSaveFrame, TheSystemCheckLoadsTheSystemDataWhenThereIsSomeAndGoesOnToTheLogos)
{
    game(); // the texts: 189-191 of the system string table
    const std::string looking = dbGetStrSystem(kScTextLooking) != nullptr ? dbGetStrSystem(kScTextLooking) : "";
    const std::string loaded = dbGetStrSystem(kScTextLoaded) != nullptr ? dbGetStrSystem(kScTextLoaded) : "";
    ASSERT_FALSE(looking.empty());
    ASSERT_FALSE(loaded.empty());

    // No system data: text 189 for more than 16 frames, then on, with the area untouched.
    dbGetSaveDataSystem()->money = 4321;
    ASSERT_TRUE(partShift(kPartSystemCheck, 0, nullptr));
    std::vector<CheckFrame> seen = runCheck([] { frame(); }, checkText);
    EXPECT_GT(framesShowing(seen, looking), 16);
    EXPECT_EQ(framesShowing(seen, loaded), 0) << "nothing was loaded";
    EXPECT_EQ(framesIn(seen, 4), 0);
    EXPECT_EQ(dbGetSaveDataSystem()->money, 4321);
    EXPECT_FALSE(mcSystemDataNotLoaded()) << "nothing stored: the area is the one to keep";
    EXPECT_TRUE(framesUntil([] { return partGetCurrent() == kPartPreTitle; })) << "3, 5, 6 and on";

    // Saved system data is loaded back, and text 191 stays more than 16 frames.
    // Saved as the game saves it, by the autosave, which also takes its save indicator down again.
    ASSERT_TRUE(framesUntil([] { return mcAutoSaveSystemData() != kMcBusy; }));
    ASSERT_TRUE(fs::exists(storage() / "CardSystemData_0000.sav"));
    dbGetSaveDataSystem()->money = 1;
    ASSERT_TRUE(partShift(kPartSystemCheck, 0, nullptr));
    seen = runCheck([] { frame(); }, checkText);
    EXPECT_GT(framesShowing(seen, looking), 16);
    EXPECT_GT(framesShowing(seen, loaded), 16);
    EXPECT_EQ(dbGetSaveDataSystem()->money, 4321);
    EXPECT_FALSE(mcSystemDataNotLoaded());
    EXPECT_TRUE(framesUntil([] { return partGetCurrent() == kPartPreTitle; }));
}

TEST_F(CardSaveFrame, ASaveGoesIntoTheFirstFreeSlotAndReturnsToTheSavingPart)
{
    // Every case tests all 50 slots in the loop; the choice's table is also the unit test's.
    SaveDataGame other{};
    struct Case {
        std::vector<int> taken;
        std::uint32_t slot;
    };
    std::vector<int> first40, all50;
    for (int slot = 1; slot <= 50; ++slot) {
        if (slot <= 40)
            first40.push_back(slot);
        all50.push_back(slot);
    }
    const Case cases[] = {{{1, 2, 4}, 3}, {{}, 1}, {first40, 41}, {all50, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("saved into " + std::to_string(c.slot));
        for (int slot : c.taken)
            writeCardSave(slot, other);
        setStack({kPartPreTitle, kPartNetRoom});
        // The list stays open a few frames, then the player picks the slot offered.
        ScriptedFileList::reset({-1, -1, static_cast<int>(c.slot)});
        ASSERT_TRUE(partShift(kPartSave, 0, nullptr));
        std::vector<std::int32_t> phases;
        std::uint32_t offered = 0;
        ASSERT_TRUE(framesUntil([&] {
            phases.push_back(partShiftEffectGetWork()->phase);
            if (savePartState() == 12)
                offered = savePartGetWork()->slot;
            return savePartGetWork() == nullptr;
        }));
        EXPECT_EQ(offered, c.slot);
        EXPECT_EQ(mcGetWork()->file.slot, static_cast<std::int32_t>(c.slot));
        EXPECT_TRUE(fs::exists(storage() / ("CardSaveData_" + std::string(c.slot < 10 ? "000" : "00") +
                                            std::to_string(c.slot) + ".sav")));
        EXPECT_TRUE(fs::exists(storage() / "CardSystemData_0000.sav")) << "the system data first";
        EXPECT_NE(std::find(phases.begin(), phases.end(), kPartShiftCover), phases.end())
            << "part 48 covers the screen before it ends";
        EXPECT_EQ(partGetCurrent(), kPartNetRoom);
        EXPECT_EQ(dbGetPartState()->depth, 1);
        partShiftEffectReset();
        for (const auto& entry : fs::directory_iterator(storage()))
            if (entry.path().filename().string().rfind("CardSaveData", 0) == 0)
                fs::remove(entry.path());
    }
}

TEST_F(CardSaveFrame, ALoadResumesAtTheSavedPartAndACancelReturnsToTheCaller)
{
    // A save made from the card gym: its stack ends in the save part above it.
    SaveDataGame saved = *dbGetSaveDataGame();
    {
        PartStack* stack = reinterpret_cast<PartStack*>(reinterpret_cast<std::uint8_t*>(&saved) + kPartStackOffset);
        std::memset(stack, 0, sizeof *stack);
        stack->stack[0] = kPartPreTitle;
        stack->stack[1] = static_cast<std::uint8_t>(kPartGym);
        stack->stack[2] = static_cast<std::uint8_t>(kPartSave);
        stack->depth = 2;
    }
    saved.worldId = 3;
    writeCardSave(5, saved);

    for (bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "loaded");
        setStack({kPartPreTitle, kPartNetRoom});
        dbGetSaveDataGame()->worldId = 1;
        VxSetWorldMapZoom(0.9f);
        ScriptedFileList::reset(cancel ? std::vector<int>{-1, -2} : std::vector<int>{-1, 5});
        ASSERT_TRUE(partShift(kPartLoad, 0, nullptr));
        std::vector<std::int32_t> phases;
        ASSERT_TRUE(framesUntil([&] {
            phases.push_back(partShiftEffectGetWork()->phase);
            return savePartGetWork() == nullptr;
        }));
        EXPECT_EQ(std::count(phases.begin(), phases.end(), kPartShiftOff), static_cast<long>(phases.size()))
            << "part 49 plays no transition of its own";
        EXPECT_EQ(VxGetWorldMapZoom(), kVxWorldMapDefaultZoom);
        EXPECT_EQ(partGetCurrent(), cancel ? kPartNetRoom : kPartGym);
        EXPECT_EQ(dbGetSaveDataGame()->worldId, cancel ? 1 : 3);
        EXPECT_EQ(dbGetPartState()->depth, 1);
    }
}

TEST_F(CardSaveFrame, TheSystemCheckGivesUpAMemoryCardThatNeverTakesItsRequestAtTheWaitLimit)
{
    // A load list left open holds the memory card: every direct request is refused.
    ScriptedFileList::reset({});
    ASSERT_TRUE(mcLoadGameData());
    dbGetSaveDataSystem()->money = 2468;
    testsupport::ReportCapture report;
    ASSERT_TRUE(partShift(kPartSystemCheck, 0, nullptr));
    int frames = 0;
    while (scSystemCheckGetWork() != nullptr && frames < 2 * kWaitLimitFrames) {
        frame();
        ++frames;
    }
    EXPECT_EQ(scSystemCheckGetWork(), nullptr) << "still waiting after " << frames << " frames";
    EXPECT_GE(frames, kWaitLimitFrames);
    EXPECT_LE(frames, kWaitLimitFrames + 10);
    EXPECT_NE(report.text().find("scSystemCheckMain : memory card wait time out !!"), std::string::npos)
        << report.text();
    EXPECT_EQ(dbGetSaveDataSystem()->money, 2468) << "as a missing system data: the area stays";
    EXPECT_TRUE(mcSystemDataNotLoaded()) << "but whether data is stored is not known";

    // The list is cancelled; the road goes on to the logos and the pre-title part.
    ScriptedFileList::reset({-2});
    ASSERT_TRUE(framesUntil([] { return mcPollDialog() != kMcBusy; }));
    EXPECT_TRUE(framesUntil([] { return partGetCurrent() == kPartPreTitle; }));
}
