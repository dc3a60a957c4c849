// Model animation: binding, play, and the per-frame step down to the joint
// matrices.
#include "SystemLayer/graphics/Ism2Animation.h"

#include <cmath>
#include <cstring>
#include <new>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Ism2Runtime.h"

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// Releases only the two arrays the entry owns. The animation file it was filled from stays with
// the caller. Assigning a default entry afterwards leaves no freed pointer behind in the slot.
void freeBankEntry(Ism2RuntimeAnimationBank* entry)
{
    ism2Free(entry->groups);
    ism2Free(entry->envelopes);
    *entry = Ism2RuntimeAnimationBank{};
}

// Takes an entry out of play but keeps its binding: groups, envelopes, frame range and the
// fixed-frame setting stay as they are. Rewinding to startFrame matters because ism2AnimPlay sets
// the frame itself only in some of its branches, so a queued entry begins wherever this left it.
void resetEntry(Ism2RuntimeAnimationBank* entry)
{
    // Callers pass track pointers straight in, and either track may be empty.
    if (entry == nullptr)
        return;
    entry->flags = kIsm2PlayStopped;
    entry->weight = 0;
    entry->frame = entry->startFrame;
    entry->speed = 1;
    entry->timeFactor = 1;
    entry->loopMode = kIsm2LoopStopped;
    entry->direction = 1;
    entry->queued = nullptr;
}

// The two entries on the tracks.
Ism2RuntimeAnimationBank* trackEntry(const Ism2RuntimeAnimations* a, std::uint32_t track)
{
    return track == 0 ? a->current : track == 1 ? a->next : nullptr;
}

// Calls each for the entries on the tracks at this moment and skips empty tracks. Bound entries
// that are not on a track are not reached, so the setters built on this do not affect them.
template <class Each>
void forTracks(Ism2RuntimeModel* model, Each each)
{
    Ism2RuntimeAnimations* a = model != nullptr ? model->animations : nullptr;
    if (a == nullptr)
        return;
    for (std::uint32_t t = 0; t < kIsm2TrackCount; ++t)
        if (Ism2RuntimeAnimationBank* entry = trackEntry(a, t))
            each(entry);
}

// ---- the per-frame step -------------------------------------------------------------------

void advanceBlend(Ism2RuntimeAnimations* a)
{
    // States 1 and 2 are a blend in progress, 3 means full weight was reached, 4 that the new
    // entry has taken track 0, and 0 no blend. With blendFrames 4 the step is 0.25: four updates
    // bring progress to exactly 1, which is not yet above 1, the fifth clamps it and sets state 3,
    // the sixth swaps the tracks and the seventh returns to 0.
    switch (a->blendState) {
    case 4:
        a->blendState = 0;
        break;
    case 3:
        // The outgoing entry must be reset before current is overwritten, as this is the last use
        // of its pointer here. The reset also stops it, which lets ism2AnimPlay start it again.
        resetEntry(a->current);
        a->current = a->next;
        a->next = nullptr;
        a->currentWeight = 1;
        a->progress = 0;
        if (a->current != nullptr)
            a->current->weight = 1;
        a->blendState = 4;
        break;
    case 1:
    case 2:
        a->progress += a->blendFactor * a->blendStep;
        if (a->progress > 1) {
            a->progress = 1;
            a->blendState = 3;
        } else {
            a->blendState = 2;
        }
        // The two weights sum to 1 throughout the blend. ism2AnimUpdate tests them to decide whose
        // envelopes to evaluate, while buildMatrices mixes the poses by progress itself.
        a->currentWeight = 1 - a->progress;
        if (a->current != nullptr)
            a->current->weight = a->currentWeight;
        if (a->next != nullptr)
            a->next->weight = a->progress;
        break;
    default:
        break;
    }
}

