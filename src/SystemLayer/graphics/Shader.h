// Shader programs, shader sets and the shader container.
//
// A shader program is one compiled vertex or fragment shader, made from a
// "SHADER" resource id through the shader-source hook; every source is
// compiled behind "#version 330" and a common prelude of attribute, uniform
// and varying declarations. A shader set is one linked program (a vertex and
// a fragment program) with its vertex layout, its blend state and the
// parameters found in it; parameters are matched to engine meanings
// (semantic kinds) by their names at link time, and callers set values by
// kind, optionally narrowed by the uniform's exact name. The container owns
// all programs and sets, finds them by name and counts references.
//
// Matrices are the engine's row-major matrices for row vectors; they are
// uploaded transposed, and GLSL multiplies a row vector on the left.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/LinkedList.h"

// Gives programs, sets and the container a thin handle class each, which passes its calls to an
// abstract native interface holding the real work. A program is compiled from a resource id, two
// programs are joined in a set by initialize, and the container lists both and counts their
// holders. Factories build a handle together with its native object and the destroy functions free
// both, so neither half may be deleted alone. What comes from the container goes back through its
// release calls, which destroy an object when its last reference goes.
class CTexture;
class CShaderProgram;
class CShaderSet;
class CShaderParameter;

// ---- semantic kinds ------------------------------------------------------------

// Uniform semantic kinds (the ones the engine sets by kind).
enum : std::int32_t {
    // Lookups compare kinds by plain equality, and the numbers have gaps (3 is followed by 6, then
    // 17), so a kind is a label and not a dense index.
    kSemanticConstant = 0,
    kSemanticColor = 1,
    kSemanticDepth = 2,
    kSemanticTexture = 3,
    kSemanticLightColor = 6,
    kSemanticGlobalAmbientColor = 17,
    kSemanticShadowMap = 19,
    kSemanticModel = 28,
    kSemanticModelInv = 29,
    kSemanticView = 30,
    kSemanticModelView = 31,
    kSemanticModelViewInv = 32,
    kSemanticProjection = 33,
    kSemanticViewProjection = 34,
    kSemanticModelViewProjection = 35,
    kSemanticModelViewProjectionInv = 36,
    kSemanticLightViewProjection = 37,
    kSemanticJointMatrix = 48,
    kSemanticInstanceMatrix = 49,
    // Names that match no pattern all end up here, so several uniforms of one set can share this
    // kind and only the exact name tells them apart.
    kSemanticUnknown = 50,
};

// One row of the name table. A pattern matches when it merely occurs inside the name and the first
// matching row wins, so row order matters: with "View" ahead of "ModelView", a uniform called
// "ModelView" would get the kind of "View". Longer patterns therefore belong before the shorter
// ones they contain.
struct ShaderSemantic {
    const char* pattern;
    std::int32_t kind;
};

// The first table entry whose pattern equals the name or occurs inside it;
// the "unknown" entry (kind 50) when none does. Never null.
const ShaderSemantic* shaderFindSemantic(const char* uniformName);

// Attribute semantic slots (16). -1 when the name is not an attribute of the table.
enum : std::int32_t {
    kAttributePosition = 0,
    kAttributeBlendWeight = 1,
    kAttributeNormal = 2,
    kAttributeColor = 3,
    kAttributeBlendIndices = 7,
    kAttributeTexCoord0 = 8,
    // A mat4 attribute takes four consecutive locations in GL. The next code in this list is 14,
    // which leaves 10 to 13 for the matrix; a new slot must not be put into that gap.
    kAttributeInstanceMatrix = 10,
    kAttributeTangent = 14,
    kAttributeBinormal = 15,
};
// A miss is reported as -1, unlike the uniform lookup with its fallback row, so test the result
// before using it as an index or a location.
std::int32_t shaderAttributeSlot(const char* attributeName);

// ---- descriptors and codes -------------------------------------------------------

