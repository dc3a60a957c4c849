// OpenGL forms of shader programs, parameters, sets and the container
// (device layer only; OpenGL names and enums are kept as plain integers).
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/Shader.h"

// Compiles, links and applies OpenGL shaders behind the shader interfaces. The container keeps
// lists of vertex programs, fragment programs and sets, and a set joins one program of each kind
// with its vertex layout and render states. Attributes and streams are described before commit; a
// draw then goes through use, stream binding, uniforms and textures, drawElements and end. A
// precomputed set instead stores a draw's parameters against a source set and issues them later
// with draw. Programs and sets carry plain reference counts that the holder has to balance.
class IWin32ShaderProgram : public IShaderProgram {
public:
    explicit IWin32ShaderProgram(std::int32_t kind) : kind_(kind) {}
    ~IWin32ShaderProgram() override = default;

    const char* getName() override { return name_; }
    bool compile(const char* name, const std::uint32_t* sourceId) override;
    bool release() override;
    // Answers true whatever compile returned, so compile's own result is what tells of a failure.
    bool isValid() override { return true; }
    CShaderParameter* findAttribute(std::int32_t kind, const char* name) override;
    CShaderParameter* findUniform(std::int32_t kind, const char* name) override;
    void addRef() override { ++referenceCount_; }
    // Reaching 0 frees nothing; deletion is a separate step. The count has no lower stop: one call
    // too many gives -1, which isReferenced still reports as referenced.
    void releaseRef() override { --referenceCount_; }
    bool isReferenced() override { return referenceCount_ != 0; }

    std::uint32_t glShader() const { return shader_; }
    std::int32_t kind() const { return kind_; }
    std::int32_t referenceCount() const { return referenceCount_; }

private:
    // Room for 127 characters and the terminator.
    char name_[128] = {};
    std::uint32_t shader_ = 0;
    // Parameters live in the shader set; these stay empty.
    LinkedList<CShaderParameter> attributes_;
    LinkedList<CShaderParameter> uniforms_;
    std::int32_t kind_;
    std::int32_t referenceCount_ = 0;
};

// Adds no state of its own: the constructor fixes the kind, which has no setter afterwards. The
// fragment class below works the same way.
class IWin32VertexProgram final : public IWin32ShaderProgram {
public:
    IWin32VertexProgram() : IWin32ShaderProgram(kShaderKindVertex) {}
};

class IWin32FragmentProgram final : public IWin32ShaderProgram {
public:
    IWin32FragmentProgram() : IWin32ShaderProgram(kShaderKindFragment) {}
};

// Stored-value states of a parameter (used by precomputed sets).
enum : std::int32_t { kStoredNothing = 0, kStoredValues = 1, kStoredTexture = 2, kStoredMatrixArray = 3 };

// One uniform or sampler of a set. The fields are public because the sets read and write them
// directly, both when sending a value at once and when keeping it for a later draw.
class IWin32ShaderParameter final : public IShaderParameter {
public:
    std::uint32_t program = 0;
    std::uint32_t type = 0;
    // OpenGL ignores a uniform upload to location -1, so a parameter that was never located does
    // no harm when it is set.
    std::int32_t location = -1;
    std::int32_t arraySize = 0;
    // Unit 0 is a real texture unit, so -1 has to stand for none.
    std::int32_t samplerUnit = -1;
    std::int32_t storedCount = 0;
    // Tells which of the stored fields holds the current value, and has to be changed together
    // with them.
    std::int32_t storedState = kStoredNothing;
    // Sixteen floats hold at most one 4x4 matrix; matrix arrays go through storedPointer instead.
    float values[16] = {};
    // One field serves two types, so storedState has to be looked at before the pointer is cast:
    // kStoredMatrixArray for floats, kStoredTexture for a texture.
    const void* storedPointer = nullptr; // matrix array or texture
    std::uint32_t textureLayer = 0;
};

// Unlike nativeShaderSet and nativeProgram, this needs a non-null argument, since it is
// dereferenced at once. The cast is unchecked and relies on the wrapper holding this OpenGL form.
inline IWin32ShaderParameter* nativeParameter(CShaderParameter* parameter)
{
    return static_cast<IWin32ShaderParameter*>(parameter->native());
}

