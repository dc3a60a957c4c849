// The event stage's windows without the booted game: the hub and its
// managers on the task tree, the window system on memory of its own with
// graphics that record its draws, and opcode 3045 called as the script
// machine calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AdvOpcodeCall.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/adv/AdvBg.h"
#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvChoice.h"
#include "GameLayer/adv/AdvEffect.h"
#include "GameLayer/adv/AdvInfoWindow.h"
#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSelect2.h"
#include "GameLayer/adv/AdvStill.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/MaWriter.h"
#include "support/WindowMemory.h"

namespace {

using advtest::AdvOpcodeCall;
using advtest::NoArg;

// Runs the event scene's info windows, backgrounds, effects, stills and choice windows by calling
// their opcodes, stepping frames and reading back the records, the drawn quads and the values left
// for the script. Window memory is shared by the whole run, while each fixture test gets its own
// scene, hub, recording graphics and opcode machine. Pad and mouse state is global, so a press has
// to be released before the next step that must not see it. A waiting opcode is set up once and
// then called again after each frame, since its progress lives in the thread's step word.
constexpr std::uint32_t kStageDecide = 0x1000;

// Quads as the window system draws them; one texture stands for the parts texture.
struct StageQuad {
    float x0, y0, x1, y1, u0, v0, alpha;
    bool textured;
};

// Stands in for the renderer: it records screen spaces and quads and ignores the other state
// changes. It hands out no texture of its own, so parts() is the one handle it reports as ready.
class StageGraphics final : public WndGraphics {
public:
    std::vector<StageQuad> quads;
    std::vector<std::string> spaces;
    // Only the address of these bytes matters, as a handle to compare; nothing in this class reads
    // a texture through it.
    std::uint8_t partsTexture[16] = {};
    GptTexture* parts() { return reinterpret_cast<GptTexture*>(partsTexture); }

    void setScreenSpace(float width, float height) override
    {
        spaces.push_back(std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height)));
    }
    void setWorldMatrix(const float*) override {}
    void setPrimShader(std::int32_t) override {}
    void setCullMode(std::int32_t) override {}
    void setDepthMode(std::int32_t, bool) override {}
    void drawPrim(std::int32_t, const WndVertex* v, std::int32_t, GptTexture* texture) override
    {
        // Vertices 0 and 2 are taken as opposite corners of the quad. Texture position and alpha
        // come from vertex 0 alone, so a gradient across the quad would not show in the record.
        quads.push_back({v[0].x, v[0].y, v[2].x, v[2].y, v[0].u, v[0].v, v[0].a, texture != nullptr});
    }
    GptTexture* createTexture(const char*, std::uint32_t, std::uint32_t) override { return nullptr; }
    GptTexture* loadTexture(std::int32_t, const char*) override { return nullptr; }
    void releaseTexture(GptTexture*) override {}
    bool textureReady(const GptTexture* texture) override { return texture == parts(); }
    void textureSize(const GptTexture*, std::uint32_t* width, std::uint32_t* height) override
    {
        *width = 4096;
        *height = 2048;
    }
    void prepareGlyphPage(GptTexture*) override {}
    std::uint8_t* lockTexture(GptTexture*) override { return nullptr; }
    void unlockTexture(GptTexture*) override {}
    bool texturesAreBgra() override { return false; }
};

// The pad's up, down and decide as the window system's input bits.
std::uint32_t stageWindowInput(Wnd*)
{
    const VxPadState* pad = VxPad_Get(0);
    // Only triggers are read, so a held button gives the window system no input. Each press sets
    // the plain bit together with its first-press or edge bit.
    std::uint32_t bits = 0;
    if (VxPad_IsTriggered(pad, 1) != 0)
        bits |= kWndInUp | kWndInUpFirst;
    if (VxPad_IsTriggered(pad, 2) != 0)
        bits |= kWndInDown | kWndInDownFirst;
    if (VxPad_IsTriggered(pad, kStageDecide) != 0)
        bits |= kWndInDecide | kWndInDecideEdge;
    return bits;
}

class AdvStage : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        GameMemory::init();
        TaskRoots::init();
        VxPad_Init(2);
        // Suites derived from this fixture run this function again. The statics keep the window
        // memory alive between them and start the window system once; a later suite only tests the
        // stored result.
        static testsupport::WindowMemory memory(1 << 20);
        static const bool started = memory.create() && memory.startWindowSystem();
        ASSERT_TRUE(started);
        wndSetInputFunc(stageWindowInput);
    }
    void SetUp() override
    {
        // The recorder goes in before openStage, whose frames already draw. The previous graphics
        // are kept because graphics_ dies with the fixture object.
        previousGraphics_ = wndSetGraphics(&graphics_);
        openStage();
    }
    // A scene held in its interactive state (its task does not run) and the hub ready.
    void openStage()
    {
        // Ending the old scene first lets a test call this again halfway through, after it has
        // worked without a scene.
        endStage();
        advInit();
        ADV_PART* part = advPartCreate();
        ASSERT_NE(part, nullptr);
        TaskRoots::manager->deactivateTask(part->task);
        part->state = kAdvPartInteractive;
        AdvResource(nullptr);
        // The hub needs frames to become ready. The bound of three turns a hub that never does
        // into a failed assertion instead of an endless loop.
        for (int i = 0; i < 3 && !advResourceReady(); ++i)
            frame();
        ASSERT_TRUE(advResourceReady());
    }
    void TearDown() override
    {
        // The handle is an address inside this fixture, not a loaded texture, so it is taken out
        // before the hub closes.
        if (AdvResourceWork* hub = advGetResource(); hub != nullptr && hub->partsTexture[0] == graphics_.parts())
            hub->partsTexture[0] = nullptr;
        endStage();
        release();
        // Comes last because endStage runs a frame, and that frame still draws through graphics_.
        wndSetGraphics(previousGraphics_);
    }

    // Works with or without a scene, since tests may already have ended theirs or closed the hub.
    // The frame at the end gives the task tree and the window system a pass before anything new is
    // opened.
    void endStage()
    {
        if (ADV_PART* part = advGetPart())
            TaskRoots::manager->killTask(part->task);
        advCloseResource();
        frame();
    }
    // One frame: the tasks, then the window system's passes. A task made
    // outside the walk (as the tests make them) first runs in the second
    // walk, as one made by a script, after its manager has run, runs in the next.
    void frame()
    {
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        // Cleared between update and draw, so after frame() the lists hold the draws of exactly
        // that frame.
        graphics_.quads.clear();
        graphics_.spaces.clear();
        wndDrawAll(60.0f);
    }
    // Replaces both pad words completely. A triggered button also counts as held; press(0, bits)
    // gives a button held from earlier, with no fresh trigger.
    static void press(std::uint32_t triggered, std::uint32_t held = 0)
    {
        VxPad_Get(0)->triggered = triggered;
        VxPad_Get(0)->held = held | triggered;
    }
    // Clears pad and mouse buttons only. The pointer's position and its moved flag stay, so a test
    // that changes them has to restore them itself.
    static void release()
    {
        VxPad_Get(0)->triggered = 0;
        VxPad_Get(0)->held = 0;
        MouseState& mouse = mouseStateGet();
        std::memset(mouse.pressed, 0, sizeof mouse.pressed);
        std::memset(mouse.held, 0, sizeof mouse.held);
    }
    // Counts the tasks under one manager, which the tests use as the number of live windows,
    // layers, effects or stills.
    int childrenOf(AdvManagerSlot slot) { return TaskRoots::manager->getChildCount(advGetManagerTask(slot)); }

    StageGraphics graphics_;
    WndGraphics* previousGraphics_ = nullptr;
    AdvOpcodeCall call_;
};