struct ShaderSetDesc {
    std::uint32_t mode;               // 1 or 2 kept, anything else 0
    std::uint16_t unused0;
    // Codes 0 and 1 also mean no blending, so a zeroed descriptor draws opaque. For ordinary
    // transparency use equation 2 with source factor 4 and destination factor 5: at a source alpha
    // of 0.25 the result is 0.25 of the source plus 0.75 of the destination.
    std::uint16_t colorEquation;      // 2 add, 3 subtract, 4 reverse subtract; else blending off
    std::uint16_t alphaEquation;
    // A factor left at 0 means ZERO, not ONE. Once the equation turns blending on, both factors
    // have to be filled in, or that side of the sum drops out.
    std::uint16_t sourceColorFactor;  // factor codes: 1 ONE, 2 SRC_COLOR, 3 ONE_MINUS_SRC_COLOR,
    std::uint16_t destColorFactor;    // 4 SRC_ALPHA, 5 ONE_MINUS_SRC_ALPHA, 6 DST_COLOR,
    std::uint16_t sourceAlphaFactor;  // 7 ONE_MINUS_DST_COLOR, 8 DST_ALPHA, 9 ONE_MINUS_DST_ALPHA,
    std::uint16_t destAlphaFactor;    // 10 SRC_ALPHA_SATURATE, 11 DST_ALPHA; else ZERO
    // Keeps the layout fixed: the fields before it end at byte 18, these ten bytes reach 28, and
    // forceNew then sits on a four-byte boundary, for 32 bytes in total.
    std::uint8_t unused1[10];
    // In the container this is read by the createShaderSet overload that takes program names,
    // where a null descriptor counts as zero. The overloads that take program objects make a new
    // set on each call, whatever is stored here.
    std::uint32_t forceNew;           // non-zero: make a new set even when the name exists
};

// Vertex element type codes.
enum : std::int32_t {
    kElementByte = 0,
    kElementUnsignedByte = 1,
    kElementByteNormalized = 2,
    kElementUnsignedByteNormalized = 3,
    kElementShort = 4,
    kElementUnsignedShort = 5,
    kElementShortNormalized = 6,
    kElementUnsignedShortNormalized = 7,
    // The codes jump from 7 to 10, so a table indexed by them needs twelve entries, with 8 and 9
    // handled as invalid.
    kElementHalfFloat = 10,
    kElementFloat = 11,
};

// Value codes of setUniform.
enum : std::int32_t { kValueFloat = 1, kValueVec2 = 2, kValueVec3 = 3, kValueVec4 = 4, kValueMat3 = 12, kValueMat4 = 16 };

// Primitive codes and index kinds of the draws.
enum : std::int32_t { kPrimitivePoints = 0, kPrimitiveLines = 1, kPrimitiveTriangles = 2, kPrimitiveTriangleStrip = 3, kPrimitiveTriangleFan = 4 };
enum : std::int32_t { kIndex16 = 0, kIndex32 = 1 };

// ---- the shader-source hook ---------------------------------------------------------

// Gives the bytes (not NUL-terminated) and size of the "SHADER" resource of
// this id (low 16 bits used); 0 on success, negative on failure.
using ShaderSourceHook = int (*)(std::uint32_t id, const void** data, std::uint32_t* size);
// A caller that swaps the hook for a while can pass the returned value back in afterwards. With a
// null hook installed, compile fails without reading any source.
ShaderSourceHook gfxSetShaderSourceHook(ShaderSourceHook hook); // returns the previous hook
ShaderSourceHook gfxGetShaderSourceHook();

// The three strings handed to the compiler before the resource text.
const char* shaderVersionLine();
// Compile picks one of the two preludes by the program's kind. A varying that the fragment side
// reads has to be declared with the same type in both, or the pair does not link.
const char* shaderVertexPrelude();
const char* shaderFragmentPrelude();

// ---- programs ----------------------------------------------------------------------

