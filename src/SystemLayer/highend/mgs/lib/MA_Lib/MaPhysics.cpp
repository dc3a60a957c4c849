// The six physics kinds of MA layers: each moves a layer's animated
// positions into the vertex buffer, with its own work per layer or vertex.
//
// Common values: R = max(texture width, height) × 0.1 × the layer's
// amplitude; w a vertex's physics weight; mass = (1 − s) × 1000 + s ×
// 100000; damping factor = (1 − d) × 0.9 + d; the driving force is the
// layer's animated force plus its pattern force. One update is one time
// step.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "SystemLayer/highend/mgs/lib/MA_Lib/MaInternal.h"

using namespace ma;

namespace {

// Exactly twice kPi in these rounded values, so subtracting it from a phase just above kPi lands
// just above -kPi.
constexpr float kTwoPi = 6.28318f;
constexpr float kPi = 3.14159f;
// Mesh and per-vertex springs pin vertices at or below this weight to their animated position. The
// other kinds need no such test: their offsets are multiplied by the weight or not made at all.
constexpr float kStillWeight = 0.01f;

// What one layer's physics reads and writes during a single runLayerKind call. Both vertices and
// positions already point at the layer's first vertex, so every index v here is local to the
// layer. s and d are copies, which lets kind 5 scale them without touching the file. The type of
// work depends on the kind, and each kind casts it to its own record.
struct LayerContext {
    MaInstance* instance;
    const MaLayerBlock* block;
    const std::uint8_t* layer;
    std::uint8_t* work;
    float* vertices; // the layer's first vertex in the vertex buffer
    const float* positions;
    float textureWidth, textureHeight;
    float s, d;

    const std::uint8_t* vertex(std::uint32_t v) const
    {
        return instance->file->data + u32(layer + kLayerVertexTable) + v * kVertexSize;
    }
    float weight(std::uint32_t v) const { return f32(vertex(v) + kVertexWeight); }
    // Turns the unitless spring displacements into position units. A 512 by 256 texture with
    // amplitude 0.5 gives 512 × 0.1 × 0.5 = 25.6.
    float reach() const { return std::max(textureWidth, textureHeight) * 0.1f * block->amplitude; }
    // A larger s means a heavier, slower layer: s = 0 gives 1000, s = 0.5 gives 50500 and s = 1
    // gives 100000.
    float mass() const { return (1.0f - s) * 1000.0f + s * 100000.0f; }
    // The share of velocity kept after each update, so a larger value means less damping: d = 0
    // keeps 0.9, d = 1 keeps everything and the motion never loses speed through it.
    float damping() const { return (1.0f - d) * 0.9f + d; }
    bool takesForces() const { return (u32(layer + kLayerFlags) & kMaLayerTakesForces) != 0; }
    // The buffer holds five floats a vertex; u and v at offsets 3 and 4 are left as they are.
    void put(std::uint32_t v, float x, float y, float z) const
    {
        vertices[v * 5] = x;
        vertices[v * 5 + 1] = y;
        vertices[v * 5 + 2] = z;
    }
    void putAnimated(std::uint32_t v) const { put(v, positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]); }
};

float length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Shortens v to `limit` when it is longer.
void limitLength(float* v, float limit)
{
    const float length = length3(v);
    // The zero test matters when the limit is negative, as a zero vector would then pass the first
    // test and be divided by. A negative limit acts as 0 instead of reversing the vector. With
    // limit 2, (3, 4, 0) has length 5 and becomes (1.2, 1.6, 0).
    if (length > limit && length > 0.0f) {
        const float scale = std::max(limit, 0.0f) / length;
        for (int c = 0; c < 3; ++c)
            v[c] *= scale;
    }
}

// Kinds 1 to 3: the active forces (when they act on the layer) plus the
// driving force, shortened to the layer's force limit.
void totalForce(const LayerContext& c, const float driving[3], float out[3])
{
    std::memcpy(out, driving, 3 * sizeof(float));
    if (c.takesForces())
        for (std::uint32_t i = 0; i < c.instance->activeForceCount; ++i)
            for (int k = 0; k < 3; ++k)
                out[k] += c.instance->activeForces[i]->force[k];
    // Limiting comes after the sum, so opposing forces cancel first and the driving force counts
    // toward the limit. Distance and radius play no part here, unlike in vertexSprings.
    limitLength(out, f32(c.layer + kLayerForceLimit));
}

void rigid(const LayerContext& c)
{
    for (std::uint32_t v = 0; v < c.block->vertexCount; ++v)
        c.putAnimated(v);
}