// ---- info windows ------------------------------------------------------------------------------

TEST_F(AdvStage, InfoWindowsOpenOncePerIdAndTakeOnlyAFreshDecide)
{
    // The first operand picks the window family (10000 info, 20000 choice, 21000 list), the second
    // the command, and the third is here the window's id.
    EXPECT_EQ(call_.run(3045, {10000, 10001, 5, std::string("Notice"), NoArg{}, NoArg{}, 0.0f, 0.0f}), kStcm2Advance);
    EXPECT_EQ(call_.run(3045, {10000, 10001, 5, std::string("Again"), NoArg{}, NoArg{}, 0.0f, 0.0f}), kStcm2Advance);
    EXPECT_EQ(childrenOf(kAdvSlotInfo), 1) << "a second 10001 of a live id changes nothing";
    AdvInfoRecord* record = advInfoFind(5);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->text, "Notice");
    ASSERT_TRUE(wndIsOpen(record->window));
    EXPECT_EQ(call_.run(3045, {10000, 1, 9}), kStcm2Advance) << "an id never opened: done at once";

    // A decide held from before the wait is not the dismissal.
    press(kStageDecide);
    // The instruction is set up once and then only called again, so the step word carries the wait
    // from frame to frame. run() would reset it to 0 and begin a new wait each time.
    call_.instruction({10000, 1, 5, 1});
    EXPECT_EQ(call_.call(3045), kStcm2Yield);
    EXPECT_TRUE(advManagers().windowPending()) << "the scene's input holds back";
    for (int i = 0; i < 3; ++i) {
        press(0, kStageDecide);
        frame();
        EXPECT_EQ(call_.call(3045), kStcm2Yield);
        EXPECT_TRUE(wndIsOpen(record->window));
    }
    // Letting go does not dismiss the window either; the wait ends only on a trigger that comes
    // after it began.
    release();
    frame();
    EXPECT_EQ(call_.call(3045), kStcm2Yield);
    EXPECT_TRUE(wndIsOpen(record->window));
    press(kStageDecide);
    EXPECT_EQ(call_.call(3045), kStcm2Yield) << "closing";
    release();
    // Closing takes some frames, during which the opcode keeps yielding. The limit of 10 makes a
    // window that never closes fail the test rather than hang it.
    int frames = 0;
    while (call_.call(3045) != kStcm2Advance && frames < 10) {
        frame();
        ++frames;
    }
    EXPECT_LT(frames, 10);
    frame();
    EXPECT_EQ(childrenOf(kAdvSlotInfo), 0) << "the record lives as long as its window";
    EXPECT_FALSE(advManagers().windowPending());
}

TEST_F(AdvStage, InfoCommandZeroResetsAtOnceAndNothingWorksWithoutTheHub)
{
    call_.run(3045, {10000, 10001, 2, std::string("One")});
    call_.run(3045, {10000, 10001, 3, std::string("Two")});
    EXPECT_EQ(childrenOf(kAdvSlotInfo), 2) << "two ids, two windows";
    EXPECT_EQ(call_.run(3045, {10000, 0, 2}), kStcm2Advance);
    // The record is gone before any frame has run, but its task is still in the tree and needs the
    // following frames to end.
    EXPECT_EQ(advInfoFind(2), nullptr);
    frame();
    frame();
    EXPECT_EQ(childrenOf(kAdvSlotInfo), 1) << "its task ends without its window";
    EXPECT_NE(advInfoFind(3), nullptr);
    EXPECT_EQ(call_.run(3045, {10000, 1, 2}), kStcm2Advance) << "its window is gone";
    // With the hub closed, opening makes nothing and waiting has nothing to wait for, so both
    // advance, as does the unknown family 99999. A script therefore cannot get stuck here.
    advCloseResource();
    frame();
    EXPECT_EQ(call_.run(3045, {10000, 10001, 4, std::string("None")}), kStcm2Advance);
    EXPECT_EQ(call_.run(3045, {10000, 1, 4}), kStcm2Advance);
    EXPECT_EQ(call_.run(3045, {99999}), kStcm2Advance);
}

