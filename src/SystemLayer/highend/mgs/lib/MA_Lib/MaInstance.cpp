// MA instances: measuring and building one allocation, selecting an
// animation, and the update of a frame (whole-picture animation, phase,
// bones, forces, layers with their patterns and physics, cross-fades).
#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/JsMath.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/MaInternal.h"

using namespace ma;

namespace {

constexpr const char* kInstanceLabel = "Root\\SystemLayer\\highend\\mgs\\lib\\MA_Lib\\Vita\\MA_Draw";
// At speed 1 and factor 1 the phase runs from 0 to 1 in 280 updates.
constexpr float kPhaseStep = 1.0f / 280.0f;
constexpr float kHalfPi = 1.570795f;

// Works in 64 bits so that rounding up cannot wrap: 33 becomes 48, and 48 stays 48.
std::uint64_t align16(std::uint64_t value) { return (value + 15) / 16 * 16; }

// Visits every layer of every group in file order.
template <typename Visit>
void forEachLayer(const MaFile* file, Visit visit)
{
    // The visitor gets the group's number, its record and the layer's byte offset into the file,
    // because instances store offsets. Layout and building both number layers through this walk,
    // so their order agrees.
    const std::uint8_t* data = file->data;
    for (std::uint32_t g = 0; g < file->groupCount; ++g) {
        const std::uint8_t* group = data + u32(data + kGroupTable) + g * kGroupSize;
        const std::uint32_t layers = u32(group + kGroupLayerTable);
        for (std::uint32_t l = 0; l < u32(group + kGroupLayerCount); ++l)
            visit(g, group, layers + l * kLayerSize);
    }
}

// The largest track count among the layer's patterns. A layer runs one pattern at a time, so room
// for the largest serves whichever maSetAnimation selects.
std::uint32_t patternTracksOf(const std::uint8_t* data, const std::uint8_t* layer)
{
    std::uint32_t most = 0;
    const std::uint32_t tables = u32(layer + kLayerPatternTable);
    for (std::uint32_t p = 0; p < u32(layer + kLayerPatternCount); ++p)
        most = std::max(most, u32(data + tables + p * kPatternTableSize + 4));
    return most;
}

// Where the parts of an instance go, and the byte size (above 32 bits for a
// file too large to animate).
std::uint64_t layOut(const MaFile* file, MaMeasure& m, std::uint32_t options, std::uint32_t forceSlots,
                     std::uint32_t& positionsAt, std::uint32_t& workOffsetsAt, std::uint32_t& patternOffsetsAt)
{
    // The instance header comes first, and each part follows on a 16-byte step. The result depends
    // on file, options and forceSlots alone, so measuring and building with equal arguments give
    // equal offsets.
    std::uint64_t at = align16(sizeof(MaInstance));
    // Returns where the part starts and moves on to the next free step: at 96, a part of 20 bytes
    // returns 96 and leaves 128. The clamp matters only for layouts above 32 bits, which the
    // callers refuse.
    auto place = [&at](std::uint64_t bytes) {
        const std::uint64_t here = at;
        at = align16(at + bytes);
        return static_cast<std::uint32_t>(std::min<std::uint64_t>(here, UINT32_MAX));
    };
    std::uint64_t workBytes = 0, patternEntries = 0;
    forEachLayer(file, [&](std::uint32_t, const std::uint8_t*, std::uint32_t layerOffset) {
        const std::uint8_t* layer = file->data + layerOffset;
        // Each layer's work is rounded by itself, just as maBuildInstance does when it hands out
        // the offsets. Rounding only the sum here would make the area too small.
        workBytes += align16(kindWorkBytes(s32(layer + kLayerKind), u32(layer + kLayerVertexCount)));
        patternEntries += patternTracksOf(file->data, layer);
    });
    m.forceSlotCount = forceSlots;
    m.boneCount = file->boneCount;
    m.layerCount = file->layerCount;
    m.vertexCount = file->vertexCount;
    // Each quad is drawn as two triangles, which takes six indices.
    m.indexCount = file->quadCount * 6;
    m.forceSlotsAt = place(std::uint64_t{forceSlots} * sizeof(MaForceSlot));
    // NOLINTNEXTLINE(bugprone-sizeof-expression): a table of pointers: one pointer's size per entry
    m.activeForcesAt = place(kMaMaxActiveForces * sizeof(MaForceSlot*));
    m.boneStatesAt = place(std::uint64_t{file->boneCount} * sizeof(MaBoneState));
    // A matrix is 16 floats, or 64 bytes.
    m.boneMatricesAt = place(std::uint64_t{file->boneCount} * 64);
    m.boneRenderMatricesAt = place(std::uint64_t{file->boneCount} * 64);
    m.layerBlocksAt = place(std::uint64_t{file->layerCount} * sizeof(MaLayerBlock));
    // Three floats for each vertex.
    positionsAt = place(std::uint64_t{file->vertexCount} * 12);
    workOffsetsAt = place(std::uint64_t{file->layerCount} * 4);
    patternOffsetsAt = place(std::uint64_t{file->layerCount} * 4);
    m.kindWorkAt = place(workBytes);
    m.patternStatesAt = place(patternEntries * sizeof(MaPatternTrackState));
    m.drawCommandsAt = place(std::uint64_t{file->layerCount} * sizeof(MaDrawCommand));
    m.indexBufferAt = m.vertexBufferAt = 0;
    // With private buffers both offsets stay 0 and maBuildInstance allocates the two buffers apart
    // from the instance. Otherwise they close the block, with 2 bytes an index and five floats a
    // vertex.
    if ((options & kMaPrivateBuffers) == 0) {
        m.indexBufferAt = place(std::uint64_t{m.indexCount} * 2);
        m.vertexBufferAt = place(std::uint64_t{m.vertexCount} * 20);
    }
    // The stored size is clamped, but the returned one is not, so callers have to test the return
    // value to notice a layout that is too large.
    m.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(at, UINT32_MAX));
    return at;
}

