/*
 * Implements the OpenGL graphics device and the flat gfx functions over it. createGraphicsDevice
 * makes a native device and a wrapper holding it, and gfxInitDevice then builds the default render
 * target, the shader container and the built-in sets. During a frame, callers bind a target and a
 * shader set, then give streams and textures, then draw; the native device passes these on to the
 * current set. endFrame draws the default target's colour texture into the window's framebuffer,
 * updates the frame clock and resets the counters. The gfx calls that need a device do nothing, or
 * return a zero, null or false value, while none exists.
 */
#include <GL/glew.h>

#include <cstdlib>
#include <cstring>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/GeometryStream.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/graphics/Win32Shader.h"
#include "SystemLayer/graphics/Win32Texture.h"

namespace {

// createGraphicsDevice sets both pointers together and releaseGraphicsDevice clears them together,
// so testing either one tells whether a device exists.
GraphicsDevicePair devicePair{};
// Supplies the rectangle and view size for the final copy in endFrame. While it is null, the copy
// fills a view as large as the texture.
PresentRectHook presentRectHook = nullptr;

// Never null: gfxSetMillisecondTimer puts the default back when it is given null, so endFrame
// calls it without a test.
MillisecondTimer millisecondTimer = mgsTimeMilliseconds;

// Vertex of the 2D textured layout: position, texture coordinate, colour bytes.
struct GraphicsDeviceTexturedVertex {
    float x, y, z;
    float u, v;
    std::uint8_t rgba[4];
};
// 24 bytes is also the stride that graphicsDeviceAddLayout gives the textured stream, with the
// texture coordinate at 12 and the colour at 20. A change to the struct has to be made there too.
static_assert(sizeof(GraphicsDeviceTexturedVertex) == 24);

// A value that is not one of the four listed is drawn as a fan.
GLenum glPrimitive(std::int32_t primitive)
{
    switch (primitive) {
    case kPrimitivePoints: return GL_POINTS;
    case kPrimitiveLines: return GL_LINES;
    case kPrimitiveTriangles: return GL_TRIANGLES;
    case kPrimitiveTriangleStrip: return GL_TRIANGLE_STRIP;
    default: return GL_TRIANGLE_FAN;
    }
}

// The built-in sets: every vertex from stream 0.
enum class Layout { Clear, Flat, Textured };
struct BuiltinDesc {
    const char* name;
    std::int32_t id;
    const char* vertexName;
    std::uint32_t vertexSource;
    const char* fragmentName;
    std::uint32_t fragmentSource;
    bool blend;
    Layout layout;
};
// The two draw2dtex rows share id 2 and both programs and differ only in blending. The id cannot
// tell them apart, so presentTexture asks for the unblended one by name.
const BuiltinDesc kBuiltins[] = {
    {"clear", 0, "clear_vp", 1000, "clear_fp", 1001, false, Layout::Clear},
    {"draw2dflat", 1, "draw2dflat_vp", 1002, "draw2dflat_fp", 1003, true, Layout::Flat},
    {"draw2dtex", 2, "draw2dtex_vp", 1004, "draw2dtex_fp", 1005, true, Layout::Textured},
    {"draw2dtex_noblend", 2, "draw2dtex_vp", 1004, "draw2dtex_fp", 1005, false, Layout::Textured},
    {"draw3dflat", 4, "draw3dflat_vp", 1007, "draw3dflat_fp", 1008, true, Layout::Flat},
    {"draw3dtex", 5, "draw3dtex_vp", 1009, "draw3dtex_fp", 1010, true, Layout::Textured},
};

// Replaces the set's vertex layout. Each add runs only if the ones before it succeeded, and commit
// is reached only when all did. Offsets are running sums of the parts: position takes 12 bytes,
// texture coordinate 8 and colour 4, so a flat vertex is 12 + 4 = 16 bytes and a textured one 12 +
// 8 + 4 = 24.
bool graphicsDeviceAddLayout(CShaderSet* set, Layout layout)
{
    set->clearAttributes();
    set->clearStreams();
    bool ok = set->addPosition(0, 0, kElementFloat, 3);
    switch (layout) {
    case Layout::Clear:
        ok = ok && set->addStream(8, 0, nullptr);
        break;
    case Layout::Flat:
        ok = ok && set->addColor(0, 12, kElementUnsignedByteNormalized, 4) && set->addStream(16, 0, nullptr);
        break;
    case Layout::Textured:
        ok = ok && set->addTexCoord(0, 0, 12, kElementFloat, 2) &&
             set->addColor(0, 20, kElementUnsignedByteNormalized, 4) && set->addStream(24, 0, nullptr);
        break;
    }
    return ok && set->commit();
}

} // namespace

// ---- construction and initialize ------------------------------------------------------

