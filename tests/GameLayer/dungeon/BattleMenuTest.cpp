// The battle menu's ring on its layout made in memory: the entries its slots
// show, the prologue lock, the entries that close the menu with a request,
// the screens it opens and comes back from, and a menu that cannot load.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/BattleMenu.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/mainMenu/Option.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "support/HudLayouts.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/PresentationRecorder.h"

using namespace testsupport;
using ::testing::ElementsAre;

namespace {

TEST(BattleMenuRing, SlotsShowTheEntriesAroundTheCursor)
{
    struct Case {
        int cursor, shift;
        std::vector<int> entries; // slots 1 to 8
    } const cases[] = {
        {2, 0, {2, 1, 3, 0, 4, 6, 5, 5}},
        {2, 1, {3, 2, 4, 1, 5, 0, 6, 5}},  // toward the next entry; slot 8 keeps its offset
        {2, -1, {1, 0, 2, 6, 3, 5, 4, 5}},
        {0, 0, {0, 6, 1, 5, 2, 4, 3, 3}},  // wrapping at both ends
        {6, 0, {6, 5, 0, 4, 1, 3, 2, 2}},
    };
    for (const Case& c : cases)
        for (int slot = 1; slot <= kBattleMenuSlots; ++slot)
            EXPECT_EQ(battleMenuSlotEntry(c.cursor, slot, c.shift), c.entries[slot - 1])
                << "cursor " << c.cursor << " shift " << c.shift << " slot " << slot;
}

TEST(BattleMenuRing, EntryPatterns)
{
    progClearFlag(97);
    EXPECT_THAT((std::vector<int>{battleMenuEntryPattern(0), battleMenuEntryPattern(1), battleMenuEntryPattern(2),
                                  battleMenuEntryPattern(3), battleMenuEntryPattern(4), battleMenuEntryPattern(5),
                                  battleMenuEntryPattern(6)}),
                ElementsAre(4, 5, 0, 1, 2, 3, 6));
    progSetFlag(97); // leaving is no longer offered
    EXPECT_EQ(battleMenuEntryPattern(kBattleMenuLeave), 7);
    progClearFlag(97);
}

class BattleMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dunMenuRequestClear();
        battleMenuClearClosedFlag();
        progClearFlag(0);
        progClearFlag(97);
        runSetDungeonKind(2);
        TaskRoots::init();
        ASSERT_GE(VxPad_Init(2), 0);
        mouseStateGet() = MouseState{};
        shown_ = std::make_unique<PresentationRecorder>();
    }
    void TearDown() override
    {
        menu_.reset();
        shown_.reset();
        VxPad_Term();
        setControlScheme(0);
        progClearFlag(0);
        progClearFlag(97);
        runSetDungeonKind(0);
        ASSERT_EQ(battleMenuWork(), nullptr) << "a test left its menu open";
    }

    // Opens the menu for the link and builds its layout.
    BattleMenuWork& open()
    {
        screenLinkPrepare(&link_, nullptr);
        BattleMenuWork* work = cockpitMenuOpen(&link_);
        EXPECT_NE(work, nullptr);
        build();
        return *work;
    }
    void build() { menu_ = std::make_unique<LayoutOnWork>(battleMenuLayoutPlan(), battleMenuLayoutCallback, battleMenuWork()); }
    void close() { menu_.reset(); }
    void frame(std::uint32_t triggered = 0) const
    {
        VxPad_Get(0)->triggered = triggered;
        tiLayoutUpdate(menu_->layout);
        tiLayoutAdvance(menu_->layout);
        VxPad_Get(0)->triggered = 0;
    }
    TiPart* slot(int k) const
    {
        return tiFindPart(tiFindLayoutPart(menu_->layout, "menu_list"), std::to_string(k).c_str());
    }

    ScreenLink link_{};
    std::unique_ptr<LayoutOnWork> menu_;
    std::unique_ptr<PresentationRecorder> shown_;
};