enum : std::int32_t { kShaderKindVertex = 0, kShaderKindFragment = 1 };

// The native side of a program. Counting and destruction are separate here: the container calls
// releaseRef, asks isReferenced, and only then unlinks, releases and destroys the object.
class IShaderProgram {
public:
    virtual ~IShaderProgram() = default;
    virtual const char* getName() = 0;
    // Compiles the resource *sourceId under this name.
    virtual bool compile(const char* name, const std::uint32_t* sourceId) = 0;
    // Drops the GL shader but not the object itself; the memory goes later, through
    // destroyShaderObject.
    virtual bool release() = 0;
    virtual bool isValid() = 0;
    // IWin32ShaderProgram ignores the name in both lookups and returns the first parameter in its
    // list whose kind matches, so two parameters of one kind cannot be told apart this way.
    virtual CShaderParameter* findAttribute(std::int32_t kind, const char* name) = 0;
    virtual CShaderParameter* findUniform(std::int32_t kind, const char* name) = 0;
    virtual void addRef() = 0;
    virtual void releaseRef() = 0;
    virtual bool isReferenced() = 0;
};

// Holds the native pointer without owning it: the destructor leaves the native object alone, and
// destroyShaderObject frees it separately. Calls go through the pointer unchecked, so it must not
// be null.
class CShaderProgramBase {
public:
    explicit CShaderProgramBase(IShaderProgram* native) : native_(native) {}
    virtual ~CShaderProgramBase() = default;
    virtual bool isValid() { return native_->isValid(); }
    IShaderProgram* native() const { return native_; }

protected:
    IShaderProgram* native_;
};

// The container's lists hold these handles, not the native objects. Code that needs the
// implementation casts native() back with static_cast, which checks nothing at run time, so a
// handle must wrap the class that the cast expects.
class CShaderProgram : public Link<CShaderProgram>, public CShaderProgramBase {
public:
    using CShaderProgramBase::CShaderProgramBase;
    const char* getName() { return native_->getName(); }
    bool compile(const char* name, const std::uint32_t* sourceId) { return native_->compile(name, sourceId); }
    bool release() { return native_->release(); }
    CShaderParameter* findAttribute(std::int32_t kind, const char* name) { return native_->findAttribute(kind, name); }
    CShaderParameter* findUniform(std::int32_t kind, const char* name) { return native_->findUniform(kind, name); }
    void addRef() { native_->addRef(); }
    void releaseRef() { native_->releaseRef(); }
    bool isReferenced() { return native_->isReferenced(); }
};

// ---- parameters ----------------------------------------------------------------------

class IShaderParameter {
public:
    // The interface has no operations. The GL details (program, type, location, array size,
    // sampler unit) are fields of the concrete class, which code reaches by casting native().
    virtual ~IShaderParameter() = default;
};

class CShaderParameterBase {
public:
    explicit CShaderParameterBase(IShaderParameter* native) : native_(native) {}
    virtual ~CShaderParameterBase() = default;
    IShaderParameter* native() const { return native_; }

protected:
    IShaderParameter* native_;
};

class CShaderParameter : public Link<CShaderParameter>, public CShaderParameterBase {
public:
    // The semantic must not be null, because kind() reads through it. createShaderParameter keeps
    // this rule by putting the unknown row in place of a null argument.
    CShaderParameter(IShaderParameter* native, const ShaderSemantic* semantic)
        : CShaderParameterBase(native), semantic_(semantic) {}
    const ShaderSemantic* semantic() const { return semantic_; }
    std::int32_t kind() const { return semantic_->kind; }

private:
    // Borrowed: destroying the parameter does not free the row, so the row has to live at least as
    // long as the parameter does.
    const ShaderSemantic* semantic_;
};

// ---- sets --------------------------------------------------------------------------------

