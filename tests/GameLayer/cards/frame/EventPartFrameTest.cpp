// The event part (40) and the part shift's event hook in the booted game's
// real frame loop: asked for the scratch shop, the scratch-only part or the
// deck editing part with an event at their place, the shift plays the event
// first, runs its actions, saves, and then opens the part; the net room's
// rooms end in the net room; a played event is not placed again, other
// parts never rebuild the list, and a script that never starts leaves the
// event unplayed. The parts entered afterwards are recorded, not entered.
#include "BootedGame.h"
#include "CardGame.h"
#include "RecordedParts.h"

#include <cstring>
#include <vector>

#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/battle/CardParts.h"
#include "GameLayer/cards/battle/EventPart.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/window/KeyGuide.h"

using namespace bootedgame;

namespace {

std::vector<std::int32_t> g_hookShifts;
std::vector<std::int32_t> g_hookScenes;

template <std::int32_t Part>
constexpr PartEntry kHookShift = recordShift<&g_hookShifts, Part>;
const RecordedPart kHookTargets[] = {{10, kHookShift<10>}, {11, kHookShift<11>}, {18, kHookShift<18>},
                                     {27, kHookShift<27>}, {36, kHookShift<36>}};

// Scene 14 never starts; the others run for five frames.
using HookScripts = RecordedScripts<&g_hookScenes, 14>;

class EventPartFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { fillCardGameOptions(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready) << appStartupFailedStep();
        ASSERT_TRUE(framesUntil([] { return vxTitleLogoState() == -1 && vxTitleOpState() == -1; }));
        stackBefore_ = *dbGetPartState();
        std::memcpy(eventFlagsBefore_, dbGetSaveDataGame()->eventFlags, sizeof eventFlagsBefore_);
        enterRecorders(kHookTargets, HookScripts::start, HookScripts::active);
        dbSetGameFlagOn(kHookEventsFlag);
        g_hookShifts.clear();
        g_hookScenes.clear();
    }
    void TearDown() override
    {
        EXPECT_TRUE(framesUntil([] { return eventPartGetWork() == nullptr; })) << "the event part outlived its test";
        dbSetGameFlagOff(kHookEventsFlag);
        for (std::uint32_t i = 0; i < 4; ++i)
            dbSetGameFlagOff(kHookEventsFlag + 1 + i);
        std::memcpy(dbGetSaveDataGame()->eventFlags, eventFlagsBefore_, sizeof eventFlagsBefore_);
        *dbGetPartState() = stackBefore_;
        leaveRecorders(kHookTargets);
        dbCreateEventList();
        partShiftEffectReset();
        frames(3);
    }
    // A card-layer game on the world map, with `beneath` pushed above it.
    static void atWorldMap(std::int32_t beneath = 0)
    {
        PartStack* stack = dbGetPartState();
        std::memset(stack->stack, 0, sizeof stack->stack);
        stack->stack[0] = kPartWorldMap;
        stack->depth = 0;
        stack->flags = kPartShiftFlag;
        if (beneath != 0) {
            stack->stack[1] = static_cast<std::uint8_t>(beneath);
            stack->depth = 1;
        }
    }
    static bool shiftedTo(std::int32_t part)
    {
        return framesUntil([] { return eventPartGetWork() == nullptr && !g_hookShifts.empty(); }) &&
               g_hookShifts == std::vector<std::int32_t>{part};
    }
    PartStack stackBefore_{};
    std::uint32_t eventFlagsBefore_[256] = {};
};

TEST_F(EventPartFrame, TheFacilitiesEventPlaysFirstAndThePartOpensAfterItsActionsAndSave)
{
    struct Case {
        std::int32_t part;
        std::uint32_t event;    // index from the first hook event
        std::int32_t scene;     // -1: its script never starts
        std::int32_t entered;
    };
    const Case cases[] = {{10, 0, 31, 10}, {18, 2, 33, 18}, {24, 3, 34, 36}, {11, 1, -1, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        g_hookShifts.clear();
        g_hookScenes.clear();
        atWorldMap(c.entered == 36 ? 36 : 0);
        ASSERT_TRUE(partShift(c.part, 0, nullptr));
        ASSERT_NE(eventPartGetWork(), nullptr) << "part 40 above the part asked for";
        EXPECT_EQ(getRecordId(eventPartGetWork()->event), kHookFirstEvent + c.event);
        EXPECT_TRUE(g_hookShifts.empty()) << "not yet entered";
        ASSERT_TRUE(shiftedTo(c.entered));
        const bool played = c.scene >= 0;
        EXPECT_EQ(g_hookScenes, played ? std::vector<std::int32_t>{c.scene} : std::vector<std::int32_t>{});
        EXPECT_EQ(dbGetGameFlag(kHookEventsFlag + 1 + c.event), played) << "its action ran";
        EXPECT_EQ(dbTestEventFlag(kHookFirstEvent + c.event), played) << "marked played";
        if (!played || c.entered != c.part)
            continue; // 24 and 25 are only doors to an event
        // Played: asked again, the part opens at once.
        g_hookShifts.clear();
        atWorldMap(c.entered == 36 ? 36 : 0);
        ASSERT_TRUE(partShift(c.part, 0, nullptr));
        EXPECT_EQ(eventPartGetWork(), nullptr);
        EXPECT_EQ(g_hookShifts, std::vector<std::int32_t>{c.entered});
    }
}

TEST_F(EventPartFrame, OnlyTheFivePartsConsultTheList)
{
    atWorldMap();
    dbCreateEventList();
    const std::uint8_t* waiting = dbGetEventAtPlace(5);
    ASSERT_NE(waiting, nullptr);
    dbSetEventFlagOn(kHookFirstEvent); // played, but the list is not rebuilt for part 27
    EXPECT_EQ(eventPartHook(27), nullptr);
    EXPECT_EQ(dbGetEventAtPlace(5), waiting);
    ASSERT_TRUE(partShift(27, 0, nullptr));
    EXPECT_EQ(g_hookShifts, std::vector<std::int32_t>{27});
    EXPECT_EQ(dbGetEventAtPlace(5), waiting) << "no rebuild";
    const std::int32_t places[] = {0, 5, 6, 0, 0, 0, 0, 0, 4, 7, 7};
    const std::int32_t parts[] = {9, 10, 11, 12, 17, 19, 23, 26, 18, 24, 25};
    for (std::size_t i = 0; i < std::size(parts); ++i)
        EXPECT_EQ(eventPartPlace(parts[i]), places[i]) << parts[i];
    EXPECT_EQ(eventPartHook(10), nullptr) << "rebuilt: the played event is gone";
}

} // namespace