TEST_F(AdvStage, TheTextWindowDarkensTheScreenAndFramesItselfOnlyInsideAScene)
{
    // Outside a scene (the options screen's prompt): darkening and text, no frame.
    endStage();
    // With the scene ended there is no ADV_PART, which is the case that leaves the frame out.
    Wnd* window = advCreateTextWindow("Press a key", 400.0f, 100.0f);
    ASSERT_NE(window, nullptr);
    frame();
    ASSERT_FALSE(graphics_.quads.empty());
    // The darkening quad is drawn first, beneath everything else, and covers the full 1920 x 1080
    // space rather than the window's own area.
    const StageQuad dark = graphics_.quads[0];
    EXPECT_EQ(std::vector<float>({dark.x0, dark.y0, dark.x1, dark.y1, dark.alpha}),
              std::vector<float>({0, 0, 1920, 1080, 0.5f}));
    EXPECT_EQ(graphics_.spaces.front(), "1920x1080");
    // A frame's corner cell is 64 wide, so a visible textured quad of that width would mean that a
    // frame had been drawn.
    for (const StageQuad& quad : graphics_.quads)
        EXPECT_FALSE(quad.textured && quad.alpha > 0.0f && quad.x1 - quad.x0 == 64.0f) << "no frame cell";
    wndDestroy(window);

    // Inside a scene with the parts texture: the nine cells around the window plus 80 x 40.
    openStage();
    advGetResource()->partsTexture[0] = graphics_.parts();
    window = advCreateTextWindow("Notice", 400.0f, 100.0f);
    wndSetAlpha(window, 0.5f);
    frame();
    std::vector<StageQuad> cells;
    for (const StageQuad& quad : graphics_.quads)
        if (quad.textured)
            cells.push_back(quad);
    ASSERT_EQ(cells.size(), 9u);
    EXPECT_FLOAT_EQ(graphics_.quads[0].alpha, 0.25f) << "darkening at 0.5 x the window's alpha";
    // The frame is centred on the window, 80 wider and 40 taller.
    const WndFrameRecord& box = *wndGetFrameRecord(window);
    // With the window 400 x 100 around (960, 540) the frame is 480 x 140, from (720, 470) to
    // (1200, 610). The first cell is the corner from (720, 470) to (784, 534), the ninth ends at
    // (1200, 610), and the centre cell keeps 480 - 2 x 64 = 352 of the width.
    const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
    EXPECT_FLOAT_EQ(cx, 960.0f);
    EXPECT_FLOAT_EQ(cy, 540.0f);
    EXPECT_FLOAT_EQ(box.h, 100.0f);
    EXPECT_FLOAT_EQ(box.w, 400.0f);
    EXPECT_EQ(std::vector<float>({cells[0].x0, cells[0].y0, cells[0].x1, cells[0].y1}),
              std::vector<float>({cx - 240, cy - (box.h + 40) / 2, cx - 176, cy - (box.h + 40) / 2 + 64}));
    EXPECT_EQ(std::vector<float>({cells[8].x1, cells[8].y1}), std::vector<float>({cx + 240, cy + (box.h + 40) / 2}));
    EXPECT_FLOAT_EQ(cells[4].x1 - cells[4].x0, 480 - 128) << "the centre stretched";
    EXPECT_FLOAT_EQ(cells[0].u0, 3396.0f / 4096);
    EXPECT_FLOAT_EQ(cells[0].alpha, 0.5f);

    // The darkening is scaled by the window's alpha as well, so at 0 even that quad is left out.
    wndSetAlpha(window, 0.0f);
    frame();
    EXPECT_TRUE(graphics_.quads.empty()) << "alpha 0: nothing";
    advGetResource()->partsTexture[0] = nullptr;
    wndDestroy(window);
}

} // namespace

namespace {

// ---- backgrounds -------------------------------------------------------------------------------

int stageBackground(AdvOpcodeCall& call, std::int32_t key, std::int32_t command, std::vector<advtest::AdvArg> rest = {})
{
    // Operands from the third on come from rest. For commands 1 and -1 the fade time in seconds is
    // the seventh operand, which is why four zeros stand before it in the calls.
    std::vector<advtest::AdvArg> args = {key, command};
    args.insert(args.end(), rest.begin(), rest.end());
    return call.run(3050, args);
}

TEST_F(AdvStage, AColourLayerShowsTheFrameAfterItIsMadeFadesInAndCountsAsBusyMeanwhile)
{
    stageBackground(call_, 1, 0, {0});
    AdvBgLayer* layer = advBgFind(1);
    ASSERT_NE(layer, nullptr);
    frame();
    // Set up without run() because the same instruction is called twice, first yielding and then
    // advancing once the layer has had its frame.
    call_.instruction({1, 1, 0, 0, 0, 0, 0.5f});
    EXPECT_EQ(call_.call(3050), kStcm2Yield) << "not shown before its first frame";
    frame();
    EXPECT_EQ(call_.call(3050), kStcm2Advance) << "a colour layer loads nothing";
    EXPECT_EQ(layer->state, kAdvBgShown);
    EXPECT_FLOAT_EQ(layer->marginX, 192.0f) << "it covers the double space; 5 % each side";
    EXPECT_EQ(advManagers().busy(kAdvBusyBackground), std::uint32_t{kAdvBusyBackground});
    int frames = 0;
    // The half second given to command 1 lasts 30 frames at 60 a second; the limit of 100 only
    // stops a fade that never ends.
    while (advManagers().busy(kAdvBusyBackground) != 0 && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    EXPECT_FLOAT_EQ(layer->opacity.current, 1.0f);

    // Command 302 takes integers: 128 becomes 128/255, about 0.502, and 300 is cut to 1. Command
    // 301 takes the fractions directly, after four other operands. Both have a time of 0 here, so
    // the current values change without a frame in between.
    stageBackground(call_, 1, 302, {255, 128, 300, 0, 0.0f});
    EXPECT_EQ(std::vector<float>({layer->red.current, layer->green.current, layer->blue.current}),
              std::vector<float>({1.0f, 128.0f / 255, 1.0f})) << "0-255, clamped";
    stageBackground(call_, 1, 301, {0, 0, 0, 0, 0.25f, 0.5f, 0.75f, 0.0f});
    EXPECT_FLOAT_EQ(layer->blue.current, 0.75f);
    EXPECT_EQ(stageBackground(call_, 7, 1, {0, 0, 0, 0, 1.0f}), kStcm2Advance) << "no layer: nothing";
}

TEST_F(AdvStage, ARemovedLayerFadesOutUnderItsSuccessorAndANegativeKeyRemovesAllAtOnce)
{
    stageBackground(call_, 1, 0, {0});
    frame();
    frame();
    stageBackground(call_, 1, 401, {0, 0, 0, 0, 1.0f, 0.0f});
    // Removal over time does not end the layer at once. It changes the key to -1, where the fading
    // layer can still be found, and so frees key 1 for a new layer while the old one is on screen.
    stageBackground(call_, 1, -1, {0, 0, 0, 0, 1.0f});
    AdvBgLayer* old = advBgFind(-1);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->state, kAdvBgRemoving);
    EXPECT_EQ(advBgFind(1), nullptr);
    stageBackground(call_, 1, 0, {0});
    EXPECT_NE(advBgFind(1), nullptr) << "the key made again at once";
    EXPECT_EQ(childrenOf(kAdvSlotBg), 2) << "both live, the old one fading";
    // One second is 60 frames; the two extra ones leave room for the layer to notice the end of
    // its fade and go.
    for (int i = 0; i < 62; ++i)
        frame();
    EXPECT_EQ(advBgFind(-1), nullptr) << "gone once its second of fading is over";
    EXPECT_NE(advBgFind(1), nullptr);

    stageBackground(call_, 2, 0, {0});
    // Any negative key will do for removing all layers. With a time of 0 they can no longer be
    // found straight after the call, before a frame has run.
    stageBackground(call_, -5, -1, {0, 0, 0, 0, 0.0f});
    EXPECT_EQ(advBgFind(1), nullptr);
    EXPECT_EQ(advBgFind(2), nullptr);
    // A picture the texture pool refuses ends its layer; command 1 then completes.
    stageBackground(call_, 3, 0, {12});
    frame();
    frame();
    EXPECT_EQ(stageBackground(call_, 3, 1, {0, 0, 0, 0, 1.0f}), kStcm2Advance);
}

TEST_F(AdvStage, AShakeMovesLayersWithinTheirMarginsAndRumblesThePadForAtMost180Frames)
{
    stageBackground(call_, 1, 0, {0});
    frame();
    frame();
    // 3171 100: flags 3, no wait, x 500 (doubled, then clamped to the margins), y 20, 4 frames, 5 seconds.
    EXPECT_EQ(call_.run(3171, {100, 3, 0, 0, 0, 500.0f, 20.0f, 4.0f, 5.0f}), kStcm2Advance);
    AdvBgLayer* layer = advBgFind(1);
    ASSERT_NE(layer, nullptr);
    // Each channel swings between the amplitudes 2x and 2y, clamped to its margin.
    EXPECT_EQ(std::vector<float>({layer->motion.a.minimum, layer->motion.a.maximum}), std::vector<float>({192, 40}));
    // The x amplitude 2 x 500 = 1000 is cut to 108 here and to 192 in the first channel, while the
    // y amplitude 2 x 20 = 40 fits in both. Each channel keeps the x amplitude in minimum and the
    // y amplitude in maximum, so minimum may be the larger one.
    EXPECT_EQ(std::vector<float>({layer->motion.b.minimum, layer->motion.b.maximum}), std::vector<float>({108, 40}));
    int rumbled = 0;
    for (int i = 0; i < 200; ++i) {
        // Set back to 0 before each frame, so that a positive value afterwards was written by that
        // very frame and not left from an earlier one.
        VxPad_Get(0)->vibrationStrength = 0.0f;
        frame();
        if (VxPad_Get(0)->vibrationStrength > 0.0f)
            ++rumbled;
        EXPECT_LE(std::abs(layer->motion.a.output), 192.0f);
        EXPECT_LE(std::abs(layer->motion.b.output), 108.0f);
    }
    EXPECT_EQ(rumbled, 180) << "at most 180 frames' worth";
    EXPECT_TRUE(advBgShaking());
    // The shake lasts 5 x 60 = 300 frames. After the first 200 it still runs although the rumble
    // stopped at 180; 110 more make 310 and carry it past its end.
    for (int i = 0; i < 110; ++i)
        frame();
    EXPECT_FALSE(advBgShaking()) << "five seconds over";
    EXPECT_FLOAT_EQ(advBgRumbleTime(), 0.0f) << "no shake: the rumble time returns to 0";
}

} // namespace

