// Window records and their lifecycle: the pool, creating, closing and
// destroying, the draw list and the per-frame passes.
#include "WindowFixture.h"
#include "SystemLayer/window/Pointer.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace windowtest;

// Drives window records through their public functions and checks the records, the draw list, the
// recorded messages and the recorded graphics calls. A test fills a descriptor, creates windows
// from it, runs whole frames or single passes, then compares what is left behind. Messages and
// graphics gather in shared recorders, so a test clears them just before the action it wants to
// observe. Some checks hold between two frames and fail one frame earlier or later, so the number
// and place of the frame calls are part of what is tested.
class WndLifecycle : public WindowTest {};

// Reads the draw list from its head through the next links, so the result shows list order and not
// creation order. Tests that use it give their windows distinct names.
std::vector<std::string> order()
{
    std::vector<std::string> names;
    for (Wnd* w = wndWork()->head; w != nullptr; w = w->next)
        names.push_back(w->name);
    return names;
}

TEST_F(WndLifecycle, CreateTakesTheDescriptorAndStartsDirtyAndHeldOff)
{
    // Sets all style bits but the animating one, so the descriptor asks for input-off, the pool
    // mark and centring on both axes at once. The checks below show which of these requests the
    // create call honours.
    WndDesc d = desc(100, 200, 300, 40, 0xFFFFFFFF & ~kWndStyleAnimating, 2);
    // The exclamation mark is character 32, the one that is cut off.
    d.name = "a name of thirty-two characters!";
    d.colorIndex = 0;
    d.proc = recordingProc;
    Wnd* w = wndCreate(&d);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(w->name, "a name of thirty-two characters") << "31 characters kept";
    EXPECT_EQ(w->style & kWndStyleInputOff, 0u) << "input-off is never taken from the descriptor";
    EXPECT_NE(w->style & kWndStylePool, 0u) << "a pool record";
    // An exact comparison: an extra runtime bit set at creation fails here as surely as a missing
    // one.
    EXPECT_EQ(w->runtime, kWndLinked | kWndInputHeld | kWndLayoutDirty | kWndContentDirty);
    EXPECT_EQ(w->pending, kWndLayoutDirty | kWndContentDirty);
    EXPECT_FLOAT_EQ(w->frame.x, 100 - 150) << "x is the centre with style 0x80";
    // The y axis is centred too, because its style bit is also set: 200 - 40 / 2 = 180.
    EXPECT_FLOAT_EQ(w->frame.y, 200 - 20);
    EXPECT_FLOAT_EQ(w->frame.requestedHeight, 40);
    EXPECT_FLOAT_EQ(w->frame.colorA[0], 0.49f);
    EXPECT_FLOAT_EQ(w->frame.colorB[3], 1.0f);
    EXPECT_EQ(w->caretIndex, -1);
    EXPECT_EQ(w->list.rowsToShow, -1);
    EXPECT_FLOAT_EQ(w->text.lineSpacing, 1.0f) << "ruled windows start with spacing 1";
    EXPECT_FLOAT_EQ(w->text.glyphWidth, 22.0f);
    EXPECT_EQ(w->text.textFlags & kWndTextKerning, kWndTextKerning);
    EXPECT_EQ(w->pointerInput, 1);
    // The created message has already arrived when wndCreate returns; no frame has run yet.
    EXPECT_EQ(messagesOf(w), std::vector<std::int32_t>({kWndMsgCreated}));

    WndDesc unnamed = desc(0, 0, 10, 10, 0, 5);
    Wnd* skin = wndCreate(&unnamed);
    EXPECT_STREQ(wndGetName(skin), "unknown");
    EXPECT_EQ(skin->mainItem.colorIndex, 18) << "skin kinds start in colour 18";
    EXPECT_EQ(wndGetValue(skin), 0);
}

TEST_F(WndLifecycle, DescInitLeavesThePlaceAsItWas)
{
    // The place is filled in before the init call, and style and name get junk values. Init must
    // clear the junk but keep x, y, w and h, so a caller may set the place first.
    WndDesc d;
    d.x = 7;
    d.y = 8;
    d.w = 90;
    d.h = 30;
    d.style = 0x1234;
    d.name = "x";
    wndDescInit(&d);
    EXPECT_EQ(d.style, 0u);
    EXPECT_EQ(d.frameKind, 1);
    EXPECT_EQ(d.name, nullptr);
    // Creating from the initialised descriptor shows that the four kept numbers reach the frame
    // unchanged, with no centring since the style is now 0.
    Wnd* w = wndCreate(&d);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(std::vector<float>({w->frame.x, w->frame.y, w->frame.w, w->frame.h}), std::vector<float>({7, 8, 90, 30}));
}

