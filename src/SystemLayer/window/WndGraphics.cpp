/*
 * Passes the window system's states, draws and texture requests on to the gpt functions, through
 * one object that wndGraphics() hands out from a file-level pointer. The methods that reach into a
 * texture's low part first ask whether it is drawable, so a texture still loading has size 0 x 0,
 * locks as null and ignores the other requests. wndSetGraphics swaps the pointer without taking
 * ownership: the caller keeps an installed object alive until another one replaces it.
 */
#include "SystemLayer/window/WndGraphics.h"

#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Texture.h"

namespace {

// The primitive layer: the window pass's draws become gpt primitives and
// every texture is a record of the gpt texture pool.
class PrimitiveLayerGraphics final : public WndGraphics {
public:
    void setScreenSpace(float width, float height) override { gptSetScreenSpace(width, height); }
    void setWorldMatrix(const float* matrix) override { gptSetWorldMatrix(matrix); }
    void setPrimShader(std::int32_t variant) override { gptSetPrimShader(variant); }
    void setCullMode(std::int32_t index) override { gptSetCullMode(index); }
    void setDepthMode(std::int32_t function, bool write) override { gptSetDepthMode(function, write ? 1 : 0); }
    void drawPrim(std::int32_t kind, const WndVertex* vertices, std::int32_t count, GptTexture* texture) override
    {
        gptDrawPrim(kind, vertices, count, texture);
    }
    GptTexture* createTexture(const char* name, std::uint32_t width, std::uint32_t height) override
    {
        return gptCreateTexture(name, width, height);
    }
    GptTexture* loadTexture(std::int32_t archiveId, const char* path) override
    {
        return gptCreateTextureLoadTidNormal(archiveId, path, nullptr, 2, 0);
    }
    void releaseTexture(GptTexture* texture) override { gptReleaseTexture(texture); }
    bool textureReady(const GptTexture* texture) override { return gptTextureIsDrawable(texture); }
    bool textureFailed(const GptTexture* texture) override { return gptTextureIsFailed(texture); }
    void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) override
    {
        bool known = gptTextureIsDrawable(texture);
        *width = known ? texture->low.width : 0;
        *height = known ? texture->low.height : 0;
    }
    void prepareGlyphPage(GptTexture* texture) override
    {
        // Nothing is remembered for a page that is not drawable yet, so the call has to come again
        // once the texture is ready.
        if (!gptTextureIsDrawable(texture))
            return;
        gptSetTextureWrap(&texture->low, 1, 1);
        gptSetTextureFilter(&texture->low, 1, 1);
        // A page is locked again and again and gets only its new cells each
        // time: its staging pixels must outlive every upload.
        if (CSurface* surface = texture->low.texture->getLayerSurface())
            surface->setDeleteStagingAfterUpload(false);
    }
    std::uint8_t* lockTexture(GptTexture* texture) override
    {
        if (!gptTextureIsDrawable(texture))
            return nullptr;
        // Locked for reading as well as writing, since a page is filled a few cells at a time
        // around what it already holds.
        return static_cast<std::uint8_t*>(texture->low.texture->lockLayer(0, kLockReadWrite));
    }
    void unlockTexture(GptTexture* texture) override
    {
        if (gptTextureIsDrawable(texture))
            texture->low.texture->unlockLayer(0);
    }
    // The pool's empty textures are of the device's format 5.
    bool texturesAreBgra() override { return true; }
};

PrimitiveLayerGraphics g_primitiveLayer;
WndGraphics* g_graphics = &g_primitiveLayer;

} // namespace

WndGraphics& wndGraphics() { return *g_graphics; }

WndGraphics* wndSetGraphics(WndGraphics* graphics)
{
    WndGraphics* previous = g_graphics;
    // Null falls back to the built-in layer, which keeps the pointer valid for wndGraphics() to
    // dereference unchecked. Passing the returned pointer back in undoes an installation.
    g_graphics = graphics != nullptr ? graphics : &g_primitiveLayer;
    return previous;
}
