// What the gpt layer draws: the primitive kinds and their vertex and index
// writers, CPU quad clipping, the primitive and effect shader sets, sprites,
// custom draws and the rainbow foil.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/GptInternal.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"

namespace {

// ---- vertex formats ---------------------------------------------------------------------------
//
//   0  2D flat       x, y, z floats; r, g, b, a bytes            16 bytes
//   1  2D textured   x, y, z, u, v floats; r, g, b, a bytes      24 bytes
//   2  3D flat       as 0                                        16 bytes
//   3  3D textured   x, y, z, u floats, then 1 − v; r, g, b, a   24 bytes

struct FlatVertex {
    float x, y, z;
    std::uint8_t rgba[4];
};
struct TexturedVertex {
    float x, y, z, u, v;
    std::uint8_t rgba[4];
};
// The sizes are also written out by hand in kFormatStride and as the stream strides in addLayout,
// so a change to either struct has to be made in all three places.
static_assert(sizeof(FlatVertex) == 16 && sizeof(TexturedVertex) == 24);

// Indexed by the batch's format. gptEmitPrimitive measures the free vertex memory with it before
// PrimitiveWriter, which has no bounds check of its own, copies the structs.
constexpr std::uint32_t kFormatStride[4] = {16, 24, 16, 24};

// A batch is addressed by 16-bit indices from its first vertex.
constexpr std::uint64_t kBatchVertexLimit = 65536;

// The four colour bytes of a vertex, r, g, b, a in memory order: each float
// times 254.9, truncated; values outside 0 to 1 (and NaN, as 0) stay inside
// the byte. With SSE2 the four go together: the maximum with 0 also turns
// NaN into 0 (MAXPS answers its second operand when either is NaN), the
// minimum with 255 keeps 255 itself, and truncation does the rest.
#if defined(__SSE2__)
void colourBytes(const GptVertex& in, std::uint8_t (&rgba)[4])
{
    // The unaligned load below reads four floats starting at r, so r, g, b and a must lie next to
    // each other in that order.
    static_assert(offsetof(GptVertex, g) == offsetof(GptVertex, r) + 4 && offsetof(GptVertex, a) == offsetof(GptVertex, r) + 12);
    __m128 scaled = _mm_mul_ps(_mm_loadu_ps(&in.r), _mm_set1_ps(254.9f));
    scaled = _mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    // After the clamp the values are 0 to 255, so neither narrowing step saturates. A colour of
    // 1.0 becomes 254.9 and is stored as 254, 0.5 becomes 127.45 and is stored as 127; 255 needs
    // an input slightly above 1.
    const __m128i words = _mm_packs_epi32(_mm_cvttps_epi32(scaled), _mm_setzero_si128());
    // The low 32 bits hold the four bytes with r lowest, which on little-endian x86 puts r first
    // in memory.
    const auto packed = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(words, words)));
    std::memcpy(rgba, &packed, sizeof rgba);
}
#else
std::uint8_t colourByte(float value)
{
    const float scaled = value * 254.9f;
    // Written as a negated comparison because a comparison with NaN is false: NaN then leaves here
    // as 0 and does not reach the cast, which is undefined for it.
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return static_cast<std::uint8_t>(scaled);
}

void colourBytes(const GptVertex& in, std::uint8_t (&rgba)[4])
{
    rgba[0] = colourByte(in.r);
    rgba[1] = colourByte(in.g);
    rgba[2] = colourByte(in.b);
    rgba[3] = colourByte(in.a);
}
#endif

std::int32_t vertexFormat(std::int32_t mode, bool textured)
{
    return mode == kGptMode2D ? (textured ? 1 : 0) : (textured ? 3 : 2);
}

