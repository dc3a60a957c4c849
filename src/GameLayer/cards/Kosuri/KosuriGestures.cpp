// The scratch play's gestures: touches on the picture become taps, repeated
// taps, pinches and strokes (or extreme rubbing), each scored against the
// card's hit map and rules, and painted as brushes on the picture's MA
// instance. Everything here is in picture units (1632 x 2285).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "GameLayer/cards/Kosuri/KosuriInternal.h"
#include "GameLayer/cards/ScreenRotate.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/Tid.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

// Allowed difference per colour channel: a map channel of 120 matches region colours from 110 to
// 130.
constexpr int kColourTolerance = 10;
// Palette alpha up to and including this value counts as empty map, so 17 is the first alpha that
// can name a region.
constexpr std::uint8_t kClearAlpha = 16;

constexpr float kTapMoveLimit = 50.0f;
// A tracker starts at frame 1 and may count up to this, so a touch held for nine frames can still
// be a tap and the tenth drops it.
constexpr std::int32_t kTapFrameLimit = 9;
constexpr float kRepeatDistance = 64.0f;
// Frames a remembered tap waits for a repeat. Each repeat starts the wait again.
constexpr std::int32_t kTapSlotLife = 30;
constexpr float kPinchLimit = 500.0f;
constexpr float kStrokeMove = 4.0f;
constexpr float kExtremeMove = 10.0f;
// Parking position for a tracker that holds no touch, well outside the picture.
constexpr float kFarAway = 9999.0f;

// The rule words sit at 84 + 120 x table + 24 x rule (Part of the record
// format): region, points, then the four allow flags.
constexpr int kRuleTables = 4;
constexpr int kRulesPerTable = 5;

bool within(int a, int b) { return std::abs(a - b) <= kColourTolerance; }

float distance(KosuriPoint a, KosuriPoint b) { return mgsDistance2D(a.x, a.y, b.x, b.y); }

KosuriPoint midpoint(KosuriPoint a, KosuriPoint b) { return {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f}; }

bool freeMode(const VxKosuriWork* work) { return (work->mode & kKosuriFree) != 0; }
bool extremeMode(const VxKosuriWork* work) { return (work->mode & kKosuriExtreme) != 0; }

// Picks the rule table from the gauge. The two head words are hundredths: with 30 and 70, a fill
// below 0.3 uses table 0, 0.3 up to 0.7 uses table 1, and 0.7 or more uses table 2. Free mode has
// table 3 to itself.
std::int32_t ruleTable(const VxKosuriWork* work)
{
    if (freeMode(work))
        return 3;
    const float first = static_cast<float>(static_cast<std::int32_t>(dbGetRabCardHeadWord(work->rule, 0))) / 100.0f;
    const float second = static_cast<float>(static_cast<std::int32_t>(dbGetRabCardHeadWord(work->rule, 1))) / 100.0f;
    if (work->fill < first)
        return 0;
    return work->fill >= second ? 2 : 1;
}

// Caps the score at the card's target. kosuriPlayFrame divides by that target, so reaching the cap
// makes the fill 1 and ends the play as a success.
void addScore(VxKosuriWork* work, float points)
{
    const float target = static_cast<float>(dbGetRabCardTarget(work->rule));
    work->score = std::min(work->score + points, target);
}

// Raises the level when the hit region differs from the last one, so rubbing one spot again
// neither raises it nor restarts its ten second timer. From the starting level 2, hits in two
// different regions in turn reach 4 and start extreme mode. Callers must test the mode again
// afterwards.
void raiseLevel(VxKosuriWork* work, std::int32_t region)
{
    if (region == work->lastRegion)
        return;
    work->level = std::min(work->level + 1, 4);
    work->lastRegion = region;
    work->levelUs = kKosuriLevelUs;
    systemSoundPlay(190);
    if (work->level == 4 && !extremeMode(work))
        VxKosuriExtremeStart(work);
}