// A single damped spring serves the whole layer; vertices differ only in how far their weight lets
// them follow it. Under a constant force it settles at half that force, where force × 500 equals
// 1000 × displacement.
void pendulum(const LayerContext& c, const float driving[3])
{
    auto& point = *reinterpret_cast<MaSpringPoint*>(c.work);
    float force[3];
    totalForce(c, driving, force);
    const float mass = c.mass(), damping = c.damping();
    for (int k = 0; k < 3; ++k) {
        const float a = force[k] * 500.0f - 1000.0f * point.displacement[k];
        // Velocity is updated before the displacement uses it, and damped only afterwards. From
        // rest with force 1, mass 1000 and damping 0.9, the first update gives velocity 0.5,
        // displacement 0.5 and a kept velocity of 0.45.
        point.velocity[k] += a / mass;
        point.displacement[k] += point.velocity[k];
        point.velocity[k] *= damping;
    }
    const float reach = c.reach();
    for (std::uint32_t v = 0; v < c.block->vertexCount; ++v) {
        const float* p = c.positions + v * 3;
        const float w = c.weight(v) * reach;
        c.put(v, p[0] + point.displacement[0] * w, p[1] + point.displacement[1] * w, p[2] + point.displacement[2] * w);
    }
}

// Edges pull their ends toward their rest length (the distance of their
// animated positions); moving vertices integrate that with the forces and a
// gravity, their velocity kept by the damping factor, and are drawn back
// toward their animated position by 1 − damping factor a frame.
void springMesh(const LayerContext& c, const float driving[3])
{
    auto* mesh = reinterpret_cast<MaMeshVertex*>(c.work);
    const bool in3D = (u32(c.layer + kLayerFlags) & kMaLayerSpring3D) != 0;
    const int axes = in3D ? 3 : 2;
    // Runs opposite to the mass: raising s both weakens the edges and makes the vertices heavier.
    const float stiffness = (1.0f - c.s) * 3000.0f + c.s * 100.0f;
    // Uses the same 2560 factor as the forces but is added after the force limit, so the limit
    // never reduces it.
    const float gravity = f32(c.layer + kLayerParam52) * 2560.0f;
    float force[3];
    totalForce(c, driving, force);
    const std::uint32_t count = c.block->vertexCount;
    for (std::uint32_t v = 0; v < count; ++v) {
        // The accumulators must be cleared before the edge loop, because each edge adds to both of
        // its ends.
        float* pull = mesh[v].reserved; // this frame's edge forces
        pull[0] = pull[1] = pull[2] = 0.0f;
    }
    const std::uint8_t* edges = c.instance->file->data + u32(c.layer + kLayerEdgeTable);
    for (std::uint32_t e = 0; e < u32(c.layer + kLayerEdgeCount); ++e) {
        const std::uint32_t a = u32(edges + e * kEdgeSize), b = u32(edges + e * kEdgeSize + 4);
        float rest = 0.0f, length = 0.0f, delta[3] = {0, 0, 0};
        for (int k = 0; k < axes; ++k) {
            const float r = c.positions[b * 3 + k] - c.positions[a * 3 + k];
            rest += r * r;
            delta[k] = mesh[b].position[k] - mesh[a].position[k];
            length += delta[k] * delta[k];
        }
        rest = std::sqrt(rest);
        length = std::sqrt(length);
        // Ends that coincide give no direction to pull along, and dividing by their length would
        // fail.
        if (length < 1e-6f)
            continue;
        // Dividing by length here makes delta × pull a force of stiffness × stretch. With
        // stiffness 3000, rest 10 and length 12, pull is 500 and the force 6000 along the edge. A
        // compressed edge gives a negative pull, which pushes its ends apart.
        const float pull = stiffness * (length - rest) / length;
        for (int k = 0; k < axes; ++k) {
            mesh[a].reserved[k] += delta[k] * pull;
            mesh[b].reserved[k] -= delta[k] * pull;
        }
    }
    const float mass = c.mass(), back = 1.0f - c.damping();
    for (std::uint32_t v = 0; v < count; ++v) {
        MaMeshVertex& m = mesh[v];
        const float* animated = c.positions + v * 3;
        // Pinned vertices anchor the mesh: they ignore forces, yet their edges still pull on
        // moving neighbours. Above the threshold the weight has no further effect in this kind.
        if (c.weight(v) <= kStillWeight) {
            std::memcpy(m.position, animated, sizeof m.position);
            std::memset(m.velocity, 0, sizeof m.velocity);
        } else {
            const float applied[3] = {force[0] * 2560.0f, force[1] * 2560.0f + gravity, force[2] * 2560.0f};
            for (int k = 0; k < axes; ++k) {
                m.velocity[k] = std::clamp(m.velocity[k] + (m.reserved[k] + applied[k]) / mass, -99999.0f, 99999.0f);
                m.position[k] += m.velocity[k];
                m.velocity[k] *= 1.0f - back;
                // With d = 0 this closes a tenth of the remaining gap to the animation; with d = 1
                // back is 0 and only the edges hold the shape.
                m.position[k] += (animated[k] - m.position[k]) * back;
            }
            // Without the 3D flag, z takes no part in edge lengths or integration and simply
            // follows the animation.
            if (!in3D)
                m.position[2] = animated[2];
        }
        c.put(v, m.position[0], m.position[1], m.position[2]);
    }
}