bool IWin32GraphicsDevice::initialize(const GraphicsDeviceDesc* desc)
{
    if (desc == nullptr)
        return false;
    const std::uint32_t width = desc->backBufferWidth;
    const std::uint32_t height = desc->backBufferHeight;
    setViewportAndScissorFromSize(width, height);

    GLuint framebuffer = 0;
    // glGenFramebuffers only reserves a name; the first bind creates the object. The second bind
    // goes back to the window's framebuffer. setRenderSurfaces later attaches single surfaces to
    // this object.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    framebuffer_ = framebuffer;

    // Default drawing goes into this target and not straight to the window, which lets endFrame
    // place and scale the finished picture when it copies it.
    const RenderTargetDesc targetDesc{width, height, kPixelFormatRgba8, desc->sampleCount, kDepthFormat24Stencil8};
    defaultTarget_ = createRenderTarget(&targetDesc);
    if (defaultTarget_ == nullptr)
        return false;
    // These belong to the default target. setRenderSurfaces uses them in place of whichever
    // surface a caller leaves null, and finalize clears them once the target is released.
    defaultColorSurface_ = defaultTarget_->getColorSurface();
    defaultDepthSurface_ = defaultTarget_->getDepthSurface();
    if (defaultColorSurface_ == nullptr || defaultDepthSurface_ == nullptr)
        return false;

    // The built-in programs and sets are created through the container, so it has to exist before
    // buildBuiltinSets runs.
    shaderContainer_ = createShaderContainer();
    if (shaderContainer_ == nullptr || !buildBuiltinSets())
        return false;

    primitiveCount_ = 0;
    drawCallCount_ = 0;
    ready_ = true;
    // Until the first endFrame, gfxGetAverageFps reports 60 and gfxGetFrameFactor reports 1.
    clock_.averageFps = 60.0f;
    clock_.frameFactor = 1.0f;
    modeWord_ = 1;
    glEnable(GL_DEPTH_TEST);
    glPointSize(15.0f);
    glLineWidth(15.0f);
    // Without the rings every draw reads client memory, as OpenGL allows:
    // slower, not wrong, so their absence fails nothing.
    if (!geometryOpen(kGeometryVertexRingBytes, kGeometryIndexRingBytes))
        diagPrint("graphics device: no geometry rings; vertices are drawn from client memory\n");
    // The post-effect chain lives beside the device: its programs now, its
    // targets at its first use.
    SPFX::instance().initialize();
    return true;
}

bool IWin32GraphicsDevice::buildBuiltinSets()
{
    // The first row that cannot be built ends the loop and makes initialize fail, so a ready
    // device has all of its built-in sets.
    for (const BuiltinDesc& builtin : kBuiltins) {
        const std::uint32_t vertexSource = builtin.vertexSource;
        const std::uint32_t fragmentSource = builtin.fragmentSource;
        BuiltinSet made;
        made.vertex = shaderContainer_->createVertexProgram(builtin.vertexName, &vertexSource);
        made.fragment = shaderContainer_->createFragmentProgram(builtin.fragmentName, &fragmentSource);
        if (made.vertex == nullptr || made.fragment == nullptr) {
            shaderContainer_->releaseVertexProgram(made.vertex);
            shaderContainer_->releaseFragmentProgram(made.fragment);
            return false;
        }
        ShaderSetDesc setDesc{};
        // Rows without blending pass the description with its initial values.
        if (builtin.blend) {
            setDesc.colorEquation = 2;
            setDesc.alphaEquation = 2;
            setDesc.sourceColorFactor = 4;
            setDesc.destColorFactor = 5;
            setDesc.sourceAlphaFactor = 4;
            setDesc.destAlphaFactor = 8;
        }
        made.set = shaderContainer_->createShaderSet(builtin.name, builtin.id, made.vertex, made.fragment, &setDesc);
        if (made.set == nullptr) {
            shaderContainer_->releaseVertexProgram(made.vertex);
            shaderContainer_->releaseFragmentProgram(made.fragment);
            return false;
        }
        // A new set has no usable vertex layout until this call commits one, so it comes before
        // the set is stored in a member.
        if (!graphicsDeviceAddLayout(made.set, builtin.layout))
            return false;

        // Both rows with id 2 are stored in draw2dTex_, so the later row, the unblended one, is
        // what the member holds after the loop. Reordering the table would change that.
        if (builtin.layout == Layout::Clear)
            clearSet_ = made;
        else if (builtin.id == 1)
            draw2dFlat_ = made;
        else if (builtin.id == 2)
            draw2dTex_ = made;
        else if (builtin.id == 4)
            draw3dFlat_ = made;
        else
            draw3dTex_ = made;
    }

    // The clear set's full-screen triangle. Its position attribute reads
    // three floats every 8 bytes, so the last vertex reaches 4 bytes past the
    // three 2D points: the record holds a whole zeroed vertex more.
    static const float kTriangle[6] = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};
    // One oversized triangle covers the whole clip square: its long edge follows x + y = 2 and
    // just touches the corner (1, 1).
    static const std::uint16_t kTriangleIndices[3] = {0, 1, 2};
    const GpuMemFunctionTable& memory = gpuMemFunctions();
    // The chain stops at the first failure, so memory is only requested for a handle that was
    // created. The vertex record gets 24 + 8 = 32 bytes; the last vertex starts at byte 16 and its
    // three floats end at byte 28.
    if (!memory.createHandle(&clearVertices_) || !memory.allocKind(sizeof kTriangle + 8, clearVertices_, 2) ||
        !memory.createHandle(&clearIndices_) || !memory.allocKind(sizeof kTriangleIndices, clearIndices_, 2))
        return false;
    std::memcpy(memory.address(clearVertices_, 1), kTriangle, sizeof kTriangle);
    std::memcpy(memory.address(clearIndices_, 1), kTriangleIndices, sizeof kTriangleIndices);
    clearIndexCount_ = 3;
    setClearColor(0.09f, 0.13f, 0.5f, 1.0f);
    setClearDepth(1.0f);
    return true;
}