// Scores a finished tap as a repeat of a remembered one nearby, or else as a new tap. The tracker
// is freed first, after its position has been copied.
void scoreTap(VxKosuriWork* work, KosuriTracker& tracker)
{
    const KosuriPoint tap{tracker.x, tracker.y};
    tracker.state = 0;
    tracker.x = tracker.y = kFarAway;
    for (KosuriTapSlot& slot : work->taps) {
        // A slot filled earlier in this frame still has age 0, so two fingers lifted together
        // close to each other count as two taps, not as a repeat.
        if (slot.age > 0 && distance(tap, {slot.x, slot.y}) < kRepeatDistance) {
            ++slot.count;
            // Restarts the slot's life but keeps its first position, so a series of taps cannot
            // drift across the picture.
            slot.age = 1;
            VxKosuriRub(work, kKosuriRepeatedTap, {slot.x, slot.y});
            return;
        }
    }
    // With every slot taken the tap still scores; it is only not remembered.
    for (KosuriTapSlot& slot : work->taps) {
        // Age -1 marks a free slot.
        if (slot.age == -1) {
            slot = {0, 0, tap.x, tap.y};
            break;
        }
    }
    VxKosuriRub(work, kKosuriTap, tap);
}

} // namespace

// ---- rules and regions --------------------------------------------------------------------------

const std::uint8_t* VxKosuriFindRule(std::uint32_t pictureCode)
{
    // Linear search in which the first record with the picture code wins. Null means the card has
    // no rule, and VxExecKosuri then refuses to start.
    const std::uint32_t count = dbGetRabCardCount();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* rab = dbGetRabCardData(i);
        if (rab != nullptr && dbGetRabCardPictureCode(rab) == pictureCode)
            return rab;
    }
    return nullptr;
}

KosuriRule VxKosuriGetRule(const std::uint8_t* rab, std::int32_t table, std::int32_t rule)
{
    // An index out of range gives an all-zero rule. Its region 0 matches no hit, because region
    // numbers start at 1.
    KosuriRule out{};
    if (table < 0 || table >= kRuleTables || rule < 0 || rule >= kRulesPerTable)
        return out;
    auto word = [&](int w) { return static_cast<std::int32_t>(dbGetRabCardEntryWord(rab, table, rule, w)); };
    out.region = word(0);
    out.points = word(1);
    // The allow words follow region and points as words 2 to 5, in the order of the gesture kinds
    // that VxKosuriRub uses as index.
    for (int kind = 0; kind < 4; ++kind)
        out.allow[kind] = word(2 + kind);
    return out;
}

std::int32_t VxKosuriHitRegionIn(const std::uint8_t* data, std::size_t size, KosuriPoint point)
{
    const TidFile file{data, size};
    if (data == nullptr || tidIsFile(file) == 0)
        return -1;
    // Written as a negated range test so that a NaN coordinate is rejected as well.
    if (!(point.x >= 0.0f && point.x < kKosuriPictureWidth && point.y >= 0.0f && point.y < kKosuriPictureHeight))
        return -1;
    std::uint32_t unit = 0, format = 0;
    // A paletted image: 4 or 8 uncompressed bits a pixel, naming a palette colour.
    if (!tidGetPixelInfo(file, &unit, &format) || (format != kTidFormatArgb && format != kTidFormatRgba) ||
        tidGetBitsPerPixel(file) > 8)
        return -1;
    const std::uint32_t width = tidGetWidth(file), height = tidGetHeight(file);
    // The hit map may be smaller than the picture, so the point is scaled to it: x 816 of 1632 on
    // a map 408 wide gives column 204.
    const auto column = static_cast<std::uint32_t>(point.x / kKosuriPictureWidth * static_cast<float>(width));
    const auto row = static_cast<std::uint32_t>(point.y / kKosuriPictureHeight * static_cast<float>(height));
    std::uint8_t index = 0;
    if (!tidGetPixel(file, 0, column, row, &index))
        return -1;
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    if (!tidGetPaletteColor(file, index, &r, &g, &b, &a) || a <= kClearAlpha)
        return -1;
    // The first colour within tolerance wins, so the order of the colour table decides between
    // similar colours. The answer is one-based, which leaves 0 free for unused rule rows.
    for (int region = 0; region < kKosuriRegions; ++region) {
        const std::uint8_t* c = kKosuriRegionColours[region];
        if (within(r, c[0]) && within(g, c[1]) && within(b, c[2]))
            return region + 1;
    }
    return -1;
}

