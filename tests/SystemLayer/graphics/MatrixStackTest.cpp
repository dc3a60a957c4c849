/*
 * Checks the matrix stack against matrices written out by hand, using row vectors and flat arrays
 * of four rows. The fixture creates the process-wide stack for each test and checks on release
 * that nothing remains. Tests change the top entry or the view and projection, then read results
 * back by slot. Combined slots such as model-view-projection are read after updateDerived(), which
 * computes them from the current matrices.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/MatrixStack.h"

namespace {

using Matrix = std::array<float, 16>;

Matrix identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

Matrix translation(float x, float y, float z)
{
    Matrix m = identity();
    // With row vectors the translation sits in the last row, elements 12 to 14.
    m[12] = x;
    m[13] = y;
    m[14] = z;
    return m;
}

// v · M for a row vector.
std::array<float, 4> transform(const std::array<float, 4>& v, const Matrix& m)
{
    std::array<float, 4> out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            out[c] += v[r] * m[r * 4 + c];
    return out;
}

void expectNear(const Matrix& actual, const Matrix& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

class MatrixStackTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(createMatrixStack()); stack = matrixGetStack(); }
    void TearDown() override
    {
        // The stack pointer dangles from here on; the next test has a fixture object of its own.
        releaseMatrixStack();
        EXPECT_EQ(matrixGetStack(), nullptr);
        EXPECT_EQ(deviceObjectCount(DeviceObjectKind::MatrixStack), 0);
    }
    Matrix get(std::uint32_t slot)
    {
        Matrix m{};
        EXPECT_TRUE(stack->getMatrix(slot, m.data()));
        return m;
    }
    Matrix top()
    {
        Matrix m{};
        EXPECT_TRUE(stack->getTop(m.data()));
        return m;
    }
    CMatrixStack* stack = nullptr;
};

} // namespace

TEST_F(MatrixStackTest, StartsAsIdentityEverywhere)
{
    for (std::uint32_t slot = 0; slot < kMatrixSlotCount; ++slot)
        expectNear(get(slot), identity());
    expectNear(top(), identity());
    Matrix out{};
    EXPECT_FALSE(stack->getMatrix(128, out.data()));
    EXPECT_FALSE(stack->getMatrix(0, nullptr));
    EXPECT_FALSE(stack->getTop(nullptr));
}

TEST_F(MatrixStackTest, PushCopiesTheTopAndPopReturnsToIt)
{
    const Matrix t = translation(1, 2, 3);
    stack->push();
    stack->multiplyMatrix(t.data());
    stack->push();
    expectNear(top(), t);
    stack->multiplyMatrix(translation(10, 0, 0).data());
    // pop() returns the new depth: two pushes made it 2, so the first pop gives 1. The
    // multiplication by 10 touched only the entry being dropped.
    EXPECT_EQ(stack->pop(), 1);
    expectNear(top(), t);
    EXPECT_EQ(stack->pop(), 0);
    expectNear(top(), identity());
    EXPECT_EQ(stack->pop(), 0); // pop at depth 0 stays at 0
}

TEST_F(MatrixStackTest, MultiplyAppliesTheNewMatrixFirst)
{
    Matrix scale = identity();
    scale[0] = 2;
    stack->loadMatrix(translation(5, 0, 0).data());
    stack->multiplyMatrix(scale.data()); // current = S · T: scale, then translate
    // x = 1 is scaled to 2, then moved to 7. The opposite order would give (1 + 5) * 2 = 12.
    const auto p = transform({1, 0, 0, 1}, top());
    EXPECT_FLOAT_EQ(p[0], 7.0f);
}

TEST_F(MatrixStackTest, PushOnAFullStackIsRefusedAndLeavesTheFixedSlotsAlone)
{
    const Matrix marker = translation(9, 9, 9);
    stack->setLightViewProjection(marker.data());
    // Depth starts at 0, so 63 pushes reach the last of the 64 entries.
    for (int i = 0; i < 63; ++i)
        stack->push();
    stack->loadMatrix(translation(1, 0, 0).data());
    stack->push(); // depth 63: no entry 64 to copy into
    expectNear(top(), translation(1, 0, 0));
    expectNear(get(kMatrixLightViewProjection), marker);
    // 62 shows that the refused push did not raise the depth.
    EXPECT_EQ(stack->pop(), 62);
}

TEST_F(MatrixStackTest, LoadsAndRangeChecks)
{
    EXPECT_FALSE(stack->loadMatrix(nullptr));
    // The index counts from the start of the model stack, whatever the current depth; 63 is the
    // last entry.
    EXPECT_TRUE(stack->loadMatrixAt(63, translation(1, 1, 1).data()));
    EXPECT_FALSE(stack->loadMatrixAt(64, translation(1, 1, 1).data()));
    EXPECT_FALSE(stack->loadMatrixAt(0, nullptr));
    expectNear(get(kMatrixModelStack + 63), translation(1, 1, 1));
    stack->loadMatrix(translation(4, 4, 4).data());
    stack->loadIdentity();
    expectNear(top(), identity());
}

TEST_F(MatrixStackTest, OrthographicProjectionDerivesIntoViewProjectionAndModelViewProjection)
{
    stack->orthographic(-960, 960, -540, 540, -1, 1);
    stack->updateDerived();
    const Matrix projection = get(kMatrixProjection);
    EXPECT_FLOAT_EQ(projection[0], 2.0f / 1920.0f);
    EXPECT_FLOAT_EQ(projection[5], 2.0f / 1080.0f);
    // Depth from -1 to 1 gives -2 / (1 - -1) = -1.
    EXPECT_FLOAT_EQ(projection[10], -1.0f);
    // View and model are still identity, so both products equal the projection.
    expectNear(get(kMatrixViewProjection), projection);
    expectNear(get(kMatrixModelViewProjection), projection);
    expectNear(get(kMatrixModelView), identity());
}

TEST_F(MatrixStackTest, DerivedMatricesComposeModelThenViewThenProjection)
{
    stack->lookAt(0, 0, 10, 0, 0, 0, 0, 1, 0);
    // acos(-1) / 2 is a 90 degree field of view, with the near plane at 1 and the far plane at
    // 100.
    stack->perspective(std::acos(-1.0f) / 2, 1.0f, 1.0f, 100.0f);
    stack->loadMatrix(translation(0, 0, 5).data());
    stack->updateDerived();
    // The model moves the origin to z 5, the camera at z 10 sees it 5 ahead.
    const auto eyeSpace = transform({0, 0, 0, 1}, get(kMatrixModelView));
    EXPECT_NEAR(eyeSpace[2], -5.0f, 1e-5f);
    const auto clip = transform({0, 0, 0, 1}, get(kMatrixModelViewProjection));
    // Clip w is the distance ahead of the camera, the negated eye-space z.
    EXPECT_NEAR(clip[3], 5.0f, 1e-5f);
    // Depth after the divide is (f + n) / (f - n) - 2fn / (f - n) / distance, here about 1.020 -
    // 0.404 = 0.616.
    EXPECT_NEAR(clip[2] / clip[3], (101.0f / 99.0f) - 200.0f / 99.0f / 5.0f, 1e-5f);
    // The inverse leads back to the model's origin, but only after dividing by w.
    const auto back = transform(clip, get(kMatrixModelViewProjectionInverse));
    EXPECT_NEAR(back[0] / back[3], 0.0f, 1e-5f);
    EXPECT_NEAR(back[2] / back[3], 0.0f, 1e-4f);
    expectNear(get(kMatrixModelInverse), translation(0, 0, -5));
}
