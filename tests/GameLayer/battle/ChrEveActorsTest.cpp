// The actor commands: track values step by step, the tween guard, the swap
// of opcode 42, the cell choice of stepTowardCell with its reservations, the
// free-actor ranges of opcode 62 and the vibration's stable position.
#include "ChrEveTestSupport.h"

#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "support/MapFileWriter.h"

using namespace chrevetest;

namespace {

class ChrEveActorTest : public SequenceTest {
protected:
    void SetUp() override
    {
        SequenceTest::SetUp();
        for (int i = 0; i < kChrEveSlots; ++i)
            *mapGetChrSlot(i) = CHR_BASE{};
        for (int i = 0; i < 6; ++i)
            *chrGetSupport(i) = SUP_CHR{};
        dunMapReset();
        chrEveActorsReset(nullptr);
    }

    static void exec(const ChrEveCommand& c) { chrEveExecCommand(chrEveGetPlayer(), c); }

    // Actor n bound to a character of kind (2 or 3) at (x, y, z), in use.
    static CHR_BASE* bind(int n, float x, float y, float z, int kind = 2, int slot = -1)
    {
        CHR_BASE* chr = mapGetChrSlot(slot >= 0 ? slot : 50 + n % 50);
        chr->position[0] = x;
        chr->position[1] = y;
        chr->position[2] = z;
        ChrEveActor* a = chrEveGetActor(n);
        a->character = chr;
        a->actorKind = kind;
        a->charValid = 1;
        chrEveActorBindFromCharacter(a, chr);
        a->inUse = 1;
        return chr;
    }

    static void buildOpenFloor(std::initializer_list<std::string_view> rows)
    {
        const std::vector<std::uint8_t> bytes = testsupport::mapFile(testsupport::asciiMap(rows));
        dunMapReset();
        ASSERT_TRUE(dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f));
    }
};

} // namespace

TEST_F(ChrEveActorTest, ATrackOfDurationThreeShowsStartTwoStepsAndTarget)
{
    CHR_BASE* chr = bind(5, 1.0f, 0.0f, 0.0f);
    exec(command(0, 57, {5, 5, 4, 0, 0, 3}));
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        chrEveActorsUpdate();
        xs.push_back(chr->position[0]);
    }
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 4.0f}));
    EXPECT_EQ(chr->IsEventControlled(), 1);
    EXPECT_EQ(port.count("position"), 4) << "the model follows each step";

    exec(command(0, 57, {5, 5, 9, 0, 0, 0}));
    chrEveActorsUpdate();
    EXPECT_FLOAT_EQ(chr->position[0], 9.0f) << "duration 0: the target at the first step";

    // Rotation and colour tracks of an effect actor reach its slot's control
    // (here the fallback slot: no effect files are loaded), whose matrix is
    // rebuilt after the change.
    ChrEveActor* effect = chrEveGetActor(7);
    effect->actorKind = 1;
    effect->inUse = 1;
    effect->effectSlot = -1;
    exec(command(0, 51, {7, 0, 90, 0, 0}));
    exec(command(0, 72, {7, 255, 0, 0, 51, 0}));
    chrEveActorsUpdate();
    const KvLoaderControl& control = effectMgr().GetSlot(effect->effectSlot)->control;
    EXPECT_NEAR(control.rotation[1], 3.14159f / 2.0f, 1e-5f);
    EXPECT_NEAR(control.control.rotation[1], 3.14159f / 2.0f, 1e-5f) << "the matrix was rebuilt";
    EXPECT_FLOAT_EQ(control.control.alpha, 0.2f);
    EXPECT_FLOAT_EQ(control.control.colour[0], 1.0f);
}

TEST_F(ChrEveActorTest, TheTweenGuardHoldsTargetSideActorsOnAGuardedCell)
{
    CHR_BASE targetChr;
    ENEMY_CHR guard;
    guard.SetKind(kChrEnemy); // no status record: event flag 0
    struct Case {
        const char* what;
        int kind;
        bool target, guarded;
        bool moves;
    };
    const Case cases[] = {
        {"target side on a guarded cell", 3, true, true, false},
        {"attacker side", 2, true, true, true},
        {"no sequence target", 3, false, true, true},
        {"nobody on the cell", 3, true, false, true},
    };
    for (const Case& t : cases) {
        buildOpenFloor({"......", "......", "......", "......"});
        if (t.guarded)
            dunSetCellOccupant(2, 1, 3, &guard);
        chrEveActorsReset(nullptr);
        chrEveGetPlayer()->target = t.target ? &targetChr : nullptr;
        CHR_BASE* chr = bind(5, 1.5f, 0.0f, 2.5f, t.kind);
        exec(command(0, 57, {5, 5, 6, 0, 6, 0}));
        chrEveActorsUpdate();
        EXPECT_EQ(chr->position[0] == 6.0f, t.moves) << t.what;
    }
    chrEveGetPlayer()->target = nullptr;
}