// One track's entry moves on; a queued entry takes the track at an end.
void advanceEntry(Ism2RuntimeAnimationBank** track)
{
    Ism2RuntimeAnimationBank* entry = *track;
    // A paused or stopped entry keeps its frame, so the pose built from it holds still.
    if (entry == nullptr || (entry->flags & kIsm2PlayPaused) != 0 || entry->flags == kIsm2PlayStopped)
        return;
    // The old flags are kept because the value computed below replaces them entirely; the end test
    // further down needs both.
    const std::uint32_t previous = entry->flags;
    // A fixed frame replaces the advance, but it still passes through the loop handling below, so
    // one at or past endFrame counts as reaching the end.
    if (entry->fixed != 0)
        entry->frame = entry->fixedFrame;
    else
        entry->frame += entry->speed * entry->stepPerUpdate * entry->timeFactor * entry->direction;
    std::uint32_t flags = kIsm2PlayRunning;
    switch (entry->loopMode) {
    case kIsm2LoopOnce:
        if (entry->frame >= entry->endFrame) {
            entry->frame = entry->endFrame;
            flags = kIsm2PlayOnceEnded;
        }
        break;
    case kIsm2LoopRepeat:
        if (entry->frame >= entry->endFrame) {
            // Carries the overshoot into the next round so that the speed stays even: with a range
            // of 10 to 40, frame 42 becomes 12.
            entry->frame = entry->frame - entry->endFrame + entry->startFrame;
            flags = kIsm2PlayLooped;
        }
        break;
    case kIsm2LoopPingPong:
        if (entry->frame >= entry->endFrame) {
            entry->direction = -1;
            // Reflects the overshoot back into the range: with an end of 40, frame 42 becomes 38
            // and direction -1 makes the following steps run backwards.
            entry->frame = entry->endFrame - (entry->frame - entry->endFrame);
            flags = kIsm2PlayTurnedAtEnd;
        } else if (entry->frame <= entry->startFrame) {
            entry->direction = 1;
            // The same reflection at the start: with a start of 10, frame 8 becomes 12 and the
            // entry runs forwards again.
            entry->frame = 2 * entry->startFrame - entry->frame;
            flags = kIsm2PlayTurnedAtStart;
        }
        break;
    default:
        break;
    }
    // Bit 0x10 set on two updates in a row turns into the stopped state, so a caller polling the
    // flags can see the end state for one update before the entry stops.
    if ((flags & 0x10) != 0 && (previous & 0x10) != 0)
        flags = kIsm2PlayStopped;
    entry->flags = flags;
    // Bit 0x100 is the signal that a queued entry may take over. It is tested after the stop
    // check, on the final flags of this update.
    if ((flags & 0x100) != 0 && entry->queued != nullptr) {
        Ism2RuntimeAnimationBank* queued = entry->queued;
        // Weight and the queued pointer have to be read before resetEntry clears both. The
        // successor inherits the weight, so a takeover during a blend does not make the track
        // jump.
        const float weight = entry->weight;
        resetEntry(entry);
        queued->flags = kIsm2PlayStarted;
        queued->queued = nullptr;
        queued->weight = weight;
        *track = queued;
    }
}

// The index counts half floats, not bytes. Putting the value together from two bytes, low byte
// first, needs no alignment of the key data.
float halfAt(const std::uint8_t* keys, std::size_t index)
{
    return halfToFloat(static_cast<std::uint16_t>(keys[2 * index] | (keys[2 * index + 1] << 8)));
}

// Finds the pair of keys around the frame, interpolates each channel between them and stores the
// result in the envelope's value slots. writeJointTransforms picks the values up from there later
// in the same update.
void evaluate(Ism2RuntimeAnimationEnvelope* e, float frame)
{
    if (e->keyCount == 0)
        return;
    const std::uint8_t* env = e->envelope;
    const std::uint32_t stride = e->keyStride;
    // While time runs forwards the search resumes at the key found last time. Once the frame has
    // gone back, through a loop, a turn or a set frame, that key may lie too late and the search
    // restarts at 0.
    const std::uint32_t first = frame >= e->lastTime ? e->lastKey : 0;
    // This default holds for a frame at or past the last key's time: no pair spans it, so the last
    // key is used with t = 0.
    std::uint32_t key = e->keyCount - 1;
    float t = 0;
    for (std::uint32_t k = first; k + 1 < e->keyCount; ++k) {
        const float t0 = halfAt(e->keys, static_cast<std::size_t>(k) * stride);
        const float t1 = halfAt(e->keys, static_cast<std::size_t>(k + 1) * stride);
        // The half-open test can hold only if t1 is greater than t0, so two keys with the same
        // time never lead to a division by zero.
        if (t0 <= frame && frame < t1) {
            key = k;
            t = (frame - t0) / (t1 - t0);
            break;
        }
    }
    e->lastKey = key;
    e->lastTime = frame;

    const std::uint32_t channels = ism2Word(env, 11);
    const std::uint32_t kind = ism2Word(env, 6);
    float result[3] = {};
    for (std::uint32_t c = 0; c < channels; ++c) {
        // The channel's four control values follow the key time; a channel
        // the key is too short for is skipped.
        const std::size_t at = 1 + static_cast<std::size_t>(c) * (stride / channels);
        if (at + 4 > stride)
            continue;
        float control[4];
        for (int i = 0; i < 4; ++i)
            control[i] = halfAt(e->keys, static_cast<std::size_t>(key) * stride + at + i);
        // An unknown interpolation kind leaves the envelope's previous values in place, since
        // nothing has been written to the slots yet.
        if (!ism2Interpolate(kind, control, t, &result[c]))
            return;
    }
    float* v = e->values;
    // Word 12 selects what the envelope drives. Kinds 2, 3 and 4 store a unit axis with the angle
    // in slot 3, and writeJointTransforms reads only that angle.
    switch (ism2Word(env, 12)) {
    case 1:
    case 5:
    case 15:
        v[0] = result[0], v[1] = result[1], v[2] = result[2];
        break;
    case 2: v[0] = 1, v[1] = 0, v[2] = 0, v[3] = result[0]; break;
    case 3: v[0] = 0, v[1] = 1, v[2] = 0, v[3] = result[0]; break;
    case 4: v[0] = 0, v[1] = 0, v[2] = 1, v[3] = result[0]; break;
    case 6: v[0] = result[0]; break;
    case 7: v[1] = result[0]; break;
    case 8: v[0] = result[0], v[1] = result[1]; break;
    default: break; // kinds that have no slots to write
    }
}