// Null when the file has no whole-picture animation. The offset needs no test for 0 here, because
// maFileCheck refuses a set flag without one.
const std::uint8_t* wholeBlock(const MaInstance* instance)
{
    const std::uint8_t* data = instance->file->data;
    return u32(data + kWholeAnimationPresent) != 0 ? data + u32(data + kWholeAnimation) : nullptr;
}

const std::uint8_t* boneAt(const MaFile* file, std::uint32_t bone)
{
    return file->data + u32(file->data + kBoneTable) + bone * kBoneSize;
}

// ---- bones ----------------------------------------------------------------------------------------

void evaluateBone(MaInstance* instance, std::uint32_t b)
{
    // Builds two matrices for bone b: one that its children attach to and one that moves the
    // vertices. The parent's matrix and swing must already be those of this update, which
    // updateBones arranges.
    const MaFile* file = instance->file;
    const std::uint8_t* bone = boneAt(file, b);
    MaBoneState& state = instance->bones[b];
    // A bone without animation skips this and keeps the values from the build: zero translation
    // and rotation, and scale 1.
    if (const std::uint8_t* block = blockAt(file, u32(bone + kBoneAnimation))) {
        tiAnimAdvance(block, &state.animation, 1.0f);
        float value[4];
        float* targets[3] = {state.translation, state.rotation, state.scale};
        const float neutral[3] = {0.0f, 0.0f, 1.0f};
        for (int channel = 0; channel < 3; ++channel) {
            // The buffer is refilled before each channel, so a value left from the previous
            // channel cannot pass into this one. Translation and rotation start from 0, scale from
            // 1.
            value[0] = value[1] = value[2] = value[3] = neutral[channel];
            tiAnimEvaluate(block, &state.animation, channel, value);
            std::memcpy(targets[channel], value, 3 * sizeof(float));
        }
    }
    const float pivot[3] = {f32(bone + kBonePivot), f32(bone + kBonePivot + 4), f32(bone + kBonePivot + 8)};
    const std::int32_t parent = s32(bone + kBoneParent);
    const std::uint32_t flags = u32(bone + kBoneFlags);
    // A root bone has parent -1 and gets no parent matrix, so it neither swings nor multiplies by
    // one.
    const float* parentMatrix = parent >= 0 ? instance->boneMatrices + parent * 16 : nullptr;

    // A swinging bone lags behind its parent's joint point and turns
    // against that lag.
    if ((flags & 0x2) != 0 && parentMatrix != nullptr) {
        float joint[3];
        jsmath::transformPoint(parentMatrix, pivot, joint);
        // On its first update the follower starts on the joint itself. Starting from the zeroed
        // state would show a large lag and swing the bone at once.
        if (state.followed == 0) {
            state.follow[0] = joint[0];
            state.follow[1] = joint[1];
            state.followed = 1;
        }
        // The follower closes half of the gap at each update, so a joint that stops is caught up
        // with smoothly.
        state.follow[0] += (joint[0] - state.follow[0]) * 0.5f;
        state.follow[1] += (joint[1] - state.follow[1]) * 0.5f;
        const float lagX = joint[0] - state.follow[0], lagY = joint[1] - state.follow[1];
        const float lag = std::sqrt(lagX * lagX + lagY * lagY);
        // The parent's own swing is part of its angle, so a swing passes down a chain of such
        // bones.
        const MaBoneState& parentState = instance->bones[parent];
        const float parentAngle = parentState.rotation[2] + parentState.swing;
        // For a joint that jumps 80 along y under an unrotated parent, the follower moves 40 and
        // the lag is 40. The angle is then about 1.571, the weight 40 / 80 = 0.5, and the target 0
        // - 1.571 * 0.5 * 0.5, about -0.393.
        const float target = parentAngle * 0.5f - std::atan2(lagY, lagX) * 0.5f * std::min(1.0f, lag / 80.0f);
        // Swing covers a tenth of the way to the target at each update, so a target of -0.393
        // first gives -0.039.
        state.swing += (target - state.swing) * 0.1f;
    }

    // parent × T(pivot) × T(translation) × Ry × Rx × Rz × S × T(−pivot)
    auto compose = [&](float* out, const float* scale) {
        // Moving by minus the pivot acts on a point first, so scale and rotation happen around the
        // pivot and not around the origin.
        const float moved[3] = {pivot[0] + state.translation[0], pivot[1] + state.translation[1],
                                pivot[2] + state.translation[2]};
        const float rotation[3] = {state.rotation[0], state.rotation[1], state.rotation[2] + state.swing};
        float local[16], back[16];
        jsmath::trs(local, moved, rotation, scale);
        jsmath::translation(back, -pivot[0], -pivot[1], -pivot[2]);
        jsmath::multiply(local, local, back);
        if (parentMatrix != nullptr)
            jsmath::multiply(out, parentMatrix, local);
        else
            // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker): out is a bone's matrix in the instance's table, allocated with the instance
            std::memcpy(out, local, sizeof local);
    };
    float* matrix = instance->boneMatrices + b * 16;
    // Children read this matrix as their parent's. The breathing scale goes into the render matrix
    // alone, so it does not build up along a chain.
    compose(matrix, state.scale);
    float* render = instance->boneRenderMatrices + b * 16;
    if ((flags & 0x1) != 0) {
        const float strength = instance->breathing * 0.05f * instance->pulse;
        // With breathing and pulse at 1, strength is 0.05 and c swings around 1.025, from 0.975 to
        // 1.075. With strength 0 it is exactly 1.
        const float c = std::sin(instance->phase * 6.28318f) * strength + 1.0f + strength * 0.5f;
        const float breathed[3] = {state.scale[0] * c, state.scale[1] * c, state.scale[2] * c};
        compose(render, breathed);
    } else {
        std::memcpy(render, matrix, 16 * sizeof(float));
    }
}

