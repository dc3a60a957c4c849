/*
 * Builds and drives off-screen drawing destinations on OpenGL framebuffers. createRenderTarget
 * makes a native object and a wrapper around it, and releaseRenderTarget takes both down, also
 * after a failed initialization. Textures are made once in initialize, but surfaces are attached
 * anew in bind, so a caller can swap in others. A pass goes bind, drawing, resolve: with a sample
 * count, drawing lands in a second framebuffer and resolve copies its colour into the main one.
 */
#include <GL/glew.h>

#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Win32RenderTarget.h"
#include "SystemLayer/graphics/Win32Texture.h"

namespace {

// One layer of the target's size: linear filtering, clamped, no mipmaps; for
// the multisampled textures a renderbuffer with the target's sample code.
TextureLayerDesc targetLayer(const RenderTargetDesc* desc, std::uint32_t format, bool multisample)
{
    TextureLayerDesc layer{};
    layer.width = desc->width;
    layer.height = desc->height;
    layer.format = format;
    layer.minFilter = kFilterLinear;
    layer.magFilter = kFilterLinear;
    layer.wrapS = kWrapClamp;
    layer.wrapT = kWrapClamp;
    if (multisample) {
        layer.sampleCode = desc->sampleCount;
        layer.renderbuffer = 1;
    }
    return layer;
}

GLuint makeFramebuffer()
{
    GLuint framebuffer = 0;
    // Generating only reserves a name; the first bind creates the object. The second bind leaves
    // framebuffer 0 current, whatever was bound before.
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return framebuffer;
}

// Works on the framebuffer bound to GL_FRAMEBUFFER. A framebuffer object keeps its attachments
// between binds, so a missing surface must be detached explicitly or an earlier one would stay.
void attachOrDetach(IWin32Surface* surface, GLenum attachment)
{
    if (surface != nullptr)
        surface->attachToFramebuffer();
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
}

CSurface* layerZero(CTexture* texture)
{
    return texture != nullptr ? texture->getLayerSurface(0) : nullptr;
}

} // namespace

// A false return leaves what was already made in the fields; createRenderTarget then has it freed
// by finalize, through releaseRenderTarget. The plain colour texture is needed even with
// multisampling, as the destination of the resolve.
bool IWin32RenderTarget::initialize(const RenderTargetDesc* desc)
{
    if (desc == nullptr)
        return false;
    width_ = desc->width;
    height_ = desc->height;
    sampleCount_ = desc->sampleCount;
    if (desc->colorFormat != 0) {
        TextureLayerDesc layer = targetLayer(desc, desc->colorFormat, false);
        colorTexture_ = createColorTexture("RenderColorTarget", &layer, 1);
        if (colorTexture_ == nullptr)
            return false;
        if (sampleCount_ != 0) {
            layer = targetLayer(desc, desc->colorFormat, true);
            multisampleColorTexture_ = createColorTexture("MultisampleColorTarget", &layer, 1);
            if (multisampleColorTexture_ == nullptr)
                return false;
        }
    }
    if (desc->depthFormat != 0) {
        TextureLayerDesc layer = targetLayer(desc, desc->depthFormat, false);
        depthTexture_ = createDepthTexture("RenderDepthStencilTarget", &layer);
        if (depthTexture_ == nullptr)
            return false;
        if (sampleCount_ != 0) {
            layer = targetLayer(desc, desc->depthFormat, true);
            multisampleDepthTexture_ = createDepthTexture("MultisampleDepthStencilTarget", &layer);
            if (multisampleDepthTexture_ == nullptr)
                return false;
        }
    }
    mainFramebuffer_ = makeFramebuffer();
    if (sampleCount_ != 0)
        multisampleFramebuffer_ = makeFramebuffer();
    return true;
}

void IWin32RenderTarget::finalize()
{
    // glDeleteFramebuffers ignores zero names, so both entries can be passed when only one
    // framebuffer exists.
    GLuint framebuffers[2] = {mainFramebuffer_, multisampleFramebuffer_};
    if (framebuffers[0] != 0 || framebuffers[1] != 0)
        glDeleteFramebuffers(2, framebuffers);
    mainFramebuffer_ = 0;
    multisampleFramebuffer_ = 0;
    releaseTexture(&multisampleDepthTexture_);
    releaseTexture(&depthTexture_);
    releaseTexture(&multisampleColorTexture_);
    releaseTexture(&colorTexture_);
}

CSurface* IWin32RenderTarget::getColorSurface()
{
    return layerZero(colorTexture_);
}