// Writes a primitive's vertices and indices at the frame's cursors in the
// batch's format and counts them into the batch. The cursors and counts are
// kept here and stored back once, at the end: in the context, every byte
// written could alias them, and they would be loaded and stored again for
// each vertex (a 10,000-quad frame spent half its recording time on that).
class PrimitiveWriter {
public:
    // Needs the batch's format to be set already, since the vertex layout follows from it. The
    // cursors are taken over here and given back by the destructor, so two writers must not be
    // alive on one context at the same time.
    explicit PrimitiveWriter(GptContext& context)
        : context_(context), vertex_(context.writeFrame->vertices.cursor), index_(context.writeFrame->indices.cursor),
          first_(context.batch.vertexCount), textured_(context.batch.format == 1 || context.batch.format == 3),
          flipV_(context.batch.format == 3)
    {
    }
    // A copy would run the destructor a second time and count the same vertices twice.
    PrimitiveWriter(const PrimitiveWriter&) = delete;
    PrimitiveWriter& operator=(const PrimitiveWriter&) = delete;
    ~PrimitiveWriter()
    {
        GptFrameRecord& frame = *context_.writeFrame;
        context_.batch.vertexCount += vertices_;
        // The index count is the distance in bytes from the old cursor divided by two, so it must
        // be worked out before the cursor is stored back below.
        context_.batch.indexCount += static_cast<std::uint32_t>((index_ - frame.indices.cursor) / sizeof(std::uint16_t));
        frame.vertices.cursor = vertex_;
        frame.indices.cursor = index_;
    }

    // The batch's vertex number of the primitive's first vertex.
    std::uint32_t first() const { return first_; }

    void vertex(const GptVertex& in, float u, float v)
    {
        std::uint8_t rgba[4];
        colourBytes(in, rgba);
        if (textured_) {
            // Format 3, the textured 3D one, stores v upside down: an input v of 0.25 is written
            // as 0.75. Format 1 stores it as given.
            const TexturedVertex out{in.x, in.y, in.z, u, flipV_ ? 1.0f - v : v, {rgba[0], rgba[1], rgba[2], rgba[3]}};
            std::memcpy(vertex_, &out, sizeof out);
            vertex_ += sizeof out;
        } else {
            const FlatVertex out{in.x, in.y, in.z, {rgba[0], rgba[1], rgba[2], rgba[3]}};
            std::memcpy(vertex_, &out, sizeof out);
            vertex_ += sizeof out;
        }
        ++vertices_;
    }

    void index(std::uint32_t value)
    {
        // Nothing is lost here as long as the batch stays within kBatchVertexLimit, which
        // gptEmitPrimitive sees to before it makes a writer: the highest vertex number is then
        // 65,535.
        const auto narrow = static_cast<std::uint16_t>(value);
        std::memcpy(index_, &narrow, sizeof narrow);
        index_ += sizeof narrow;
    }

private:
    GptContext& context_;
    std::uint8_t* vertex_;
    std::uint8_t* index_;
    std::uint32_t first_;
    std::uint32_t vertices_ = 0;
    bool textured_;
    bool flipV_;
};

std::uint64_t bytesLeft(const GptMemory& memory)
{
    // The last byte is itself usable, hence the + 1. In a full memory the cursor stands one past
    // it: the difference −1 becomes the largest 64-bit value and the + 1 wraps it to 0, the right
    // answer.
    return static_cast<std::uint64_t>(memory.last - memory.cursor) + 1;
}

// ---- primitive kinds ----------------------------------------------------------------------------

struct KindShape {
    // The count n that a caller gives is in primitives for the triangle and line kinds, not in
    // vertices. A fan with n = 2 uses 1 × 2 + 2 = 4 vertices and 3 × 2 = 6 indices.
    std::int32_t primitive; // device primitive code
    std::uint64_t vertexFactor, vertexExtra; // vertices used: factor × n + extra
    std::uint64_t indexFactor, indexExtra;   // indices appended
};
// The row number is the kind, so the order of the rows must not change. The index counts must
// agree with what the switch in gptEmitPrimitive appends, because the free space is checked with
// these numbers.
constexpr KindShape kKinds[7] = {
    {kPrimitiveTriangles, 3, 0, 3, 0}, // 0 triangles
    {kPrimitiveTriangles, 1, 2, 3, 0}, // 1 strip as triangles
    {kPrimitiveTriangles, 1, 2, 3, 0}, // 2 fan as triangles
    {kPrimitiveLines, 2, 0, 2, 0},     // 3 lines
    {kPrimitivePoints, 1, 1, 1, 1},    // 4 points, n + 1
    {kPrimitivePoints, 0, 0, 0, 0},    // 5 nothing
    {kPrimitivePoints, 1, 0, 1, 0},    // 6 points
};

