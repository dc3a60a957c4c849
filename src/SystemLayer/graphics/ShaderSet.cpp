// Shader sets: one linked program with its vertex layout, blend state and
// parameters; and precomputed sets, draw packets that copy a committed set's
// layout and parameters once, store values and replay the whole draw.
#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/GeometryStream.h"
#include "SystemLayer/graphics/Win32Shader.h"
#include "SystemLayer/graphics/Win32Texture.h"

namespace {

// Returns 0 for a code outside the list, and use() reads a colour equation of 0 as blending off.
GLenum blendEquation(std::uint16_t code)
{
    switch (code) {
    case 2: return GL_FUNC_ADD;
    case 3: return GL_FUNC_SUBTRACT;
    case 4: return GL_FUNC_REVERSE_SUBTRACT;
    default: return 0;
    }
}

// Codes outside the list, 0 included, become GL_ZERO, which OpenGL accepts as a factor, so there
// is no error value to test for.
GLenum blendFactor(std::uint16_t code)
{
    switch (code) {
    case 1: return GL_ONE;
    case 2: return GL_SRC_COLOR;
    case 3: return GL_ONE_MINUS_SRC_COLOR;
    case 4: return GL_SRC_ALPHA;
    case 5: return GL_ONE_MINUS_SRC_ALPHA;
    case 6: return GL_DST_COLOR;
    case 7: return GL_ONE_MINUS_DST_COLOR;
    case 8: return GL_DST_ALPHA;
    case 9: return GL_ONE_MINUS_DST_ALPHA;
    case 10: return GL_SRC_ALPHA_SATURATE;
    case 11: return GL_DST_ALPHA;
    default: return GL_ZERO;
    }
}

// Splits an element code into the component type and the flag that tells OpenGL to scale integers:
// an unsigned byte of 255 arrives in the shader as 1.0 when normalized and as 255.0 when not. An
// unknown code is read as plain floats.
void elementType(std::int32_t code, GLenum* type, bool* normalized)
{
    *normalized = code == kElementByteNormalized || code == kElementUnsignedByteNormalized ||
                  code == kElementShortNormalized || code == kElementUnsignedShortNormalized;
    switch (code) {
    case kElementByte: case kElementByteNormalized: *type = GL_BYTE; break;
    case kElementUnsignedByte: case kElementUnsignedByteNormalized: *type = GL_UNSIGNED_BYTE; break;
    case kElementShort: case kElementShortNormalized: *type = GL_SHORT; break;
    case kElementUnsignedShort: case kElementUnsignedShortNormalized: *type = GL_UNSIGNED_SHORT; break;
    case kElementHalfFloat: *type = GL_HALF_FLOAT; break;
    default: *type = GL_FLOAT; break;
    }
}

// Recognises a sampler by its declared type, for uniforms whose names give no texture kind.
bool isSamplerType(GLenum type)
{
    return type == GL_SAMPLER_1D || type == GL_SAMPLER_2D || type == GL_SAMPLER_3D || type == GL_SAMPLER_CUBE ||
           type == GL_SAMPLER_1D_SHADOW || type == GL_SAMPLER_2D_SHADOW;
}

// Asks for the first entry again on each round, because the one just handled has been unlinked and
// destroyed.
void clearParameterList(LinkedList<CShaderParameter>& list)
{
    while (CShaderParameter* parameter = list.first()) {
        list.remove(parameter);
        destroyShaderParameter(&parameter);
    }
}

// Leaves *primitive untouched and returns false for an unknown code, so the caller can refuse it
// before changing its own state.
bool primitiveOf(std::int32_t code, GLenum* primitive)
{
    switch (code) {
    case kPrimitivePoints: *primitive = GL_POINTS; return true;
    case kPrimitiveLines: *primitive = GL_LINES; return true;
    case kPrimitiveTriangles: *primitive = GL_TRIANGLES; return true;
    case kPrimitiveTriangleStrip: *primitive = GL_TRIANGLE_STRIP; return true;
    case kPrimitiveTriangleFan: *primitive = GL_TRIANGLE_FAN; return true;
    default: return false;
    }
}

// Takes the OpenGL type kept in an Attribute, not the element code. Unlisted types count as four
// bytes, which fits GL_FLOAT, the one other type elementType gives.
std::uint32_t elementBytes(std::uint32_t glType)
{
    switch (glType) {
    case GL_BYTE: case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT: case GL_UNSIGNED_SHORT: case GL_HALF_FLOAT: return 2;
    default: return 4;
    }
}

// The smallest and the largest of count indices.
template <typename Index>
void indexRange(const Index* indices, std::int32_t count, std::uint32_t* low, std::uint32_t* high)
{
    // Needs a count of at least 1, since the first index is read before the loop; indexRangeOf
    // turns empty input away.
    Index smallest = indices[0];
    Index largest = indices[0];
    for (std::int32_t i = 1; i < count; ++i) {
        smallest = std::min(smallest, indices[i]);
        largest = std::max(largest, indices[i]);
    }
    *low = smallest;
    *high = largest;
}

// Blending off, with the neutral factors and equation a set leaves behind.
void disableBlending()
{
    glDisable(GL_BLEND);
    glBlendFunc(GL_ZERO, GL_ZERO);
    glBlendEquation(GL_FUNC_ADD);
}

// The fixed-function state a set changes, back to what it found: no alpha
// test, no blending, every colour channel written.
void restoreFixedState()
{
    glDisable(GL_ALPHA_TEST);
    disableBlending();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

} // namespace

IWin32ShaderSet::IWin32ShaderSet()
{
    // In these three tables -1 means free or absent; 0 cannot, being a valid location and a valid
    // texture unit.
    std::fill(std::begin(enabledLocations_), std::end(enabledLocations_), -1);
    std::fill(std::begin(boundUnits_), std::end(boundUnits_), -1);
    std::fill(std::begin(semanticLocations_), std::end(semanticLocations_), -1);
}

// Links the two shaders and builds the slot table and the parameter lists from the result. The
// vertex layout is emptied here and must be described afterwards, because addSemantic needs the
// locations that linking assigns; commit() then closes the setup. Returns false if a shader is
// missing or linking fails.
bool IWin32ShaderSet::initialize(const char* name, std::int32_t id, CShaderProgram* vertex, CShaderProgram* fragment,
                                 const ShaderSetDesc* desc)
{
    if (vertex == nullptr || fragment == nullptr)
        return false;
    vertexProgram_ = vertex;
    fragmentProgram_ = fragment;
    clearAttributes();
    clearStreams();

    GLuint program = glCreateProgram();
    // Output bindings take effect at the next link, so this has to come before glLinkProgram.
    glBindFragDataLocation(program, 0, "fragColor");
    glAttachShader(program, nativeProgram(vertex)->glShader());
    glAttachShader(program, nativeProgram(fragment)->glShader());
    glLinkProgram(program);
    GLint status = GL_FALSE;
    GLint logLength = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    // The reported length counts the terminator, so 1 is an empty log. Warnings are printed even
    // when the link succeeded.
    if (logLength > 1) {
        std::string log(static_cast<std::size_t>(logLength), '\0');
        glGetProgramInfoLog(program, logLength, nullptr, log.data());
        diagPrint("InfoLog:\n%s\n\n", log.c_str());
    }
    if (status != GL_TRUE) {
        glDeleteProgram(program);
        program_ = 0;
        return false;
    }
    program_ = program;

    // Attribute locations by semantic slot; a mat4 fills four slots.
    std::fill(std::begin(semanticLocations_), std::end(semanticLocations_), -1);
    GLint activeAttributes = 0;
    glGetProgramiv(program, GL_ACTIVE_ATTRIBUTES, &activeAttributes);
    for (GLint i = 0; i < activeAttributes; ++i) {
        char attributeName[128] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveAttrib(program, static_cast<GLuint>(i), sizeof attributeName, nullptr, &size, &type, attributeName);
        const std::int32_t slot = shaderAttributeSlot(attributeName);
        // The table has 16 slots; inputs with unlisted names come back as -1 and are left out.
        if (slot < 0 || slot >= 16)
            continue;
        // The loop index is the place in the active list, not the location, so the location is
        // asked for by name.
        const GLint location = glGetAttribLocation(program, attributeName);
        semanticLocations_[slot] = location;
        // The program reports a mat4 once, with its first location, and its columns take the next
        // three. For a matrix at location 4, its slot and the three after it hold 4, 5, 6 and 7,
        // which is what addMatrix looks up.
        if (type == GL_FLOAT_MAT4 && slot + 3 < 16)
            for (int column = 1; column <= 3; ++column)
                semanticLocations_[slot + column] = location + column;
    }

    // Parameters, in the order the program reports its active uniforms.
    GLint activeUniforms = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &activeUniforms);
    // Samplers are numbered from 0 in the order they are met, and that number is the texture unit
    // they keep; setTextureByUnit finds them by it.
    std::int32_t nextUnit = 0;
    for (GLint i = 0; i < activeUniforms; ++i) {
        char uniformName[128] = {};
        GLint size = 0;
        GLenum type = 0;
        // An array is reported once, under its first element's name such as JointMatrix[0], with
        // its length in size. The pattern search copes with the suffix because it looks inside the
        // name.
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof uniformName, nullptr, &size, &type, uniformName);
        const GLint location = glGetUniformLocation(program, uniformName);
        const ShaderSemantic* semantic = shaderFindSemantic(uniformName);
        const std::int32_t kind = semantic->kind;
        // Either a texture kind or a sampler type is enough. ShadowMap1 and ShadowMap2 have kinds
        // 20 and 21, so they count through their type.
        const bool sampler = kind == 3 || kind == 4 || kind == 5 || kind == 19 || isSamplerType(type);
        CShaderParameter* parameter =
            createShaderParameter(semantic, program, type, location, size, sampler ? nextUnit : -1);
        if (parameter == nullptr)
            continue;
        if (sampler) {
            ++nextUnit;
            samplers_.append(parameter);
        } else {
            uniforms_.append(parameter);
        }
    }

    const std::uint32_t mode = desc != nullptr ? desc->mode : 0;
    mode_ = (mode == 1 || mode == 2) ? static_cast<std::int32_t>(mode) : 0;
    colorWriteMask_ = 15;
    if (desc != nullptr) {
        colorEquation_ = blendEquation(desc->colorEquation);
        alphaEquation_ = blendEquation(desc->alphaEquation);
        sourceColorFactor_ = blendFactor(desc->sourceColorFactor);
        destColorFactor_ = blendFactor(desc->destColorFactor);
        sourceAlphaFactor_ = blendFactor(desc->sourceAlphaFactor);
        destAlphaFactor_ = blendFactor(desc->destAlphaFactor);
    }
    std::snprintf(name_, sizeof name_, "%s", name != nullptr ? name : "");
    id_ = id;
    return true;
}