class IWin32ShaderSet : public IShaderSet {
public:
    // A compact record of one vertex input. Its fields are narrower than addAttribute's 32-bit
    // arguments: an offset has to stay within 65535, while OpenGL type enums such as GL_FLOAT
    // (0x1406) fit in 16 bits.
    struct Attribute {
        std::uint16_t stream;
        std::uint16_t offset;
        std::uint16_t glType;
        std::uint8_t components;
        std::uint16_t location;
        // When set, OpenGL scales integer data: an unsigned byte of 255 reaches the shader as 1.0,
        // and as 255.0 otherwise.
        std::uint8_t normalized;
    };
    // Layout of one vertex buffer. The stride is in 16 bits, so a vertex may take up to 65535
    // bytes.
    struct Stream {
        std::uint16_t stride;
        std::uint16_t kind; // 2 and 3 mark per-instance streams
        const void* data;   // client data (precomputed sets)
    };

    IWin32ShaderSet();
    ~IWin32ShaderSet() override;

    bool initialize(const char* name, std::int32_t id, CShaderProgram* vertex, CShaderProgram* fragment,
                    const ShaderSetDesc* desc) override;
    // release is virtual, so finalizing a precomputed set through this inherited method runs that
    // class's own release.
    void finalize() override { release(); }
    const char* getName() override { return name_; }
    std::int32_t getId() override { return id_; }
    bool isCommitted() override { return committed_; }
    void clearAttributes() override;
    void clearStreams() override;
    bool addAttribute(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components,
                      std::int32_t location) override;
    // This and the shorthands below differ only in the semantic slot they pass to addSemantic,
    // which spares callers from knowing the shader location. The arguments are stream, offset,
    // type and component count.
    bool addPosition(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) override { return addSemantic(kAttributePosition, s, o, t, c); }
    bool addColor(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) override { return addSemantic(kAttributeColor, s, o, t, c); }
    bool addNormal(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) override { return addSemantic(kAttributeNormal, s, o, t, c); }
    bool addTangent(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) override { return addSemantic(kAttributeTangent, s, o, t, c); }
    bool addBinormal(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) override { return addSemantic(kAttributeBinormal, s, o, t, c); }
    bool addBlendIndices(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) override { return addSemantic(kAttributeBlendIndices, s, o, t, c); }
    bool addBlendWeight(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) override { return addSemantic(kAttributeBlendWeight, s, o, t, c); }
    // Takes the texture coordinate set as an extra first argument, so the stream moves to second
    // place, unlike in the shorthands above.
    bool addTexCoord(std::uint32_t set, std::uint32_t stream, std::uint32_t offset, std::int32_t type,
                     std::uint32_t components) override;
    bool addInstanceMatrix(std::uint32_t stream, std::uint32_t offset) override { return addMatrix(kAttributeInstanceMatrix, stream, offset); }
    // An OpenGL attribute carries at most four components, so a matrix has to be spread over
    // several of them. Slot 4 is the first one here, where addInstanceMatrix starts from its named
    // slot.
    bool addMatrixAttribute(std::uint32_t stream, std::uint32_t offset) override { return addMatrix(4, stream, offset); }
    bool addStream(std::uint32_t stride, std::uint32_t kind, const void* data) override;
    bool commit() override;
    void release() override;
    bool use(std::int32_t argument) override;
    void end() override;
    CShaderProgram* getVertexProgram() override { return vertexProgram_; }
    CShaderProgram* getFragmentProgram() override { return fragmentProgram_; }
    void setUniform(std::int32_t kind, const char* name, std::int32_t valueCode, std::int32_t ignored,
                    const float* values) override;
    void setUniformMatrixArray(std::int32_t kind, const char* name, std::int32_t ignored, const float* values) override;
    void setTextureByUnit(std::int32_t unit, CTexture* texture, std::uint32_t layer) override;
    void setTextureByKind(std::int32_t kind, const char* name, CTexture* texture, std::uint32_t layer) override;
    void addRef() override { ++referenceCount_; }
    void releaseRef() override { --referenceCount_; }
    bool isReferenced() override { return referenceCount_ != 0; }
    bool isInstanced() override;
    // Hands back the old word so that a caller can put it back afterwards; words 1 and 2 have only
    // plain setters.
    std::uintptr_t exchangeUserWord0(std::uintptr_t value) override
    {
        const std::uintptr_t previous = userWords_[0];
        userWords_[0] = value;
        return previous;
    }
    std::uintptr_t getUserWord0() override { return userWords_[0]; }
    void setUserWord1(std::uintptr_t value) override { userWords_[1] = value; }
    void setUserWord2(std::uintptr_t value) override { userWords_[2] = value; }
    std::uintptr_t getUserWord1() override { return userWords_[1]; }
    std::uintptr_t getUserWord2() override { return userWords_[2]; }
    // Keeps the pointer in boundData_ and the bytes are read at the draw, so the data has to stay
    // alive and unchanged in layout until then.
    void bindVertexStream(std::uint32_t stream, const void* data) override;
    // The smallest and largest vertex number a list of indices uses.
    struct IndexRange {
        // Both ends are inclusive: indices 5, 2 and 9 give low 2 and high 9, a span of 9 - 2 + 1 =
        // 8 vertices. The default of 0 and 0 therefore spans one vertex, not none.
        std::uint32_t low = 0;
        std::uint32_t high = 0;
    };
    // Static because the result depends on the list alone, which lets a caller work it out once
    // and pass it to drawElements as knownRange.
    static IndexRange indexRangeOf(std::uint32_t glIndexType, const void* indices, std::int32_t count);
    // Draws count indices over the streams bound since use: the streams' data
    // and the indices reach OpenGL through buffer objects (GeometryStream.h),
    // drawn instanced when instances is above 1. The indices' range is read
    // from them unless the caller knows it.
    void drawElements(std::uint32_t glPrimitive, std::int32_t count, std::uint32_t glIndexType, const void* indices,
                      std::int32_t instances, const IndexRange* knownRange = nullptr);

