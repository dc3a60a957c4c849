/*
 * Gives joint objects their ready-made behaviours: modifiers that rewrite a joint's position,
 * rotation or other value, and drawables that paint sprites, ribbons, models, layouts and nested
 * animations or set a camera. An attach function checks its arguments, fills a small record and
 * copies it into a kind slot together with a callback, which later gets that slot back and keeps
 * its state there. Modifiers return 1 when they have finished or lost their object and 0 to go on;
 * drawables switch on a command number, with the draw state passed as a pointer in the first
 * message argument. The 2D camera writes its view into the shared file header, where the screen
 * drawables of the same file read it, so drawing order matters.
 */
#include "SystemLayer/highend/mgs/KvKinds.h"

#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/mgs/JsMath.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvTime.h"
#include "SystemLayer/highend/loader/UploadLayout.h"
#include "SystemLayer/highend/mgs/Mgp2.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiBlock.h"

namespace {

constexpr float kPi = 3.14159f;
// Sizes the edge array inside the Trail record, 24 bytes a segment and so 768 bytes at 32. Raising
// it enlarges the record, which still has to fit in a slot's data.
constexpr int kTrailSegments = 32;

// Views a slot's raw bytes as the record its callback expects. Nothing in the slot tells which
// record type it holds, so the type asked for must match the callback that was attached.
template <typename Record>
Record* recordOf(KindSlot* slot)
{
    // Records are stored by plain assignment into the slot bytes and no destructor is run here,
    // hence no members that own memory. A record that outgrows the slot stops the build.
    static_assert(sizeof(Record) <= sizeof slot->data && std::is_trivially_copyable_v<Record>);
    return reinterpret_cast<Record*>(slot->data);
}

// The step of a modifier's clock.
float clockStep(bool fixedRate) { return fixedRate ? 1.0f : kvGetTimeStep().current; }

// A fixed-rate object advances by exactly 1 an update instead of by the current time step. An
// object that does not exist counts as not fixed.
bool objectFixedRate(int object)
{
    const JointObject* o = jsGetObject(object);
    return o && o->fixedRate != 0;
}

// Creates a kind slot and fills its record; -1 when it cannot be made.
template <typename Record>
int attach(int object, int joint, int slot, std::int32_t slotClass, JsCallback callback, const Record& record)
{
    // This is the one check of object and joint that most attach functions rely on. Those that
    // index the joints array themselves have to test the index before they get here.
    if (!jsObjectInUse(object) || joint < 0 || joint > 7)
        return -1;
    // The object number goes in twice: first as the place of the slot, last as the owner argument.
    // The record is copied in only after the slot exists, so a failure leaves nothing half filled.
    int s = jsCreateKindSlot(object, joint, slot, slotClass, callback, object);
    if (s < 0)
        return -1;
    *recordOf<Record>(jsGetKindSlot(s)) = record;
    return s;
}

// The result is cleared first, so a component the getter does not write reads as 0 rather than as
// stack contents.
void readValue(const Joint* joint, int type, float out[3])
{
    out[0] = out[1] = out[2] = 0.0f;
    jsGetJointValue(joint, type, out);
}

// ---- modifiers ------------------------------------------------------------------------------

struct Tween {
    std::int32_t type;
    // Selects the curve in kvEase; a number it does not know gives a straight line.
    std::int32_t easing;
    float start[3];
    float target[3];
    float frames;
    // Counts up from 0 in steps; the tween is finished once it reaches `frames`.
    float clock;
    // Extra height at the middle of the way, added to the second component only.
    float arc;
    std::int32_t fixedRate;
};

// Advances the clock first, so the first update already shows one step of progress. With start 0,
// target 10, 20 frames and no easing, clock 5 gives f = 0.25 and the value 2.5. Returns 1 on the
// update that writes the target, 0 before.
int tweenUpdate(int, KindSlot* slot, float*, Joint* joint)
{
    Tween& t = *recordOf<Tween>(slot);
    t.clock += clockStep(t.fixedRate != 0);
    const bool done = t.clock >= t.frames;
    const float f = done ? 1.0f : t.clock / t.frames;
    const float e = kvEase(t.easing, f);
    float now[3];
    readValue(joint, t.type, now);
    float out[3];
    // A kept component gets back the value just read, so other code may go on changing it during
    // the tween. On the last update the target is written as it is, which avoids a rounding
    // remainder from the interpolation.
    for (int k = 0; k < 3; ++k)
        out[k] = t.target[k] >= kKvKeepComponent ? now[k] : (done ? t.target[k] : t.start[k] + (t.target[k] - t.start[k]) * e);
    // The arc follows the plain fraction f, not the eased one: it adds the full height at f = 0.5
    // and practically nothing at both ends. A kept second component gets no arc, since the sum
    // would build up from update to update.
    if (t.arc != 0.0f && t.target[1] < kKvKeepComponent)
        out[1] += std::sin(f * kPi) * t.arc;
    jsSetJointValue(joint, t.type, out[0], out[1], out[2]);
    return done ? 1 : 0;
}

// Swings or sweeps a value between two points without end. The values are absolute, so whatever
// else wrote this joint value is replaced on each update.
struct Oscillator {
    std::int32_t type;
    std::int32_t shape;
    float start[3];
    float end[3];
    float period;
    float clock;
    std::int32_t fixedRate;
};

int oscillatorUpdate(int, KindSlot* slot, float*, Joint* joint)
{
    Oscillator& o = *recordOf<Oscillator>(slot);
    o.clock += clockStep(o.fixedRate != 0);
    // The wrap drops the overshoot instead of carrying it over, so each cycle begins exactly at 0.
    // It also keeps f below 1.
    if (o.clock >= o.period)
        o.clock = 0.0f;
    const float f = o.clock / o.period;
    // Shape 0 is a cosine that begins at the end value: f = 0 gives 1 (end), f = 0.5 gives about 0
    // (start), then it returns. Other shapes run straight from start to end and jump back.
    const float shaped = o.shape == 0 ? (std::cos(f * 6.28f) + 1.0f) / 2.0f : f;
    float out[3];
    for (int k = 0; k < 3; ++k)
        out[k] = o.start[k] * (1.0f - shaped) + o.end[k] * shaped;
    jsSetJointValue(joint, o.type, out[0], out[1], out[2]);
    return 0;
}

// Adds a velocity to the joint's present value, so it combines with what was there before. The
// velocity itself ramps from start to end over `frames` and then stays at the end value.
struct Velocity {
    std::int32_t type;
    float start[3];
    float end[3];
    float frames;
    float clock;
    std::int32_t fixedRate;
};

int velocityUpdate(int, KindSlot* slot, float*, Joint* joint)
{
    Velocity& v = *recordOf<Velocity>(slot);
    const float step = clockStep(v.fixedRate != 0);
    float now[3];
    readValue(joint, v.type, now);
    for (int k = 0; k < 3; ++k) {
        // The comparison also protects the division: with frames at 0 or below, the clock's
        // starting 0 is not less and the end velocity applies at once. From 0 to 4 over 8 frames,
        // clock 2 gives a velocity of 1 a frame.
        float velocity = v.clock < v.frames ? v.start[k] + (v.end[k] - v.start[k]) * (v.clock / v.frames) : v.end[k];
        now[k] += velocity * step;
    }
    v.clock += step;
    jsSetJointValue(joint, v.type, now[0], now[1], now[2]);
    return 0;
}

// Turns one joint towards the direction in which another joint travels through the world. `joint`
// is the one whose movement is watched, `tracked` the one whose rotation is changed; they may be
// the same.
struct FaceMotion {
    std::int32_t object;
    std::int32_t joint;
    std::int32_t mode;
    std::int32_t tracked;
    float factor;
    float last[3];
    float yaw, pitch;
    std::int32_t recorded;
};

int faceMotionUpdate(int, KindSlot* slot, float*, Joint*)
{
    FaceMotion& m = *recordOf<FaceMotion>(slot);
    JointObject* o = jsGetObject(m.object);
    float p[3];
    if (!o || !jsGetWorldPosition(m.object, m.joint, p))
        return 1;
    const float d[3] = {p[0] - m.last[0], p[1] - m.last[1], p[2] - m.last[2]};
    // The first update has no earlier position to compare with, so it only stores one. The
    // distance to the zeroed `last` is not used.
    if (!m.recorded) {
        std::memcpy(m.last, p, sizeof p);
        m.recorded = 1;
    } else if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) > 0.05f) {
        // The half turn makes the joint's negative z side lead, the same forward direction
        // ForwardMotion uses. Moving straight along negative z gives half a turn from atan2 plus
        // this half turn, a full turn and so yaw 0.
        m.yaw = std::atan2(d[0], d[2]) + kPi;
        if (m.mode == 1)
            m.pitch = std::atan2(d[1], std::sqrt(d[0] * d[0] + d[2] * d[2]));
        // The reference point moves on only after more than 0.05 units of travel. Slow movement
        // therefore adds up until it gives a usable direction, and jitter below that distance does
        // not turn the joint.
        std::memcpy(m.last, p, sizeof p);
    }
    Joint& tracked = o->joints[m.tracked];
    float r[3];
    readValue(&tracked, kJsRotation, r);
    // Covers the share `factor` of the remaining angle on each update: 1 radian to go at factor
    // 0.25 moves 0.25 and leaves 0.75. The difference is normalised before it is scaled, so a
    // stored yaw beyond a full turn does no harm.
    r[1] = mgsAngleNormalize(r[1] + mgsAngleNormalize(m.yaw - r[1]) * m.factor);
    if (m.mode == 1)
        r[0] = mgsAngleNormalize(r[0] + mgsAngleNormalize(m.pitch - r[0]) * m.factor);
    jsSetJointValue(&tracked, kJsRotation, r[0], r[1], r[2]);
    return 0;
}

