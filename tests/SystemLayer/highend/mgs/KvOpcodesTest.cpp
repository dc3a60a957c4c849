// The KV script opcodes, each run by a script on its own object ("self" is
// the variable holding -1, the running object).
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptFixture.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvKinds.h"
#include "SystemLayer/highend/mgs/KvOpcodes.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "support/KvdWriter.h"

using namespace testsupport;

namespace {

constexpr std::uint8_t kInt = 0, kFloat = 1;

class KvScriptTest : public ScriptTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the opcodes are registered in its vm at the end.
        ScriptTest::SetUp();
        kvSystemDataCreate();
        kvSoundLinkTableCreate(26);
        kvShakeReset();
        kvRegisterScriptOpcodes(&vm->opcodes);
    }
    void TearDown() override
    {
        // Files go before the tables, and the base, which owns the vm, is torn down last.
        for (KvFile* file : files)
            kvFileRelease(file);
        kvSoundLinkTableRelease();
        kvSystemDataRelease();
        ScriptTest::TearDown();
    }
    // A frame: the script pass, every draw layer, the global wave.
    void kvFrames(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Scripts run before the objects are updated, so a script sees the result of an update
            // only in the next frame. The frame count in the waiting test depends on this order.
            kvCoreStart(vm, 1.0f);
            for (int layer = 1; layer <= 6; ++layer)
                kvDrawLayer(vm, layer);
            jsGlobalWaveUpdate();
        }
    }
    // A script: "self" = -1, the opcodes given, then a yield loop.
    template <typename Body>
    int run(Stcm2Assembler& a, Body body)
    {
        // The word is -1 as a signed integer, which the opcodes take as the object running the
        // script.
        a.variable("self", kInt, 1, {0xFFFFFFFFu});
        a.exportLabel("main");
        body(a);
        a.label("wait");
        // The loop yields once per frame, so the script doesn't run off its end and its object can
        // still be inspected after the frames.
        a.op(2);
        a.op(6, {Label("wait")});
        return start(a);
    }
    std::vector<KvFile*> files;
};

TEST_F(KvScriptTest, JointValuesAreWrittenAndReadInDegrees)
{
    Stcm2Assembler a;
    a.floatVariable("in", 1, {90.0f, 0.0f, 45.0f, 0.25f});
    a.floatVariable("out", 1, {0, 0, 0});
    int o = run(a, [](Stcm2Assembler& s) {
        // Opcode 240 takes object, joint, value type and three values. Type 2 is the rotation,
        // given in degrees: 90 is stored as about 1.5708.
        s.op(240, {Var("self"), Imm(3), Imm(2), Var("in"), Var("in", IndexImm(1)), Var("in", IndexImm(2))});
        // Type 5 is alpha, which uses the first value only and is not converted as an angle. The
        // other two arguments just fill the places.
        s.op(240, {Var("self"), Imm(3), Imm(5), Var("in", IndexImm(3)), Var("in"), Var("in")});
        s.op(241, {Var("self"), Imm(3), Imm(2), Var("out"), Var("out", IndexImm(1)), Var("out", IndexImm(2))});
        // Copies the rotation from joint 3 to joint 4; the source comes first and the value type
        // last.
        s.op(242, {Var("self"), Imm(3), Var("self"), Imm(4), Imm(2)});
    });
    frames(1);
    const Joint& j = jsGetObject(o)->joints[3];
    EXPECT_NEAR(j.rotation[0], 1.5708f, 1e-4f);
    EXPECT_EQ(j.alpha, 0.25f);
    // This differs from jsSetJointValue, which marks the group it writes in the joint's flags.
    EXPECT_EQ(j.flags, 0u) << "direct writes leave the flags";
    EXPECT_NEAR(floatAt(a, "out", 0), 90.0f, 1e-3f);
    EXPECT_NEAR(floatAt(a, "out", 2), 45.0f, 1e-3f);
    EXPECT_NEAR(jsGetObject(o)->joints[4].rotation[2], j.rotation[2], 1e-6f);
}