namespace {

// ---- the choice window -------------------------------------------------------------------------

class AdvStageChoice : public AdvStage {
protected:
    int choice(std::int32_t command, std::vector<advtest::AdvArg> rest = {})
    {
        std::vector<advtest::AdvArg> args = {20000, command};
        args.insert(args.end(), rest.begin(), rest.end());
        return call_.run(3045, args);
    }
    AdvSelectWork& block() { return advGetResource()->choice; }
    // Opens the window with command 100 and lets its rows be laid out.
    void show()
    {
        // Command 100 is left as the current instruction, so a test can go on calling it and then
        // read its result variable. Another instruction in between would clear the argument image
        // and reset the step word. A failed ASSERT here leaves only this helper, not the test.
        call_.instruction({20000, 100, 0});
        ASSERT_EQ(call_.call(3045), kStcm2Yield);
        for (int i = 0; i < 3; ++i)
            frame();
    }
    // One frame of the scene's input with these pad bits.
    int input(std::uint32_t triggered)
    {
        // Gives 1 when an option is chosen, 0 when not and -1 when no choice window is open. The
        // pad is released before the frame runs, so the window system's own pass cannot take the
        // same press a second time.
        press(triggered);
        const int result = advChoiceInput(block());
        release();
        frame();
        return result;
    }
    int openContents()
    {
        int n = 0;
        for (const AdvSelectOption& option : block().options)
            n += wndIsOpen(option.content) ? 1 : 0;
        return n;
    }
};

TEST_F(AdvStageChoice, RandomSlotsAreDistinctAndFreeAndAFullBlockTakesNoMore)
{
    // Seeded so that the run repeats, yet the checks do not depend on which slots are drawn: the
    // texts are sorted before they are compared.
    mgsRandSetSeed(7);
    choice(0);
    for (const char* text : {"A", "B", "C"})
        EXPECT_EQ(choice(10, {-1, std::string(text), 40}), kStcm2Advance);
    std::vector<std::string> texts;
    for (const AdvSelectOption& option : block().options)
        texts.emplace_back(option.text);
    std::vector<std::string> sorted = texts;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, std::vector<std::string>({"", "", "A", "B", "C"})) << "three distinct slots";
    // D and E take the last two of the five slots, whichever they are, so F finds none free and is
    // dropped.
    choice(10, {-1, std::string("D"), 0});
    choice(10, {-1, std::string("E"), 0});
    choice(10, {-1, std::string("F"), 0});
    for (const AdvSelectOption& option : block().options)
        EXPECT_STRNE(option.text, "F") << "no free slot: nothing";
    choice(10, {7, std::string("G"), 0});
    // Command 0 empties the texts and also sets each value back to its slot's own number.
    choice(0);
    for (int i = 0; i < kAdvChoiceSlots; ++i) {
        EXPECT_STREQ(block().options[i].text, "");
        EXPECT_EQ(block().options[i].value, i);
    }
}

