// The material side of the model runtime: a shape's material block read from
// its parameters, its shader sets (one per blend mode, the outline and the
// shadow), the uniforms uploaded each frame, UV scrolling and the light table.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "SystemLayer/graphics/Ism2SceneParams.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"

namespace {

// Copies the bits of a file word into a float instead of converting the number, so 0x3F800000
// gives 1.0. The memcpy does this without breaking the aliasing rules.
float asFloat(std::uint32_t word)
{
    float value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// The value array of a parameter (its first offset) with at least one word.
const std::uint8_t* parameterValues(const void* file, const std::uint8_t* parameter)
{
    // Word 2 counts the parameter's offsets and word 4 its values. With either at zero there is
    // nothing to read, and callers take nullptr as "no value".
    if (ism2Word(parameter, 2) == 0 || ism2Word(parameter, 4) == 0)
        return nullptr;
    return ism2Child(file, parameter, 0);
}

// Kinds 35 and 43: minimum, maximum and step from one list; a list longer
// than the three fields is cut to them.
void copyRange(const std::uint8_t* values, std::uint32_t count, Ism2UvAnimation* uv)
{
    // The order of these pointers is the order of the list. A shorter list leaves the remaining
    // fields as they were: two values set minimum and maximum and keep the step.
    float* fields[3] = {&uv->minimum, &uv->maximum, &uv->step};
    for (std::uint32_t i = 0; i < std::min<std::uint32_t>(count, 3); ++i)
        *fields[i] = ism2Float(values, i);
}

// Writes one parameter into the block. Its first word is read both as an integer and as a float,
// and the kind decides which of the two is used. Unknown kinds change nothing, and a later
// parameter of the same kind overwrites an earlier one.
void applyParameter(const void* file, const std::uint8_t* parameter, Ism2MaterialBlock* block)
{
    const std::uint8_t* values = parameterValues(file, parameter);
    if (values == nullptr)
        return;
    const std::uint32_t word = ism2Word(values, 0);
    const float value = asFloat(word);
    Ism2UvAnimation* uv = nullptr;
    std::uint32_t kind = ism2Word(parameter, 3);
    // Kinds 31 to 38 belong to U and 39 to 46 to V. V's are moved down by 8 so one set of cases
    // serves both: 43 becomes 35 with uv pointing at block->v. The cases that use uv lie within 31
    // to 38, so uv is set whenever they run.
    if (kind >= 31 && kind <= 46) {
        uv = kind <= 38 ? &block->u : &block->v;
        kind = kind <= 38 ? kind : kind - 8; // V's kinds mirror U's
    }
    switch (kind) {
    case 28: block->fragmentKind = static_cast<std::int32_t>(word); break;
    case 29: block->edgeWidth = value; break;
    // The start value is also what switches the animation on. Without this parameter
    // ism2AdvanceUvAnimation returns at once, however the other fields are set.
    case 31:
        uv->start = value;
        uv->value = value;
        uv->enabled = 1;
        break;
    case 32: uv->step = value; break;
    case 33: uv->minimum = value; break;
    case 34: uv->maximum = value; break;
    case 35: copyRange(values, ism2Word(parameter, 4), uv); break;
    case 36: uv->wrapMode = static_cast<std::uint16_t>(word); break;
    case 37: uv->updateMode = static_cast<std::uint16_t>(word); break;
    case 38: uv->period = value; break;
    case 53: block->doubleSided = word != 0 ? 1 : 0; break;
    // Stored as read from the file. The range is enforced later, when ism2UploadShaderParameters
    // clamps the mode before indexing the sets.
    case 55: block->blendMode = static_cast<std::int32_t>(word); break;
    case 56: block->sortOrder = word; break;
    default: break;
    }
}

// ---- shader sets --------------------------------------------------------------------------

struct FragmentVariant {
    // Becomes part of the set's name through ism2ShaderSetName, while the program below is the one
    // the set is built with. Kinds that share a row therefore share both.
    const char* namePart;
    const char* program;
};

// Several kinds map to one variant, and any kind not listed falls back to the flat one, so every
// integer gives a usable name and program.
FragmentVariant fragmentVariant(std::int32_t kind)
{
    switch (kind) {
    case 8: return {"_default", "ism2_007_fp"};
    case 5:
    case 10: return {"_emission", "ism2_008_fp"};
    case 4:
    case 9: return {"_layered", "ism2_009_fp"};
    case 2:
    case 11: return {"_toon", "ism2_00B_fp"};
    case 12:
    case 13:
    case 14: return {"_toon_hairhighlight", "ism2_00D_fp"};
    default: return {"_flat", "ism2flat_fp"};
    }
}

// Indexed by blend mode, in the same order as the rows in blendDesc. A new mode needs an entry in
// both tables and a larger kIsm2BlendModeCount.
const char* const kBlendNames[kIsm2BlendModeCount] = {"_anone", "_anormal", "_aadd", "_asub", "_arevsub"};

// Gives the blend state of one mode. The colour part comes from the table, while the alpha factors
// are the same for all modes. A mode outside the table is clamped, so 7 uses the last row and -1
// the first.
ShaderSetDesc blendDesc(std::int32_t mode)
{
    // Equations: 2 add, 3 subtract, 4 reverse subtract. Factors: 1 ONE,
    // 4 SRC_ALPHA, 5 ONE_MINUS_SRC_ALPHA, 6 DST_COLOR, 8 DST_ALPHA, 0 ZERO.
    struct Row {
        std::uint16_t equation, source, dest;
    };
    // Row 1 is ordinary transparency: a source of 0.8 with alpha 0.25 over 0.4 gives 0.8 * 0.25 +
    // 0.4 * 0.75 = 0.5.
    static const Row kRows[kIsm2BlendModeCount] = {{0, 1, 0}, {2, 4, 5}, {2, 4, 6}, {3, 4, 1}, {4, 4, 5}};
    ShaderSetDesc desc{};
    const Row& row = kRows[std::clamp(mode, 0, kIsm2BlendModeCount - 1)];
    desc.colorEquation = row.equation;
    desc.sourceColorFactor = row.source;
    desc.destColorFactor = row.dest;
    desc.sourceAlphaFactor = 4;
    desc.destAlphaFactor = 8;
    return desc;
}

// Serves colours, normals, tangents and binormals as well as positions. Byte data is unsigned for
// usage 3, the colour, and signed for the rest, whose components can be negative. Unknown types
// are taken as floats.
std::int32_t positionType(std::uint32_t dataType, std::uint32_t usage)
{
    if (dataType == 12)
        return kElementFloat;
    if (dataType == 18)
        return kElementHalfFloat;
    if (dataType == 3)
        return usage == 3 ? kElementUnsignedByteNormalized : kElementByteNormalized;
    return kElementFloat;
}

// Binds a shape's vertex inputs to a set: the static block on stream 0, the
// skinned block on stream 1, one stream per extra texture coordinate set,
// and the instance matrices last.
void bindVertexInputs(CShaderSet* set, const void* file, const Ism2RuntimeGeometry* geometry,
                      const Ism2RuntimeShape* shape)
{
    // Old inputs are dropped first, because the stream numbers below are counted from zero again.
    set->clearAttributes();
    set->clearStreams();
    // 32-bit index shapes use stream kind 1 and the others 0. The instance stream at the end uses
    // the same pair raised by 2.
    const std::uint32_t streamKind = shape->indexType == 7 ? 1 : 0;
    const Ism2RuntimeVertexStream* stream = geometry->stream;
    // Number of the stream being described. Attributes are added under it before its addStream
    // call, and it goes up only after that call, so the numbers stay without gaps. A shape with no
    // static block has its skinned block on stream 0.
    std::uint32_t next = 0;
    if (stream->staticBlock != nullptr) {
        const std::uint8_t* block = stream->staticBlock;
        const std::uint32_t attributes = ism2Word(block, 2);
        for (std::uint32_t a = 0; a < attributes; ++a) {
            const std::uint8_t* attribute = ism2Child(file, block, a);
            if (attribute == nullptr)
                continue;
            const std::uint32_t usage = ism2Word(attribute, 0);
            // Only the low 16 bits of the word are the byte offset within the vertex, so the upper
            // half has to be masked off.
            const std::uint32_t offset = ism2Word(attribute, 4) & 0xFFFFu;
            const std::uint32_t components = ism2Word(attribute, 1);
            const std::int32_t type = positionType(ism2Word(attribute, 2), usage);
            // An input the program does not read has no location: skipped.
            switch (usage) {
            case 0: set->addPosition(next, offset, type, components); break;
            case 3: set->addColor(next, offset, type, components); break;
            case 2: set->addNormal(next, offset, type, components); break;
            case 14:
            case 16: set->addTangent(next, offset, type, components); break;
            case 15:
            case 17: set->addBinormal(next, offset, type, components); break;
            default: break;
            }
        }
        // Word 5 is the block's stride in bytes, the same argument that is 64 for the instance
        // matrices below.
        set->addStream(ism2Word(block, 5), streamKind, stream->staticCopy);
        ++next;
    }
    if (stream->skinBlock != nullptr && stream->skinHandle != nullptr) {
        const std::uint8_t* block = stream->skinBlock;
        const std::uint32_t attributes = ism2Word(block, 2);
        for (std::uint32_t a = 0; a < attributes; ++a) {
            const std::uint8_t* attribute = ism2Child(file, block, a);
            if (attribute == nullptr)
                continue;
            const std::uint32_t usage = ism2Word(attribute, 0);
            const std::uint32_t dataType = ism2Word(attribute, 2);
            const std::uint32_t offset = ism2Word(attribute, 4) & 0xFFFFu;
            const std::uint32_t components = ism2Word(attribute, 1);
            // Weights may be normalized bytes, half floats or floats. Bone indices are whole
            // numbers, so their bytes are passed unnormalized, and any other type is read as
            // 16-bit.
            if (usage == 1)
                set->addBlendWeight(next, offset,
                                    dataType == 3 ? kElementUnsignedByteNormalized
                                    : dataType == 18 ? kElementHalfFloat
                                                     : kElementFloat,
                                    components);
            else if (usage == 7)
                set->addBlendIndices(next, offset, dataType == 3 ? kElementUnsignedByte : kElementUnsignedShort,
                                     components);
        }
        set->addStream(ism2Word(block, 5), streamKind, stream->skinCopy);
        ++next;
    }
    for (std::uint32_t i = 0; i < shape->inputCount; ++i) {
        const Ism2RuntimeVertexInput& input = shape->inputs[i];
        // c is the texture coordinate set and next the stream, and the two can drift apart. If
        // block 0 is null and block 1 is present, set 1 is bound to the next free stream and no
        // stream is left empty.
        for (std::uint32_t c = 0; c < input.count; ++c) {
            if (input.blocks[c] == nullptr)
                continue;
            const std::uint8_t* attribute = nullptr;
            const std::uint32_t attributes = ism2Word(input.blocks[c], 2);
            // Looks for the first attribute of usage 8. A block without one adds neither an input
            // nor a stream.
            for (std::uint32_t a = 0; a < attributes && attribute == nullptr; ++a) {
                const std::uint8_t* candidate = ism2Child(file, input.blocks[c], a);
                if (candidate != nullptr && ism2Word(candidate, 0) == 8)
                    attribute = candidate;
            }
            if (attribute == nullptr)
                continue;
            // These streams hold nothing but half floats, so the offset is 0 and the stride is two
            // bytes per component: 4 bytes for a two-component coordinate.
            set->addTexCoord(c, next, 0, kElementHalfFloat, input.components[c]);
            set->addStream(2 * input.components[c], streamKind, input.streams[c]);
            ++next;
        }
    }
    // One 4 by 4 float matrix per instance makes the 64-byte stride. The data pointer is null here
    // because ism2UploadShaderParameters supplies it each frame.
    if (set->isInstanced()) {
        set->addInstanceMatrix(next, 0);
        set->addStream(64, shape->indexType == 7 ? 3 : 2, nullptr);
    }
}

// A set over the two programs with the shape's inputs, committed, and the
// shape's prepared copy of it. Returns false when it cannot be made.
bool makeSet(CShaderContainer* container, const char* name, const char* vertex, const char* fragment,
             const ShaderSetDesc& desc, const void* file, const Ism2RuntimeGeometry* geometry,
             const Ism2RuntimeShape* shape, CShaderSet** set, CShaderSet** prepared)
{
    *set = container->createShaderSet(name, 0, vertex, fragment, &desc);
    // On failure, whatever was already made stays in the output pointers. The shape keeps them,
    // and ism2ReleaseShaderSets gives them back.
    if (*set == nullptr)
        return false;
    bindVertexInputs(*set, file, geometry, shape);
    if (!(*set)->commit())
        return false;
    *prepared = createPrecomputedShaderSet();
    // The prepared copy is made from the committed set and also takes the index data, so the
    // inputs must be bound and committed before this point.
    return *prepared != nullptr &&
           precomputedSetPrepare(*prepared, *set, kPrimitiveTriangles, shape->indexType == 7 ? kIndex32 : kIndex16,
                                 shape->indices, static_cast<std::int32_t>(shape->indexCount));
}

// Lets createShapeSets tell a missing outline program, which it accepts, from a set that could not
// be made, which it reports as a failure.
bool hasVertexProgram(CShaderContainer* container, const char* name)
{
    CShaderProgram* program = container->findVertexProgram(name);
    if (program == nullptr)
        return false;
    container->releaseVertexProgram(program); // the lookup's reference
    return true;
}

// Makes the sets for all blend modes up front, so that choosing another mode at upload time is
// only a change of pointer. Returns false at the first set that fails, leaving the earlier ones on
// the shape.
bool createShapeSets(CShaderContainer* container, const void* file, const Ism2RuntimeGeometry* geometry,
                     Ism2RuntimeShape* shape, bool instancing)
{
    // Counts as success so that one such shape does not fail the whole model. No set is made for
    // it, and the upload passes over a shape whose prepared set is null.
    if (shape->indexType != 5 && shape->indexType != 7)
        return true; // 8-bit indices: never drawn
    const bool skinning = geometry->stream->skinBlock != nullptr;
    // The material's kind chooses the fragment program. The vertex program depends on instancing
    // and skinning alone, which gives four combinations.
    const FragmentVariant variant = fragmentVariant(shape->material.fragmentKind);
    const char* vertex = instancing ? (skinning ? "ism2instanceskin_vp" : "ism2instance_vp")
                                    : (skinning ? "ism2skin_vp" : "ism2_vp");
    char name[128];
    for (std::int32_t mode = 0; mode < kIsm2BlendModeCount; ++mode) {
        ism2ShaderSetName(name, sizeof name, instancing, skinning, shape->material.fragmentKind, mode);
        if (!makeSet(container, name, vertex, variant.program, blendDesc(mode), file, geometry, shape,
                     &shape->sets[mode], &shape->prepared[mode]))
            return false;
    }
    const std::int32_t kind = shape->material.fragmentKind;
    // Outlines go to the toon and hair highlight kinds, and also to kind 15, which fragmentVariant
    // shades with the flat program.
    if (kind == 2 || (kind >= 11 && kind <= 15)) {
        const char* edgeVertex = instancing ? (skinning ? "ism2instanceedgeskin_vp" : "ism2instanceedge_vp")
                                            : (skinning ? "ism2edgeskin_vp" : "ism2edge_vp");
        for (std::int32_t mode = 0; mode < kIsm2BlendModeCount; ++mode) {
            // The edge pointers are then left alone and hasEdge is not raised, so the shape is
            // still complete, just without an outline.
            if (!hasVertexProgram(container, edgeVertex))
                continue; // no outline program for this variant
            std::snprintf(name, sizeof name, "ism2%s%s%s_shaderset",
                          instancing ? "_instance_edge" : skinning ? "_edge_skin" : "_edge", "", kBlendNames[mode]);
            if (!makeSet(container, name, edgeVertex, "ism2edge_fp", blendDesc(mode), file, geometry, shape,
                         &shape->edgeSets[mode], &shape->edgePrepared[mode]))
                return false;
            shape->hasEdge = 1;
        }
    }
    std::snprintf(name, sizeof name, "ism2_shadow%s%s_shaderset", instancing ? "_instance" : "", skinning ? "_skin" : "");
    const char* shadowVertex = instancing ? (skinning ? "ism2instanceshadowskin_vp" : "ism2instanceshadow_vp")
                                          : (skinning ? "ism2shadowskin_vp" : "ism2shadow_vp");
    // The shadow needs one set, not one per blend mode. Its colour equation and factors stay zero,
    // and the alpha factors match those of blendDesc.
    ShaderSetDesc shadow{};
    shadow.sourceAlphaFactor = 4;
    shadow.destAlphaFactor = 8;
    return makeSet(container, name, shadowVertex, "ism2shadow_fp", shadow, file, geometry, shape, &shape->shadowSet,
                   &shape->shadowPrepared);
}

// Undoes makeSet: the prepared copy goes first, then the set it was made from. With no container
// the set cannot be given back and is only forgotten. Both pointers end up null, so a second call
// finds nothing to do.
void releasePair(CShaderContainer* container, CShaderSet** set, CShaderSet** prepared)
{
    if (*prepared != nullptr)
        destroyShaderObject(prepared);
    if (*set != nullptr && container != nullptr)
        container->releaseShaderSet(*set);
    *set = nullptr;
    *prepared = nullptr;
}

// ---- per-frame uniforms -------------------------------------------------------------------

void setNamed(CShaderSet* set, const char* name, std::int32_t code, const float* values)
{
    set->setUniform(shaderFindSemantic(name)->kind, name, code, 0, values);
}

// Finds a texture by the address of its record, not by name, so the entry must be resolved from
// the same file image the model was built from. Returns nullptr when no texture matches.
CTexture* boundTexture(const Ism2RuntimeModel* model, const std::uint8_t* entry)
{
    for (std::uint32_t i = 0; i < model->textureCount; ++i)
        if (model->textures[i].entry == entry)
            return model->textures[i].texture;
    return nullptr;
}

// A parameter record of an effect pass: a value, a nested list or a texture.
void applyEffectParameter(CShaderSet* set, const Ism2RuntimeModel* model, const char* name,
                          const std::uint8_t* parameter, int depth)
{
    const void* file = model->file;
    // Only records tagged 107 are parameters. The depth limit bounds the recursion, so a list that
    // leads back to itself through its offsets still comes to an end.
    if (parameter == nullptr || ism2Word(parameter, 0) != 107 || depth > 16)
        return;
    const std::uint32_t kind = ism2Word(parameter, 3);
    // Kinds 2 and 6 are lists. Their children are applied in order under the name of the outer
    // record, since a nested parameter brings no name of its own.
    if (kind == 2 || kind == 6) {
        const std::uint32_t count = ism2Word(parameter, 2);
        for (std::uint32_t i = 0; i < count; ++i)
            applyEffectParameter(set, model, name, ism2Child(file, parameter, i), depth + 1);
        return;
    }
    if (kind == 21) {
        // Word 5 refers to the texture's record in the file. If the model has no texture for it,
        // the set keeps what it had.
        CTexture* texture = boundTexture(model, ism2Resolve(file, ism2Word(parameter, 5)));
        if (texture != nullptr && name != nullptr)
            set->setTextureByKind(shaderFindSemantic(name)->kind, name, texture);
        return;
    }
    // Indexed by kind minus 7, so kind 7 is a single float, kind 9 a three-component vector and
    // kind 11 a matrix.
    static const std::int32_t kCodes[] = {kValueFloat, kValueVec2, kValueVec3, kValueVec4, kValueMat4};
    if (kind < 7 || kind > 11 || name == nullptr)
        return;
    // The code is also the number of floats to read. A list with fewer values is ignored as a
    // whole, so the upload never takes unset elements of data.
    const std::int32_t code = kCodes[kind - 7];
    const std::uint8_t* values = parameterValues(file, parameter);
    if (values == nullptr || ism2Word(parameter, 4) < static_cast<std::uint32_t>(code))
        return;
    float data[16];
    for (std::int32_t i = 0; i < code; ++i)
        data[i] = ism2Float(values, static_cast<std::size_t>(i));
    setNamed(set, name, code, data);
}

// The effect's textures and values on a set (effects of kind 2: the blocks
// of the chosen pass).
void applyEffect(CShaderSet* set, const Ism2RuntimeModel* model, const std::uint8_t* effect)
{
    const void* file = model->file;
    if (effect == nullptr || ism2Word(effect, 4) != 2)
        return;
    // Word 8 of the effect is the index of the chosen pass among its children. The tag 57 confirms
    // that the child really is a pass before its blocks are walked.
    const std::uint8_t* pass = ism2Child(file, effect, ism2Word(effect, 8));
    if (pass == nullptr || ism2Word(pass, 0) != 57)
        return;
    const std::uint32_t blocks = ism2Word(pass, 2);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* block = ism2Child(file, pass, b);
        if (block == nullptr || ism2Word(block, 0) != 17)
            continue;
        const std::uint32_t records = ism2Word(block, 2);
        for (std::uint32_t r = 0; r < records; ++r) {
            const std::uint8_t* record = ism2Child(file, block, r);
            // A block may open with a header tagged 109, which is not a parameter. The test is
            // limited to the first record because in the others word 0 refers to the name, and
            // such a reference could happen to equal 109.
            if (record == nullptr || (r == 0 && ism2Word(record, 0) == 109))
                continue;
            // Word 0 leads to the uniform's name and word 2 to the parameter that holds its value.
            applyEffectParameter(set, model, ism2GetString(file, ism2Word(record, 0)),
                                 ism2Resolve(file, ism2Word(record, 2)), 0);
        }
    }
}

// Sends the values that change only when the model is marked dirty. The effect comes last, so a
// parameter of the same name in the effect is applied after the block's own value.
void uploadMaterial(CShaderSet* set, const Ism2RuntimeModel* model, const Ism2MaterialBlock& material)
{
    setNamed(set, "shininess", kValueFloat, &material.shininess);
    setNamed(set, "emission", kValueVec4, material.emission);
    setNamed(set, "ambient", kValueVec4, material.ambient);
    applyEffect(set, model, material.effect);
}

} // namespace

