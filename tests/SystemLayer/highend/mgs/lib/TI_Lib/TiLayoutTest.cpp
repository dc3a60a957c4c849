// Layout instances without drawing: creation and its events, the check of a
// block, the tree and lookups, messages and flags, evaluation and setters,
// the open/close machine.
#include <gtest/gtest.h>

#include <cmath>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "TiLayoutFixture.h"

using namespace testsupport;

namespace {

using Events = std::vector<std::pair<std::int32_t, std::int32_t>>;

// root ─┬─ a ─── a1
//       └─ b ─┬─ b1
//             └─ b2
// top2
TiLayoutPlan tree()
{
    // A part's number is its place in the order of the calls, and the third argument is the number
    // of its parent. Children are stored as a first number and a count, so siblings stand
    // together: a and b are 2 and 3, b1 and b2 are 5 and 6.
    TiLayoutPlan plan;
    plan.part("root");  // 0
    plan.part("top2");  // 1
    plan.part("a", kTiGroupKind, 0);  // 2
    plan.part("b", kTiGroupKind, 0);  // 3
    plan.part("a1", kTiGroupKind, 2); // 4
    plan.part("b1", kTiGroupKind, 3); // 5
    plan.part("b2", kTiGroupKind, 3); // 6
    return plan;
}

std::vector<std::string> namesBelow(TiPart* part)
{
    std::vector<std::string> names;
    // Walks one level only. The name is read from the definition in the block, found through the
    // part's number.
    for (TiPart* child = part->firstChild; child; child = child->next)
        names.emplace_back(tiDefName(tiBlockDefinition(child->layout->block.data, child->index)));
    return names;
}

} // namespace