// Quad clipping: the quad is taken as axis-aligned with vertex 0 its top-left
// and vertex 2 its bottom-right corner. Returns false when it lies wholly
// outside the rectangle; else fills the four corners to write.
struct ClippedQuad {
    float x0, y0, x1, y1;
    float uLeft, vTop, uRight, vBottom;
};
bool clipQuad(const GptVertex* v, const float (&clip)[4], ClippedQuad& q)
{
    // Corners 1 and 3 are not looked at: their positions and texture coordinates are rebuilt from
    // the two opposite corners, so a rotated quad would come out as an upright one.
    Vec2 topLeft{v[0].x, v[0].y}, bottomRight{v[2].x, v[2].y};
    Vec2 uvTopLeft{v[0].u, v[0].v}, uvBottomRight{v[2].u, v[2].v};
    // The corners and their texture coordinates go in by pointer and are read back from the same
    // variables, so that the part of the texture shown shrinks along with the quad.
    if (mgsClipRectUV({clip[0], clip[1]}, {clip[2], clip[3]}, &topLeft, &bottomRight, &uvTopLeft, &uvBottomRight) == 0)
        return false;
    q = {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y, uvTopLeft.x, uvTopLeft.y, uvBottomRight.x, uvBottomRight.y};
    return true;
}

void writeClippedQuad(GptContext& context, const GptVertex* v, const ClippedQuad& q)
{
    PrimitiveWriter write(context);
    const std::uint32_t b = write.first();
    // Copying the whole vertices keeps each corner's z and colour; x and y are replaced here, and
    // the texture coordinates are passed to the writer separately.
    GptVertex corner[4] = {v[0], v[1], v[2], v[3]};
    corner[0].x = q.x0, corner[0].y = q.y0;
    corner[1].x = q.x1, corner[1].y = q.y0;
    corner[2].x = q.x1, corner[2].y = q.y1;
    corner[3].x = q.x0, corner[3].y = q.y1;
    const float u[4] = {q.uLeft, q.uRight, q.uRight, q.uLeft};
    const float t[4] = {q.vTop, q.vTop, q.vBottom, q.vBottom};
    for (int i = 0; i < 4; ++i)
        write.vertex(corner[i], u[i], t[i]);
    // Gives b, b+1, b+2 and b, b+2, b+3. The four vertices and six indices are exactly what kKinds
    // states for a fan of two, so the space check made by the caller covers this path too.
    for (std::uint32_t i = 0; i < 2; ++i) {
        write.index(b);
        write.index(b + i + 1);
        write.index(b + i + 2);
    }
}

// ---- shader sets --------------------------------------------------------------------------------

struct ProgramPair {
    const char* vertexName;
    std::uint32_t vertexSource;
    const char* fragmentName;
    std::uint32_t fragmentSource;
};
// [mode][textured], mode 0 3D and 1 2D.
constexpr ProgramPair kPrimPrograms[2][2] = {
    {{"vp_Prim_3D_Flat", 1072, "fp_Prim_Flat", 1074}, {"vp_Prim_3D_Tex", 1073, "fp_Prim_Tex", 1075}},
    {{"vp_Prim_2D_Flat", 1070, "fp_Prim_Flat", 1074}, {"vp_Prim_2D_Tex", 1071, "fp_Prim_Tex", 1075}},
};
constexpr const char* kModeWords[2] = {"3D", "2D"};
constexpr const char* kTextureWords[2] = {"Flat", "Tex"};

struct BlendVariant {
    const char* word;
    std::uint16_t equation, source, destination;
};
// Indexed by the blend variant, so the order is tied to gptPrimSetIndex. ADD and SUBTRACT use the
// same factors and differ in the equation alone.
constexpr BlendVariant kVariants[5] = {
    {"MIX", 2, 4, 5}, {"MULTIPLE", 2, 4, 6}, {"ADD", 2, 4, 1}, {"SUBTRACT", 4, 4, 1}, {"CUSTOM", 2, 4, 4},
};

ShaderSetDesc blendDescriptor(const BlendVariant& variant)
{
    // Starts from an all-zero descriptor, so fields not named below stay zero. The alpha settings
    // are the same for each variant; the table varies the colour part alone.
    ShaderSetDesc desc{};
    desc.colorEquation = variant.equation;
    desc.sourceColorFactor = variant.source;
    desc.destColorFactor = variant.destination;
    desc.alphaEquation = 0;
    desc.sourceAlphaFactor = 4;
    desc.destAlphaFactor = 8;
    return desc;
}