void IWin32ShaderSet::clearAttributes()
{
    attributeCount_ = 0;
    std::memset(attributes_, 0, sizeof attributes_);
}

void IWin32ShaderSet::clearStreams()
{
    streamCount_ = 0;
    for (Stream& stream : streams_)
        stream = Stream{};
}

// Appends one vertex input and returns false once all 16 places are taken. The arguments are
// narrowed to the record's small fields, so a location of -1 is kept as 65535, which the tests
// against 16 in bindVertexStream and drawElements then pass over.
bool IWin32ShaderSet::addAttribute(std::uint32_t stream, std::uint32_t offset, std::int32_t type,
                                   std::uint32_t components, std::int32_t location)
{
    if (attributeCount_ >= 16)
        return false;
    GLenum glType = GL_FLOAT;
    bool normalized = false;
    elementType(type, &glType, &normalized);
    Attribute& attribute = attributes_[attributeCount_++];
    attribute.stream = static_cast<std::uint16_t>(stream);
    attribute.offset = static_cast<std::uint16_t>(offset);
    attribute.glType = static_cast<std::uint16_t>(glType);
    attribute.components = static_cast<std::uint8_t>(components);
    attribute.location = static_cast<std::uint16_t>(location);
    attribute.normalized = normalized ? 1 : 0;
    return true;
}

