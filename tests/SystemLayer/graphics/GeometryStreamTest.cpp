// Vertex and index data on their way to OpenGL: the rings that carry a
// frame's data and wait for the GPU before writing over it, draws that do not
// fit them, indices that start past the first vertex, and static memory
// uploaded once.
#include <GL/glew.h>

#include <cstring>
#include <vector>

#include "GraphicsTestFixture.h"
#include "SystemLayer/graphics/GeometryStream.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"

namespace {

const char* kStreamFolder = "SystemLayer/graphics";

CShaderSet* streamShaderSet(const char* name)
{
    CShaderSet* set = gfxFindShaderSet(name);
    if (set != nullptr)
        set->releaseRef();
    return set;
}

std::vector<std::uint8_t> readBuffer(const GeometryPlace& place, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    glBindBuffer(GL_COPY_READ_BUFFER, place.buffer);
    glGetBufferSubData(GL_COPY_READ_BUFFER, static_cast<GLintptr>(place.offset), static_cast<GLsizeiptr>(size),
                       bytes.data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    return bytes;
}

// The quad of the "flat_quad" image: a colour in each corner.
const FlatVertex kCorners[4] = {
    {-0.5f, -0.5f, 0.5f, {255, 0, 0, 255}},
    {0.5f, -0.5f, 0.5f, {0, 255, 0, 255}},
    {0.5f, 0.5f, 0.5f, {0, 0, 255, 255}},
    {-0.5f, 0.5f, 0.5f, {255, 255, 255, 255}},
};

class GeometryStreamTest : public GraphicsTest {
protected:
    void drawFlat(const void* vertices, const std::uint16_t* indices)
    {
        beginDefaultTarget(0, 0, 0);
        gfxSetCullMode(0);
        gfxSetDepthFunc(7);
        ASSERT_TRUE(gfxBindShaderSet(streamShaderSet("draw2dflat"), 0));
        gfxSetVertexStream(0, vertices);
        gfxDraw(kPrimitiveTriangleFan, kIndex16, indices, 4);
        gfxUnbindShaderSet();
    }
};

} // namespace

TEST_F(GeometryStreamTest, TheRingsWriteForwardAndWaitForTheGpuBeforeWritingOverAFrame)
{
    ASSERT_TRUE(geometryOpen(256, 256));
    geometryResetStats();
    std::vector<std::uint8_t> blocks[5];
    GeometryPlace places[5];
    for (int i = 0; i < 5; ++i) {
        blocks[i].assign(100, static_cast<std::uint8_t>(0x11 * (i + 1)));
        if (i == 2)
            geometryEndFrame(); // the first two blocks are one fenced frame
        ASSERT_TRUE(geometryStream(GeometryRing::Vertices, blocks[i].data(), blocks[i].size(), 16, &places[i])) << i;
        EXPECT_EQ(readBuffer(places[i], 100), blocks[i]) << i;
    }
    // 0 and 112; the third would pass the end and starts the next lap at 0,
    // once the first frame's fence has passed; the fourth takes the place of
    // the second, whose frame is done; the fifth would write over the third,
    // in its own frame, which fences itself to wait.
    const std::uintptr_t offsets[5] = {0, 112, 0, 112, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(places[i].offset, offsets[i]) << i;
    EXPECT_EQ(geometryStats().fenceWaits, 2u);
    EXPECT_EQ(geometryStats().streamedVertexBytes, 500u);

    const std::uint8_t tooLarge[257] = {};
    GeometryPlace place;
    EXPECT_FALSE(geometryStream(GeometryRing::Indices, tooLarge, sizeof tooLarge, 4, &place));
    geometryClose();
    EXPECT_FALSE(geometryStream(GeometryRing::Vertices, blocks[0].data(), 16, 16, &place));
}

TEST_F(GeometryStreamTest, ADrawGoesThroughTheRingsAndOneTooLargeForThemReadsClientMemory)
{
    geometryResetStats();
    drawFlat(kCorners, kQuadFan);
    EXPECT_TRUE(testsupport::matchesExpectedImage(readDefaultTarget(), kStreamFolder, "flat_quad"));
    EXPECT_EQ(geometryStats().streamedVertexBytes, sizeof kCorners);
    EXPECT_EQ(geometryStats().streamedIndexBytes, sizeof kQuadFan);
    EXPECT_EQ(geometryStats().clientDraws, 0u);

    // Rings smaller than the quad's 64 bytes: the same picture from client memory.
    ASSERT_TRUE(geometryOpen(48, 48));
    geometryResetStats();
    drawFlat(kCorners, kQuadFan);
    EXPECT_TRUE(testsupport::matchesExpectedImage(readDefaultTarget(), kStreamFolder, "flat_quad"));
    EXPECT_EQ(geometryStats().streamedVertexBytes, 0u);
    EXPECT_EQ(geometryStats().streamedIndexBytes, sizeof kQuadFan);
    EXPECT_EQ(geometryStats().clientDraws, 1u);
}

TEST_F(GeometryStreamTest, IndicesThatStartPastTheFirstVertexDrawTheVerticesTheyName)
{
    // A grey quad that is never drawn, then the quad of the image.
    FlatVertex vertices[8];
    for (int i = 0; i < 4; ++i) {
        vertices[i] = {-1.0f + (i == 1 || i == 2), -1.0f + (i >= 2), 0.5f, {128, 128, 128, 255}};
        vertices[4 + i] = kCorners[i];
    }
    static const std::uint16_t kSecondQuad[4] = {4, 5, 6, 7};
    geometryResetStats();
    drawFlat(vertices, kSecondQuad);
    EXPECT_TRUE(testsupport::matchesExpectedImage(readDefaultTarget(), kStreamFolder, "flat_quad"));
    // Only the vertices the indices name were copied.
    EXPECT_EQ(geometryStats().streamedVertexBytes, 4 * sizeof(FlatVertex));
}

TEST_F(GeometryStreamTest, StaticMemoryIsUploadedOnceAndDrawnFromItsOwnBuffer)
{
    const GpuMemFunctionTable& memory = gpuMemFunctions();
    GPUMemHandle* vertices = nullptr;
    GPUMemHandle* indices = nullptr;
    ASSERT_TRUE(memory.createHandle(&vertices) && memory.alloc(sizeof kCorners, vertices));
    ASSERT_TRUE(memory.createHandle(&indices) && memory.alloc(sizeof kQuadFan, indices));
    std::memcpy(vertices->data, kCorners, sizeof kCorners);
    std::memcpy(indices->data, kQuadFan, sizeof kQuadFan);
    EXPECT_FALSE(gpuMemSetStatic(nullptr));
    ASSERT_TRUE(gpuMemSetStatic(vertices));
    ASSERT_TRUE(gpuMemSetStatic(indices));

    geometryResetStats();
    drawFlat(vertices->data, static_cast<const std::uint16_t*>(indices->data));
    EXPECT_TRUE(testsupport::matchesExpectedImage(readDefaultTarget(), kStreamFolder, "flat_quad"));
    // Written after its upload: the GPU keeps drawing what was uploaded.
    auto* written = static_cast<FlatVertex*>(vertices->data);
    for (int i = 0; i < 4; ++i)
        written[i].rgba[0] = written[i].rgba[1] = written[i].rgba[2] = 0;
    drawFlat(vertices->data, static_cast<const std::uint16_t*>(indices->data));
    EXPECT_TRUE(testsupport::matchesExpectedImage(readDefaultTarget(), kStreamFolder, "flat_quad"));
    EXPECT_EQ(geometryStats().staticUploads, 2u);
    EXPECT_EQ(geometryStats().staticDraws, 4u);
    EXPECT_EQ(geometryStats().streamedVertexBytes + geometryStats().streamedIndexBytes, 0u);

    // A freed record is forgotten.
    const void* address = vertices->data;
    GeometryPlace place;
    EXPECT_TRUE(geometryFindStatic(address, &place));
    memory.free(vertices);
    memory.destroyHandle(&vertices);
    EXPECT_FALSE(geometryFindStatic(address, &place));
    memory.free(indices);
    memory.destroyHandle(&indices);
    geometryEndFrame();
}
