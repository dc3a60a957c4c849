// The gpt drawing layer over a graphics device with a 128 × 72 default
// target (the 1920 × 1080 screen at 15 units a pixel) unless a test asks for
// another size: the context and the texture pool are made for each test and
// destroyed after it.
#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <vector>

#include "GraphicsTestFixture.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptInternal.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "support/PoolTexture.h"

struct GptColour {
    float r, g, b, a;
};
constexpr GptColour kWhite{1, 1, 1, 1};

inline GptVertex gptVertex(float x, float y, float z, GptColour c = kWhite, float u = 0, float v = 0)
{
    return {x, y, z, 1.0f, c.r, c.g, c.b, c.a, u, v};
}

// A quad from (x0, y0) to (x1, y1), corners top-left, top-right,
// bottom-right, bottom-left (a fan), texture coordinates u0..u1, v0..v1.
inline std::array<GptVertex, 4> gptQuad(float x0, float y0, float x1, float y1, GptColour c = kWhite, float u0 = 0,
                                        float v0 = 0, float u1 = 1, float v1 = 1, float z = 0)
{
    return {{gptVertex(x0, y0, z, c, u0, v0), gptVertex(x1, y0, z, c, u1, v0), gptVertex(x1, y1, z, c, u1, v1),
             gptVertex(x0, y1, z, c, u0, v1)}};
}

class GptTest : public GraphicsTest {
protected:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 72;

    GptTest() : GraphicsTest(kWidth, kHeight) {}
    GptTest(int width, int height) : GraphicsTest(width, height) {}

    void SetUp() override
    {
        GraphicsTest::SetUp();
        if (HasFatalFailure())
            return;
        reports().clear();
        previousSink_ = diagSetSink([](const char* text) { reports().emplace_back(text); });
        ASSERT_TRUE(gptInit());
        // A frame boundary: what the creation recorded is gone.
        gptBeginFrame();
        gptFrameReset();
    }
    void TearDown() override
    {
        gptTerm();
        diagSetSink(previousSink_);
        GraphicsTest::TearDown();
    }

    static std::vector<std::string>& reports()
    {
        static std::vector<std::string> texts;
        return texts;
    }
    static bool reported(const std::string& text)
    {
        for (const std::string& report : reports())
            if (report.find(text) != std::string::npos)
                return true;
        return false;
    }

    // The kinds of the commands recorded into a pass this frame.
    static std::vector<GptCommandKind> commandKinds(std::int32_t pass)
    {
        std::vector<GptCommandKind> kinds;
        for (const GptCommand* command = gptPassCommands(pass); command != nullptr; command = command->next)
            kinds.push_back(gptCommandKind(command));
        return kinds;
    }
    // The draw-batch commands of a pass.
    static std::vector<GptDrawPayload> draws(std::int32_t pass)
    {
        std::vector<GptDrawPayload> found;
        for (const GptCommand* command = gptPassCommands(pass); command != nullptr; command = command->next)
            if (gptCommandKind(command) == GptCommandKind::DrawBatch)
                found.push_back(*static_cast<const GptDrawPayload*>(command->payload));
        return found;
    }

    // Flushes the batch, replays the passes into the cleared default target
    // and reads it back.
    testsupport::Image replay(std::initializer_list<std::int32_t> passes, GptColour clear = {0, 0, 0, 1})
    {
        gptFlushState();
        beginDefaultTarget(clear.r, clear.g, clear.b, clear.a);
        for (std::int32_t pass : passes)
            gptRunPass(pass);
        gfxUnbindShaderSet();
        return readDefaultTarget();
    }

    // A 2D pass in the 1920 × 1080 pixel space with blend variant MIX.
    static void begin2D(std::int32_t pass = 3)
    {
        gptSetRenderPass(kGptMode2D, pass);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
    }

    // An empty pool texture filled with these pixels (rgba(), top row first).
    static GptTexture* poolTexture(const char* name, int width, int height, const std::vector<std::uint32_t>& pixels)
    {
        return testsupport::poolTextureOf(name, width, height, pixels);
    }

    // Four quadrants: red, green / blue, white.
    static GptTexture* quadrantTexture(const char* name = "quadrants")
    {
        const std::uint32_t r = rgba(255, 0, 0), g = rgba(0, 255, 0), b = rgba(0, 0, 255), w = rgba(255, 255, 255);
        return poolTexture(name, 4, 4, {r, r, g, g, r, r, g, g, b, b, w, w, b, b, w, w});
    }

    std::uint32_t drawCalls() const { return device()->drawCallsThisFrame(); }

private:
    DiagnosticSink previousSink_ = nullptr;
};