TEST_F(AdvStageChoice, OpeningEndsSkipAndAutoAndTheCursorWaitsForUpOrDownBeforeDecideChooses)
{
    advGetPart()->sceneFlags |= kAdvSceneSkip | kAdvSceneAuto;
    choice(0);
    // Slot 3 is filled before slot 0 to show that slot order and not call order decides the rows:
    // "Leave" with 30 comes first, "Stay" with 31 second.
    choice(10, {3, std::string("Stay"), 31});
    choice(10, {0, std::string("Leave"), 30});
    show();
    EXPECT_EQ(advGetPart()->sceneFlags & (kAdvSceneSkip | kAdvSceneAuto), 0u) << "skip and auto end";
    ASSERT_TRUE(wndIsOpen(block().list));
    EXPECT_EQ(block().list->list.rowCount, 2) << "two rows, in slot order";
    EXPECT_EQ(wndGetItemValue(block().list, 1), 30);
    EXPECT_EQ(openContents(), 2) << "a bar window for each row";
    EXPECT_TRUE(advManagers().windowPending());

    EXPECT_EQ(input(kStageDecide), 0) << "decide before up or down does nothing";
    EXPECT_EQ(block().chosenIndex, -1);
    // The first down only wakes the cursor on the first row, index 0; the second one moves it. Two
    // presses are therefore needed to reach the second row.
    EXPECT_EQ(input(2), 0) << "down activates the cursor";
    EXPECT_EQ(block().chosenIndex, 0);
    EXPECT_EQ(input(2), 0);
    EXPECT_EQ(input(kStageDecide), 1);
    EXPECT_EQ(block().chosenValue, 31) << "the second row: slot 3's own value";
    for (int i = 0; i < 3 && call_.call(3045) != kStcm2Advance; ++i)
        frame();
    EXPECT_FALSE(wndIsOpen(block().list));
    // Operand 2 was passed as 0 in show(); the handler wrote the chosen value over it in the
    // argument image.
    EXPECT_EQ(call_.intAt(2), 31) << "the value written into the script's variable";
    EXPECT_EQ(advChoiceInput(block()), -1);
}

TEST_F(AdvStageChoice, ThePointerMovesTheCursorOverABarAndAPressChooses)
{
    choice(0);
    choice(10, {0, std::string("One"), 1});
    choice(10, {1, std::string("Two"), 2});
    choice(20, {std::string("Which?")});
    show();
    ASSERT_NE(block().question, nullptr);
    float qx = 0, qy = 0, qw = 0, qh = 0;
    wndGetPos(block().question, &qx, &qy);
    wndGetSize(block().question, &qw, &qh);
    // The windows use a 960 x 540 space with its centre at (480, 270), so the question ends at y =
    // 254.
    EXPECT_FLOAT_EQ(qy + qh, 270.0f - 16.0f) << "the question's bottom 16 above the centre";
    EXPECT_FLOAT_EQ(qx + qw / 2, 480.0f);
    for (int i = 0; i < 12; ++i)
        frame(); // the bars ease into place

    const AdvSelectOption& second = block().options[1];
    ASSERT_TRUE(wndIsOpen(second.content));
    float x = 0, y = 0;
    wndGetPos(second.content, &x, &y);
    MouseState& mouse = mouseStateGet();
    // The mouse state is shared by all tests and release() leaves position and motion alone, so a
    // copy is put back at the end.
    const MouseState saved = mouse;
    mouse.moved = 1; // as the mouse update reports a motion
    // The mouse counts in 1920 x 1080 units and the windows in 960 x 540, hence the factor 2. The
    // offsets then move the pointer from the bar's corner to a point inside it.
    mouse.x = x * 2.0f + 30.0f;
    mouse.y = y * 2.0f + 26.0f; // the bar's middle
    EXPECT_EQ(input(0), 0) << "hover";
    // The selection counts from 0, so 1 is the second row, whereas wndGetItemValue counts its rows
    // from 1.
    EXPECT_EQ(wndListGetSelection(block().list), 1) << "the cursor on the hovered row";
    mouse.x = x * 2.0f + 30.0f;
    mouse.y = y * 2.0f + 26.0f; // the bar's middle
    mouse.pressed[0] = 1;
    EXPECT_EQ(advChoiceInput(block()), 1) << "a press on the row chooses it";
    release();
    EXPECT_EQ(block().chosenValue, 2);
    mouse = saved;
}

} // namespace

namespace {

// ---- effects -----------------------------------------------------------------------------------

TEST_F(AdvStage, AnEffectBesideAPictureCharacterSitsByItsOwnTableAndTwentyKeepsItsOwn)
{
    // The character and the effect are plain local values that no manager knows; the anchor is
    // worked out from their fields alone.
    ADV_CHARA chara{};
    chara.kind = kAdvCharaPicture;
    chara.x.set(advCharaSlotX(1));
    chara.y.set(40.0f);
    AdvEffect effect{};
    effect.kind = kAdvEffectKv;
    struct Case {
        const char* path;
        float x, y;
    } cases[] = {
        {"/EVENT/EFFECT/0003.CL3", 600 - 960 + 750, 40 + 325},
        {"/EVENT/EFFECT/0020.CL3", 600 - 960 + 110, 40 + 100},
        {"/EVENT/EFFECT/1200.CL3", 600 - 960 + 110, 40 + 100},
    };
    // The number in the path picks the offset. For 0003 the anchor is x = 600 - 960 + 750 = 390
    // and y = 40 + 325 = 365; for 0020 it is x = 600 - 960 + 110 = -250 and y = 40 + 100 = 140.
    for (const Case& c : cases) {
        std::snprintf(effect.path, sizeof effect.path, "%s", c.path);
        float x = 0, y = 0;
        advEffectAnchor(chara, effect, x, y);
        EXPECT_EQ(std::vector<float>({x, y}), std::vector<float>({c.x, c.y})) << c.path;
    }
    EXPECT_FALSE(advEffectKeepsScale("/EVENT/EFFECT/0021.CL3"));
    EXPECT_TRUE(advEffectKeepsScale("/EVENT/EFFECT/0020.CL3"));
    // An anchor off the table moves down only; the shake counts into the anchor.
    chara.x.set(700.0f);
    chara.motion.a.output = 20.0f;
    std::snprintf(effect.path, sizeof effect.path, "%s", "/EVENT/EFFECT/0003.CL3");
    float x = 0, y = 0;
    advEffectAnchor(chara, effect, x, y);
    // 700 is no slot position, so the sideways offset of 750 is left out: x = 700 + 20 of shake -
    // 960 = -240, while y still gets its 325.
    EXPECT_EQ(std::vector<float>({x, y}), std::vector<float>({720 - 960, 365}));
}

TEST_F(AdvStage, EffectsAreReplacedByKeyAndAMissingFileOrAnEndedLifeEndsThem)
{
    // Both calls are made without a frame between them, so the replacement has to happen inside
    // the opcode: one task is left straight away.
    call_.run(3150, {4, 0, 1, 1});
    call_.run(3150, {4, 0, 1, 2});
    AdvEffect* effect = advEffectFind(4);
    ASSERT_NE(effect, nullptr);
    EXPECT_STREQ(effect->path, "/EVENT/EFFECT/0002.CL3") << "the newer one";
    EXPECT_EQ(childrenOf(kAdvSlotEffect), 1);
    EXPECT_EQ(advManagers().busy(kAdvBusyEffect), std::uint32_t{kAdvBusyEffect}) << "loading";
    frame();
    frame();
    EXPECT_EQ(advEffectFind(4), nullptr) << "no such file: it ends on its first step";
    EXPECT_EQ(advManagers().busy(kAdvBusyEffect), 0u);

    // Another kind ends at once too; a negative key creates nothing.
    call_.run(3150, {5, 0, 3, 1});
    call_.run(3150, {-2, 0, 1, 1});
    frame();
    frame();
    EXPECT_EQ(childrenOf(kAdvSlotEffect), 0);
    EXPECT_EQ(call_.run(3150, {9, 201, 0, 0, 0, 0, 0.0f}), kStcm2Advance) << "no effect: nothing";
}

} // namespace