// ---- materials ---------------------------------------------------------------------------

void ism2FillMaterialBlock(const void* file, const std::uint8_t* material, Ism2MaterialBlock* block)
{
    *block = Ism2MaterialBlock{};
    // A null material still gives a usable block: the defaults stay, and the null effect is
    // ignored by applyEffect.
    block->material = material;
    if (material == nullptr)
        return;
    block->effect = ism2Resolve(file, ism2Word(material, 6));
    const std::uint32_t sets = ism2Word(material, 2);
    // Parameters lie three levels down, under sets and groups. They are applied in file order, so
    // where two write the same field the later one stands: a kind 32 after a kind 35 replaces the
    // step from the list.
    for (std::uint32_t s = 0; s < sets; ++s) {
        const std::uint8_t* set = ism2Child(file, material, s);
        // A child that does not resolve counts as an empty one, and the walk goes on with its
        // neighbours.
        const std::uint32_t groups = set != nullptr ? ism2Word(set, 2) : 0;
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::uint8_t* group = ism2Child(file, set, g);
            const std::uint32_t parameters = group != nullptr ? ism2Word(group, 2) : 0;
            for (std::uint32_t p = 0; p < parameters; ++p) {
                const std::uint8_t* parameter = ism2Child(file, group, p);
                if (parameter != nullptr)
                    applyParameter(file, parameter, block);
            }
        }
    }
}

