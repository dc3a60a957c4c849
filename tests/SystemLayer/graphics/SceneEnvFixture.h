// The scene graph and the render environment over a 64 × 36 test target
// (1920 × 1080 at 30 units a pixel) unless a test asks for another size,
// made for each test and released after it; the camera stands on the z axis,
// 5 units out, looking at the origin. `renderFrame` runs the renderer's part
// of the frame loop and reads the picture it presents.
#pragma once

#include <functional>

#include "GptTestFixture.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"

class SceneEnvTest : public GptTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;
    static constexpr float kQuarterPi = 0.7853982f;

    SceneEnvTest() : GptTest(kWidth, kHeight) {}
    SceneEnvTest(int width, int height) : GptTest(width, height) {}

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(sceneGraphCreate());
        const RenderTargetDesc main{static_cast<std::uint32_t>(targetWidth_), static_cast<std::uint32_t>(targetHeight_),
                                    6, 2, 65538};
        ASSERT_TRUE(renderEnvCreate(&main, &shadowDesc_));
        gptSetCameraOrbit(0, 0, 0, 0, 0, 0, 5, kQuarterPi);
    }
    void TearDown() override
    {
        renderEnvRelease();
        sceneGraphRelease();
        GptTest::TearDown();
    }

    // One frame: begin-frame, the recording, the scene graph's two passes
    // around the swap, the end of frame (whose present hook begins the next
    // gpt frame); the presented target, top row first (the window may be
    // smaller than the target).
    testsupport::Image renderFrame(const std::function<void()>& record)
    {
        gptFrameReset();
        if (record)
            record();
        sceneGraphUpdate();
        renderEnvSwap();
        sceneGraphRender();
        gfxEndFrame();
        return readDefaultTarget();
    }

    RenderTargetDesc shadowDesc_{1024, 1024, 0, 0, 0}; // as start-up gives it
};