class IShaderSet {
public:
    virtual ~IShaderSet() = default;
    // On false the caller still has to clean up. The container then calls finalize and
    // destroyShaderObject, so finalize must cope with a set that is only partly initialized.
    virtual bool initialize(const char* name, std::int32_t id, CShaderProgram* vertex, CShaderProgram* fragment,
                            const ShaderSetDesc* desc) = 0;
    virtual void finalize() = 0;
    virtual const char* getName() = 0;
    // Ids need not be unique. Sets made without one get 0, and a search by id returns whichever
    // match the list finds first.
    virtual std::int32_t getId() = 0;
    virtual bool isCommitted() = 0;
    virtual void clearAttributes() = 0;
    virtual void clearStreams() = 0;
    virtual bool addAttribute(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components,
                              std::int32_t location) = 0;
    // The named forms up to addTexCoord leave out the location that addAttribute asks for: the
    // caller gives a meaning and the implementation chooses the place.
    virtual bool addPosition(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components) = 0;
    virtual bool addColor(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components) = 0;
    virtual bool addNormal(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components) = 0;
    virtual bool addTangent(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components) = 0;
    virtual bool addBinormal(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components) = 0;
    virtual bool addBlendIndices(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components) = 0;
    virtual bool addBlendWeight(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components) = 0;
    virtual bool addTexCoord(std::uint32_t set, std::uint32_t stream, std::uint32_t offset, std::int32_t type,
                             std::uint32_t components) = 0;
    virtual bool addInstanceMatrix(std::uint32_t stream, std::uint32_t offset) = 0;
    virtual bool addMatrixAttribute(std::uint32_t stream, std::uint32_t offset) = 0;
    virtual bool addStream(std::uint32_t stride, std::uint32_t kind, const void* data) = 0;
    virtual bool commit() = 0;
    virtual void release() = 0;
    virtual bool use(std::int32_t argument) = 0;
    virtual void end() = 0;
    virtual CShaderProgram* getVertexProgram() = 0;
    virtual CShaderProgram* getFragmentProgram() = 0;
    // Do not read the value code as a float count. Codes 1 to 4 and 16 equal the number of
    // components, but kValueMat3 is 12 although a 3x3 matrix has nine. No length is passed, so the
    // array must hold everything that the code implies.
    virtual void setUniform(std::int32_t kind, const char* name, std::int32_t valueCode, std::int32_t ignored,
                            const float* values) = 0;
    // There is no element count among the arguments, so the caller's array must cover as many
    // matrices as the set will upload.
    virtual void setUniformMatrixArray(std::int32_t kind, const char* name, std::int32_t ignored, const float* values) = 0;
    virtual void setTextureByUnit(std::int32_t unit, CTexture* texture, std::uint32_t layer) = 0;
    virtual void setTextureByKind(std::int32_t kind, const char* name, CTexture* texture, std::uint32_t layer) = 0;
    virtual void addRef() = 0;
    virtual void releaseRef() = 0;
    virtual bool isReferenced() = 0;
    virtual bool isInstanced() = 0;
    // The words are uintptr_t, so each can carry either a number or a pointer. Word 0 is written
    // by an exchange that returns a value, while words 1 and 2 have plain setters.
    virtual std::uintptr_t exchangeUserWord0(std::uintptr_t value) = 0;
    virtual std::uintptr_t getUserWord0() = 0;
    virtual void setUserWord1(std::uintptr_t value) = 0;
    virtual void setUserWord2(std::uintptr_t value) = 0;
    virtual std::uintptr_t getUserWord1() = 0;
    virtual std::uintptr_t getUserWord2() = 0;
    // Points the attributes of stream i at client memory (null disables them).
    virtual void bindVertexStream(std::uint32_t stream, const void* data) = 0;
};

class CShaderSetBase {
public:
    explicit CShaderSetBase(IShaderSet* native) : native_(native) {}
    virtual ~CShaderSetBase() = default;
    IShaderSet* native() const { return native_; }

protected:
    IShaderSet* native_;
};