// Copies the evaluated values into one track's joint transforms. Components that no envelope
// drives keep what the transform already held, so an animation may move only part of a joint.
void writeJointTransforms(const Ism2RuntimeAnimationBank* entry, Ism2RuntimeJointTransform* transforms,
                          std::uint32_t nodeCount)
{
    for (std::uint32_t g = 0; g < entry->groupCount; ++g) {
        const Ism2RuntimeAnimationGroup& group = entry->groups[g];
        // Groups aimed at a material or an effect carry a target node of -1 and are passed over
        // here; the upper bound guards the transform array.
        if (group.targetNode < 0 || static_cast<std::uint32_t>(group.targetNode) >= nodeCount)
            continue;
        Ism2RuntimeJointTransform& jt = transforms[group.targetNode];
        for (std::uint32_t i = 0; i < group.envelopeCount; ++i) {
            const Ism2RuntimeAnimationEnvelope& e = group.envelopes[i];
            // Envelopes that fillEntry rejected have no keys. Skipping them also keeps ism2Word
            // away from a null envelope pointer.
            if (e.keyCount == 0)
                continue;
            switch (ism2Word(e.envelope, 12)) {
            case 1: std::memcpy(jt.translation, e.values, sizeof jt.translation); break;
            case 2: jt.rotation[0] = e.values[3]; break;
            case 3: jt.rotation[1] = e.values[3]; break;
            case 4: jt.rotation[2] = e.values[3]; break;
            case 5: std::memcpy(jt.scale, e.values, sizeof jt.scale); break;
            default: break;
            }
        }
    }
}

// Quaternions are (x, y, z, w); a ⊗ b applies b first.
void quatMul(const float* a, const float* b, float* out)
{
    // All four results are computed before the first store, so out may be the same array as a or
    // b.
    const float x = a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1];
    const float y = a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0];
    const float z = a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3];
    const float w = a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2];
    out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}

// Z ⊗ Y ⊗ X of three angles in degrees.
void quatFromAngles(const float* degrees, float* out)
{
    float q[3][4] = {};
    for (int axis = 0; axis < 3; ++axis) {
        // A quaternion holds half the rotation angle: 90 degrees about X gives sin 45° in x and
        // cos 45° in w, both about 0.707.
        const float half = degrees[axis] * kDegrees * 0.5f;
        q[axis][axis] = std::sin(half);
        q[axis][3] = std::cos(half);
    }
    float zy[4];
    // Since quatMul applies its right operand first, the product turns about X, then Y, then Z.
    // Swapping operands changes the pose.
    quatMul(q[2], q[1], zy);
    quatMul(zy, q[0], out);
}

// Leaves a quaternion of length zero as it is instead of dividing by zero.
void quatNormalize(float* q)
{
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (length > 0)
        for (int i = 0; i < 4; ++i)
            q[i] /= length;
}

// A joint has two sets of angles: rotation is applied first and rotation2 on top of it.
void poseRotation(const Ism2RuntimeJointTransform& jt, float* out)
{
    float first[4], second[4];
    quatFromAngles(jt.rotation, first);
    quatFromAngles(jt.rotation2, second);
    quatMul(second, first, out);
    quatNormalize(out);
}