// Parents before children: each pass evaluates the top-most bone of a chain
// that is not done yet (parent chains were checked to end).
void updateBones(MaInstance* instance, std::uint8_t* done)
{
    // The done buffer must hold one byte for each bone and is cleared here, so the caller need not
    // prepare it.
    const std::uint32_t count = instance->file->boneCount;
    std::memset(done, 0, count);
    for (std::uint32_t b = 0; b < count; ++b) {
        // If bone 0 hangs on 1 and 1 on 2, the passes for b = 0 evaluate 2, then 1, then 0. When b
        // reaches 1 and 2, they are already marked and skipped.
        while (done[b] == 0) {
            std::uint32_t top = b;
            for (;;) {
                const std::int32_t parent = s32(boneAt(instance->file, top) + kBoneParent);
                // The climb stops at a root or just below a finished parent, the two cases in
                // which evaluateBone has what it needs.
                if (parent < 0 || done[parent] != 0)
                    break;
                top = static_cast<std::uint32_t>(parent);
            }
            evaluateBone(instance, top);
            done[top] = 1;
        }
    }
}

// ---- layers -----------------------------------------------------------------------------------------

void basePosition(const std::uint8_t* layer, const std::uint8_t* vertex, float out[3])
{
    // Without the flag z counts as 0, which leaves the layer's z offset as the whole depth.
    const float z = (u32(layer + kLayerFlags) & kMaLayerHasZ) != 0 ? f32(vertex + kVertexZ) : 0.0f;
    out[0] = f32(layer + kLayerScaleX) * f32(vertex + kVertexX) + f32(layer + kLayerOffsetX);
    out[1] = f32(layer + kLayerScaleY) * f32(vertex + kVertexY) + f32(layer + kLayerOffsetY);
    out[2] = f32(layer + kLayerDepthScale) * 30.0f * z + f32(layer + kLayerOffsetZ);
}

// Positions start from the base (scale × vertex + offset). A vertex-set
// track (track 4 of the layer animation) would replace the base, but a key
// has no room for a set of positions and nothing in the file locates one,
// so layers animate their positions through their bones alone.
void animatePositions(MaInstance* instance, const MaLayerBlock& block, const std::uint8_t* layer)
{
    const std::uint8_t* data = instance->file->data;
    assert(data != nullptr); // an open file's bytes follow its header
    const std::uint32_t vertices = u32(layer + kLayerVertexTable);
    // Without bones the base position is the result, and the weights are not read.
    const bool bones = instance->file->boneCount > 0;
    const bool renormalise = (u32(layer + kLayerFlags) & kMaLayerRenormaliseWeights) != 0;
    for (std::uint32_t v = 0; v < block.vertexCount; ++v) {
        const std::uint8_t* vertex = data + vertices + v * kVertexSize;
        float base[3];
        basePosition(layer, vertex, base);
        // All layers share one array of positions, and firstVertex selects this layer's part of
        // it.
        float* out = instance->positions + (block.firstVertex + v) * 3;
        if (!bones) {
            std::memcpy(out, base, sizeof base);
            continue;
        }
        float sum[3] = {0, 0, 0}, total = 0.0f;
        const std::uint8_t* boneNumbers = vertex + kVertexBones;
        for (int i = 0; i < kBoneSlots && boneNumbers[i] != kNoBone; ++i) {
            const float weight = f32(vertex + kVertexBoneWeights + 4 * i);
            float moved[3];
            // Uses the render matrices, so breathing reaches the vertices. Bone numbers need no
            // test here, as checkLayer has compared them with the bone count.
            jsmath::transformPoint(instance->boneRenderMatrices + boneNumbers[i] * 16, base, moved);
            for (int c = 0; c < 3; ++c)
                sum[c] += moved[c] * weight;
            total += weight;
        }
        // Weights above 1 in all are normalised; the weight missing to 1
        // keeps the unmoved position, or with renormalising the sum is
        // divided by the weights' total.
        for (int c = 0; c < 3; ++c) {
            // Weights adding up to 0.75 keep a quarter of the base position, or are divided by
            // 0.75 when renormalising. A total of 0 goes to the other branch even then, which
            // gives the base and avoids dividing by zero.
            if (total > 1.0f || (renormalise && total > 0.0f))
                out[c] = sum[c] / total;
            else
                out[c] = sum[c] + base[c] * (1.0f - total);
        }
    }
}

// The pattern must be one of this layer's tables and not -1. maSetAnimation stores a number only
// after testing it against the layer's count, and advancePattern returns early on -1.
const std::uint8_t* patternTrack(const MaFile* file, const std::uint8_t* layer, std::int32_t pattern, std::uint32_t t)
{
    const std::uint8_t* table = file->data + u32(layer + kLayerPatternTable) + pattern * kPatternTableSize;
    return file->data + u32(table) + t * kPatternTrackSize;
}

// An explicit successor wins, which lets a track loop or jump. Without one the track steps on and
// holds its last frame: of 3 frames, 1 leads to 2 and 2 stays at 2.
std::int32_t followingFrame(const std::uint8_t* frames, std::uint32_t count, std::int32_t frame)
{
    const std::int32_t next = s32(frames + frame * kPatternFrameSize + 8);
    if (next >= 0)
        return next;
    return static_cast<std::uint32_t>(frame) + 1 < count ? frame + 1 : frame;
}