TEST_F(WndLifecycle, PoolRunsOutAtNinetySixAndARecordIsFreeAgainAfterTheCloseAnimation)
{
    std::vector<Wnd*> windows;
    for (int i = 0; i < kWndPoolSize; ++i) {
        WndDesc d = desc(0, 0, 10, 10);
        windows.push_back(wndCreate(&d));
        ASSERT_NE(windows.back(), nullptr) << i;
    }
    WndDesc d = desc(0, 0, 10, 10);
    // With all 96 records linked, creation fails with null and takes no record from an existing
    // window.
    EXPECT_EQ(wndCreate(&d), nullptr);
    // The counters start at -1, a value no count can have, so one that is not written shows up in
    // the comparison.
    std::int32_t free = -1, used = -1, total = -1;
    wndPoolStats(&free, &used, &total);
    EXPECT_EQ(std::vector<int>({free, used, total}), std::vector<int>({0, 96, 96}));

    // A record from the middle of the pool, so getting the same pointer back later shows that a
    // freed slot is found wherever it lies.
    Wnd* closing = windows[40];
    EXPECT_EQ(wndClose(closing), nullptr);
    // A closing window keeps its record while it animates. Creation is tried before each of the
    // twelve frames and must fail; the thirteenth frame, after the loop, frees the record.
    for (int f = 0; f < 12; ++f) {
        EXPECT_EQ(wndCreate(&d), nullptr) << "still closing in frame " << f;
        frame();
    }
    wndPoolStats(&free, &used, nullptr);
    EXPECT_EQ(free, 0) << "unlinked at the next update";
    frame();
    wndPoolStats(&free, &used, nullptr);
    EXPECT_EQ(free, 1);
    // Exactly one record is free, so the new window must get the one that was closed.
    EXPECT_EQ(wndCreate(&d), closing);

    std::int32_t usage[6];
    wndGetPoolUsage(usage);
    // The create call above took the freed record again, so the window count is back at 96 of 96.
    EXPECT_EQ(std::vector<int>(usage, usage + 6), std::vector<int>({96, 96, 0, 3072, 0, 3072}));
}

TEST_F(WndLifecycle, CloseAnimatesTwelveFramesThenUnlinksAndDestroySendsNoSecond14)
{
    WndDesc d = desc(0, 0, 100, 40, 0, 1);
    d.proc = recordingProc;
    Wnd* w = wndCreate(&d);
    frame();
    g_messages.clear();
    // The closing message is sent inside wndClose, before any animation frame. The unlinked
    // message follows only when the record leaves the list.
    wndClose(w);
    EXPECT_EQ(messagesOf(w), std::vector<std::int32_t>({kWndMsgClosing}));
    EXPECT_NE(w->style & kWndStyleAnimating, 0u);
    for (int f = 0; f < 12; ++f) {
        frame();
        EXPECT_TRUE(wndIsOpen(w)) << f;
        std::vector<std::int32_t> seen = messagesOf(w);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), kWndMsgUnlinked), 0) << f;
    }
    // The timer has reached 12 but the window is still linked; the next frame sees the finished
    // animation and unlinks it.
    EXPECT_EQ(wndGetAnimTime(w), 12);
    frame();
    EXPECT_FALSE(wndIsOpen(w));
    EXPECT_EQ(messagesOf(w).back(), kWndMsgUnlinked);
    EXPECT_EQ(wndClose(w), nullptr) << "a window that is gone is ignored";

    Wnd* other = wndCreate(&d);
    frame();
    wndClose(other);
    // One frame into the closing animation, so wndDestroy meets a window that has already had its
    // closing message.
    frame();
    g_messages.clear();
    wndDestroy(other);
    EXPECT_EQ(messagesOf(other), std::vector<std::int32_t>({kWndMsgUnlinked})) << "13 at once, no second 14";
    EXPECT_EQ(wndDestroy(nullptr), nullptr);
    EXPECT_EQ(wndClose(nullptr), nullptr);
}