void IWin32GraphicsDevice::finalize()
{
    // The order matters from here on. The post effects go while the device still has its container
    // and targets, glFinish waits until OpenGL has completed the commands already given, and the
    // current set is ended before the container that keeps it is released.
    SPFX::instance().finalize();
    glFinish();
    if (currentSet_ != nullptr) {
        currentSet_->end();
        currentSet_ = nullptr;
    }
    releaseShaderContainer(&shaderContainer_);
    geometryClose();
    // These hold pointers obtained from the container just released, so none of them may be used
    // again.
    clearSet_ = draw2dFlat_ = draw2dTex_ = draw3dFlat_ = draw3dTex_ = BuiltinSet{};
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Zeroing the name afterwards makes a second finalize skip the deletion.
    if (framebuffer_ != 0) {
        GLuint framebuffer = framebuffer_;
        glDeleteFramebuffers(1, &framebuffer);
        framebuffer_ = 0;
    }
    releaseRenderTarget(&defaultTarget_);
    // This may point to the default target released just above, so restoreRenderTarget must not
    // find it.
    boundTarget_ = nullptr;
    defaultColorSurface_ = nullptr;
    defaultDepthSurface_ = nullptr;
    const GpuMemFunctionTable& memory = gpuMemFunctions();
    for (GPUMemHandle** handle : {&clearVertices_, &clearIndices_}) {
        // Memory goes before the handle, because destroyHandle frees only the record. Both calls
        // return at once on a null handle, and destroyHandle nulls the member, so repeating this
        // is harmless.
        memory.free(*handle);
        memory.destroyHandle(handle);
    }
}

// ---- state words --------------------------------------------------------------------------

void IWin32GraphicsDevice::clear(std::int32_t)
{
    // glClear obeys the depth mask, and presentTexture leaves depth writing off at the end of a
    // frame. Without this line the depth buffer would keep its old values. Writing stays on
    // afterwards. The clear also obeys the scissor box, so a small box limits the area cleared.
    setDepthWrite(true);
    glClearDepth(clearDepth_);
    glClearColor(clearColor_[0], clearColor_[1], clearColor_[2], clearColor_[3]);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void IWin32GraphicsDevice::setClearColor(float r, float g, float b, float a)
{
    clearColor_[0] = r;
    clearColor_[1] = g;
    clearColor_[2] = b;
    clearColor_[3] = a;
}

void IWin32GraphicsDevice::setCullMode(std::int32_t mode)
{
    // Modes 1 and 2 both turn culling on and differ only in which winding counts as the front
    // face.
    switch (mode) {
    case 0:
        glDisable(GL_CULL_FACE);
        break;
    case 1:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        break;
    case 2:
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CW);
        break;
    default:
        break;
    }
    cullMode_ = mode;
}

void IWin32GraphicsDevice::setDepthFunc(std::int32_t func)
{
    // The index is the function number callers pass, so the order is fixed: 1 is GL_LESS and 7 is
    // GL_ALWAYS. A number outside 0 to 7 selects GL_LESS.
    static const GLenum kFunctions[8] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    glDepthFunc(func >= 0 && func < 8 ? kFunctions[func] : GL_LESS);
    depthFunc_ = func;
}

void IWin32GraphicsDevice::setDepthWrite(bool write)
{
    glDepthMask(write ? GL_TRUE : GL_FALSE);
    depthWrite_ = write;
}

void IWin32GraphicsDevice::setViewport(float centreX, float halfWidth, float centreY, float halfHeight,
                                       float depthCentre, float depthHalfRange)
{
    // Centre and half size become the corner and full size that glViewport takes: centre 640 with
    // half width 640 gives x 0 and width 1280. Fractions are cut off. Depth works alike: centre
    // 0.5 with half range 0.5 gives 0 to 1. setScissor scales and flips by the size stored here,
    // so the viewport has to be set before the scissor.
    viewportX_ = static_cast<std::int32_t>(centreX - halfWidth);
    viewportY_ = static_cast<std::int32_t>(centreY - halfHeight);
    viewportWidth_ = static_cast<std::int32_t>(2.0f * halfWidth);
    viewportHeight_ = static_cast<std::int32_t>(2.0f * halfHeight);
    glViewport(viewportX_, viewportY_, viewportWidth_, viewportHeight_);
    glDepthRange(depthCentre - depthHalfRange, depthCentre + depthHalfRange);
}

void IWin32GraphicsDevice::viewport(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) const
{
    *x = viewportX_;
    *y = viewportY_;
    *width = viewportWidth_;
    *height = viewportHeight_;
}

// Gives the box as handed to glScissor, scaled and measured from the bottom left, and not the
// corners that setScissor received.
void IWin32GraphicsDevice::scissorBox(std::int32_t box[4]) const
{
    std::memcpy(box, scissor_, sizeof scissor_);
}