TEST_F(KvScriptTest, OutOfRangeObjectsJointsTypesAndLayersDoNothing)
{
    Stcm2Assembler a;
    a.variable("far", kInt, 1, {9999});
    a.floatVariable("v", 1, {5.0f});
    int o = run(a, [](Stcm2Assembler& s) {
        // Each of these calls has one argument out of range, such as object 9999, joint 8 where
        // joints end at 7, or draw layers 0 and 7 where layers run from 1 to 6.
        s.op(240, {Var("far"), Imm(0), Imm(1), Var("v"), Var("v"), Var("v")});
        s.op(240, {Var("self"), Imm(8), Imm(1), Var("v"), Var("v"), Var("v")});
        s.op(240, {Var("self"), Imm(0), Imm(7), Var("v"), Var("v"), Var("v")});
        s.op(231, {Var("self"), Imm(0), Imm(7)});
        s.op(295, {Var("self"), Imm(0)});
        s.op(295, {Var("self"), Imm(7)});
        // This call is valid and comes last, so mode 3 on joint 2 shows that the script got past
        // all the refused ones.
        s.op(246, {Var("self"), Imm(2), Imm(3)});
    });
    frames(2);
    ASSERT_TRUE(alive(o)) << "the script goes on";
    const JointObject* object = jsGetObject(o);
    EXPECT_EQ(object->joints[0].position[0], 0.0f);
    EXPECT_EQ(object->drawLayer, 0);
    EXPECT_EQ(object->joints[2].mode, 3);
    // Setting the mode raises only the top bit of the flags and marks no value group.
    EXPECT_EQ(object->joints[2].flags, 0x80000000u);
}

TEST_F(KvScriptTest, ATweenWithAKeptComponentMovesOnlyTheOthers)
{
    Stcm2Assembler a;
    // The value 900000 stands for a component to keep. The others are the targets 4 for y and 8
    // for z, and the duration of 4 frames.
    a.floatVariable("t", 1, {900000.0f, 4.0f, 8.0f, 4.0f});
    int o = run(a, [](Stcm2Assembler& s) {
        s.op(260, {Var("self"), Imm(1), Imm(1), Imm(0), Imm(0), Var("t"), Var("t", IndexImm(1)), Var("t", IndexImm(2)),
                   Var("t", IndexImm(3))});
    });
    // Set before the first frame runs, so the tween finds 3 in x and has to leave it alone.
    jsGetObject(o)->joints[1].position[0] = 3.0f;
    kvFrames(2);
    const Joint& j = jsGetObject(o)->joints[1];
    EXPECT_EQ(j.position[0], 3.0f);
    // Two of four steps towards 4 give 2.
    EXPECT_NEAR(j.position[1], 2.0f, 1e-5f) << "made and first run in frame 1";
    // Five frames in all, one more than the tween needs: z has reached its target and the slot is
    // free again.
    kvFrames(3);
    EXPECT_EQ(j.position[2], 8.0f);
    EXPECT_EQ(j.slots[1], -1);
}

TEST_F(KvScriptTest, WaitingOnADrawableEndsExactlyInTheFrameItFreesItself)
{
    // A nested KV file whose one record ends after ten updates.
    KvdWriter w;
    KvdRecord& r = w.record("short");
    r.flags = kvdStart | kvdEndWithTimeline;
    // Keys at 0 and 9 make ten updates, at times 0 to 9, and the end flag frees the object in the
    // last of them.
    r.track(0) = {kvdKey(0, {0}), kvdKey(9, {9})};
    std::vector<std::uint8_t> bytes = w.build();
    KvFile* file = kvFileCreate(bytes.data(), bytes.size(), "short.KVD");
    files.push_back(file);

    Stcm2Assembler a;
    a.resources(1);
    a.variable("done", kInt, 1, {0});
    // Starts at 7, a value the query doesn't give here, so the 1 checked later must have been
    // written by the opcode.
    a.variable("exists", kInt, 1, {7});
    int o = run(a, [](Stcm2Assembler& s) {
        s.op(286, {Var("self"), Imm(2), Resource(0), Var("self")});
        s.op(289, {Var("self"), Imm(2), Var("exists")});
        s.op(288, {Var("self"), Imm(2)});
        // Stands behind the wait, so "done" turns 1 only in the frame in which the script is let
        // go.
        s.op(0xFFFFFF0Au, {Var("done"), Imm(1)});
    });
    // The script has been started but runs only in the first frame, so the resource can still be
    // put in place before opcode 286 needs it.
    ASSERT_TRUE(stcm2SetResourceObject(image.data(), image.size(), 0, file));
    (void)o;
    int frame = 0;
    // The limit of 30 frames makes a wait that never ends fail the test instead of hanging it.
    while (intAt(a, "done") == 0 && frame < 30) {
        kvFrames(1);
        ++frame;
    }
    EXPECT_EQ(intAt(a, "exists"), 1);
    // Frame 1 starts the file; its record runs in frames 2 to 11 and ends in
    // the eleventh. In frame 12 the script still waits (it runs before its
    // object's update), then the prepare finds the control empty and frees
    // the slot; in frame 13 the wait is over.
    EXPECT_EQ(frame, 13);
}