namespace {

// ---- stills ------------------------------------------------------------------------------------

int stageStill(AdvOpcodeCall& call, std::int32_t key, std::int32_t command, std::vector<advtest::AdvArg> rest = {})
{
    std::vector<advtest::AdvArg> args = {key, command};
    args.insert(args.end(), rest.begin(), rest.end());
    return call.run(3160, args);
}

float stillRamp(const AdvStillWork& still, AdvStillRamp n) { return still.ramps[n].current; }

TEST_F(AdvStage, AZoomAboutAPointKeepsThatPointOfTheStillInPlace)
{
    // The third operand tells a plain picture (0) from an animated still (1), and the fourth is
    // the picture's number.
    stageStill(call_, 0, 0, {0, 12, 0});
    AdvStillWork* still = advStillFind(0);
    ASSERT_NE(still, nullptr);
    EXPECT_EQ(still->pictureState, kAdvStillPictLoad);
    EXPECT_FLOAT_EQ(stillRamp(*still, kAdvStillOpacity), 0.0f) << "invisible until shown";
    stageStill(call_, 0, 100, {0, 0, 0, 0, 1920.0f, 1080.0f, 0, 0, 0.0f});
    // The point (960, 540) of the picture lies at position + (point - anchor) x scale.
    const auto screenOf = [&](float px, float py) {
        return std::vector<float>({stillRamp(*still, kAdvStillPosX) +
                                       (px - stillRamp(*still, kAdvStillAnchorX)) * stillRamp(*still, kAdvStillScaleX),
                                   stillRamp(*still, kAdvStillPosY) +
                                       (py - stillRamp(*still, kAdvStillAnchorY)) * stillRamp(*still, kAdvStillScaleY)});
    };
    const std::vector<float> before = screenOf(960, 540);
    stageStill(call_, 0, 700, {0, 0, 0, 0, 960.0f, 540.0f, 2.0f, 2.0f, 0.0f});
    // For an anchor of 1920, the position 2880 gives 2880 + (960 - 1920) x 2 = 960 across, the
    // same place as 1920 + (960 - 1920) x 1 before the zoom. Down the screen 1620 + (540 - 1080) x
    // 2 = 540 works in the same way.
    EXPECT_EQ(screenOf(960, 540), before);
    EXPECT_FLOAT_EQ(stillRamp(*still, kAdvStillScaleX), 2.0f);
    EXPECT_EQ(std::vector<float>({stillRamp(*still, kAdvStillPosX), stillRamp(*still, kAdvStillPosY)}),
              std::vector<float>({2880, 1620}));
    // Over a second the ramps move and the still counts as busy.
    stageStill(call_, 0, 10);
    stageStill(call_, 0, 700, {0, 0, 0, 0, 960.0f, 540.0f, 2.0f, 2.0f, 1.0f});
    frame();
    frame();
    EXPECT_EQ(advManagers().busy(kAdvBusyStill), std::uint32_t{kAdvBusyStill});
    // With the two frames before, 63 have passed, more than the 60 of the one-second ramps. Being
    // busy covers both moving ramps and loading, so neither may be left.
    for (int i = 0; i < 61; ++i)
        frame();
    EXPECT_EQ(advManagers().busy(kAdvBusyStill), 0u) << "the picture the pool refused is not loading";
    EXPECT_EQ(still->pictureState, kAdvStillPictIdle);
    EXPECT_EQ(stageStill(call_, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0.5f}), kStcm2Advance)
        << "show: it never loads, so it is done at once";
}

TEST_F(AdvStage, StillsOfOneKeyAnswerInOrderAndRemovalFadesTheFirstOnly)
{
    // Unlike effects, stills with the same key do not replace each other: both live, and commands
    // reach the one made first.
    stageStill(call_, 3, 0, {0, 1, 0});
    stageStill(call_, 3, 0, {0, 2, 0});
    EXPECT_EQ(advStillFind(3)->picture, 1u) << "the first of the key";
    EXPECT_EQ(stageStill(call_, 3, 1), kStcm2Yield) << "still loading: again";
    stageStill(call_, 3, 600, {0, 0, 0, 0, 1.0f, 0, 0, 0, 0.0f});
    // The first still's key becomes -1 while it fades, so from here on key 3 means the second one.
    stageStill(call_, 3, -1, {0, 0, 0, 0, 0, 0, 0, 0, 1.0f});
    ASSERT_NE(advStillFind(3), nullptr);
    EXPECT_EQ(advStillFind(3)->picture, 2u) << "the first one lost its key";
    AdvStillWork* fading = advStillFind(-1);
    ASSERT_NE(fading, nullptr);
    EXPECT_EQ(fading->pictureState, kAdvStillPictFading);
    // A second is 60 frames; the rest lets the faded still end and its task leave the tree.
    for (int i = 0; i < 64; ++i)
        frame();
    EXPECT_EQ(advStillFind(-1), nullptr) << "gone once faded";
    EXPECT_EQ(childrenOf(kAdvSlotStill), 1);
    // 3171 300 reaches the still with key 0 only, and its loop flag holds the first layer.
    EXPECT_EQ(call_.run(3171, {300, 3, 1, 0, 0, 5.0f, 5.0f, 4.0f, 0.0f}), kStcm2Advance) << "no still 0";
    stageStill(call_, 0, 0, {1, 9, 0});
    call_.run(3171, {300, 3, 1, 0, 0, 5.0f, 5.0f, 4.0f, 0.0f});
    EXPECT_NE(advStillFind(0)->animFlags & kAdvStillHoldFirstLayer, 0u);
    EXPECT_TRUE(advStillFind(0)->motion.a.running() || advStillFind(0)->motion.a.maximum == 5.0f);
    // Its package and plain file are both missing: it fades out (at opacity 0, at once) and ends.
    for (int i = 0; i < 4; ++i)
        frame();
    EXPECT_EQ(advStillFind(0), nullptr);
    stageStill(call_, -1, -1);
    frame();
    EXPECT_EQ(childrenOf(kAdvSlotStill), 0) << "a negative key removes every still at once";
}

