#include "SystemLayer/window/WndGraphics.h"

namespace {

// Until the primitive layer's drawing and texture pool exist, the window
// system draws nothing and gets no textures.
class PrimitiveLayerGraphics final : public WndGraphics {
public:
    void setScreenSpace(float, float) override {}
    void setPrimShader(std::int32_t) override {}
    void setCullMode(std::int32_t) override {}
    void setDepthMode(std::int32_t, bool) override {}
    void drawPrim(std::int32_t, const WndVertex*, std::int32_t, GptTexture*) override {}
    GptTexture* createTexture(const char*, std::uint32_t, std::uint32_t) override { return nullptr; }
    GptTexture* loadTexture(std::int32_t, const char*) override { return nullptr; }
    void releaseTexture(GptTexture*) override {}
    bool textureReady(const GptTexture*) override { return false; }
    void textureSize(const GptTexture*, std::uint32_t* width, std::uint32_t* height) override
    {
        *width = 0;
        *height = 0;
    }
    void prepareGlyphPage(GptTexture*) override {}
    std::uint8_t* lockTexture(GptTexture*) override { return nullptr; }
    void unlockTexture(GptTexture*) override {}
};

PrimitiveLayerGraphics g_primitiveLayer;
WndGraphics* g_graphics = &g_primitiveLayer;

} // namespace

WndGraphics& wndGraphics() { return *g_graphics; }

WndGraphics* wndSetGraphics(WndGraphics* graphics)
{
    WndGraphics* previous = g_graphics;
    g_graphics = graphics != nullptr ? graphics : &g_primitiveLayer;
    return previous;
}
