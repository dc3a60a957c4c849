// Textures and surfaces. A surface is one OpenGL image (a 2D texture or a
// renderbuffer) of one pixel format, with a pixel staging buffer that callers
// fill through a mapped pointer and, for the colour-index formats, a palette.
// A texture is a named set of layers, each layer a surface with its own
// filter and wrap settings and its own sampler object.
//
// Three layers per kind: the interfaces ISurface / ITexture, their OpenGL
// forms (Win32Texture.h, device layer only) and the wrappers CSurface /
// CTexture that platform-neutral code holds.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/LinkedList.h"

// Pixel format codes.
enum : std::uint32_t {
    kPixelFormatRgba16F = 1,     // 1 to 4
    kPixelFormatBgra8 = 5,
    kPixelFormatRgba8 = 6,
    kPixelFormatRgba8Rev = 7,
    kPixelFormatBgra8Rev = 8,
    kPixelFormatRgb565 = 9,
    kPixelFormatBgr565 = 10,
    kPixelFormatBgra4Rev = 11,
    kPixelFormatRgba4Rev = 12,
    kPixelFormatRgba4 = 13,
    kPixelFormatBgra4 = 14,
    kPixelFormatBgr5A1 = 15,
    kPixelFormatRgb5A1 = 16,
    kPixelFormatIndex8 = 17,     // and 18
    kPixelFormatIndex4 = 19,     // and 20
    kPixelFormatDxt1 = 16777217, // and 16777218
    kPixelFormatDxt3 = 16777219, // and 16777220
    kPixelFormatDxt5 = 16777221, // and 16777222
    kDepthFormat32 = 65537,
    kDepthFormat24Stencil8 = 65538,
    kDepthFormat16 = 65539,
    kStencilFormat8 = 65540,
};

// Filter codes: 0 nearest, 1 linear. Wrap codes: 0 repeat, 1 mirrored repeat,
// 2 clamp, 3 mirror clamp; other codes repeat.
enum : std::int32_t {
    kFilterNearest = 0,
    kFilterLinear = 1,
    kWrapRepeat = 0,
    kWrapMirroredRepeat = 1,
    kWrapClamp = 2,
    kWrapMirrorClamp = 3,
};

// Lock modes of the staging buffer.
enum : std::int32_t { kLockRead = 0, kLockWrite = 1, kLockReadWrite = 2 };

struct SurfaceDesc {
    const char* name;              // may be null
    std::uint32_t kind;            // 0 colour, 1 depth, 2 colour without storage
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t rowLength;       // output: the width
    std::uint32_t format;
    std::uint32_t unused0;
    std::uint32_t sampleCode;      // renderbuffers: 0 single, 1 two samples, 2 four samples
    std::uint32_t unused1;
    std::uint32_t renderbuffer;    // non-zero: a renderbuffer instead of a texture
};

struct TextureLayerDesc {
    std::uint32_t kind;            // 0 colour, 1 depth
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t rowLength;       // output, from the surface
    std::uint32_t mipCount;
    std::uint32_t unused0;
    std::uint32_t format;
    std::uint32_t minFilter;
    std::uint32_t magFilter;
    std::uint32_t mipmap;
    std::uint32_t wrapS;
    std::uint32_t wrapT;
    std::uint32_t sampleCode;
    std::uint32_t passThrough;     // carried along, not read
    std::uint32_t renderbuffer;
};

class ISurface {
public:
    virtual ~ISurface() = default;
    virtual bool initialize(SurfaceDesc* desc) = 0;
    virtual void finalize() = 0;
    virtual const char* getName() = 0;
    virtual void* lockPixels(std::int32_t mode) = 0;
    virtual void unlockPixels() = 0;
    virtual void* lockPalette() = 0;
    virtual void unlockPalette() = 0;
    virtual void setDeleteStagingAfterUpload(bool deleteAfter) = 0;
    virtual std::uint32_t getWidth() = 0;
    virtual std::uint32_t getHeight() = 0;
    virtual std::uint32_t getRowLength() = 0;
    virtual float getInvWidth() = 0;
    virtual float getInvHeight() = 0;
};

class CSurfaceBase {
public:
    explicit CSurfaceBase(ISurface* native) : native_(native) {}
    virtual ~CSurfaceBase() = default;
    ISurface* native() const { return native_; }

protected:
    ISurface* native_;
};

class CSurface : public Link<CSurface>, public CSurfaceBase {
public:
    using CSurfaceBase::CSurfaceBase;
    const char* getName() { return native_->getName(); }
    void* lockPixels(std::int32_t mode) { return native_->lockPixels(mode); }
    void unlockPixels() { native_->unlockPixels(); }
    void* lockPalette() { return native_->lockPalette(); }
    void unlockPalette() { native_->unlockPalette(); }
    void setDeleteStagingAfterUpload(bool deleteAfter) { native_->setDeleteStagingAfterUpload(deleteAfter); }
    std::uint32_t getWidth() { return native_->getWidth(); }
    std::uint32_t getHeight() { return native_->getHeight(); }
    std::uint32_t getRowLength() { return native_->getRowLength(); }
    float getInvWidth() { return native_->getInvWidth(); }
    float getInvHeight() { return native_->getInvHeight(); }
};