TEST_F(AdvStage, AnAnimatedStillRemovedOverASecondKeepsItsAnimationUntilItsFadeEndsAndAPlayerWithNothingEnds)
{
    // An animated still whose animation arrived (as its load would leave it),
    // with no layer textures to wait for.
    testsupport::MaPlan plan;
    // The smallest animation that serves: one texture, one group and one layer with a 1 x 1 grid.
    plan.textures = {{64, 64}};
    plan.textureNames = {"000001.png"};
    plan.groups.push_back({});
    plan.groups[0].layers.push_back(testsupport::maGridLayer(1, 1));
    const std::vector<std::uint8_t> bytes = testsupport::buildMa(plan);
    stageStill(call_, 5, 0, {1, 9, 0});
    AdvStillWork* still = advStillFind(5);
    ASSERT_NE(still, nullptr);
    // Hands the file's bytes to the player directly, in place of a load. The instance checked next
    // shows that they were accepted, and only then is the state moved on to waiting.
    maWorkTakeFile(&still->player, bytes.data(), bytes.size());
    ASSERT_NE(still->player.instance, nullptr);
    still->animState = kAdvStillAnimWaitReady;
    // A second one whose player has nothing and will get nothing.
    stageStill(call_, 6, 0, {1, 10, 0});
    AdvStillWork* empty = advStillFind(6);
    ASSERT_NE(empty, nullptr);
    // The same waiting state, but with no file given, so that the missing animation is the one
    // difference between the two stills.
    empty->animState = kAdvStillAnimWaitReady;
    frame();
    frame();
    EXPECT_EQ(still->animState, kAdvStillAnimShown);
    EXPECT_NE(still->animFlags & kAdvStillReady, 0u);
    EXPECT_EQ(advStillFind(6), nullptr) << "a player that reports nothing coming ends the still";
    EXPECT_EQ(advManagers().busy(kAdvBusyStill), 0u);

    EXPECT_EQ(stageStill(call_, 5, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0.0f}), kStcm2Advance) << "shown at once";
    frame();
    EXPECT_FLOAT_EQ(still->ramps[kAdvStillOpacity].current, 1.0f);

    // Removed over a second: drawn and updated until the fade ends.
    stageStill(call_, 5, -1, {0, 0, 0, 0, 0, 0, 0, 0, 1.0f});
    // The pointers are compared: removal keeps the same record under key -1, so still may be read
    // until the fade ends.
    ASSERT_EQ(advStillFind(-1), still);
    // Half of the 60-frame fade, where the player must still be there. The 34 frames further down
    // bring it to 64, after which still points to a record that is gone and must not be used.
    for (int i = 0; i < 30; ++i)
        frame();
    ASSERT_EQ(advStillFind(-1), still);
    EXPECT_NE(still->player.instance, nullptr) << "half way: still animated";
    EXPECT_NE(still->animFlags & kAdvStillReady, 0u);
    EXPECT_GT(still->ramps[kAdvStillOpacity].current, 0.0f);
    for (int i = 0; i < 34; ++i)
        frame();
    EXPECT_EQ(advStillFind(-1), nullptr) << "gone once faded";
    EXPECT_EQ(childrenOf(kAdvSlotStill), 0);
}

} // namespace

