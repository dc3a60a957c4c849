// The process-wide model parameters: defaults, setters before and after the
// record exists, and the fog scale.
#include "SystemLayer/graphics/Ism2SceneParams.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The record is process-wide, so it is destroyed on both sides of a test: none is inherited and
// none is left behind, even when an ASSERT returns early. The constructor also runs when no record
// exists, so destroying nothing has to be harmless.
struct GlobalParameterScope {
    GlobalParameterScope() { ism2DestroyGlobalParameter(); }
    ~GlobalParameterScope() { ism2DestroyGlobalParameter(); }
};

TEST(Ism2GlobalParameter, SettersAreIgnoredUntilTheRecordExistsWhichStartsAtItsDefaults)
{
    GlobalParameterScope scope;
    // These values are dropped, not kept for later: once the record is made, y reads 10, not 6.
    ism2SetLightPosition(5, 6, 7);
    ism2SetFogRange(1, 2);
    // Marker values: without a record the getter must leave the caller's array untouched.
    float xyz[3] = {-1, -1, -1};
    ism2GetLightPosition(xyz);
    EXPECT_EQ(xyz[0], -1.0f);
    EXPECT_EQ(ism2GetGlobalParameter(), nullptr);

    ASSERT_TRUE(ism2CreateGlobalParameter());
    const Ism2RuntimeGlobalParameter* params = ism2GetGlobalParameter();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->fogNear, 0.0f);
    EXPECT_EQ(params->fogFar, 0.0f);
    ism2GetLightPosition(xyz);
    EXPECT_EQ(xyz[1], 10.0f);
    ism2GetLightDirection(xyz);
    EXPECT_EQ(xyz[1], -1.0f);
    float rgba[4] = {};
    ism2GetLightColor(rgba);
    for (float c : rgba)
        EXPECT_EQ(c, 1.0f);
    for (float c : params->ambientColor)
        EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(params->shadowMap, nullptr);

    ism2SetLightPosition(5, 6, 7);
    ism2SetLightColor(0.5f, 0.25f, 0.125f, 1);
    ism2SetFogRange(3, 9);
    ism2GetLightPosition(xyz);
    EXPECT_EQ(xyz[2], 7.0f);
    ism2GetLightColor(rgba);
    EXPECT_EQ(rgba[2], 0.125f);
    // Read through the pointer fetched before the setters ran, so they write into that same
    // record.
    EXPECT_EQ(params->fogNear, 3.0f);
    EXPECT_EQ(params->fogFar, 9.0f);

    // Making it again keeps what was set.
    ASSERT_TRUE(ism2CreateGlobalParameter());
    ism2GetLightPosition(xyz);
    EXPECT_EQ(xyz[0], 5.0f);
}

TEST(Ism2GlobalParameter, FogScaleIsFiniteForEveryRange)
{
    struct Case {
        float nearZ, farZ, scale;
    };
    // The scale is far / (far - near): 15 / 10 = 1.5. When far does not exceed near it is 0; for 9
    // and 3 the formula would give -0.5.
    const Case cases[] = {
        {5, 15, 1.5f},
        {0, 10, 1.0f},
        {0, 0, 0.0f}, // the default range: no fog, not a division by zero
        {7, 7, 0.0f},
        {9, 3, 0.0f},
    };
    for (const Case& c : cases) {
        const float scale = ism2FogScale(c.nearZ, c.farZ);
        EXPECT_TRUE(std::isfinite(scale));
        EXPECT_FLOAT_EQ(scale, c.scale) << c.nearZ << " " << c.farZ;
    }
}

} // namespace