std::int32_t VxKosuriHitRegion(const VxKosuriWork* record, KosuriPoint point)
{
    // Until the map has loaded, every point counts as outside all regions.
    if (record == nullptr || record->hitMap == nullptr || binaryGetLoadState(record->hitMap) != kBinaryLoaded)
        return -1;
    return VxKosuriHitRegionIn(record->hitMap->data, record->hitMap->size, point);
}

// ---- scoring --------------------------------------------------------------------------------------

std::int32_t VxKosuriRub(VxKosuriWork* record, std::int32_t kind, KosuriPoint point)
{
    // Scores one gesture: cooldown, mark, region, rule, then points, level and voice. Answers 1
    // for an allowed gesture, 0 for a region that has a rule but not for this gesture, and -1 for
    // no match. In extreme mode the final answer is 2, also when this very hit started it.
    VxKosuriWork* work = record;
    // Strokes and pinches call this on every frame they last, so each kind has its own 250 ms
    // cooldown. It starts before the region is known, so a miss uses it up too.
    if (kind == kKosuriStroke || kind == kKosuriPinch) {
        std::int64_t& cooldown = kind == kKosuriStroke ? work->strokeCooldownUs : work->pinchCooldownUs;
        if (cooldown > 0)
            return -1;
        cooldown = kKosuriGestureCooldownUs;
    }
    // Tap marks show wherever the finger landed, even outside all regions, so they come before the
    // region test.
    if (kind == kKosuriTap)
        VxKosuriStartEffectAt(work, point, kKosuriTapMark, &work->tapControl);
    else if (kind == kKosuriRepeatedTap)
        VxKosuriStartEffectAt(work, point, kKosuriRepeatMark, &work->repeatControl);

    const std::int32_t region = VxKosuriHitRegion(work, point);
    if (region < 0)
        return -1;
    const std::int32_t table = ruleTable(work);
    bool named = false, allowed = false;
    std::int32_t points = 0;
    // Several rows may name the same region. The search goes on past rows that forbid this
    // gesture, and a later row that allows it wins; if none does, the points of the last matching
    // row apply.
    for (std::int32_t n = 0; n < kRulesPerTable; ++n) {
        const KosuriRule rule = VxKosuriGetRule(work->rule, table, n);
        if (rule.region <= 0 || rule.region != region)
            continue;
        named = true;
        points = rule.points;
        if (kind >= 0 && kind < 4 && rule.allow[kind] == 1) {
            allowed = true;
            break;
        }
    }
    const bool free = freeMode(work);
    std::int32_t answer = -1;
    if (allowed) {
        // A tap is worth more than the other gestures: a rule of 10 points gives 35 for a tap and
        // 15 for the rest. Free mode keeps no score.
        if (!free)
            addScore(work, static_cast<float>(points) * (kind == kKosuriTap ? 3.5f : 1.5f));
        VxKosuriStartEffectAt(work, point, kKosuriHitMark, &work->hitControl);
        // Must follow the hit mark: this can start extreme mode, which stops the gesture marks. A
        // mark started afterwards would stay on the screen.
        if (!free)
            raiseLevel(work, region);
        kosuriReaction(work);
        // Indexed by gesture kind. The allow test above has already limited the kind to 0 to 3.
        static constexpr std::int32_t kHitVoices[4] = {23, 24, 26, 25};
        VxKosuriPlayVoice(work, 0, kHitVoices[kind]);
        answer = 1;
    } else if (named) {
        VxKosuriStartEffectAt(work, point, kKosuriWrongMark, &work->hitControl);
        // The points of a gesture that is not allowed count as they stand in the table, without a
        // factor.
        if (!free)
            addScore(work, static_cast<float>(points));
        VxKosuriPlayVoice(work, 0, 22);
        answer = 0;
    } else {
        VxKosuriPlayVoice(work, 0, 21);
    }
    return extremeMode(work) ? 2 : answer;
}