// Describes FlatVertex or TexturedVertex to the set. The colour follows three floats at byte 12,
// or five floats at byte 20 when there are texture coordinates at 12. The first failing step stops
// the rest, so a half-built layout is not committed.
bool addLayout(CShaderSet* set, bool textured)
{
    set->clearAttributes();
    set->clearStreams();
    bool ok = set->addPosition(0, 0, kElementFloat, 3);
    if (textured)
        ok = ok && set->addTexCoord(0, 0, 12, kElementFloat, 2) &&
             set->addColor(0, 20, kElementUnsignedByteNormalized, 4) && set->addStream(24, 0, nullptr);
    else
        ok = ok && set->addColor(0, 12, kElementUnsignedByteNormalized, 4) && set->addStream(16, 0, nullptr);
    return ok && set->commit();
}

// One set over two programs of the container; null (and nothing kept) on any
// failure. `programsMissing` tells a failure to get the programs apart.
CShaderSet* makeSet(const char* name, const ProgramPair& programs, const ShaderSetDesc& desc, bool textured,
                    bool* programsMissing = nullptr)
{
    CShaderContainer* container = gfxGetShaderContainer();
    // This failure leaves programsMissing untouched, so a caller can't tell it from a failure to
    // build the set.
    if (container == nullptr)
        return nullptr;
    const std::uint32_t vertexSource = programs.vertexSource;
    const std::uint32_t fragmentSource = programs.fragmentSource;
    CShaderProgram* vertex = container->createVertexProgram(programs.vertexName, &vertexSource);
    CShaderProgram* fragment = container->createFragmentProgram(programs.fragmentName, &fragmentSource);
    // One of the two may have been made without the other, so both are handed back before leaving.
    if (vertex == nullptr || fragment == nullptr) {
        container->releaseVertexProgram(vertex);
        container->releaseFragmentProgram(fragment);
        if (programsMissing != nullptr)
            *programsMissing = true;
        return nullptr;
    }
    CShaderSet* set = container->createShaderSet(name, 0, vertex, fragment, &desc);
    // Until a set exists the two programs belong to this function and must be released one by one;
    // afterwards releasing the set is enough.
    if (set == nullptr) {
        container->releaseVertexProgram(vertex);
        container->releaseFragmentProgram(fragment);
        return nullptr;
    }
    if (!addLayout(set, textured)) {
        container->releaseShaderSet(set); // gives back the programs too
        return nullptr;
    }
    return set;
}

// ---- custom draws and the rainbow foil ------------------------------------------------------------

struct RainbowUniforms {
    float lightVector[4];
    float effectAlpha;
    float effectDensity[2];
    GptTexture* normalTexture;
    GptTexture* rainbowTexture;
};

void setRainbowUniforms(void* userData, CShaderSet* set)
{
    const auto* uniforms = static_cast<const RainbowUniforms*>(userData);
    set->setUniform(kSemanticUnknown, "LightVec", kValueVec4, 0, uniforms->lightVector);
    set->setUniform(kSemanticUnknown, "EffectAlpha", kValueFloat, 0, &uniforms->effectAlpha);
    set->setUniform(kSemanticUnknown, "EffectDensity", kValueVec2, 0, uniforms->effectDensity);
    // A missing texture is skipped and the draw still goes ahead, with whatever is bound under
    // that name.
    if (uniforms->normalTexture != nullptr && uniforms->normalTexture->low.texture != nullptr)
        set->setTextureByKind(kSemanticTexture, "NormalTexture", uniforms->normalTexture->low.texture, 0);
    if (uniforms->rainbowTexture != nullptr && uniforms->rainbowTexture->low.texture != nullptr)
        set->setTextureByKind(kSemanticTexture, "RainbowTexture", uniforms->rainbowTexture->low.texture, 0);
}

// Rounds the payload's size up to a multiple of 16: a size of 56 gives 71 / 16 = 4, so 64.
// Together with the 16-byte alignment asked for in gptCommitCustomDraw this aligns the user block.
// Recording and replay must use the same offset.
constexpr std::uint32_t kCustomUserOffset = (sizeof(GptCustomDrawPayload) + 15) / 16 * 16;

} // namespace

// ---- shader sets ------------------------------------------------------------------------------------