// Returns false if the linked program has no input in that slot. The linker may drop inputs the
// shader never reads, so this can happen for a declared name too.
bool IWin32ShaderSet::addSemantic(std::int32_t slot, std::uint32_t stream, std::uint32_t offset, std::int32_t type,
                                  std::uint32_t components)
{
    const std::int32_t location = attributeLocation(slot);
    if (location == -1)
        return false;
    return addAttribute(stream, offset, type, components, location);
}

bool IWin32ShaderSet::addTexCoord(std::uint32_t set, std::uint32_t stream, std::uint32_t offset, std::int32_t type,
                                  std::uint32_t components)
{
    if (set >= 8)
        return false;
    return addSemantic(kAttributeTexCoord0 + static_cast<std::int32_t>(set), stream, offset, type, components);
}

// Adds a matrix as four attributes of four floats, 16 bytes apart: an offset of 64 gives 64, 80,
// 96 and 112. When a later column fails, the columns already added stay in the layout.
bool IWin32ShaderSet::addMatrix(std::int32_t firstSlot, std::uint32_t stream, std::uint32_t offset)
{
    for (std::int32_t column = 0; column < 4; ++column) {
        const std::int32_t location = attributeLocation(firstSlot + column);
        if (location == -1)
            return false;
        if (!addAttribute(stream, offset + 16 * static_cast<std::uint32_t>(column), kElementFloat, 4, location))
            return false;
    }
    return true;
}

// A stream's number is its place in the order of these calls, and attributes refer to it by that
// number. The pointer is kept, not the data, so a packet that copies this layout draws from the
// caller's memory.
bool IWin32ShaderSet::addStream(std::uint32_t stride, std::uint32_t kind, const void* data)
{
    if (streamCount_ >= 4)
        return false;
    Stream& stream = streams_[streamCount_++];
    stream.stride = static_cast<std::uint16_t>(stride);
    stream.kind = static_cast<std::uint16_t>(kind);
    stream.data = data;
    return true;
}

// Marks the set ready to be a packet's source; it needs at least one attribute, one stream and
// both shaders. The alpha test mode is settled here from the vertex shader's name, where "clear"
// wins if both words occur.
bool IWin32ShaderSet::commit()
{
    if (attributeCount_ == 0 || streamCount_ == 0 || vertexProgram_ == nullptr || fragmentProgram_ == nullptr)
        return false;
    // The model programs ("ism…") pass alpha 0 through to blending; every
    // other program, and the clear program, drops fully transparent pixels.
    const char* vertexName = vertexProgram_->getName();
    const bool clear = std::strstr(vertexName, "clear") != nullptr;
    const bool model = std::strstr(vertexName, "ism") != nullptr;
    alphaTestMode_ = (clear || !model) ? 1 : 0;
    committed_ = true;
    return true;
}

// The remembered locations go as well: OpenGL may give a deleted program's name to a new one, and
// an old entry would then answer for the wrong program.
void IWin32ShaderSet::freeParameters()
{
    clearParameterList(uniforms_);
    clearParameterList(samplers_);
    std::fill(std::begin(namedLocations_), std::end(namedLocations_), NamedLocation{});
}

// Needs the OpenGL context to be current. The destructor frees just the parameters, so the program
// has to be let go here first. A second call finds program_ at 0 and deletes nothing.
void IWin32ShaderSet::release()
{
    if (program_ != 0)
        glDeleteProgram(program_);
    program_ = 0;
    freeParameters();
    committed_ = false;
}

// Makes the program current and sets the fixed state. Uniform and texture calls on an ordinary set
// write to the current program, so they belong between this and end(). The argument is not used.
bool IWin32ShaderSet::use(std::int32_t)
{
    if (program_ == 0 || vertexProgram_ == nullptr)
        return false;
    // Without a fragment shader the set cannot draw: it unbinds the textures it had bound, marks
    // their units free and returns the fixed state to neutral.
    if (fragmentProgram_ == nullptr) {
        for (std::int32_t& unit : boundUnits_) {
            if (unit < 0)
                continue;
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
            glBindTexture(GL_TEXTURE_2D, 0);
            unit = -1;
        }
        glActiveTexture(GL_TEXTURE0);
        restoreFixedState();
        return false;
    }
    glUseProgram(program_);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(alphaTestMode_ == 1 ? GL_NOTEQUAL : GL_GREATER, 0.0f);
    if (colorEquation_ != 0) {
        glEnable(GL_BLEND);
        glBlendFunc(sourceColorFactor_, destColorFactor_);
        glBlendEquation(colorEquation_);
    } else {
        disableBlending();
    }
    // The mask's bit order is not OpenGL's argument order: 2 is red, 4 green, 8 blue and 1 alpha.
    // So 15 opens all four, and 14 writes colour but leaves alpha alone.
    glColorMask((colorWriteMask_ & 2) != 0, (colorWriteMask_ & 4) != 0, (colorWriteMask_ & 8) != 0,
                (colorWriteMask_ & 1) != 0);
    return true;
}