TEST_F(WndLifecycle, CallerStorageClosesWithoutAnimationAndMayNotBeCreatedTwice)
{
    Wnd storage;
    WndDesc d = desc(0, 0, 100, 40, 0, 1);
    d.window = &storage;
    d.proc = recordingProc;
    // An animation is supplied on purpose: the close below must still finish at once, because the
    // record belongs to the caller and not to the pool.
    d.anim = wndDefaultAnim;
    ASSERT_EQ(wndCreate(&d), &storage);
    EXPECT_EQ(storage.style & kWndStylePool, 0u);
    // Linking a record that is already in the list would overwrite its links, so the second create
    // is refused until the window is closed.
    EXPECT_EQ(wndCreate(&d), nullptr) << "still linked";
    g_messages.clear();
    wndClose(&storage);
    // Both messages come from the one wndClose call, with no frame between them. The caller has
    // its storage back when the call returns.
    EXPECT_EQ(messagesOf(&storage), std::vector<std::int32_t>({kWndMsgClosing, kWndMsgUnlinked}));
    EXPECT_FALSE(wndIsOpen(&storage));
    EXPECT_EQ(wndCreate(&d), &storage) << "free for a new window";
}

TEST_F(WndLifecycle, UnlinkingRemovesItemsWithMessage26AndReturnsGlyphs)
{
    ASSERT_TRUE(install(3, blockFont()));
    WndDesc d = desc(0, 0, 400, 100);
    d.proc = recordingProc;
    Wnd* w = wndCreate(&d);
    // The items are the caller's storage, linked into the window. They must outlive it or be
    // removed first, and destroying the window does the removing.
    WndItem items[2];
    wndAddTextItem(w, &items[0], 0, 0, "AB", 0, 0);
    wndAddTextItem(w, &items[1], 0, 20, "CD", 0, 0);
    frame();
    std::int32_t used = 0;
    wndGlyphPoolStats(nullptr, &used, nullptr);
    // Two items of two letters each take four glyphs from the shared pool during the frame.
    EXPECT_EQ(used, 4);
    g_messages.clear();
    wndDestroy(w);
    // The items go after the closing message and before the unlinked one, with one removal message
    // per item.
    EXPECT_EQ(messagesOf(w), std::vector<std::int32_t>({kWndMsgClosing, kWndMsgRemoveItem, kWndMsgRemoveItem,
                                                        kWndMsgUnlinked}));
    EXPECT_EQ(items[0].previous, nullptr);
    wndGlyphPoolStats(nullptr, &used, nullptr);
    EXPECT_EQ(used, 0);
}

TEST_F(WndLifecycle, TopmostWindowsEndUpLastInTheOrderTheyStood)
{
    // Topmost and ordinary windows alternate, so the result shows both that A and B move to the
    // end and that each group keeps its own order.
    for (const char* name : {"A", "X", "B", "Y"}) {
        WndDesc d = desc(0, 0, 10, 10, (name[0] == 'A' || name[0] == 'B') ? std::uint32_t{kWndStyleTopmost} : 0u);
        d.name = name;
        wndCreate(&d);
    }
    frame();
    EXPECT_EQ(order(), std::vector<std::string>({"X", "Y", "A", "B"}));
    WndDesc d = desc(0, 0, 10, 10);
    d.name = "Z";
    // Z is linked behind A and B at first; the next frame moves the topmost windows past it again.
    wndCreate(&d);
    frame();
    EXPECT_EQ(order(), std::vector<std::string>({"X", "Y", "Z", "A", "B"})) << "moved again every frame";
}

TEST_F(WndLifecycle, UpdateGoesOnWhenAWindowClosesTheOneBeforeIt)
{
    // Static, because a lambda that captures nothing can still reach it and so can serve as a
    // plain window procedure.
    static Wnd* first;
    WndDesc d = desc(0, 0, 10, 10);
    first = wndCreate(&d);
    WndDesc middle = desc(0, 0, 10, 10);
    // The update pass is standing on the middle window when its predecessor is unlinked. The pass
    // must still find its way on to the last window.
    middle.proc = [](Wnd*, std::int32_t message, std::intptr_t, std::intptr_t) -> std::int32_t {
        if (message == kWndMsgLayoutBegin)
            wndDestroy(first);
        return 0;
    };
    wndCreate(&middle);
    Wnd* last = wndCreate(&d);
    // Runs the update alone, with no draw after it, because drawing clears the updated bit that is
    // checked below.
    wndUpdateAll(60.0f);
    EXPECT_FALSE(wndIsOpen(first));
    EXPECT_NE(last->runtime & kWndUpdated, 0u) << "the window after them was still updated";
}