// ---- taps -----------------------------------------------------------------------------------------

void VxKosuriTaps(VxKosuriWork* record)
{
    // Follows each finger from touch to lift, and must run before VxKosuriPinches and
    // VxKosuriStrokes, which read the finger states reset here. State 0 is a free finger, 1 a
    // pinch, 2 a stroke and 3 a possible tap.
    VxKosuriWork* work = record;
    for (std::int32_t& state : work->fingerStates)
        state = 0;
    const TouchPanel* panel = touchPanelGet(0);
    for (std::int32_t finger = 0; finger < kKosuriFingers; ++finger) {
        KosuriTracker& tracker = work->trackers[finger];
        KosuriPoint point{};
        const bool touching = kosuriFingerPoint(work, finger, &point);
        switch (tracker.state) {
        case 0:
            // Starts on the first frame of a touch and on no later one, so a finger dropped for
            // moving or holding too long must lift before it can tap again.
            if (touching && touchPanelGetTouchFrames(panel, finger) == 1) {
                tracker = {1, 1, point.x, point.y, point.x, point.y};
                work->fingerStates[finger] = 3;
            }
            break;
        case 1:
            // While the touch may still be a tap, state 3 keeps it from starting a pinch or a
            // stroke.
            work->fingerStates[finger] = 3;
            if (!touching) {
                // The lift is noted here and scored on the next frame by the default case.
                tracker.state = tracker.frames != 0 ? 2 : 0;
            } else {
                // The last position is kept because a lifted finger no longer has a point to
                // score.
                tracker.x = point.x;
                tracker.y = point.y;
                if (tracker.frames + 1 > kTapFrameLimit ||
                    distance(point, {tracker.startX, tracker.startY}) > kTapMoveLimit) {
                    tracker.state = 0;
                    tracker.frames = 0;
                } else {
                    ++tracker.frames;
                }
            }
            break;
        default:
            scoreTap(work, tracker);
            break;
        }
    }
    // Ageing comes after the scoring, so a tap stored this frame leaves with age 1 and can be
    // repeated from the next frame on.
    for (KosuriTapSlot& slot : work->taps) {
        if (slot.age < 0)
            continue;
        if (++slot.age >= kTapSlotLife)
            slot = {-1, 0, slot.x, slot.y};
    }
}

// ---- pinches --------------------------------------------------------------------------------------

void VxKosuriPinches(VxKosuriWork* record)
{
    // Continues known pinches, then pairs free fingers, then writes the brushes. Both loops test
    // for extreme mode on every pass because a scored pinch may have started it.
    VxKosuriWork* work = record;
    for (std::int32_t r = 0; r < kKosuriPinches && !extremeMode(work); ++r) {
        KosuriPinchRecord& pinch = work->pinches[r];
        if (pinch.a < 0)
            continue;
        KosuriPoint a{}, b{};
        // A pinch ends when either finger lifts or the two are 500 units or more apart. Setting
        // the first finger to -1 frees the record.
        if (!kosuriFingerPoint(work, pinch.a, &a) || !kosuriFingerPoint(work, pinch.b, &b) ||
            distance(a, b) >= kPinchLimit) {
            pinch.a = -1;
            kvControlStop(&work->pinchControls[r], true);
            continue;
        }
        const KosuriPoint middle = midpoint(a, b);
        pinch.x = middle.x;
        pinch.y = middle.y;
        // Claims both fingers before the pairing loop below, which would otherwise start a second
        // pinch with them.
        work->fingerStates[pinch.a] = work->fingerStates[pinch.b] = 1;
        VxKosuriRub(work, kKosuriPinch, middle);
        if (!extremeMode(work)) {
            work->pinchControls[r].position[0] = middle.x;
            work->pinchControls[r].position[1] = middle.y;
        }
    }
    // Pairs two fingers in state 0 that are close enough. A possible tap has state 3, so a pinch
    // starts once both fingers have moved or stayed too long to be taps.
    for (std::int32_t g = 0; g < kKosuriFingers && !extremeMode(work); ++g) {
        KosuriPoint a{};
        if (work->fingerStates[g] != 0 || !kosuriFingerPoint(work, g, &a))
            continue;
        for (std::int32_t j = 0; j < kKosuriFingers; ++j) {
            KosuriPoint b{};
            if (j == g || work->fingerStates[j] != 0 || !kosuriFingerPoint(work, j, &b) || distance(a, b) >= kPinchLimit)
                continue;
            const KosuriPoint middle = midpoint(a, b);
            VxKosuriRub(work, kKosuriPinch, middle);
            work->fingerStates[g] = work->fingerStates[j] = 1;
            if (!extremeMode(work)) {
                // Start and current position both begin at the middle, so the pull starts at zero.
                // With no free record the pair has still scored but gets no mark or brush.
                for (std::int32_t r = 0; r < kKosuriPinches; ++r) {
                    KosuriPinchRecord& pinch = work->pinches[r];
                    if (pinch.a >= 0)
                        continue;
                    pinch = {g, j, middle.x, middle.y, middle.x, middle.y};
                    VxKosuriStartEffectAt(work, middle, kKosuriPinchMark, &work->pinchControls[r]);
                    break;
                }
            }
            break;
        }
    }
    // Pulls the picture from where the pinch began towards where it is now: a middle that moved
    // from (800, 1000) to (830, 990) gives force (30, -10) at (800, 1000).
    for (const KosuriPinchRecord& pinch : work->pinches)
        if (pinch.a >= 0)
            kosuriBrush(work, pinch.a, pinch.x - pinch.startX, pinch.y - pinch.startY, pinch.startX, pinch.startY,
                        kKosuriBrushSize);
}