TEST_F(KvScriptTest, AnimationFlagsAndParentLinks)
{
    KvdWriter w;
    w.record("child").flags = kvdStart;
    std::vector<std::uint8_t> bytes = w.build();
    KvFile* file = kvFileCreate(bytes.data(), bytes.size(), "c.KVD");
    files.push_back(file);
    const float at[3] = {0, 0, 0};
    // Started before the script's object is made, so that the animated object gets number 0.
    kvStartData(0, file, 5, nullptr, nullptr, at, -1);
    const int animated = 0; // the lowest free object
    ASSERT_TRUE(jsObjectInUse(animated));

    Stcm2Assembler a;
    a.variable("other", kInt, 1, {animated});
    a.variable("read", kInt, 1, {0, 0});
    a.floatVariable("p", 1, {2, 3, 4});
    a.floatVariable("world", 1, {0, 0, 0});
    int o = run(a, [](Stcm2Assembler& s) {
        s.op(294, {Var("other"), Imm(3), Imm(6)});
        s.op(297, {Var("other"), Imm(3), Var("read")});
        s.op(297, {Var("self"), Imm(3), Var("read", IndexImm(1))});
        s.op(240, {Var("other"), Imm(0), Imm(1), Var("p"), Var("p", IndexImm(1)), Var("p", IndexImm(2))});
        // The link must be made before opcode 248 asks for the world position. The script's own
        // joint has not been moved, so the 3 read in y comes from the parent's joint 0.
        s.op(247, {Var("self"), Var("other"), Imm(0)});
        s.op(248, {Var("self"), Imm(0), Var("world"), Var("world", IndexImm(1)), Var("world", IndexImm(2))});
    });
    frames(1);
    EXPECT_EQ(intAt(a, "read", 0), 6);
    EXPECT_EQ(intAt(a, "read", 1), -1) << "a scripted object has no animation";
    EXPECT_EQ(jsGetObject(o)->parent, animated);
    EXPECT_EQ(floatAt(a, "world", 1), 3.0f);
}

TEST_F(KvScriptTest, EnableSwitchesReplaceBitsOneToSix)
{
    Stcm2Assembler a;
    int o = run(a, [](Stcm2Assembler& s) {
        // The six switches stand for bits 1 to 6 in order. Bits 1, 3 and 5 get a 1 and are set,
        // while the 2 given for bit 4 leaves it clear like a 0. Bit 0 has no switch and stays set.
        s.op(238, {Var("self"), Imm(1), Imm(0), Imm(1), Imm(2), Imm(1), Imm(0)});
    });
    frames(1);
    EXPECT_EQ(jsGetObject(o)->state & 0x7Fu, 0x1u | 0x2u | 0x8u | 0x20u);
}

// Handles of a fake sound layer are records that play until stopped.
struct Playing {
    bool on = true;
    float volume = 1.0f;
};
// The address of an element serves as the sound handle, so the test can look up the link and the
// volume directly. There is room for four sounds.
Playing g_sounds[4];
int g_next = 0;
// The entries are matched by position, so their order must follow the members of KvSoundServices.
// The null ones have no function behind them.
const KvSoundServices kSound = {
    nullptr,
    nullptr,
    nullptr,
    [](std::int32_t, std::int32_t, std::int32_t, std::int32_t) -> KvSoundHandle { return &g_sounds[g_next++]; },
    nullptr,
    nullptr,
    [](KvSoundHandle h) { return static_cast<Playing*>(h)->on; },
    [](KvSoundHandle h) { static_cast<Playing*>(h)->on = false; },
    [](KvSoundHandle h, float v, bool) -> std::int32_t {
        static_cast<Playing*>(h)->volume = v;
        return 1;
    },
    [](KvSoundHandle h) { return static_cast<Playing*>(h)->volume; },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

TEST_F(KvScriptTest, SoundOpcodesLinkTheirHandlesAndHandOutANumber)
{
    g_next = 0;
    // Must be in place before the frame runs the script. It is taken away again below because this
    // fixture's TearDown doesn't do so.
    kvSetSoundServices(&kSound);
    Stcm2Assembler a;
    a.variable("handle", kInt, 1, {0});
    a.floatVariable("half", 1, {0.5f});
    int o = run(a, [](Stcm2Assembler& s) {
        s.op(301, {Imm(1), Imm(20), Imm(1), Imm(1), Var("handle")});
        // Uses the number that opcode 301 has just written, so the link must already exist within
        // the same script run.
        s.op(311, {Var("handle"), Var("half"), Imm(0)});
    });
    frames(1);
    kvSetSoundServices(nullptr);
    // The script receives a number from 1 upwards instead of the pointer; the link ties that
    // number to the handle.
    EXPECT_GE(intAt(a, "handle"), 1);
    KvSoundLink* link = kvSoundFindLink(&g_sounds[0]);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->object, o);
    EXPECT_EQ(link->owner, 7);
    EXPECT_EQ(link->kind, kKvSoundEffect | kKvSoundPositional | kKvSoundMarker);
    EXPECT_EQ(g_sounds[0].volume, 0.5f);
}

} // namespace