TEST_F(WndLifecycle, DrawListMovesKeepItemsAndSendNothing)
{
    Wnd* w[3];
    for (int i = 0; i < 3; ++i) {
        WndDesc d = desc(0, 0, 10, 10);
        d.name = i == 0 ? "0" : i == 1 ? "1" : "2";
        d.proc = recordingProc;
        w[i] = wndCreate(&d);
    }
    g_messages.clear();
    wndBringToFront(w[0]);
    EXPECT_EQ(order(), std::vector<std::string>({"1", "2", "0"}));
    // A null anchor means the head of the list; bringing to front moves a window to its tail.
    wndMoveAfter(w[0], nullptr);
    EXPECT_EQ(order(), std::vector<std::string>({"0", "1", "2"}));
    wndMoveAfter(w[2], w[0]);
    EXPECT_EQ(order(), std::vector<std::string>({"0", "2", "1"}));
    // Moving a window after itself, or passing a null window, must leave the links alone. The
    // order is compared again below to show it.
    wndMoveAfter(w[1], w[1]);
    wndMoveAfter(nullptr, w[1]);
    wndBringToFront(nullptr);
    EXPECT_EQ(order(), std::vector<std::string>({"0", "2", "1"}));
    EXPECT_TRUE(g_messages.empty());
}

TEST_F(WndLifecycle, FrameMessageReachesWindowsMadeDuringThePassAndSurvivesASelfClose)
{
    static WndDesc child;
    static int made = 0;
    // The counter is static and would keep its value if the test ran again in the same process, so
    // it is reset here.
    made = 0;
    child = desc(0, 0, 10, 10);
    child.proc = recordingProc;
    WndDesc d = desc(0, 0, 10, 10);
    d.proc = [](Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b) -> std::int32_t {
        recordingProc(window, message, a, b);
        // The counter lets the window create its child just once. The child is created before the
        // parent is destroyed, so it cannot be given the parent's record, and the pointer
        // comparison below stays meaningful.
        if (message == kWndMsgEveryFrame && made++ == 0) {
            wndCreate(&child);
            wndDestroy(window);
        }
        return 0;
    };
    Wnd* parent = wndCreate(&d);
    WndDesc last = desc(0, 0, 10, 10);
    last.proc = recordingProc;
    Wnd* after = wndCreate(&last);
    g_messages.clear();
    wndSendFrameMessage();
    std::vector<Wnd*> reached;
    for (const Message& m : g_messages)
        if (m.id == kWndMsgEveryFrame)
            reached.push_back(m.window);
    // The pass reaches the parent, then the window after it, then the child, which was linked at
    // the end while the pass was running.
    ASSERT_EQ(reached.size(), 3u);
    EXPECT_EQ(reached[0], parent);
    EXPECT_EQ(reached[1], after);
    EXPECT_NE(reached[2], parent) << "the window made during the pass";
    wndSendFrameMessage();
    EXPECT_EQ(std::count_if(g_messages.begin(), g_messages.end(), [](const Message& m) { return m.id == 27; }), 3)
        << "once a frame: nothing until the window is drawn";
}

TEST_F(WndLifecycle, DrawMessagesComeInOrderEveryFrameAndRuntimeBitsClearAfterTheDraw)
{
    WndDesc d = desc(0, 0, 100, 40, 0, 0);
    d.proc = recordingProc;
    // Skips the opening animation, so the window draws itself from the first frame and both frames
    // give the same messages.
    d.anim = openAtOnce;
    Wnd* w = wndCreate(&d);
    for (int f = 0; f < 2; ++f) {
        g_messages.clear();
        frame();
        std::vector<std::int32_t> draws;
        // Keeps ids 0, 1, 2, 6 and 7 and drops the rest, so other traffic in the frame does not
        // disturb the order being compared.
        for (std::int32_t id : messagesOf(w))
            if (id <= 7 && id != 3 && id != 4 && id != 5)
                draws.push_back(id);
        EXPECT_EQ(draws, std::vector<std::int32_t>({2, 7, 0, 6, 1})) << "frame " << f;
        EXPECT_TRUE(graphics.prims.empty()) << "kind 0 draws no frame";
        EXPECT_EQ(w->runtime, kWndLinked);
    }
    // These two bits are set by hand to show that the clearing after a draw is selective and does
    // not wipe the whole field.
    w->runtime |= kWndDecided | kWndFastPress;
    frame();
    EXPECT_EQ(w->runtime, kWndLinked | kWndDecided | kWndFastPress) << "bits not cleared after the draw stay";
}