// Undoes what use(), the stream calls and the texture calls left in OpenGL, working from the lists
// of enabled locations and bound units, so that the next set starts from neutral state.
void IWin32ShaderSet::end()
{
    // With the pointers forgotten, a later draw cannot pick up the vertex data of this one.
    std::fill(std::begin(boundData_), std::end(boundData_), nullptr);
    std::fill(std::begin(boundPerInstance_), std::end(boundPerInstance_), false);
    for (std::int32_t& location : enabledLocations_) {
        if (location < 0)
            continue;
        glDisableVertexAttribArray(static_cast<GLuint>(location));
        // The divisor stays with the location, not the program: left at 1, it would make the next
        // user of that location read it per instance.
        glVertexAttribDivisor(static_cast<GLuint>(location), 0);
        location = -1;
    }
    for (std::int32_t& unit : boundUnits_) {
        if (unit < 0)
            continue;
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
        glBindTexture(GL_TEXTURE_2D, 0);
        // A sampler object overrides the settings of whatever texture is bound to the unit next,
        // so it has to go too.
        glBindSampler(static_cast<GLuint>(unit), 0);
        unit = -1;
    }
    glActiveTexture(GL_TEXTURE0);
    restoreFixedState();
    glUseProgram(0);
}

// Slot 13 of the location table decides: it is filled when the linked program has an input there,
// directly or as a matrix column.
bool IWin32ShaderSet::isInstanced()
{
    return vertexProgram_ != nullptr && semanticLocations_[13] != -1;
}

void IWin32ShaderSet::bindVertexStream(std::uint32_t streamIndex, const void* data)
{
    if (streamIndex >= attributeCount_ || streamIndex >= streamCount_)
        return;
    const Stream& stream = streams_[streamIndex];
    // Kinds 2 and 3 are read per instance only if the program takes instance data; otherwise they
    // advance per vertex like the rest.
    const bool instanced = (stream.kind == 2 || stream.kind == 3) && isInstanced();
    // The arrays are on from now; their pointers are set by the draw, which
    // places the data (drawElements).
    boundData_[streamIndex] = data;
    boundPerInstance_[streamIndex] = data != nullptr && instanced;
    for (std::uint32_t i = 0; i < attributeCount_; ++i) {
        const Attribute& attribute = attributes_[i];
        if (attribute.stream != streamIndex || attribute.location >= 16)
            continue;
        const GLuint location = attribute.location;
        // Looked up first so that each location is listed at most once; binding a stream again
        // must not fill the list that end() works from.
        std::int32_t* entry = std::find(std::begin(enabledLocations_), std::end(enabledLocations_),
                                        static_cast<std::int32_t>(location));
        if (data != nullptr) {
            glEnableVertexAttribArray(location);
            if (instanced)
                glVertexAttribDivisor(location, 1);
            if (entry == std::end(enabledLocations_)) {
                entry = std::find(std::begin(enabledLocations_), std::end(enabledLocations_), -1);
                if (entry != std::end(enabledLocations_))
                    *entry = static_cast<std::int32_t>(location);
            }
        } else {
            // The divisor is reset along with the array, so the location goes back to per-vertex
            // reading.
            glDisableVertexAttribArray(location);
            glVertexAttribDivisor(location, 0);
            if (entry != std::end(enabledLocations_))
                *entry = -1;
        }
    }
}

// Reads every index, so its cost grows with count, which is why a packet keeps the result between
// draws. Null or empty input gives the default range; a type other than GL_UNSIGNED_SHORT is read
// as 32-bit.
IWin32ShaderSet::IndexRange IWin32ShaderSet::indexRangeOf(std::uint32_t glIndexType, const void* indices,
                                                          std::int32_t count)
{
    IndexRange range;
    if (indices == nullptr || count <= 0)
        return range;
    if (glIndexType == GL_UNSIGNED_SHORT)
        indexRange(static_cast<const std::uint16_t*>(indices), count, &range.low, &range.high);
    else
        indexRange(static_cast<const std::uint32_t*>(indices), count, &range.low, &range.high);
    return range;
}

