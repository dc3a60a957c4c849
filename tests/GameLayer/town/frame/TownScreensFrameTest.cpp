// The town's screens as the player sees them (the presented frame against
// its expected picture) and the information popups on their layouts: the
// main menu on its second page, the training list with its supporters and
// its picture, the revenge roulette, the valley hut, the training result
// half-way through its count-up, and each popup; the popups' close rules and
// the skill popup's range grid.
#include "TownGame.h"

#include "FrameCapture.h"

#include <cstring>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/DevilInfo.h"
#include "GameLayer/chr/VxSkillInfo.h"
#include "GameLayer/item/ItemInfo.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/DataTables.h"
#include "GameLayer/town/TownInternal.h"
#include "GameLayer/town/ValleyHut.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "GameLayer/town/townAction/TownFeverAndRevenge.h"
#include "GameLayer/training/TrainingResult.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "support/ChrTableWriters.h"
#include "support/TownSupport.h"
#include "support/DataTableWriter.h"

using namespace towngame;

namespace {

constexpr const char* kFolder = "GameLayer/town/frame";
constexpr int kTolerance = 16;

// Shared base of the two fixtures below. It adds only the comparison with a stored picture, so the
// new game, the tuning values and the fixed random seed come from the town fixture's own SetUp.
class PictureTest : public TownTest {
protected:
    // The comparison is handed frame() as its way to advance, so what it judges is a frame run
    // after this call. State set just before the call is therefore in the picture without a frame
    // of its own.
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kFolder, name, kTolerance);
    }
};

class TownScreens : public PictureTest {};

TEST_F(TownScreens, TheMainMenuOnItsSecondPageWithTheCharacterTheGaugesAndOneCycleLeft)
{
    // SetUp has already put the cycle at 2, the day at 5 and the heart at 50. These lines replace
    // those values before the town is entered, so its menu has them from the start.
    progSetCycle(1); // "Cycle", singular
    progSetDay(3);
    chrGetPlayer()->SetStamina(80);
    chrGetPlayer()->SetHeart(60);
    getMoneyCounter()->Set(1234);
    chrGetPlayer()->SetCondition(2, 3);
    ASSERT_TRUE(enterTown());
    chooseMainEntry(9); // the system list, on the second page
    ASSERT_TRUE(untilTownState(kTownStateSystemList));
    // Going into an entry and back out leaves the menu standing on its second page. The cursor
    // position is top plus row, so with entry 9 still chosen a top of 2 means row 7.
    press({kUsageBackspace});
    ASSERT_TRUE(untilTownState(kTownStateMainMenu));
    EXPECT_EQ(town()->lists[kTownListMain].cursor.top, 2);
    frames(10); // the pictures load
    EXPECT_TRUE(picture("town_menu_page2"));
}

TEST_F(TownScreens, TheTrainingListShowsItsSupportersBonusMarksAndThePictureOfTheRow)
{
    // SetUp clears the flags of characters 2 to 10, so these four are the whole party and account
    // for the count of 4 below.
    for (int id : {3, 4, 6, 7})
        progSetCharaFlag(id, 1);
    // The shared tuning map is const, so a copy is changed and loaded over what SetUp loaded;
    // value 303 goes from 0 to 101. It has to happen before the town is entered, since the bonus
    // count is checked right after the entry.
    ASSERT_TRUE(loadTuningParams([] {
        std::map<int, float> values = townTuning();
        values[303] = 101.0f; // a bonus mark on every row with room
        return values;
    }()));
    ASSERT_TRUE(enterTown());
    EXPECT_EQ(town()->partyCount, 4);
    EXPECT_GT(town()->bonusCount, 0);
    chooseMainEntry(0);
    ASSERT_TRUE(untilTownState(kTownStateTrainingList));
    press({kUsageRight});
    press({kUsageRight});
    press({kUsageRight});
    // Gives the picture of the newly chosen row time to load; without the wait the comparison
    // could catch the list before its picture is there.
    frames(10);
    EXPECT_TRUE(picture("town_training_list"));
}

