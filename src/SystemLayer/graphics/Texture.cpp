// OpenGL textures: named sets of layers, each a surface with its own filter
// and wrap settings kept in its own sampler object. Filter and wrap changes
// are recorded and applied to the sampler when the texture is next bound.
#include <GL/glew.h>

#include <cstdio>
#include <cstring>

#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Win32Texture.h"

namespace {

// GL_MIRROR_CLAMP_EXT: mirror once, then clamp (compatibility profile).
constexpr GLenum kGlMirrorClamp = 0x8742;

// The list is a local static, so it is built on the first call and does not depend on the order in
// which globals are set up. createTexture, releaseTexture and textureGetList reach it through
// here.
LinkedList<CTexture>& globalTextureList()
{
    static LinkedList<CTexture> list;
    return list;
}

// The default case takes kWrapRepeat as well as unknown codes, so a bad code cannot hand OpenGL an
// invalid enum. GL_CLAMP, like the mirror clamp above, needs a compatibility profile.
GLint wrapMode(std::int32_t code)
{
    switch (code) {
    case kWrapMirroredRepeat: return GL_MIRRORED_REPEAT;
    case kWrapClamp: return GL_CLAMP;
    case kWrapMirrorClamp: return static_cast<GLint>(kGlMirrorClamp);
    default: return GL_REPEAT;
    }
}

} // namespace

// Hands out the live list itself: createTexture and releaseTexture change it, so do not release
// textures in the middle of a plain walk over it.
LinkedList<CTexture>& textureGetList()
{
    return globalTextureList();
}

// Writes the chosen groups of settings from the record to the sampler object. createLayer asks for
// both groups, applySamplerSettings for the ones marked dirty.
void IWin32Texture::setSamplerParameters(std::uint32_t sampler, const Layer& layer, bool filters, bool wraps)
{
    if (filters) {
        // OpenGL has no separate mipmap switch, so the flag is folded into the min filter: linear
        // with mipmap 1 gives GL_LINEAR_MIPMAP_LINEAR, with 0 GL_LINEAR. A code other than 0 or 1
        // leaves the sampler's value as it was.
        if (layer.minFilter == kFilterNearest)
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                                layer.mipmap != 0 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
        else if (layer.minFilter == kFilterLinear)
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                                layer.mipmap != 0 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
        // Magnification has no mipmap forms in OpenGL, so the mipmap flag plays no part here.
        if (layer.magFilter == kFilterNearest)
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        else if (layer.magFilter == kFilterLinear)
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    }
    if (wraps) {
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode(layer.wrapS));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode(layer.wrapT));
    }
}

// Allocates the layer records and, when descriptors are given, builds each layer in order. It
// stops at the first failure without undoing earlier layers; the caller must then run finalize, as
// createTexture does.
bool IWin32Texture::initialize(const char* name, TextureLayerDesc* layers, std::uint32_t count)
{
    if (count == 0)
        return false;
    layers_ = static_cast<Layer*>(deviceAlloc(sizeof(Layer) * count, "TextureLayer"));
    if (layers_ == nullptr)
        return false;
    // Set before any layer is built, so that finalize also covers the layers made before a
    // failure.
    layerCount_ = count;
    std::snprintf(name_, sizeof name_, "%s", name != nullptr ? name : "");
    // Without descriptors the records stay without surfaces until createLayerSurface fills them
    // one by one.
    if (layers == nullptr)
        return true;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!createLayer(i, &layers[i]))
            return false;
    return true;
}

// Builds one layer from its descriptor, or rebuilds it in place. The index is not checked here;
// initialize and createLayerSurface keep it below layerCount_.
bool IWin32Texture::createLayer(std::uint32_t index, TextureLayerDesc* desc)
{
    Layer& layer = layers_[index];
    SurfaceDesc surfaceDesc{};
    surfaceDesc.name = name_;
    surfaceDesc.width = desc->width;
    surfaceDesc.height = desc->height;
    surfaceDesc.format = desc->format;
    surfaceDesc.sampleCode = desc->sampleCode;
    surfaceDesc.unused1 = desc->passThrough;
    surfaceDesc.renderbuffer = desc->renderbuffer;
    CSurface* surface = nullptr;
    if (desc->kind == 0)
        surface = createColorSurface(&surfaceDesc);
    else if (desc->kind == 1)
        surface = createDepthSurface(&surfaceDesc);
    // A kind other than 0 or 1 also ends here, since no surface was made. The old layer is still
    // untouched at this point, so a failed rebuild leaves it usable.
    if (surface == nullptr)
        return false;

    // A layer made again replaces the old surface and sampler.
    if (layer.surface != nullptr)
        destroySurface(&layer.surface);
    // Zero means no sampler yet; OpenGL does not give out 0 as a sampler name.
    if (layer.sampler != 0) {
        GLuint old = layer.sampler;
        glDeleteSamplers(1, &old);
    }
    GLuint sampler = 0;
    glGenSamplers(1, &sampler);

    layer.surface = surface;
    layer.sampler = sampler;
    layer.minFilter = static_cast<std::int32_t>(desc->minFilter);
    layer.magFilter = static_cast<std::int32_t>(desc->magFilter);
    layer.mipmap = static_cast<std::int32_t>(desc->mipmap);
    layer.wrapS = static_cast<std::int32_t>(desc->wrapS);
    layer.wrapT = static_cast<std::int32_t>(desc->wrapT);
    // Both groups go straight to the new sampler below, so nothing is left for the next bind to
    // apply.
    layer.filterDirty = false;
    layer.wrapDirty = false;
    setSamplerParameters(sampler, layer, true, true);
    // Written back into the caller's descriptor, which is why desc is not const.
    desc->rowLength = surface->getRowLength();
    return true;
}