void advancePattern(MaInstance* instance, MaLayerBlock& block, const std::uint8_t* layer, MaPatternTrackState* tracks)
{
    // Values are rebuilt at each update, so a layer without a pattern, or a pattern lacking one of
    // the two slots, contributes zeros.
    std::memset(block.patternValues, 0, sizeof block.patternValues);
    if (block.pattern < 0)
        return;
    const MaFile* file = instance->file;
    for (std::uint32_t t = 0; t < block.patternTracks; ++t) {
        const std::uint8_t* track = patternTrack(file, layer, block.pattern, t);
        const std::uint32_t count = u32(track + 8);
        // An empty track has no frame 0 to read, so it must be skipped before its state is used as
        // an index.
        if (count == 0)
            continue;
        const std::uint8_t* frames = file->data + u32(track + 4);
        MaPatternTrackState& state = tracks[t];
        const std::int32_t duration = s32(frames + state.frame * kPatternFrameSize + 4);
        // The counter rises before the test. From a fresh state, duration 3 gives counters 1 and
        // 2, and the third update moves on with counter 0. A duration of 0 or less moves on at
        // each update.
        if (++state.counter >= duration) {
            state.frame = followingFrame(frames, count, state.frame);
            state.counter = 0;
        }
        // Read again from the state, because the step above may have changed the frame.
        const std::uint8_t* frame = frames + state.frame * kPatternFrameSize;
        float value[4];
        for (int c = 0; c < 4; ++c)
            value[c] = f32(frame + 12 + 4 * c);
        const std::int32_t length = s32(frame + 4);
        // Bit 0 asks for blending towards the following frame. The length test guards the
        // division: counter 1 of length 4 lies a quarter of the way.
        if ((u32(frame) & 0x1) != 0 && length > 0) {
            // Blends towards the frame the track will really enter, jumps included. A last frame
            // that holds blends with itself and so stays constant.
            const std::uint8_t* next = frames + followingFrame(frames, count, state.frame) * kPatternFrameSize;
            const float f = static_cast<float>(state.counter) / static_cast<float>(length);
            for (int c = 0; c < 4; ++c)
                value[c] += (f32(next + 12 + 4 * c) - value[c]) * f;
        }
        const std::uint32_t slot = u32(track);
        // Slots 0 and 1 are kept; updateLayer reads them as UV offset and force. If two tracks
        // name the same slot, the later one wins.
        if (slot < 2)
            std::memcpy(block.patternValues[slot], value, sizeof value);
    }
}

// The outgoing picture (texture, UV offset, alpha) becomes the second one
// and fades out over the incoming one from weight `strength`.
void startCrossFade(MaDrawCommand& command, std::int32_t texture, const float previousUV[2], float strength)
{
    // The old texture and alpha have to be saved before the texture is replaced below.
    command.secondTexture = command.texture;
    command.secondUVOffset[0] = previousUV[0];
    command.secondUVOffset[1] = previousUV[1];
    command.previousAlpha = command.alpha;
    command.texture = texture;
    command.crossFade = strength;
}

float wrapScroll(float value)
{
    // Values within 2 of zero pass unchanged. std::fmod keeps the sign, so 2.25 becomes 0.25 and
    // -2.25 becomes -0.25.
    if (value > 2.0f || value < -2.0f)
        value = std::fmod(value, 2.0f);
    return value;
}

// Runs one layer for this update: positions, then pattern, scrolling and animation channels, which
// together give UV offset, alpha, amplitude and force, and last the layer's kind. The bones and
// the list of active forces must be up to date before it is called.
void updateLayer(MaInstance* instance, std::uint32_t index)
{
    MaLayerBlock& block = instance->layers[index];
    MaDrawCommand& command = instance->commands[index];
    const std::uint8_t* layer = layerAt(instance, block);
    const std::uint32_t flags = u32(layer + kLayerFlags);
    const std::uint8_t* animation = blockAt(instance->file, u32(layer + kLayerAnimation));
    if (animation != nullptr)
        tiAnimAdvance(animation, &block.animation, 1.0f);
    animatePositions(instance, block, layer);

    // Last update's offset has to be kept now, because the command's own is overwritten further
    // down and both fades need the old one.
    const float previousUV[2] = {command.uvOffset[0], command.uvOffset[1]};
    block.uvOffset[0] = block.uvOffset[1] = 0.0f;
    block.amplitude = 1.0f;
    // Both alphas restart from 1 at each update, since channel 0 and updateCrossFade multiply into
    // them and would otherwise darken the layer further every time.
    command.alpha = command.secondAlpha = 1.0f;
    advancePattern(instance, block, layer, instance->patternStates + instance->patternAt[index]);
    block.uvOffset[0] = block.patternValues[0][0];
    block.uvOffset[1] = block.patternValues[0][1];
    if ((flags & kMaLayerScrollUV) != 0) {
        // The scroll adds up in its own field, because uvOffset is rebuilt from the pattern at
        // each update and would lose it.
        block.scroll[0] = wrapScroll(block.scroll[0] + f32(layer + kLayerScrollU));
        block.scroll[1] = wrapScroll(block.scroll[1] + f32(layer + kLayerScrollV));
        block.uvOffset[0] += block.scroll[0];
        block.uvOffset[1] += block.scroll[1];
    }
    // The file's factor multiplies, while channel 1 below adds: a factor of 0.5 and a key of 0.25
    // give 0.75.
    block.amplitude *= f32(layer + kLayerAmplitude);

    block.animatedForce[0] = block.animatedForce[1] = block.animatedForce[2] = 0.0f;
    if (animation != nullptr) {
        float value[4];
        // The value is read only when a result comes back, so a missing channel leaves the
        // defaults set above.
        if (tiAnimEvaluate(animation, &block.animation, 0, value) != nullptr) {
            command.alpha *= value[0];
            command.secondAlpha *= value[0];
        }
        if (tiAnimEvaluate(animation, &block.animation, 1, value) != nullptr)
            block.amplitude += value[0];
        if (tiAnimEvaluate(animation, &block.animation, 2, value) != nullptr)
            std::memcpy(block.animatedForce, value, 3 * sizeof(float));
        if (tiAnimEvaluate(animation, &block.animation, 3, value) != nullptr) {
            block.uvOffset[0] += value[0];
            block.uvOffset[1] += value[1];
        }
        // Channel 5: x the texture to switch to, y the value; the fade
        // starts at 1 − value, once for each switch.
        if (tiAnimEvaluate(animation, &block.animation, 5, value) != nullptr) {
            // The key holds the texture number as a float and is rounded to the nearest entry, so
            // 2.6 selects 3.
            const auto texture = static_cast<std::int32_t>(std::lround(value[0]));
            // Numbers outside the texture table are ignored. Comparing with the current texture
            // keeps a key that holds its value from restarting the fade at each update; a y of
            // 0.25 starts it at 0.75.
            if (texture >= 0 && static_cast<std::uint32_t>(texture) < instance->file->textureCount &&
                texture != command.texture)
                startCrossFade(command, texture, previousUV, 1.0f - value[1]);
        }
    }
    command.uvOffset[0] = block.uvOffset[0];
    command.uvOffset[1] = block.uvOffset[1];
    // A UV jump fades only while no other fade runs. A texture switch made just above leaves the
    // two textures different, so it is not replaced. The updateCount test skips the first update,
    // whose previous offset is merely the zero from the build.
    if ((flags & kMaLayerUVJumpFades) != 0 && command.texture == command.secondTexture &&
        command.crossFade <= 0.001f && (previousUV[0] != command.uvOffset[0] || previousUV[1] != command.uvOffset[1]) &&
        instance->updateCount > 1)
        startCrossFade(command, command.texture, previousUV, 1.0f);

    // The force from animation channel 2 and the one from pattern slot 1 add up, and the slot's
    // fourth value is not used.
    const float driving[3] = {block.animatedForce[0] + block.patternValues[1][0],
                              block.animatedForce[1] + block.patternValues[1][1],
                              block.animatedForce[2] + block.patternValues[1][2]};
    runLayerKind(instance, index, driving);
}

