// The dungeon's view states and the view work of the loop's frame: free look
// bound to the player, the quick turn by the camera table, the turn presets
// wrapping round, the player's range overlay with option 5, and the
// minimap's per-frame update.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/DungeonEndings.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonView.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/PlayerTurn.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "support/ChrTableWriters.h"

namespace {

constexpr float kPi = 3.14159265f;

// The dungeon settings record with the camera tables the view reads.
struct CameraTables {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(1280);

    void put(std::size_t at, float value) { std::memcpy(bytes.data() + at, &value, 4); }
    void putInt(std::size_t at, std::int32_t value) { std::memcpy(bytes.data() + at, &value, 4); }
    // Quick-turn entry i of a row: (angle, offset) in degrees.
    void quickTurn(int row, int i, float angle, float offset)
    {
        const std::size_t at = 8 + static_cast<std::size_t>(row * 16 + i) * 8;
        put(at, angle);
        put(at + 4, offset);
    }
    // Turn preset i of a row: (yaw in degrees, pitch value).
    void preset(int row, int i, float yaw, float pitch)
    {
        const std::size_t at = 268 + static_cast<std::size_t>(row * 12 + i) * 8;
        put(at, yaw);
        put(at + 4, pitch);
    }
};

class DungeonView : public ::testing::Test {
protected:
    void SetUp() override
    {
        VxPad_Init(2);
        *VxPad_GetPointer() = MouseState{};
        clear();
    }
    void TearDown() override
    {
        clear();
        *VxPad_GetPointer() = MouseState{};
        VxPad_Term();
        std::vector<std::uint8_t> none(1280);
        dunLoadDungeonSettings(none.data(), static_cast<std::int32_t>(none.size()));
    }

    static void clear()
    {
        dunLoopReset();
        dunEndingsReset();
        dunViewReset();
        *chrGetPlayer() = PC_CHR();
        playerWorkReset();
        dunTurnWorkReset();
        runReset();
        progReset();
        gameModeReset();
        dunMapReset();
        VxPadState* pad = VxPad_Get(0);
        pad->held = pad->triggered = 0;
        pad->sticks[0] = pad->sticks[1] = VxPadStick{};
        SkillTargetContext::ResetAll();
        mapCamSetYaw(0.0f);
        mapCamSetMode(0);
        TurnPhaseCtrl::Init(turnDefaultCallbacks());
        TurnPhaseCtrl::Reset(false);
        // The player stands alive and idle on cell (5, 5).
        PC_CHR& player = *chrGetPlayer();
        player.SetKind(kChrPlayer);
        player.SetBaseMaxHp(10);
        player.SetHp(10, 0);
        player.cellX = player.cellZ = 5;
        player.position[0] = player.position[2] = dunCellToWorld(5);
    }

    static void load(const CameraTables& tables)
    {
        ASSERT_TRUE(dunLoadDungeonSettings(tables.bytes.data(), static_cast<std::int32_t>(tables.bytes.size())));
    }

    // One loop frame with the pad as given (held bits, newly pressed bits).
    static void frame(std::uint32_t held = 0, std::uint32_t pressed = 0)
    {
        VxPadState* pad = VxPad_Get(0);
        pad->held = held | pressed;
        pad->triggered = pressed;
        dunMainLoop();
        pad->held = pad->triggered = 0;
    }