TEST_F(TownScreens, TheRevengeRouletteStoppedOnItsValue)
{
    // The notice has to be pending before the town is entered, and the entry must not skip the
    // day's start: with the skip the town would go to the main menu at once and never stop in the
    // notice state.
    growthGetState().SetNoticeKind(2);
    ASSERT_TRUE(enterTown(false, kTownStateFeverNotice));
    // The null test comes first because the notice's work may not exist on the early frames. The
    // later waits leave it out until the closing one, which waits for the work to be gone.
    ASSERT_TRUE(slowFramesUntil([] { return townFeverGetWork() != nullptr && townFeverGetWork()->infoReady; }));
    press({kUsageReturn});
    // Each press belongs to one stage: the first leaves the information, the second stops the
    // roulette and the third closes it. Waiting for the slot to be ready keeps the second press
    // from arriving too early.
    ASSERT_TRUE(slowFramesUntil([] { return townFeverGetWork()->slotReady != 0; }));
    frames(3);
    press({kUsageReturn});
    ASSERT_EQ(townFeverGetWork()->state, kFeverTarget);
    frames(2);
    // The value it stops on can be compared with a stored picture because SetUp seeds the random
    // numbers with 60 before each test.
    EXPECT_TRUE(picture("town_revenge_roulette"));
    press({kUsageReturn});
    EXPECT_TRUE(framesUntil([] { return townFeverGetWork() == nullptr; }));
}

TEST_F(TownScreens, TheValleyHutWithItsTripsToBuy)
{
    progSetFlag(379);
    growthGetState().SetHutCounter(45); // four trips of 10, more than tuning 340's three: "+"
    ASSERT_TRUE(enterTown());
    chooseMainEntry(2);
    // The work appears before the screen has settled, so the wait also asks for more than ten of
    // its own frames before the picture is taken.
    ASSERT_TRUE(framesUntil([] { return valleyHutGetWork() != nullptr && valleyHutGetWork()->frames > 10; }));
    EXPECT_TRUE(picture("town_valley_hut"));
    press({kUsageBackspace});
    // The state alone is not enough here: the town counts as back only once its layout exists
    // again as well.
    EXPECT_TRUE(framesUntil([] { return townGetLayout() != nullptr && townState() == kTownStateMainMenu; }));
    dunFloorLoadSetAbort(0);
}

TEST_F(TownScreens, TheTrainingResultHalfWayThroughItsCountUp)
{
    // The record lives on this test's stack and the screen reports its end through the link inside
    // it. The test must therefore not return before the link reads done, which is what the loop
    // and the last wait are for.
    TrainingResultRecord record{};
    screenLinkPrepare(&record.link, nullptr);
    const std::int32_t gains[6] = {12, 3, 0, 7, 5, 1};
    std::memcpy(record.gains, gains, sizeof gains);
    record.omoiGain = 30;
    record.supporterIds[0] = 3;
    record.supporterIds[3] = 1;
    record.hutGain = 1;
    record.outcome = 2;
    ASSERT_TRUE(trainingResultOpen(&record));
    // The counters keep moving, so the wait is for exactly frame 20. By then the gain of 12 has
    // counted to 3 while the gain of 3 is complete, which puts a running and a finished counter in
    // one picture.
    ASSERT_TRUE(framesUntil([] { return trainingResultGetWork()->frames == 20; }));
    EXPECT_EQ(trainingResultGetWork()->shown[0], 3) << "one a fifth frame: frames 5, 10 and 15";
    EXPECT_EQ(trainingResultGetWork()->shown[1], 3);
    EXPECT_TRUE(picture("town_training_result"));
    // The number of presses is left open, since one may only hurry the count-up along. The loop
    // ends when the link is done or the screen's work is gone, and the wait after it covers a link
    // that is marked later than that.
    while (record.link.done == 0 && trainingResultGetWork() != nullptr)
        press({kUsageReturn});
    EXPECT_TRUE(framesUntil([&] { return record.link.done == 1; }));
}

// ---- the information popups --------------------------------------------------------------------------

constexpr std::uint16_t kRing = 1, kHerb = 2, kSlash = 1, kGuard = 2;