// Moves one axis forward by x, the time passed since the last call, and then applies the limits.
// Update mode 0 jumps by a whole step each period, mode 1 glides, and in other modes the value
// stays put apart from the limits.
void ism2AdvanceUvAnimation(Ism2UvAnimation* uv, float x)
{
    if (uv->enabled == 0)
        return;
    if (uv->updateMode == 0) {
        uv->timer += x;
        // With a period of 4, a timer at 3.5 and x = 1, the timer reaches 4.5: the value takes one
        // step and 0.5 is carried over, so no time is lost. At most one step is taken per call,
        // and a larger surplus waits in the timer for the next calls.
        if (uv->timer >= uv->period) {
            uv->timer -= uv->period;
            uv->value += uv->step;
        }
    } else if (uv->updateMode == 1) {
        // The step is spread over the period: step 0.5, period 2 and x = 1 move the value by 0.25.
        // Without a positive period the step itself is the speed, which also avoids dividing by
        // zero.
        uv->value += (uv->period > 0 ? uv->step / uv->period : uv->step) * x;
    }
    // Mode 0 plays once. Passing the maximum stops the animation one step before it, so a maximum
    // of 1 with a step of 0.25 rests at 0.75. Falling below the minimum stops it at the minimum.
    // Reaching a limit exactly does not stop it.
    if (uv->wrapMode == 0) {
        if (uv->value > uv->maximum) {
            uv->enabled = 0;
            uv->value = uv->maximum - uv->step;
        } else if (uv->value < uv->minimum) {
            uv->enabled = 0;
            uv->value = uv->minimum;
        }
    } else if (uv->wrapMode == 1) {
        if (uv->value < uv->minimum)
            uv->value += uv->maximum - uv->minimum;
        else if (uv->value > uv->maximum)
            uv->value -= uv->maximum - uv->minimum;
    }
}

