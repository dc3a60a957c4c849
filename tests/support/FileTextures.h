// Graphics for drawing tests and benchmarks: everything goes to the
// graphics installed before, except that a load of a listed file answers
// the test's texture for it (a file not listed loads nothing), and the
// release of a listed texture is left to the test. Installed while it lives.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "SystemLayer/window/WndGraphics.h"

namespace testsupport {

class FileTextures final : public WndGraphics {
public:
    FileTextures() : base_(wndGraphics()) { wndSetGraphics(this); }
    ~FileTextures() override { wndSetGraphics(&base_); }
    FileTextures(const FileTextures&) = delete;
    FileTextures& operator=(const FileTextures&) = delete;

    // The texture a load of the path answers.
    std::map<std::string, GptTexture*> files;

    GptTexture* loadTexture(std::int32_t, const char* path) override
    {
        const auto found = files.find(path != nullptr ? path : "");
        return found != files.end() ? found->second : nullptr;
    }
    void releaseTexture(GptTexture* texture) override
    {
        for (const auto& file : files)
            if (file.second == texture)
                return;
        base_.releaseTexture(texture);
    }

    void setScreenSpace(float width, float height) override { base_.setScreenSpace(width, height); }
    void setWorldMatrix(const float* matrix) override { base_.setWorldMatrix(matrix); }
    void setPrimShader(std::int32_t variant) override { base_.setPrimShader(variant); }
    void setCullMode(std::int32_t index) override { base_.setCullMode(index); }
    void setDepthMode(std::int32_t function, bool write) override { base_.setDepthMode(function, write); }
    void drawPrim(std::int32_t kind, const WndVertex* vertices, std::int32_t count, GptTexture* texture) override
    {
        base_.drawPrim(kind, vertices, count, texture);
    }
    GptTexture* createTexture(const char* name, std::uint32_t width, std::uint32_t height) override
    {
        return base_.createTexture(name, width, height);
    }
    bool textureReady(const GptTexture* texture) override { return base_.textureReady(texture); }
    bool textureFailed(const GptTexture* texture) override { return base_.textureFailed(texture); }
    void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) override
    {
        base_.textureSize(texture, width, height);
    }
    void prepareGlyphPage(GptTexture* texture) override { base_.prepareGlyphPage(texture); }
    std::uint8_t* lockTexture(GptTexture* texture) override { return base_.lockTexture(texture); }
    void unlockTexture(GptTexture* texture) override { base_.unlockTexture(texture); }
    bool texturesAreBgra() override { return base_.texturesAreBgra(); }

private:
    WndGraphics& base_;
};

} // namespace testsupport