TEST_F(BattleMenuTest, TheRingStartsOnStatusAndTurnsBothWays)
{
    BattleMenuWork& work = open();
    EXPECT_EQ(link_.open, 1);
    EXPECT_EQ(cockpitMenuOpen(&link_), nullptr); // busy: refused
    frame();
    EXPECT_EQ(work.cursor.row, kBattleMenuStatus);
    EXPECT_EQ(partPatterns(slot(1)), 1u << 0); // status
    EXPECT_EQ(partPatterns(slot(2)), 1u << 5); // help
    EXPECT_EQ(partPatterns(tiFindLayoutPart(menu_->layout, "corsol_light")), 1u << 0);

    frame(0x8); // to the next entry: the backward animation
    EXPECT_EQ(work.cursor.row, kBattleMenuSkills);
    EXPECT_EQ(work.rotateRequest, kBattleMenuRotateBackward);
    frame(); // the rotation starts
    EXPECT_EQ(work.rotating, kBattleMenuRotateBackward);
    frame(); // drawn while rotating: the entries shifted toward the next one; then it ends
    EXPECT_EQ(partPatterns(slot(1)), 1u << 2); // items
    EXPECT_EQ(work.rotating, kBattleMenuRotateNone); // nothing animates in this layout
    frame();
    EXPECT_EQ(partPatterns(slot(1)), 1u << 1); // skills
    for (int i = 0; i < 4; ++i)
        frame(0x4);
    EXPECT_EQ(work.cursor.row, 6); // 3 back past 0 to the give-up entry
    EXPECT_THAT(shown_->lines(), ElementsAre("se 2", "se 2", "se 2", "se 2", "se 2"));

    frame(vxPadCancelMask);
    EXPECT_TRUE(battleMenuClosedFlag());
    frame();
    close();
    EXPECT_EQ(link_.open, 0);
    EXPECT_EQ(link_.done, 1);
    battleMenuClearClosedFlag();
}

TEST_F(BattleMenuTest, EntriesThatCloseTheMenuWithARequest)
{
    struct Case {
        int entry;
        std::uint8_t DunMenuRequest::*request;
        int mapModelKind; // -1: left alone
    } const cases[] = {
        {kBattleMenuSkills, &DunMenuRequest::skillListRequested, 0},
        {kBattleMenuLeave, &DunMenuRequest::leaveRequested, 0},
        {kBattleMenuGiveUp, &DunMenuRequest::giveUpRequested, -1},
    };
    for (const Case& c : cases) {
        dunMenuRequestClear();
        mapMdlSetKind(-1);
        BattleMenuWork& work = open();
        frame();
        work.cursor.row = c.entry;
        shown_->clear();
        frame(vxPadDecideMask);
        frame();
        EXPECT_EQ(dunMenuRequest().*c.request, 1) << c.entry;
        EXPECT_TRUE(battleMenuClosedFlag()) << c.entry;
        EXPECT_EQ(mapMdlGetKind(), c.mapModelKind) << c.entry;
        EXPECT_THAT(shown_->lines(), ElementsAre("se 1"));
        frame();
        close();
        EXPECT_EQ(link_.done, 1) << c.entry;
        battleMenuClearClosedFlag();
    }
}

TEST_F(BattleMenuTest, LeavingIsRefusedOnceFlag97IsSet)
{
    // Kind 1 with the omoi broken and flag 314: the menu's first frame sets flag 97.
    runSetDungeonKind(1);
    progSetFlag(314);
    chrGetPlayer()->SetOmoiBroken(1);
    BattleMenuWork& work = open();
    frame();
    EXPECT_NE(progTestFlag(97), 0);
    work.cursor.row = kBattleMenuLeave;
    shown_->clear();
    frame(vxPadDecideMask);
    EXPECT_EQ(work.subState, kBattleMenuMain);
    EXPECT_THAT(shown_->lines(), ElementsAre("se 3"));
    EXPECT_EQ(dunMenuRequest().leaveRequested, 0);
    frame(vxPadCancelMask);
    frame();
    close();
    battleMenuClearClosedFlag();
    chrGetPlayer()->SetOmoiBroken(0);
    progClearFlag(314);
}