float wrapPhase(float phase)
{
    if (phase > kPi)
        phase -= kTwoPi;
    else if (phase < -kPi)
        phase += kTwoPi;
    if (phase > kPi || phase < -kPi) // a speed of more than a period a frame
        phase = std::remainder(phase, kTwoPi);
    return phase;
}

// In this kind s and d are the phase steps per update, not stiffness and damping, and the offset
// is computed afresh each time from the two phases.
void sway(const LayerContext& c, const float driving[3])
{
    auto& phases = *reinterpret_cast<MaSwayPhases*>(c.work);
    phases.phase1 = wrapPhase(phases.phase1 + c.s);
    phases.phase2 = wrapPhase(phases.phase2 + c.d);
    float force[3];
    totalForce(c, driving, force);
    const float f1 = f32(c.layer + kLayerParam52), f2 = f32(c.layer + kLayerParam56);
    const float amplitudeX = f32(c.layer + kLayerParam60), amplitudeY = f32(c.layer + kLayerParam64);
    const float aspect = c.textureHeight > 0.0f ? c.textureWidth / c.textureHeight : 1.0f;
    const float size = std::max(c.textureWidth, c.textureHeight) * c.block->amplitude;
    for (std::uint32_t v = 0; v < c.block->vertexCount; ++v) {
        const std::uint8_t* vertex = c.vertex(v);
        // The wave is sampled at the vertex's position in the file, not the animated one, so
        // animation moving the layer doesn't shift the wave across it.
        const float x = f32(vertex + kVertexX), y = f32(vertex + kVertexY);
        const float scale = c.weight(v) * size;
        const float* p = c.positions + v * 3;
        // The x offset varies along y and the y offset along x. Forces add a constant lean of 0.05
        // per unit, scaled by weight and size like the wave; z stays animated.
        const float dx = amplitudeX * std::cos(y * 50.0f * f1 + phases.phase1) + force[0] * 0.05f;
        const float dy = amplitudeY * std::sin(x * aspect * 50.0f * f2 + phases.phase2) + force[1] * 0.05f;
        c.put(v, p[0] + scale * dx, p[1] + scale * dy, p[2]);
    }
}

// Every vertex on its own spring, pushed by the forces whose radius reaches
// it (with layer flag 0x4), by its animated motion and by the driving force.
void vertexSprings(const LayerContext& c, const float driving[3])
{
    auto* springs = reinterpret_cast<MaVertexSpring*>(c.work);
    MaInstance* instance = c.instance;
    // Here the limit applies to each force separately, scaled by the instance's factor, and the
    // driving force is not limited.
    const float limit = instance->forceLimitFactor * f32(c.layer + kLayerForceLimit);
    // Limited copies, since the slots are shared and const. activeForceCount must not exceed
    // kMaMaxActiveForces.
    float forces[kMaMaxActiveForces][3];
    const std::uint32_t forceCount = c.takesForces() ? instance->activeForceCount : 0;
    for (std::uint32_t i = 0; i < forceCount; ++i) {
        std::memcpy(forces[i], instance->activeForces[i]->force, sizeof forces[i]);
        limitLength(forces[i], limit);
    }
    const float mass = c.mass(), damping = c.damping(), reach = c.reach();
    for (std::uint32_t v = 0; v < c.block->vertexCount; ++v) {
        MaVertexSpring& spring = springs[v];
        const float* base = c.positions + v * 3;
        const float w = c.weight(v);
        if (w <= kStillWeight) {
            c.putAnimated(v);
            continue;
        }
        // On the first update the previous position is set to the current one, so the motion term
        // is zero rather than a kick from a position never held.
        if (spring.hasPrevious == 0) {
            std::memcpy(spring.previousBase, base, sizeof spring.previousBase);
            spring.hasPrevious = 1;
        }
        float a[3];
        // Motion pushes the spring the opposite way, so the vertex lags: a base that moved by +2
        // adds −20.
        for (int k = 0; k < 3; ++k)
            a[k] = (spring.previousBase[k] - base[k]) * 10.0f + driving[k] - 1000.0f * spring.displacement[k];
        for (std::uint32_t i = 0; i < forceCount; ++i) {
            const MaForceSlot& slot = *instance->activeForces[i];
            // Distance is measured in x and y from the animated position, not the displaced one.
            // The force fades linearly: radius 100 and distance 25 leave 0.75, times 500.
            const float distance = std::sqrt((slot.x - base[0]) * (slot.x - base[0]) + (slot.y - base[1]) * (slot.y - base[1]));
            if (slot.radius > 0.0f && distance < slot.radius)
                for (int k = 0; k < 3; ++k)
                    a[k] += forces[i][k] * (1.0f - distance / slot.radius) * 500.0f;
        }
        for (int k = 0; k < 3; ++k) {
            spring.velocity[k] += a[k] / mass;
            spring.displacement[k] += spring.velocity[k];
            spring.velocity[k] *= damping;
        }
        std::memcpy(spring.previousBase, base, sizeof spring.previousBase);
        c.put(v, base[0] + spring.displacement[0] * w * reach, base[1] + spring.displacement[1] * w * reach,
              base[2] + spring.displacement[2] * w * reach);
    }
}

} // namespace