// Builds the name from the variant parts. A skinned shape of kind 2 in mode 1 gives
// "ism2_skin_toon_anormal_shaderset". The longest result has 55 characters, well within the 128
// that createShapeSets provides.
void ism2ShaderSetName(char* out, std::size_t size, bool instancing, bool skinning, std::int32_t fragmentKind,
                       std::int32_t blendMode)
{
    std::snprintf(out, size, "ism2%s%s%s%s_shaderset", instancing ? "_instance" : "", skinning ? "_skin" : "",
                  fragmentVariant(fragmentKind).namePart, kBlendNames[std::clamp(blendMode, 0, kIsm2BlendModeCount - 1)]);
}

// Makes the sets for every shape of the model. The shapes' set pointers are overwritten, so
// existing sets must be released first. After a failure the sets made so far remain, and
// ism2ReleaseShaderSets clears them.
bool ism2CreateShaderSets(Ism2RuntimeModel* model, bool instancing)
{
    CShaderContainer* container = ism2GetShaderContainer();
    if (model == nullptr || container == nullptr)
        return false;
    model->instancing = instancing ? 1 : 0;
    for (std::uint32_t g = 0; g < model->geometryCount; ++g) {
        Ism2RuntimeGeometry& geometry = model->geometries[g];
        for (std::uint32_t s = 0; s < geometry.shapeCount; ++s)
            if (!createShapeSets(container, model->file, &geometry, &geometry.shapes[s], instancing))
                return false;
    }
    // The new sets have no material values yet: the next update gives them.
    model->dirty = 1;
    return true;
}