TEST(TiLayout, CreationBuildsTheTreeThenSendsBuiltAndOpening)
{
    TiEventLog log;
    TiTestLayout made(tree(), &log);
    ASSERT_NE(made.layout, nullptr);
    // Both events arrive while the layout is still being made, before made.layout has its value,
    // so a callback has to use the layout pointer it is given.
    EXPECT_EQ(log.notable(), (Events{{kTiEventBuilt, 0}, {kTiEventChange, kTiChangeOpening}}));
    TiPart* root = made.part("root");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(made.layout->first, root);
    EXPECT_EQ(namesBelow(root), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(namesBelow(made.part("b")), (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(made.part("b2")->parent, made.part("b"));
    EXPECT_EQ(root->next, made.part("top2"));
    EXPECT_EQ(tiGetLayoutState(made.layout), kTiLayoutOpening);

    log.clear();
    tiDestroyLayout(made.layout);
    // Without this the destructor of the fixture would destroy the same layout a second time.
    // Destroying null is allowed and gives 0.
    made.layout = nullptr;
    EXPECT_EQ(log.notable(), (Events{{kTiEventDestroyed, 0}}));
}

TEST(TiLayout, TibBlocksAndBlocksWithoutTopLevelParts)
{
    TiLayoutPlan plan = tree();
    plan.magic = "TIB";
    TiEventLog log;
    TiTestLayout tib(plan, &log);
    ASSERT_NE(tib.layout, nullptr);
    EXPECT_NE(tib.part("b2"), nullptr);

    // The first definition has a parent: nothing is top level, yet the
    // layout is made and hears its events.
    TiLayoutPlan headless;
    // Part 0 names 1 as its parent and 1 names 0, a loop that cannot be entered from the top.
    // Lookups walk the tree and not the table, so they find neither part.
    headless.part("child", kTiGroupKind, 1);
    headless.part("parent", kTiGroupKind, 0);
    TiEventLog quiet;
    TiTestLayout none(headless, &quiet);
    ASSERT_NE(none.layout, nullptr);
    EXPECT_EQ(none.layout->first, nullptr);
    EXPECT_EQ(tiFindLayoutPart(none.layout, "child"), nullptr);
    none.frame();
    EXPECT_EQ(quiet.notable(), (Events{{kTiEventBuilt, 0}, {kTiEventChange, kTiChangeOpening}}));
    // Built and opening from the creation, then the events before and after drawing from the one
    // frame.
    EXPECT_EQ(quiet.events.size(), 4u) << "events 3 and 4 of the frame";
}

TEST(TiLayout, ClosingInTheBuiltEventSkipsTheOpeningEvent)
{
    TiEventLog log;
    // The hook runs inside the built event, thus in the middle of the creation. The creation has
    // to look at the state again afterwards, or it would announce an opening after the closing.
    log.react = [](TiLayout* layout, std::int32_t event) {
        if (event == kTiEventBuilt)
            tiLayoutClose(layout);
    };
    TiTestLayout made(tree(), &log);
    EXPECT_EQ(log.notable(), (Events{{kTiEventBuilt, 0}, {kTiEventChange, kTiChangeClosing}}));
}

TEST(TiLayout, BlocksThatWouldBeReadOutOfBoundsAreRefused)
{
    // A small block using every checked field.
    auto good = [] {
        // The cases below break parts by number: 0 root, 1 text, 2 gauge, 3 number, 4 list, 5
        // pages, 6 images, 7 sharer. A part added anywhere but at the end would shift them.
        TiLayoutPlan plan;
        plan.textures = {"t0"};
        // The block names one texture, so 0 is the only index in range. The second image has -1
        // and must be accepted as well.
        plan.images = {tiImage(0, 0, 0, 4, 4), tiImage(-1, 0, 0, 4, 4)};
        TiPartPlan& root = plan.part("root");
        root.animation = TiAnimBlockPlan{tiPartChannels(), {}, 0};
        plan.part("text", 1, 0).params = tiTextParams("hello");
        plan.part("gauge", 20, 0).params = tiGaugeParams(0, 0, 0.5f, 0);
        plan.part("number", 30, 0).params = tiNumberParams({});
        plan.part("list", 24, 0).params = tiListParams({});
        plan.part("pages", 34, 0).params = tiPageSelectorParams(true, 1);
        TiPartPlan& images = plan.part("images", 0, 0);
        images.firstImage = 0;
        images.imageCount = 2;
        TiPartPlan& sharer = plan.part("sharer", 30, 0);
        sharer.params = tiNumberParams({});
        // With this flag the part takes its parameters from the part given in sharing, here 3, the
        // other number.
        sharer.flags = 0x10000000;
        sharer.sharing = 3;
        return plan;
    };
    TiEventLog log;
    {
        TiTestLayout made(good(), &log);
        // If this block were refused too, the refusals below would prove nothing.
        ASSERT_NE(made.layout, nullptr) << "the unbroken block";
    }

    // Each case changes one thing in a fresh plan, so a refusal can have only that cause.
    struct Case {
        const char* what;
        std::function<void(TiLayoutPlan&)> breakIt;
    };
    // There are eight parts, so 8 is the first sharing index out of range. The text case fills
    // 2100 bytes, more than the 2048 of the text field, without a zero. In the shared case part 2
    // is the gauge, whose block is smaller than the one a number reads.
    const Case cases[] = {
        {"parent out of range", [](TiLayoutPlan& s) { s.parts[1].parent = 40; }},
        {"children past the table", [](TiLayoutPlan& s) { s.parts[0].childCount = 9; }},
        {"negative first child", [](TiLayoutPlan& s) { s.parts[0].firstChild = -1; }},
        {"images past the block", [](TiLayoutPlan& s) { s.parts[6].imageCount = 1000; }},
        {"negative first image", [](TiLayoutPlan& s) { s.parts[6].firstImage = -1; }},
        {"texture index past the table", [](TiLayoutPlan& s) { s.images[0].texture = 1; }},
        {"sharing index out of range", [](TiLayoutPlan& s) { s.parts[7].sharing = 8; }},
        {"gauge block of 15 bytes", [](TiLayoutPlan& s) { s.parts[2].params.resize(15); }},
        {"number block of 159 bytes", [](TiLayoutPlan& s) { s.parts[3].params.resize(159); }},
        {"list block of 47 bytes", [](TiLayoutPlan& s) { s.parts[4].params.resize(47); }},
        {"page selector block of 587 bytes", [](TiLayoutPlan& s) { s.parts[5].params.resize(587); }},
        {"text without its end", [](TiLayoutPlan& s) { s.parts[1].params.assign(2100, 'x'); }},
        {"shared number block too small", [](TiLayoutPlan& s) { s.parts[7].sharing = 2; }},
        {"name without its end", [](TiLayoutPlan& s) { s.parts[0].name = std::string(70, 'n'); }},
        {"animation block cut short",
         [](TiLayoutPlan& s) {
             TiAnimBlockPlan animation{tiPartChannels(), {TiAnimationPlan{}}, 0};
             animation.animations[0].tracks.push_back({{tiKey(0, 1)}});
             s.parts[7].animation = animation; // the last thing written: cut below
         }},
    };
    for (const Case& c : cases) {
        TiLayoutPlan plan = good();
        c.breakIt(plan);
        std::vector<std::uint8_t> bytes = buildTiLayout(plan);
        // A plan cannot describe this fault, so the finished bytes are cut. The animation of the
        // last part is written last, and the 8 bytes come off its end.
        if (std::string(c.what) == "animation block cut short")
            bytes.resize(bytes.size() - 8);
        const TiBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, nullptr};
        TiLayout* layout = tiCreateLayoutOnBlock(block, 0, nullptr, 0);
        EXPECT_EQ(layout, nullptr) << c.what;
        if (layout)
            ADD_FAILURE() << c.what;
        // Null for each refused block. Should one be accepted after all, it is released here and
        // the loop goes on.
        tiDestroyLayout(layout);
    }

    // Whole-block faults: short header, wrong magic, tables past the end.
    std::vector<std::uint8_t> bytes = buildTiLayout(good());
    // The bytes behind the stated size are really there and valid, so a block is refused only if
    // the check goes by the size and not by the contents.
    for (std::uint32_t size : {0u, 43u, 44u, 800u}) {
        const TiBlock block{bytes.data(), size, 1, nullptr};
        EXPECT_EQ(tiCreateLayoutOnBlock(block, 0, nullptr, 0), nullptr) << size;
    }
    // The third letter of the magic. All else in the block stays valid, so nothing but the magic
    // can cause the refusal.
    bytes[2] = 'X';
    const TiBlock wrongMagic{bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1, nullptr};
    EXPECT_EQ(tiCreateLayoutOnBlock(wrongMagic, 0, nullptr, 0), nullptr);
}

TEST(TiLayout, TextSetupMayStopShortOrBeMissing)
{
    for (std::size_t extra : {std::size_t{0}, std::size_t{10}, std::size_t{52}}) {
        TiLayoutPlan plan;
        std::vector<std::uint8_t> params = tiTextParams("hi", std::nullopt);
        // The text takes the first 2048 bytes and the setup follows it. Resizing leaves exactly 0,
        // 10 or 52 bytes of setup, whatever tiTextParams wrote.
        params.resize(2048 + extra, 0);
        plan.part("text", 1).params = params;
        TiTestLayout made(plan, nullptr);
        EXPECT_NE(made.layout, nullptr) << extra;
    }
}

TEST(TiLayout, ChildRangesPointingBackUpAreLinkedOnce)
{
    TiLayoutPlan plan;
    TiPartPlan& root = plan.part("root");
    root.firstChild = 1;
    root.childCount = 1;
    TiPartPlan& child = plan.part("child", kTiGroupKind, 0);
    // The range 0 to 1 holds two parts that are already in the tree. Linking them again would
    // close a loop, and every walk over the tree would run for ever.
    child.firstChild = 0; // itself and its parent
    child.childCount = 2;
    TiEventLog log;
    TiTestLayout made(plan, &log);
    ASSERT_NE(made.layout, nullptr);
    EXPECT_EQ(made.part("child")->firstChild, nullptr);
    // The count is the number of parts reached: root and child once each.
    EXPECT_EQ(tiSendLayoutMessage(made.layout, kTiMsgHide, nullptr), 2);
    made.frame();
}

TEST(TiLayout, TreesDeeperThanTheLimitAreRefused)
{
    // Makes a single line of parts, each below the one before, so depth counts the parts from p0
    // down to the last.
    auto chain = [](int depth) {
        TiLayoutPlan plan;
        plan.part("p0");
        for (int i = 1; i < depth; ++i)
            plan.part("p" + std::to_string(i), kTiGroupKind, i - 1);
        return plan;
    };
    // The limit counts the top part as well: exactly kTiMaxDepth parts in a line pass. One more
    // refuses the whole layout rather than leaving out the deepest part.
    TiTestLayout deepest(chain(kTiMaxDepth), nullptr);
    EXPECT_NE(deepest.layout, nullptr);
    TiTestLayout tooDeep(chain(kTiMaxDepth + 1), nullptr);
    EXPECT_EQ(tooDeep.layout, nullptr);
}

TEST(TiLayout, LookupIsDepthFirstAndCaseSensitive)
{
    // "twin" is definition 2 (below "a") and definition 1 (top level, after
    // root's subtree): depth-first meets the later index first.
    TiLayoutPlan plan;
    plan.part("root");                                  // 0
    plan.part("twin");                                  // 1
    plan.part("twin", 24, 0).params = tiListParams({}); // 2, a list below root
    plan.part("leaf", 30, 2).params = tiNumberParams({}); // 3
    plan.part("root", kTiGroupKind, 2);                 // 4: a part named like its ancestor
    // The tree is now root 0 with twin 2 below it, which holds leaf 3 and the second root 4, and
    // after all of that the top-level twin 1.
    TiTestLayout made(plan, nullptr);
    ASSERT_NE(made.layout, nullptr);
    TiPart* root = made.part("root");
    EXPECT_EQ(root->index, 0);
    EXPECT_EQ(made.part("twin")->index, 2);
    EXPECT_EQ(made.part("Twin"), nullptr);
    EXPECT_EQ(made.part("missing"), nullptr);
    EXPECT_EQ(tiFindPart(root, "root")->index, 4) << "never the part itself";
    EXPECT_EQ(tiFindPart(made.part("leaf"), "leaf"), nullptr);
    EXPECT_EQ(tiFindLayoutSubPart(made.layout, "twin", "leaf")->index, 3);
    EXPECT_EQ(tiFindLayoutSubPart(made.layout, "missing", "leaf"), nullptr);
    // The name picks the part to start from, the top root, and the kind is then searched below it:
    // the leaf is the first of kind 30.
    EXPECT_EQ(tiFindLayoutPartKind(made.layout, "root", 30)->index, 3);
    EXPECT_EQ(tiFindPartByKind(root, 24)->index, 2);
    // Searching upwards begins with the part itself, unlike the search by name above, which begins
    // with its children.
    EXPECT_EQ(tiFindAncestorByKind(made.part("leaf"), 24)->index, 2);
    EXPECT_EQ(tiFindAncestorByKind(made.part("leaf"), 30)->index, 3) << "the part itself counts";
    EXPECT_EQ(tiFindAncestorByKind(made.part("leaf"), 12), nullptr);
    EXPECT_TRUE(tiPartNameIs(root, "root"));
    EXPECT_FALSE(tiPartNameIs(nullptr, "root"));
    EXPECT_EQ(tiFindLayoutPart(nullptr, "root"), nullptr);
    // Index lookups answer -1 for nothing found, since 0 is a valid part. Pointer lookups answer
    // null.
    EXPECT_EQ(tiFindPartIndex(nullptr, "root"), -1);
}

TEST(TiLayout, MessagesSetAndClearTheFlags)
{
    TiTestLayout made(tree(), nullptr);
    TiPart* b = made.part("b");
    // Messages go to the part and everything below it, and the result is how many parts they
    // reached.
    EXPECT_EQ(tiHidePart(b), 3) << "b and its two children";
    EXPECT_EQ(tiIsPartHidden(made.part("b2")), 1);
    EXPECT_EQ(tiShowPart(b), 3);
    EXPECT_EQ(tiIsPartHidden(b), 0);

    EXPECT_EQ(tiDisablePartTouch(b), 3);
    // Touch and selection are two separate flags, and a part counts as interactive while either of
    // them is on.
    EXPECT_EQ(tiIsPartTouchable(b), 0);
    EXPECT_EQ(tiIsPartSelectable(b), 1);
    EXPECT_EQ(tiIsPartInteractive(b), 1) << "still selectable";
    tiDisablePartSelect(b);
    EXPECT_EQ(tiIsPartSelectable(b), 0);
    EXPECT_EQ(tiIsPartInteractive(b), 0);
    tiEnablePartSelect(b);
    EXPECT_EQ(tiIsPartSelectable(b), 1);
    EXPECT_EQ(tiIsPartTouchable(b), 0) << "selection alone was cleared";
    // Seven is the whole tree, both top-level parts included. Enabling the input of a layout turns
    // touch and selection on together.
    EXPECT_EQ(tiEnableLayoutInput(made.layout), 7);
    EXPECT_EQ(tiIsPartTouchable(b), 1);
    EXPECT_EQ(tiDisableLayoutInput(made.layout), 7);
    EXPECT_EQ(tiIsPartTouchable(b) + tiIsPartSelectable(b), 0);
    tiEnableLayoutInput(made.layout);

    // The program's hide is kept apart from the ordinary one: either hides the part, and an
    // ordinary show does not lift it.
    tiSendMessage(nullptr, b, kTiMsgProgramHide, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(tiIsPartHidden(b), 1);
    tiShowPart(b);
    EXPECT_EQ(tiIsPartHidden(b), 1) << "hidden by the program until message 11";
    tiSendMessage(nullptr, b, kTiMsgProgramShow, nullptr, 0, nullptr, 0, 0);
    // Despite its name this message turns off touch as well as selection. Each getter gives 0 or
    // 1, so a sum of 0 means both are off and 2 means both are on.
    tiSendMessage(nullptr, b, kTiMsgSelectOff, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(tiIsPartTouchable(b) + tiIsPartSelectable(b), 0);
    tiSendMessage(nullptr, b, kTiMsgSelectOn, nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(tiIsPartTouchable(b) + tiIsPartSelectable(b), 2);

    // Null parts: every operation gives its null result.
    EXPECT_EQ(tiHidePart(nullptr), 0);
    EXPECT_EQ(tiIsPartHidden(nullptr), 0);
    EXPECT_EQ(tiGetPartAlpha(nullptr), 0.0f);
    EXPECT_EQ(tiGetPartColorG(nullptr), 1.0f);
    EXPECT_EQ(tiGetPartParams(nullptr), nullptr);
    EXPECT_EQ(tiSetPartCallback(nullptr, nullptr), -1);
    EXPECT_EQ(tiSetPartPosition(nullptr, 1, 2, 3), nullptr);
    // Filled with 9 first, so that the sum of 0 shows that the function wrote zeros for a null
    // part and did not just leave the array alone.
    float world[3] = {9, 9, 9};
    tiGetPartWorldPosition(nullptr, world);
    EXPECT_EQ(world[0] + world[1] + world[2], 0.0f);
    EXPECT_EQ(tiSendLayoutMessage(nullptr, kTiMsgHide, nullptr), 0);
    EXPECT_EQ(tiDestroyLayout(nullptr), 0);
}

TEST(TiLayout, HiddenInTheDefinitionAtInit)
{
    TiLayoutPlan plan = tree();
    // Part 3 is b. Unlike tiHidePart, which sends a message down to the children, this flag hides
    // only the part that carries it.
    plan.parts[3].flags = 0x2;
    TiTestLayout made(plan, nullptr);
    EXPECT_EQ(tiIsPartHidden(made.part("b")), 1);
    EXPECT_EQ(tiIsPartHidden(made.part("b1")), 0) << "hiding is not inherited";
}

TEST(TiLayout, EvaluationAnimatesWritesBackAndTakesSetters)
{
    TiLayoutPlan plan;
    TiPartPlan& parent = plan.part("parent");
    parent.x = 100;
    parent.y = 50;
    TiPartPlan& child = plan.part("child", kTiGroupKind, 0);
    child.width = 30;
    child.height = 20;
    TiAnimBlockPlan animation{tiPartChannels(), {}, 0};
    TiAnimationPlan moves;
    // Tracks follow the order of tiPartChannels: 0 is the position, 3 the colour and 5 the size.
    // The other three stay empty.
    moves.tracks.resize(6);
    moves.tracks[0].keys = {tiKey(0, 0, 0), tiKey(10, 40, 20)};      // position
    moves.tracks[3].keys = {tiKey(0, 0.5f, 0.5f, 0.5f)};              // colour
    moves.tracks[5].keys = {tiKey(0, 10, 10), tiKey(10, 110, 60)};    // size
    animation.animations.push_back(moves);
    child.animation = animation;
    TiTestLayout made(plan, nullptr);
    TiPart* c = made.part("child");
    TiPart* p = made.part("parent");
    tiSetLayoutAnimation(made.layout, 0);
    // Frame 5 is half way between the keys at 0 and 10: position (20, 10), width 10 + 100 / 2 =
    // 60. It is sent before the update because the update does the evaluation.
    float frame = 5.0f;
    tiSendMessage(nullptr, c, kTiMsgFrame, &frame, 0, nullptr, 0, 0);
    tiLayoutUpdate(made.layout);

    EXPECT_FLOAT_EQ(c->evaluated.position[0], 20.0f);
    EXPECT_FLOAT_EQ(c->evaluated.position[1], 10.0f);
    float world[3];
    tiGetPartWorldPosition(c, world);
    EXPECT_FLOAT_EQ(world[0], 120.0f) << "the parent's matrix first";
    EXPECT_FLOAT_EQ(world[1], 60.0f);
    EXPECT_FLOAT_EQ(tiGetPartWidth(c), 60.0f);
    EXPECT_FLOAT_EQ(tiGetPartColorR(c), 0.5f);
    // Written back into the definition: base position and size.
    const std::uint8_t* def = tiBlockDefinition(made.layout->block.data, 1);
    EXPECT_FLOAT_EQ(tiDefBaseX(def), 20.0f);
    EXPECT_FLOAT_EQ(tiDefBaseWidth(def), 60.0f);

    // A setter shows in the getters of the same frame.
    tiSetPartColor(p, 0.5f, 1, 1);
    tiSetPartPosition(c, 1, 2, 0);
    EXPECT_FLOAT_EQ(tiGetPartColorR(p), 0.5f);
    // Read without a frame in between: 100 from the parent plus the new 1. The setter therefore
    // has to renew the world position itself.
    tiGetPartWorldPosition(c, world);
    EXPECT_FLOAT_EQ(world[0], 121.0f);
    made.frame();
    // 0.5 from the child's colour track times the 0.5 just set on the parent. The product is
    // formed in the update, so it needs the frame above.
    EXPECT_FLOAT_EQ(c->finalColor[0], 0.25f) << "times the parent's final colour";

    // A size set by the program freezes the animated size.
    tiSetPartSize(c, 7, 8);
    EXPECT_FLOAT_EQ(tiGetPartWidth(c), 7.0f);
    made.frame();
    made.frame();
    EXPECT_FLOAT_EQ(tiGetPartWidth(c), 7.0f);
    EXPECT_FLOAT_EQ(tiGetPartHeight(c), 8.0f);
}

TEST(TiLayout, CallbacksSeeEveryMessageAndFourteenAfterTheSubtree)
{
    // The callback is a plain function and cannot capture, so the record is static. It is cleared
    // because a static outlives one run of the test.
    static std::vector<std::pair<std::string, std::int32_t>> seen;
    seen.clear();
    auto record = [](TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t, std::int32_t) {
        seen.emplace_back(tiDefName(tiBlockDefinition(part->layout->block.data, part->index)), message);
        return 0;
    };
    TiTestLayout made(tree(), nullptr);
    EXPECT_EQ(tiSetPartCallback(made.part("b"), record), 1);
    EXPECT_EQ(tiSetPartCallbackByName(made.layout, "b1", record), 1);
    EXPECT_EQ(tiSetPartCallbackByName(made.layout, "nobody", record), -1);
    // The parts are numbered 0 to 6, so 7 is the first number past the end.
    EXPECT_EQ(tiSetPartCallbackByIndex(made.layout, 7, record), -1);
    EXPECT_EQ(tiSetPartCallbackByIndex(made.layout, -1, record), -1);
    tiLayoutUpdate(made.layout);
    // The update goes down the tree and the second message comes on the way back, so b hears it
    // after b1 is finished. Its other child b2 has no callback and leaves no trace.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::int32_t>>{
                        {"b", kTiMsgUpdate}, {"b1", kTiMsgUpdate}, {"b1", kTiMsgUpdated}, {"b", kTiMsgUpdated}}));
}

TEST(TiLayout, OpenCloseMachine)
{
    // Speed above 0.999 or no part with an effect: a single frame each way.
    for (bool withEffect : {false, true}) {
        TiLayoutPlan plan = tree();
        // Two separate reasons to open at once: an effect at full speed, or the slowest speed with
        // no effect to play.
        plan.openSpeed = withEffect ? 1.0f : 0.0f;
        if (withEffect)
            plan.parts[0].effects = 0x1;
        TiEventLog log;
        TiTestLayout made(plan, &log);
        EXPECT_EQ(tiGetLayoutState(made.layout), kTiLayoutOpening);
        made.frame();
        EXPECT_EQ(tiGetLayoutState(made.layout), kTiLayoutOpen) << withEffect;
        log.clear();
        tiLayoutClose(made.layout);
        // The second call is deliberate: a layout that is already closing must not announce it
        // again.
        tiLayoutClose(made.layout);
        EXPECT_EQ(log.notable(), (Events{{kTiEventChange, kTiChangeClosing}})) << "closing is announced once";
        EXPECT_EQ(tiGetLayoutState(made.layout), kTiLayoutClosingState);
        made.frame();
        EXPECT_EQ(tiGetLayoutState(made.layout), kTiLayoutClosed);
        log.clear();
        tiLayoutOpen(made.layout);
        EXPECT_EQ(log.notable(), (Events{{kTiEventChange, kTiChangeOpening}}));
        EXPECT_EQ(tiGetLayoutState(made.layout), kTiLayoutOpening);
    }

    // Speed 0 with an effect: 0.003 a frame.
    TiLayoutPlan slow = tree();
    slow.openSpeed = 0.0f;
    // One part with an effect anywhere in the tree is enough to make the whole layout open step by
    // step, and speed 0 does not mean standing still.
    slow.parts[2].effects = 0x2;
    TiTestLayout made(slow, nullptr);
    made.frame();
    EXPECT_NEAR(made.layout->openProgress, 0.003f, 1e-6f);
    made.frame();
    EXPECT_NEAR(made.layout->openProgress, 0.006f, 1e-6f);

    EXPECT_EQ(tiGetLayoutState(nullptr), kTiLayoutNone);
    // Neither call has a result to check. They must simply return when given null.
    tiLayoutClose(nullptr);
    tiLayoutOpen(nullptr);
}

TEST(TiLayout, CloseNowEndsTheLayoutAndCannotBeUndone)
{
    TiEventLog log;
    TiTestLayout made(tree(), &log);
    made.frame();
    log.clear();
    tiCloseLayoutNow(made.layout);
    EXPECT_EQ(log.notable(), (Events{{kTiEventChange, kTiChangeClosing}}));
    tiLayoutOpen(made.layout);
    // tiLayoutOpen brings back a layout closed with tiLayoutClose, but not one closed this way.
    // The ended flag is set only by the next frame, so the owner still has to run one before the
    // layout counts as ended.
    EXPECT_EQ(tiGetLayoutState(made.layout), kTiLayoutClosingState) << "reopening is refused";
    EXPECT_FALSE(made.layout->state & kTiStateEnded);
    made.frame();
    EXPECT_TRUE(made.layout->state & kTiStateEnded);
    // Hidden while closed: the progress is 0.
    EXPECT_EQ(tiIsPartHidden(made.part("a")), 1);
    EXPECT_EQ(tiIsPartTouchable(made.part("a")), 0);
}

TEST(TiLayout, OpenEffectsAtMidProgress)
{
    TiLayoutPlan plan;
    TiPartPlan& part = plan.part("p");
    part.effects = 0x1 | 0x2 | 0x8 | 0x20 | 0x400;
    part.width = 10;
    part.height = 10;
    // The slowest speed keeps the layout from finishing its opening in one frame, so the progress
    // set below is the one the effects use.
    plan.openSpeed = 0.0f;
    TiTestLayout made(plan, nullptr);
    TiPart* p = made.part("p");
    made.layout->openProgress = 0.5f;
    tiLayoutUpdate(made.layout);
    // b is the eased progress, about 0.707, and c, about 0.293, is what is left. Alpha and scale
    // grow with b; offsets and rotation shrink with c and reach 0 when the layout is open. Here
    // that gives x about -281, y about 159 and a rotation of about 0.46.
    const float b = std::sin(0.5f * 1.570795f);
    const float c = 1 - b;
    EXPECT_NEAR(p->evaluated.alpha, b, 1e-5f);
    EXPECT_NEAR(p->evaluated.position[0], -c * 960, 1e-3f);
    EXPECT_NEAR(p->evaluated.position[1], c * 544, 1e-3f);
    EXPECT_NEAR(p->evaluated.scale[0], b, 1e-5f);
    EXPECT_NEAR(p->evaluated.rotation[2], c * 1.570795f, 1e-5f);
    EXPECT_TRUE(made.layout->options & kTiOptionEffectApplied);
}

TEST(TiLayout, StripeCountsFromTheBlockStopAtTheRectangle)
{
    // Two billion stripes: those past the rectangle (or repeating one) are not walked.
    TiLayoutPlan plan;
    TiPartPlan& moving = plan.part("moving", 22);
    // The count is the largest signed 32-bit number. With a step of 10 the stripes leave the
    // 100-wide rectangle after about ten. The second part has a step of 0, so each stripe would
    // cover the one before it and never leave.
    moving.params = tiStripedParams(10, 0, 0x7FFFFFFF);
    moving.width = moving.height = 100;
    TiPartPlan& still = plan.part("still", 22);
    still.params = tiStripedParams(0, 0, 0x7FFFFFFF);
    still.width = still.height = 100;
    TiTestLayout made(plan, nullptr);
    ASSERT_NE(made.layout, nullptr);
    // There is no value to compare: the test passes by coming back at all. A loop over the full
    // count would keep it here for a very long time.
    made.frame();
}