TEST_F(WndLifecycle, ValueAndWorkSettersSendOnlyOnAChange)
{
    WndDesc d = desc(0, 0, 10, 10);
    d.proc = recordingProc;
    Wnd* w = wndCreate(&d);
    g_messages.clear();
    // The setters return the previous value. A new window holds 0, so setting 0 changes nothing
    // and sends nothing.
    EXPECT_EQ(wndSetValue(w, 0), 0);
    EXPECT_EQ(wndSetValue(w, 5), 0);
    EXPECT_EQ(wndSetValue(w, 5), 5);
    int a = 0, b = 0;
    EXPECT_EQ(wndSetWork(w, &a), nullptr);
    EXPECT_EQ(wndSetWork(w, &a), &a);
    EXPECT_EQ(wndSetWork(w, &b), &a);
    EXPECT_EQ(wndSetWork(nullptr, &b), nullptr);
    // One message for the change to 5 and one for each of the two work pointers; the repeated
    // calls and the null window add none.
    ASSERT_EQ(g_messages.size(), 3u);
    EXPECT_EQ(g_messages[0].id, kWndMsgValue);
    EXPECT_EQ(g_messages[0].a, 5);
    EXPECT_EQ(g_messages[1].id, kWndMsgWork);
    EXPECT_EQ(g_messages[1].b, reinterpret_cast<std::intptr_t>(&a));
    EXPECT_EQ(g_messages[2].b, reinterpret_cast<std::intptr_t>(&b));
    EXPECT_EQ(wndSendUserMessage(w, 11, 12), 0);
    EXPECT_EQ(g_messages.back().id, kWndMsgUser);
    EXPECT_EQ(g_messages.back().a, 11);
}

TEST_F(WndLifecycle, SizeNeverBelowTheMarginsAndCentredAxesKeepTheirCentre)
{
    WndDesc d = desc(500, 300, 200, 100, kWndStyleCentreX, 2);
    Wnd* w = wndCreate(&d);
    frame();
    // The request is below the margins, so each axis is raised to 8 + 8 = 16. The centre stays at
    // 500, which puts the left edge at 500 - 8 = 492.
    wndSetSize(w, 4, 4);
    float x, y, width, height;
    wndGetSize(w, &width, &height);
    EXPECT_EQ(std::vector<float>({width, height}), std::vector<float>({16, 16})) << "kind 2: 8 on every side";
    wndGetPos(w, &x, &y);
    EXPECT_FLOAT_EQ(x, 500) << "the centre on the centred axis";
    EXPECT_FLOAT_EQ(y, 300) << "the corner on the other";
    EXPECT_NE(w->runtime & kWndLayoutDirty, 0u);
    wndSetPos(w, 600, 10, false);
    // An absolute position names the centre on the centred axis: 600 - 16 / 2 = 592.
    EXPECT_FLOAT_EQ(w->frame.x, 592);
    // With the last argument true the numbers are added to the present place: 592 + 5 = 597 and 10
    // + 5 = 15.
    wndSetPos(w, 5, 5, true);
    EXPECT_FLOAT_EQ(w->frame.x, 597);
    EXPECT_FLOAT_EQ(w->frame.y, 15);
    EXPECT_FALSE(wndGetPos(nullptr, &x, &y));
    EXPECT_FALSE(wndGetSize(nullptr, &x, &y));
    float mx, my;
    EXPECT_TRUE(wndGetFrameMargins(w, &mx, &my));
    EXPECT_EQ(std::vector<float>({mx, my}), std::vector<float>({16, 16}));
    wndGetKindMargins(3, &mx, &my);
    EXPECT_EQ(std::vector<float>({mx, my}), std::vector<float>({0, 16}));
    WndRect content;
    wndGetContentRect(w, &content);
    // At the smallest size the margins use up the whole window, so the content is empty: left is
    // 597 + 8 and right is 597 + 16 - 8, both 605.
    EXPECT_EQ(std::vector<float>({content.left, content.top, content.right, content.bottom}),
              std::vector<float>({605, 23, 605, 23}));
}