void gptCreatePrimShaderSets()
{
    GptContext* context = gptContext();
    if (context == nullptr)
        return;
    // The old pointers are dropped without a release, so sets from an earlier call must go through
    // gptReleaseShaderSets first.
    for (CShaderSet*& set : context->primSets)
        set = nullptr;
    for (int mode = 0; mode < 2; ++mode) {
        for (int textured = 0; textured < 2; ++textured) {
            for (int variant = 0; variant < 4; ++variant) { // CUSTOM (4) has no set
                // The longest name, such as VxPrim_3D_Flat_MULTIPLE, has 23 characters and fits
                // easily.
                char name[64];
                std::snprintf(name, sizeof name, "VxPrim_%s_%s_%s", kModeWords[mode], kTextureWords[textured],
                              kVariants[variant].word);
                // Here mode 0 is 3D and 1 is 2D, the same order as in kPrimPrograms. Textured 2D
                // with ADD lands at (1 × 2 + 1) × 5 + 2 = 17. A set that can't be made leaves null
                // in its slot and the loop goes on.
                context->primSets[gptPrimSetIndex(mode, textured, variant)] =
                    makeSet(name, kPrimPrograms[mode][textured], blendDescriptor(kVariants[variant]), textured != 0);
            }
        }
    }
}

void gptCreateEffectShaderSets()
{
    GptContext* context = gptContext();
    if (context == nullptr)
        return;
    const ShaderSetDesc mix = blendDescriptor(kVariants[kGptBlendMix]);
    // The effects reuse the textured primitives' vertex programs, so they read the same 24-byte
    // vertices that gptEmitPrimitive writes for a textured batch.
    const ProgramPair rainbow2D = {"vp_Prim_2D_Tex", 1071, "fp_Prim_Rainbow", 1080};
    const ProgramPair rainbow3D = {"vp_Prim_3D_Tex", 1073, "fp_Prim_Rainbow", 1080};
    const ProgramPair holography = {"vp_Prim_2D_Tex", 1071, "fp_Prim_Holography", 1080};
    bool missing = false;
    context->rainbow2D = makeSet("ShaderSet_Rainbow_2D", rainbow2D, mix, true, &missing);
    // Missing programs end the whole setup, while any other failure leaves this one set null and
    // the next is still tried.
    if (missing)
        return;
    context->rainbow3D = makeSet("ShaderSet_Rainbow_3D", rainbow3D, mix, true, &missing);
    if (missing)
        return;
    context->holography = makeSet("ShaderSet_Holography", holography, mix, true);
}

void gptReleaseShaderSets()
{
    GptContext* context = gptContext();
    CShaderContainer* container = gfxGetShaderContainer();
    if (context == nullptr)
        return;
    // Holds the addresses of the slots, not the sets, so that one loop can both release and clear
    // them. The + 3 stands for the three effect sets and has to grow with any further one.
    CShaderSet** sets[kGptPrimSetCount + 3];
    int count = 0;
    for (CShaderSet*& set : context->primSets)
        sets[count++] = &set;
    sets[count++] = &context->rainbow2D;
    sets[count++] = &context->rainbow3D;
    sets[count++] = &context->holography;
    for (int i = 0; i < count; ++i) {
        // The slot is cleared even when there is no container to release into, so no stale pointer
        // stays behind and a second call finds nothing to do.
        if (*sets[i] != nullptr && container != nullptr)
            container->releaseShaderSet(*sets[i]);
        *sets[i] = nullptr;
    }
}

CShaderSet* gptPrimShaderSet(std::int32_t mode, bool textured, std::int32_t variant)
{
    GptContext* context = gptContext();
    // The range check keeps a bad variant from reaching into the next group of five. CUSTOM passes
    // it but finds null, because no set is made for it.
    if (context == nullptr || variant < 0 || variant > kGptBlendCustom)
        return nullptr;
    // The mode constant is translated, not used as an index, since the table has its own order
    // with 3D first.
    return context->primSets[gptPrimSetIndex(mode == kGptMode2D ? 1 : 0, textured ? 1 : 0, variant)];
}

// ---- primitives -------------------------------------------------------------------------------------

