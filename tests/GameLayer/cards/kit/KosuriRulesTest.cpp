// The scratch game's scoring on a record set up by hand: hit regions read
// from paletted hit maps, the rules of a record written from named fields,
// the gestures fed to touch panel 0 frame by frame, and the voice rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CardKitFixture.h"
#include "GameLayer/cards/Kosuri/KosuriInternal.h"
#include "GameLayer/cards/Kosuri/KosuriPlay.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "support/CardDataBaseWriter.h"
#include "support/KosuriFixtures.h"
#include "support/TidWriter.h"

namespace cardkit {
namespace {

using testsupport::RabCardPlan;
using testsupport::RabRulePlan;

// Scoring is checked at two depths. Some tests call VxKosuriRub directly with a gesture kind and a
// picture point, so region, rule, multiplier, level and cooldown can be seen one call at a time.
// Others send fingers through touchFrame, where the panel update comes first and the tap, pinch
// and stroke passes then find the gestures themselves. Both work on the record that start()
// builds, which borrows the fixture's hit map and rule bytes. The region lookup and the voice
// choices are plain functions and are tested without the fixture.
constexpr std::array<std::int32_t, 4> kTapOnly{1, 0, 0, 0};
// The four switches are indexed by gesture kind: 0 is the tap, 2 the pinch and 3 the stroke. Index
// 1 is the repeated tap, which is why the repeat test opens its rule with kAll.
constexpr std::array<std::int32_t, 4> kStrokeOnly{0, 0, 0, 1};
constexpr std::array<std::int32_t, 4> kAll{1, 1, 1, 1};

// Regions 1-4 are the quarters of the picture.
constexpr KosuriPoint kTopLeft{400, 500};
constexpr KosuriPoint kTopRight{1200, 500};
constexpr KosuriPoint kBottomLeft{400, 1600};
constexpr KosuriPoint kBottomRight{1200, 1600};

std::vector<std::uint8_t> onePixelMap(std::array<std::uint8_t, 4> colour)
{
    // With a single pixel, every point inside the card reads the same colour, so the point chosen
    // does not matter to the colour tests.
    return testsupport::kosuriHitMap(1, 1, {0}, {colour});
}

TEST(KosuriHitRegion, EachColourWithinTenAndAlphaAboveSixteen)
{
    // The row number plus one is the expected region: {255, 0, 0} is region 1 and {190, 190, 190}
    // is region 21. Levels in use lie at least 57 apart (71 to 128), so a channel moved by 11
    // cannot land in another region's range.
    static const std::uint8_t kColours[21][3] = {
        {255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0}, {0, 255, 255}, {255, 0, 255},  {128, 0, 0},
        {0, 128, 0},   {0, 0, 128},   {128, 128, 0}, {0, 128, 128}, {128, 0, 128}, {128, 128, 128}, {71, 0, 0},
        {0, 71, 0},    {0, 0, 71},    {71, 71, 0},   {0, 71, 71},   {71, 0, 71},   {71, 71, 71},   {190, 190, 190}};
    const KosuriPoint centre{816, 1142};
    auto regionOf = [&](int r, int g, int b, int a) {
        const auto clamp = [](int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); };
        const std::vector<std::uint8_t> map = onePixelMap({clamp(r), clamp(g), clamp(b), clamp(a)});
        return VxKosuriHitRegionIn(map.data(), map.size(), centre);
    };
    for (int region = 1; region <= 21; ++region) {
        const std::uint8_t* c = kColours[region - 1];
        // One channel moves at a time while the others stay exact. For 128 the values 118 and 138
        // must match, and 117 and 139 must not. For 255 the upward step would be 265, which no
        // byte holds, so it is skipped.
        for (int channel = 0; channel < 3; ++channel)
            for (int sign : {-1, 1}) {
                int near[3] = {c[0], c[1], c[2]};
                near[channel] += sign * 10;
                if (near[channel] < 0 || near[channel] > 255)
                    continue;
                EXPECT_EQ(regionOf(near[0], near[1], near[2], 255), region) << region << " within 10";
                near[channel] += sign;
                if (near[channel] < 0 || near[channel] > 255)
                    continue;
                EXPECT_NE(regionOf(near[0], near[1], near[2], 255), region) << region << " 11 off";
            }
        EXPECT_EQ(regionOf(c[0], c[1], c[2], 16), -1) << "alpha 16 is clear";
        EXPECT_EQ(regionOf(c[0], c[1], c[2], 17), region);
    }
}

TEST(KosuriHitRegion, PointsOutsideTheCardAndFilesThatAreNoPalettedTid)
{
    const std::vector<std::uint8_t> quarters = testsupport::kosuriQuartersHitMap();
    struct Case {
        KosuriPoint point;
        std::int32_t region;
    };
    // Every ordered comparison with NaN is false, so a check that only asks whether a coordinate
    // is too small or too large would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The card spans 0 up to but not including 1632 across and 2285 down. The -0.5 row matters
    // because converting it to an integer first would give 0, a valid column.
    for (const Case c : {Case{kTopLeft, 1}, Case{kTopRight, 2}, Case{kBottomLeft, 3}, Case{kBottomRight, 4},
                         Case{{0, 0}, 1}, Case{{1631.9f, 2000}, 4}, Case{{800, 2284}, -1} /* the clear row */,
                         Case{{-0.5f, 100}, -1}, Case{{1632, 100}, -1}, Case{{100, 2285}, -1}, Case{{100, -1}, -1},
                         Case{{nan, 100}, -1}})
        EXPECT_EQ(VxKosuriHitRegionIn(quarters.data(), quarters.size(), c.point), c.region)
            << c.point.x << ", " << c.point.y;

    const std::vector<std::uint8_t> argb = testsupport::buildArgbTid("argb", 4, 4, 255, 255, 0, 0);
    EXPECT_EQ(VxKosuriHitRegionIn(argb.data(), argb.size(), kTopLeft), -1) << "not paletted";
    const std::vector<std::uint8_t> text = {'N', 'O', 'T', 'A', 'T', 'I', 'D', 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(VxKosuriHitRegionIn(text.data(), text.size(), kTopLeft), -1);
    // Cut inside the header, the entry, the palette and the pixels before
    // the bottom right quarter's.
    for (std::size_t cut : {std::size_t{3}, std::size_t{20}, std::size_t{80}, std::size_t{600}, quarters.size() - 100})
        EXPECT_EQ(VxKosuriHitRegionIn(quarters.data(), cut, kBottomRight), -1) << "cut at " << cut;
    EXPECT_EQ(VxKosuriHitRegionIn(nullptr, 0, kTopLeft), -1);
}

// A record ready to score: the quarters map, the rules of `plan`, a view
// at scale 1 from (0, 0), no card (so no voice plays).
class KosuriRulesTest : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so it has to be
        // asked about here before going on.
        if (HasFatalFailure())
            return;
        map = testsupport::kosuriQuartersHitMap();
        // The handle points into map without owning it, so map must not be resized or replaced
        // while a record uses the handle.
        hitMap = BinaryLoadHandle{nullptr, map.data(), kBinaryLoaded, static_cast<std::uint32_t>(map.size()), false};
        ASSERT_EQ(touchPanelInit(), 1);
        panel = touchPanelGet(0);
        touchPanelUpdateOne(*panel); // a new panel's points are free after their first update
    }
    void TearDown() override
    {
        touchPanelTerm();
        // This is a global, so a rotated view left set would reach the tests that follow.
        vxRotatedView = 0;
        CardKitTest::TearDown();
    }
    // Table 0 to 2 and the free table 3 alike unless a test changes them:
    // region 1 taps (10), region 2 strokes (5), region 3 anything (4),
    // region 4 taps (8).
    static RabCardPlan plan()
    {
        RabCardPlan p;
        p.pictureCode = 10;
        p.target = 100;
        // The loop variable is a reference, so the tables inside the plan are filled. The fifth
        // rule stays empty.
        for (auto& table : p.tables)
            table = {RabRulePlan{1, 10, kTapOnly}, RabRulePlan{2, 5, kStrokeOnly}, RabRulePlan{3, 4, kAll},
                     RabRulePlan{4, 8, kTapOnly}, RabRulePlan{}};
        return p;
    }
    void start(const RabCardPlan& p, std::uint32_t mode = 0)
    {
        // The new rule bytes must be in place before work->rule takes their address below. A test
        // may call start() repeatedly, but the touch panel is not reset here, so fingers have to
        // be lifted with empty frames first.
        rule = testsupport::rabCardRecord(p);
        work = std::make_unique<VxKosuriWork>();
        // The wipe has to come before kosuriInitControls and the assignments below, or it would
        // undo them.
        std::memset(static_cast<void*>(work.get()), 0, sizeof *work);
        kosuriInitControls(work.get());
        // Zero is a valid finger number, so an unused pinch needs -1 at both ends; likewise an age
        // of -1 marks a free tap slot.
        for (KosuriPinchRecord& pinch : work->pinches)
            pinch.a = pinch.b = -1;
        for (KosuriTapSlot& slot : work->taps)
            slot.age = -1;
        work->rule = rule.data();
        work->hitMap = &hitMap;
        work->mode = mode | kKosuriGestures;
        // Two steps below extreme mode: one new region makes level 3 and a second makes 4, which
        // starts it. Tests that score in several regions without wanting that set the level to 0.
        work->level = 2;
        work->lastRegion = -1;
        work->lastVoiceType = work->lastVoiceVariation = -1;
        work->strokeHold = 0.6f;
        work->duration = 1.0f;
        // With scale 1, origin (0, 0) and no breath, a screen point equals the picture point, so
        // the same constants serve touches and direct calls.
        VxZoomViewInit(&work->view, 0, 1632, 2285, 1920, 1080, 0, 0, 3.0f, 1.0f);
        work->breath = -1.5707963f; // sin = -1: no breath at all
    }
    // One frame of touches: each (id, screen point) reported, the panel
    // updated, the taps, pinches and strokes run, the cooldowns run down.
    void touchFrame(std::initializer_list<std::pair<int, KosuriPoint>> touches)
    {
        // A finger missing from the list is not reported this frame, so an empty list lifts them
        // all.
        for (const auto& [id, p] : touches)
            touchPanelReport(*panel, p.x, p.y, 1.0f, id);
        // The update must follow the reports and precede the three gesture passes, which work from
        // the panel's updated points.
        touchPanelUpdateOne(*panel);
        VxKosuriTaps(work.get());
        VxKosuriPinches(work.get());
        VxKosuriStrokes(work.get());
        // Timers run down after the gestures, so a cooldown set in this frame already loses its
        // first 16667. A cooldown of 250000 therefore reaches zero after 15 frames, and the clamp
        // keeps it from going negative. The level and extreme mode timers are not lowered here.
        for (std::int64_t* timer : {&work->strokeCooldownUs, &work->pinchCooldownUs, &work->strokeHoldUs,
                                    &work->durationUs})
            *timer = std::max<std::int64_t>(*timer - 16667, 0);
    }