TEST_F(BattleMenuTest, PrologueOpensOnlyOptionsAndHelp)
{
    progSetFlag(0);
    BattleMenuWork& work = open();
    frame();
    EXPECT_EQ(work.cursor.row, kBattleMenuHelp);
    // Slot 1 shows help in white, its neighbours options and status: status is grey.
    EXPECT_FLOAT_EQ(tiGetPartColorR(slot(1)), 1.0f);
    EXPECT_FLOAT_EQ(tiGetPartColorR(slot(2)), 1.0f);
    EXPECT_FLOAT_EQ(tiGetPartColorR(slot(3)), 0.5f);

    for (int entry : {kBattleMenuStatus, kBattleMenuSkills, kBattleMenuItems, kBattleMenuLeave, kBattleMenuGiveUp}) {
        work.cursor.row = entry;
        shown_->clear();
        frame(vxPadDecideMask);
        EXPECT_EQ(work.subState, kBattleMenuMain) << entry;
        EXPECT_THAT(shown_->lines(), ElementsAre("se 3")) << entry;
    }

    // Options asks for the options screen, whose layout cannot load without
    // the file layer here: refused, the link reads done and the menu stays.
    work.cursor.row = kBattleMenuOptions;
    frame(vxPadDecideMask);
    frame();
    EXPECT_EQ(optionGetWork(), nullptr);
    EXPECT_EQ(work.options.done, 1);
    EXPECT_EQ(work.subState, kBattleMenuMain);

    // Help asks for the help list over the battle background, whose layout
    // cannot load here either: refused the same way.
    work.cursor.row = kBattleMenuHelp;
    frame(vxPadDecideMask);
    frame();
    EXPECT_EQ(gamehelpGetWork(), nullptr);
    EXPECT_EQ(work.help.done, 1);
    EXPECT_EQ(work.subState, kBattleMenuMain);
    EXPECT_EQ(work.cursor.row, kBattleMenuHelp);
    frame(vxPadCancelMask);
    frame();
    close();
    EXPECT_EQ(battleMenuWork(), nullptr);
    battleMenuClearClosedFlag();
}

// The item screen's layout cannot load here (no file layer): the menu stays
// open on its entry.
TEST_F(BattleMenuTest, AScreenThatCannotOpenLeavesTheMenuOnItsEntry)
{
    BattleMenuWork& work = open();
    frame();
    work.cursor.row = kBattleMenuItems;
    frame(vxPadDecideMask);
    frame();
    EXPECT_EQ(work.subState, kBattleMenuMain);
    EXPECT_EQ(work.subScreen, 0);
    EXPECT_EQ(battleMenuWork(), &work);
    EXPECT_FALSE(battleMenuClosedFlag());
    frame(vxPadCancelMask);
    frame();
    close();
    battleMenuClearClosedFlag();
}

TEST_F(BattleMenuTest, AMenuWhoseLayoutCannotLoadEndsAsCancelled)
{
    screenLinkPrepare(&link_, nullptr);
    ASSERT_NE(cockpitMenuOpen(&link_), nullptr);
    // The set-up steps 0, 1, 3 (the load: no file layer here) and 4.
    EXPECT_TRUE(battleMenuSetUpStep());
    EXPECT_TRUE(battleMenuSetUpStep());
    EXPECT_TRUE(battleMenuSetUpStep());
    EXPECT_FALSE(battleMenuSetUpStep());
    EXPECT_EQ(battleMenuWork(), nullptr);
    EXPECT_TRUE(battleMenuClosedFlag());
    EXPECT_EQ(link_.open, 0);
    EXPECT_EQ(link_.done, 1);
    battleMenuClearClosedFlag();
}

} // namespace
