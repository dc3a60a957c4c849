// Render targets: an off-screen drawing destination made of a framebuffer
// with a colour texture and a depth-stencil texture, optionally backed by a
// multisampled framebuffer that is resolved into the first by a blit.
//
// Unlike the other wrappers, CRenderTargetBase is itself an IRenderTarget, so
// a CRenderTarget can be passed wherever an IRenderTarget is expected.
#pragma once

#include <cstdint>

class CSurface;
class CTexture;

struct RenderTargetDesc {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t colorFormat; // pixel format code; 0: no colour texture
    std::uint32_t sampleCount; // 0: no multisampling (else the surfaces' sample code)
    std::uint32_t depthFormat; // depth format code; 0: no depth texture
};

class IRenderTarget {
public:
    virtual ~IRenderTarget() = default;
    virtual bool initialize(const RenderTargetDesc* desc) = 0;
    virtual void finalize() = 0;
    virtual CSurface* getColorSurface() = 0;
    virtual CSurface* getDepthSurface() = 0;
    virtual CTexture* getColorTexture() = 0;
    virtual CTexture* getDepthTexture() = 0;
    // Binds for drawing; null surfaces mean the target's own.
    virtual bool bind(CSurface* color, CSurface* depth) = 0;
    // Resolves the multisampled image (if any) and binds framebuffer 0.
    virtual void resolve() = 0;
    virtual std::uint32_t getWidth() = 0;
    virtual std::uint32_t getHeight() = 0;
};

class CRenderTargetBase : public IRenderTarget {
public:
    explicit CRenderTargetBase(IRenderTarget* native) : native_(native) {}
    ~CRenderTargetBase() override = default;
    IRenderTarget* native() const { return native_; }

protected:
    IRenderTarget* native_;
};

class CRenderTarget : public CRenderTargetBase {
public:
    using CRenderTargetBase::CRenderTargetBase;
    bool initialize(const RenderTargetDesc* desc) override { return native_->initialize(desc); }
    void finalize() override { native_->finalize(); }
    CSurface* getColorSurface() override { return native_->getColorSurface(); }
    CSurface* getDepthSurface() override { return native_->getDepthSurface(); }
    CTexture* getColorTexture() override { return native_->getColorTexture(); }
    CTexture* getDepthTexture() override { return native_->getDepthTexture(); }
    bool bind(CSurface* color, CSurface* depth) override { return native_->bind(color, depth); }
    void resolve() override { native_->resolve(); }
    std::uint32_t getWidth() override { return native_->getWidth(); }
    std::uint32_t getHeight() override { return native_->getHeight(); }
};

// Null when any step fails (everything made is released again).
CRenderTarget* createRenderTarget(const RenderTargetDesc* desc);
// Releases the target and clears the caller's pointer; nothing for null.
void releaseRenderTarget(CRenderTarget** target);