// Each method is a direct call on the native set, with no state or check of its own. A new
// operation therefore has to be added in three places: the interface, this handle and the
// implementation.
class CShaderSet : public Link<CShaderSet>, public CShaderSetBase {
public:
    using CShaderSetBase::CShaderSetBase;
    bool initialize(const char* name, std::int32_t id, CShaderProgram* vertex, CShaderProgram* fragment,
                    const ShaderSetDesc* desc)
    {
        return native_->initialize(name, id, vertex, fragment, desc);
    }
    void finalize() { native_->finalize(); }
    const char* getName() { return native_->getName(); }
    std::int32_t getId() { return native_->getId(); }
    bool isCommitted() { return native_->isCommitted(); }
    void clearAttributes() { native_->clearAttributes(); }
    void clearStreams() { native_->clearStreams(); }
    bool addAttribute(std::uint32_t stream, std::uint32_t offset, std::int32_t type, std::uint32_t components,
                      std::int32_t location)
    {
        return native_->addAttribute(stream, offset, type, components, location);
    }
    bool addPosition(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) { return native_->addPosition(s, o, t, c); }
    bool addColor(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) { return native_->addColor(s, o, t, c); }
    bool addNormal(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) { return native_->addNormal(s, o, t, c); }
    bool addTangent(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) { return native_->addTangent(s, o, t, c); }
    bool addBinormal(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) { return native_->addBinormal(s, o, t, c); }
    bool addBlendIndices(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) { return native_->addBlendIndices(s, o, t, c); }
    bool addBlendWeight(std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c) { return native_->addBlendWeight(s, o, t, c); }
    bool addTexCoord(std::uint32_t set, std::uint32_t s, std::uint32_t o, std::int32_t t, std::uint32_t c)
    {
        return native_->addTexCoord(set, s, o, t, c);
    }
    bool addInstanceMatrix(std::uint32_t stream, std::uint32_t offset) { return native_->addInstanceMatrix(stream, offset); }
    bool addMatrixAttribute(std::uint32_t stream, std::uint32_t offset) { return native_->addMatrixAttribute(stream, offset); }
    bool addStream(std::uint32_t stride, std::uint32_t kind, const void* data) { return native_->addStream(stride, kind, data); }
    bool commit() { return native_->commit(); }
    // Not the counterpart of addRef; that is releaseRef. When the last reference to a set goes,
    // the container calls finalize and not this.
    void release() { native_->release(); }
    bool use(std::int32_t argument) { return native_->use(argument); }
    void end() { native_->end(); }
    // When a set goes, the container passes this result to releaseVertexProgram, and the fragment
    // one likewise. A set thus stands for one reference on each of its two programs, and both must
    // still be readable until then.
    CShaderProgram* getVertexProgram() { return native_->getVertexProgram(); }
    CShaderProgram* getFragmentProgram() { return native_->getFragmentProgram(); }
    void setUniform(std::int32_t kind, const char* name, std::int32_t valueCode, std::int32_t ignored, const float* values)
    {
        native_->setUniform(kind, name, valueCode, ignored, values);
    }
    void setUniformMatrixArray(std::int32_t kind, const char* name, std::int32_t ignored, const float* values)
    {
        native_->setUniformMatrixArray(kind, name, ignored, values);
    }
    // The overloads without a layer select layer 0.
    void setTextureByUnit(std::int32_t unit, CTexture* texture) { native_->setTextureByUnit(unit, texture, 0); }
    void setTextureByKind(std::int32_t kind, const char* name, CTexture* texture) { native_->setTextureByKind(kind, name, texture, 0); }
    void setTextureByUnit(std::int32_t unit, CTexture* texture, std::uint32_t layer) { native_->setTextureByUnit(unit, texture, layer); }
    void setTextureByKind(std::int32_t kind, const char* name, CTexture* texture, std::uint32_t layer)
    {
        native_->setTextureByKind(kind, name, texture, layer);
    }
    void addRef() { native_->addRef(); }
    void releaseRef() { native_->releaseRef(); }
    bool isReferenced() { return native_->isReferenced(); }
    bool isInstanced() { return native_->isInstanced(); }
    std::uintptr_t exchangeUserWord0(std::uintptr_t value) { return native_->exchangeUserWord0(value); }
    std::uintptr_t getUserWord0() { return native_->getUserWord0(); }
    void setUserWord1(std::uintptr_t value) { native_->setUserWord1(value); }
    void setUserWord2(std::uintptr_t value) { native_->setUserWord2(value); }
    std::uintptr_t getUserWord1() { return native_->getUserWord1(); }
    std::uintptr_t getUserWord2() { return native_->getUserWord2(); }
    void bindVertexStream(std::uint32_t stream, const void* data) { native_->bindVertexStream(stream, data); }
};