void ism2ReleaseShaderSets(Ism2RuntimeModel* model)
{
    if (model == nullptr)
        return;
    // May be null. The walk is still made, because releasePair also destroys the prepared copies
    // and clears the pointers.
    CShaderContainer* container = ism2GetShaderContainer();
    for (std::uint32_t g = 0; g < model->geometryCount; ++g) {
        Ism2RuntimeGeometry& geometry = model->geometries[g];
        for (std::uint32_t s = 0; s < geometry.shapeCount; ++s) {
            Ism2RuntimeShape& shape = geometry.shapes[s];
            for (std::int32_t mode = 0; mode < kIsm2BlendModeCount; ++mode) {
                releasePair(container, &shape.sets[mode], &shape.prepared[mode]);
                releasePair(container, &shape.edgeSets[mode], &shape.edgePrepared[mode]);
            }
            releasePair(container, &shape.shadowSet, &shape.shadowPrepared);
            // current and chosenEdge point at prepared sets owned by the arrays above. Those are
            // gone now, so leaving the two set would let them dangle.
            shape.material.current = nullptr;
            shape.chosenEdge = nullptr;
            shape.hasEdge = 0;
        }
    }
}

void ism2UploadShaderParameters(Ism2RuntimeModel* model)
{
    const Ism2RuntimeGlobalParameter* global = ism2GetGlobalParameter();
    // Stands in when no global parameter has been set, so the loop can read global without testing
    // it. It has to live in this scope because the pointer refers to it until the end.
    const Ism2RuntimeGlobalParameter defaults;
    if (global == nullptr)
        global = &defaults;
    const Ism2RenderParameter& render = *model->render;
    const std::int32_t override = render.blendOverride;
    const float x = model->timeFactor * model->animationSpeed;
    const float scale = ism2FogScale(global->fogNear, global->fogFar);
    // The second factor falls with distance: near 10 and far 110 give -1 / 100 = -0.01. A scale of
    // zero skips the division and leaves all three factors at zero.
    const float fogCoord[3] = {scale, scale != 0 ? -1.0f / (global->fogFar - global->fogNear) : 0.0f, 0.0f};
    for (Ism2RuntimeGeometry* geometry = model->drawList; geometry != nullptr; geometry = geometry->next) {
        for (std::uint32_t s = 0; s < geometry->shapeCount; ++s) {
            Ism2RuntimeShape& shape = geometry->shapes[s];
            Ism2MaterialBlock& material = shape.material;
            // A hidden shape is skipped before its UV animation advances, so its scrolling stands
            // still until it is shown again.
            if (material.visible == 0)
                continue;
            // An override of 0 means "none", so an override can force modes 1 to 4 but not mode 0.
            // The clamp keeps the result a valid index into prepared: a material asking for mode 9
            // gets 4.
            const std::int32_t mode = std::clamp(override != 0 ? override : material.blendMode, 0, kIsm2BlendModeCount - 1);
            CShaderSet* set = shape.prepared[mode];
            material.current = set;
            if (set == nullptr)
                continue;
            const std::int32_t indexKind = shape.indexType == 7 ? kIndex32 : kIndex16;
            // Fills in the instance stream that bindVertexInputs registered without data, then
            // renews the draw parameters with the model's current value.
            if (set->isInstanced()) {
                precomputedSetInstanceData(set, model->drawHookPointer);
                precomputedSetDrawParams(set, kPrimitiveTriangles, indexKind, shape.indices,
                                         static_cast<std::int32_t>(shape.indexCount), model->drawHookValue);
            }
            // Material values and textures go to every blend mode's set, so
            // an override chosen later finds them too.
            if (model->dirty != 0)
                for (CShaderSet* each : shape.prepared)
                    if (each != nullptr)
                        uploadMaterial(each, model, material);
            // From here on the values go to the chosen set alone. They are sent again every frame,
            // so a set chosen later gets them then.
            setNamed(set, "GlobalAmbientColor", kValueVec4, global->ambientColor);
            // Must come before uvOffset is filled, or the texture would lag a frame behind. The
            // same offset is reused for the outline below.
            ism2AdvanceUvAnimation(&material.u, x);
            ism2AdvanceUvAnimation(&material.v, x);
            material.uvOffset[0] = material.u.value;
            material.uvOffset[1] = material.v.value;
            setNamed(set, "uvOffset", kValueVec2, material.uvOffset);
            std::copy(fogCoord, fogCoord + 3, material.fogFactors);
            setNamed(set, "fogCoord", kValueVec3, fogCoord);
            setNamed(set, "fogColor", kValueVec3, global->fogColor);
            if (global->shadowMap != nullptr) {
                set->setTextureByKind(kSemanticShadowMap, "ShadowMap", global->shadowMap);
                setNamed(set, "shadowTexInvSize", kValueVec2, render.shadowTexInvSize);
            }
            setNamed(set, "EyePosition", kValueVec4, render.eyePosition);
            setNamed(set, "EyeDirection", kValueVec4, render.eyeDirection);
            setNamed(set, "LightPosition", kValueVec3, global->lightPosition);
            setNamed(set, "LightDirection", kValueVec3, global->lightDirection);
            setNamed(set, "LightColor", kValueVec3, global->lightColor);
            setNamed(set, "modColor", kValueVec4, render.modColor);
            // A model without joints has no matrix palette to send.
            if (model->joints != nullptr)
                set->setUniformMatrixArray(kSemanticJointMatrix, "JointMatrix", 0, model->joints->jointMatrices);

            // Cleared first, so a shape with no outline set for this mode does not keep the one
            // from the previous frame.
            shape.chosenEdge = nullptr;
            // The outline follows the override only, not the material's blend mode. With no
            // override it uses mode 0, even on a shape drawn in mode 1.
            CShaderSet* edge = shape.edgePrepared[std::clamp(override, 0, kIsm2BlendModeCount - 1)];
            if (edge != nullptr) {
                const float edgeParameter[4] = {material.edgeWidth, 1.0f, 0.001f, 0.0f};
                // The size of one pixel on a fixed 1920 by 1080 screen, not taken from the actual
                // render target.
                const float pixelSize[2] = {1.0f / 1920.0f, 1.0f / 1080.0f};
                setNamed(edge, "edgeParameter", kValueVec4, edgeParameter);
                setNamed(edge, "uvOffset", kValueVec2, material.uvOffset);
                setNamed(edge, "pixelSize", kValueVec2, pixelSize);
                setNamed(edge, "modColor", kValueVec4, render.modColor);
                if (model->joints != nullptr)
                    edge->setUniformMatrixArray(kSemanticJointMatrix, "JointMatrix", 0, model->joints->jointMatrices);
                shape.chosenEdge = edge;
            }
        }
    }
    // Cleared only after the loop, since each shape tests the flag. Clearing it inside would leave
    // all but the first shape without material values.
    model->dirty = 0;
}