    std::vector<std::uint8_t> map, rule;
    BinaryLoadHandle hitMap{};
    std::unique_ptr<VxKosuriWork> work;
    TouchPanel* panel = nullptr;
};

TEST_F(KosuriRulesTest, AnAllowedGestureScoresByItsKindAndANewRegionRaisesTheLevel)
{
    start(plan());
    // The answer is 1 for a scored gesture, 0 for one the region's rule forbids, -1 when nothing
    // applies or a cooldown runs, and 2 once extreme mode is on.
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriTap, kTopLeft), 1);
    EXPECT_FLOAT_EQ(work->score, 35.0f) << "10 x 3.5";
    EXPECT_EQ(work->level, 3);
    EXPECT_EQ(work->lastRegion, 1);
    EXPECT_EQ(work->levelUs, 10000000);
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriTap, kTopLeft), 1);
    EXPECT_FLOAT_EQ(work->score, 70.0f);
    EXPECT_EQ(work->level, 3) << "the same region again";
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriStroke, kTopRight), 2) << "level 4 starts extreme mode at once";
    EXPECT_FLOAT_EQ(work->score, 77.5f) << "5 x 1.5";
    EXPECT_EQ(work->level, 4);
    EXPECT_NE(work->mode & kKosuriExtreme, 0u) << "level 4 starts extreme mode";
    // The gauge stands at 77.5, so only 22.5 fit below the target of 100, while 8 x 3.5 would be
    // 28.
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriTap, kBottomRight), 2) << "extreme mode answers 2";
    EXPECT_FLOAT_EQ(work->score, 100.0f) << "capped at the target";
}