// ---- container ---------------------------------------------------------------------------

class IShaderContainer {
public:
    virtual ~IShaderContainer() = default;
    virtual void clear() = 0;
    // The result carries one reference for the caller, and null means that creation failed. When
    // the name already exists in the vertex list, that program is returned and sourceId is not
    // looked at. Vertex and fragment programs are listed apart, so one of each may share a name.
    virtual CShaderProgram* createVertexProgram(const char* name, const std::uint32_t* sourceId) = 0;
    virtual void releaseVertexProgram(const char* name) = 0;
    virtual void releaseVertexProgram(CShaderProgram* program) = 0;
    virtual CShaderProgram* createFragmentProgram(const char* name, const std::uint32_t* sourceId) = 0;
    virtual void releaseFragmentProgram(const char* name) = 0;
    virtual void releaseFragmentProgram(CShaderProgram* program) = 0;
    virtual CShaderSet* createShaderSet(const char* name, CShaderProgram* vertex, CShaderProgram* fragment,
                                        const ShaderSetDesc* desc) = 0;
    // Looks both programs up by name, so they must have been created before. If a set of this name
    // is reused, its id, programs and blend state stay as they were, even when the arguments
    // differ.
    virtual CShaderSet* createShaderSet(const char* name, std::int32_t id, const char* vertexName,
                                        const char* fragmentName, const ShaderSetDesc* desc) = 0;
    // On success the set takes over one reference to each program from the caller, since no new
    // one is added here but releasing the set gives one back. On failure those references stay
    // with the caller.
    virtual CShaderSet* createShaderSet(const char* name, std::int32_t id, CShaderProgram* vertex,
                                        CShaderProgram* fragment, const ShaderSetDesc* desc) = 0;
    // With forceNew, several sets can share one name, and the name then selects the one found
    // first. A caller that means a particular set should pass the object.
    virtual void releaseShaderSet(const char* name) = 0;
    virtual void releaseShaderSet(CShaderSet* set) = 0;
    // The four find calls are not plain queries: each hit adds a reference that has to be released
    // again. A miss returns null and changes nothing.
    virtual CShaderProgram* findVertexProgram(const char* name) = 0;
    virtual CShaderProgram* findFragmentProgram(const char* name) = 0;
    virtual CShaderSet* findShaderSetById(std::int32_t id) = 0;
    virtual CShaderSet* findShaderSet(const char* name) = 0;
};

class CShaderContainerBase {
public:
    explicit CShaderContainerBase(IShaderContainer* native) : native_(native) {}
    virtual ~CShaderContainerBase() = default;
    IShaderContainer* native() const { return native_; }

protected:
    IShaderContainer* native_;
};