struct CameraAngles {
    std::int32_t unused;
};

// Overwrites the joint's rotation with the camera's angles on each update, which keeps flat things
// on the joint turned the way the camera is. It needs no state and does not end by itself.
int cameraAnglesUpdate(int, KindSlot*, float*, Joint* joint)
{
    const float* angles = jsGetCameraAngles();
    jsSetJointValue(joint, kJsRotation, angles[0], angles[1], angles[2]);
    return 0;
}

// Moves a joint along the direction that the rotation of joint `source` gives. The two joints are
// separate, so the steering joint need not be the one that moves.
struct ForwardMotion {
    std::int32_t object;
    std::int32_t source;
    float startSpeed, endSpeed;
    float frames;
    float clock;
    std::int32_t fixedRate;
};

int forwardMotionUpdate(int, KindSlot* slot, float*, Joint* joint)
{
    ForwardMotion& f = *recordOf<ForwardMotion>(slot);
    const JointObject* o = jsGetObject(f.object);
    if (!o)
        return 1;
    const float step = clockStep(f.fixedRate != 0);
    const float speed = f.clock < f.frames ? f.startSpeed + (f.endSpeed - f.startSpeed) * (f.clock / f.frames)
                                           : f.endSpeed;
    f.clock += step;
    const float* r = o->joints[f.source].rotation;
    float turn[16], t[16];
    // The turns are combined in the order Y, X, Z, as the 3D camera does for its shake. The
    // product is written back over its own left operand, so multiply has to allow that.
    jsmath::rotationY(turn, r[1]);
    jsmath::rotationX(t, r[0]);
    jsmath::multiply(turn, turn, t);
    jsmath::rotationZ(t, r[2]);
    jsmath::multiply(turn, turn, t);
    // A direction: the matrix's translation is zero.
    const float forward[3] = {0.0f, 0.0f, -speed};
    float v[3];
    jsmath::transformPoint(turn, forward, v);
    float p[3];
    readValue(joint, kJsPosition, p);
    jsSetJointValue(joint, kJsPosition, p[0] + v[0], p[1] + v[1], p[2] + v[2]);
    return 0;
}