CSurface* IWin32RenderTarget::getDepthSurface()
{
    return layerZero(depthTexture_);
}

bool IWin32RenderTarget::bind(CSurface* color, CSurface* depth)
{
    if (mainFramebuffer_ == 0 || (sampleCount_ != 0 && multisampleFramebuffer_ == 0))
        return false;
    // The fallback is per surface: bind(color, nullptr) uses the caller's colour surface with the
    // target's own depth. The check that one exists comes before any framebuffer is bound.
    IWin32Surface* colorSurface = nativeSurface(color != nullptr ? color : getColorSurface());
    IWin32Surface* depthSurface = nativeSurface(depth != nullptr ? depth : getDepthSurface());
    if (colorSurface == nullptr && depthSurface == nullptr)
        return false;

    glBindFramebuffer(GL_FRAMEBUFFER, mainFramebuffer_);
    attachOrDetach(colorSurface, GL_COLOR_ATTACHMENT0);
    attachOrDetach(depthSurface, GL_DEPTH_ATTACHMENT);

    if (sampleCount_ != 0) {
        // Drawing goes to the multisampled framebuffer; resolve copies it back.
        glBindFramebuffer(GL_FRAMEBUFFER, multisampleFramebuffer_);
        // These are the target's own surfaces whatever the caller passed; a passed colour surface
        // sits on the main framebuffer and receives the image in resolve.
        attachOrDetach(nativeSurface(layerZero(multisampleColorTexture_)), GL_COLOR_ATTACHMENT0);
        attachOrDetach(nativeSurface(layerZero(multisampleDepthTexture_)), GL_DEPTH_ATTACHMENT);
    }

    // Neither bind nor resolve restores these depth and stencil states, so later drawing that
    // needs them must set them itself.
    if (depthSurface == nullptr) {
        gfxSetDepthFunc(7);
        gfxSetDepthWrite(false);
        glStencilFunc(GL_ALWAYS, 0, 0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glStencilMask(0);
    }

    // Viewport and scissor follow the attached surface, since a caller's surface may differ in
    // size from the target. For 1280 by 720 the viewport gets 640, 640, 360, 360 and the scissor
    // ends at 1279, 719.
    IWin32Surface* sized = colorSurface != nullptr ? colorSurface : depthSurface;
    const std::uint32_t w = sized->getWidth();
    const std::uint32_t h = sized->getHeight();
    // NOLINTBEGIN(bugprone-integer-division): the viewport's centre in whole pixels
    gfxSetViewport(static_cast<float>(w / 2), static_cast<float>(w / 2), static_cast<float>(h / 2),
                   static_cast<float>(h / 2), 0.5f, 0.5f);
    // NOLINTEND(bugprone-integer-division)
    gfxSetScissor(0, 0, static_cast<std::int32_t>(w) - 1, static_cast<std::int32_t>(h) - 1);
    return true;
}

void IWin32RenderTarget::resolve()
{
    if (sampleCount_ != 0) {
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mainFramebuffer_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisampleFramebuffer_);
        const GLint w = static_cast<GLint>(width_);
        const GLint h = static_cast<GLint>(height_);
        // The rectangles match because a multisampled blit may not scale. Only colour is copied;
        // adding depth or stencil bits would require GL_NEAREST.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

CRenderTarget* createRenderTarget(const RenderTargetDesc* desc)
{
    auto* native = deviceNew<IWin32RenderTarget>("RenderTargetNativeInstance");
    CRenderTarget* wrapper = native != nullptr ? deviceNew<CRenderTarget>("RenderTargetGlobalInstance", native) : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return nullptr;
    }
    // Counted before initialize, because the failure path runs releaseRenderTarget, which counts
    // the object as gone.
    deviceObjectBorn(DeviceObjectKind::RenderTarget);
    if (!wrapper->initialize(desc)) {
        releaseRenderTarget(&wrapper);
        return nullptr;
    }
    return wrapper;
}

void releaseRenderTarget(CRenderTarget** target)
{
    if (target == nullptr || *target == nullptr)
        return;
    // Read before the wrapper is deleted; the wrapper's destructor does not free the native
    // object.
    IRenderTarget* native = (*target)->native();
    deviceDelete(*target);
    *target = nullptr;
    if (native != nullptr) {
        native->finalize();
        deviceDelete(static_cast<IWin32RenderTarget*>(native));
    }
    deviceObjectDied(DeviceObjectKind::RenderTarget);
}
