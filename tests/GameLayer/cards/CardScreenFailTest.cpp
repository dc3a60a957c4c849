// The card information and selection screens when their layout cannot be
// had: a load that cannot start (no task tree here) and a layout the loader
// reports gone without ever building it (event 5 with no layout) both end
// each screen at once with its cancel result, so no opener waits for ever.
#include <gtest/gtest.h>

#include "GameLayer/cards/CardGallery/CardGallery.h"
#include "GameLayer/cards/CardGallery/CardGalleryHelp.h"
#include "GameLayer/cards/Utility/VxAreaSelect.h"
#include "GameLayer/cards/Utility/VxSlotSelect.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

class CardScreenFail : public ::testing::Test {
protected:
    static void SetUpTestSuite() { GameMemory::init(); }
    // What the loader sends when the layout was never built.
    template <typename Record>
    static void neverBuilt(std::int32_t (*callback)(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*),
                           Record* record)
    {
        callback(nullptr, kTiEventDestroyed, nullptr, reinterpret_cast<std::intptr_t>(record), nullptr);
    }
};

TEST_F(CardScreenFail, DialogsAnswerTheirCancelResultWithoutALayout)
{
    VxSlotSelectRecord slot{};
    EXPECT_EQ(VxSlotSelectOpen(&slot, 0), nullptr);
    EXPECT_EQ(VxSlotSelectPoll(&slot), kSlotSelectCancelled);
    slot = VxSlotSelectRecord{};
    slot.header.result = kSlotSelectOpen;
    neverBuilt(SoltSelect_CallbackFunc, &slot);
    EXPECT_EQ(VxSlotSelectPoll(&slot), kSlotSelectCancelled);

    VxDeckSelectRecord deck{};
    VxDeckSelectOpen(&deck, 1, 0);
    EXPECT_EQ(VxLinkResult(&deck.header), kDeckSelectCancelled);
    deck = VxDeckSelectRecord{};
    neverBuilt(DeckSelect_CallbackFunc, &deck);
    EXPECT_EQ(VxLinkResult(&deck.header), kDeckSelectCancelled);

    VxAreaSelectRecord area{};
    VxAreaSelectOpen(&area, 0, -1);
    EXPECT_EQ(VxLinkResult(&area.header), kAreaSelectCancelled);
    area = VxAreaSelectRecord{};
    neverBuilt(AreaSelect_CallbackFunc, &area);
    EXPECT_EQ(VxLinkResult(&area.header), kAreaSelectCancelled);

    VxEnemySelectRecord enemy{};
    VxEnemySelectOpen(&enemy, 0, 1, 0);
    EXPECT_EQ(VxLinkResult(&enemy.header), kAreaSelectCancelled);
    enemy = VxEnemySelectRecord{};
    neverBuilt(EnemySelect_CallbackFunc, &enemy);
    EXPECT_EQ(VxLinkResult(&enemy.header), kAreaSelectCancelled);

    VxCardHelpRecord help{};
    EXPECT_EQ(VxCardHelpOpen(&help, kCardHelpBrowse, nullptr, nullptr), nullptr);
    EXPECT_EQ(VxCardHelpPoll(&help, nullptr), kCardHelpClosed);
    help = VxCardHelpRecord{};
    help.result = kCardHelpOpen;
    neverBuilt(CardGalleryHelp_CallbackFunc, &help);
    std::int32_t cursor = 7;
    EXPECT_EQ(VxCardHelpPoll(&help, &cursor), kCardHelpClosed);
    EXPECT_EQ(cursor, 0) << "no cursor was remembered";

    VxCardHelpMiniRecord mini{};
    EXPECT_EQ(VxCardHelpMiniOpen(&mini, 3), nullptr);
    EXPECT_EQ(mini.done, 1);
    mini = VxCardHelpMiniRecord{};
    neverBuilt(CardHelpMini_CallbackFunc, &mini);
    EXPECT_EQ(mini.done, 1);
}

TEST_F(CardScreenFail, TheGalleryCancelsAndAPartScreenLeavesNoWork)
{
    for (std::int32_t mode : {kGalleryOwned, kGalleryVoiceItem, kGalleryScratchItem}) {
        SCOPED_TRACE(mode);
        std::int32_t out = 5;
        EXPECT_EQ(CardGalleryMain(mode, &out, 0), nullptr);
        EXPECT_EQ(out, -1);
        EXPECT_EQ(CardGalleryPoll(), kGalleryCancelled);
        EXPECT_EQ(CardGalleryPoll(), 0) << "answered once";
    }
    // Browsing is a part screen: nothing is left for a poll.
    EXPECT_EQ(CardGalleryMain(kGalleryBrowse, nullptr, 0), nullptr);
    EXPECT_EQ(CardGalleryGetWork(), nullptr);
    EXPECT_EQ(CardGalleryPoll(), 0);
}

} // namespace