// ---- strokes --------------------------------------------------------------------------------------

void VxKosuriStrokes(VxKosuriWork* record)
{
    // Runs last and takes the fingers that taps and pinches left at state 0. A moving one scores
    // as a stroke, and one stroke at a time is held as a lasting push on the picture.
    VxKosuriWork* work = record;
    for (std::int32_t finger = 0; finger < kKosuriFingers; ++finger) {
        KvLoaderControl& trail = work->trailControls[finger];
        KosuriPoint point{};
        const bool touching = kosuriFingerPoint(work, finger, &point);
        // NOLINTNEXTLINE(bugprone-branch-clone): a finger already counted stops its trail before the touch is looked at, as one not touching does
        if (work->fingerStates[finger] != 0) {
            kvControlStop(&trail, true);
        } else if (touching) {
            // The trail is started once and then moved through its position, since starting it on
            // every frame would restart the effect.
            if (!kvControlIsPlaying(&trail) && !extremeMode(work))
                VxKosuriStartEffectAt(work, point, kKosuriTrail, &trail);
            trail.position[0] = point.x;
            trail.position[1] = point.y;
            float dx = 0.0f, dy = 0.0f;
            if (kosuriFingerMovement(work, finger, &dx, &dy) > kStrokeMove) {
                VxKosuriRub(work, kKosuriStroke, point);
                work->fingerStates[finger] = 2;
                // A new stroke is recorded once the hold of the last one has run out. Both times
                // are seconds turned into microseconds, so a hold of 0.6 becomes 600000.
                if (work->strokeHoldUs <= 0) {
                    work->strokeHoldUs = static_cast<std::int64_t>(work->strokeHold * 1000000.0f);
                    work->durationUs = static_cast<std::int64_t>(work->duration * 1000000.0f);
                    work->stroke = {dx, dy, point.x, point.y, finger};
                }
            }
        } else {
            kvControlStop(&trail, true);
        }
        // A zero force clears what an earlier frame left in this finger's brush layer, which would
        // otherwise go on pushing.
        if (work->fingerStates[finger] == 0)
            kosuriBrush(work, finger, 0.0f, 0.0f, point.x, point.y, kKosuriBrushSize);
    }
    // The recorded stroke keeps pushing while both timers run, even after the finger has lifted,
    // so this must follow the loop that clears the layers. The force is the movement turned by a
    // quarter and enlarged: (5, 0) becomes (0, 500).
    if (work->strokeHoldUs > 0 && work->durationUs > 0) {
        const KosuriStrokeRecord& s = work->stroke;
        kosuriBrush(work, s.finger, -s.dy * 100.0f, s.dx * 100.0f, s.x, s.y, kKosuriBrushSize);
        if (s.finger >= 0 && s.finger < kKosuriFingers)
            work->fingerStates[s.finger] = 2;
    }
    // Written on every normal frame, which also takes back the extreme values once extreme mode is
    // over.
    kosuriSetMaterials(work, work->normalMaterial);
}