// Spherical interpolation from one unit quaternion to another, where w = 0 gives from and w = 1
// gives the rotation of to.
void slerp(const float* from, const float* to, float w, float* out)
{
    float target[4] = {to[0], to[1], to[2], to[3]};
    float cosine = from[0] * to[0] + from[1] * to[1] + from[2] * to[2] + from[3] * to[3];
    // q and -q are the same rotation. Negating the target when the cosine is negative makes the
    // blend take the shorter arc.
    if (cosine < 0) {
        cosine = -cosine;
        for (float& c : target)
            c = -c;
    }
    float a = 1 - w, b = w;
    // For nearly equal rotations the sine is close to zero and the division would be unstable, so
    // the plain linear weights are kept. The branch also keeps a cosine rounded to just above 1
    // out of acos. The final normalize restores unit length.
    if (cosine < 0.999f) {
        const float angle = std::acos(cosine);
        const float sine = std::sin(angle);
        a = std::sin((1 - w) * angle) / sine;
        b = std::sin(w * angle) / sine;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = a * from[i] + b * target[i];
    quatNormalize(out);
}

// T × R × S in the math library's column convention.
void localMatrix(const Ism2RuntimeTransformParameter& p, float* m)
{
    const float x = p.rotation[0], y = p.rotation[1], z = p.rotation[2], w = p.rotation[3];
    const float r[3][3] = {
        {1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
        {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
        {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)},
    };
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row)
            m[column * 4 + row] = r[row][column] * p.scale[column];
        m[column * 4 + 3] = 0;
    }
    m[12] = p.translation[0], m[13] = p.translation[1], m[14] = p.translation[2], m[15] = 1;
}

// Turns the tracks' joint transforms into matrices in three passes: blended parameters per node,
// node matrices down the hierarchy, then skinning matrices for joints. ism2AnimUpdate calls it
// only after checking that joints exist and at least one track is in use.
void buildMatrices(Ism2RuntimeModel* model)
{
    Ism2RuntimeJointTransforms* joints = model->joints;
    Ism2RuntimeAnimations* a = model->animations;
    const std::uint32_t nodes = joints->nodeCount;
    // Track 0's pose, then track 1 blended in by its weight.
    for (std::uint32_t n = 0; n < nodes; ++n) {
        const Ism2RuntimeJointTransform& jt = joints->tracks[0][n];
        Ism2RuntimeTransformParameter& p = joints->parameters[n];
        std::memcpy(p.translation, jt.translation, sizeof p.translation);
        std::memcpy(p.scale, jt.scale, sizeof p.scale);
        poseRotation(jt, p.rotation);
        p.nodeType = jt.nodeType;
        p.matrixIndex = jt.matrixIndex;
        p.parent = jt.parent;
    }
    if (a->next != nullptr) {
        // Progress is also the second track's weight: at 0.25 the result is three quarters of
        // track 0 and one quarter of track 1.
        const float w = a->progress;
        for (std::uint32_t n = 0; n < nodes; ++n) {
            const Ism2RuntimeJointTransform& jt = joints->tracks[1][n];
            Ism2RuntimeTransformParameter& p = joints->parameters[n];
            for (int i = 0; i < 3; ++i) {
                p.translation[i] += (jt.translation[i] - p.translation[i]) * w;
                p.scale[i] += (jt.scale[i] - p.scale[i]) * w;
            }
            float target[4];
            poseRotation(jt, target);
            float blended[4];
            // Rotations cannot be mixed component by component like translation and scale, so the
            // two poses are first turned into quaternions and then blended along the arc.
            slerp(p.rotation, target, w, blended);
            std::memcpy(p.rotation, blended, sizeof blended);
            p.nodeType = jt.nodeType;
            p.matrixIndex = jt.matrixIndex;
            p.parent = jt.parent;
        }
    }
    // Node matrices down the hierarchy: parents come before their children
    // in section order.
    const void* file = model->file;
    const std::uint32_t count = ism2GetNodeCount(file);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* node = ism2GetNode(file, i);
        // Word 13 is the node's index into the parameters. A null node gets the value nodes, which
        // the range check below rejects.
        const std::uint32_t index = node != nullptr ? ism2Word(node, 13) : nodes;
        if (index >= nodes)
            continue;
        const Ism2RuntimeTransformParameter& p = joints->parameters[index];
        if (p.matrixIndex < 0 || p.matrixIndex >= static_cast<std::int32_t>(kIsm2MatrixCount))
            continue;
        float local[16];
        localMatrix(p, local);
        float* out = joints->nodeMatrices + 16 * p.matrixIndex;
        // Without a valid parent the value is -1 and the local matrix becomes the node matrix
        // directly. A parent sharing this node's own matrix slot is treated the same way, which
        // keeps m4Mul from reading the slot it writes.
        const std::int32_t parentMatrix =
            p.parent >= 0 && static_cast<std::uint32_t>(p.parent) < nodes ? joints->parameters[p.parent].matrixIndex : -1;
        if (parentMatrix >= 0 && parentMatrix < static_cast<std::int32_t>(kIsm2MatrixCount) && parentMatrix != p.matrixIndex)
            m4Mul(out, joints->nodeMatrices + 16 * parentMatrix, local);
        else
            m4Copy(out, local);
    }
    // Skinning matrices; a joint the skin has no inverse bind matrix for
    // uses the identity.
    for (std::uint32_t n = 0; n < nodes; ++n) {
        const Ism2RuntimeTransformParameter& p = joints->parameters[n];
        if (p.nodeType != 5 || p.matrixIndex < 0 || p.matrixIndex >= static_cast<std::int32_t>(kIsm2MatrixCount))
            continue;
        const std::uint32_t m = static_cast<std::uint32_t>(p.matrixIndex);
        float inverse[16];
        if (joints->inverseBind != nullptr && m < joints->inverseBindCount)
            std::memcpy(inverse, joints->inverseBind + 64 * static_cast<std::size_t>(m), sizeof inverse);
        else
            m4MakeIdentity(inverse);
        // The inverse bind matrix is applied first and takes a vertex from the bind pose into
        // joint space; the node matrix then moves it to the animated pose.
        m4Mul(joints->jointMatrices + 16 * m, joints->nodeMatrices + 16 * m, inverse);
    }
}