    std::uint32_t glProgram() const { return program_; }
    std::int32_t referenceCount() const { return referenceCount_; }
    std::int32_t alphaTestMode() const { return alphaTestMode_; }
    // A slot outside 0 to 15 answers -1 instead of reading past the array, and callers have to
    // treat -1 as no location.
    std::int32_t attributeLocation(std::int32_t slot) const { return slot >= 0 && slot < 16 ? semanticLocations_[slot] : -1; }
    std::uint32_t attributeCount() const { return attributeCount_; }
    std::uint32_t streamCount() const { return streamCount_; }
    // The index is not checked here: it has to be below streamCount(), and in any case below 4.
    const Stream& stream(std::uint32_t index) const { return streams_[index]; }
    const Attribute* attributeRecords() const { return attributes_; }
    const Stream* streamRecords() const { return streams_; }
    LinkedList<CShaderParameter>& uniforms() { return uniforms_; }
    LinkedList<CShaderParameter>& samplers() { return samplers_; }

protected:
    bool addSemantic(std::int32_t slot, std::uint32_t stream, std::uint32_t offset, std::int32_t type,
                     std::uint32_t components);
    // Takes the first of a run of slots, so the whole run has to fit within the 16 entries of
    // semanticLocations_.
    bool addMatrix(std::int32_t firstSlot, std::uint32_t stream, std::uint32_t offset);
    // Lookups by kind, narrowed to the uniform of that exact name when one is given.
    CShaderParameter* findParameter(LinkedList<CShaderParameter>& list, std::int32_t kind, const char* name);
    // The location of a uniform by name in the lookup program (-1: none),
    // from the set's cache where the name was asked before.
    std::int32_t namedLocation(const char* name);
    CShaderParameter* findSamplerByUnit(std::int32_t unit);
    // Binds a texture layer to a sampler parameter and records its unit.
    void bindTexture(CShaderParameter* sampler, CTexture* texture, std::uint32_t layer);
    void uploadValues(IWin32ShaderParameter* parameter, std::int32_t valueCode, const float* values);
    void uploadMatrixArray(IWin32ShaderParameter* parameter, const float* values);
    // The cached name lookups have to be emptied along with the lists, or an old location could be
    // used with a newly linked program.
    void freeParameters();

