// Models drawn through the scene graph and the render environment into a
// 64 × 36 test target unless a test asks for another size: the scene graph,
// the render environment's main and shadow targets and the model runtime's
// global environment are made for each test and released after it; the
// camera stands on the z axis, 5 units out, looking at the origin.
#pragma once

#include <functional>

#include "SceneEnvFixture.h"
#include "SystemLayer/graphics/Ism2Obj.h"

class ModelSceneTest : public SceneEnvTest {
protected:
    ModelSceneTest() = default;
    ModelSceneTest(int width, int height) : SceneEnvTest(width, height) {}

    void SetUp() override
    {
        SceneEnvTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(initializeIsm2GlobalEnvironment(true));
    }
    void TearDown() override
    {
        terminateIsm2GlobalEnvironment();
        SceneEnvTest::TearDown();
    }

    // One frame over a dark blue background drawn in gpt pass 0, behind the
    // models; `draw` records the frame's own drawing before the scene renders.
    testsupport::Image frame(const std::function<void()>& draw = [] {})
    {
        return renderFrame([&] {
            gptSetRenderPass(kGptMode2D, 0);
            gptSetDefaultScreenSpace();
            gptSetPrimShader(kGptBlendMix);
            gptSetDepthMode(0, 0);
            const auto quad = gptQuad(0, 0, 1920, 1080, GptColour{0, 0, 0.3f, 1});
            gptDrawPrim(kGptTriangleFan, quad.data(), 2, nullptr);
            draw();
        });
    }
};