// Takes two inclusive corners. In virtual units the screen is 1920 by 1080 and is scaled to the
// viewport. With a 960 by 540 viewport, corners (0, 0) and (959, 269) become ends 960 and 270,
// then 480 and 135 after halving; the box is 480 by 135 and its bottom edge lies at 540 - 135 - 0
// = 405.
void IWin32GraphicsDevice::setScissor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    // The far corner is part of the box, so its end is one further: 0 to 1919 is 1920 wide. This
    // has to happen before scaling, while one unit is still one virtual pixel.
    x1 += 1;
    y1 += 1;
    if (virtualScreen_) {
        const float scaleX = static_cast<float>(viewportWidth_) / 1920.0f;
        const float scaleY = static_cast<float>(viewportHeight_) / 1080.0f;
        x0 = static_cast<std::int32_t>(static_cast<float>(x0) * scaleX);
        x1 = static_cast<std::int32_t>(static_cast<float>(x1) * scaleX);
        y0 = static_cast<std::int32_t>(static_cast<float>(y0) * scaleY);
        y1 = static_cast<std::int32_t>(static_cast<float>(y1) * scaleY);
    }
    // The absolute value keeps the size from going negative when the corners come in reverse
    // order, since glScissor rejects a negative size.
    const std::int32_t width = std::abs(x1 - x0);
    const std::int32_t height = std::abs(y1 - y0);
    // Top-left origin in, OpenGL's bottom-left origin out.
    scissor_[0] = x0;
    scissor_[1] = viewportHeight_ - height - y0;
    scissor_[2] = width;
    scissor_[3] = height;
    glEnable(GL_SCISSOR_TEST);
    glScissor(scissor_[0], scissor_[1], scissor_[2], scissor_[3]);
}

void IWin32GraphicsDevice::setViewportAndScissorFromSize(std::uint32_t width, std::uint32_t height)
{
    // The corners passed below are already pixels. With scaling left on, a 1280 wide target would
    // get a box of 1280 * 1280 / 1920 = 853 pixels. The flag ends up on, whatever it was before
    // the call.
    virtualScreen_ = false;
    // NOLINTBEGIN(bugprone-integer-division): the viewport's centre in whole pixels
    setViewport(static_cast<float>(width / 2), static_cast<float>(width / 2), static_cast<float>(height / 2),
                static_cast<float>(height / 2), 0.5f, 0.5f);
    // NOLINTEND(bugprone-integer-division)
    setScissor(0, 0, static_cast<std::int32_t>(width) - 1, static_cast<std::int32_t>(height) - 1);
    virtualScreen_ = true;
}

PresentCallback IWin32GraphicsDevice::setPresentCallback(PresentCallback callback, std::uint32_t a, std::uint32_t b)
{
    // A null callback is refused and the installed one stays, so this call cannot remove a
    // callback. A null result can therefore mean a refusal or that there was no earlier callback.
    if (callback == nullptr)
        return nullptr;
    PresentCallback previous = presentCallback_;
    presentCallback_ = callback;
    // endFrame hands both values back to the callback unchanged.
    presentValues_[0] = a;
    presentValues_[1] = b;
    return previous;
}

// ---- render targets --------------------------------------------------------------------------

int IWin32GraphicsDevice::setRenderTarget(CRenderTarget* target, CSurface* color, CSurface* depth, std::uint32_t)
{
    // The result is 0 on this path and also when a target fails to bind, so 0 alone does not tell
    // the two apart.
    if (target == nullptr) {
        setRenderSurfaces(color, depth);
        return 0;
    }
    // The target sets viewport and scissor in pixels, not virtual units.
    virtualScreen_ = false;
    const bool bound = target->bind(color, depth);
    // Remembered so that restoreRenderTarget can resolve it when drawing to it is over.
    boundTarget_ = target;
    virtualScreen_ = true;
    return bound ? 1 : 0;
}

void IWin32GraphicsDevice::setRenderSurfaces(CSurface* color, CSurface* depth)
{
    // Two null surfaces mean the default target as a whole, which is bound through the target
    // itself and not through framebuffer_.
    if (color == nullptr && depth == nullptr) {
        // As in setRenderTarget, the target sets viewport and scissor in pixels.
        virtualScreen_ = false;
        if (defaultTarget_ != nullptr)
            defaultTarget_->bind(nullptr, nullptr);
        boundTarget_ = defaultTarget_;
        virtualScreen_ = true;
        return;
    }
    // With one surface missing, its partner comes from the default target: a caller who gives only
    // a colour surface draws with the default depth surface.
    if (color == nullptr)
        color = defaultColorSurface_;
    if (depth == nullptr)
        depth = defaultDepthSurface_;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    IWin32Surface* colorNative = nativeSurface(color);
    IWin32Surface* depthNative = nativeSurface(depth);
    // The colour surface decides viewport and scissor. The depth surface's size counts only when
    // there is no colour surface.
    if (colorNative != nullptr) {
        colorNative->attachToFramebuffer();
        setViewportAndScissorFromSize(colorNative->getWidth(), colorNative->getHeight());
    }
    if (depthNative != nullptr) {
        depthNative->attachToFramebuffer();
        if (colorNative == nullptr)
            setViewportAndScissorFromSize(depthNative->getWidth(), depthNative->getHeight());
    }
}