// Finds or makes a buffer place for each bound stream and for the indices, points the attributes
// there and issues one draw. The pointers are set anew each time because streamed data can land
// somewhere else at every draw.
void IWin32ShaderSet::drawElements(std::uint32_t glPrimitive, std::int32_t count, std::uint32_t glIndexType,
                                   const void* indices, std::int32_t instances, const IndexRange* knownRange)
{
    if (count <= 0 || indices == nullptr)
        return;
    const std::size_t indexBytes = glIndexType == GL_UNSIGNED_SHORT ? 2 : 4;
    // The range also spares the driver reading the indices back out of their
    // buffer to find it.
    const IndexRange range = knownRange != nullptr ? *knownRange : indexRangeOf(glIndexType, indices, count);

    // Where each bound stream's data lie for this draw. A static record is
    // drawn where it lies, so its vertex numbers count from the record's
    // start; streamed per-vertex data are copied from the first vertex the
    // indices use, and the draw's base vertex moves the indices down to it
    // (to 0 when a static stream is drawn beside them).
    GeometryPlace places[4];
    bool streamed[4] = {};
    bool anyStatic = false;
    for (std::uint32_t i = 0; i < streamCount_; ++i) {
        if (boundData_[i] == nullptr)
            continue;
        if (geometryFindStatic(boundData_[i], &places[i]))
            anyStatic = true;
        else
            streamed[i] = true;
    }
    // One base vertex applies to all per-vertex streams alike, so a single static stream forces it
    // to 0 for the others too. A low index above 0x7FFFFFFF also gives 0, since the base vertex is
    // a signed 32-bit number.
    const std::uint32_t first = anyStatic || range.low > 0x7FFFFFFFu ? 0 : range.low;
    const std::uint32_t last = range.high;
    for (std::uint32_t i = 0; i < streamCount_; ++i) {
        if (!streamed[i])
            continue;
        const std::size_t stride = streams_[i].stride;
        // Instance data are not reached through the indices, so they start at row 0 and need one
        // row for each instance, and at least one.
        const std::uint64_t firstRow = boundPerInstance_[i] ? 0 : first;
        // The 64-bit sum matters for indices from 0 to 0xFFFFFFFF, whose row count would wrap to 0
        // in 32 bits.
        const std::uint64_t rows = boundPerInstance_[i] ? static_cast<std::uint64_t>(std::max(instances, 1))
                                                        : std::uint64_t{last} - first + 1;
        // Indices 100 to 163 with a stride of 32 start the copy 3200 bytes in and take 64 rows.
        const auto* source = static_cast<const std::uint8_t*>(boundData_[i]) + firstRow * stride;
        // The bytes OpenGL reads: whole rows up to the last, and of the last
        // row its attributes' extent (which may pass the stride).
        std::size_t extent = 0;
        // An attribute ends at its offset plus its size: three floats at 0 end at 12, four bytes
        // at 12 end at 16, and the larger end, 16, is the extent.
        for (std::uint32_t a = 0; a < attributeCount_; ++a) {
            const Attribute& attribute = attributes_[a];
            if (attribute.stream == i && attribute.location < 16)
                extent = std::max<std::size_t>(extent, attribute.offset + attribute.components * elementBytes(attribute.glType));
        }
        // For 64 rows with a stride of 32 and an extent of 28 this gives 63 * 32 + 28 = 2044
        // bytes, not 2048: the caller's array may end right after its last attribute.
        const std::uint64_t bytes = (rows - 1) * stride + extent;
        // A stride of 0 means "tightly packed" to OpenGL, which differs per
        // attribute: such a stream stays in client memory.
        if (stride == 0 || extent == 0 || bytes > SIZE_MAX ||
            !geometryStream(GeometryRing::Vertices, source, static_cast<std::size_t>(bytes), 16, &places[i])) {
            // Buffer 0 makes OpenGL take the offset as an address in client memory. source already
            // points at the first row used, so the base vertex below fits this case as well.
            places[i] = GeometryPlace{0, reinterpret_cast<std::uintptr_t>(source)};
            geometryCountClientDraw();
        }
    }
    // Indices go the same three ways as vertices: a static record, a copy in the ring, or client
    // memory if neither works. They are copied unchanged, which is why the base vertex has to do
    // the shifting.
    GeometryPlace indexPlace;
    if (!geometryFindStatic(indices, &indexPlace) &&
        !geometryStream(GeometryRing::Indices, indices, static_cast<std::size_t>(count) * indexBytes, 4,
                        &indexPlace)) {
        indexPlace = GeometryPlace{0, reinterpret_cast<std::uintptr_t>(indices)};
        geometryCountClientDraw();
    }

    // Takes buffer 0 to be bound on entry and puts it back below; the bind is skipped while
    // successive attributes share a buffer.
    GLuint arrayBuffer = 0;
    for (std::uint32_t a = 0; a < attributeCount_; ++a) {
        const Attribute& attribute = attributes_[a];
        if (attribute.location >= 16 || attribute.stream >= streamCount_ || boundData_[attribute.stream] == nullptr)
            continue;
        const GeometryPlace& place = places[attribute.stream];
        if (place.buffer != arrayBuffer) {
            arrayBuffer = place.buffer;
            glBindBuffer(GL_ARRAY_BUFFER, arrayBuffer);
        }
        // OpenGL remembers for each attribute the buffer bound at this call, so the right one must
        // be bound before it, and unbinding it later does not disturb the attribute.
        glVertexAttribPointer(attribute.location, attribute.components, attribute.glType, attribute.normalized != 0,
                              streams_[attribute.stream].stride,
                              reinterpret_cast<const void*>(place.offset + attribute.offset));
    }
    if (arrayBuffer != 0)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Bound even when it is 0: a buffer left here would turn a client address into an offset.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexPlace.buffer);
    const auto* indexOffset = reinterpret_cast<const void*>(indexPlace.offset);
    // OpenGL adds this to each index: with first at 100, index 100 fetches row 0 of the copy and
    // index 163 fetches row 63.
    const GLint baseVertex = -static_cast<GLint>(first);
    // A single instance needs no instanced call; per-instance attributes then read row 0. The
    // range passed to the other call is that of the indices as stored, before the base vertex is
    // added.
    if (instances > 1)
        glDrawElementsInstancedBaseVertex(glPrimitive, count, glIndexType, indexOffset, instances, baseVertex);
    else
        glDrawRangeElementsBaseVertex(glPrimitive, range.low, range.high, count, glIndexType, indexOffset, baseVertex);
    if (indexPlace.buffer != 0)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// A name is turned into its location and compared by that, and the kind must agree as well.
// Without a name the first parameter of the kind is taken; a name the program lacks gives null.
CShaderParameter* IWin32ShaderSet::findParameter(LinkedList<CShaderParameter>& list, std::int32_t kind,
                                                 const char* name)
{
    GLint location = -1;
    if (name != nullptr) {
        location = namedLocation(name);
        if (location < 0)
            return nullptr;
    }
    return list.find([&](CShaderParameter* p) {
        return p->kind() == kind && (name == nullptr || nativeParameter(p)->location == location);
    });
}

// Remembers each answer, -1 included, so that a name the program lacks does not go to OpenGL at
// every call. A packet looks in its source's program, through lookupProgram_.
std::int32_t IWin32ShaderSet::namedLocation(const char* name)
{
    const GLuint program = lookupProgram_ != 0 ? lookupProgram_ : program_;
    if (program == 0)
        return -1;
    const std::size_t length = std::strlen(name);
    for (const NamedLocation& known : namedLocations_)
        if (known.program == program && length < sizeof known.name && std::memcmp(known.name, name, length + 1) == 0)
            return known.location;
    const GLint location = glGetUniformLocation(program, name);
    if (length < sizeof NamedLocation::name) {
        // The slots are reused in turn, so a full table loses its oldest answer. Names too long
        // for a slot are asked for at each call.
        NamedLocation& slot = namedLocations_[nextNamedLocation_];
        nextNamedLocation_ = (nextNamedLocation_ + 1) % std::size(namedLocations_);
        slot.program = program;
        slot.location = location;
        std::memcpy(slot.name, name, length + 1);
    }
    return location;
}