TEST_F(KosuriRulesTest, AForbiddenGestureAddsItsPointsOnceAndNoRuleOrRegionScoresNothing)
{
    RabCardPlan p = plan();
    // Table 0 is the one in use because the fill is zero after start(), so emptying its rule is
    // enough.
    p.tables[0][2] = RabRulePlan{}; // region 3 named by no rule
    start(p);
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriTap, kTopRight), 0) << "region 2 only strokes";
    EXPECT_FLOAT_EQ(work->score, 5.0f) << "the rule's points, no multiplier";
    EXPECT_EQ(work->level, 2);
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriTap, kBottomLeft), -1);
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriTap, {800, 2284}), -1) << "no region";
    EXPECT_FLOAT_EQ(work->score, 5.0f);
}

TEST_F(KosuriRulesTest, StrokesAndPinchesCoolDownAQuarterSecond)
{
    start(plan());
    // Regions 2 and 3 are both new and raise the level twice. From level 2 that would start
    // extreme mode and change the answers; from 0 it stops at 2.
    work->level = 0;
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriStroke, kTopRight), 1);
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriStroke, kTopRight), -1);
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriPinch, kBottomLeft), 1) << "each kind has its own";
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriPinch, kBottomLeft), -1);
    // A single microsecond left still blocks the stroke; only zero lets it through.
    work->strokeCooldownUs = 1;
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriStroke, kTopRight), -1);
    work->strokeCooldownUs = 0;
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriStroke, kTopRight), 1);
    EXPECT_EQ(work->strokeCooldownUs, 250000);
}