// Fills a bank entry's groups and envelopes from an animation file.
bool fillEntry(const void* modelFile, const void* file, Ism2RuntimeAnimationBank* entry, float rate)
{
    // Works in two passes: the first counts the envelopes of all groups, the second hands each
    // group its part of one shared array. On failure, arrays already allocated stay in the entry,
    // and ism2AnimBind frees them.
    const std::uint8_t* section = ism2GetAnimation(file);
    const std::uint32_t groups = ism2GetSectionEntryCount(file, kIsm2SectionAnimation);
    std::uint64_t envelopes = 0;
    for (std::uint32_t g = 0; g < groups; ++g) {
        const std::uint8_t* group = ism2GetSectionEntry(file, kIsm2SectionAnimation, g);
        if (group != nullptr)
            envelopes += ism2Word(group, 2);
    }
    if (groups > 0) {
        entry->groups = ism2New<Ism2RuntimeAnimationGroup>("Ism2RuntimeAnimationGroups", groups);
        if (entry->groups == nullptr)
            return false;
    }
    if (envelopes > 0) {
        // The sum is kept in 64 bits so that large counts in a file cannot wrap round to a small
        // allocation; this limit then makes the narrowing casts below safe from truncation.
        if (envelopes > 0x10000000u)
            return false;
        entry->envelopes = ism2New<Ism2RuntimeAnimationEnvelope>("Ism2RuntimeAnimationEnvelopes",
                                                                     static_cast<std::size_t>(envelopes));
        if (entry->envelopes == nullptr)
            return false;
    }
    entry->groupCount = groups;
    entry->envelopeCount = static_cast<std::uint32_t>(envelopes);
    std::uint32_t next = 0;
    for (std::uint32_t g = 0; g < groups; ++g) {
        Ism2RuntimeAnimationGroup& group = entry->groups[g];
        const std::uint8_t* chunk = ism2GetSectionEntry(file, kIsm2SectionAnimation, g);
        group.group = chunk;
        // The counting pass skipped null chunks too, so next must not advance here or the later
        // groups would run past the shared array.
        if (chunk == nullptr)
            continue;
        // The target, by name in the model's string table: a node, replaced
        // by a material or then an effect of that key.
        const std::uint32_t name = ism2FindStringIndex(modelFile, ism2GetString(file, ism2Word(chunk, 3)));
        if (name != 0) {
            if (const std::uint8_t* node = ism2FindNodeByName(modelFile, name)) {
                group.target = node;
                group.targetNode = static_cast<std::int32_t>(ism2Word(node, 13));
            }
            const std::uint8_t* material = ism2FindMaterial(modelFile, name);
            const std::uint8_t* effect = ism2FindEffect(modelFile, name);
            // An effect wins over a material, and both win over a node. Resetting targetNode to -1
            // keeps writeJointTransforms from moving a joint that happens to share the name.
            if (material != nullptr || effect != nullptr) {
                group.target = effect != nullptr ? effect : material;
                group.targetNode = -1;
            }
        }
        group.startFrame = ism2GetAnimationStartFrame(file);
        group.envelopeCount = ism2Word(chunk, 2);
        // Groups take consecutive slices of the shared array: with 2 and 3 envelopes, the first
        // gets indices 0 and 1 and the second 2 to 4. Freeing a single group's pointer is
        // therefore not possible.
        group.envelopes = entry->envelopes + next;
        for (std::uint32_t i = 0; i < group.envelopeCount; ++i) {
            Ism2RuntimeAnimationEnvelope& e = group.envelopes[i];
            const std::uint8_t* envelope = ism2Child(file, chunk, i);
            e.envelope = envelope;
            if (envelope == nullptr || ism2Word(envelope, 0) != 15)
                continue;
            e.keyHeader = ism2EnvelopeKeys(envelope);
            e.keys = ism2TypedArrayData(file, e.keyHeader);
            const std::uint32_t elementType = ism2Word(e.keyHeader, 4);
            const std::uint32_t channels = ism2Word(envelope, 11);
            // Keys are half floats; an envelope of another element size or a
            // channel count past the value slots has nothing to evaluate.
            if (e.keys != nullptr && (elementType == 5 || elementType == 18) && channels >= 1 && channels <= 3 &&
                ism2Word(e.keyHeader, 5) >= 1) {
                e.keyCount = ism2Word(e.keyHeader, 2);
                e.keyStride = ism2Word(e.keyHeader, 5);
            }
        }
        next += group.envelopeCount;
    }
    entry->file = file;
    entry->section = section;
    entry->startFrame = ism2GetAnimationStartFrame(file);
    entry->endFrame = ism2GetAnimationEndFrame(file);
    entry->frameStep = ism2GetAnimationFrameStep(file);
    // Converts the file's step, based on 30 per second, to one update at the given rate: a frame
    // step of 1 at rate 60 advances 0.5 frames per update. A rate of 0 gives a step of 0, so the
    // animation stands still.
    entry->stepPerUpdate = rate != 0 ? entry->frameStep * 30.0f / rate : 0.0f;
    entry->length = entry->endFrame - entry->startFrame;
    entry->speed = 1;
    entry->frame = entry->startFrame;
    entry->loopMode = kIsm2LoopOnce;
    entry->flags = kIsm2PlayStopped;
    entry->direction = 1;
    entry->weight = 0;
    entry->timeFactor = 1;
    entry->fixed = 0;
    // Marks the slot as bound: from here on ism2AnimPlay accepts it and ism2AnimBind refuses to
    // fill it again.
    entry->valid = 1;
    return true;
}

} // namespace