TEST_F(ChrEveActorTest, OpcodeFortyTwoSwapsTheActorAtTheOffsetIntoPlace)
{
    bind(20, 5.0f, 0.0f, 5.0f); // the anchor, facing 0
    CHR_BASE* found = bind(11, 4.0f, 0.0f, 3.0f);
    bind(10, 4.0f, 0.0f, 4.0f);
    // Facing 0: (dz, dx) = (-f, -s) with s = 1, f = 2.
    exec(command(0, 42, {30, 10, 13, 20, 1, 0, 2}));
    EXPECT_EQ(chrEveGetActor(30)->character, found);
    EXPECT_EQ(chrEveGetActor(30)->index, 30) << "numbers stay with their places";
    EXPECT_EQ(chrEveGetActor(11)->character, nullptr);

    // Already in place: nothing changes.
    exec(command(0, 42, {30, 0, 300, 20, 1, 0, 2}));
    EXPECT_EQ(chrEveGetActor(30)->character, found);
    // A range beyond the table is kept within it.
    exec(command(0, 42, {31, -100, 100000, 20, 1, 0, 2}));
    EXPECT_EQ(chrEveGetActor(31)->character, found);
    EXPECT_EQ(chrEveGetActor(30)->character, nullptr);
}

TEST_F(ChrEveActorTest, StepTowardCellChoosesReservesAndRunsOut)
{
    buildOpenFloor({"##########", "#........#", "#........#", "#........#", "#........#", "#........#",
                    "#........#", "#........#", "#........#", "##########"});
    float x = -1.0f, z = -1.0f;
    // Diagonal: the neighbour of the target toward the source.
    EXPECT_EQ(stepTowardCell(2.5f, 2.5f, 5.5f, 5.5f, &x, &z, 0), 0);
    EXPECT_FLOAT_EQ(x, 4.5f);
    EXPECT_FLOAT_EQ(z, 4.5f);
    // That cell is reserved now: the next step takes the first free offset.
    EXPECT_EQ(stepTowardCell(2.5f, 2.5f, 5.5f, 5.5f, &x, &z, 0), 1);
    EXPECT_FLOAT_EQ(x, 5.5f);
    EXPECT_FLOAT_EQ(z, 4.5f);
    // Along x only when the z distance is smaller.
    EXPECT_EQ(stepTowardCell(1.5f, 3.5f, 6.5f, 2.5f, &x, &z, 0), 2);
    EXPECT_FLOAT_EQ(x, 5.5f);
    EXPECT_FLOAT_EQ(z, 2.5f);
    // Mode 1 answers the step itself and reserves nothing.
    EXPECT_EQ(stepTowardCell(1.5f, 1.5f, 5.5f, 1.5f, &x, &z, 1), 0);
    EXPECT_FLOAT_EQ(x, -1.0f);
    EXPECT_FLOAT_EQ(z, 0.0f);
    EXPECT_EQ(chrEveGetPlayer()->reservationCount, 3);

    // Thirty reservations fill the list.
    chrEveReset(chrEveGetPlayer());
    for (int i = 0; i < kChrEveReservations; ++i)
        EXPECT_EQ(stepTowardCell(1.5f, 1.5f, 4.5f, 4.5f, &x, &z, 0), i);
    x = z = 7.0f;
    EXPECT_EQ(stepTowardCell(1.5f, 1.5f, 4.5f, 4.5f, &x, &z, 0), -1);
    EXPECT_FLOAT_EQ(x, 0.0f) << "a refused step leaves no stale cell";
    EXPECT_FLOAT_EQ(z, 0.0f);

    // A target inside the walls, every candidate refused: the source's own offset.
    buildOpenFloor({"##########", "#..#######", "##########", "##########", "##########", "##########",
                    "##########", "##########", "##########", "##########"});
    chrEveReset(chrEveGetPlayer());
    EXPECT_EQ(stepTowardCell(1.5f, 1.5f, 7.5f, 7.5f, &x, &z, 0), 0);
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(z, 1.5f);
}

