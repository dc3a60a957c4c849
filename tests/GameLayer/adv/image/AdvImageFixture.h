// The event scene's pictures drawn on the graphics device: a 192 × 108
// target and the MA library's shader sets, made for each test.
#pragma once

#include "GptTestFixture.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"

class AdvImageTest : public GptTest {
protected:
    AdvImageTest() : GptTest(192, 108) {}

    void SetUp() override
    {
        GptTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(maCreateShaderSets(), 1);
    }
    void TearDown() override
    {
        maReleaseShaderSets();
        GptTest::TearDown();
    }
};