// Forwards to the native container like the other handles, but is no list link itself. It adds no
// reference of its own, so the counting rules of the interface apply unchanged.
class CShaderContainer : public CShaderContainerBase {
public:
    using CShaderContainerBase::CShaderContainerBase;
    // Destroys the objects however many references are still held, so program and set pointers
    // obtained earlier are dangling afterwards.
    void clear() { native_->clear(); }
    CShaderProgram* createVertexProgram(const char* name, const std::uint32_t* sourceId) { return native_->createVertexProgram(name, sourceId); }
    void releaseVertexProgram(const char* name) { native_->releaseVertexProgram(name); }
    void releaseVertexProgram(CShaderProgram* program) { native_->releaseVertexProgram(program); }
    CShaderProgram* createFragmentProgram(const char* name, const std::uint32_t* sourceId) { return native_->createFragmentProgram(name, sourceId); }
    void releaseFragmentProgram(const char* name) { native_->releaseFragmentProgram(name); }
    void releaseFragmentProgram(CShaderProgram* program) { native_->releaseFragmentProgram(program); }
    CShaderSet* createShaderSet(const char* name, CShaderProgram* vertex, CShaderProgram* fragment, const ShaderSetDesc* desc)
    {
        return native_->createShaderSet(name, vertex, fragment, desc);
    }
    CShaderSet* createShaderSet(const char* name, std::int32_t id, const char* vertexName, const char* fragmentName,
                                const ShaderSetDesc* desc)
    {
        return native_->createShaderSet(name, id, vertexName, fragmentName, desc);
    }
    CShaderSet* createShaderSet(const char* name, std::int32_t id, CShaderProgram* vertex, CShaderProgram* fragment,
                                const ShaderSetDesc* desc)
    {
        return native_->createShaderSet(name, id, vertex, fragment, desc);
    }
    void releaseShaderSet(const char* name) { native_->releaseShaderSet(name); }
    void releaseShaderSet(CShaderSet* set) { native_->releaseShaderSet(set); }
    CShaderProgram* findVertexProgram(const char* name) { return native_->findVertexProgram(name); }
    CShaderProgram* findFragmentProgram(const char* name) { return native_->findFragmentProgram(name); }
    CShaderSet* findShaderSetById(std::int32_t id) { return native_->findShaderSetById(id); }
    CShaderSet* findShaderSet(const char* name) { return native_->findShaderSet(name); }
};

// ---- factories ---------------------------------------------------------------------------

CShaderProgram* createVertexProgramObject();
// The object starts without a compiled shader, outside any list and with no reference taken. The
// container does those steps in createProgram; a caller that uses the factory directly has to do
// them itself and destroy the object in the end.
CShaderProgram* createFragmentProgramObject();
CShaderSet* createShaderSetObject();
// Does not look at the reference count and does not unlink the handle from a list, so both must be
// settled first. The caller's pointer is set to null.
void destroyShaderObject(CShaderProgram** program);
void destroyShaderObject(CShaderSet** set);
// A parameter for one active uniform of a linked program.
CShaderParameter* createShaderParameter(const ShaderSemantic* semantic, std::uint32_t program, std::uint32_t type,
                                        std::int32_t location, std::int32_t arraySize, std::int32_t samplerUnit);
void destroyShaderParameter(CShaderParameter** parameter);
// Each call makes a separate container, and names and ids are searched within one container only.
CShaderContainer* createShaderContainer();
// Clears the container (every program and set goes) and destroys it.
void releaseShaderContainer(CShaderContainer** container);

// ---- precomputed sets (draw packets of the model runtime) --------------------------------

CShaderSet* createPrecomputedShaderSet();
// Precomputed sets share the CShaderSet type with ordinary ones, so the compiler cannot catch one
// being passed where the other is meant.
bool precomputedSetIsValid(CShaderSet* set);
bool precomputedSetPrepare(CShaderSet* set, CShaderSet* source, std::int32_t primitive, std::int32_t indexKind,
                           const void* indices, std::int32_t count);
bool precomputedSetInstanceData(CShaderSet* set, const void* data);
bool precomputedSetDrawParams(CShaderSet* set, std::int32_t primitive, std::int32_t indexKind, const void* indices,
                              std::int32_t count, std::int32_t instances);
void precomputedSetDraw(CShaderSet* set);
bool precomputedSetNoop(CShaderSet* set);