// ---- lights -------------------------------------------------------------------------------

bool ism2BuildLights(Ism2RuntimeModel* model)
{
    const void* file = model->file;
    // A model without lights is not an error: the function succeeds and leaves model->lights as it
    // was.
    const std::uint32_t count = ism2GetLightCount(file);
    if (count == 0)
        return true;
    model->lights = ism2New<Ism2RuntimeLights>("Ism2RuntimeLights");
    if (model->lights == nullptr)
        return false;
    auto* lights = ism2New<Ism2RuntimeLight>("Ism2RuntimeLights::ptLight_", count);
    if (lights == nullptr)
        return false;
    // The table belongs to the model from here on, so if a later step fails ism2ReleaseLights can
    // still free it.
    model->lights->lights = lights;
    model->lights->count = count;

    // The poses of the nodes that carry the lights.
    const std::uint32_t nodes = ism2GetNodeCount(file);
    // One entry more than there are nodes. The fill below is told only the node count, and the
    // spare last entry serves nodes whose pose index is out of range.
    auto* poses = ism2New<Ism2RuntimeJointTransform>("Ism2RuntimeLights", static_cast<std::size_t>(nodes) + 1);
    if (poses == nullptr)
        return false;
    ism2FillJointTransforms(file, poses, nodes);

    // Records are filled from the back while nodes and attachments are also walked backwards, so
    // the table ends up in file order. If node A has two lights and B one, B's goes to 2 and A's
    // to 1 and 0. The tests on next keep the index from going below zero.
    std::uint32_t next = count;
    for (std::uint32_t n = nodes; n-- > 0 && next > 0;) {
        const std::uint8_t* node = ism2GetNode(file, n);
        if (node == nullptr)
            continue;
        // A node's offsets list other children ahead of its attachments: one more if word 8 is 1,
        // then as many as word 9 says. With 1 and 2 there, the attachments start at offset 3.
        const std::uint32_t first = (ism2Word(node, 8) == 1 ? 1u : 0u) + ism2Word(node, 9);
        const std::uint32_t attachments = ism2Word(node, 10);
        for (std::uint32_t a = attachments; a-- > 0 && next > 0;) {
            const std::uint8_t* attachment = ism2Child(file, node, first + a);
            // Only attachments tagged 120 carry a light, and their word 4 refers to the light's
            // own record.
            const std::uint8_t* light = attachment != nullptr && ism2Word(attachment, 0) == 120
                                            ? ism2Resolve(file, ism2Word(attachment, 4))
                                            : nullptr;
            if (light == nullptr)
                continue;
            Ism2RuntimeLight& record = lights[--next];
            record.kind = ism2Word(light, 5);
            record.nodeName = ism2GetString(file, ism2Word(node, 3));
            const std::uint32_t index = ism2Word(node, 13);
            // Word 13 of the node is its index into the poses, which need not equal n. An index
            // past the end takes the spare entry.
            const Ism2RuntimeJointTransform& pose = poses[index < nodes ? index : nodes];
            std::copy(pose.translation, pose.translation + 3, record.position);
            const float kDegrees = 3.14159265358979f / 180.0f;
            const float sx = std::sin(pose.rotation[0] * kDegrees), cx = std::cos(pose.rotation[0] * kDegrees);
            const float sy = std::sin(pose.rotation[1] * kDegrees), cy = std::cos(pose.rotation[1] * kDegrees);
            const float sz = std::sin(pose.rotation[2] * kDegrees), cz = std::cos(pose.rotation[2] * kDegrees);
            // The third column of the rotation Z * Y * X, which is where the local Z axis points.
            // The light shines along its negative: no rotation gives (0, 0, -1), and 90 degrees
            // about Y gives (-1, 0, 0).
            const float third[3] = {cz * sy * cx + sz * sx, sz * sy * cx - cz * sx, cy * cx};
            for (int i = 0; i < 3; ++i)
                record.direction[i] = record.direction2[i] = -third[i];
            std::uint32_t valueCount = 0;
            // Takes at most three components. A shorter list, or none, leaves the others at the
            // record's defaults.
            if (const std::uint32_t* colour = ism2FindLightParam(file, light, 1, nullptr, &valueCount))
                for (std::uint32_t i = 0; i < std::min<std::uint32_t>(valueCount, 3); ++i)
                    record.color[i] = asFloat(colour[i]);
            // The position in this list is the slot in record.values, and it does not follow the
            // key order: key 7 goes to slot 3 and key 5 to slot 4. Reordering the list would
            // change what readers of values find.
            static const std::uint32_t kKeys[8] = {2, 3, 4, 7, 5, 6, 8, 10};
            for (int k = 0; k < 8; ++k)
                if (const std::uint32_t* value = ism2FindLightParam(file, light, kKeys[k], nullptr, &valueCount))
                    if (valueCount > 0)
                        record.values[k] = asFloat(value[0]);
        }
    }
    // The poses were only needed while filling. Positions and directions have been copied into the
    // records, so nothing refers to them any more.
    ism2Free(poses);
    return true;
}

// Frees the array before the structure that holds its pointer. Clearing model->lights makes a
// second call return at once.
void ism2ReleaseLights(Ism2RuntimeModel* model)
{
    if (model->lights == nullptr)
        return;
    ism2Free(model->lights->lights);
    ism2Free(model->lights);
    model->lights = nullptr;
}