// ---- extreme rubbing ----------------------------------------------------------------------------

void VxKosuriExtremeRub(VxKosuriWork* record)
{
    // Follows the finger that moved furthest this frame and drives brush layer 0 with it. Regions
    // and rules play no part here; the length rubbed is added up for VxKosuriExtremeEnd.
    VxKosuriWork* work = record;
    std::int32_t chosen = -1;
    // Starting below zero lets a finger at rest be chosen too, so the brush keeps a real position.
    float longest = -1.0f, chosenX = 0.0f, chosenY = 0.0f;
    KosuriPoint chosenPoint{};
    for (std::int32_t finger = 0; finger < kKosuriFingers; ++finger) {
        KosuriPoint point{};
        if (!kosuriFingerPoint(work, finger, &point))
            continue;
        work->fingerStates[finger] = 2;
        float dx = 0.0f, dy = 0.0f;
        const float moved = kosuriFingerMovement(work, finger, &dx, &dy);
        if (moved > longest) {
            longest = moved;
            chosen = finger;
            chosenX = dx;
            chosenY = dy;
            chosenPoint = point;
        }
    }
    if (chosen >= 0 && longest > kExtremeMove) {
        kosuriBrush(work, 0, -chosenY * 1000.0f, chosenX * 1000.0f, chosenPoint.x, chosenPoint.y,
                    kKosuriExtremeBrushSize);
        // Sums the movement in picture units, which VxKosuriExtremeEnd turns into bonus points.
        work->extremeScore += longest;
        if (work->markCooldownUs <= 0) {
            work->markCooldownUs = kKosuriMarkCooldownUs;
            work->extremeControl.scale[0] = work->extremeControl.scale[1] = work->extremeControl.scale[2] = 1.0f;
            VxKosuriStartEffectAt(work, chosenPoint, kKosuriExtremeMark, &work->extremeControl);
            // A new shake waits until the last has died away, so steady rubbing does not hold it
            // at full strength.
            if (work->shake <= 0.001f)
                work->shake = 1.0f;
            kosuriReaction(work);
        }
        VxKosuriPlayVoice(work, 0, 27);
    } else {
        // Clears the force of the last rub, which would otherwise keep acting on the layer.
        kosuriBrush(work, 0, 0.0f, 0.0f, chosenPoint.x, chosenPoint.y, kKosuriExtremeBrushSize);
        kvControlStop(&work->extremeControl, true);
    }
    kosuriSetMaterials(work, work->extremeMaterial);
}

// ---- zoom -----------------------------------------------------------------------------------------

void VxKosuriNextZoom(VxKosuriWork* record)
{
    // The index starts at 3, so the first call, made while loading, wraps to 0 and scale 1.0.
    record->zoomIndex = (record->zoomIndex + 1) % 4;
    VxKosuriApplyZoom(record);
}

// Shows the one button that belongs to the current zoom step, hides the other three and passes the
// scale to the view. Buttons and scales share the index, so both tables must keep the same order.
void VxKosuriApplyZoom(VxKosuriWork* record)
{
    static constexpr const char* kButtons[4] = {"Zoom2", "Zoom3", "Zoom4", "Zoom1"};
    static constexpr float kScales[4] = {1.0f, 0.8f, 0.6f, 0.42f};
    const std::int32_t index = std::clamp(record->zoomIndex, 0, 3);
    for (std::int32_t n = 0; n < 4; ++n) {
        TiPart* button = tiFindLayoutPart(record->layout, kButtons[n]);
        if (n == index)
            tiShowPart(button);
        else
            tiHidePart(button);
    }
    VxZoomViewSetScale(&record->view, kScales[index]);
}