void gptEmitPrimitive(std::int32_t kind, const GptVertex* vertices, std::int32_t count, GptTexture* texture)
{
    GptContext* context = gptContext();
    if (context == nullptr || kind < 0 || kind > kGptPoints || count < 0)
        return;
    const KindShape& shape = kKinds[kind];
    GptBatch& batch = context->batch;
    GptPassState& state = *context->state;
    // The waiting vertices belong to the old texture and primitive, so they are flushed before
    // either is changed. A batch starts with primitive −1, so its first primitive also comes
    // through here and gets its format.
    if (texture != state.texture || shape.primitive != batch.primitive) {
        gptFlushState();
        state.texture = texture;
        batch.primitive = shape.primitive;
        batch.format = vertexFormat(context->mode, texture != nullptr);
    }
    // Widened first because the factor could overflow 32 bits: 2,000,000,000 triangles would need
    // 6,000,000,000 vertices.
    const auto n = static_cast<std::uint64_t>(count);
    std::uint64_t vertexCount = shape.vertexFactor * n + shape.vertexExtra;
    std::uint64_t indexCount = shape.indexFactor * n + shape.indexExtra;
    // The texture and primitive have already been switched at this point, so even a call that
    // draws nothing can end the current batch.
    if (vertexCount == 0 || vertices == nullptr)
        return;

    ClippedQuad quad{};
    // A fan of two triangles is how a quad arrives, and it is the one shape clipped here on the
    // CPU. Testing it this early means a quad wholly outside neither uses frame memory nor causes
    // the flush below.
    const bool clip = kind == kGptTriangleFan && count == 2 && (state.flags & kGptPassClipSet);
    if (clip && !clipQuad(vertices, state.clip, quad))
        return;

    // Indices reach 65,536 vertices from the batch's first: a batch that
    // would cross that is drawn first, a primitive that alone needs more is
    // refused.
    if (vertexCount > kBatchVertexLimit) {
        diagPrint("gptDrawPrim: kind %d with %llu vertices does not fit 16-bit indices; not drawn\n", kind,
                  static_cast<unsigned long long>(vertexCount));
        return;
    }
    // With 65,534 vertices waiting, a quad would bring the batch to 65,538, so the waiting ones
    // are flushed and the quad opens a new batch.
    if (batch.vertexCount + vertexCount > kBatchVertexLimit) {
        // The new batch continues the same kind of drawing, but the test that sets primitive and
        // format has already been passed, so both are carried across the flush by hand.
        const std::int32_t primitive = batch.primitive;
        const std::int32_t format = batch.format;
        gptFlushState();
        batch.primitive = primitive;
        batch.format = format;
    }
    const std::uint64_t vertexBytes = vertexCount * kFormatStride[batch.format];
    const std::uint64_t indexBytes = indexCount * sizeof(std::uint16_t);
    // Both memories are checked before the first byte is written, so a primitive goes in whole or
    // not at all.
    if (vertexBytes > bytesLeft(context->writeFrame->vertices) || indexBytes > bytesLeft(context->writeFrame->indices)) {
        diagPrint("gptDrawPrim: the frame's vertex or index memory is full; kind %d with %llu vertices not drawn\n",
                  kind, static_cast<unsigned long long>(vertexCount));
        return;
    }

    if (clip) {
        writeClippedQuad(*context, vertices, quad);
        return;
    }
    PrimitiveWriter write(*context);
    const std::uint32_t b = write.first();
    // Reads as many vertices as kKinds gives, not count: a strip of two needs four in the caller's
    // array.
    for (std::uint64_t i = 0; i < vertexCount; ++i)
        write.vertex(vertices[i], vertices[i].u, vertices[i].v);
    switch (kind) {
    case kGptTriangleStrip:
        // A strip of two gives b, b+1, b+2 and b+1, b+2, b+3: neighbouring triangles share two
        // vertices, and the indices run in vertex order.
        for (std::uint32_t i = 0; i < n; ++i) {
            write.index(b + i);
            write.index(b + i + 1);
            write.index(b + i + 2);
        }
        break;
    case kGptTriangleFan:
        for (std::uint32_t i = 0; i < n; ++i) {
            write.index(b);
            write.index(b + i + 1);
            write.index(b + i + 2);
        }
        break;
    default:
        // For the remaining kinds kKinds gives equal vertex and index counts, so each vertex is
        // named once, in order.
        for (std::uint32_t i = 0; i < vertexCount; ++i)
            write.index(b + i);
        break;
    }
}

bool gptDrawPrim(std::int32_t kind, const GptVertex* vertices, std::int32_t count, GptTexture* texture)
{
    // The result is true even if the primitive was refused or clipped away, so callers can't use
    // it to find out whether anything was drawn.
    gptEmitPrimitive(kind, vertices, count, texture);
    return true;
}

// ---- sprites --------------------------------------------------------------------------------------------

void spriteDrawParamInit(SpriteDrawParam* record, float width, float height)
{
    if (record == nullptr)
        return;
    *record = SpriteDrawParam{};
    record->width = width;
    record->height = height;
    // The pivot starts in the middle, so position, scale and rotation act on the sprite's centre
    // until the caller moves it.
    record->pivotX = width / 2.0f;
    record->pivotY = height / 2.0f;
    record->scaleX = record->scaleY = 1.0f;
    record->r = record->g = record->b = record->a = 1.0f;
    record->texture = nullptr;
    record->coordinateMode = 0;
    // gptDrawSprite subtracts one from this, so 1 selects blend variant 0.
    record->blendType = 1;
}