TEST_F(WndLifecycle, HalfResolutionSwitchesTheSpaceForItselfAndEveryLaterWindow)
{
    for (int i = 0; i < 3; ++i) {
        WndDesc d = desc(0, 0, 50, 50, 0, 1);
        d.halfResolution = i == 1;
        d.anim = openAtOnce;
        wndCreate(&d);
    }
    frame();
    std::vector<std::string> seen;
    for (const std::string& entry : graphics.log)
        if (entry == "draw" || entry.rfind("space", 0) == 0)
            if (seen.empty() || seen.back() != entry)
                seen.push_back(entry);
    EXPECT_EQ(seen, std::vector<std::string>({"draw", "space 960x540", "draw"}))
        << "one switch, before the second window, never back within the frame";
    EXPECT_EQ(std::vector<std::string>(graphics.log.begin(), graphics.log.begin() + 3),
              std::vector<std::string>({"shader 0", "cull 0", "depth 4 write"}));
}

TEST_F(WndLifecycle, DoubleSpaceWindowsDrawInTheirSpaceAloneAndTakeTheDoubledPointer)
{
    // screen, double, half resolution, double, screen: the double windows
    // switch to 3840 x 2160 and give back the space around them.
    const std::uint8_t spaces[5] = {kWndSpaceScreen, kWndSpaceDouble, kWndSpaceScreen, kWndSpaceDouble,
                                    kWndSpaceScreen};
    Wnd* doubled = nullptr;
    for (int i = 0; i < 5; ++i) {
        WndDesc d = desc(0, 0, 50, 50, 0, 1);
        d.layoutSpace = spaces[i];
        d.halfResolution = i == 2;
        d.anim = openAtOnce;
        Wnd* w = wndCreate(&d);
        if (i == 1)
            doubled = w;
    }
    frame();
    std::vector<std::string> seen;
    for (const std::string& entry : graphics.log)
        if (entry == "draw" || entry.rfind("space", 0) == 0)
            if (seen.empty() || seen.back() != entry)
                seen.push_back(entry);
    // The second double window returns to 960x540 and not to 1920x1080, because the half
    // resolution window before it changed the space for the rest of the frame.
    EXPECT_EQ(seen, std::vector<std::string>({"draw", "space 3840x2160", "draw", "space 1920x1080", "space 960x540",
                                              "draw", "space 3840x2160", "draw", "space 960x540", "draw"}));
    float x = 700, y = 300;
    wndPointToWindow(doubled, &x, &y);
    // The double space has twice the units on each axis, so the pointer is scaled to match: 700 *
    // 2 = 1400 and 300 * 2 = 600.
    EXPECT_EQ(std::vector<float>({x, y}), std::vector<float>({1400, 600}));
}

TEST_F(WndLifecycle, DefaultAnimationFadesTheFrameInOverNineFramesAndWidensItOut)
{
    WndDesc d = desc(100, 100, 200, 50, 0, 1);
    Wnd* w = wndCreate(&d);
    struct Seen {
        float left, width, alpha;
    };
    std::vector<Seen> seen;
    for (int f = 0; f < 11; ++f) {
        graphics.clear();
        frame();
        ASSERT_FALSE(graphics.prims.empty()) << f;
        const Primitive& fill = graphics.prims[0];
        seen.push_back({fill.left(), fill.right() - fill.left(), fill.vertices[0].a});
    }
    // Frame f draws with the timer at f: d = 1 - f / 9.
    EXPECT_FLOAT_EQ(seen[0].left, 90);
    EXPECT_FLOAT_EQ(seen[0].width, 220);
    EXPECT_FLOAT_EQ(seen[0].alpha, 0.0f);
    EXPECT_NEAR(seen[3].left, 100 - 10 * (6.0f / 9), 1e-4);
    EXPECT_NEAR(seen[3].alpha, 3.0f / 9, 1e-5);
    EXPECT_FLOAT_EQ(seen[9].left, 100) << "open: drawn by the window itself";
    EXPECT_FLOAT_EQ(seen[9].alpha, 1.0f);
    EXPECT_EQ(w->style & kWndStyleAnimating, 0u);

    wndClose(w);
    graphics.clear();
    frame();
    frame();
    // The last primitive belongs to the second closing frame, drawn with the timer at 1.
    const Primitive& closing = graphics.prims.back();
    EXPECT_NEAR(closing.left(), 100 - 10 * (1.0f / 12), 1e-4) << "widening while it fades out";
    EXPECT_NEAR(closing.vertices[0].a, 11.0f / 12, 1e-5);
    // The timer has moved on to 2 after that draw, so the progress is 1 - 2 / 12, one step past
    // what was drawn.
    EXPECT_FLOAT_EQ(wndAnimProgress(w, 3), 10.0f / 12);
    EXPECT_FALSE(wndAnimDone(w, 1));
    EXPECT_FLOAT_EQ(wndAnimProgress(w, 7), 0.0f);
    EXPECT_FALSE(wndDefaultAnim(w, 7));
    EXPECT_FLOAT_EQ(wndAnimProgress(nullptr, 0), 0.0f);
}