namespace ma {

// These sizes must match the records the kinds cast their work to. Kinds without work, unknown
// ones included, get 0 and are run by rigid, which never reads it.
std::uint32_t kindWorkBytes(std::int32_t kind, std::uint32_t vertexCount)
{
    switch (kind) {
    case 1:
        return sizeof(MaSpringPoint);
    case 2:
        return sizeof(MaMeshVertex) * vertexCount;
    case 3:
        return sizeof(MaSwayPhases);
    case 4:
    case 5:
        return sizeof(MaVertexSpring) * vertexCount;
    default:
        return 0;
    }
}

// Only kind 2 stores absolute positions and needs this copy; the other kinds' work holds
// displacements or phases and is not written here.
void initLayerKind(MaInstance* instance, std::uint32_t layerIndex)
{
    const MaLayerBlock& block = instance->layers[layerIndex];
    const std::uint8_t* layer = layerAt(instance, block);
    if (s32(layer + kLayerKind) != 2)
        return;
    // The mesh starts at rest on its animated positions.
    auto* mesh = reinterpret_cast<MaMeshVertex*>(instance->kindWork + instance->kindWorkAt[layerIndex]);
    for (std::uint32_t v = 0; v < block.vertexCount; ++v)
        std::memcpy(mesh[v].position, instance->positions + (block.firstVertex + v) * 3, sizeof mesh[v].position);
}

void runLayerKind(MaInstance* instance, std::uint32_t layerIndex, const float drivingForce[3])
{
    const MaLayerBlock& block = instance->layers[layerIndex];
    const std::uint8_t* layer = layerAt(instance, block);
    const MaFile* file = instance->file;
    // The texture is found through the layer's group, and its size sets the scale of the motion.
    const std::uint32_t textureNumber = u32(file->data + u32(file->data + kGroupTable) + block.group * kGroupSize + kGroupTexture);
    const std::uint8_t* texture = file->data + u32(file->data + kTextureTable) + textureNumber * kTextureSize;
    LayerContext c{instance,
                   &block,
                   layer,
                   instance->kindWork + instance->kindWorkAt[layerIndex],
                   instance->vertices + block.firstVertex * 5,
                   instance->positions + block.firstVertex * 3,
                   static_cast<float>(u32(texture + kTextureWidth)),
                   static_cast<float>(u32(texture + kTextureHeight)),
                   f32(layer + kLayerS),
                   f32(layer + kLayerD)};
    const std::int32_t kind = s32(layer + kLayerKind);
    if (kind == 5) {
        // Groups of vertices are not described by the files: kind 5 runs
        // as kind 4 with the instance's stiffness and damping factors.
        c.s *= std::clamp(instance->stiffnessFactor, 0.0f, 1.0f);
        // Factors below 1 lower both values: a smaller s makes the vertices lighter and quicker, a
        // smaller d makes them settle sooner.
        c.d *= std::clamp(instance->dampingFactor, 0.0f, 1.0f);
    }
    switch (kind) {
    case 1:
        pendulum(c, drivingForce);
        break;
    case 2:
        springMesh(c, drivingForce);
        break;
    case 3:
        sway(c, drivingForce);
        break;
    case 4:
    case 5:
        vertexSprings(c, drivingForce);
        break;
    default:
        rigid(c);
        break;
    }
}

} // namespace ma