    static float yawDegrees() { return mapCamGetYaw() * 180.0f / kPi; }
};

TEST_F(DungeonView, FreeLookStaysWithinACellAndAHalfOfThePlayer)
{
    struct Case {
        bool freeBit; // game-mode bit 3 lifts the bound
        float stick;  // the left stick's lean (half way counts)
        float reach;  // how far the look-at point gets in 40 frames
    } const cases[] = {{false, 1.0f, 1.5f}, {true, 0.5f, 40 * 0.15f}};
    for (const Case& c : cases) {
        clear();
        if (c.freeBit)
            gameModeGet().modeBits[0] |= 1u << 3;
        const PC_CHR& player = *chrGetPlayer();
        mapCamSetTarget(player.position[0], 0.0f, player.position[2]);
        dunLoopSetState(33);
        VxPad_Get(0)->sticks[1].x = c.stick;
        for (int i = 0; i < 40; ++i)
            frame();
        float target[3];
        mapCamGetTarget(target);
        const float moved = std::fabs(target[0] - player.position[0]) + std::fabs(target[2] - player.position[2]);
        EXPECT_NEAR(moved, c.reach, 1e-3f) << c.freeBit;
        EXPECT_EQ(dunLoopGetState(), 33);
    }
    // Cancel leaves free look.
    clear();
    dunLoopSetState(33);
    frame(0, controlSchemeButtonB());
    EXPECT_EQ(dunLoopGetState(), 28);
}

TEST_F(DungeonView, AQuickTurnBlendsOverSevenFramesWithTheTargetLocked)
{
    CameraTables tables;
    tables.putInt(0, 2);
    tables.quickTurn(0, 0, 90.0f, 45.0f);   // 512: from 90 degrees a quarter more
    tables.quickTurn(0, 1, 350.0f, 20.0f);  // past 360: shown as 10
    tables.quickTurn(1, 0, 90.0f, -45.0f);  // 256 turns the other way
    load(tables);
    struct Case {
        float startYaw;
        std::uint32_t button;
        float endYaw; // -1: no turn starts
    } const cases[] = {
        {90.0f, 512, 135.0f},
        {90.0f, 256, 45.0f},
        {90.0f, 256 | 512, 45.0f}, // 256 wins
        {350.0f, 512, 10.0f},
        {100.0f, 512, -1.0f},      // no table entry at this yaw
    };
    for (const Case& c : cases) {
        clear();
        // The round has begun and the player holds its turn.
        TurnPhaseCtrl::Reset(false);
        TurnPhaseCtrl::Update();
        chrGetPlayer()->turnKind = 1;
        chrGetPlayer()->hold = 1;
        mapCamSetYaw(c.startYaw * kPi / 180.0f);
        dunLoopSetState(28);
        frame(0, c.button);
        if (c.endYaw < 0.0f) {
            EXPECT_EQ(dunViewWork().quickActive, 0) << c.startYaw;
            EXPECT_NEAR(yawDegrees(), c.startYaw, 1e-3f);
            continue;
        }
        EXPECT_EQ(dunViewWork().quickActive, 1);
        EXPECT_EQ(SkillTargetContext::Record().locked, 1);
        int frames = 1;
        while (dunViewWork().quickActive && frames < 20) {
            frame();
            ++frames;
        }
        EXPECT_EQ(frames, 8) << c.startYaw; // frames 0 to 7
        EXPECT_NEAR(yawDegrees(), c.endYaw, 1e-2f) << c.startYaw;
        EXPECT_EQ(SkillTargetContext::Record().locked, 0);
    }
}

TEST_F(DungeonView, TurningPastTheLastPresetWrapsToTheFirst)
{
    CameraTables tables;
    tables.putInt(264, 4);
    const float yaws[4] = {0.0f, 90.0f, 180.0f, 270.0f};
    for (int i = 0; i < 4; ++i)
        tables.preset(0, i, yaws[i], 0.1f * static_cast<float>(i + 1));
    load(tables);
    struct Case {
        float startYaw;
        int direction;
        float endYaw;
        float endPitch;
    } const cases[] = {
        {270.0f, +1, 0.0f, 0.1f},  // past the last: the first
        {0.0f, -1, 270.0f, 0.4f},  // before the first: the last
        {90.0f, +1, 180.0f, 0.3f},
    };
    for (const Case& c : cases) {
        clear();
        mapCamSetYaw(c.startYaw * kPi / 180.0f);
        dunSetTurnDirection(c.direction);
        dunLoopSetState(35);
        for (int i = 0; i < 6; ++i)
            frame(0x4000); // the turn button stays held: the step waits
        EXPECT_EQ(dunLoopGetState(), 35);
        EXPECT_NEAR(yawDegrees(), c.endYaw, 1e-2f) << c.startYaw << " " << c.direction;
        EXPECT_NEAR(mapCamGetPitch(), c.endPitch, 1e-5f);
        frame(); // released: the state ends
        EXPECT_EQ(dunLoopGetState(), 28);
    }
}

TEST_F(DungeonView, WhileASkillsTargetIsChosenTheTurnButtonWithAnArrowOrADragTurnsThePreset)
{
    CameraTables tables;
    tables.putInt(264, 4);
    for (int i = 0; i < 4; ++i)
        tables.preset(0, i, 90.0f * static_cast<float>(i), 0.0f);
    load(tables);
    struct Case {
        const char* name;
        std::uint32_t held, pressed;
        float drag; // the pointer held and dragged this far; 0: not held
        float endYaw;
    } const cases[] = {
        {"turn button and right", 0x4000, 0x200, 0.0f, 180.0f},
        {"turn button and left", 0x4000, 0x100, 0.0f, 0.0f},
        {"both arrows: right wins", 0x4000, 0x300, 0.0f, 180.0f},
        {"a drag to the left", 0, 0, -40.0f, 0.0f},
        {"an arrow without the turn button", 0, 0x200, 0.0f, 90.0f},
        {"the turn button alone", 0x4000, 0, 0.0f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        mapCamSetYaw(90.0f * kPi / 180.0f);
        MouseState& pointer = *VxPad_GetPointer();
        pointer = MouseState{};
        if (c.drag != 0.0f) {
            pointer.dragging = 1;
            pointer.button0PressX = 500.0f;
            pointer.x = 500.0f + c.drag;
        }
        dunLoopSetState(50);
        dunLoopSetFrames(9);
        frame(c.held, c.pressed);
        pointer = MouseState{};
        const bool turns = c.endYaw != 90.0f;
        EXPECT_EQ(dunLoopGetState(), turns ? 36 : 50);
        EXPECT_EQ(dunLoopGetFrames(), turns ? 1 : 10) << "restarted by the turn, counted by the frame";
        for (int i = 0; i < 30 && dunLoopGetState() == 36; ++i)
            frame();
        EXPECT_EQ(dunLoopGetState(), 50) << "back to the target choice";
        EXPECT_NEAR(yawDegrees(), c.endYaw, 1e-2f);
    }
}

TEST_F(DungeonView, OptionFiveShowsTheRangeWithoutTheTurnButton)
{
    struct Case {
        int option5;
        int state;
        std::uint32_t held;
        bool shown;
    } const cases[] = {
        {0, 28, 0, false},     {0, 28, 0x4000, true}, {1, 28, 0, true},  {1, 29, 0, true},
        {1, 24, 0, false},     {1, 30, 0x4000, false}, {1, 58, 0, false}, {1, 60, 0, false},
        {1, 47, 0, false},
    };
    for (const Case& c : cases) {
        clear();
        progSetOption(5, c.option5);
        dunLoopSetState(c.state);
        VxPad_Get(0)->held = c.held;
        EXPECT_EQ(dunRangeOverlayWanted(), c.shown) << c.option5 << " " << c.state;
        // The frame's display work follows it (the states without a handler keep theirs).
        if (c.state == 28 || c.state == 29) {
            frame(c.held);
            EXPECT_EQ(overlayGet().shown, c.shown ? 1 : 0) << c.option5 << " " << c.state;
        }
    }
    // Dashing hides the range the turn button asks for.
    clear();
    chrGetPlayer()->SetDashing(1);
    dunLoopSetState(28);
    VxPad_Get(0)->held = 0x4000;
    EXPECT_FALSE(dunRangeOverlayWanted());
    // A pointer held down asks for the range as the turn button does.
    clear();
    dunLoopSetState(28);
    VxPad_GetPointer()->holdCount[0] = 3;
    EXPECT_TRUE(dunRangeOverlayWanted());
    *VxPad_GetPointer() = MouseState{};
}

TEST_F(DungeonView, TheEnemiesThePlayerWouldHitLightUpAndTheBossPartsThereBlink)
{
    constexpr int kBossId = 2;
    std::vector<testsupport::StatusRecordFields> records(3);
    records[kBossId].bossIndex = 1;
    const std::vector<std::uint8_t> status = testsupport::statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status.data(), status.size()));
    // The player on (5, 5) faces +z: its front cell is (5, 6). While a skill
    // aims (state 50) its hit cells count instead: (7, 8) here.
    struct Case {
        int state, x, z, chrId;
        const char* pattern; // the highlight over 16 frames
    } const cases[] = {
        {28, 5, 6, 1, "1111111111111111"},       // in front
        {28, 6, 6, 1, "0000000000000000"},       // beside the line
        {28, 5, 6, kBossId, "1111111000000001"}, // a boss part blinks
        {50, 7, 8, 1, "1111111111111111"},       // in the skill's hits
        {50, 5, 6, 1, "0000000000000000"},       // in front, but the skill aims elsewhere
    };
    for (const Case& c : cases) {
        clear();
        mapReleaseAllChrSlots();
        CHR_BASE& enemy = *mapGetChrSlot(0);
        enemy = CHR_BASE();
        enemy.SetObjKind(kChrEnemy);
        enemy.SetChrId(c.chrId);
        enemy.cellX = static_cast<std::int16_t>(c.x);
        enemy.cellZ = static_cast<std::int16_t>(c.z);
        enemy.SetActive(1);
        SkillTargetRecord& skill = skillTargetRecord();
        skill.hitX[0] = 7;
        skill.hitZ[0] = 8;
        skill.hitCount = 1;
        overlayReset();
        dunOverlayWork().rangeMarkers = 1;
        dunLoopSetState(c.state);
        std::string seen;
        for (int frame = 0; frame < 16; ++frame) {
            enemy.SetHighlight(0); // the enemy's own update takes it each frame
            dunUpdateDisplay(c.state);
            seen += enemy.GetHighlight() == 1 ? '1' : '0';
        }
        EXPECT_EQ(seen, c.pattern) << "state " << c.state << " " << c.x << "," << c.z << " id " << c.chrId;
        enemy = CHR_BASE();
    }
}