void spriteDrawParamSetTexture(SpriteDrawParam* record, GptTexture* texture, std::int32_t x, std::int32_t y,
                               std::int32_t w, std::int32_t h)
{
    if (record == nullptr)
        return;
    record->texture = texture;
    if (texture == nullptr) {
        record->coordinateMode = 0;
    } else if (x == 0 && y == 0 && w == 0 && h == 0) {
        record->coordinateMode = 1;
        record->rect[0] = 0.0f;
        record->rect[1] = 0.0f;
        record->rect[2] = 1.0f;
        record->rect[3] = 1.0f;
    } else {
        record->coordinateMode = 2;
        record->rect[0] = static_cast<float>(x);
        record->rect[1] = static_cast<float>(y);
        record->rect[2] = static_cast<float>(w);
        record->rect[3] = static_cast<float>(h);
    }
}

bool gptDrawSprite(const SpriteDrawParam* record, float x, float y, float z)
{
    if (record == nullptr)
        return false;
    GptTexture* texture = record->texture;
    // A texture object without a device texture is reported as false and nothing is recorded; a
    // null texture is allowed and gives a flat-coloured sprite.
    if (texture != nullptr && texture->low.texture == nullptr)
        return false;

    // The edges are measured from the pivot and then scaled, so the pivot stays in place: width
    // 100, pivot 50 and scale 2 give −100 to 100.
    const float left = -record->pivotX * record->scaleX;
    const float right = (record->width - record->pivotX) * record->scaleX;
    const float top = -record->pivotY * record->scaleY;
    const float bottom = (record->height - record->pivotY) * record->scaleY;
    float rotation[16], turn[16];
    // The three turns are multiplied in the order Y, X, Z. Rotations don't commute, so another
    // order would tilt sprites that turn about more than one axis differently.
    m4MakeRotationY(rotation, record->rotationY);
    m4MakeRotationX(turn, record->rotationX);
    m4MulTo(rotation, rotation, turn);
    m4MakeRotationZ(turn, record->rotationZ);
    m4MulTo(rotation, rotation, turn);

    // Corners top-left, top-right, bottom-left, bottom-right: a strip of two triangles.
    const float cornerX[4] = {left, right, left, right};
    const float cornerY[4] = {top, top, bottom, bottom};
    GptVertex vertices[4] = {};
    for (int i = 0; i < 4; ++i) {
        Vec4 turned;
        // The corner is turned about the pivot at the origin, and the sprite's position is added
        // afterwards so that it is not rotated as well.
        mgsMatrixTransformXYZW(&turned, rotation, cornerX[i], cornerY[i], 0.0f, 0.0f);
        vertices[i] = {turned.x + x, turned.y + y, turned.z + z, 1.0f, record->r, record->g, record->b, record->a,
                       0.0f, 0.0f};
    }
    float uLeft = 0, vTop = 0, uRight = 0, vBottom = 0;
    if (record->coordinateMode == 1) {
        uLeft = record->rect[0];
        vTop = record->rect[1];
        uRight = record->rect[2];
        vBottom = record->rect[3];
    } else if (record->coordinateMode == 2 && texture != nullptr) {
        const auto width = static_cast<float>(texture->low.width);
        const auto height = static_cast<float>(texture->low.height);
        // Texels become fractions of the texture's size: x 64 and width 32 in a texture 256 wide
        // give 0.25 to 0.375.
        uLeft = record->rect[0] / width;
        uRight = (record->rect[0] + record->rect[2]) / width;
        vTop = record->rect[1] / height;
        vBottom = (record->rect[1] + record->rect[3]) / height;
    }
    if (record->coordinateMode == 1 || record->coordinateMode == 2) {
        const float u[4] = {uLeft, uRight, uLeft, uRight};
        const float v[4] = {vTop, vTop, vBottom, vBottom};
        for (int i = 0; i < 4; ++i) {
            vertices[i].u = u[i];
            vertices[i].v = v[i];
        }
    }
    // Has to come before the vertices are emitted so that they are drawn with this blend. Values
    // outside 1 to 4 leave the current one in force.
    if (record->blendType >= 1 && record->blendType <= 4)
        gptSetPrimShader(record->blendType - 1);
    // Sent as a strip, so the CPU clipping in gptEmitPrimitive, which takes a fan for an upright
    // rectangle, doesn't touch a sprite that may be rotated.
    gptEmitPrimitive(kGptTriangleStrip, vertices, 2, texture);
    return true;
}