// Puts small item, skill and range tables in place of the game's, so that each popup's content is
// known in full. The popups are opened directly through their own functions, without entering the
// town.
class InfoPopups : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        // Ids index the table directly: three records leave 0 blank and make 1 and 2 usable. The
        // kind decides which popup itemInfo shows, 24 giving the accessory's and 21 the item's.
        std::vector<ItemDefinitionFields> items(3);
        items[kRing].name = "ring";
        items[kRing].kind = 24;
        items[kRing].text = "a ring of the neck";
        items[kRing].atk = 12;
        items[kRing].spd = 3;
        items[kHerb].name = "herb";
        items[kHerb].kind = 21;
        items[kHerb].text = "a present";
        const std::vector<std::uint8_t> definitions = itemDefinitionFile(items);
        ASSERT_TRUE(itemLoadDefinitions(definitions.data(), static_cast<std::int32_t>(definitions.size())));
        ring_.InitFromId(kRing);
        herb_.InitFromId(kHerb);
        // Skills: 1 active (area reaching column 10), 2 passive.
        skills_.assign(3 * SkillRecord::kSize, 0);
        auto skill = [&](int id) { return skills_.data() + id * SkillRecord::kSize; };
        // Only the letters are copied, without a terminator. The zero fill above supplies it, here
        // as well as for the description and the second name.
        std::memcpy(skill(kSlash), "slash", 5);
        // Byte 165 separates the kinds: 2 for the active skill and 1 for the passive one. Record 0
        // keeps its zero there and so belongs to neither, which the last part of the skill popup
        // test relies on.
        skill(kSlash)[165] = 2;
        skill(kSlash)[160] = 3;
        skill(kSlash)[167] = 2;
        skill(kSlash)[168] = 1;
        skill(kSlash)[184] = 2;
        std::memcpy(skill(kSlash) + 360, "3 cells, 50%%", 13);
        std::memcpy(skill(kGuard), "guard", 5);
        skill(kGuard)[165] = 1;
        ASSERT_TRUE(skillTable().Load(skills_.data(), skills_.size()));
        const std::uint32_t stride = 8;
        // Builds one group of five identical lines, eight cells each, with 9999 pairs in the
        // places left over. Two given cells thus become two cells and six fillers per line, 40
        // cells in all. Cells past the eighth would be dropped, since the loop stops at the
        // stride.
        auto row = [stride](std::vector<std::pair<std::int16_t, std::int16_t>> cells) {
            DataTableGroup group{stride, stride, {}};
            for (int line = 0; line < 5; ++line)
                for (std::uint32_t c = 0; c < stride; ++c)
                    group.cells.push_back(c < cells.size() ? cells[c] : std::pair<std::int16_t, std::int16_t>{9999, 9999});
            return group;
        };
        // The second table's last group has the cell at offset 10 that makes the skill popup shift
        // its grid; its first group holds nothing but fillers.
        regData_ = regDataCollection(
            {dataTableFile({}), dataTableFile({row({}), row({{0, -1}, {0, -2}}), row({{0, 0}, {10, 0}, {5, -1}})})});
        ASSERT_TRUE(dataTablesLoadRegData(regData_.data(), static_cast<std::int32_t>(regData_.size())));
    }
    // Empties the skill table while the bytes it was loaded from still exist. The size of 0 is
    // what empties it; the static byte only provides a valid address to pass along.
    void TearDown() override
    {
        static const std::uint8_t none = 0;
        skillTable().Load(&none, 0);
        PictureTest::TearDown();
    }
    // A handle's layout is null while it loads and is then not open at once, so both are tested on
    // each frame, the pointer first. The result is false if the wait runs out.
    static bool layoutOpen(const TI_LOAD_HANDLE* handle)
    {
        return framesUntil([handle] { return handle->layout != nullptr && tiGetLayoutState(handle->layout) == kTiLayoutOpen; });
    }
    // The skill popup keeps no handle: its layout's load task carries the
    // popup's work as the layout's user value.
    static bool skillPopupOpen()
    {
        // Searches the children of the work root again on every frame, because the load task may
        // not be there yet. The first task that carries the popup's work decides the answer;
        // without one the wait goes on.
        return framesUntil([] {
            TaskManager* manager = TaskRoots::manager;
            for (int i = 0; i < manager->getChildCount(TaskRoots::work); ++i)
                if (const TI_LOAD_HANDLE* handle = testsupport::layoutLoadOf(manager->getChild(TaskRoots::work, i),
                                                                             VxSkillInfoGetWork()))
                    return handle->layout != nullptr && tiGetLayoutState(handle->layout) == kTiLayoutOpen;
            return false;
        });
    }
    static void rightPress()
    {
        pointTo(960, 540);
        frames(4); // the pointer is seen in the window
        int x = 0, y = 0;
        // The mouse event takes window coordinates, so the screen position is converted first.
        // Press and release get a frame each: in a single frame the press could go unseen, and
        // without the release the button would stay down for what follows.
        toWindow(960, 540, &x, &y);
        platform::injectMouseButton(platform::kMouseRight, true, x, y);
        frame();
        platform::injectMouseButton(platform::kMouseRight, false, x, y);
        frame();
    }
    // The popups are given the addresses of these records, so they are members that last as long
    // as the test does.
    ItemRecord ring_, herb_;
    std::vector<std::uint8_t> skills_;
    std::vector<std::uint8_t> regData_;
};