// Turns a joint towards a fixed world point at a limited rate. The object and joint numbers say
// where the distance is measured from; mode 1 adds pitch to the yaw.
struct TurnToPoint {
    std::int32_t object;
    std::int32_t joint;
    float speed; // radians a frame
    float point[3];
    std::int32_t mode;
};

// Steps from one angle to another by at most `limit`, which must not be negative. From 0 to 1 with
// limit 0.1 the result is 0.1; to 0.05 it is 0.05, so the target is not overshot.
float turnTowards(float current, float target, float limit)
{
    float difference = mgsAngleNormalize(target - current);
    if (difference > limit)
        difference = limit;
    else if (difference < -limit)
        difference = -limit;
    return mgsAngleNormalize(current + difference);
}

int turnToPointUpdate(int, KindSlot* slot, float*, Joint* joint)
{
    TurnToPoint& t = *recordOf<TurnToPoint>(slot);
    float p[3];
    if (!jsGetWorldPosition(t.object, t.joint, p))
        return 1;
    const float d[3] = {t.point[0] - p[0], t.point[1] - p[1], t.point[2] - p[2]};
    // At this distance the direction is close to meaningless and the joint would spin, so the
    // rotation is left alone. The modifier stays attached and resumes if the joint moves away.
    if (std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) <= 0.03f)
        return 0;
    float r[3];
    readValue(joint, kJsRotation, r);
    // There is no half turn here, unlike in faceMotionUpdate: a point straight ahead on positive z
    // gives yaw 0. The pitch below has its sign reversed to match.
    r[1] = turnTowards(r[1], std::atan2(d[0], d[2]), t.speed);
    if (t.mode == 1)
        r[0] = turnTowards(r[0], -std::atan2(d[1], std::sqrt(d[0] * d[0] + d[2] * d[2])), t.speed);
    jsSetJointValue(joint, kJsRotation, r[0], r[1], r[2]);
    return 0;
}

// ---- drawables ------------------------------------------------------------------------------

const JsDrawState& stateOf(std::intptr_t a) { return *reinterpret_cast<const JsDrawState*>(a); }

// Takes colour and alpha from the joint's draw state, so what a callback draws is tinted and faded
// with its joint. The fourth coordinate is fixed at 1.
GptVertex vertexAt(const float p[3], const JsDrawState& state, float u, float v)
{
    return {p[0], p[1], p[2], 1.0f, state.colour[0], state.colour[1], state.colour[2], state.alpha, u, v};
}

struct Sprite {
    KvSpriteParams params;
};

int spriteCallback(int object, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    if (command != kJsCommandDraw)
        return 0;
    const KvSpriteParams& s = recordOf<Sprite>(slot)->params;
    // A null texture is allowed and draws plain colour. A texture that is set but not yet drawable
    // skips the sprite instead of showing an untextured rectangle.
    if (s.texture && !gptTextureIsDrawable(s.texture))
        return 0;
    const JsDrawState& state = stateOf(a);
    // The u, v, w and h of a sprite are in texels: in a texture 256 wide, u 64 and w 128 give 0.25
    // to 0.75. Without a texture the sprite's own size is the divisor, and a size of 0 yields 0.
    const float sizeU = s.texture ? static_cast<float>(s.texture->low.width) : s.width;
    const float sizeV = s.texture ? static_cast<float>(s.texture->low.height) : s.height;
    const float u0 = sizeU != 0 ? s.u / sizeU : 0.0f, u1 = sizeU != 0 ? (s.u + s.w) / sizeU : 0.0f;
    const float v0 = sizeV != 0 ? s.v / sizeV : 0.0f, v1 = sizeV != 0 ? (s.v + s.h) / sizeV : 0.0f;
    // The corners go round the rectangle, as the fan needs: its two triangles share the diagonal
    // from the first to the third corner.
    const float corners[4][3] = {
        {s.x, s.y, 0}, {s.x + s.width, s.y, 0}, {s.x + s.width, s.y + s.height, 0}, {s.x, s.y + s.height, 0}};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    GptVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        float world[3], screen[3];
        jsmath::transformPoint(state.matrix, corners[i], world);
        kvMapToScreen(object, world, screen);
        vertices[i] = vertexAt(screen, state, us[i], vs[i]);
    }
    // These defaults count only when the joint's flags are negative. The vertices are already in
    // screen coordinates, so the world matrix must be reset before the draw or they would be
    // transformed again.
    kvApplyRenderFlags(state.renderFlags, 0, 0, 0, 2);
    gptResetWorldMatrix();
    gptDrawPrim(kGptTriangleFan, vertices, 2, s.texture);
    return 0;
}

// A square of side 1 centred on the joint, so the joint's scale sets its size. Unlike a sprite's,
// its texture rectangle is already in fractions of the texture.
struct Quad {
    GptTexture* texture;
    float u, v, w, h;
};

int quadCallback(int, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    if (command != kJsCommandDraw)
        return 0;
    const Quad& q = *recordOf<Quad>(slot);
    if (q.texture && !gptTextureIsDrawable(q.texture))
        return 0;
    const JsDrawState& state = stateOf(a);
    const float corners[4][3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    const float us[4] = {q.u, q.u + q.w, q.u + q.w, q.u}, vs[4] = {q.v, q.v, q.v + q.h, q.v + q.h};
    GptVertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        float world[3];
        jsmath::transformPoint(state.matrix, corners[i], world);
        vertices[i] = vertexAt(world, state, us[i], vs[i]);
    }
    kvApplyRenderFlags(state.renderFlags, 4, 1, 0, 0);
    gptResetWorldMatrix();
    gptDrawPrim(kGptTriangleFan, vertices, 2, q.texture);
    return 0;
}