TEST_F(KosuriRulesTest, TheRuleTableFollowsTheGaugeAndFreeModeUsesTableThree)
{
    RabCardPlan p = plan();
    // Region 1 is worth 10, 20, 30 and 40 points in tables 0 to 3, so the score after one tap at
    // 3.5 tells the tables apart: 35, 70, or 105 before the cap.
    for (int t = 0; t < 4; ++t)
        p.tables[t][0] = RabRulePlan{1, 10 * (t + 1), kTapOnly};
    struct Case {
        float fill;
        std::uint32_t mode;
        float added;
    };
    // The values sit on both sides of each boundary: 0.30 already belongs to table 1 and 0.60 to
    // table 2.
    for (const Case c : {Case{0.0f, 0, 35}, Case{0.29f, 0, 35}, Case{0.30f, 0, 70}, Case{0.59f, 0, 70},
                         Case{0.60f, 0, 105}}) {
        start(p, c.mode);
        // This must follow start(), which zeroes the whole record.
        work->fill = c.fill;
        VxKosuriRub(work.get(), kKosuriTap, kTopLeft);
        EXPECT_FLOAT_EQ(work->score, std::min(c.added, 100.0f)) << c.fill;
    }
    start(p, kKosuriFree);
    EXPECT_EQ(VxKosuriRub(work.get(), kKosuriTap, kTopLeft), 1);
    EXPECT_EQ(work->score, 0.0f) << "free mode keeps no score";
    EXPECT_EQ(work->level, 2) << "nor level";
}

TEST_F(KosuriRulesTest, FourNewRegionsFromLevelZeroStartExtremeMode)
{
    RabCardPlan p = plan();
    for (auto& table : p.tables)
        for (int r = 0; r < 4; ++r)
            table[r] = RabRulePlan{r + 1, 1, kAll};
    start(p);
    // One point per rule at 3.5 adds 14 over the four taps, well below the target, so only the
    // level can start extreme mode.
    work->level = 0;
    const KosuriPoint points[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(work->mode & kKosuriExtreme, 0u) << n;
        VxKosuriRub(work.get(), kKosuriTap, points[n]);
        EXPECT_EQ(work->level, n + 1);
    }
    EXPECT_NE(work->mode & kKosuriExtreme, 0u);
    EXPECT_EQ(work->mode & kKosuriGestures, 0u);
    EXPECT_EQ(work->extremeUs, 6000000);
    // At this scale the card's 2285 rows take 0.4726 x 2285 = 1079.9, just inside the view's
    // height of 1080.
    EXPECT_EQ(work->view.targetScale, 0.4726f) << "the whole card";
}