// A floor's build stops the minimap's tracking; the run's first frame takes
// it up again and centres the minimap on the player (on the look-at point in
// free look). It shows in the command and turn-flow states while the floor
// has a map model, and in state 29 unless the loop came from state 57.
TEST_F(DungeonView, TheMinimapFollowsThePlayerFromTheRunsFirstFrame)
{
    minimapReset();
    minimapBuild(dunGetMap());
    ASSERT_EQ(minimapGet().tracking, 0);
    const int kindBefore = mapMdlGetKind();
    mapMdlSetKind(1);
    struct Case {
        int state, previous, modelKind;
        int visible;
    } const cases[] = {
        {28, 28, 1, 1}, {25, 25, 1, 1}, {43, 43, 1, 1}, {29, 28, 1, 1},
        {29, 57, 1, 0}, {30, 30, 1, 0}, {28, 28, 0, 0},
    };
    int frames = 0;
    for (const Case& c : cases) {
        mapMdlSetKind(c.modelKind);
        dunLoopSetState(c.state);
        dunUpdateDisplay(c.previous);
        ++frames;
        const Minimap& m = minimapGet();
        EXPECT_EQ(m.visible, c.visible) << c.state << " after " << c.previous << ", model kind " << c.modelKind;
        EXPECT_EQ(m.tracking, 1);
        EXPECT_EQ(m.playerX, 5);
        EXPECT_EQ(m.playerZ, 5);
        EXPECT_EQ(m.frames, frames) << "every frame is a position update";
    }
    // Free look: the look-at point's cell.
    mapMdlSetKind(1);
    mapCamSetTarget(dunCellToWorld(7), 0.0f, dunCellToWorld(3));
    dunLoopSetState(33);
    dunUpdateDisplay(28);
    EXPECT_EQ(minimapGet().visible, 1);
    EXPECT_EQ(minimapGet().playerX, 7);
    EXPECT_EQ(minimapGet().playerZ, 3);
    mapMdlSetKind(kindBefore);
    minimapReset();
}

} // namespace