// Computes one channel value from four control values at t between 0 and 1. An unknown kind
// returns false and leaves out untouched, which evaluate relies on to keep its old values.
bool ism2Interpolate(std::uint32_t kind, const float* c, float t, float* out)
{
    const float power[4] = {t * t * t, t * t, t, 1};
    auto cubic = [&](const float (&basis)[4][4], float scale) {
        float sum = 0;
        for (int k = 0; k < 4; ++k) {
            const float weight = basis[k][0] * power[0] + basis[k][1] * power[1] + basis[k][2] * power[2] +
                                 basis[k][3] * power[3];
            sum += weight * c[k];
        }
        return sum * scale;
    };
    constexpr float s = 0.5f;
    static const float kBezier[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 3, 0, 0}, {1, 0, 0, 0}};
    static const float kHermite[4][4] = {{2, -2, 1, 1}, {-3, 3, -2, 1}, {0, 0, 1, 0}, {1, 0, 0, 0}};
    static const float kBSpline[4][4] = {{-1, 3, -3, 1}, {3, -6, 3, 0}, {-3, 0, 3, 0}, {1, 4, 1, 0}};
    static const float kCardinal[4][4] = {{-s, 2 - s, s - 2, s}, {2 * s, s - 3, 3 - 2 * s, 1 - s}, {-s, 0, s, 0}, {0, 1, 0, 0}};
    switch (kind) {
    case 1: *out = (1 - t) * c[0] + t * c[1]; return true;
    // At t = 0.5 the Bézier weights are 0.125, 0.375, 0.375 and 0.125, which sum to 1.
    case 2: *out = cubic(kBezier, 1); return true;
    case 3: *out = cubic(kHermite, 1); return true;
    case 4: *out = cubic(kBSpline, 1.0f / 6.0f); return true;
    // Holds the first value for the whole segment and steps to the second only when t reaches 1.
    case 5: *out = t < 1 ? c[0] : c[1]; return true;
    case 6: *out = cubic(kCardinal, 1); return true;
    default: return false;
    }
}

// Has to come before the other animation calls, which do nothing useful without this block.
// Calling it again keeps the existing block and returns true.
bool ism2AnimCreate(Ism2RuntimeModel* model)
{
    if (model == nullptr)
        return false;
    if (model->animations == nullptr)
        model->animations = ism2New<Ism2RuntimeAnimations>("Ism2RuntimeAnimations", 1);
    return model->animations != nullptr;
}