TEST_F(WndLifecycle, StyleSettersAndNullSafeAccessors)
{
    WndDesc d = desc(0, 0, 10, 10);
    Wnd* w = wndCreate(&d);
    EXPECT_EQ(wndDim(w), w);
    EXPECT_EQ(wndHideCursor(w), w);
    EXPECT_EQ(wndDisableInput(w), w);
    EXPECT_EQ(w->style & (kWndStyleDimmed | kWndStyleCursorHidden | kWndStyleInputOff),
              kWndStyleDimmed | kWndStyleCursorHidden | kWndStyleInputOff);
    wndUndim(w);
    wndShowCursor(w);
    wndEnableInput(w);
    EXPECT_EQ(w->style & (kWndStyleDimmed | kWndStyleCursorHidden | kWndStyleInputOff), 0u);
    EXPECT_EQ(wndDim(nullptr), nullptr);
    wndSetDecided(nullptr);
    wndSetDecided(w);
    EXPECT_TRUE(wndIsDecided(w));
    EXPECT_FALSE(wndInputDone(nullptr));
    EXPECT_FALSE(wndCursorMoved(nullptr));
    EXPECT_EQ(wndGetFrameKind(nullptr), 0);
    wndSetSize(nullptr, 1, 1);
    wndSetPos(nullptr, 1, 1, false);
    EXPECT_FLOAT_EQ(wndGetDrawZ(), 0.0f);
    // Null gives -1, which differs from the 0 that a window's procedure returns for a message it
    // does not handle here.
    EXPECT_EQ(wndSendUserMessage(nullptr, 1, 2), -1);
    wndRefresh(w);
    EXPECT_EQ(w->pending & (kWndContentDirty | kWndLayoutDirty), kWndContentDirty | kWndLayoutDirty);
    // The return value is the old count minus the new one: 0 - 5 = -5, then 5 - 2 = 3.
    EXPECT_EQ(wndSetRowCount(w, 5), -5);
    EXPECT_EQ(wndSetRowCount(w, 2), 3);
}

TEST_F(WndLifecycle, CursorPulseSwingsBetweenThreeTenthsAndOneEverySeventyTwoFrames)
{
    // Both limits start outside the range of the pulse, so the first reading replaces them.
    float low = 2.0f, high = -1.0f;
    float first = 0.0f;
    // One step is 0.0872665 radians, or 5 degrees, so 72 steps make a full turn and land exactly
    // on the highest and lowest points of the sine.
    for (int f = 0; f < 72; ++f) {
        wndUpdateAll(60.0f);
        float pulse = wndGetCursorPulse();
        if (f == 0)
            first = pulse;
        low = std::min(low, pulse);
        high = std::max(high, pulse);
    }
    EXPECT_NEAR(low, 0.3f, 1e-3);
    EXPECT_NEAR(high, 1.0f, 1e-3);
    wndUpdateAll(60.0f);
    EXPECT_NEAR(wndGetCursorPulse(), first, 1e-3) << "one period";
    wndUpdateAll(30.0f);
    wndUpdateAll(30.0f);
    // The update before these two stood at step 73, which equals step 1. Two updates at 30 frames
    // a second add two steps each, giving 1 + 2 + 2 = 5.
    EXPECT_NEAR(wndGetCursorPulse(), (std::sin(5 * 0.0872665f) + 1) * 0.35f + 0.3f, 1e-3)
        << "at 30 frames a second each frame steps twice as far";
}

} // namespace
