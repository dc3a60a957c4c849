// The effect manager's requests, groups and slots without effect files: the
// empty row every request reads, full tables, refused starts and handles,
// and the frame pacing of effect 257. Timelines and playing effects on
// fixture files are in the frame program.
#include <gtest/gtest.h>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "SystemLayer/core/TimeFPS.h"

namespace {

// Runs the effect manager with no effect files loaded, where requests read an empty row and direct
// starts find no package. A request takes a group, whose index is the handle returned, and an
// entry in the request table; Update ends it on the empty row and frees the group, while Stop ends
// it by handle. The manager is shared, so it is reset before and after a test, which also undoes
// the frame rate set by effect 257.
class EffectMgrTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaded files would change what the requests read. A fatal failure here makes the
        // framework skip the test body.
        ASSERT_FALSE(efcIsLoaded());
        effectMgr().Reset();
    }
    void TearDown() override { effectMgr().Reset(); }
    static CEffectMgr& mgr() { return effectMgr(); }
    static int activeRequests()
    {
        int n = 0;
        // Adds up the flags, so the sum is a count as long as active is 0 or 1.
        for (const EffectRequest& r : mgr().requests)
            n += r.active;
        return n;
    }
};

TEST_F(EffectMgrTest, ARequestTakesAGroupAndEndsInItsFirstUpdateOnTheEmptyRow)
{
    CHR_BASE chr;
    chr.position[0] = 1.0f;
    chr.position[2] = 4.0f;
    chr.facing = 0.5f;
    const int handle = mgr().RequestOnChr(333, &chr, 2.0f, 1.0f);
    ASSERT_EQ(handle, 0);
    // The entry stays in the manager's table after the request ends, and the frame check below
    // reads it through this reference.
    const EffectRequest& r = mgr().requests[0];
    EXPECT_EQ(r.active, 1);
    EXPECT_EQ(r.effectId, 333);
    EXPECT_FLOAT_EQ(r.z, 4.0f);
    EXPECT_FLOAT_EQ(r.rotation, 0.5f);
    EXPECT_FLOAT_EQ(r.scale, 2.0f);
    EXPECT_EQ(r.character, &chr);
    EXPECT_EQ(r.slot, -1);
    EXPECT_EQ(mgr().GetGroup(handle)->inUse, 1);
    EXPECT_EQ(mgr().RequestAtPos(-4, 0, 0, 0, 0, 1, 0), 1) << "an id below 0 reads the empty row too";
    // One update meets the empty row, ends both requests and frees their groups, 0 and 1.
    mgr().Update();
    EXPECT_EQ(activeRequests(), 0);
    EXPECT_EQ(r.frame, 1) << "the frame counts in the update that ended it";
    EXPECT_EQ(mgr().GetGroup(0)->inUse, 0) << "the end step frees a group that holds no slot";
    EXPECT_EQ(mgr().GetGroup(1)->inUse, 0);
    EXPECT_EQ(mgr().RequestOnChr(1, nullptr, 1.0f, 1.0f), -1);
}

TEST_F(EffectMgrTest, FullRequestsRefuseAndGiveTheirGroupBack)
{
    // After a reset the lowest free group is taken, so the handles come out as 0, 1, 2 and so on.
    for (int i = 0; i < kEffectRequests; ++i)
        ASSERT_EQ(mgr().RequestAtPos(5, 0, 0, 0, 0, 1, 0), i);
    EXPECT_EQ(mgr().RequestAtPos(5, 0, 0, 0, 0, 1, 0), -1);
    EXPECT_EQ(activeRequests(), kEffectRequests);
    mgr().Update();
    EXPECT_EQ(activeRequests(), 0);

    // With every request busy, a request is refused and its group freed.
    for (EffectRequest& r : mgr().requests)
        r.active = 1;
    // The flags were set by hand after the update had freed the groups, so the refusal comes from
    // the request table. Group 0 is the one that would have been taken and must be given back.
    EXPECT_EQ(mgr().RequestAtPos(5, 0, 0, 0, 0, 1, 0), -1);
    EXPECT_EQ(mgr().GetGroup(0)->inUse, 0);
}