class ITexture {
public:
    virtual ~ITexture() = default;
    virtual bool initialize(const char* name, TextureLayerDesc* layers, std::uint32_t count) = 0;
    virtual void finalize() = 0;
    virtual bool createLayerSurface(std::uint32_t layer, std::uint32_t word, std::uint32_t format,
                                    std::uint32_t width, std::uint32_t height, std::uint32_t mipCount) = 0;
    virtual CSurface* getLayerSurface(std::uint32_t layer) = 0;
    virtual void* lockLayer(std::uint32_t layer, std::int32_t mode) = 0;
    virtual void unlockLayer(std::uint32_t layer) = 0;
    virtual std::uint32_t getWidth(std::uint32_t layer) = 0;
    virtual std::uint32_t getHeight(std::uint32_t layer) = 0;
    virtual float getInvWidth() = 0;
    virtual float getInvHeight() = 0;
    virtual const char* getName() = 0;
    virtual void setPalette(std::uint32_t layer, std::uint32_t entryCount, const std::uint32_t* entries) = 0;
    virtual bool isLayerValid(std::uint32_t layer, bool flag) = 0;
    virtual void* lockPalette(std::uint32_t layer) = 0;
    virtual void unlockPalette(std::uint32_t layer) = 0;
    virtual void setMinFilter(std::uint32_t layer, std::int32_t code) = 0;
    virtual void setMagFilter(std::uint32_t layer, std::int32_t code) = 0;
    virtual void setMipFilter(std::uint32_t layer, std::int32_t mipmap) = 0;
    virtual void setWrapS(std::uint32_t layer, std::int32_t code) = 0;
    virtual void setWrapT(std::uint32_t layer, std::int32_t code) = 0;
    virtual std::uint32_t getLayerCount() = 0;
};

class CTextureBase {
public:
    explicit CTextureBase(ITexture* native) : native_(native) {}
    virtual ~CTextureBase() = default;
    ITexture* native() const { return native_; }

protected:
    ITexture* native_;
};

// Most operations come in pairs: one for a given layer, one for layer 0.
class CTexture : public Link<CTexture>, public CTextureBase {
public:
    using CTextureBase::CTextureBase;
    bool createLayerSurface(std::uint32_t layer, std::uint32_t word, std::uint32_t format, std::uint32_t width,
                            std::uint32_t height, std::uint32_t mipCount)
    {
        return native_->createLayerSurface(layer, word, format, width, height, mipCount);
    }
    bool createLayerSurface(std::uint32_t word, std::uint32_t format, std::uint32_t width, std::uint32_t height,
                            std::uint32_t mipCount)
    {
        return native_->createLayerSurface(0, word, format, width, height, mipCount);
    }
    CSurface* getLayerSurface(std::uint32_t layer) { return native_->getLayerSurface(layer); }
    CSurface* getLayerSurface() { return native_->getLayerSurface(0); }
    void* lockLayer(std::uint32_t layer, std::int32_t mode) { return native_->lockLayer(layer, mode); }
    void unlockLayer(std::uint32_t layer) { native_->unlockLayer(layer); }
    std::uint32_t getWidth(std::uint32_t layer) { return native_->getWidth(layer); }
    std::uint32_t getWidth() { return native_->getWidth(0); }
    std::uint32_t getHeight(std::uint32_t layer) { return native_->getHeight(layer); }
    std::uint32_t getHeight() { return native_->getHeight(0); }
    float getInvWidth() { return native_->getInvWidth(); }
    float getInvHeight() { return native_->getInvHeight(); }
    const char* getName() { return native_->getName(); }
    void setPalette(std::uint32_t layer, std::uint32_t entryCount, const std::uint32_t* entries)
    {
        native_->setPalette(layer, entryCount, entries);
    }
    void setPalette(std::uint32_t entryCount, const std::uint32_t* entries) { native_->setPalette(0, entryCount, entries); }
    bool isLayerValid(std::uint32_t layer, bool flag) { return native_->isLayerValid(layer, flag); }
    bool isLayerValid(bool flag) { return native_->isLayerValid(0, flag); }
    void* lockPalette(std::uint32_t layer) { return native_->lockPalette(layer); }
    void* lockPalette() { return native_->lockPalette(0); }
    void unlockPalette(std::uint32_t layer) { native_->unlockPalette(layer); }
    void unlockPalette() { native_->unlockPalette(0); }
    void setMinFilter(std::uint32_t layer, std::int32_t code) { native_->setMinFilter(layer, code); }
    void setMinFilter(std::int32_t code) { native_->setMinFilter(0, code); }
    void setMagFilter(std::uint32_t layer, std::int32_t code) { native_->setMagFilter(layer, code); }
    void setMagFilter(std::int32_t code) { native_->setMagFilter(0, code); }
    void setMipFilter(std::uint32_t layer, std::int32_t mipmap) { native_->setMipFilter(layer, mipmap); }
    void setMipFilter(std::int32_t mipmap) { native_->setMipFilter(0, mipmap); }
    void setWrapS(std::uint32_t layer, std::int32_t code) { native_->setWrapS(layer, code); }
    void setWrapS(std::int32_t code) { native_->setWrapS(0, code); }
    void setWrapT(std::uint32_t layer, std::int32_t code) { native_->setWrapT(layer, code); }
    void setWrapT(std::int32_t code) { native_->setWrapT(0, code); }
    std::uint32_t getLayerCount() { return native_->getLayerCount(); }
};

// Factories; each returns null on any failure after destroying what it made.
CSurface* createColorSurface(SurfaceDesc* desc);
CSurface* createDepthSurface(SurfaceDesc* desc);
void destroySurface(CSurface** surface);

// The texture goes onto the global texture list; the first descriptor's kind
// is set to colour (0) or depth (1). Row lengths are written back.
CTexture* createColorTexture(const char* name, TextureLayerDesc* layers, std::uint32_t count);
CTexture* createDepthTexture(const char* name, TextureLayerDesc* layer);
void releaseTexture(CTexture** texture);

// Every live texture made by the two texture factories, oldest first.
LinkedList<CTexture>& textureGetList();

// Bytes a layer of this format and size stages (0 for an unknown format).
std::uint32_t surfaceStagingSize(std::uint32_t format, std::uint32_t width, std::uint32_t height);
