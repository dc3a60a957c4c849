// What the window system needs of the 2D primitive layer: the window draw
// pass's states, quads, lines and textured quads in screen space, and the
// textures of skins, icons and glyph pages. Everything the system draws or
// creates goes through the one installed WndGraphics; by default that is the
// primitive layer itself, and tests install one that records.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/Gpt.h"

// One vertex as the primitive layer takes it (40 bytes): position, a fourth
// coordinate of 1, colour as floats 0-1, normalised texture coordinates.
using WndVertex = GptVertex;

// Everything the window system draws is a quad: a fan of 4 vertices, count 2.
constexpr std::int32_t kWndPrimQuad = kGptTriangleFan;

class WndGraphics {
public:
    virtual ~WndGraphics() = default;

    // Draw state of the window pass.
    virtual void setScreenSpace(float width, float height) = 0;
    // The world matrix of the next draws in the 1920 x 1080 screen space.
    virtual void setWorldMatrix(const float* matrix) = 0;
    virtual void setPrimShader(std::int32_t variant) = 0;
    virtual void setCullMode(std::int32_t index) = 0;
    virtual void setDepthMode(std::int32_t function, bool write) = 0;
    virtual void drawPrim(std::int32_t kind, const WndVertex* vertices, std::int32_t count, GptTexture* texture) = 0;

    // An empty 32-bit RGBA texture of the size, or null.
    virtual GptTexture* createTexture(const char* name, std::uint32_t width, std::uint32_t height) = 0;
    // A TID texture loading from an archive at normal priority, or null.
    virtual GptTexture* loadTexture(std::int32_t archiveId, const char* path) = 0;
    virtual void releaseTexture(GptTexture* texture) = 0;
    // True once the texture can be drawn.
    virtual bool textureReady(const GptTexture* texture) = 0;
    // True once its load has ended without a texture (a bad file, no device
    // texture): it never becomes ready.
    virtual bool textureFailed(const GptTexture*) { return false; }
    // Its size in texels (0, 0 while unknown).
    virtual void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) = 0;
    // A glyph page's sampling: clamped at the edges, linear filtering, and
    // its surface prepared for writing.
    virtual void prepareGlyphPage(GptTexture* texture) = 0;
    // Layer 0 locked for writing: width x height pixels of four bytes; null
    // when it cannot be locked. Unlocking uploads what was written.
    virtual std::uint8_t* lockTexture(GptTexture* texture) = 0;
    virtual void unlockTexture(GptTexture* texture) = 0;
    // True when the bytes of a locked empty texture are B, G, R, A (else R, G, B, A).
    virtual bool texturesAreBgra() = 0;
};

// The installed graphics.
WndGraphics& wndGraphics();
// Installs graphics (null: the primitive layer); returns the previous ones.
WndGraphics* wndSetGraphics(WndGraphics* graphics);
