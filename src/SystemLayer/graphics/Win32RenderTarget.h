// OpenGL form of a render target (device layer only).
#pragma once

#include "SystemLayer/graphics/RenderTarget.h"

// Holds a render target as OpenGL framebuffers with the textures attached to them. A main
// framebuffer goes with the colour and depth textures that callers may sample, and a second one
// has its own textures for multisampled drawing. bind selects the surfaces to draw to, and resolve
// belongs after drawing, before the single-sample textures are read.
class IWin32RenderTarget final : public IRenderTarget {
public:
    IWin32RenderTarget() = default;
    ~IWin32RenderTarget() override = default;

    bool initialize(const RenderTargetDesc* desc) override;
    void finalize() override;
    CSurface* getColorSurface() override;
    CSurface* getDepthSurface() override;
    CTexture* getColorTexture() override { return colorTexture_; }
    CTexture* getDepthTexture() override { return depthTexture_; }
    bool bind(CSurface* color, CSurface* depth) override;
    void resolve() override;
    std::uint32_t getWidth() override { return width_; }
    std::uint32_t getHeight() override { return height_; }

    std::uint32_t mainFramebuffer() const { return mainFramebuffer_; }
    std::uint32_t multisampleFramebuffer() const { return multisampleFramebuffer_; }

private:
    // In OpenGL, framebuffer 0 is the default one, so 0 here means none has been made.
    std::uint32_t mainFramebuffer_ = 0;
    std::uint32_t multisampleFramebuffer_ = 0;
    CTexture* colorTexture_ = nullptr;
    CTexture* depthTexture_ = nullptr;
    CTexture* multisampleColorTexture_ = nullptr;
    CTexture* multisampleDepthTexture_ = nullptr;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t sampleCount_ = 0;
};