TEST_F(InfoPopups, TheAccessoryPopupClosesOnCancelAloneTheItemPopupAlsoOnARightPress)
{
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    TI_LOAD_HANDLE* handle = itemInfo(&link, &ring_);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(itemInfo(&link, &ring_), nullptr) << "the link is open";
    ASSERT_TRUE(layoutOpen(handle));
    frame();
    EXPECT_TRUE(picture("popup_accessory"));
    rightPress();
    // A close would need some frames to show, so the link is checked only after five more;
    // checking at once could pass even if the press had been taken.
    frames(5);
    EXPECT_EQ(link.open, 1) << "the accessory popup does not close on a right press";
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([&] { return link.done == 1; }));
    EXPECT_EQ(link.open, 0);

    // Prepares the link for its second use. If it still read done from the first popup, the wait
    // at the end would be met at once and prove nothing.
    screenLinkPrepare(&link, nullptr);
    handle = itemInfo(&link, &herb_);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(layoutOpen(handle));
    frame();
    EXPECT_TRUE(picture("popup_item"));
    rightPress();
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; })) << "the item popup closes on a right press";
}

TEST_F(InfoPopups, TheCompanionPopupShowsItsRecord)
{
    std::vector<SupRecordFields> fields(4);
    fields[3].hp = 120;
    fields[3].atk = 33;
    fields[3].spd = 7;
    fields[3].capacityCost = 5;
    std::vector<std::uint8_t> records = supRecords(fields);
    const std::string description = "a companion of the fixtures";
    // The description goes straight into the bytes of record 3. Records are 232 bytes long with
    // the text at 88, so it starts at 3 x 232 + 88 = 784, and it has to be there before the table
    // is loaded.
    std::memcpy(records.data() + 3 * 232 + 88, description.data(), description.size());
    ASSERT_TRUE(chrLoadSupRecords(records.data(), records.size()));
    ScreenLink link{};
    screenLinkPrepare(&link, nullptr);
    TI_LOAD_HANDLE* handle = devilInfoOpen(&link, 3);
    ASSERT_NE(handle, nullptr);
    ASSERT_TRUE(layoutOpen(handle));
    frame();
    EXPECT_TRUE(picture("popup_companion"));
    rightPress();
    EXPECT_TRUE(framesUntil([&] { return link.done == 1; }));
}

TEST_F(InfoPopups, TheSkillPopupDrawsTheRangeGridAndReadsClosedAfterItsClose)
{
    // The low 16 bits hold the skill id and 1234 sits in the high 16, so the argument is 80871425
    // and still opens skill 1.
    ASSERT_EQ(VxSkillInfoOpen(kSlash | 1234u << 16, 0), 1);
    EXPECT_EQ(VxSkillInfoState(), kVxSkillInfoOpen);
    EXPECT_EQ(VxSkillInfoOpen(kGuard, 0), 0) << "one at a time";
    VxSkillInfoWork* work = VxSkillInfoGetWork();
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(framesUntil([&] { return work->gridList != nullptr; }));
    // The area reaches column offset 10: the user's cell moves to column 4.
    bool user = false;
    // The flag guards against an empty pass: if no cell were the user's, the checks inside the
    // loop would not run and only the expectation after it would fail.
    for (int i = 0; i < work->grid.count; ++i)
        if (work->grid.cells[i].kind == kSkillGridUser) {
            user = true;
            EXPECT_EQ(work->grid.cells[i].column, 4);
            EXPECT_EQ(work->grid.cells[i].row, 7);
        }
    EXPECT_TRUE(user);
    ASSERT_TRUE(skillPopupOpen());
    frames(5);
    EXPECT_TRUE(picture("popup_skill_active"));
    press({kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxSkillInfoState() == kVxSkillInfoClosed; }));
    EXPECT_EQ(VxSkillInfoGetWork(), nullptr);

    // Opening is possible again because the first popup is closed. Its work pointer from above is
    // no longer valid here, so the state is read through the functions only.
    ASSERT_EQ(VxSkillInfoOpen(kGuard, 0), 1);
    ASSERT_TRUE(skillPopupOpen());
    frames(5);
    EXPECT_TRUE(picture("popup_skill_passive"));
    rightPress();
    EXPECT_TRUE(framesUntil([] { return VxSkillInfoState() == kVxSkillInfoClosed; }));

    // A skill of neither kind shows nothing and reads closed at once.
    EXPECT_EQ(VxSkillInfoOpen(0, 0), 1);
    EXPECT_EQ(VxSkillInfoState(), kVxSkillInfoClosed);
    EXPECT_EQ(VxSkillInfoGetWork(), nullptr);
}

} // namespace