// Allocates a fixed number of slots, once. Track and queue pointers point into this array, so it
// cannot be resized in place; a new count needs ism2AnimReleaseBank first.
bool ism2AnimCreateBank(Ism2RuntimeModel* model, std::uint32_t count)
{
    Ism2RuntimeAnimations* a = model != nullptr ? model->animations : nullptr;
    if (a == nullptr || count == 0 || a->banks != nullptr)
        return false;
    a->banks = ism2New<Ism2RuntimeAnimationBank>("Ism2RuntimeAnimationBankArray", count);
    if (a->banks == nullptr)
        return false;
    a->bankCount = count;
    return true;
}

// Binds an animation file to an empty slot. The entry keeps pointers to the file and does not own
// it, so the file must stay in memory until the bank is released. The rate is the number of
// updates per second.
bool ism2AnimBind(Ism2RuntimeModel* model, std::uint32_t slot, void* file, std::size_t size, float rate)
{
    Ism2RuntimeAnimations* a = model != nullptr ? model->animations : nullptr;
    // Preparation checks the magic within the block's size.
    if (a == nullptr || slot >= a->bankCount || a->banks[slot].valid != 0 || !ism2PrepareFile(file, size))
        return false;
    Ism2RuntimeAnimationBank* entry = &a->banks[slot];
    if (!fillEntry(model->file, file, entry, rate)) {
        freeBankEntry(entry);
        return false;
    }
    return true;
}

bool ism2AnimPlay(Ism2RuntimeModel* model, std::uint32_t slot, std::int32_t loopMode, float blendFrames,
                  std::int32_t playMode, float startFrame)
{
    Ism2RuntimeAnimations* a = model != nullptr ? model->animations : nullptr;
    if (a == nullptr || slot >= a->bankCount || a->banks[slot].valid == 0)
        return false;
    Ism2RuntimeAnimationBank* entry = &a->banks[slot];
    // An entry that is already playing, paused or waiting in a queue is left alone and reported as
    // success; the new loop mode and start frame are then not applied.
    if (entry->flags != kIsm2PlayStopped)
        return true;
    // Queueing needs something on track 0 to wait for. With an empty track the call falls through
    // to the immediate start below.
    if (playMode == kIsm2PlayQueue && a->current != nullptr) {
        a->current->queued = entry;
        entry->weight = 1;
    } else if (a->current != nullptr && blendFrames > 1) {
        a->blendFactor = 1;
        a->blendState = 1;
        // Divides the blend over the requested number of updates. A length of 1 or less never gets
        // here and switches at once.
        a->blendStep = 1 / blendFrames;
        entry->weight = 0;
        a->next = entry;
        a->progress = 0;
        if (playMode == kIsm2PlayBlend) {
            const Ism2RuntimeAnimationBank* current = a->current;
            const float span = current->endFrame - current->startFrame;
            // A blend from an animation of no length starts at the beginning.
            const float position = span != 0 ? (current->frame - current->startFrame) / span : 0.0f;
            // Starts at the same relative position as the running animation, as for matching walk
            // and run cycles: frame 15 of 10 to 30 is a quarter of the way, so a range of 0 to 40
            // starts at 10.
            entry->frame = entry->startFrame + position * (entry->endFrame - entry->startFrame);
        }
    } else {
        // The entry may itself still be on a track after it has stopped. Both resets therefore
        // come before its weight, loop mode and flags are set, or they would wipe them.
        resetEntry(a->current);
        resetEntry(a->next);
        a->next = nullptr;
        a->blendState = 0;
        a->blendFactor = 0;
        a->blendStep = 0;
        a->progress = 0;
        a->current = entry;
        a->currentWeight = 1;
        entry->weight = 1;
        entry->frame = entry->startFrame;
    }
    entry->loopMode = loopMode;
    entry->flags = kIsm2PlayStarted;
    // A start frame above zero overrides the position chosen above and is capped at the end; zero
    // or less keeps that position.
    if (startFrame > 0)
        entry->frame = std::fmin(startFrame, entry->endFrame);
    return true;
}

std::uint32_t ism2AnimGetTrackFlags(const Ism2RuntimeModel* model, std::uint32_t track)
{
    const Ism2RuntimeAnimations* a = model != nullptr ? model->animations : nullptr;
    const Ism2RuntimeAnimationBank* entry = a != nullptr ? trackEntry(a, track) : nullptr;
    return entry != nullptr ? entry->flags : kIsm2TrackEmpty;
}

std::uint32_t ism2AnimGetBankCount(const Ism2RuntimeModel* model)
{
    return model != nullptr && model->animations != nullptr ? model->animations->bankCount : 0;
}