TEST_F(EffectMgrTest, StartsWithoutAPackageFailAndTakeNoGroup)
{
    CHR_BASE chr;
    // A failed start does not give 7, so the first round shows that the slot output is overwritten
    // with -1.
    int slot = 7;
    // 0 and 399 lie inside the table, 400 and -1 outside; without a package they fail alike.
    for (int index : {0, 399, 400, -1}) {
        EXPECT_EQ(mgr().StartAt(index, 0, 0, 0, 0, 0, 0, 1, 1), -1) << index;
        EXPECT_EQ(mgr().StartAtPos(index, 0, 0, 0, 0, 0, 0, 1, 1, &slot), -1) << index;
        EXPECT_EQ(slot, -1);
        EXPECT_EQ(mgr().StartOnChr(index, &chr, 1, 1), -1) << index;
    }
    for (int g = 0; g < kEffectGroups; ++g)
        ASSERT_EQ(mgr().GetGroup(g)->inUse, 0) << "a failed start takes no group";
}

TEST_F(EffectMgrTest, HandlesAndSlotsOutsideTheirTablesAreRefused)
{
    // Slots run from 0 to 399 and groups from 0 to 255. A bad slot index gives the fallback slot,
    // but a bad group handle gives null, so callers of GetGroup must test the pointer.
    EXPECT_EQ(mgr().GetSlot(400), &mgr().fallback);
    EXPECT_EQ(mgr().GetSlot(-1), &mgr().fallback);
    EXPECT_EQ(mgr().GetSlot(0), &mgr().slots[0]);
    EXPECT_FALSE(mgr().SetGroupTransform(256, 0, 0, 0, 0, 1, 1));
    EXPECT_FALSE(mgr().SetGroupTransform(-1, 0, 0, 0, 0, 1, 1));
    EXPECT_TRUE(mgr().SetGroupTransform(255, 0, 0, 0, 0, 1, 1));
    EXPECT_EQ(mgr().GetGroup(256), nullptr);
    EXPECT_EQ(mgr().GetGroup(-1), nullptr);
    mgr().Stop(-1);
    mgr().Stop(256);
    mgr().StopSlot(-1);
    mgr().StopSlot(400);
    EXPECT_FALSE(mgr().IsPlaying(-1));
    EXPECT_FALSE(mgr().IsPlaying(400));
    EXPECT_FALSE(mgr().IsLoaded());
}

TEST_F(EffectMgrTest, StopEndsTheRequestsOfItsGroupAndFreesIt)
{
    // After the reset a is 0 and b is 1, the same numbers as their entries in requests, which the
    // checks below use directly.
    const int a = mgr().RequestAtPos(5, 0, 0, 0, 0, 1, 0);
    const int b = mgr().RequestAtPos(5, 0, 0, 0, 0, 1, 0);
    mgr().Stop(a);
    EXPECT_EQ(mgr().requests[0].active, 0);
    EXPECT_EQ(mgr().requests[1].active, 1) << "another group's request goes on";
    EXPECT_EQ(mgr().GetGroup(a)->inUse, 0);
    EXPECT_EQ(mgr().GetGroup(b)->inUse, 1);
    EXPECT_EQ(mgr().RequestAtPos(5, 0, 0, 0, 0, 1, 0), a) << "its handle is free again";
}

TEST_F(EffectMgrTest, Effect257PacesTheFramesAtThirtyUntilTheReset)
{
    // A known start: 1000000 / 60 cut to a whole number is 16666, and at 30 frames it is 33333.
    g_timeFPS.setFPS(60.0f);
    // Index 256 is the neighbour that must leave the pace alone.
    mgr().StartAtPos(256, 0, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(g_timeFPS.period(), 16666u);
    // The start fails for want of a package, yet the pace changes. An update does not undo it; the
    // reset does.
    mgr().StartAtPos(kEffectSlowIndex, 0, 0, 0, 0, 0, 0, 1, 1);
    EXPECT_EQ(g_timeFPS.period(), 33333u) << "30 frames a second, whether or not it started";
    mgr().Update();
    EXPECT_EQ(g_timeFPS.period(), 33333u);
    mgr().Reset();
    EXPECT_EQ(g_timeFPS.period(), 16666u);
}

TEST_F(EffectMgrTest, TheResetEndsEveryRequestAndFreesEveryGroup)
{
    for (int i = 0; i < 10; ++i)
        mgr().RequestAtPos(5, 0, 0, 0, 0, 1, 0);
    // No update runs before this, so the reset itself must end the ten requests and free their
    // groups.
    mgr().Reset();
    EXPECT_EQ(activeRequests(), 0);
    for (int g = 0; g < kEffectGroups; ++g)
        ASSERT_EQ(mgr().GetGroup(g)->inUse, 0);
}

} // namespace
