// Models drawn through the scene graph and the render environment into a
// 64 × 36 test window: the scene graph, the render environment's main and
// shadow targets and the model runtime's global environment are made for
// each test and released after it; the camera stands on the z axis, 5 units
// out, looking at the origin.
#pragma once

#include <functional>

#include "GptTestFixture.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/SceneGraph.h"

class ModelSceneTest : public GptTest {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 36;
    static constexpr float kQuarterPi = 0.7853982f;

    ModelSceneTest() : GptTest(kWidth, kHeight) {}

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(sceneGraphCreate());
        const RenderTargetDesc main{kWidth, kHeight, 6, 2, 65538};
        const RenderTargetDesc shadow{1024, 1024, 0, 0, 0};
        ASSERT_TRUE(renderEnvCreate(&main, &shadow));
        ASSERT_TRUE(initializeIsm2GlobalEnvironment(true));
        gptSetCameraOrbit(0, 0, 0, 0, 0, 0, 5, kQuarterPi);
    }
    void TearDown() override
    {
        terminateIsm2GlobalEnvironment();
        renderEnvRelease();
        sceneGraphRelease();
        GptTest::TearDown();
    }

    // One frame over a dark blue background drawn in gpt pass 0, behind the
    // models; `draw` records the frame's own drawing before the scene renders.
    testsupport::Image frame(const std::function<void()>& draw = [] {})
    {
        gptFrameReset();
        gptSetRenderPass(kGptMode2D, 0);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
        gptSetDepthMode(0, 0);
        const auto quad = gptQuad(0, 0, 1920, 1080, GptColour{0, 0, 0.3f, 1});
        gptDrawPrim(kGptTriangleFan, quad.data(), 2, nullptr);
        draw();
        sceneGraphUpdate();
        renderEnvSwap();
        sceneGraphRender();
        gfxEndFrame();
        return testsupport::readBackBuffer(kWidth, kHeight);
    }
};
