// The gacha in the booted game, opened from the town's rest list: the
// number-of-draws window (a choice above the tickets refused, five decided),
// then five draws from the master data's prize table in fast mode, each
// through the guide and the prize popup with its picture and stored in the
// storage; and a cancelled window that takes no ticket.
#include "TownGame.h"

#include <algorithm>

#include "FrameCapture.h"

#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/MasterTable.h"
#include "GameLayer/town/GachaPopups.h"
#include "GameLayer/town/GachaTable.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ItemTableWriter.h"

using namespace towngame;

namespace {

constexpr const char* kGachaFolder = "GameLayer/town/frame";
constexpr int kGachaTolerance = 16;
constexpr int kSkipOption = 4;

// Charm 1 (rarity 0, bound 50), bell 2 (rarity 1, to 80) and crown 3 (rarity
// 2, to 100) from the master data's row 25.
class GachaScreen : public TownTest {
protected:
    void SetUp() override
    {
        TownTest::SetUp();
        std::vector<ItemDefinitionFields> definitions(4);
        definitions[1] = {.name = "charm", .text = "<charm>", .kind = 4};
        definitions[2] = {.name = "bell", .text = "<bell>", .kind = 4};
        definitions[3] = {.name = "crown", .text = "<crown>", .kind = 4};
        definitions_ = itemDefinitionFile(definitions);
        ASSERT_TRUE(itemLoadDefinitions(definitions_.data(), static_cast<std::int32_t>(definitions_.size())));
        prizes_ = gachaPrizeFile({{.item = 1, .bound = 50}, {.item = 2, .bound = 80, .rarity = 1},
                                  {.item = 3, .bound = 100, .rarity = 2}});
        ASSERT_TRUE(masterTableGetHandler(25)(prizes_.data(), static_cast<std::int32_t>(prizes_.size())));
        itemGetStorage()->Clear();
    }
    void TearDown() override
    {
        progSetOption(kSkipOption, 0);
        gachaResetTable();
        itemGetStorage()->Clear();
        itemResetTables();
        runSetTownStock(0);
        TownTest::TearDown();
    }
    static ::testing::AssertionResult picture(const char* name)
    {
        return framecapture::nextFrameMatches([] { frame(); }, kGachaFolder, name, kGachaTolerance);
    }
    static bool played(std::int32_t sound)
    {
        return std::find(sounds().begin(), sounds().end(), sound) != sounds().end();
    }
    // The rest list's gacha entry; true once the select window takes input.
    static ::testing::AssertionResult openSelectWindow()
    {
        if (!enterTown())
            return ::testing::AssertionFailure() << "no town";
        chooseMainEntry(1);
        if (!untilTownState(kTownStateRestList))
            return ::testing::AssertionFailure() << "no rest list";
        frame();
        const MenuCursor& cursor = town()->lists[kTownListRest].cursor;
        for (int i = 0; i < 8 && cursor.top + cursor.row != 4; ++i)
            press({kUsageRight});
        if (cursor.top + cursor.row != 4)
            return ::testing::AssertionFailure() << "the rest list's cursor stayed on " << cursor.top + cursor.row;
        press({kUsageReturn});
        if (!framesUntil([] {
                const GachaSelectWork* window = gachaSelectGetWork();
                return window != nullptr && window->layout != nullptr && !popupAnimIsBusy(&window->anim) &&
                       tiGetLayoutState(window->layout) == kTiLayoutOpen;
            }))
            return ::testing::AssertionFailure() << "no select window";
        frame();
        return ::testing::AssertionSuccess();
    }
    static int stored()
    {
        int total = 0;
        for (std::uint16_t id = 1; id <= 3; ++id) {
            const int at = itemGetStorage()->FindById(id);
            total += at >= 0 ? itemGetStorage()->GetCount(at) : 0;
        }
        return total;
    }
    std::vector<std::uint8_t> definitions_, prizes_;
};

TEST_F(GachaScreen, DrawsFiveInFastModeThroughTheGuideAndThePrize)
{
    progSetOption(kSkipOption, 1);
    runSetTownStock(5); // the most the run holds (tuning 230)
    ASSERT_TRUE(openSelectWindow());
    EXPECT_EQ(gachaSelectGetWork()->available, 5);

    // Ten is more than five tickets: refused, the window stays.
    press({kUsageDown});
    press({kUsageDown});
    sounds().clear();
    press({kUsageReturn});
    EXPECT_TRUE(played(6));
    ASSERT_NE(gachaSelectGetWork(), nullptr);
    EXPECT_EQ(gachaSelectWindowGetResult(), kGachaSelectOpen);

    press({kUsageUp});
    EXPECT_TRUE(picture("gacha_select"));
    press({kUsageReturn});
    ASSERT_TRUE(untilTownState(kTownStateGachaDraws));
    EXPECT_EQ(gachaSelectWindowGetResult(), kGachaSelectDecided);
    EXPECT_EQ(gachaSelectWindowGetCount(), 5);
    EXPECT_EQ(runGetTownStock(), 0);
    EXPECT_EQ(town()->activity.draws, 5);

    // The guide once the base animation lets it come; decide answers it.
    ASSERT_TRUE(slowFramesUntil([] { return gachaGuideGetWork() != nullptr && gachaGuideGetWork()->layout != nullptr; }));
    frames(2);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return gachaGuideGetWork() == nullptr; })) << "the guide closes when asked";

    // The first prize after the rarity animation: its popup and picture.
    ASSERT_TRUE(slowFramesUntil([] { return gachaItemGetWork() != nullptr && gachaItemGetWork()->layout != nullptr; }));
    EXPECT_NE(gachaGetPicture(), nullptr);
    // Fast mode: the boxes before the last close by themselves; the last waits.
    ASSERT_TRUE(slowFramesUntil([] { return town()->activity.drawsDone == 4 && town()->activity.revealed != 0; }));
    ASSERT_TRUE(framesUntil([] { return gachaItemGetWork() != nullptr && gachaItemGetWork()->layout != nullptr &&
                                        !popupAnimIsBusy(&gachaItemGetWork()->anim); }));
    frames(3);
    EXPECT_EQ(stored(), 5) << "every prize in the storage";
    const std::uint16_t last = gachaGetDrawnItem();
    ASSERT_GE(last, 1);
    ASSERT_LE(last, 3);
    EXPECT_EQ(systemBoxText(), "<579 " + std::string(itemGetDefinition(last).GetName()) + ">");
    EXPECT_EQ(gachaItemGetWork()->item, last);
    // The prize's picture is in and the box naming it has come up over it.
    ASSERT_TRUE(framesUntil([] {
        const SystemMessageBoxWork* box = systemMessageBoxGetWork();
        return gptTextureIsDrawable(gachaGetPicture()) && box != nullptr && box->layout != nullptr;
    }));
    frame();
    ASSERT_TRUE(framesUntil([] {
        const SystemMessageBoxWork* box = systemMessageBoxGetWork();
        return box != nullptr && box->layoutBusy == 0 && box->anim.playing == 0;
    }));
    EXPECT_TRUE(picture("gacha_prize"));
    confirmSystemBox();
    ASSERT_TRUE(untilTownState(kTownStateRestList));
    EXPECT_EQ(gachaItemGetWork(), nullptr) << "the prize closes with its box";
    EXPECT_EQ(gachaGetPicture(), nullptr) << "and gives its picture back";
}

TEST_F(GachaScreen, ACancelledWindowTakesNoTicket)
{
    runSetTownStock(4);
    ASSERT_TRUE(openSelectWindow());
    press({kUsageBackspace});
    ASSERT_TRUE(untilTownState(kTownStateRestList));
    EXPECT_EQ(gachaSelectWindowGetResult(), kGachaSelectCancelled);
    EXPECT_EQ(gachaSelectGetWork(), nullptr);
    EXPECT_EQ(runGetTownStock(), 4);
    EXPECT_EQ(stored(), 0);
}

} // namespace