TEST_F(KosuriRulesTest, ExtremeModeEndsWithItsBonus)
{
    struct Case {
        double extremeScore;
        float bonus;
    };
    // The bonus never falls below 1 or rises above 50. At the third row's rate of 15 per 1000, a
    // score of 40 would give only 0.6 and is lifted to 1, while 100000 would give 1500 and is cut
    // to 50.
    for (const Case c : {Case{0, 1}, Case{40, 1}, Case{1000, 15}, Case{100000, 50}}) {
        start(plan());
        work->score = 50;
        VxKosuriExtremeStart(work.get());
        // Written directly in place of touches made during extreme mode; the end call turns it
        // into the bonus.
        work->extremeScore = c.extremeScore;
        VxKosuriExtremeEnd(work.get());
        EXPECT_FLOAT_EQ(work->score, std::min(50.0f + c.bonus, 100.0f)) << c.extremeScore;
        EXPECT_EQ(work->level, 0);
        EXPECT_NE(work->mode & kKosuriGestures, 0u);
        EXPECT_EQ(work->mode & kKosuriExtreme, 0u);
    }
}

// A point of the picture on the screen (view at 1.0 from (0, 0), no breath).
TEST_F(KosuriRulesTest, ATouchLetGoOnItsNinthFrameIsATapAndOneHeldIntoItsTenthIsNot)
{
    for (int held : {9, 10}) {
        start(plan());
        for (int f = 0; f < held; ++f)
            touchFrame({{0, kTopLeft}});
        // Two empty frames are run before the score is read, so that the release has passed
        // through the panel and the tap pass.
        touchFrame({});
        touchFrame({});
        EXPECT_FLOAT_EQ(work->score, held == 9 ? 35.0f : 0.0f) << held << " frames";
        // The panel outlives start(), so one more empty frame separates this touch from the next
        // round's.
        touchFrame({});
    }
}

TEST_F(KosuriRulesTest, ASecondTapNearTheFirstScoresARepeatedTapAtTheFirstPosition)
{
    RabCardPlan p = plan();
    // The tap-only rule would forbid the second touch, since a repeated tap is a kind of its own.
    for (auto& table : p.tables)
        table[0] = RabRulePlan{1, 10, kAll};
    start(p);
    touchFrame({{0, {560, 500}}});
    touchFrame({});
    touchFrame({});
    EXPECT_FLOAT_EQ(work->score, 35.0f);
    // 60 units to the right of the first, 20 frames later: a repeat, scored
    // where the first was.
    for (int f = 0; f < 16; ++f)
        touchFrame({});
    touchFrame({{1, {620, 500}}});
    touchFrame({});
    touchFrame({});
    // The repeat is worth 10 x 1.5, not 10 x 3.5, and comes from the same region, so it does not
    // raise the level.
    EXPECT_FLOAT_EQ(work->score, 35.0f + 15.0f);
    const KosuriTapSlot* slot = std::find_if(std::begin(work->taps), std::end(work->taps),
                                             [](const KosuriTapSlot& s) { return s.count == 1; });
    ASSERT_NE(slot, std::end(work->taps));
    // The slot keeps the first tap's 560 rather than moving to 620.
    EXPECT_FLOAT_EQ(slot->x, 560.0f);
}

TEST_F(KosuriRulesTest, WithEveryTapSlotTakenATapStillScores)
{
    start(plan());
    // The slots are filled after start(), which marks them free. Their position of 9000 is far
    // from the touch, so it cannot count as a repeat of any of them.
    for (KosuriTapSlot& slot : work->taps)
        slot = {5, 0, 9000, 9000};
    touchFrame({{0, kTopLeft}});
    touchFrame({});
    touchFrame({});
    EXPECT_FLOAT_EQ(work->score, 35.0f);
}