namespace {

// ---- the list choice window --------------------------------------------------------------------

TEST(AdvTouchTapTest, ATouchLiftedWithinSixteenUnitsIsATapAndAFurtherOneIsNot)
{
    struct Case {
        float moveX;
        bool tap;
    } cases[] = {{0.0f, true}, {16.0f, true}, {17.0f, false}};
    for (const Case& c : cases) {
        AdvTouchTap touch{};
        advTouchPress(touch, 100.0f, 100.0f);
        // A frame that ends after a press counts as touching; one that ends without a new press is
        // the lift. A tap can therefore be reported only at the third end of frame, by the
        // distance from the first press, with 16 itself still allowed.
        advTouchEndFrame(touch);
        EXPECT_EQ(touch.tapReported, 0) << "still pressed";
        advTouchPress(touch, 100.0f + c.moveX, 100.0f);
        advTouchEndFrame(touch);
        advTouchEndFrame(touch); // lifted
        EXPECT_EQ(touch.tapReported != 0, c.tap) << c.moveX;
        EXPECT_EQ(touch.touching, 0);
    }
}

// Command 10 opens the list window itself when the first option is added, so there is no separate
// step to show it as the five-slot choice window has.
class AdvStageList : public AdvStage {
protected:
    int list(std::int32_t command, std::vector<advtest::AdvArg> rest = {})
    {
        std::vector<advtest::AdvArg> args = {21000, command};
        args.insert(args.end(), rest.begin(), rest.end());
        return call_.run(3045, args);
    }
    void addOptions(int count)
    {
        // Options count from 1 and option i has the value 100 + i, so a result of 107 means the
        // seventh.
        for (int i = 1; i <= count; ++i)
            list(10, {"Option " + std::to_string(i), "Detail " + std::to_string(i), 100 + i});
        for (int i = 0; i < 3; ++i)
            frame();
    }
    int input(std::uint32_t triggered)
    {
        press(triggered);
        // Tells only that a list window is there to take the input, not that something was chosen;
        // the tests read a decision through wndIsDecided.
        const bool busy = advSelect2Input();
        release();
        frame();
        return busy ? 1 : 0;
    }
    // A tap at the middle of option n's bar, as the touch panel's messages bring it.
    void tap(int n)
    {
        AdvSelect2Work* work = advSelect2Work();
        ASSERT_NE(work, nullptr);
        // n counts from 1: option 1 is the head of the linked list, and each step follows next.
        AdvSelect2Item* item = work->first;
        for (int i = 1; i < n && item != nullptr; ++i)
            item = item->next;
        ASSERT_NE(item, nullptr);
        ASSERT_NE(item->itemWindow, nullptr);
        WndRect rect{};
        wndGetContentRect(item->itemWindow, &rect);
        // The touch position is a fraction of the screen. The middle (left + right) / 2 over a
        // width of 960 is (left + right) / 1920, and likewise / 1080 down the height of 540.
        TouchReportRecord record{0, 1.0f, (rect.left + rect.right) / 1920.0f, (rect.top + rect.bottom) / 1080.0f};
        VxPad_DispatchMessage(5, 0, 0, reinterpret_cast<std::uintptr_t>(&record));
        VxPad_DispatchMessage(1, 0, 0, 0);
        VxPad_DispatchMessage(1, 0, 0, 0);
        advSelect2Input();
        frame();
    }
};

TEST_F(AdvStageList, SevenOptionsShowFiveRowsAndTheCursorReachesAllSeven)
{
    advGetPart()->sceneFlags |= kAdvSceneSkip;
    addOptions(7);
    EXPECT_EQ(advGetPart()->sceneFlags & kAdvSceneSkip, 0u) << "opening ends skip";
    AdvSelect2Work* work = advSelect2Work();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->count, 7);
    float w = 0, h = 0, x = 0, y = 0;
    wndGetSize(work->list, &w, &h);
    wndGetPos(work->list, &x, &y);
    EXPECT_FLOAT_EQ(h, 350.0f) << "five rows of 70";
    // The list is centred on y = 183: half its height of 350 is 175, so its top lies at 8.
    EXPECT_FLOAT_EQ(y, 183.0f - 175.0f);
    EXPECT_TRUE(advManagers().windowPending());

    EXPECT_EQ(input(kStageDecide), 1);
    EXPECT_EQ(work->current, -1) << "no option current: decide does nothing";
    EXPECT_FALSE(wndIsDecided(advGetResource()->listChoice));
    // The options count from 1 in current, with -1 for none. The first down only makes row 1
    // current; the six that follow reach option 7, although just five rows are visible at once.
    input(2);
    EXPECT_EQ(work->current, 1) << "down makes the cursor row current";
    for (int i = 0; i < 6; ++i)
        input(2);
    EXPECT_EQ(work->current, 7);
    EXPECT_STREQ(work->detailText, "Detail 7");
    input(kStageDecide);
    EXPECT_TRUE(wndIsDecided(advGetResource()->listChoice));
    // The wait begins only after the decision, so its first call already finds the result, writes
    // 107 to operand 2 and clears the hub's pointer to the window.
    call_.instruction({21000, 100, 0});
    EXPECT_EQ(call_.call(3045), kStcm2Advance);
    EXPECT_EQ(call_.intAt(2), 107);
    EXPECT_EQ(advGetResource()->listChoice, nullptr);
    frame();
    EXPECT_FALSE(advSelect2Input());
}

TEST_F(AdvStageList, ATapMakesARowCurrentAndASecondTapOnItDecides)
{
    EXPECT_EQ(list(100, {0}), kStcm2Advance) << "no window: done at once";
    addOptions(3);
    // The wait is set up before the taps. tap() does not touch call_, so the same instruction can
    // pick up the result at the end.
    call_.instruction({21000, 100, 0});
    EXPECT_EQ(call_.call(3045), kStcm2Yield);
    tap(2);
    AdvSelect2Work* work = advSelect2Work();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->current, 2);
    EXPECT_FALSE(wndIsDecided(advGetResource()->listChoice));
    EXPECT_EQ(call_.call(3045), kStcm2Yield);
    // tap() reads the bar's rectangle when it is called, so the row is given time to stop moving
    // before the second tap.
    for (int i = 0; i < 12; ++i)
        frame(); // the row slides aside
    tap(2);
    EXPECT_EQ(call_.call(3045), kStcm2Advance);
    EXPECT_EQ(call_.intAt(2), 102);
}

} // namespace

namespace {

TEST_F(AdvStageChoice, TextsAreCutAtWholeCharacters)
{
    // 254 single bytes, then a two-byte character across the 255-byte limit.
    std::string text(254, 'a');
    text += "\x82\xA0";
    text += "tail";
    choice(0);
    // 254 + 2 = 256 bytes exceed the limit of 255. A plain cut at 255 would keep half of the
    // character, so the text ends at 254.
    choice(10, {0, text, 1});
    EXPECT_EQ(std::strlen(block().options[0].text), 254u) << "the character is not split";
    std::string question(2046, 'q');
    question += "\x82\xA0";
    // The same edge for the question: 2046 + 2 = 2048 is one more than 2047, so the last character
    // goes as a whole.
    choice(20, {question});
    EXPECT_EQ(std::strlen(block().questionText), 2046u);

    // The info window keeps 511 bytes, a list option's name 255 and its detail 2047.
    std::string info(510, 'i');
    info += "\x82\xA0";
    EXPECT_EQ(call_.run(3045, {10000, 10001, 6, info, NoArg{}, NoArg{}, 0.0f, 0.0f}), kStcm2Advance);
    ASSERT_NE(advInfoFind(6), nullptr);
    EXPECT_EQ(std::strlen(advInfoFind(6)->text), 510u);
    std::string name(254, 'n'), detail(2046, 'd');
    name += "\x82\xA0";
    detail += "\x82\xA0";
    // Both texts of one option are tested at once, each with its own limit; the name loses its
    // last character at 255 and the detail at 2047.
    EXPECT_EQ(call_.run(3045, {21000, 10, name, detail, 1}), kStcm2Advance);
    const AdvSelect2Work* list = advSelect2Work();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->first, nullptr);
    EXPECT_EQ(std::strlen(list->first->name), 254u);
    EXPECT_EQ(std::strlen(list->first->detail), 2046u);
}

} // namespace