// Releases surfaces and samplers from the last layer to the first, then the records that hold
// them. A second call finds layers_ null and does nothing more.
void IWin32Texture::finalize()
{
    if (layers_ != nullptr) {
        for (std::uint32_t i = layerCount_; i-- > 0;) {
            Layer& layer = layers_[i];
            destroySurface(&layer.surface);
            if (layer.sampler != 0) {
                GLuint sampler = layer.sampler;
                glDeleteSamplers(1, &sampler);
                layer.sampler = 0;
            }
        }
        deviceFree(layers_);
        layers_ = nullptr;
    }
    layerCount_ = 0;
}

// Gives a layer a new colour surface with linear filters and repeat wrap, dropping filter and wrap
// settings made earlier. The zeroed descriptor leaves renderbuffer at 0, so the surface is a
// texture.
bool IWin32Texture::createLayerSurface(std::uint32_t layer, std::uint32_t word, std::uint32_t format,
                                       std::uint32_t width, std::uint32_t height, std::uint32_t mipCount)
{
    if (layer >= layerCount_)
        return false;
    TextureLayerDesc desc{};
    desc.kind = 0;
    desc.width = width;
    desc.height = height;
    desc.mipCount = mipCount;
    desc.unused0 = word;
    desc.format = format;
    desc.minFilter = kFilterLinear;
    desc.magFilter = kFilterLinear;
    // A mip count of 5 turns mipmapping on; 0 or 1 leaves it off.
    desc.mipmap = mipCount > 1 ? 1 : 0;
    desc.wrapS = kWrapRepeat;
    desc.wrapT = kWrapRepeat;
    return createLayer(layer, &desc);
}

// The bounds check the other accessors lean on. Null means either an index out of range or a layer
// that has no surface yet, and callers treat the two alike.
CSurface* IWin32Texture::getLayerSurface(std::uint32_t layer)
{
    return layer < layerCount_ ? layers_[layer].surface : nullptr;
}

IWin32Surface* IWin32Texture::layerNativeSurface(std::uint32_t layer)
{
    return nativeSurface(getLayerSurface(layer));
}

// Null means there is nothing to write to. Pair a successful lock with unlockLayer on the same
// layer.
void* IWin32Texture::lockLayer(std::uint32_t layer, std::int32_t mode)
{
    CSurface* surface = getLayerSurface(layer);
    return surface != nullptr ? surface->lockPixels(mode) : nullptr;
}

void IWin32Texture::unlockLayer(std::uint32_t layer)
{
    if (CSurface* surface = getLayerSurface(layer))
        surface->unlockPixels();
}

std::uint32_t IWin32Texture::getWidth(std::uint32_t layer)
{
    CSurface* surface = getLayerSurface(layer);
    return surface != nullptr ? surface->getWidth() : 0;
}

std::uint32_t IWin32Texture::getHeight(std::uint32_t layer)
{
    CSurface* surface = getLayerSurface(layer);
    return surface != nullptr ? surface->getHeight() : 0;
}

// Looks at layer 0 whatever the layer count, and gives 0 when that layer has no surface.
float IWin32Texture::getInvWidth()
{
    CSurface* surface = getLayerSurface(0);
    return surface != nullptr ? surface->getInvWidth() : 0.0f;
}

float IWin32Texture::getInvHeight()
{
    CSurface* surface = getLayerSurface(0);
    return surface != nullptr ? surface->getInvHeight() : 0.0f;
}

// Copies entries through the surface's mapped palette, four bytes each. A missing surface, null
// entries or a failed lock makes the call do nothing, and the unlock is reached only after a
// successful lock.
void IWin32Texture::setPalette(std::uint32_t layer, std::uint32_t entryCount, const std::uint32_t* entries)
{
    CSurface* surface = getLayerSurface(layer);
    if (surface == nullptr || entries == nullptr)
        return;
    void* palette = surface->lockPalette();
    if (palette == nullptr)
        return;
    // A palette holds 16 or 256 entries; more are not copied.
    const std::uint32_t format = nativeSurface(surface)->format();
    // Format codes 19 and 20 are the 4-bit indexed ones. With 300 entries given, code 19 copies 16
    // of them (64 bytes) and code 17 copies 256 (1024 bytes).
    const std::uint32_t capacity = (format == kPixelFormatIndex4 || format == kPixelFormatIndex4 + 1) ? 16 : 256;
    std::memcpy(palette, entries, static_cast<std::size_t>(entryCount < capacity ? entryCount : capacity) * 4);
    surface->unlockPalette();
}

