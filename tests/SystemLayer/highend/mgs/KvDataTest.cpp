// KV data: the checks a file must pass, the value tracks, the timeline's end
// and every command of the command table.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "KvFixture.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/highend/mgs/KvKinds.h"

using namespace testsupport;

namespace {

// A record that starts by itself and moves x along track 0.
KvdWriter mover(std::initializer_list<KvdKey> keys, std::uint32_t flags = kvdStart)
{
    KvdWriter w;
    KvdRecord& r = w.record("mover");
    // The start flag is the default because the fixture's start() passes no record name, and then
    // only records with this flag are started.
    r.flags = flags;
    for (const KvdKey& k : keys)
        r.track(0).push_back(k);
    return w;
}

TEST_F(KvTest, ValueTracksInterpolateBetweenTheirKeys)
{
    struct Case {
        const char* what;
        std::vector<KvdKey> keys;
        int frames; // the last update ran at time frames - 1
        float x;
    };
    // The mode of the later key rules the stretch before it: the step cases carry mode 2 on the
    // key at 10 only. The curve value 7.5 lies on the parabola through (0,0), (10,10) and (20,0),
    // which is 10 - 25/10 at time 5; a straight line would give 5. With two keys at time 0 the
    // earlier one drops out, leaving the line from 4 to 10, which is 7 half way.
    const Case cases[] = {
        {"linear half way", {kvdKey(0, {0}), kvdKey(10, {10})}, 6, 5.0f},
        {"step holds until the next key", {kvdKey(0, {2}), kvdKey(10, {10}, 2)}, 10, 2.0f},
        {"step takes the next key at its time", {kvdKey(0, {2}), kvdKey(10, {10}, 2)}, 11, 10.0f},
        {"curve through the neighbours", {kvdKey(0, {0}, 1), kvdKey(10, {10}, 1), kvdKey(20, {0}, 1)}, 6, 7.5f},
        {"curve leaves out a repeated time", {kvdKey(0, {0}, 1), kvdKey(0, {4}, 1), kvdKey(10, {10}, 1)}, 6, 7.0f},
        {"before the first key", {kvdKey(5, {3}), kvdKey(10, {8})}, 1, 3.0f},
        {"after the last key", {kvdKey(0, {1}), kvdKey(4, {9})}, 30, 9.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KvdWriter w;
        KvdRecord& r = w.record("mover");
        r.flags = kvdStart;
        r.tracks[0] = c.keys;
        KvFile* file = load(w);
        ASSERT_NE(file, nullptr);
        int o = start(file);
        frame(c.frames);
        // The tracks move joint 1 of the object; joint 0 takes the start position instead.
        EXPECT_NEAR(joint(o, 1).position[0], c.x, 1e-4f);
        // start() returns the lowest object in use, so an object left over from this case could be
        // taken for the next one.
        jsReleaseObject(o);
    }
}

TEST_F(KvTest, TracksWithoutKeysGiveTheirDefaultsAndEveryGroupIsMarkedSet)
{
    KvdWriter w;
    w.record("plain").flags = kvdStart;
    int o = start(load(w));
    frame();
    const Joint& j = joint(o, 1);
    EXPECT_EQ(j.scale[0], 1.0f);
    EXPECT_EQ(j.colour[2], 1.0f);
    EXPECT_EQ(j.alpha, 1.0f);
    EXPECT_EQ(j.position[1], 0.0f);
    // Bits 0 to 5 and the top bit: each value group counts as set even though the record has no
    // keys at all.
    EXPECT_EQ(j.flags, 0x8000003Fu);
}

TEST_F(KvTest, TheTimelineEndsTheObjectOnlyWithTheEndFlag)
{
    for (bool endFlag : {true, false}) {
        SCOPED_TRACE(endFlag);
        // Frame n runs at time n - 1, so the key at 5 is reached in frame 6. That is the frame in
        // which the flag ends the object.
        KvFile* file = load(mover({kvdKey(0, {0}), kvdKey(5, {5})}, kvdStart | (endFlag ? kvdEndWithTimeline : 0)));
        int o = start(file);
        frame(5);
        EXPECT_TRUE(jsObjectInUse(o)); // the last key is reached in the sixth frame
        frame(1);
        EXPECT_EQ(jsObjectInUse(o), !endFlag);
        if (!endFlag) {
            frame(10);
            // Past its last key the track holds the value 5 while the time runs on.
            EXPECT_EQ(joint(o, 1).position[0], 5.0f);
            jsReleaseObject(o);
        }
    }
}

TEST_F(KvTest, StartChoosesRecordsByNameOrStartFlagAndAppliesTheirSettings)
{
    KvdWriter w;
    KvdRecord& a = w.record("a");
    a.flags = kvdStart | kvdMode1 | kvdDetach | (1u << 12);
    // The draw layer is the layer index plus 3: index 2 gives layer 5, and index 3 gives layer 6
    // for the other record.
    a.layerIndex = 2;
    KvdRecord& b = w.record("b");
    b.layerIndex = 3;
    KvFile* file = load(w);
    KvControl control;
    kvControlReset(&control);

    const float at[3] = {1, 2, 3};
    // Without a name the start flag decides, so only "a" starts and the count is 1. Record "b" has
    // no start flag and can be started by name only.
    EXPECT_EQ(kvStartData(0, file, 9, nullptr, &control, at, -1), 1);
    int o = control.firstObject;
    ASSERT_GE(o, 0);
    const JointObject* object = jsGetObject(o);
    EXPECT_EQ(object->runState, 1);
    EXPECT_EQ(object->drawLayer, 5);
    EXPECT_EQ(object->detach & 1u, 1u);
    // The record's mode and axis bits go to joint 7, while the start position goes to joint 0.
    EXPECT_EQ(object->joints[7].mode, 1);
    EXPECT_EQ(object->joints[7].axisBits, 2u);
    EXPECT_EQ(object->joints[0].position[2], 3.0f);
    EXPECT_EQ(object->owner, 9);

    EXPECT_EQ(kvStartData(0, file, 9, "b", &control, nullptr, -1), 1);
    EXPECT_EQ(jsGetObject(control.lastObject)->drawLayer, 6);
    // A first argument of 1 refuses the start while the owner still has objects. The same call
    // with 0 has just succeeded for this owner.
    EXPECT_EQ(kvStartData(1, file, 9, "b", &control, nullptr, -1), -1) << "the owner has objects";
    // An unknown name is no error: nothing starts and the count is 0, not -1.
    EXPECT_EQ(kvStartData(0, file, 9, "none", &control, nullptr, -1), 0);
}

// ---- files that are refused ---------------------------------------------------------------

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    // Writes the lowest byte first, whatever the byte order of the machine that runs the test.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

TEST_F(KvTest, DamagedFilesAreRefused)
{
    KvdWriter w;
    KvdRecord& r = w.record("r");
    r.flags = kvdStart;
    r.track(0) = {kvdKey(0, {0}), kvdKey(4, {1})};
    r.commands.push_back(kvdCommand(1, 12, {}));
    w.resources.push_back({"1", "a/b.tid", 0, 0});
    const std::vector<std::uint8_t> good = w.build();
    // The undamaged bytes must load, or the refusals below would prove nothing about the damage.
    KvFile* accepted = kvFileCreate(good.data(), good.size(), "good");
    ASSERT_NE(accepted, nullptr);
    kvFileRelease(accepted);
    // The records of the built file follow its 448-byte header directly. The damage offsets below
    // depend on this layout and must change with it.
    const std::size_t recordsAt = 448;
    // The offset of the keys is stored low byte first at 368. Three bytes are enough for a file
    // this small.
    const std::size_t keysAt = good[368] | good[369] << 8 | good[370] << 16;

    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing; the offsets they
        // need come in as arguments.
        void (*damage)(std::vector<std::uint8_t>&, std::size_t recordsAt, std::size_t keysAt);
    };
    // A key takes 76 bytes, with the next key's index at 20 and the previous one's at 24. Track 0
    // owns the first two keys, so the command key is the third, at k + 2 * 76, and its record
    // offset is at 12. A record takes 316 bytes, so r + 316 is the first resource entry. Layer
    // index 4 would mean draw layer 7, while the layers end at 6.
    const Case cases[] = {
        {"shorter than its header", [](auto& b, auto, auto) { b.resize(400); }},
        {"no magic", [](auto& b, auto, auto) { b[0] = 'X'; }},
        {"no authoring width", [](auto& b, auto, auto) { put32(b, 64, 0); }},
        {"more records than fit", [](auto& b, auto, auto) { put32(b, 352, 0x01000000); }},
        {"records outside", [](auto& b, auto, auto) { put32(b, 360, 0xFFFFFF00u); }},
        {"resources outside", [](auto& b, auto, auto) { put32(b, 440, 1000); }},
        {"keys past the end", [](auto& b, auto, auto) { put32(b, 368, 0x7FFFFFFF); }},
        {"first key out of range", [](auto& b, auto r, auto) { put32(b, r + 112, 99); }},
        {"next key out of range", [](auto& b, auto, auto k) { put32(b, k + 20, 1234); }},
        {"previous key negative", [](auto& b, auto, auto k) { put32(b, k + 24, static_cast<std::uint32_t>(-5)); }},
        {"layer index 4", [](auto& b, auto r, auto) { put32(b, r + 256, 4); }},
        {"name not terminated", [](auto& b, auto r, auto) { std::memset(&b[r + 8], 'n', 64); }},
        {"next command key out of range", [](auto& b, auto, auto k) { put32(b, k + 2 * 76 + 20, 1234); }},
        {"command record outside", [](auto& b, auto, auto k) { put32(b, k + 2 * 76 + 12, 0xFFFFFFF0u); }},
        {"command data cut short", [](auto& b, auto, auto k) {
             // The command record now begins in the last 12 bytes: its start lies inside the file,
             // but the data that has to follow does not.
             put32(b, k + 2 * 76 + 12, static_cast<std::uint32_t>(b.size() - 12));
             put32(b, b.size() - 12, 5);
         }},
        {"resource name not terminated", [](auto& b, auto r, auto) { std::memset(&b[r + 316 + 68], 'x', 512); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so that a refusal can come only from its own change.
        std::vector<std::uint8_t> bad = good;
        c.damage(bad, recordsAt, keysAt);
        EXPECT_EQ(kvFileCreate(bad.data(), bad.size(), "bad"), nullptr);
    }
}

TEST_F(KvTest, ResourceNamesLoseFoldersAndExtensionsUnlessTheEntryKeepsThem)
{
    KvdWriter w;
    // The third field decides about the extension: 0 drops it, 1 keeps it in capitals. The folders
    // go in both cases, with either kind of slash.
    w.resources.push_back({"a", "data/fx/spark.mgp", 0, 1});
    w.resources.push_back({"b", "data\\ui\\menu.tib", 1, 5});
    KvFile* file = load(w);
    ASSERT_NE(file, nullptr);
    EXPECT_STREQ(kvFileResourceFileName(file, 0), "spark");
    EXPECT_STREQ(kvFileResourceFileName(file, 1), "menu.TIB");
    EXPECT_EQ(kvFileResourceKind(file, 1), 5);
    // The index just past the last entry gives null rather than an empty name.
    EXPECT_EQ(kvFileResourceFileName(file, 2), nullptr);
    EXPECT_NEAR(file->scale[0], 1.0f, 1e-6f);
}

TEST_F(KvTest, AKeyChainThatLoopsEndsTheInstanceInsteadOfSpinning)
{
    // Both keys lie at time 0, so a walk looking for a later key never finds one and would circle
    // for ever once the chain is closed.
    KvdWriter w = mover({kvdKey(0, {0}), kvdKey(0, {1})});
    std::vector<std::uint8_t> bytes = w.build();
    const std::size_t keysAt = bytes[368] | bytes[369] << 8 | bytes[370] << 16;
    put32(bytes, keysAt + 76 + 20, 0); // the second key's next is the first
    KvFile* file = kvFileCreate(bytes.data(), bytes.size(), "loop");
    // Loading accepts the file because index 0 is within range. The loop shows only when the track
    // is played.
    ASSERT_NE(file, nullptr);
    // The file did not come through load(), so it is added by hand for TearDown to release.
    files_.push_back(file);
    int o = start(file);
    frame();
    EXPECT_FALSE(jsObjectInUse(o));
}

// ---- commands -------------------------------------------------------------------------------

// A record with one command at time t.
KvdWriter withCommand(std::int32_t t, std::uint32_t number, std::vector<KvdWord> words,
                      std::uint32_t flags = kvdStart)
{
    KvdWriter w;
    KvdRecord& r = w.record("r");
    r.flags = flags;
    r.commands.push_back(kvdCommand(t, number, std::move(words)));
    return w;
}

TEST_F(KvTest, JumpConditionsTestTheChosenFlag)
{
    // Command 2 (time 0 jump target 0 is "the current time" only at time 0):
    // fields time, condition, operand, source, index. The record's local
    // flag 3 holds 5 through command 14 run first.
    struct Case {
        std::int32_t condition, operand, source;
        bool jumps;
    };
    // The flag holds 5. Condition 0 always jumps, 3 asks for equality, 5 for a flag not above the
    // operand and 6 for one not below it. Condition 7 wants a common bit (5 & 4 is 4, 5 & 2 is 0)
    // and 8 wants none. Source 1 reads another flag, which is still 0, and the sources 2 and 9
    // don't jump here.
    const Case cases[] = {
        {0, 0, 0, true},  {3, 5, 0, true},  {3, 4, 0, false}, {4, 4, 0, true},  {5, 5, 0, true},
        {5, 4, 0, false}, {6, 6, 0, false}, {6, 5, 0, true},  {7, 4, 0, true},  {7, 2, 0, false},
        {8, 2, 0, true},  {8, 1, 0, false}, {3, 5, 9, false}, {3, 0, 1, true},  {3, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "condition " << c.condition << " operand " << c.operand << " source " << c.source);
        KvdWriter w;
        KvdRecord& r = w.record("r");
        r.flags = kvdStart;
        // The fields of command 14 are operation, source, index and value: this sets local flag 3
        // to 5, three frames before the jump tests it.
        r.commands.push_back(kvdCommand(0, 14, {0, 0, 3, 5}));
        r.commands.push_back(kvdCommand(3, 2, {1, c.condition, c.operand, c.source, 3}));
        int o = start(load(w));
        frame(4); // the jump runs in the fourth frame, at time 3
        // The time still advances by 1 after the commands: a jump to 1 ends the frame at 2, and
        // without a jump time 3 becomes 4.
        EXPECT_EQ(kvGetInstance(o)->time, c.jumps ? 2.0f : 4.0f);
        jsReleaseObject(o);
    }
}

TEST_F(KvTest, ACounterJumpRepeatsUpToItsLimitThenResets)
{
    KvdWriter w;
    KvdRecord& r = w.record("r");
    r.flags = kvdStart;
    // Condition 1 counts in the chosen flag, here local flag 0, and the operand 2 is the number of
    // jumps allowed.
    r.commands.push_back(kvdCommand(2, 2, {0, 1, 2, 0, 0}));
    int o = start(load(w));
    // Update times 0 1 2(jump to 0) 1 2(jump to 0) 1 2(the limit: reset, go on) 3.
    frame(6);
    EXPECT_EQ(kvGetAnimFlag(o, 0), 2);
    EXPECT_EQ(kvGetInstance(o)->time, 2.0f);
    frame(1);
    EXPECT_EQ(kvGetAnimFlag(o, 0), 0);
    EXPECT_EQ(kvGetInstance(o)->time, 3.0f);
}

TEST_F(KvTest, AJumpBackRerunsCommandsAndRestartsTheTracks)
{
    KvdWriter w;
    KvdRecord& r = w.record("r");
    r.flags = kvdStart;
    // On this track x equals the time, so the position shows which time the track was read at.
    r.track(0) = {kvdKey(0, {0}), kvdKey(10, {10})};
    // Adds 1 to local flag 0, which thereby counts how often the command at time 1 has run.
    r.commands.push_back(kvdCommand(1, 14, {1, 0, 0, 1}));
    r.commands.push_back(kvdCommand(6, 2, {0, 0, 0, 0, 0}));
    int o = start(load(w));
    frame(7); // at time 6 the jump sets the time to 0: the track restarts
    EXPECT_EQ(kvGetAnimFlag(o, 0), 1);
    EXPECT_NEAR(joint(o, 1).position[0], 0.0f, 1e-5f);
    frame(1); // time 1: the flag command runs again
    EXPECT_EQ(kvGetAnimFlag(o, 0), 2);
    EXPECT_NEAR(joint(o, 1).position[0], 1.0f, 1e-5f);
}

TEST_F(KvTest, FlagCommandsSetAddSubtractAndOr)
{
    struct Case {
        std::int32_t operation, value, expected;
    };
    // All cases start from 6: set gives 12, 6 + 3 is 9, 6 - 2 is 4, 6 & 3 is 2 and 6 | 9 is 15.
    for (const Case& c : {Case{0, 12, 12}, Case{1, 3, 9}, Case{2, 2, 4}, Case{3, 3, 2}, Case{4, 9, 15}}) {
        SCOPED_TRACE(c.operation);
        KvdWriter w;
        KvdRecord& r = w.record("r");
        r.flags = kvdStart;
        // Both commands have time 0 and run in the order they were added, so the flag holds 6
        // before the operation. Source 1 is the file's global flags, and each case loads its own
        // file, so no value carries over.
        r.commands.push_back(kvdCommand(0, 14, {0, 1, 40, 6}));
        r.commands.push_back(kvdCommand(0, 14, {c.operation, 1, 40, c.value}));
        KvFile* file = load(w);
        start(file);
        frame();
        EXPECT_EQ(file->globalFlags[40], c.expected);
    }
}

TEST_F(KvTest, SpawnMakesAnObjectFromAnotherRecordAndCopiesWhatItsFlagsAsk)
{
    KvdWriter w;
    KvdRecord& parent = w.record("parent");
    parent.flags = kvdStart;
    parent.track(0) = {kvdKey(0, {4, 5, 6})};
    parent.track(4) = {kvdKey(0, {0.5f})};
    // The first field is the index of the record to spawn. The command has time 1, so the child
    // appears in the second frame.
    parent.commands.push_back(kvdCommand(1, 1, {1, 0x1 | 0x20 | 0x8}));
    // The child has no start flag, so start() makes the parent alone and the second object can
    // come only from the command.
    w.record("child").layerIndex = 1;
    KvControl control;
    kvControlReset(&control);
    KvFile* file = load(w);
    int p = start(file, &control);
    frame(2);
    ASSERT_EQ(countInUse(), 2);
    // The child takes over the parent's control and is added behind it in the chain, which is how
    // it is found here.
    int c = jsGetObject(p)->next;
    const JointObject* child = jsGetObject(c);
    EXPECT_EQ(child->owner, 7);
    EXPECT_EQ(child->control, &control);
    EXPECT_EQ(child->drawLayer, 4);
    EXPECT_EQ(child->parent, p);
    // Joint 7 is the last joint, so the child follows the parent's whole joint chain.
    EXPECT_EQ(child->parentJoint, 7);
    EXPECT_EQ(child->joints[0].position[0], 4.0f) << "bit 3: the spawner's joint-1 position";
    EXPECT_EQ(child->joints[0].alpha, 0.5f);
}

TEST_F(KvTest, ModifierCommandsAttachTweensOscillatorsAndVelocities)
{
    const KvdWord f5 = KvdWord::f(5), f0 = KvdWord::f(0), f2 = KvdWord::f(2);
    // Tween joint 2 position to (5, 0, 0) in 5 frames, linear, absolute.
    KvdWriter tween = withCommand(0, 5, {2, 1, 0, 1, 0, f5, f0, f0, f0, f0, f0, f5, f0, f0});
    int o = start(load(tween));
    frame(4); // made by joint 1's player, it runs from the same update on joint 2
    EXPECT_EQ(joint(o, 2).position[0], 4.0f);
    // The slot number matches the value type: a position modifier sits in slot 1, and the alpha
    // oscillator below in slot 5.
    EXPECT_GE(joint(o, 2).slots[1], 0);
    frame(1);
    EXPECT_EQ(joint(o, 2).position[0], 5.0f) << "the target exactly on the fifth update";
    EXPECT_EQ(joint(o, 2).slots[1], -1) << "a finished tween frees its slot";
    jsReleaseObject(o);

    // Velocity of 2 a frame on joint 3's x.
    KvdWriter velocity = withCommand(0, 8, {3, 1, f2, f0, f0, f2, f0, f0, KvdWord::f(1)});
    o = start(load(velocity));
    frame(4);
    // Four updates of 2 each: the velocity already acts in the frame that creates it.
    EXPECT_EQ(joint(o, 3).position[0], 8.0f);
    jsReleaseObject(o);

    // Saw oscillation of joint 2's alpha over a period of 4.
    KvdWriter saw = withCommand(0, 7, {2, 5, 1, f0, f0, f0, KvdWord::f(1), f0, f0, KvdWord::f(4)});
    o = start(load(saw));
    frame(3);
    EXPECT_NEAR(joint(o, 2).alpha, 0.5f, 1e-6f) << "clock -1, then 0, 1, 2 of 4";
    jsReleaseObject(o);

    // Command 9 frees it again; 999 names the drawable.
    KvdWriter freeing;
    KvdRecord& r = freeing.record("r");
    r.flags = kvdStart;
    r.commands.push_back(kvdCommand(0, 7, {2, 5, 1, f0, f0, f0, KvdWord::f(1), f0, f0, KvdWord::f(4)}));
    // The command has time 2 and so runs in the third frame. After two frames the oscillator must
    // still hold its slot.
    r.commands.push_back(kvdCommand(2, 9, {2, 5}));
    int q = start(load(freeing));
    frame(2);
    EXPECT_GE(joint(q, 2).slots[5], 0);
    frame(1);
    EXPECT_EQ(joint(q, 2).slots[5], -1);
}

TEST_F(KvTest, CommandsStopAtAnUnknownNumberAndEndOnResultFour)
{
    // A number past the table stops the commands; one inside it without a
    // command is passed over.
    const struct {
        std::int32_t number;
        std::int32_t flagAfter;
    } cases[] = {{70, 0}, {15, 1}, {63, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        KvdWriter w = withCommand(0, c.number, {});
        // This flag at time 1 shows whether the commands got past the number under test: it
        // becomes 1 only if they did.
        w.records[0].commands.push_back(kvdCommand(1, 14, {0, 0, 0, 1}));
        KvFile* file = load(w);
        // Loading does not refuse an unknown command number; it matters only when the command is
        // reached.
        ASSERT_NE(file, nullptr);
        int o = start(file);
        frame(3);
        EXPECT_EQ(kvGetAnimFlag(o, 0), c.flagAfter);
        if (c.flagAfter == 0) {
            EXPECT_GE(kvGetInstance(o)->cursors[8], 0) << "the cursor stays on the unknown command";
        }
        jsReleaseObject(o);
    }
}

TEST_F(KvTest, TheShakeCommandStartsTheCameraShakeWithTheFieldsItsFlagsKeep)
{
    const KvdWord f1 = KvdWord::f(1), f3 = KvdWord::f(3), f0 = KvdWord::f(0);
    // flags: duration kept (bit 0), speeds kept (bit 1), amplitudes not (bit 3 clear), fade out (bit 4)
    KvdWriter w = withCommand(0, 13, {0x13, KvdWord::f(30), f1, f1, f1, f3, f3, f3, f0, f0});
    int o = start(load(w));
    frame();
    const KvShake& s = kvShakeGet();
    EXPECT_TRUE(s.flags & kKvShakeActive);
    EXPECT_TRUE(s.flags & kKvShakeFadeOut);
    EXPECT_FALSE(s.flags & kKvShakeRandomFactors);
    EXPECT_EQ(s.total, 30.0f);
    EXPECT_EQ(s.remaining, 29.0f) << "the wave update of the same frame ran";
    // A speed of 1 in the file becomes a quarter turn in radians. The amplitudes of 3 come out as
    // 0 because bit 3 is clear.
    EXPECT_NEAR(s.targetSpeed[0], 1.570795f, 1e-6f);
    EXPECT_EQ(s.targetAmplitude[0], 0.0f);
    EXPECT_EQ(s.object, o);
}

} // namespace
