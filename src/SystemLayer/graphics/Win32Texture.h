// OpenGL forms of surfaces and textures. Included by the device layer only;
// OpenGL names are kept as plain 32-bit values so no GL header is needed here.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/Texture.h"

// Staging and palette states.
enum : std::int32_t { kStageNone = 0, kStageLocked = 1, kStageUnlocked = 2, kStageUploaded = 3 };

// One image in OpenGL, either a texture or a renderbuffer. Pixels are written into staging memory
// between lockPixels and unlockPixels, and a separate upload step moves them to OpenGL.
// pixelState_ and paletteState_ advance independently, because an indexed image gives colours only
// once both its indices and its palette are there.
class IWin32Surface final : public ISurface {
public:
    IWin32Surface() = default;
    ~IWin32Surface() override = default;

    bool initialize(SurfaceDesc* desc) override;
    void finalize() override;
    const char* getName() override { return name_; }
    void* lockPixels(std::int32_t mode) override;
    void unlockPixels() override;
    void* lockPalette() override;
    void unlockPalette() override;
    // Has to be called before the upload to have an effect on it. The flag starts as true, so
    // staging memory is kept only when asked for.
    void setDeleteStagingAfterUpload(bool deleteAfter) override { deleteStagingAfterUpload_ = deleteAfter; }
    std::uint32_t getWidth() override { return width_; }
    std::uint32_t getHeight() override { return height_; }
    // May differ from the width, so code stepping through locked pixels goes from row to row by
    // this value.
    std::uint32_t getRowLength() override { return rowLength_; }
    // Saves a division when texel positions become texture coordinates: a width of 256 gives
    // 0.00390625, and texel 128 lands on 0.5.
    float getInvWidth() override { return invWidth_; }
    float getInvHeight() override { return invHeight_; }

    // The OpenGL texture or renderbuffer name.
    std::uint32_t glName() const { return glName_; }
    // Texture and renderbuffer names are separate number ranges in OpenGL, so glName() means
    // nothing until this tells which kind it is.
    bool isRenderbuffer() const { return renderbuffer_; }
    std::uint32_t kind() const { return kind_; }
    std::uint32_t format() const { return format_; }
    std::int32_t pixelState() const { return pixelState_; }
    std::int32_t paletteState() const { return paletteState_; }
    std::uint32_t stagedSize() const { return stagedSize_; }

    // Attaches this surface to the bound framebuffer: colour kinds to colour
    // attachment 0, depth to the depth attachment.
    void attachToFramebuffer();

private:
    bool initializeColor(SurfaceDesc* desc);
    bool initializeDepth(SurfaceDesc* desc);
    void copyDesc(const SurfaceDesc* desc);
    void upload();
    // One byte per pixel, so an index can reach 256 palette entries.
    void uploadIndex8();
    // Two pixels share a byte, so an index reaches only 16 palette entries and an odd width leaves
    // half a byte over.
    void uploadIndex4();
    void finishIndexedUpload();
    void deleteStagingBuffer();
    void freePalette();

    char name_[128] = {};
    std::uint32_t stagingBuffer_ = 0;
    std::uint32_t glName_ = 0;
    std::uint32_t stagedSize_ = 0;
    void* stagingPointer_ = nullptr;
    std::uint32_t paletteSize_ = 0;
    // Kept apart from the staging buffer, and released through freePalette.
    void* palette_ = nullptr;
    std::uint32_t format_ = 0;
    std::uint32_t kind_ = 3;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t rowLength_ = 0;
    std::uint32_t sampleCode_ = 0;
    float invWidth_ = 0.0f;
    float invHeight_ = 0.0f;
    bool renderbuffer_ = false;
    bool deleteStagingAfterUpload_ = true;
    std::int32_t pixelState_ = kStageNone;
    std::int32_t paletteState_ = kStageNone;
};

// An array of layers, each with its own surface and sampler object. Filter and wrap setters only
// note a change in the layer; applySamplerSettings sends it before the texture is bound.
class IWin32Texture final : public ITexture {
public:
    // The fields have no defaults, so a new layer has to be filled in completely before it is
    // read.
    struct Layer {
        std::int32_t minFilter;
        std::int32_t magFilter;
        std::int32_t mipmap;
        // Separate from wrapDirty so that a filter change does not resend the wrap modes;
        // setSamplerParameters takes one flag for each group.
        bool filterDirty;
        std::int32_t wrapS;
        std::int32_t wrapT;
        bool wrapDirty;
        CSurface* surface;
        std::uint32_t sampler; // each layer owns its sampler object
    };

    IWin32Texture() = default;
    ~IWin32Texture() override = default;

    bool initialize(const char* name, TextureLayerDesc* layers, std::uint32_t count) override;
    void finalize() override;
    bool createLayerSurface(std::uint32_t layer, std::uint32_t word, std::uint32_t format, std::uint32_t width,
                            std::uint32_t height, std::uint32_t mipCount) override;
    CSurface* getLayerSurface(std::uint32_t layer) override;
    void* lockLayer(std::uint32_t layer, std::int32_t mode) override;
    void unlockLayer(std::uint32_t layer) override;
    std::uint32_t getWidth(std::uint32_t layer) override;
    std::uint32_t getHeight(std::uint32_t layer) override;
    float getInvWidth() override;
    float getInvHeight() override;
    const char* getName() override { return name_; }
    void setPalette(std::uint32_t layer, std::uint32_t entryCount, const std::uint32_t* entries) override;
    // For a layer in range the answer is the flag itself. With 2 layers, layer 1 and true give
    // true, layer 2 gives false, and a false flag gives false everywhere.
    bool isLayerValid(std::uint32_t layer, bool flag) override { return layer < layerCount_ ? flag : false; }
    // fillLayers in TidTexture.cpp writes 32-bit entries through this pointer and pairs each
    // successful lock with unlockPalette.
    void* lockPalette(std::uint32_t layer) override;
    void unlockPalette(std::uint32_t layer) override;
    void setMinFilter(std::uint32_t layer, std::int32_t code) override;
    void setMagFilter(std::uint32_t layer, std::int32_t code) override;
    void setMipFilter(std::uint32_t layer, std::int32_t mipmap) override;
    void setWrapS(std::uint32_t layer, std::int32_t code) override;
    void setWrapT(std::uint32_t layer, std::int32_t code) override;
    std::uint32_t getLayerCount() override { return layerCount_; }

    // Applies the layer's pending filter and wrap settings to its sampler
    // object; the shader set calls it before binding. Returns the sampler.
    std::uint32_t applySamplerSettings(std::uint32_t layer);
    // The layer's native surface, or null.
    IWin32Surface* layerNativeSurface(std::uint32_t layer);

private:
    bool createLayer(std::uint32_t index, TextureLayerDesc* desc);
    void setSamplerParameters(std::uint32_t sampler, const Layer& layer, bool filters, bool wraps);

    char name_[128] = {};
    std::uint32_t layerCount_ = 0;
    // Has layerCount_ entries and is null while that is 0. The two change together, because range
    // checks look at the count alone.
    Layer* layers_ = nullptr;
};

// The native surface behind a wrapper (null for null).
inline IWin32Surface* nativeSurface(CSurface* surface)
{
    return surface == nullptr ? nullptr : static_cast<IWin32Surface*>(surface->native());
}
// Null passes through; for anything else the cast is unchecked and relies on the wrapper holding
// an IWin32Texture.
inline IWin32Texture* nativeTexture(CTexture* texture)
{
    return texture == nullptr ? nullptr : static_cast<IWin32Texture*>(texture->native());
}