TEST_F(ChrEveActorTest, OpcodeSixtyTwoTakesFreeActorsFromEachSidesRange)
{
    for (int i = 0; i < 2; ++i) {
        SUP_CHR* support = chrGetSupport(i);
        support->CChr::knockback.pending = 1;
        support->CChr::knockback.destX = 3 + i;
        support->CChr::knockback.destZ = 4;
    }
    for (int slot : {4, 9}) {
        CHR_BASE* enemy = mapGetChrSlot(slot);
        enemy->SetActive(1);
        enemy->SetObjKind(3);
        enemy->CChr::knockback.pending = 1;
        enemy->CChr::knockback.destX = slot;
        enemy->CChr::knockback.destZ = 1;
    }
    mapGetChrSlot(12)->SetActive(1); // no pending move
    mapGetChrSlot(12)->SetObjKind(3);
    chrEveActorsReset(nullptr); // actor 100 is taken by the sequence's character
    exec(command(0, 62, {0}));
    struct Expect {
        int actor, kind;
        const CHR_BASE* chr;
    };
    for (Expect e : {Expect{200, 3, chrGetSupport(0)}, Expect{201, 3, chrGetSupport(1)},
                     Expect{101, 2, mapGetChrSlot(4)}, Expect{102, 2, mapGetChrSlot(9)}}) {
        const ChrEveActor* a = chrEveGetActor(e.actor);
        EXPECT_EQ(a->actorKind, e.kind) << e.actor;
        EXPECT_EQ(a->character, e.chr) << e.actor;
        EXPECT_EQ(a->charValid, 1);
        EXPECT_EQ(a->inUse, 0) << "driven, but not in use";
    }
    EXPECT_EQ(chrEveGetActor(103)->actorKind, 0);
    chrEveActorsUpdate();
    EXPECT_FLOAT_EQ(mapGetChrSlot(9)->position[0], 9.5f);
    EXPECT_FLOAT_EQ(chrGetSupport(1)->position[0], 4.5f);

    // With the enemies' range full the command stops at the first enemy.
    chrEveActorsReset(nullptr);
    for (int n = 100; n < 200; ++n)
        chrEveGetActor(n)->actorKind = 2;
    exec(command(0, 62, {0}));
    EXPECT_EQ(chrEveGetActor(200)->character, chrGetSupport(0)) << "supports go first";
    for (int n = 101; n < 200; ++n)
        ASSERT_EQ(chrEveGetActor(n)->character, nullptr);
}

TEST_F(ChrEveActorTest, ANumberThatNamesNoActorReadsAsZero)
{
    bind(5, 2.0f, 0.0f, 2.0f);
    for (int n : {-1, 5000}) {
        float v[3] = {7.0f, 7.0f, 7.0f};
        chrEveActorGetPosition(n, &v[0], &v[1], &v[2]);
        EXPECT_EQ(v[0], 0.0f) << n;
        EXPECT_EQ(v[2], 0.0f) << n;
        float r[3] = {7.0f, 7.0f, 7.0f};
        chrEveActorGetRotation(n, &r[0], &r[1], &r[2]);
        EXPECT_EQ(r[1], 0.0f) << n << ": no value is left as it was";
    }
}

TEST_F(ChrEveActorTest, AVibrationShakesTheWorldPositionButNotThePositionActorsRead)
{
    CHR_BASE* chr = bind(5, 2.0f, 0.0f, 2.0f);
    bind(6, 0.0f, 0.0f, 0.0f);
    exec(command(0, 86, {5, 6, 0.25f, 1, 1, 6}));
    bool shook = false;
    for (int i = 0; i < 7; ++i) {
        chrEveActorsUpdate();
        float x = 0.0f;
        chrEveActorGetPosition(5, &x, nullptr, nullptr);
        EXPECT_FLOAT_EQ(x, 2.0f) << "step " << i;
        shook = shook || chr->position[0] != 2.0f || chr->position[2] != 2.0f;
    }
    EXPECT_TRUE(shook);
    EXPECT_EQ(chr->useStablePosition, 0) << "the last step has no vibration left";
}
