// The renderer's share of a model test: an OpenGL context with the embedded
// shader sources, GPU memory, the texture pool and the model runtime, made
// for each test and ended after it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "Platform/Resources.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/Shader.h"
#include "support/image/ImageTest.h"

namespace testsupport {

inline int modelTestShaderSource(std::uint32_t id, const void** data, std::uint32_t* size)
{
    return platform::findResource("SHADER", id, data, size) ? 0 : -1;
}

class ModelRendererSetup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(openGlWindow());
        gfxSetShaderSourceHook(modelTestShaderSource);
        ASSERT_TRUE(createGpuMemManager());
        ASSERT_TRUE(gptTexturePoolInit(512));
        ASSERT_TRUE(initializeIsm2GlobalEnvironment(true));
    }
    void TearDown() override
    {
        terminateIsm2GlobalEnvironment();
        gptTexturePoolTerm();
    }
};

} // namespace testsupport