CShaderParameter* IWin32ShaderSet::findSamplerByUnit(std::int32_t unit)
{
    return samplers_.find([unit](CShaderParameter* p) { return nativeParameter(p)->samplerUnit == unit; });
}

// Points the sampler uniform at its unit and binds the layer's texture and sampler object there.
// The uniform goes to the current program, so use() must have run. Nothing is bound if the
// texture, its surface or the sampler's location is missing.
void IWin32ShaderSet::bindTexture(CShaderParameter* sampler, CTexture* texture, std::uint32_t layer)
{
    IWin32Texture* native = nativeTexture(texture);
    if (sampler == nullptr || native == nullptr)
        return;
    const GLuint samplerObject = native->applySamplerSettings(layer);
    IWin32Surface* surface = native->layerNativeSurface(layer);
    const IWin32ShaderParameter* parameter = nativeParameter(sampler);
    if (surface == nullptr || parameter->location < 0 || parameter->samplerUnit < 0)
        return;
    const GLuint unit = static_cast<GLuint>(parameter->samplerUnit);
    glUniform1i(parameter->location, parameter->samplerUnit);
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(GL_TEXTURE_2D, surface->glName());
    glBindSampler(unit, samplerObject);
    glActiveTexture(GL_TEXTURE0);
    // Noted once per unit, for end() to unbind.
    if (std::find(std::begin(boundUnits_), std::end(boundUnits_), parameter->samplerUnit) == std::end(boundUnits_)) {
        std::int32_t* entry = std::find(std::begin(boundUnits_), std::end(boundUnits_), -1);
        if (entry != std::end(boundUnits_))
            *entry = parameter->samplerUnit;
    }
}

void IWin32ShaderSet::setTextureByUnit(std::int32_t unit, CTexture* texture, std::uint32_t layer)
{
    if (fragmentProgram_ == nullptr || texture == nullptr)
        return;
    bindTexture(findSamplerByUnit(unit), texture, layer);
}

void IWin32ShaderSet::setTextureByKind(std::int32_t kind, const char* name, CTexture* texture, std::uint32_t layer)
{
    if (fragmentProgram_ == nullptr || texture == nullptr)
        return;
    bindTexture(findParameter(samplers_, kind, name), texture, layer);
}

// Sends one value at once to the current program. GL_TRUE transposes, because the matrices arrive
// row by row while OpenGL keeps them by column. An unknown code sends nothing.
void IWin32ShaderSet::uploadValues(IWin32ShaderParameter* parameter, std::int32_t valueCode, const float* values)
{
    const GLint location = parameter->location;
    switch (valueCode) {
    case kValueFloat: glUniform1fv(location, 1, values); break;
    case kValueVec2: glUniform2fv(location, 1, values); break;
    case kValueVec3: glUniform3fv(location, 1, values); break;
    case kValueVec4: glUniform4fv(location, 1, values); break;
    case kValueMat3: glUniformMatrix3fv(location, 1, GL_TRUE, values); break;
    case kValueMat4: glUniformMatrix4fv(location, 1, GL_TRUE, values); break;
    default: break;
    }
}

// The length comes from the linked program, so values must hold 16 floats for each element it
// reports: 130 matrices are 2080 floats.
void IWin32ShaderSet::uploadMatrixArray(IWin32ShaderParameter* parameter, const float* values)
{
    if (parameter->arraySize > 0)
        glUniformMatrix4fv(parameter->location, parameter->arraySize, GL_TRUE, values);
}

// Writes straight to OpenGL, unlike the packet's version, which stores the values for its draw. A
// uniform the program lacks is skipped silently, since the linker may drop those a shader does not
// use.
void IWin32ShaderSet::setUniform(std::int32_t kind, const char* name, std::int32_t valueCode, std::int32_t,
                                 const float* values)
{
    CShaderParameter* parameter = findParameter(uniforms_, kind, name);
    if (parameter == nullptr || values == nullptr || nativeParameter(parameter)->location < 0)
        return;
    uploadValues(nativeParameter(parameter), valueCode, values);
}

// The count a caller passes is not looked at; uploadMatrixArray goes by the program's array size.
void IWin32ShaderSet::setUniformMatrixArray(std::int32_t kind, const char* name, std::int32_t, const float* values)
{
    CShaderParameter* parameter = findParameter(uniforms_, kind, name);
    if (parameter == nullptr || values == nullptr || nativeParameter(parameter)->location < 0)
        return;
    uploadMatrixArray(nativeParameter(parameter), values);
}

// ---- precomputed sets ------------------------------------------------------------------

IWin32PrecomputedShaderSet::~IWin32PrecomputedShaderSet()
{
    release();
}

// Takes a snapshot of the source: copies of its parameters, with the same locations and units, and
// its whole layout. Later changes to the source do not reach the packet, so a source that is
// linked or laid out anew calls for prepare() again.
bool IWin32PrecomputedShaderSet::commit()
{
    if (sourceNative_ == nullptr)
        return false;
    // Without this, preparing a packet a second time would append every parameter twice.
    freeParameters();
    auto copyList = [](LinkedList<CShaderParameter>& from, LinkedList<CShaderParameter>& to) {
        from.forEach([&to](CShaderParameter* parameter) {
            const IWin32ShaderParameter* native = nativeParameter(parameter);
            // Each copy has its own storage for values, so several packets of one source can hold
            // different values side by side.
            CShaderParameter* copy = createShaderParameter(parameter->semantic(), native->program, native->type,
                                                           native->location, native->arraySize, native->samplerUnit);
            if (copy != nullptr)
                to.append(copy);
        });
    };
    copyList(sourceNative_->uniforms(), uniforms_);
    copyList(sourceNative_->samplers(), samplers_);
    attributeCount_ = static_cast<std::uint16_t>(sourceNative_->attributeCount());
    std::copy(sourceNative_->attributeRecords(), sourceNative_->attributeRecords() + 16, std::begin(attributes_));
    streamCount_ = static_cast<std::uint16_t>(sourceNative_->streamCount());
    std::copy(sourceNative_->streamRecords(), sourceNative_->streamRecords() + 4, std::begin(streams_));
    vertexProgram_ = sourceNative_->getVertexProgram();
    fragmentProgram_ = sourceNative_->getFragmentProgram();
    // Borrowed for looking up names; program_ is left alone, so the program stays the source's to
    // delete.
    lookupProgram_ = sourceNative_->glProgram();
    ready_ = true;
    return true;
}