// While the outgoing picture differs, both draw, the fade weight falling by
// 0.03 a frame (34 frames from 1) with both alphas dipping along a quarter
// sine; then the layer draws alone again.
void updateCrossFade(MaDrawCommand& command)
{
    // Compared exactly: a fade needs a second picture that differs in texture or offset, since
    // otherwise both draws would show the same thing.
    const bool differs = command.secondTexture != command.texture || command.secondUVOffset[0] != command.uvOffset[0] ||
                         command.secondUVOffset[1] != command.uvOffset[1];
    if (differs && command.crossFade > 0.001f) {
        // At weight 1 the sine is 0 and the dip 0.3. At 0.5 it is about 0.707 + 0.3, which is
        // capped at 1, so the layer is darkest when the fade starts.
        const float dip = std::min(1.0f, std::sin((1.0f - command.crossFade) * kHalfPi) + 0.3f);
        command.alpha *= dip;
        command.secondAlpha *= dip;
        command.crossFade -= 0.03f;
        command.textureCount = 2;
        return;
    }
    command.textureCount = 1;
    // Once the weight has run out, the second picture is set equal to the current one. That
    // restores the equal textures the UV fade test in updateLayer asks for.
    if (command.crossFade < 0.001f) {
        command.crossFade = 0.0f;
        command.secondTexture = command.texture;
        command.secondUVOffset[0] = command.uvOffset[0];
        command.secondUVOffset[1] = command.uvOffset[1];
    }
}

} // namespace

// ---- measure and build ----------------------------------------------------------------------------

std::uint32_t maMeasureInstance(const MaFile* file, MaMeasure* out, std::uint32_t options, std::uint32_t forceSlots)
{
    // Returns 0 for a null file or a layout above 32 bits, and out keeps its old content in both
    // cases. A null out is allowed when only the size is wanted.
    if (file == nullptr)
        return 0;
    MaMeasure m{};
    std::uint32_t positionsAt = 0, workOffsetsAt = 0, patternOffsetsAt = 0;
    const std::uint64_t size = layOut(file, m, options, forceSlots, positionsAt, workOffsetsAt, patternOffsetsAt);
    if (size > UINT32_MAX)
        return 0;
    if (out != nullptr)
        *out = m;
    return m.size;
}