void* IWin32Texture::lockPalette(std::uint32_t layer)
{
    CSurface* surface = getLayerSurface(layer);
    return surface != nullptr ? surface->lockPalette() : nullptr;
}

void IWin32Texture::unlockPalette(std::uint32_t layer)
{
    if (CSurface* surface = getLayerSurface(layer))
        surface->unlockPalette();
}

// Touches the record, not OpenGL, so no context work happens here; several changes between two
// binds cost one sampler update in applySamplerSettings.
void IWin32Texture::setMinFilter(std::uint32_t layer, std::int32_t code)
{
    if (layer >= layerCount_)
        return;
    layers_[layer].minFilter = code;
    layers_[layer].filterDirty = true;
}

void IWin32Texture::setMagFilter(std::uint32_t layer, std::int32_t code)
{
    if (layer >= layerCount_)
        return;
    layers_[layer].magFilter = code;
    layers_[layer].filterDirty = true;
}

void IWin32Texture::setMipFilter(std::uint32_t layer, std::int32_t mipmap)
{
    if (layer >= layerCount_)
        return;
    layers_[layer].mipmap = mipmap;
}

// Wrap has its own dirty flag, so a wrap change does not resend the filters.
void IWin32Texture::setWrapS(std::uint32_t layer, std::int32_t code)
{
    if (layer >= layerCount_)
        return;
    layers_[layer].wrapS = code;
    layers_[layer].wrapDirty = true;
}

void IWin32Texture::setWrapT(std::uint32_t layer, std::int32_t code)
{
    if (layer >= layerCount_)
        return;
    layers_[layer].wrapT = code;
    layers_[layer].wrapDirty = true;
}

// Brings the sampler up to date and returns its name for binding. An index out of range gives 0,
// which in OpenGL means no sampler object, so the texture's own parameters apply.
std::uint32_t IWin32Texture::applySamplerSettings(std::uint32_t layer)
{
    if (layer >= layerCount_)
        return 0;
    Layer& record = layers_[layer];
    if (record.filterDirty || record.wrapDirty) {
        setSamplerParameters(record.sampler, record, record.filterDirty, record.wrapDirty);
        record.filterDirty = false;
        record.wrapDirty = false;
    }
    return record.sampler;
}

// ---- factories ---------------------------------------------------------------

namespace {

// Makes the native object, then the wrapper around it, then the layers. Each failure destroys what
// exists so far and returns null.
CTexture* createTexture(const char* name, TextureLayerDesc* layers, std::uint32_t count, const char* nativeLabel,
                        const char* globalLabel)
{
    auto* native = deviceNew<IWin32Texture>(nativeLabel);
    CTexture* wrapper = native != nullptr ? deviceNew<CTexture>(globalLabel, native) : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return nullptr;
    }
    if (!native->initialize(name, layers, count)) {
        // initialize may have stopped halfway, so the layers already built must go before the
        // objects are deleted.
        native->finalize();
        deviceDelete(wrapper);
        deviceDelete(native);
        return nullptr;
    }
    // Counted and listed only once everything has succeeded, so the failure paths above have
    // neither to undo.
    deviceObjectBorn(DeviceObjectKind::Texture);
    globalTextureList().append(wrapper);
    return wrapper;
}

} // namespace

// Forces the kind of the first descriptor alone; further layers keep the kind the caller set.
CTexture* createColorTexture(const char* name, TextureLayerDesc* layers, std::uint32_t count)
{
    if (layers != nullptr && count > 0)
        layers[0].kind = 0;
    // One shared buffer holds the label of each allocation in turn.
    static char nativeLabel[192];
    static char globalLabel[192];
    std::snprintf(nativeLabel, sizeof nativeLabel, "ColorTextureNativeInstance_%s", name != nullptr ? name : "");
    std::snprintf(globalLabel, sizeof globalLabel, "ColorTextureGlobalInstance_%s", name != nullptr ? name : "");
    return createTexture(name, layers, count, nativeLabel, globalLabel);
}

// A depth texture has exactly one layer. A null descriptor still gives a texture, with its layer
// left without a surface.
CTexture* createDepthTexture(const char* name, TextureLayerDesc* layer)
{
    if (layer != nullptr)
        layer->kind = 1;
    return createTexture(name, layer, 1, "DepthTextureNativeInstance", "DepthTextureGlobalInstance");
}

void releaseTexture(CTexture** texture)
{
    if (texture == nullptr || *texture == nullptr)
        return;
    // The links are part of the wrapper, so it must leave the list before it is deleted.
    globalTextureList().remove(*texture);
    // Read now, because the wrapper that holds this pointer is deleted on the next line.
    ITexture* native = (*texture)->native();
    deviceDelete(*texture);
    *texture = nullptr;
    if (native != nullptr) {
        native->finalize();
        // The cast holds because createTexture makes no other kind of native object.
        deviceDelete(static_cast<IWin32Texture*>(native));
    }
    deviceObjectDied(DeviceObjectKind::Texture);
}