// Lets go of the source without destroying it, since the packet merely points to it.
void IWin32PrecomputedShaderSet::release()
{
    source_ = nullptr;
    sourceNative_ = nullptr;
    ready_ = false;
    lookupProgram_ = 0;
    freeParameters();
}

// The source's program and state are what gets used. This has to come before draw(), which does
// not call it.
bool IWin32PrecomputedShaderSet::use(std::int32_t argument)
{
    return sourceNative_ != nullptr && sourceNative_->use(argument);
}

// Both halves are needed: the source resets the program and the state its use() set, while the
// arrays and textures that draw() bound are listed in the packet itself.
void IWin32PrecomputedShaderSet::end()
{
    if (sourceNative_ != nullptr)
        sourceNative_->end();
    IWin32ShaderSet::end();
}

// Asks the source, because commit() does not copy the slot table this depends on.
bool IWin32PrecomputedShaderSet::isInstanced()
{
    return sourceNative_ != nullptr && sourceNative_->isInstanced();
}

// Copies the values and sends them at draw(), so the caller's array may go away after the call.
void IWin32PrecomputedShaderSet::setUniform(std::int32_t kind, const char* name, std::int32_t valueCode, std::int32_t,
                                            const float* values)
{
    CShaderParameter* parameter = findParameter(uniforms_, kind, name);
    if (parameter == nullptr || values == nullptr)
        return;
    IWin32ShaderParameter* native = nativeParameter(parameter);
    // The value code serves here as the number of floats, held to the 16 that a parameter stores;
    // the rest stay zero.
    const std::int32_t count = std::clamp(valueCode, 0, 16);
    std::fill(std::begin(native->values), std::end(native->values), 0.0f);
    std::copy(values, values + count, native->values);
    // Kept unclamped, because draw() hands it to uploadValues as the value code.
    native->storedCount = valueCode;
    native->storedState = kStoredValues;
}

// Keeps the pointer and copies nothing: the array must stay alive until the last draw() that uses
// it, and changes made to it before then are drawn. A null pointer is stored too and makes draw()
// skip the upload.
void IWin32PrecomputedShaderSet::setUniformMatrixArray(std::int32_t kind, const char* name, std::int32_t,
                                                       const float* values)
{
    CShaderParameter* parameter = findParameter(uniforms_, kind, name);
    if (parameter == nullptr)
        return;
    IWin32ShaderParameter* native = nativeParameter(parameter);
    native->storedPointer = values;
    native->storedCount = native->arraySize;
    native->storedState = kStoredMatrixArray;
}

// Keeps the texture's pointer and layer; the binding happens in draw(). The texture must live as
// long as the packet draws with it, and it stays chosen until another replaces it.
void IWin32PrecomputedShaderSet::setTextureByUnit(std::int32_t unit, CTexture* texture, std::uint32_t layer)
{
    CShaderParameter* parameter = findSamplerByUnit(unit);
    if (parameter == nullptr || texture == nullptr)
        return;
    nativeParameter(parameter)->storedPointer = texture;
    nativeParameter(parameter)->textureLayer = layer;
    nativeParameter(parameter)->storedState = kStoredTexture;
}

void IWin32PrecomputedShaderSet::setTextureByKind(std::int32_t kind, const char* name, CTexture* texture,
                                                  std::uint32_t layer)
{
    CShaderParameter* parameter = findParameter(samplers_, kind, name);
    if (parameter == nullptr || texture == nullptr)
        return;
    nativeParameter(parameter)->storedPointer = texture;
    nativeParameter(parameter)->textureLayer = layer;
    nativeParameter(parameter)->storedState = kStoredTexture;
}

// Ties the packet to a committed source and fills it, with one instance to begin with. Values
// stored earlier are lost as the parameters are rebuilt, so the setters come after this. The
// source is held by plain pointer and must outlive the packet's use of it.
bool IWin32PrecomputedShaderSet::prepare(CShaderSet* source, std::int32_t primitive, std::int32_t indexKind,
                                         const void* indices, std::int32_t count)
{
    IWin32ShaderSet* native = nativeShaderSet(source);
    if (native == nullptr || !native->isCommitted())
        return false;
    source_ = source;
    sourceNative_ = native;
    if (!commit())
        return false;
    setDrawParams(primitive, indexKind, indices, count, 1);
    return true;
}

// Points the first per-instance stream, kind 2 or 3, at new data. The pointer goes into the
// packet's copy of the layout, so the source and its other packets keep theirs. Returns false if
// there is no such stream.
bool IWin32PrecomputedShaderSet::setInstanceData(const void* data)
{
    if (sourceNative_ == nullptr)
        return false;
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::uint16_t kind = sourceNative_->stream(i).kind;
        if (kind == 2 || kind == 3) {
            streams_[i].data = data;
            return true;
        }
    }
    return false;
}

// An unknown primitive or index kind leaves all the earlier parameters as they were. The indices
// are kept by pointer and read at draw time.
void IWin32PrecomputedShaderSet::setDrawParams(std::int32_t primitive, std::int32_t indexKind, const void* indices,
                                               std::int32_t count, std::int32_t instances)
{
    GLenum glPrimitive = 0;
    if (!primitiveOf(primitive, &glPrimitive) || (indexKind != kIndex16 && indexKind != kIndex32))
        return;
    glPrimitive_ = glPrimitive;
    glIndexType_ = indexKind == kIndex16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    indices_ = indices;
    indexCount_ = count;
    instanceCount_ = instances;
}