// ---- custom draws -------------------------------------------------------------------------------------------

void gptReplayCustomDraw(void* payload)
{
    const auto* custom = static_cast<const GptCustomDrawPayload*>(payload);
    const GptDrawPayload& draw = custom->draw;
    // If the set can't be bound the whole draw is dropped, callback included.
    if (!gfxBindShaderSet(draw.set, 1))
        return;
    // Unlike a draw batch, a custom draw goes ahead without its texture.
    if (gptTextureIsDrawable(draw.texture))
        draw.set->setTextureByKind(kSemanticTexture, "AlbedoTexture", draw.texture->low.texture, 0);
    // The callback runs with the set bound and before the draw call, which is what lets it supply
    // uniforms and textures for this draw.
    custom->callback(static_cast<std::uint8_t*>(payload) + kCustomUserOffset, draw.set);
    gfxSetVertexStream(0, draw.vertexStart);
    gfxDraw(draw.primitive, kIndex16, draw.indexStart, draw.indexCount);
    gfxUnbindShaderSet();
}

void* gptCommitCustomDraw(CShaderSet* set, GptCustomDrawCallback callback, std::uint32_t userSize)
{
    GptContext* context = gptContext();
    // A custom draw takes over the vertices already waiting in the batch, so there must be some,
    // and a blend must have been set in this pass.
    if (context == nullptr || context->batch.vertexCount == 0 || context->state->blend == -1 || callback == nullptr)
        return nullptr;
    // Keeps the sum below from wrapping round to a small allocation.
    if (userSize > UINT32_MAX - kCustomUserOffset)
        return nullptr;
    auto* payload = static_cast<std::uint8_t*>(gptCommandAlloc(gptReplayCustomDraw, kCustomUserOffset + userSize, 16));
    // The batch has not been touched yet, so after a failed allocation its vertices are still
    // waiting.
    if (payload == nullptr)
        return nullptr;
    auto* custom = reinterpret_cast<GptCustomDrawPayload*>(payload);
    const GptBatch& batch = context->batch;
    // The vertices and indices stay where they are in frame memory; the command just records where
    // they start and how many indices there are.
    custom->draw = {set, context->state->texture, batch.vertexStart, batch.primitive, batch.indexStart,
                    static_cast<std::int32_t>(batch.indexCount)};
    custom->callback = callback;
    // Done after the pointers are copied, so that the next flush doesn't draw the same vertices a
    // second time.
    gptResetBatch(1);
    // The block is handed out unfilled, and the caller must write it before the frame is replayed.
    return payload + kCustomUserOffset;
}

int gptDrawHoloEffect(GptTexture* normalTexture, GptTexture* rainbowTexture, float densityU, float densityV)
{
    GptContext* context = gptContext();
    if (context == nullptr)
        return 0;
    // Both sets expect textured vertices, so the primitives waiting in the batch must have been
    // emitted with a texture.
    CShaderSet* set = context->mode == kGptMode2D ? context->rainbow2D : context->rainbow3D;
    auto* uniforms =
        static_cast<RainbowUniforms*>(gptCommitCustomDraw(set, setRainbowUniforms, sizeof(RainbowUniforms)));
    if (uniforms == nullptr)
        return 0;
    float motion[3];
    touchPanelGetMotion(touchPanelGet(0), motion);
    // Time advances in steps of 16 ms and starts over after 1,000 of them, so the light makes one
    // full turn in 16 seconds. Step 250 adds a quarter turn, about 1.57 radians. The remainder is
    // taken on integers, which keeps the float small however long the program runs.
    const std::uint64_t step = (gfxGetFrameTimeUs() / 16000u) % 1000u;
    const float angle = (motion[0] + motion[1] + motion[2]) * 5.0f + static_cast<float>(step) * 0.001f * 6.28318f;
    float lightX = 0, lightY = 0;
    mgsRotate2D(angle, 0.0f, 1.0f, &lightX, &lightY);
    *uniforms = RainbowUniforms{{lightX, lightY, 0.0f, 1.0f}, 1.0f, {densityU, densityV}, normalTexture, rainbowTexture};
    return 1;
}