// The memory must be at least as large as maMeasureInstance reports for the same options and
// forceSlots. Returns 0 on failure, and the memory stays the caller's to release.
int maBuildInstance(const MaFile* file, void* memory, std::uint32_t options, std::uint32_t forceSlots)
{
    if (file == nullptr || memory == nullptr)
        return 0;
    MaMeasure m{};
    std::uint32_t positionsAt = 0, workOffsetsAt = 0, patternOffsetsAt = 0;
    if (layOut(file, m, options, forceSlots, positionsAt, workOffsetsAt, patternOffsetsAt) > UINT32_MAX)
        return 0;
    auto* base = static_cast<std::uint8_t*>(memory);
    // Much of the state relies on this clearing: scroll, swing, cross-fade weight, forces and the
    // counters all start at zero without being set below.
    std::memset(base, 0, m.size);
    auto* instance = reinterpret_cast<MaInstance*>(base);
    // The file is referenced and not copied, so it must outlive the instance.
    instance->file = file;
    instance->measure = m;
    instance->options = options;
    // No animation is selected yet. maCreateInstance does that afterwards, and other callers of
    // the build have to do it themselves.
    instance->animation = -1;
    instance->breathing = instance->speed = instance->pulse = 1.0f;
    instance->stiffnessFactor = instance->dampingFactor = instance->forceLimitFactor = 1.0f;
    instance->tint[0] = instance->tint[1] = instance->tint[2] = instance->tint[3] = 1.0f;
    instance->forceSlots = reinterpret_cast<MaForceSlot*>(base + m.forceSlotsAt);
    instance->forceSlotCount = forceSlots;
    instance->activeForces = reinterpret_cast<const MaForceSlot**>(base + m.activeForcesAt);
    instance->bones = reinterpret_cast<MaBoneState*>(base + m.boneStatesAt);
    instance->boneMatrices = reinterpret_cast<float*>(base + m.boneMatricesAt);
    instance->boneRenderMatrices = reinterpret_cast<float*>(base + m.boneRenderMatricesAt);
    instance->layers = reinterpret_cast<MaLayerBlock*>(base + m.layerBlocksAt);
    instance->positions = reinterpret_cast<float*>(base + positionsAt);
    instance->kindWorkAt = reinterpret_cast<std::uint32_t*>(base + workOffsetsAt);
    instance->patternAt = reinterpret_cast<std::uint32_t*>(base + patternOffsetsAt);
    instance->kindWork = base + m.kindWorkAt;
    instance->patternStates = reinterpret_cast<MaPatternTrackState*>(base + m.patternStatesAt);
    instance->commands = reinterpret_cast<MaDrawCommand*>(base + m.drawCommandsAt);
    if ((options & kMaPrivateBuffers) != 0) {
        // The added bytes keep both requests above zero for a file without quads or vertices.
        instance->indices = static_cast<std::uint16_t*>(hookAlloc(std::size_t{m.indexCount} * 2 + 2, kInstanceLabel));
        instance->vertices = static_cast<float*>(hookAlloc(std::size_t{m.vertexCount} * 20 + 4, kInstanceLabel));
        if (instance->indices == nullptr || instance->vertices == nullptr) {
            // One of the two may have succeeded, so both are released. Clearing the pointers
            // leaves none to freed memory in the caller's block.
            hookFree(instance->indices);
            hookFree(instance->vertices);
            instance->indices = nullptr;
            instance->vertices = nullptr;
            return 0;
        }
    } else {
        instance->indices = reinterpret_cast<std::uint16_t*>(base + m.indexBufferAt);
        instance->vertices = reinterpret_cast<float*>(base + m.vertexBufferAt);
    }

    tiAnimInit(wholeBlock(instance), &instance->whole);
    for (std::uint32_t b = 0; b < file->boneCount; ++b) {
        MaBoneState& bone = instance->bones[b];
        tiAnimInit(blockAt(file, u32(boneAt(file, b) + kBoneAnimation)), &bone.animation);
        // The cleared memory would give scale 0 and collapse the bone, so 1 is set here for bones
        // without animation.
        bone.scale[0] = bone.scale[1] = bone.scale[2] = 1.0f;
        jsmath::identity(instance->boneMatrices + b * 16);
        jsmath::identity(instance->boneRenderMatrices + b * 16);
    }

    // Running starts of each layer's part in the shared arrays. They have to advance by the same
    // amounts that layOut added up, or parts would overlap.
    std::uint32_t index = 0, vertex = 0, firstIndex = 0, work = 0, patterns = 0;
    forEachLayer(file, [&](std::uint32_t g, const std::uint8_t* group, std::uint32_t layerOffset) {
        const std::uint8_t* layer = file->data + layerOffset;
        MaLayerBlock& block = instance->layers[index];
        block.layerOffset = layerOffset;
        block.group = g;
        // Layers of a group marked this way are built completely but left out of updateLayer, so
        // they keep their state from here.
        block.skipped = u32(group + kGroupSkip) != 0 ? 1 : 0;
        block.firstVertex = vertex;
        block.vertexCount = u32(layer + kLayerVertexCount);
        block.firstIndex = firstIndex;
        block.quadCount = u32(layer + kLayerQuadCount);
        block.pattern = -1;
        tiAnimInit(blockAt(file, u32(layer + kLayerAnimation)), &block.animation);

        MaDrawCommand& command = instance->commands[index];
        command.layerFlags = u32(layer + kLayerFlags);
        command.firstIndex = firstIndex;
        command.indexCount = block.quadCount * 6;
        command.firstVertex = vertex;
        command.alpha = command.secondAlpha = command.previousAlpha = 1.0f;
        // Both textures start equal, so updateCrossFade finds no difference and the layer draws
        // alone.
        command.texture = command.secondTexture = static_cast<std::int32_t>(u32(group + kGroupTexture));
        command.textureCount = 1;
        command.layerOffset = layerOffset;

        const std::uint32_t quads = u32(layer + kLayerQuadTable);
        for (std::uint32_t q = 0; q < block.quadCount; ++q) {
            // File corners count from the layer's first vertex and are moved to the instance's
            // numbering. For a layer starting at vertex 100, corners 0, 1, 2, 3 give the triangles
            // 100, 101, 103 and 101, 102, 103.
            std::uint32_t corner[4];
            for (int c = 0; c < 4; ++c)
                corner[c] = vertex + u32(file->data + quads + q * kQuadSize + 4 * c);
            const std::uint32_t order[6] = {corner[0], corner[1], corner[3], corner[1], corner[2], corner[3]};
            // The cast to 16 bits loses nothing, because checkLayer bounds the vertex total of the
            // whole file.
            for (int i = 0; i < 6; ++i)
                instance->indices[firstIndex + q * 6 + i] = static_cast<std::uint16_t>(order[i]);
        }
        const std::uint32_t vertices = u32(layer + kLayerVertexTable);
        for (std::uint32_t v = 0; v < block.vertexCount; ++v) {
            const std::uint8_t* record = file->data + vertices + v * kVertexSize;
            float* position = instance->positions + (vertex + v) * 3;
            // The unposed position goes to both the working array and the vertex buffer, so both
            // hold usable positions before the first update.
            basePosition(layer, record, position);
            float* out = instance->vertices + (vertex + v) * 5;
            std::memcpy(out, position, 3 * sizeof(float));
            // The last two of the five floats are the file's own x and y, before the layer's scale
            // and offset.
            out[3] = f32(record + kVertexX);
            out[4] = f32(record + kVertexY);
        }
        // Both offsets are stored before initLayerKind is called, which gets just the instance and
        // the index and has to find the layer's data through them.
        instance->kindWorkAt[index] = work;
        work += static_cast<std::uint32_t>(align16(kindWorkBytes(s32(layer + kLayerKind), block.vertexCount)));
        instance->patternAt[index] = patterns;
        patterns += patternTracksOf(file->data, layer);
        initLayerKind(instance, index);
        vertex += block.vertexCount;
        firstIndex += block.quadCount * 6;
        ++index;
    });
    return 1;
}

