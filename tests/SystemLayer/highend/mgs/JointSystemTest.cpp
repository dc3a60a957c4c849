/*
 * Checks the joint system through its public calls: allocation and the control chain, kind slots,
 * the update of an object, world matrices and the global wave. The fixture sets the system up
 * before a test and ends it afterwards. Two callbacks take the place of real kinds: the drawable
 * records its commands and copies the last draw state, while the modifier moves its joint and
 * answers with a chosen result. Their records are namespace-level variables that outlive a test,
 * so a test that counts calls must clear them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "SystemLayer/highend/mgs/JointSystem.h"

namespace {

class JointSystemTest : public ::testing::Test {
protected:
    // The second number is the size of the slot queue: the slot test empties it with six creations
    // and sees the seventh fail.
    void SetUp() override { ASSERT_TRUE(jsSystemInit({8, 6})); }
    void TearDown() override { jsSystemTerm(); }
};

std::vector<int> commands;
JsDrawState lastDraw;

int drawable(int, KindSlot*, int command, std::intptr_t a, std::intptr_t)
{
    commands.push_back(command);
    // Only the draw command carries a draw state in its first argument. It is copied so that the
    // matrix and colours can be read after the update has returned.
    if (command == kJsCommandDraw)
        lastDraw = *reinterpret_cast<const JsDrawState*>(a);
    return 0;
}

int modifierResult = 0;
int modifierCalls = 0;
int modifier(int valueType, KindSlot*, float*, Joint* joint)
{
    ++modifierCalls;
    // The value type is the number of the slot the modifier sits in, so slot 1 moves x by 1 on
    // each call.
    joint->position[0] += static_cast<float>(valueType);
    return modifierResult;
}

void expectPoint(const float* p, float x, float y, float z)
{
    EXPECT_NEAR(p[0], x, 1e-4f);
    EXPECT_NEAR(p[1], y, 1e-4f);
    EXPECT_NEAR(p[2], z, 1e-4f);
}

} // namespace

TEST_F(JointSystemTest, ObjectsActivateOnceAndFollowTheirControlChain)
{
    KvControl control;
    kvControlReset(&control);
    int a = jsAllocObject(10, &control);
    int b = jsAllocObject(10, &control);
    int c = jsAllocObject(11, &control);
    EXPECT_EQ(a, 0);
    // Activating an object that is already in use is refused with -1 and must leave its owner as
    // it was.
    EXPECT_EQ(jsActivateObject(b, 12, nullptr), -1);
    EXPECT_EQ(jsGetObject(b)->owner, 10); // untouched
    EXPECT_EQ(control.firstObject, a);
    EXPECT_EQ(control.lastObject, c);
    // Only a and b count here: c hangs in the same control chain but belongs to owner 11.
    EXPECT_EQ(jsCountOwnerObjects(10), 2);

    // Releasing the middle object must join its two neighbours. Releasing the last one must move
    // the control's end back, and an empty chain has -1 at both ends.
    jsReleaseObject(b);
    EXPECT_EQ(jsGetObject(a)->next, c);
    EXPECT_EQ(jsGetObject(c)->previous, a);
    jsReleaseObject(c);
    EXPECT_EQ(control.lastObject, a);
    jsReleaseOwnerObjects(10);
    EXPECT_EQ(control.firstObject, -1);
    EXPECT_EQ(control.lastObject, -1);

    int d = jsAllocObject(kJsNoOwner, nullptr);
    // The object number alone can't tell an old use from a new one, because numbers are handed out
    // again. The serial changes on release, so a stored pair of number and serial shows that the
    // object is gone.
    std::uint32_t serial = jsGetObject(d)->serial;
    jsReleaseObject(d);
    EXPECT_NE(jsGetObject(d)->serial, serial); // reuse can be detected

    jsAllocObject(1, nullptr);
    jsSetObjectEnables(0, true, false, true);
    // The whole word is compared, so every bit other than draw and script must still be set.
    EXPECT_EQ(jsGetObject(0)->state, ~(kJsDraw | kJsScript));
}

TEST_F(JointSystemTest, KindSlotsAreTakenReleasedOnceAndReturned)
{
    int o = jsAllocObject(1, nullptr);
    commands.clear();
    int s = jsCreateKindSlot(o, 3, 0, kJsSlotDrawableScreen, JsKindCallback(drawable), 9);
    ASSERT_GE(s, 0);
    EXPECT_EQ(jsGetObject(o)->joints[3].slots[0], s);
    EXPECT_EQ(jsGetKindSlot(s)->parameter, 9);
    EXPECT_EQ(jsFreeKindSlot(o, 3, 0), 1);
    EXPECT_EQ(commands, std::vector<int>{kJsCommandRelease});
    EXPECT_EQ(jsFreeKindSlot(o, 3, 0), 1); // an empty slot: nothing happens
    EXPECT_EQ(commands.size(), 1u);
    // A free object gives -1, unlike an empty slot on a live object, which gives 1.
    EXPECT_EQ(jsFreeKindSlot(5, 3, 0), -1); // a free object

    // The queue runs dry and refills.
    std::vector<int> taken;
    // Takes joints 0 to 5 with slots 1 to 6, a different place each time. All six entries are
    // available because the drawable's slot was freed above.
    for (int k = 0; k < 6; ++k)
        taken.push_back(jsCreateKindSlot(o, k % 8, 1 + k % 6, kJsSlotModifier, JsModifierCallback(modifier), 0));
    // Slot 6 of joint 7 is itself empty; the call fails only because the queue has no entry left.
    EXPECT_EQ(jsCreateKindSlot(o, 7, 6, kJsSlotModifier, JsModifierCallback(modifier), 0), -1);
    // Releasing the object has to hand its six entries back, or the next creation would fail as
    // well.
    jsReleaseObject(o);
    int again = jsAllocObject(1, nullptr);
    EXPECT_GE(jsCreateKindSlot(again, 0, 0, kJsSlotDrawable3D, JsKindCallback(drawable), 0), 0);
    // The 0 is the drawable's own return value passed through, while -1 means that the slot holds
    // nothing to call.
    EXPECT_EQ(jsCallKindSlot(again, 0, 0, 2, 0, 0), 0);
    EXPECT_EQ(jsCallKindSlot(again, 0, 1, 2, 0, 0), -1);
}

TEST_F(JointSystemTest, UpdateRunsModifiersAndDrawsWithTheJointChain)
{
    int o = jsAllocObject(1, nullptr);
    JointObject* object = jsGetObject(o);
    jsSetJointValue(&object->joints[0], kJsPosition, 1, 2, 3);
    // Bit 0 marks the position as set, and the top bit is raised along with it.
    EXPECT_EQ(object->joints[0].flags, 0x80000001u);
    jsSetJointValue(&object->joints[2], kJsColour, 0.5f, 2.0f, 1.0f);
    jsSetJointValue(&object->joints[2], kJsAlpha, 0.5f, 0, 0);
    jsCreateKindSlot(o, 2, 0, kJsSlotDrawableScreen, JsKindCallback(drawable), 0);
    modifierResult = 1;
    modifierCalls = 0;
    jsCreateKindSlot(o, 1, 1, kJsSlotModifier, JsModifierCallback(modifier), 0);
    object->runOrder = 33;

    commands.clear();
    EXPECT_EQ(jsUpdateDrawObject(o), 1);
    // The modifier has already run when the draw command arrives: its step in x is part of the
    // matrix checked below.
    EXPECT_EQ(commands, (std::vector<int>{kJsCommandPrepare, kJsCommandDraw, kJsCommandUpdate}));
    EXPECT_EQ(modifierCalls, 1);
    EXPECT_EQ(object->joints[1].slots[1], -1); // result 1 removed the modifier
    // Mode 0 with unit scale and no rotation only translates: joint 0 moved
    // by (1,2,3) and joint 1 by the modifier's +1 in x.
    expectPoint(&lastDraw.matrix[12], 2, 2, 3);
    EXPECT_FLOAT_EQ(lastDraw.matrix[0], 1.0f);
    EXPECT_FLOAT_EQ(lastDraw.colour[0], 0.5f);
    EXPECT_FLOAT_EQ(lastDraw.colour[1], 1.0f); // clamped
    EXPECT_FLOAT_EQ(lastDraw.alpha, 0.5f);
    EXPECT_EQ(lastDraw.renderFlags, static_cast<std::int32_t>(0x80000000u));

    // Drawing off: prepare and update only. A modifier answering 2 ends the object.
    jsSetObjectEnables(o, true, false, false);
    commands.clear();
    jsUpdateDrawObject(o);
    EXPECT_EQ(commands, (std::vector<int>{kJsCommandPrepare, kJsCommandUpdate}));
    modifierResult = 2;
    jsCreateKindSlot(o, 0, 3, kJsSlotModifier, JsModifierCallback(modifier), 0);
    // The update passes the modifier's 2 on to its caller, and the object is free by then, so a
    // further update is refused with -1.
    EXPECT_EQ(jsUpdateDrawObject(o), 2);
    EXPECT_FALSE(jsObjectInUse(o));
    EXPECT_EQ(jsUpdateDrawObject(o), -1);
}

TEST_F(JointSystemTest, ChildrenFollowTheirParentJointAndControl)
{
    KvControl control;
    kvControlReset(&control);
    const float position[3] = {100, 0, 0}, rotation[3] = {0, 0, 0}, scale[3] = {2, 2, 2};
    kvControlSetTRS(&control, position, rotation, scale);
    EXPECT_EQ(control.flags & 1u, 1u);

    int parent = jsAllocObject(1, &control);
    int child = jsAllocObject(1, &control);
    JointObject* p = jsGetObject(parent);
    for (int j = 0; j < 8; ++j)
        jsSetJointValue(&p->joints[j], kJsPosition, 1, 0, 0);
    JointObject* c = jsGetObject(child);
    c->parent = parent;
    c->parentJoint = 2;
    float world[3];
    ASSERT_TRUE(jsGetWorldPosition(child, 0, world));
    // Three joints of 1 each, scaled by the control's 2, give 100 + 6. All eight joints would give
    // 116, and applying the shared control for both objects would give 312.
    expectPoint(world, 106, 0, 0); // the control, then the parent's joints 0 to 2 only
    float s[3];
    ASSERT_TRUE(jsGetWorldScale(child, 0, s));
    expectPoint(s, 2, 2, 2);

    // A parent that became free is dropped silently.
    jsReleaseObject(parent);
    // The query itself clears the dead parent link, and the child then stands on its own control
    // alone.
    ASSERT_TRUE(jsGetWorldPosition(child, 0, world));
    expectPoint(world, 100, 0, 0);
    EXPECT_EQ(c->parent, -1);

    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    kvControlSetMatrix(&control, identity);
    // Bit 0 says that the control holds separate position, rotation and scale; setting a plain
    // matrix must clear it.
    EXPECT_EQ(control.flags & 1u, 0u);
}

TEST_F(JointSystemTest, BillboardsFaceTheCameraWhateverTheParentRotation)
{
    int parent = jsAllocObject(1, nullptr);
    int child = jsAllocObject(1, nullptr);
    JointObject* p = jsGetObject(parent);
    jsSetJointValue(&p->joints[0], kJsPosition, 5, 0, 0);
    jsSetJointValue(&p->joints[0], kJsRotation, 0, 1.0f, 0);
    JointObject* c = jsGetObject(child);
    c->parent = parent;
    c->parentJoint = 0;
    jsSetJointMode(&c->joints[0], 1);
    kvSetCameraAngles(0.25f, 0.5f, 0);

    float m[16];
    ASSERT_TRUE(jsGetWorldMatrix(child, 0, m));
    expectPoint(&m[12], 5, 0, 0); // still follows the parent's position
    // Rotation Ry(0.5) · Rx(0.25): the camera's, not the parent's 1.0.
    float cy = std::cos(0.5f), sy = std::sin(0.5f), cx = std::cos(0.25f), sx = std::sin(0.25f);
    // Matrices are stored by columns, so m[0] to m[2] are the turned x axis. With the parent's
    // angle m[0] would be cos 1.0, about 0.54, instead of about 0.88.
    EXPECT_NEAR(m[0], cy, 1e-5f);
    EXPECT_NEAR(m[2], -sy, 1e-5f);
    EXPECT_NEAR(m[5], cx, 1e-5f);
    EXPECT_NEAR(m[8], sy * cx, 1e-5f);
    (void)sx;
}

TEST_F(JointSystemTest, GlobalWaveUpdateWrapsPhases)
{
    for (int k = 0; k < 6; ++k)
        jsGlobalWaveUpdate();
    // Phase 0 gains 0.6 per update. It has wrapped at 3.6, well before a full turn, so the result
    // is negative, about -2.68. Phase 1 gains 0.2 and has not wrapped yet.
    EXPECT_NEAR(jsGetWavePhase(0), 3.6f - 6.28318f, 1e-4f);
    EXPECT_NEAR(jsGetWavePhase(1), 1.2f, 1e-4f);
    EXPECT_EQ(jsGetFrameCounter(), 6u);
    // Without the update bit in the global enable word the wave update does nothing, so the frame
    // counter stands still.
    jsSetEnableWord(~kJsUpdate);
    jsGlobalWaveUpdate();
    EXPECT_EQ(jsGetFrameCounter(), 6u);
}