    char name_[128] = {};
    std::int32_t id_ = 0;
    std::uint32_t program_ = 0;
    bool committed_ = false;
    CShaderProgram* vertexProgram_ = nullptr;
    CShaderProgram* fragmentProgram_ = nullptr;
    std::int32_t mode_ = 0;
    // By value alpha is 1, red 2, green 4 and blue 8. The default 15 writes all four, 14 writes
    // colour without alpha, and 1 writes alpha alone.
    std::int32_t colorWriteMask_ = 15; // bit 1 red, bit 2 green, bit 3 blue, bit 0 alpha
    std::uint32_t colorEquation_ = 0;  // 0: blending off
    // Of use only while colorEquation_ is not 0, since that field switches blending as a whole.
    std::uint32_t alphaEquation_ = 0;
    std::uint32_t sourceColorFactor_ = 0;
    std::uint32_t destColorFactor_ = 0;
    std::uint32_t sourceAlphaFactor_ = 0;
    std::uint32_t destAlphaFactor_ = 0;
    std::int32_t alphaTestMode_ = 0; // 1: NOTEQUAL 0, 0: GREATER 0
    std::uint16_t attributeCount_ = 0;
    std::uint16_t streamCount_ = 0;
    // Sixteen matches the number of vertex attributes desktop OpenGL guarantees; attributeCount_
    // tells how many entries are filled.
    Attribute attributes_[16] = {};
    // boundData_ and boundPerInstance_ use the same stream numbers and the same size of 4, so the
    // three arrays have to grow together.
    Stream streams_[4] = {};
    std::int32_t referenceCount_ = 0;
    // Has no initialiser, like boundUnits_ and semanticLocations_, and 0 is a real location and a
    // real unit. These arrays therefore need explicit starting values before anything reads them.
    std::int32_t enabledLocations_[16];
    std::int32_t boundUnits_[32];
    LinkedList<CShaderParameter> uniforms_;
    LinkedList<CShaderParameter> samplers_;
    std::int32_t semanticLocations_[16];
    std::uintptr_t userWords_[3] = {};
    // Client data of each stream bound since use (null: none), read at the
    // draw; and whether the stream advances per instance.
    const void* boundData_[4] = {};
    bool boundPerInstance_[4] = {};
    // The program whose uniform locations name lookups use (a precomputed
    // set has none of its own and asks its source's).
    std::uint32_t lookupProgram_ = 0;
    // Locations of the last few names looked up, each with the program it
    // was read from; emptied with the parameters. OpenGL answers a lookup
    // only once every command before it has run, which stalls the driver's
    // command thread at each one, and the same sets are asked for the same
    // names ("AlbedoTexture") at every draw.
    struct NamedLocation {
        // Part of the key, because the same name can have a different location in another program.
        std::uint32_t program = 0; // 0: empty
        // In a filled entry -1 is an answer too: the program has no such uniform, and remembering
        // that saves the repeated question. Only program tells an empty entry from a filled one.
        std::int32_t location = -1;
        // Holds 39 characters and the terminator, so a longer name does not fit whole and must not
        // be matched by its beginning.
        char name[40] = {};
    };
    NamedLocation namedLocations_[4] = {};
    // Index of the entry to fill next; it has to wrap within the four entries.
    std::uint32_t nextNamedLocation_ = 0;
};

// A set that keeps a draw ready for repeated use. prepare names the source set and the indices,
// the overridden setters record values in the parameters, and draw sends them. It links no program
// of its own, so the source set has to remain usable for as long as this one draws.
class IWin32PrecomputedShaderSet final : public IWin32ShaderSet {
public:
    IWin32PrecomputedShaderSet() = default;
    ~IWin32PrecomputedShaderSet() override;

    // Takes no part in setting up: it ignores its arguments and reports success. The name, id and
    // programs are not stored by this call, and the real work starts with prepare.
    bool initialize(const char*, std::int32_t, CShaderProgram*, CShaderProgram*, const ShaderSetDesc*) override { return true; }
    // Answers from ready_, since the base class's committed_ describes a set that links its own
    // program.
    bool isCommitted() override { return ready_; }
    bool commit() override;
    void release() override;
    bool use(std::int32_t argument) override;
    void end() override;
    bool isInstanced() override;
    void setUniform(std::int32_t kind, const char* name, std::int32_t valueCode, std::int32_t ignored,
                    const float* values) override;
    void setUniformMatrixArray(std::int32_t kind, const char* name, std::int32_t ignored, const float* values) override;
    void setTextureByUnit(std::int32_t unit, CTexture* texture, std::uint32_t layer) override;
    void setTextureByKind(std::int32_t kind, const char* name, CTexture* texture, std::uint32_t layer) override;