MaInstance* maCreateInstance(const MaFile* file)
{
    // Options and force slots must be the same here and in the build below, since the size is
    // right for that combination alone.
    const std::uint32_t size = maMeasureInstance(file, nullptr, kMaPrivateBuffers, kMaForceSlots);
    if (size == 0)
        return nullptr;
    void* memory = hookAllocAligned(size, 16, kInstanceLabel);
    if (memory == nullptr)
        return nullptr;
    if (maBuildInstance(file, memory, kMaPrivateBuffers, kMaForceSlots) == 0) {
        // A failed build has already released its own buffers, so only the block is left to free.
        hookFree(memory);
        return nullptr;
    }
    auto* instance = static_cast<MaInstance*>(memory);
    // Starts with animation 0, so tracks and patterns are selected before the first update.
    maSetAnimation(instance, 0);
    return instance;
}

// Frees at once, without looking at queued draws, and needs a non-null instance. Buffers within
// the block go with it; private ones are freed first, because their pointers are stored in the
// instance.
void maFreeInstance(MaInstance* instance)
{
    if ((instance->options & kMaPrivateBuffers) != 0) {
        hookFree(instance->indices);
        hookFree(instance->vertices);
    }
    hookFree(instance);
}

void maDestroyInstance(MaInstance* instance)
{
    if (instance == nullptr)
        return;
    // Queued draws still refer to this instance, so it is only marked and its memory stays in
    // place. The caller must treat it as gone in either case.
    if (instance->queuedDraws > 0) {
        instance->destroyed = 1;
        return;
    }
    maFreeInstance(instance);
}

// ---- animation and update ---------------------------------------------------------------------------

void maSetAnimation(MaInstance* instance, std::int32_t number)
{
    // Selects the same number in the whole-picture, layer and bone animations and in the layers'
    // patterns. Positions and commands change with the next maUpdate, not here.
    if (instance == nullptr)
        return;
    const MaFile* file = instance->file;
    // This bit stays set through the next update, which clears it at its end.
    instance->stateFlags |= 1;
    instance->animation = number;
    if (const std::uint8_t* block = wholeBlock(instance))
        tiAnimSelect(block, &instance->whole, number);
    for (std::uint32_t l = 0; l < file->layerCount; ++l) {
        MaLayerBlock& block = instance->layers[l];
        const std::uint8_t* layer = layerAt(instance, block);
        if (const std::uint8_t* animation = blockAt(file, u32(layer + kLayerAnimation)))
            tiAnimSelect(animation, &block.animation, number);
        const std::uint32_t count = u32(layer + kLayerPatternCount);
        // A negative number, or one past this layer's patterns, gives no table. Layers may differ
        // in their pattern count, so this is decided for each one.
        const std::uint8_t* table =
            number >= 0 && static_cast<std::uint32_t>(number) < count
                ? file->data + u32(layer + kLayerPatternTable) + static_cast<std::uint32_t>(number) * kPatternTableSize
                : nullptr;
        // A pattern without tracks is treated like a missing one.
        if (table != nullptr && u32(table + 4) > 0) {
            block.pattern = number;
            block.patternTracks = u32(table + 4);
            MaPatternTrackState* tracks = instance->patternStates + instance->patternAt[l];
            // Restarts all tracks at frame 0, even when the same number is selected again. The
            // states fit, because patternTracksOf reserved room for the layer's largest pattern.
            std::memset(tracks, 0, sizeof(MaPatternTrackState) * block.patternTracks);
        } else if ((u32(layer + kLayerFlags) & kMaLayerKeepPattern) == 0) {
            // Without the keep flag the layer drops its pattern. With it, the earlier pattern runs
            // on from where it was, its states untouched.
            block.pattern = -1;
            block.patternTracks = 0;
        }
    }
    for (std::uint32_t b = 0; b < file->boneCount; ++b)
        if (const std::uint8_t* animation = blockAt(file, u32(boneAt(file, b) + kBoneAnimation)))
            tiAnimSelect(animation, &instance->bones[b].animation, number);
}

void maSetTint(MaInstance* instance, float r, float g, float b, float a)
{
    if (instance == nullptr)
        return;
    // The four values are stored as given, without clamping.
    instance->tint[0] = r;
    instance->tint[1] = g;
    instance->tint[2] = b;
    instance->tint[3] = a;
}