void ism2AnimSetPaused(Ism2RuntimeModel* model, bool on)
{
    forTracks(model, [on](Ism2RuntimeAnimationBank* entry) {
        // Stopped entries and those with bit 0x10 set are left unchanged, so pausing cannot
        // disturb an end state. Pausing holds the frames only: advanceBlend does not look at this
        // flag, and a running blend goes on.
        if (entry->flags == kIsm2PlayStopped || (entry->flags & 0x10) != 0)
            return;
        entry->flags = on ? (entry->flags | kIsm2PlayPaused) : (entry->flags & ~kIsm2PlayPaused);
    });
}

// The setting belongs to the entry, and resetEntry does not clear it, so it stays in force when
// the entry leaves its track and is played again later.
void ism2AnimSetFixedFrame(Ism2RuntimeModel* model, bool on, float frame)
{
    forTracks(model, [&](Ism2RuntimeAnimationBank* entry) {
        entry->fixed = on ? 1 : 0;
        entry->fixedFrame = frame;
    });
}

// The model remembers the speed, and entries now on a track take it at once. resetEntry puts an
// entry's own speed back to 1.
void ism2AnimSetSpeed(Ism2RuntimeModel* model, float speed)
{
    if (model == nullptr)
        return;
    model->animationSpeed = speed;
    forTracks(model, [speed](Ism2RuntimeAnimationBank* entry) { entry->speed = speed; });
}

void ism2AnimSetTimeFactor(Ism2RuntimeModel* model, float factor)
{
    if (model == nullptr)
        return;
    model->timeFactor = factor;
    forTracks(model, [factor](Ism2RuntimeAnimationBank* entry) { entry->timeFactor = factor; });
}

// Zero and negative frames are ignored, so this cannot be used to rewind to frame 0.
void ism2AnimSetFrame(Ism2RuntimeModel* model, float frame)
{
    if (frame <= 0)
        return;
    forTracks(model, [frame](Ism2RuntimeAnimationBank* entry) { entry->frame = std::fmin(frame, entry->endFrame); });
}

void ism2AnimReleaseBank(Ism2RuntimeModel* model)
{
    Ism2RuntimeAnimations* a = model != nullptr ? model->animations : nullptr;
    if (a == nullptr)
        return;
    // Each entry's arrays have to go before the bank itself, which holds the only pointers to
    // them.
    for (std::uint32_t i = 0; i < a->bankCount; ++i)
        freeBankEntry(&a->banks[i]);
    ism2Free(a->banks);
    a->banks = nullptr;
    a->bankCount = 0;
    // Both tracks point into the freed bank and must be emptied, or the next update would read
    // released memory. With banks null again, ism2AnimCreateBank can be called anew.
    a->current = a->next = nullptr;
    a->blendState = 0;
    a->progress = 0;
}

void ism2AnimRelease(Ism2RuntimeModel* model)
{
    if (model == nullptr || model->animations == nullptr)
        return;
    ism2AnimReleaseBank(model);
    ism2Free(model->animations);
    model->animations = nullptr;
}

// One update step, in a fixed order: blend weights, frame positions, envelope values, joint
// transforms, matrices. Each stage reads what the one before it wrote.
void ism2AnimUpdate(Ism2RuntimeModel* model)
{
    Ism2RuntimeAnimations* a = model != nullptr ? model->animations : nullptr;
    if (a == nullptr)
        return;
    // Runs first so that an entry promoted to track 0 in this update is also advanced and written
    // as track 0; otherwise the pose would be built from the wrong track's transforms.
    advanceBlend(a);
    // The address of the track pointer is passed because a queued entry may replace the one on the
    // track.
    advanceEntry(&a->current);
    advanceEntry(&a->next);
    for (std::uint32_t t = 0; t < kIsm2TrackCount; ++t) {
        Ism2RuntimeAnimationBank* entry = trackEntry(a, t);
        // An entry without weight adds nothing to the pose, so the cost of evaluating its
        // envelopes is saved.
        if (entry == nullptr || entry->weight <= 0)
            continue;
        for (std::uint32_t i = 0; i < entry->envelopeCount; ++i)
            evaluate(&entry->envelopes[i], entry->frame);
    }
    Ism2RuntimeJointTransforms* joints = model->joints;
    // A model without joints still gets its frames, blend and envelope values updated above; only
    // the matrices are left out.
    if (joints == nullptr || joints->nodeCount == 0 || (a->current == nullptr && a->next == nullptr))
        return;
    for (std::uint32_t t = 0; t < kIsm2TrackCount; ++t)
        if (const Ism2RuntimeAnimationBank* entry = trackEntry(a, t))
            writeJointTransforms(entry, joints->tracks[t], joints->nodeCount);
    buildMatrices(model);
}