    bool prepare(CShaderSet* source, std::int32_t primitive, std::int32_t indexKind, const void* indices, std::int32_t count);
    bool setInstanceData(const void* data);
    // Replaces the stored draw without naming a source again, and unlike prepare it also takes the
    // number of instances.
    void setDrawParams(std::int32_t primitive, std::int32_t indexKind, const void* indices, std::int32_t count,
                       std::int32_t instances);
    void draw();

private:
    // Has to be the native form of source_; the two change together or calls would reach a
    // different set.
    IWin32ShaderSet* sourceNative_ = nullptr;
    CShaderSet* source_ = nullptr;
    bool ready_ = false;
    std::uint32_t glPrimitive_ = 0;
    std::int32_t indexCount_ = 0;
    std::uint32_t glIndexType_ = 0;
    // A plain pointer, so the list it points to has to live until the last draw that uses it.
    const void* indices_ = nullptr;
    // 1 is an ordinary draw; drawElements goes instanced only above that.
    std::int32_t instanceCount_ = 1;
    // The range of the stored indices, read once for the list it was read from.
    const void* rangeIndices_ = nullptr;
    // The stored range holds only while pointer, count and index type all match. The same pointer
    // drawn with 6 indices instead of 3 may reach higher vertices and has to be read again.
    std::int32_t rangeCount_ = 0;
    std::uint32_t rangeIndexType_ = 0;
    IndexRange range_;
};

// Registry of the programs and sets. Names are the key for programs, while a set can also be found
// by its id. Program lists are kept apart by kind, so a vertex and a fragment program may share a
// name.
class IWin32ShaderContainer final : public IShaderContainer {
public:
    IWin32ShaderContainer() = default;
    ~IWin32ShaderContainer() override = default;

    void clear() override;
    CShaderProgram* createVertexProgram(const char* name, const std::uint32_t* sourceId) override;
    void releaseVertexProgram(const char* name) override;
    void releaseVertexProgram(CShaderProgram* program) override;
    CShaderProgram* createFragmentProgram(const char* name, const std::uint32_t* sourceId) override;
    void releaseFragmentProgram(const char* name) override;
    void releaseFragmentProgram(CShaderProgram* program) override;
    CShaderSet* createShaderSet(const char* name, CShaderProgram* vertex, CShaderProgram* fragment,
                                const ShaderSetDesc* desc) override;
    // Takes program names where the overloads around it take the programs themselves, so both have
    // to be resolvable to programs before a set can be made.
    CShaderSet* createShaderSet(const char* name, std::int32_t id, const char* vertexName, const char* fragmentName,
                                const ShaderSetDesc* desc) override;
    CShaderSet* createShaderSet(const char* name, std::int32_t id, CShaderProgram* vertex, CShaderProgram* fragment,
                                const ShaderSetDesc* desc) override;
    void releaseShaderSet(const char* name) override;
    void releaseShaderSet(CShaderSet* set) override;
    CShaderProgram* findVertexProgram(const char* name) override;
    CShaderProgram* findFragmentProgram(const char* name) override;
    CShaderSet* findShaderSetById(std::int32_t id) override;
    CShaderSet* findShaderSet(const char* name) override;

    LinkedList<CShaderProgram>& vertexPrograms() { return vertexPrograms_; }
    LinkedList<CShaderProgram>& fragmentPrograms() { return fragmentPrograms_; }
    LinkedList<CShaderSet>& shaderSets() { return shaderSets_; }

private:
    // Shared by both kinds. The list and the flag have to agree: vertexPrograms_ goes with true
    // and fragmentPrograms_ with false, or a program would be filed where its own lookup does not
    // search.
    CShaderProgram* createProgram(LinkedList<CShaderProgram>& list, bool vertex, const char* name,
                                  const std::uint32_t* sourceId);
    void releaseProgram(LinkedList<CShaderProgram>& list, CShaderProgram* program);

    LinkedList<CShaderProgram> vertexPrograms_;
    LinkedList<CShaderProgram> fragmentPrograms_;
    LinkedList<CShaderSet> shaderSets_;
};

// Lets null through, so callers can test the result alone. It returns the base form, which also
// covers a precomputed set; virtual calls then reach the right class.
inline IWin32ShaderSet* nativeShaderSet(CShaderSet* set)
{
    return set == nullptr ? nullptr : static_cast<IWin32ShaderSet*>(set->native());
}
// Returns the class common to both kinds, so the caller reads kind() where the difference matters.
inline IWin32ShaderProgram* nativeProgram(CShaderProgram* program)
{
    return program == nullptr ? nullptr : static_cast<IWin32ShaderProgram*>(program->native());
}