// Advances the instance by one frame, whatever time has passed. The order carries data forward:
// phase and pulse feed the bones, the bones feed the positions, and the active forces must be
// listed before the layers run.
void maUpdate(MaInstance* instance)
{
    if (instance == nullptr)
        return;
    const MaFile* file = instance->file;
    ++instance->updateCount;
    // The factor from channel 0 holds for this update alone, whereas pulse is stored and keeps its
    // last value when channel 1 gives no result.
    float speedFactor = 1.0f;
    if (const std::uint8_t* block = wholeBlock(instance)) {
        tiAnimAdvance(block, &instance->whole, 1.0f);
        float value[4];
        if (tiAnimEvaluate(block, &instance->whole, 0, value) != nullptr)
            speedFactor = value[0];
        if (tiAnimEvaluate(block, &instance->whole, 1, value) != nullptr)
            instance->pulse = value[0];
    }
    // One step is speed * factor / 280, so speed 2 completes a cycle in 140 updates.
    instance->phase += instance->speed * kPhaseStep * speedFactor;
    if (instance->phase > 1.0f) {
        // The usual small step needs just one subtraction: 1.25 becomes 0.25. A phase still above
        // 1, such as 2.7, is cut to its fraction 0.7.
        instance->phase -= 1.0f;
        if (instance->phase > 1.0f) // a speed of more than 280 phases a frame
            instance->phase -= std::floor(instance->phase);
    }

    if (file->boneCount > 0) {
        // Done marks: on the stack for the usual few bones.
        std::uint8_t small[256];
        std::uint8_t* done = file->boneCount <= sizeof small
                                 ? small
                                 : static_cast<std::uint8_t*>(hookAlloc(file->boneCount, kInstanceLabel));
        // If the allocation for more than 256 bones fails, the bones keep their last matrices for
        // this update and the layers still run.
        if (done != nullptr) {
            updateBones(instance, done);
            if (done != small)
                hookFree(done);
        }
    }

    // The list is rebuilt at each update. Slots are taken in order, so once kMaMaxActiveForces are
    // found, later slots are left out.
    instance->activeForceCount = 0;
    for (std::uint32_t s = 0; s < instance->forceSlotCount && instance->activeForceCount < kMaMaxActiveForces; ++s) {
        const float* f = instance->forceSlots[s].force;
        // A force shorter than 0.01 counts as off: (0.003, 0.004, 0) has length 0.005 and is
        // skipped. The list holds pointers into the slots, not copies.
        if (std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]) >= 0.01f)
            instance->activeForces[instance->activeForceCount++] = &instance->forceSlots[s];
    }

    for (std::uint32_t l = 0; l < file->layerCount; ++l)
        if (instance->layers[l].skipped == 0)
            updateLayer(instance, l);
    // Runs over skipped layers too, which does them no harm: fades start in updateLayer alone, so
    // these still draw a single picture. It comes after updateLayer, which sets the alphas that
    // the dip multiplies.
    for (std::uint32_t l = 0; l < file->layerCount; ++l)
        updateCrossFade(instance->commands[l]);
    instance->stateFlags &= ~1u;
}

// ---- settings and accessors --------------------------------------------------------------------------

MaForceSlot* maGetForceSlot(MaInstance* instance, std::int32_t n)
{
    // The slot is returned for the caller to write into, and maUpdate reads it at the next frame.
    // It lies inside the instance and ends with it; a number out of range gives null.
    if (instance == nullptr || n < 0 || static_cast<std::uint32_t>(n) >= instance->forceSlotCount)
        return nullptr;
    return &instance->forceSlots[n];
}

void maSetStiffness(MaInstance* instance, float factor)
{
    // Replaces the previous factor, which is 1 after the build; calls do not multiply up. Damping
    // and force limit below work alike.
    if (instance != nullptr)
        instance->stiffnessFactor = factor;
}
void maSetDamping(MaInstance* instance, float factor)
{
    if (instance != nullptr)
        instance->dampingFactor = factor;
}
void maSetForceLimit(MaInstance* instance, float factor)
{
    if (instance != nullptr)
        instance->forceLimitFactor = factor;
}
void maSelectVariant(MaInstance*, std::int32_t) {}

// This pointer and the next three lead into memory the instance owns, so they must not be used
// after it is freed. Indices already count from the start of the shared vertex buffer.
const std::uint16_t* maGetIndexBuffer(const MaInstance* instance) { return instance ? instance->indices : nullptr; }
const float* maGetVertexBuffer(const MaInstance* instance) { return instance ? instance->vertices : nullptr; }
const MaDrawCommand* maGetDrawCommands(const MaInstance* instance) { return instance ? instance->commands : nullptr; }
const MaMeasure* maGetMeasure(const MaInstance* instance) { return instance ? &instance->measure : nullptr; }
std::uint32_t maGetUpdateCount(const MaInstance* instance) { return instance ? instance->updateCount : 0; }
float maGetPhase(const MaInstance* instance) { return instance ? instance->phase : 0.0f; }
// -1 stands for a null instance as well as for one with no animation selected yet.
std::int32_t maGetAnimation(const MaInstance* instance) { return instance ? instance->animation : -1; }
std::uint32_t maGetActiveForceCount(const MaInstance* instance) { return instance ? instance->activeForceCount : 0; }
std::int32_t maGetLayerPattern(const MaInstance* instance, std::uint32_t layer)
{
    // Gives -1 for a null instance, a layer out of range and a layer without a pattern alike. With
    // the keep flag the result can differ from the selected animation number.
    return instance != nullptr && layer < instance->file->layerCount ? instance->layers[layer].pattern : -1;
}
// The 16 floats that child bones attach to, without the breathing scale. Before the first update
// this is the identity.
const float* maGetBoneMatrix(const MaInstance* instance, std::uint32_t bone)
{
    return instance != nullptr && bone < instance->file->boneCount ? instance->boneMatrices + bone * 16 : nullptr;
}
// The matrix that moves the vertices. It equals the one above unless the bone's breathing flag is
// set.
const float* maGetBoneRenderMatrix(const MaInstance* instance, std::uint32_t bone)
{
    return instance != nullptr && bone < instance->file->boneCount ? instance->boneRenderMatrices + bone * 16 : nullptr;
}