// A ribbon swept by a line between two points fixed to a joint. edges[0] is the line's present
// place; each later edge chases the one before it and so lags further behind.
struct Trail {
    GptTexture* texture;
    std::int32_t object;
    std::int32_t joint;
    std::int32_t segments;
    float follow;
    float start[3];
    float end[3];
    std::int32_t fixedRate;
    std::int32_t renderFlags; // the attach's; the joint's flags are what the draw receives
    float edges[kTrailSegments][2][3];
};

void trailEdge(const Trail& t, const float* matrix, float out[2][3])
{
    jsmath::transformPoint(matrix, t.start, out[0]);
    jsmath::transformPoint(matrix, t.end, out[1]);
}

int trailCallback(int, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    Trail& t = *recordOf<Trail>(slot);
    switch (command) {
    case kJsCommandStart: {
        float matrix[16];
        if (!jsGetWorldMatrix(t.object, t.joint, matrix))
            jsmath::identity(matrix);
        // All edges begin at the present place of the line. Left at zero, the ribbon would first
        // stretch in from the world's origin.
        for (int i = 0; i < t.segments; ++i)
            trailEdge(t, matrix, t.edges[i]);
        return 0;
    }
    case kJsCommandPrepare: {
        // The share of the gap closed in one update: 4 follow frames and a step of 1 give 0.25. It
        // is capped at 1, since more would throw an edge past the one it follows.
        const float share = clockStep(t.fixedRate != 0) / t.follow;
        const float f = share > 1.0f ? 1.0f : share;
        trailEdge(t, stateOf(a).matrix, t.edges[0]);
        // Runs from front to back, so an edge follows the position its predecessor has just taken.
        // At a share of 1 the whole ribbon therefore collapses onto edges[0] within one update.
        for (int i = 1; i < t.segments; ++i)
            for (int e = 0; e < 2; ++e)
                for (int c = 0; c < 3; ++c)
                    t.edges[i][e][c] += (t.edges[i - 1][e][c] - t.edges[i][e][c]) * f;
        return 0;
    }
    case kJsCommandDraw: {
        if (t.texture && !gptTextureIsDrawable(t.texture))
            return 0;
        const JsDrawState& state = stateOf(a);
        kvApplyRenderFlags(state.renderFlags, 2, 0, 3, 2);
        gptResetWorldMatrix();
        const float n = static_cast<float>(t.segments);
        // Neighbouring edges form one quad, so n segments give n - 1 quads and a single segment
        // draws nothing. With 4 segments, u ends at 0.75 because it is divided by n.
        for (int i = 0; i + 1 < t.segments; ++i) {
            const float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
            GptVertex v[4] = {vertexAt(t.edges[i][0], state, u0, 0.0f), vertexAt(t.edges[i + 1][0], state, u1, 0.0f),
                              vertexAt(t.edges[i + 1][1], state, u1, 1.0f), vertexAt(t.edges[i][1], state, u0, 1.0f)};
            gptDrawPrim(kGptTriangleFan, v, 2, t.texture);
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Plays a whole KV file under a joint. The control lives inside the slot and the started objects
// are tied to its address, so they have to be released before the slot is reused.
struct NestedKv {
    KvControl control;
    KvFile* file;
    JsOwner owner;
    std::int32_t object;
};

// Messages carry a float as its bit pattern.
float messageFloat(std::intptr_t value)
{
    // Narrowing to 32 bits first drops any sign extension of the wider argument. The pattern
    // 0x3F800000 comes out as 1.0.
    const auto bits = static_cast<std::uint32_t>(value);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int nestedCallback(int, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    NestedKv& n = *recordOf<NestedKv>(slot);
    switch (command) {
    case kJsCommandStart:
        kvControlReset(&n.control);
        // A null name starts the records that carry the start flag. The hosting object's number is
        // passed as the source.
        kvStartData(0, n.file, n.owner, nullptr, &n.control, nullptr, n.object);
        return 0;
    case kJsCommandPrepare: {
        // The hook runs before the joint's values are copied, so whatever it writes to the matrix,
        // colour, alpha or texture offset is overwritten just below.
        if (n.control.prepare)
            n.control.prepare(&n.control, n.control.prepareData);
        const JsDrawState& state = stateOf(a);
        kvControlSetMatrix(&n.control, state.matrix);
        std::memcpy(n.control.colour, state.colour, sizeof state.colour);
        n.control.alpha = state.alpha;
        std::memcpy(n.control.textureOffset, state.textureOffset, sizeof state.textureOffset);
        // A negative first object means that the control has none left. The nested animation is
        // then over and 1 is returned.
        return n.control.firstObject < 0 ? 1 : 0;
    }
    case kKvMessage3:
        n.control.speed = messageFloat(a);
        return 0;
    case kJsCommandRelease:
        jsReleaseControlObjects(&n.control);
        return 0;
    default:
        return 0;
    }
}

struct Camera {
    std::int32_t object;
};

// Sets the 3D camera as an orbit: the joint's world position is the point looked at, the world
// rotation gives the angles, and the distance is a product of tracks.
int camera3DCallback(int, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    if (command != kJsCommandDraw)
        return 0;
    const Camera& c = *recordOf<Camera>(slot);
    const JointObject* o = jsGetObject(c.object);
    const JsDrawState& state = stateOf(a);
    float rotation[3] = {0, 0, 0};
    jsGetWorldRotation(c.object, 7, rotation);
    // The distance: the scale track's z rides in colour b, which the draw
    // state clamps to 0..1, so it is accumulated here unclamped.
    float colourB = 1.0f, scaleZ = 1.0f;
    for (const Joint& joint : o->joints) {
        colourB *= joint.colour[2];
        scaleZ *= joint.scale[2];
    }
    // The control's rotation and z scale are added by hand here. Scaling a control by 2 therefore
    // doubles the camera distance, just as doubling a joint's z scale does.
    if (o->control) {
        for (int k = 0; k < 3; ++k)
            rotation[k] += o->control->rotation[k];
        scaleZ *= o->control->scale[2];
    }
    float shake[3], turned[3] = {0, 0, 0};
    // The shake is given in the camera's own axes, so it is turned by the camera's rotation before
    // it is added to the world position. Without a shake `turned` stays zero.
    if (kvShakeOffset(0, shake)) {
        float turn[16], t[16];
        jsmath::rotationY(turn, rotation[1]);
        jsmath::rotationX(t, rotation[0]);
        jsmath::multiply(turn, turn, t);
        jsmath::rotationZ(t, rotation[2]);
        jsmath::multiply(turn, turn, t);
        jsmath::transformPoint(turn, shake, turned);
    }
    gptSetCameraOrbit(state.matrix[12] + turned[0], state.matrix[13] + turned[1], state.matrix[14] + turned[2],
                      rotation[0], rotation[1], rotation[2], colourB * scaleZ, 0.0f);
    return 0;
}

// Builds the file's 2D view from the camera joint. Objects of the file drawn before this callback
// in a frame still use the view left from the earlier draw.
int camera2DCallback(int, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    if (command != kJsCommandDraw)
        return 0;
    const Camera& c = *recordOf<Camera>(slot);
    const JointObject* o = jsGetObject(c.object);
    auto* file = static_cast<KvFile*>(o->kvFile);
    if (!file)
        return 0;
    const JsDrawState& state = stateOf(a);
    float rotation[3] = {0, 0, 0}, scale[3] = {1, 1, 1}, shake[3];
    jsGetWorldRotation(c.object, 7, rotation);
    jsGetWorldScale(c.object, 7, scale);
    kvShakeOffset(1, shake);
    float m[16], t[16];
    jsmath::rotationZ(m, rotation[2]);
    jsmath::scale(t, scale[0], scale[1], scale[2]);
    jsmath::multiply(m, m, t);
    // The position is negated because the world moves against the camera: with the camera at x =
    // 100 and no shake, a point at 100 lands at 0, the screen centre. The translation is the
    // right-hand factor, so it acts before scale and rotation.
    jsmath::translation(t, -(state.matrix[12] + shake[0]), -(state.matrix[13] + shake[1]), -(state.matrix[14] + shake[2]));
    jsmath::multiply(file->viewMatrix, m, t);
    return 0;
}

// The draw record keeps the model's animation time between updates, so it has to stay in the slot
// and not be rebuilt for each draw.
struct Mgp2Model {
    Mgp2Draw draw;
    std::int32_t object;
    std::int32_t screen;
    std::int32_t group; // message 2: not read by models
};

int mgp2Callback(int object, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    Mgp2Model& m = *recordOf<Mgp2Model>(slot);
    switch (command) {
    case kJsCommandDraw: {
        const JsDrawState& state = stateOf(a);
        mgp2SetTint(&m.draw, state.colour[0], state.colour[1], state.colour[2]);
        mgp2SetUVOffset(&m.draw, state.textureOffset[0], state.textureOffset[1]);
        mgp2SetAlpha(&m.draw, state.alpha);
        float matrix[16];
        std::memcpy(matrix, state.matrix, sizeof matrix);
        const JointObject* o = jsGetObject(object);
        const auto* file = o ? static_cast<const KvFile*>(o->kvFile) : nullptr;
        // Outside this case the joint's matrix is used unchanged, without scale or centring.
        // kvMapToScreen differs: there the run state governs only the view, and scale and centre
        // still apply.
        if (m.screen && o && o->runState == 1 && file) {
            // Into the screen: the file's view, its 2D scale, the centre.
            float t[16];
            jsmath::multiply(matrix, file->viewMatrix, matrix);
            jsmath::scale(t, file->scale[0], file->scale[1], 1.0f);
            jsmath::multiply(matrix, t, matrix);
            jsmath::translation(t, 960.0f, 540.0f, 0.0f);
            jsmath::multiply(matrix, t, matrix);
        }
        mgp2SetMatrix(&m.draw, matrix);
        mgp2SetFlags(&m.draw, kMgp2DrawScreen, m.screen != 0);
        mgp2Draw(&m.draw);
        // The draw record in the slot outlives this local matrix, so the matrix is taken out again
        // before the callback returns.
        mgp2SetMatrix(&m.draw, nullptr);
        return 0;
    }
    case kJsCommandUpdate:
        // The rate is looked up on each update here, whereas the modifiers keep the setting they
        // found when attached.
        mgp2AddTime(&m.draw, clockStep(objectFixedRate(m.object)));
        return 0;
    case kKvMessage2:
        m.group = static_cast<std::int32_t>(a);
        return 0;
    default:
        return 0;
    }
}

// A TI layout drawn part by part: message 2 selects the part (a definition
// index) whose subtree is drawn; -1 draws every top-level part.
struct Layout {
    const void* layout;
    std::int32_t object;
    std::int32_t group;
    std::int32_t usable; // the block passed its check at start
};

constexpr int kLayoutDepth = 16;

// Draws a part's own images, then its children on top of them. Positions add up down the tree: a
// part at 100, 50 with a child at 10, 5 puts the child's origin at 110, 55. The depth limit ends
// the recursion even if child links form a loop.
void drawLayoutPart(const TiBlock& block, std::uint32_t index, float baseX, float baseY, int depth, int object,
                    const JsDrawState& state)
{
    if (depth >= kLayoutDepth)
        return;
    const std::uint8_t* def = tiBlockDefinition(block.data, index);
    const float x = baseX + tiDefBaseX(def), y = baseY + tiDefBaseY(def);
    // Only the fraction of the scroll is kept: 2.25 becomes 0.25 and -0.25 becomes 0.75. The
    // coordinates thus stay small however long the scroll has run.
    const float uOffset = state.textureOffset[0] - std::floor(state.textureOffset[0]);
    const float vOffset = state.textureOffset[1] - std::floor(state.textureOffset[1]);
    for (std::int32_t i = 0; i < tiDefImageCount(def); ++i) {
        const std::uint8_t* image = tiBlockImage(block.data, tiDefFirstImage(def) + i);
        const std::int32_t t = tiImageTexture(image);
        // One image with a bad index or a texture that cannot be drawn yet is passed over; the
        // rest of the part still appears.
        if (t < 0 || static_cast<std::uint32_t>(t) >= block.textureCount || !gptTextureIsDrawable(block.textures[t]))
            continue;
        GptTexture* texture = block.textures[t];
        const float tw = static_cast<float>(texture->low.width), th = static_cast<float>(texture->low.height);
        GptVertex v[4];
        for (int c = 0; c < 4; ++c) {
            const float local[3] = {x + tiImageCorner(image, c, 0), y + tiImageCorner(image, c, 1), 0};
            float world[3], screen[3];
            jsmath::transformPoint(state.matrix, local, world);
            kvMapToScreen(object, world, screen);
            v[c] = vertexAt(screen, state, static_cast<float>(tiImageTexel(image, c, 0)) / tw + uOffset,
                            static_cast<float>(tiImageTexel(image, c, 1)) / th + vOffset);
        }
        // The state comes from the image itself, so the joint's render flags have no effect on
        // layouts. Blend 1 selects shader 2, blend 2 selects shader 3 and others select 0.
        const std::int32_t mode = tiImageBlend(image);
        gptSetDepthMode(0, 0);
        gptSetCullMode(0);
        gptSetPrimShader(mode == 1 ? 2 : mode == 2 ? 3 : 0);
        gptDrawPrim(kGptTriangleFan, v, 2, texture);
    }
    for (std::int32_t c = 0; c < tiDefChildCount(def); ++c)
        drawLayoutPart(block, static_cast<std::uint32_t>(tiDefFirstChild(def) + c), x, y, depth + 1, object, state);
}

// Looks the block up anew on each call instead of keeping its pointers in the slot. False means
// that there is no block to use, and callers then draw nothing. The const is removed because the
// start command shortens names in place.
bool layoutBlock(const Layout& l, TiBlock& block)
{
    UploadLayoutBlock upload;
    if (!uploadGetLayoutBlock(l.layout, &upload))
        return false;
    block = {const_cast<std::uint8_t*>(upload.data), upload.size, upload.textureCount, upload.textures};
    return true;
}

int layoutCallback(int object, KindSlot* slot, int command, std::intptr_t a, std::intptr_t)
{
    Layout& l = *recordOf<Layout>(slot);
    TiBlock block{};
    switch (command) {
    case kJsCommandStart:
        // Part names are cut at their first '.': the block is shared, as
        // layouts share it, and the cut is the same for every user.
        if (layoutBlock(l, block) && tiCheckBlock(block, "KV layout")) {
            l.usable = 1;
            for (std::uint32_t d = 0; d < tiBlockPartCount(block.data); ++d)
                if (char* dot = std::strchr(reinterpret_cast<char*>(tiBlockDefinition(block.data, d)), '.'))
                    *dot = 0;
        }
        return 0;
    case kKvMessage2:
        l.group = static_cast<std::int32_t>(a);
        return 0;
    case kJsCommandDraw: {
        const JsDrawState& state = stateOf(a);
        // The drawing code indexes the block without checks of its own on definitions and images,
        // so it may run only after the check at start has succeeded. Layouts at an alpha of 0.05
        // or less are skipped as invisible.
        if (!l.usable || state.alpha <= 0.05f || !layoutBlock(l, block))
            return 0;
        gptResetWorldMatrix();
        const std::uint32_t parts = tiBlockPartCount(block.data);
        // A selected part is drawn as if it were at the top: its own base counts, but not those of
        // its parents. An index past the last part draws nothing.
        if (l.group >= 0) {
            if (static_cast<std::uint32_t>(l.group) < parts)
                drawLayoutPart(block, static_cast<std::uint32_t>(l.group), 0, 0, 0, object, state);
            return 0;
        }
        // Parts with a parent are left out here because the recursion reaches them through that
        // parent; otherwise they would be drawn twice.
        for (std::uint32_t d = 0; d < parts; ++d)
            if (tiDefParent(tiBlockDefinition(block.data, d)) < 0)
                drawLayoutPart(block, d, 0, 0, 0, object, state);
        return 0;
    }
    default:
        return 0;
    }
}

} // namespace

// Shapes a fraction from 0 to 1 with quarter sine waves, leaving both ends in place to within
// rounding. At f = 0.5, ease in gives about 0.29 and ease out about 0.71.
float kvEase(std::int32_t easing, float f)
{
    auto in = [](float x) { return 1.0f - std::sin(x * 1.570795f + 1.570795f); };
    auto out = [](float x) { return std::sin(x * 1.570795f); };
    switch (easing) {
    case kKvEaseIn: return in(f);
    case kKvEaseOut: return out(f);
    // The two-part curves squeeze one wave into each half and meet at 0.5. For f = 0.25 ease
    // in-out gives half of in(0.5), about 0.15, and the out-in case below about 0.35.
    case kKvEaseInOut: return f < 0.5f ? 0.5f * in(f * 2.0f) : 0.5f + 0.5f * out(f * 2.0f - 1.0f);
    case kKvEaseOutIn: return f < 0.5f ? 0.5f * out(f * 2.0f) : 0.5f + 0.5f * in(f * 2.0f - 1.0f);
    default: return f;
    }
}

int kvAttachTween(int object, int joint, int type, std::int32_t easing, bool absolute, const float target[3],
                  float frames, float arc)
{
    JointObject* o = jsGetObject(object);
    // The joint is tested here although attach does so too, because its start value is read from
    // the array before attach runs. The type doubles as the slot number, so modifiers for the same
    // value of a joint compete for one slot.
    if (!o || type < kJsPosition || type > kJsTextureOffset || joint < 0 || joint > 7)
        return -1;
    Tween t{};
    t.type = type;
    t.easing = easing;
    readValue(&o->joints[joint], type, t.start);
    // Relative targets are turned into absolute ones now: start 5 and target 3 give 8. A kept
    // component must be recognised before the sum, which could otherwise move the marker value.
    for (int k = 0; k < 3; ++k)
        t.target[k] = target[k] >= kKvKeepComponent ? kKvKeptMarker : (absolute ? target[k] : t.start[k] + target[k]);
    // The update divides by `frames`, so zero and negative lengths become a single frame.
    t.frames = frames > 0.0f ? frames : 1.0f;
    t.arc = arc;
    t.fixedRate = o->fixedRate;
    return attach(object, joint, type, kJsSlotModifier, JsCallback(tweenUpdate), t);
}

int kvAttachOscillator(int object, int joint, int type, std::int32_t shape, const float start[3], const float end[3],
                       float period)
{
    if (type < kJsPosition || type > kJsTextureOffset)
        return -1;
    Oscillator o{};
    o.type = type;
    o.shape = shape;
    std::memcpy(o.start, start, sizeof o.start);
    std::memcpy(o.end, end, sizeof o.end);
    o.period = period > 0.0f ? period : 1.0f; // a period of 0 would divide by zero
    // Starting one frame early makes the first update of a fixed-rate object land on clock 0, the
    // exact beginning of the cycle.
    o.clock = -1.0f;
    o.fixedRate = objectFixedRate(object);
    return attach(object, joint, type, kJsSlotModifier, JsCallback(oscillatorUpdate), o);
}

int kvAttachVelocity(int object, int joint, int type, const float start[3], const float end[3], float frames)
{
    if (type < kJsPosition || type > kJsTextureOffset)
        return -1;
    Velocity v{};
    v.type = type;
    std::memcpy(v.start, start, sizeof v.start);
    std::memcpy(v.end, end, sizeof v.end);
    // Stored without a lower bound, because velocityUpdate compares before it divides. A length of
    // 0 means the end velocity from the start.
    v.frames = frames;
    v.fixedRate = objectFixedRate(object);
    return attach(object, joint, type, kJsSlotModifier, JsCallback(velocityUpdate), v);
}

int kvAttachFaceMotion(int object, int joint, std::int32_t mode, int trackedJoint, float factor)
{
    // attach checks only the joint that holds the slot, so the joint that will be turned has to be
    // checked here before it is used as an index.
    if (trackedJoint < 0 || trackedJoint > 7)
        return -1;
    FaceMotion m{};
    m.object = object;
    m.joint = joint;
    m.mode = mode;
    m.tracked = trackedJoint;
    m.factor = factor;
    // Starting from the joint's present angles makes the first corrections zero. The joint keeps
    // its pose until a movement has been measured.
    if (const JointObject* o = jsGetObject(object))
        m.yaw = o->joints[trackedJoint].rotation[1], m.pitch = o->joints[trackedJoint].rotation[0];
    return attach(object, joint, kJsRotation, kJsSlotModifier, JsCallback(faceMotionUpdate), m);
}

int kvAttachCameraAngles(int object, int joint)
{
    return attach(object, joint, kJsRotation, kJsSlotModifier, JsCallback(cameraAnglesUpdate), CameraAngles{});
}

int kvAttachForwardMotion(int object, int joint, int sourceJoint, float startSpeed, float endSpeed, float frames)
{
    // The update indexes the joints with this number unchecked, and attach sees only the joint
    // being moved.
    if (sourceJoint < 0 || sourceJoint > 7)
        return -1;
    ForwardMotion f{object, sourceJoint, startSpeed, endSpeed, frames, 0.0f, objectFixedRate(object)};
    return attach(object, joint, kJsPosition, kJsSlotModifier, JsCallback(forwardMotionUpdate), f);
}

int kvAttachTurnToPoint(int object, int joint, float speed, const float point[3], std::int32_t mode)
{
    // The speed arrives in degrees and is kept in radians: 90 becomes about 1.57.
    TurnToPoint t{object, joint, speed * kPi / 180.0f, {point[0], point[1], point[2]}, mode};
    return attach(object, joint, kJsRotation, kJsSlotModifier, JsCallback(turnToPointUpdate), t);
}

// Drawables take slot 0 of their joint, so two of them cannot share one joint. The slot class
// separates those placed in screen coordinates from those in the 3D world.
int kvAttachSprite(int object, int joint, const KvSpriteParams& params)
{
    return attach(object, joint, 0, kJsSlotDrawableScreen, JsCallback(spriteCallback), Sprite{params});
}

int kvAttachQuad(int object, int joint, GptTexture* texture, float u, float v, float w, float h)
{
    return attach(object, joint, 0, kJsSlotDrawable3D, JsCallback(quadCallback), Quad{texture, u, v, w, h});
}

int kvAttachTrail(int object, int joint, GptTexture* texture, float followFrames, int segments, const float start[3],
                  const float end[3], std::int32_t renderFlags)
{
    Trail t{};
    t.texture = texture;
    t.object = object;
    t.joint = joint;
    // Keeps the count within the fixed edge array and at least 1, since both the start and the
    // prepare commands write edges without a further check.
    t.segments = segments < 1 ? 1 : segments > kTrailSegments ? kTrailSegments : segments;
    t.follow = followFrames > 0.0f ? followFrames : 1.0f; // 0 frames would divide by zero
    std::memcpy(t.start, start, sizeof t.start);
    std::memcpy(t.end, end, sizeof t.end);
    t.fixedRate = objectFixedRate(object);
    t.renderFlags = renderFlags;
    int s = attach(object, joint, 0, kJsSlotDrawable3D, JsCallback(trailCallback), t);
    if (s >= 0) {
        // The draw receives flags from the joint, not from the trail's record, so they have to be
        // put there. This replaces flags set on the joint earlier.
        jsGetObject(object)->joints[joint].renderFlags = renderFlags;
        // The start command must run on the slot's copy, after attach has stored it; edges filled
        // in the local `t` would be lost.
        trailCallback(object, jsGetKindSlot(s), kJsCommandStart, 0, 0);
    }
    return s;
}

int kvAttachNestedKv(int object, int joint, KvFile* file, JsOwner owner)
{
    if (!file)
        return -1;
    NestedKv n{};
    n.file = file;
    n.owner = owner;
    n.object = object;
    int s = attach(object, joint, 0, kJsSlotDrawable3D, JsCallback(nestedCallback), n);
    // Objects are started only once the control has its final address in the slot. Starting them
    // on the local record would leave them tied to memory that goes away on return.
    if (s >= 0)
        nestedCallback(object, jsGetKindSlot(s), kJsCommandStart, 0, 0);
    return s;
}

// Gives access to the control of a nested animation on a joint, or null if there is none. The
// pointer leads into the slot, so it must not be kept beyond the slot's life.
KvControl* kvNestedControl(int object, int joint)
{
    const JointObject* o = jsGetObject(object);
    if (!o || o->state == 0 || joint < 0 || joint > 7)
        return nullptr;
    KindSlot* slot = jsGetKindSlot(o->joints[joint].slots[0]);
    // The callback is what identifies the record. Without this test another drawable's bytes would
    // be read as a control.
    if (!slot || slot->callback.kind != nestedCallback)
        return nullptr;
    return &recordOf<NestedKv>(slot)->control;
}

// Both cameras sit on joint 7, the last of the chain and the same joint whose world rotation their
// callbacks read.
int kvAttachCamera(int object, bool screen)
{
    return screen ? attach(object, 7, 0, kJsSlotDrawableScreen, JsCallback(camera2DCallback), Camera{object})
                  : attach(object, 7, 0, kJsSlotDrawable3D, JsCallback(camera3DCallback), Camera{object});
}

int kvAttachMgp2(int object, int joint, Mgp2Handle* model, bool screen)
{
    if (!model)
        return -1;
    Mgp2Model m{};
    mgp2InitDraw(&m.draw, model);
    m.object = object;
    m.screen = screen ? 1 : 0;
    return attach(object, joint, 0, screen ? kJsSlotDrawableScreen : kJsSlotDrawable3D, JsCallback(mgp2Callback), m);
}

int kvAttachLayout(int object, int joint, const void* layout)
{
    if (!layout)
        return -1;
    // Group -1 draws the whole layout, and `usable` stays 0 until the start command has checked
    // the block. A block that fails leaves the slot attached but invisible, and its number is
    // still returned.
    int s = attach(object, joint, 0, kJsSlotDrawableScreen, JsCallback(layoutCallback), Layout{layout, object, -1, 0});
    if (s >= 0)
        layoutCallback(object, jsGetKindSlot(s), kJsCommandStart, 0, 0);
    return s;
}

// Turns a position in authoring units, measured from the centre, into pixels of a 1920 by 1080
// screen. For a file made at width 1280 the scale is 1.5, so x = 100 without a view becomes 150 +
// 960 = 1110.
void kvMapToScreen(int object, const float in[3], float out[3])
{
    const JointObject* o = jsGetObject(object);
    const auto* file = o ? static_cast<const KvFile*>(o->kvFile) : nullptr;
    float p[3] = {in[0], in[1], in[2]};
    float sx = 1.0f, sy = 1.0f;
    if (file) {
        // The 2D camera's view applies only in this run state. In others the object ignores the
        // camera but is still scaled and centred; without a file only the centring is left.
        if (o->runState == 1)
            jsmath::transformPoint(file->viewMatrix, in, p);
        sx = file->scale[0];
        sy = file->scale[1];
    }
    out[0] = p[0] * sx + 960.0f;
    out[1] = p[1] * sy + 540.0f;
    out[2] = p[2];
}

// Sets depth, culling and shader for a draw. Negative flags mean that none were given and the
// caller's four defaults hold; otherwise all four come from the bits and the defaults are dropped.
void kvApplyRenderFlags(std::int32_t flags, std::int32_t depthFunction, std::int32_t depthWrite, std::int32_t cull,
                        std::int32_t shader)
{
    if (flags >= 0) {
        const auto bits = static_cast<std::uint32_t>(flags);
        // Flags of 0x20006 have bits 1, 2 and 17 set and give depth function 4, depth writing on,
        // no culling and shader 2. Flags of 0 are a real setting that turns all four to 0.
        depthFunction = (bits & (1u << 1)) ? 4 : 0;
        depthWrite = (bits >> 2) & 1;
        // If both bits of a pair are set, the lower one wins, here and for the shader.
        cull = (bits & (1u << 7)) ? 1 : (bits & (1u << 8)) ? 2 : 0;
        shader = (bits & (1u << 17)) ? 2 : (bits & (1u << 18)) ? 3 : 0;
    }
    gptSetDepthMode(depthFunction, depthWrite);
    gptSetCullMode(cull);
    gptSetPrimShader(shader);
}