void IWin32GraphicsDevice::restoreRenderTarget()
{
    // Clearing the pointer means a target is resolved once for each time it is bound; calling
    // again without a new bind only selects the window's framebuffer.
    if (boundTarget_ != nullptr) {
        boundTarget_->resolve();
        boundTarget_ = nullptr;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

// ---- shader sets ------------------------------------------------------------------------------

CShaderSet* IWin32GraphicsDevice::createShaderSet(const char* name, const char* vertexName, const char* fragmentName,
                                                  const ShaderSetDesc* desc)
{
    return createShaderSet(name, 0, vertexName, fragmentName, desc);
}

CShaderSet* IWin32GraphicsDevice::createShaderSet(const char* name, std::int32_t id, const char* vertexName,
                                                  const char* fragmentName, const ShaderSetDesc* desc)
{
    if (shaderContainer_ == nullptr)
        return nullptr;
    // A set that already has this name is returned as it is, and the id, program names and
    // description given here are ignored. The reference taken by the lookup passes to the caller.
    if (CShaderSet* existing = shaderContainer_->findShaderSet(name))
        return existing;
    // Works on a copy, since the caller's description is const and forceNew has to be set.
    ShaderSetDesc fresh = desc != nullptr ? *desc : ShaderSetDesc{};
    fresh.forceNew = 1; // the name is known to be free
    return shaderContainer_->createShaderSet(name, id, vertexName, fragmentName, &fresh);
}

CShaderSet* IWin32GraphicsDevice::findShaderSetById(std::int32_t id)
{
    return shaderContainer_ != nullptr ? shaderContainer_->findShaderSetById(id) : nullptr;
}

// A set found here carries a reference that the caller has to give back with releaseRef, as
// bindShaderSet and presentTexture do.
CShaderSet* IWin32GraphicsDevice::findShaderSet(const char* name)
{
    return shaderContainer_ != nullptr ? shaderContainer_->findShaderSet(name) : nullptr;
}

bool IWin32GraphicsDevice::bindShaderSet(const char* name)
{
    CShaderSet* set = findShaderSet(name);
    if (set == nullptr)
        return false;
    set->releaseRef(); // the lookup's reference: binding keeps none
    return bindShaderSet(set, 0);
}

bool IWin32GraphicsDevice::bindShaderSet(CShaderSet* set, std::int32_t argument)
{
    if (set == nullptr)
        return false;
    // The earlier set is ended before the new one starts, so the device has one set in use at a
    // time. Binding the current set again ends and restarts it.
    unbindShaderSet();
    currentSet_ = set;
    return set->use(argument);
}

void IWin32GraphicsDevice::unbindShaderSet()
{
    if (currentSet_ != nullptr)
        currentSet_->end();
    currentSet_ = nullptr;
}

// Streams and textures go to the current set and are dropped when there is none, so the set must
// be bound first.
void IWin32GraphicsDevice::setVertexStream(std::uint32_t stream, const void* data)
{
    if (currentSet_ != nullptr)
        currentSet_->bindVertexStream(stream, data);
}

void IWin32GraphicsDevice::setTexture(std::int32_t unit, CTexture* texture, std::uint32_t layer)
{
    if (currentSet_ != nullptr)
        currentSet_->setTextureByUnit(unit, texture, layer);
}

// ---- drawing ------------------------------------------------------------------------------------

void IWin32GraphicsDevice::drawIndexed(std::int32_t primitive, std::int32_t indexKind, const void* indices,
                                       std::int32_t count)
{
    // An unknown index kind draws nothing and leaves the counters alone.
    if (indexKind != kIndex16 && indexKind != kIndex32)
        return;
    const GLenum indexType = indexKind == kIndex16 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    // A bound set issues the draw itself, with the streams given to it. Without one, the draw uses
    // whatever vertex state OpenGL has at that moment.
    if (currentSet_ != nullptr)
        nativeShaderSet(currentSet_)->drawElements(glPrimitive(primitive), count, indexType, indices, 1);
    else
        glDrawElements(glPrimitive(primitive), count, indexType, indices);
    // Converts indices to primitives for the frame's statistics: 6 indices are 6 points, 3 lines,
    // 2 separate triangles, or 4 triangles in a strip or fan. For strips and fans the test against
    // 2 keeps a shorter count from going negative and wrapping in the unsigned total.
    std::int32_t primitives = count;
    if (primitive == kPrimitiveLines)
        primitives = count / 2;
    else if (primitive == kPrimitiveTriangles)
        primitives = count / 3;
    else if (primitive == kPrimitiveTriangleStrip || primitive == kPrimitiveTriangleFan)
        primitives = count >= 2 ? count - 2 : 0;
    primitiveCount_ += static_cast<std::uint32_t>(primitives);
    drawCallCount_ += 1;
}

// In this and the next four functions k is the index kind, i the index data and n the number of
// indices, as drawIndexed takes them.
void IWin32GraphicsDevice::drawPoints(std::int32_t k, const void* i, std::int32_t n)
{
    drawIndexed(kPrimitivePoints, k, i, n);
}

void IWin32GraphicsDevice::drawLines(std::int32_t k, const void* i, std::int32_t n)
{
    drawIndexed(kPrimitiveLines, k, i, n);
}

void IWin32GraphicsDevice::drawTriangles(std::int32_t k, const void* i, std::int32_t n)
{
    drawIndexed(kPrimitiveTriangles, k, i, n);
}

void IWin32GraphicsDevice::drawTriangleStrip(std::int32_t k, const void* i, std::int32_t n)
{
    drawIndexed(kPrimitiveTriangleStrip, k, i, n);
}

void IWin32GraphicsDevice::drawTriangleFan(std::int32_t k, const void* i, std::int32_t n)
{
    drawIndexed(kPrimitiveTriangleFan, k, i, n);
}

// ---- end of frame -------------------------------------------------------------------------------

void IWin32GraphicsDevice::presentTexture(CTexture* texture, float centreX, float centreY, float width, float height,
                                          float viewWidth, float viewHeight, bool flip)
{
    // Without blending, alpha left in the target cannot mix the picture with what the window held
    // before.
    CShaderSet* set = findShaderSet("draw2dtex_noblend");
    if (set == nullptr)
        return;
    set->releaseRef(); // the lookup's reference: the container keeps the set
    // Goes through the flat function and not the member bindShaderSet, because only the flat one
    // also loads the matrices into the set.
    if (!gfxBindShaderSet(set, 1))
        return;
    // Half extents in clip space. A picture as wide as its 1280 view, centred at 640, gives (640 +
    // 640) / 1280 * 2 - 1 = 1, so the quad runs from -1 to 1. A 640 wide picture with the same
    // centre gives 0.5 and covers the middle half.
    const float x = (width * 0.5f + centreX) / viewWidth * 2.0f - 1.0f;
    const float y = (height * 0.5f + centreY) / viewHeight * 2.0f - 1.0f;
    // v0 belongs to the lower edge and v1 to the upper. With flip, the lower edge reads v = 0,
    // which suits a texture OpenGL has rendered into, whose first row is the bottom one.
    const float v0 = flip ? 0.0f : 1.0f;
    const float v1 = flip ? 1.0f : 0.0f;
    const GraphicsDeviceTexturedVertex vertices[4] = {
        {-x, -y, 0.5f, 0.0f, v0, {255, 255, 255, 255}},
        {x, -y, 0.5f, 1.0f, v0, {255, 255, 255, 255}},
        {x, y, 0.5f, 1.0f, v1, {255, 255, 255, 255}},
        {-x, y, 0.5f, 0.0f, v1, {255, 255, 255, 255}},
    };
    static const std::uint16_t kIndices[4] = {0, 1, 2, 3};
    // Function 7 always passes, so depth values in the window cannot hide the quad. None of these
    // three states is put back, so the next frame has to set the depth function and cull mode it
    // needs.
    setDepthFunc(7);
    setDepthWrite(false);
    setCullMode(0);
    // The stream points into a local array, so the draw has to be issued before this function
    // returns.
    setVertexStream(0, vertices);
    set->setTextureByKind(kSemanticTexture, "AlbedoTexture", texture, 0);
    // Four fan indices give two triangles, 0 1 2 and 0 2 3, which together fill the quad.
    drawTriangleFan(kIndex16, kIndices, 4);
}

int IWin32GraphicsDevice::endFrame()
{
    // Presenting binds the quad's own set further down, so callers have to bind theirs again in
    // the next frame.
    if (currentSet_ != nullptr)
        currentSet_->end(); // it stays current
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    CTexture* texture = defaultTarget_ != nullptr ? defaultTarget_->getColorTexture() : nullptr;
    if (texture != nullptr) {
        float centreX = 0, centreY = 0, width = 0, height = 0, viewWidth = 0, viewHeight = 0;
        // The hook replaces the whole calculation: it has to fill in all six values, because
        // presentTexture divides by the view size and the start values are zero.
        if (presentRectHook != nullptr) {
            presentRectHook(&centreX, &centreY, &width, &height, &viewWidth, &viewHeight);
        } else {
            const std::uint32_t textureWidth = texture->getWidth();
            const std::uint32_t textureHeight = texture->getHeight();
            // NOLINTBEGIN(bugprone-integer-division): the centre in whole texels
            centreX = static_cast<float>(textureWidth / 2);
            centreY = static_cast<float>(textureHeight / 2);
            // NOLINTEND(bugprone-integer-division)
            width = viewWidth = static_cast<float>(textureWidth);
            height = viewHeight = static_cast<float>(textureHeight);
        }
        // The view size is in pixels, so virtual scaling is off while the scissor is set, as in
        // setViewportAndScissorFromSize.
        virtualScreen_ = false;
        setViewport(viewWidth / 2, viewWidth / 2, viewHeight / 2, viewHeight / 2, 0.5f, 0.5f);
        setScissor(0, 0, static_cast<std::int32_t>(viewWidth - 1), static_cast<std::int32_t>(viewHeight - 1));
        virtualScreen_ = true;
        presentTexture(texture, centreX, centreY, width, height, viewWidth, viewHeight, true);
    }
    glFlush();
    // The quad is the last draw of the frame and may still use the geometry rings, so their frame
    // ends only after it.
    geometryEndFrame();

    // Both calls come before the present callback, so the time the callback takes falls after the
    // restart.
    clock_.measure(millisecondTimer());
    clock_.restart(millisecondTimer());

    int result = 0;
    // The callback's result becomes the result of endFrame, which is 0 without one. The counters
    // are reset after it, so they still hold the frame's totals while it runs.
    if (presentCallback_ != nullptr)
        result = presentCallback_(presentValues_[0], presentValues_[1]);
    primitiveCount_ = 0;
    drawCallCount_ = 0;
    return result;
}

// ---- creation and the flat functions ------------------------------------------------------------

const GraphicsDevicePair& graphicsDevicePair()
{
    return devicePair;
}

// Only makes the two objects; gfxInitDevice does the OpenGL set-up. A repeated call succeeds and
// keeps the existing pair. The pair is filled in only when both objects exist, so a failed wrapper
// takes the native device with it.
bool createGraphicsDevice()
{
    if (devicePair.native != nullptr)
        return true;
    auto* native = deviceNew<IWin32GraphicsDevice>("GraphicsDeviceNativeInstance");
    if (native == nullptr)
        return false;
    auto* wrapper = deviceNew<CGraphicsDevice>("GraphicsDeviceGlobalInstance", native);
    if (wrapper == nullptr) {
        deviceDelete(native);
        return false;
    }
    devicePair.native = native;
    devicePair.wrapper = wrapper;
    deviceObjectBorn(DeviceObjectKind::GraphicsDevice);
    return true;
}

void releaseGraphicsDevice()
{
    if (devicePair.native == nullptr)
        return;
    // finalize deletes OpenGL objects, so the context must still be current here. The wrapper is
    // deleted before the native device it was built with.
    devicePair.native->finalize();
    deviceDelete(devicePair.wrapper);
    deviceDelete(devicePair.native);
    devicePair = GraphicsDevicePair{};
    deviceObjectDied(DeviceObjectKind::GraphicsDevice);
}

// Works without a device. The former hook is returned so that a caller can put it back, and null
// brings back the full-view rectangle.
PresentRectHook gfxSetPresentRectHook(PresentRectHook hook)
{
    PresentRectHook previous = presentRectHook;
    presentRectHook = hook;
    return previous;
}

MillisecondTimer gfxSetMillisecondTimer(MillisecondTimer timer)
{
    MillisecondTimer previous = millisecondTimer;
    millisecondTimer = timer != nullptr ? timer : mgsTimeMilliseconds;
    return previous;
}

namespace {
// Null before createGraphicsDevice and after releaseGraphicsDevice, which is why the functions
// below test it first.
CGraphicsDevice* device()
{
    return devicePair.wrapper;
}
} // namespace

bool gfxInitDevice(const GraphicsDeviceDesc* desc)
{
    if (devicePair.wrapper == nullptr || devicePair.native == nullptr)
        return false;
    return device()->initialize(desc);
}

int gfxEndFrame()
{
    return device() != nullptr ? device()->endFrame() : 0;
}

void gfxClear(std::int32_t ignored)
{
    if (device() != nullptr)
        device()->clear(ignored);
}

PresentCallback gfxSetPresentCallback(PresentCallback callback, std::uint32_t a, std::uint32_t b)
{
    return device() != nullptr ? device()->setPresentCallback(callback, a, b) : nullptr;
}

int gfxSetRenderTarget(CRenderTarget* target, CSurface* color, CSurface* depth, std::uint32_t ignored)
{
    return device() != nullptr ? device()->setRenderTarget(target, color, depth, ignored) : 0;
}

void gfxSetRenderSurfaces(CSurface* color, CSurface* depth)
{
    if (device() != nullptr)
        device()->setRenderSurfaces(color, depth);
}

void gfxRestoreRenderTarget()
{
    if (device() != nullptr)
        device()->restoreRenderTarget();
}

CShaderContainer* gfxGetShaderContainer()
{
    return device() != nullptr ? device()->getShaderContainer() : nullptr;
}

CShaderSet* gfxFindShaderSet(const char* name)
{
    return device() != nullptr ? device()->findShaderSet(name) : nullptr;
}

// Binds the set, then copies the matrices held by the matrix stack into its uniforms. The copy is
// made at this moment: a matrix changed later does not reach the set through this function until
// it is bound again.
bool gfxBindShaderSet(CShaderSet* set, std::int32_t argument)
{
    if (device() == nullptr || !device()->bindShaderSet(set, argument))
        return false;
    CMatrixStack* stack = matrixGetStack();
    // A missing matrix stack is no failure; the set is bound and its matrix uniforms are left
    // alone.
    if (stack == nullptr)
        return true;
    struct Load {
        std::uint32_t slot; // kMatrixSlotCount: the current model matrix
        std::int32_t kind;
    };
    static const Load kLoads[7] = {
        {kMatrixView, kSemanticView},
        {kMatrixProjection, kSemanticProjection},
        {kMatrixViewProjection, kSemanticViewProjection},
        {kMatrixSlotCount, kSemanticModel},
        {kMatrixModelView, kSemanticModelView},
        {kMatrixModelViewProjection, kSemanticModelViewProjection},
        {kMatrixLightViewProjection, kSemanticLightViewProjection},
    };
    float matrix[16];
    for (const Load& load : kLoads) {
        // A matrix the stack cannot supply is skipped, and the bind still counts as successful.
        const bool read = load.slot == kMatrixSlotCount ? stack->getTop(matrix) : stack->getMatrix(load.slot, matrix);
        if (read)
            set->setUniform(load.kind, nullptr, kValueMat4, 0, matrix);
    }
    return true;
}

void gfxUnbindShaderSet()
{
    if (device() != nullptr)
        device()->unbindShaderSet();
}

void gfxSetVertexStream(std::uint32_t stream, const void* data)
{
    if (device() != nullptr)
        device()->setVertexStream(stream, data);
}

void gfxSetTexture(std::int32_t unit, CTexture* texture)
{
    // A null texture is ignored, so this call cannot empty a unit.
    if (device() != nullptr && texture != nullptr)
        device()->setTexture(unit, texture, 0);
}

void gfxDrawPoints(std::int32_t k, const void* i, std::int32_t n)
{
    if (device() != nullptr)
        device()->drawPoints(k, i, n);
}

void gfxDrawLines(std::int32_t k, const void* i, std::int32_t n)
{
    if (device() != nullptr)
        device()->drawLines(k, i, n);
}

void gfxDrawTriangles(std::int32_t k, const void* i, std::int32_t n)
{
    if (device() != nullptr)
        device()->drawTriangles(k, i, n);
}

void gfxDrawTriangleStrip(std::int32_t k, const void* i, std::int32_t n)
{
    if (device() != nullptr)
        device()->drawTriangleStrip(k, i, n);
}

void gfxDrawTriangleFan(std::int32_t k, const void* i, std::int32_t n)
{
    if (device() != nullptr)
        device()->drawTriangleFan(k, i, n);
}

void gfxDraw(std::int32_t primitive, std::int32_t indexKind, const void* indices, std::int32_t count)
{
    using DrawFunction = void (*)(std::int32_t, const void*, std::int32_t);
    // The primitive number is the index, so the order has to match the kPrimitive constants.
    // Numbers outside 0 to 4 draw nothing here, whereas glPrimitive would turn them into a fan.
    static const DrawFunction kDraws[5] = {gfxDrawPoints, gfxDrawLines, gfxDrawTriangles, gfxDrawTriangleStrip,
                                           gfxDrawTriangleFan};
    if (primitive >= 0 && primitive < 5)
        kDraws[primitive](indexKind, indices, count);
}

void gfxSetClearColor(float r, float g, float b, float a)
{
    if (device() != nullptr)
        device()->setClearColor(r, g, b, a);
}

void gfxSetClearDepth(float depth)
{
    if (device() != nullptr)
        device()->setClearDepth(depth);
}

void gfxSetCullMode(std::int32_t mode)
{
    if (device() != nullptr)
        device()->setCullMode(mode);
}

void gfxSetDepthFunc(std::int32_t func)
{
    if (device() != nullptr)
        device()->setDepthFunc(func);
}

void gfxSetDepthWrite(bool write)
{
    if (device() != nullptr)
        device()->setDepthWrite(write);
}

// Returns the mode last set. 0 is also what comes back without a device, so it does not prove that
// culling was turned off.
std::int32_t gfxGetCullMode()
{
    return devicePair.native != nullptr ? devicePair.native->cullMode() : 0;
}

// Returns the number last passed to setDepthFunc, not an OpenGL constant. 0 stands both for
// GL_NEVER and for no device.
std::int32_t gfxGetDepthFunc()
{
    return devicePair.native != nullptr ? devicePair.native->depthFunc() : 0;
}

bool gfxGetDepthWrite()
{
    return devicePair.native != nullptr && devicePair.native->depthWrite();
}

void gfxSetViewport(float centreX, float halfWidth, float centreY, float halfHeight, float depthCentre,
                    float depthHalfRange)
{
    if (device() != nullptr)
        device()->setViewport(centreX, halfWidth, centreY, halfHeight, depthCentre, depthHalfRange);
}

void gfxSetScissor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    if (device() != nullptr)
        device()->setScissor(x0, y0, x1, y1);
}

void gfxSetModeWord(std::int32_t mode)
{
    if (devicePair.wrapper != nullptr && devicePair.native != nullptr)
        device()->setModeWord(mode);
}

bool gfxIsAvailable()
{
    return device() != nullptr && device()->isAvailable();
}

float gfxGetAverageFps()
{
    return devicePair.native != nullptr ? devicePair.native->frameClock().averageFps : 0.0f;
}

// Without a device this is 0, not the 1 that a newly initialised device reports, so a step
// multiplied by it comes to nothing.
float gfxGetFrameFactor()
{
    return devicePair.native != nullptr ? devicePair.native->frameClock().frameFactor : 0.0f;
}

// Hands out the frame clock's lastEndUs field unchanged, or 0 without a device.
std::uint64_t gfxGetFrameTimeUs()
{
    return devicePair.native != nullptr ? devicePair.native->frameClock().lastEndUs : 0;
}