// Replays the packet: streams, stored uniforms, textures, then the draw itself. It expects use()
// to have made the source's program current, as the uploads go there, and leaves the clean-up to
// end().
void IWin32PrecomputedShaderSet::draw()
{
    if (sourceNative_ == nullptr || !sourceNative_->isCommitted())
        return;
    for (std::uint32_t i = 0; i < 4; ++i)
        if (streams_[i].data != nullptr)
            bindVertexStream(i, streams_[i].data);
    uniforms_.forEach([this](CShaderParameter* parameter) {
        IWin32ShaderParameter* native = nativeParameter(parameter);
        if (native->location < 0)
            return;
        // A parameter nothing was stored for is skipped and keeps the value the program already
        // has, perhaps one from another packet of the same source.
        if (native->storedState == kStoredValues)
            uploadValues(native, native->storedCount, native->values);
        else if (native->storedState == kStoredMatrixArray && native->storedPointer != nullptr)
            uploadMatrixArray(native, static_cast<const float*>(native->storedPointer));
    });
    samplers_.forEach([this](CShaderParameter* parameter) {
        IWin32ShaderParameter* native = nativeParameter(parameter);
        if (native->storedState == kStoredTexture)
            bindTexture(parameter, static_cast<CTexture*>(const_cast<void*>(native->storedPointer)),
                        native->textureLayer);
    });
    // The range is worked out again only when the pointer, count or type changes. The contents are
    // not compared, so indices must not be rewritten in place between draws.
    if (indices_ != rangeIndices_ || indexCount_ != rangeCount_ || glIndexType_ != rangeIndexType_) {
        range_ = indexRangeOf(glIndexType_, indices_, indexCount_);
        rangeIndices_ = indices_;
        rangeCount_ = indexCount_;
        rangeIndexType_ = glIndexType_;
    }
    drawElements(glPrimitive_, indexCount_, glIndexType_, indices_, instanceCount_, &range_);
}

// ---- factories and flat functions --------------------------------------------------------

namespace {

// Makes the native object first and the wrapper around it second. If either fails, the native one
// is given back and null returned; the object counter is raised only for a complete pair.
template <class Native>
CShaderSet* createSetObject(const char* nativeLabel)
{
    auto* native = deviceNew<Native>(nativeLabel);
    CShaderSet* wrapper = native != nullptr ? deviceNew<CShaderSet>("ShaderSetGlobalInstance", native) : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return nullptr;
    }
    deviceObjectBorn(DeviceObjectKind::ShaderSet);
    return wrapper;
}

// Null for a null set and for an ordinary one, which lets the functions below treat both alike.
IWin32PrecomputedShaderSet* precomputed(CShaderSet* set)
{
    return set == nullptr ? nullptr : dynamic_cast<IWin32PrecomputedShaderSet*>(set->native());
}

} // namespace

// Frees the parameters for both classes of set; a packet's own destructor runs first and has
// already emptied the lists by then.
IWin32ShaderSet::~IWin32ShaderSet()
{
    freeParameters();
}

CShaderSet* createShaderSetObject()
{
    return createSetObject<IWin32ShaderSet>("ShaderSetNativeInstance");
}

CShaderSet* createPrecomputedShaderSet()
{
    return createSetObject<IWin32PrecomputedShaderSet>("PrecomputedShaderSetNativeInstance");
}

// Deletes wrapper and native object, lowers the counter that createSetObject raised and clears the
// caller's pointer, so a second call through it does nothing.
void destroyShaderObject(CShaderSet** set)
{
    if (set == nullptr || *set == nullptr)
        return;
    // Read before the wrapper is deleted, as it is reached through the wrapper.
    IShaderSet* native = (*set)->native();
    deviceDelete(*set);
    *set = nullptr;
    // deviceDelete is given the pointer in the class that deviceNew made it with.
    if (auto* packet = dynamic_cast<IWin32PrecomputedShaderSet*>(native))
        deviceDelete(packet);
    else
        deviceDelete(static_cast<IWin32ShaderSet*>(native));
    deviceObjectDied(DeviceObjectKind::ShaderSet);
}

// Tells merely whether there is a set: an ordinary set passes, and so does a packet that was never
// prepared.
bool precomputedSetIsValid(CShaderSet* set)
{
    return set != nullptr;
}

bool precomputedSetPrepare(CShaderSet* set, CShaderSet* source, std::int32_t primitive, std::int32_t indexKind,
                           const void* indices, std::int32_t count)
{
    IWin32PrecomputedShaderSet* packet = precomputed(set);
    return packet != nullptr && packet->prepare(source, primitive, indexKind, indices, count);
}

bool precomputedSetInstanceData(CShaderSet* set, const void* data)
{
    IWin32PrecomputedShaderSet* packet = precomputed(set);
    return packet != nullptr && packet->setInstanceData(data);
}

// A null or ordinary set is ignored, as are the kinds that setDrawParams does not know.
bool precomputedSetDrawParams(CShaderSet* set, std::int32_t primitive, std::int32_t indexKind, const void* indices,
                              std::int32_t count, std::int32_t instances)
{
    if (IWin32PrecomputedShaderSet* packet = precomputed(set))
        packet->setDrawParams(primitive, indexKind, indices, count, instances);
    return false;
}

// Like the draw() it calls, this expects the set's use() before it and its end() after.
void precomputedSetDraw(CShaderSet* set)
{
    if (IWin32PrecomputedShaderSet* packet = precomputed(set))
        packet->draw();
}

bool precomputedSetNoop(CShaderSet* set)
{
    return set != nullptr;
}