TEST_F(KosuriRulesTest, TwoFingersFiveHundredApartMakeNoPinch)
{
    RabCardPlan p = plan();
    // Region 3 takes pinches only, so a score of 4 x 1.5 = 6 can only come from a pinch that was
    // allowed.
    for (auto& table : p.tables)
        table[2] = RabRulePlan{3, 4, {0, 0, 1, 0}};
    // The limit is exclusive: 499 apart pairs the fingers and 500 does not. Both fingers stay left
    // of the middle, at 200 and at most 700, so they lie in region 3. The eleven frames are
    // shorter than the 15-frame cooldown, so the pinch scores once.
    for (float apart : {500.0f, 499.0f}) {
        start(p);
        // Held past the tenth frame: no longer tap candidates.
        for (int f = 0; f < 11; ++f)
            touchFrame({{0, {200, 1600}}, {1, {200 + apart, 1600}}});
        EXPECT_FLOAT_EQ(work->score, apart < 500 ? 6.0f : 0.0f) << apart;
        EXPECT_EQ(work->pinches[0].a >= 0, apart < 500);
        // Both fingers are lifted before the next distance starts with a fresh record on the same
        // panel.
        touchFrame({});
        touchFrame({});
    }
}

TEST_F(KosuriRulesTest, AStrokeScoresAtMostEveryQuarterSecond)
{
    start(plan());
    // The finger ends at 900 + 59 x 8 = 1372, so the whole path stays in region 2. With a cooldown
    // of 15 frames, 60 frames hold four strokes of 5 x 1.5 each.
    float x = 900;
    for (int f = 0; f < 60; ++f, x += 8)
        touchFrame({{0, {x, 500}}});
    // 60 frames of 16.7 ms: strokes at 0, 250, 500 and 750 ms.
    EXPECT_FLOAT_EQ(work->score, 4 * 7.5f);
    EXPECT_EQ(work->fingerStates[0], 2);
}

TEST(KosuriVoices, ReactionsGiveWayOnlyToStrongerOnesAndResultsToAny)
{
    struct Case {
        std::int32_t last, type;
        bool interrupts;
    };
    // A higher number alone is not enough: 22 gives way to 25, but 23 does not to 27, nor 25 to
    // 26. A last type of -1 means no voice to interrupt, so the answer is false.
    for (const Case c : {Case{21, 22, true}, Case{21, 23, true}, Case{22, 21, false}, Case{22, 22, false},
                         Case{22, 25, true}, Case{23, 27, false}, Case{25, 26, false}, Case{28, 21, true},
                         Case{29, 23, true}, Case{-1, 23, false}})
        EXPECT_EQ(kosuriVoiceMayInterrupt(c.last, c.type), c.interrupts) << c.last << " -> " << c.type;
    struct Variation {
        std::int32_t type, draw, last, played;
    };
    // A draw equal to the last variation moves on by one and wraps to 1 past the type's top: for
    // type 23, 3 after 3 plays 4, and 5 after 5 plays 1. A draw that differs is played as it is.
    for (const Variation v : {Variation{23, 3, 2, 3}, Variation{23, 3, 3, 4}, Variation{23, 5, 5, 1},
                              Variation{28, 3, 3, 1}, Variation{29, 2, 2, 1}, Variation{29, 1, 1, 2},
                              Variation{21, 1, -1, 1}})
        EXPECT_EQ(kosuriVoiceVariation(v.type, v.draw, v.last), v.played) << v.type << " " << v.draw;
    EXPECT_EQ(kosuriVoiceTop(28), 3);
    EXPECT_EQ(kosuriVoiceTop(29), 2);
    EXPECT_EQ(kosuriVoiceTop(25), 5);
}

TEST_F(KosuriRulesTest, TheZoomCycleSteps)
{
    start(plan());
    // Starting at the last index makes the first step wrap to 1.0, so five steps cover the full
    // cycle and the return to its beginning.
    work->zoomIndex = 3;
    const float scales[5] = {1.0f, 0.8f, 0.6f, 0.42f, 1.0f};
    for (float scale : scales) {
        VxKosuriNextZoom(work.get());
        EXPECT_FLOAT_EQ(work->view.scale, scale);
        // Scale and target change together, so the view jumps to the new size instead of easing
        // towards it.
        EXPECT_FLOAT_EQ(work->view.targetScale, scale);
    }
}

} // namespace
} // namespace cardkit
