// The gpt layer's recording, read back from its command lists and memories:
// batching, the state cache, passes, vertex and index writing, clipping, the
// 16-bit index reach and full memories.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "GptTestFixture.h"
#include "SystemLayer/core/math/MgsMath.h"

namespace {

using Kind = GptCommandKind;

// Helpers that draw a standard quad and read back what the gpt layer has written. The vertex and
// index helpers look at the batch still open, so they must be called before a flush closes it.
class GptCommandTest : public GptTest {
protected:
    // Adds a quad 50 units square as a fan of two triangles, four vertices and six indices. It
    // does not flush, so quads drawn under the same state gather in one batch; x only sets them
    // apart.
    static void quad(GptTexture* texture = nullptr, float x = 100)
    {
        const auto q = gptQuad(x, 100, x + 50, 150);
        gptDrawPrim(kGptTriangleFan, q.data(), 2, texture);
    }

    static std::size_t commandCount(std::int32_t pass) { return commandKinds(pass).size(); }

    // The batch's vertices, read in the format of a 24-byte textured vertex.
    struct Textured {
        // Five floats and four bytes make 24 bytes without padding, so the size of this struct is
        // also the step from one vertex to the next.
        float x, y, z, u, v;
        std::uint8_t rgba[4];
    };
    // Copies the bytes out instead of casting the pointer, since the vertex memory holds several
    // formats. It checks neither the index nor the format: the caller must have a textured batch
    // open with more than i vertices.
    static Textured texturedVertex(std::uint32_t i)
    {
        Textured out;
        std::memcpy(&out, gptContext()->batch.vertexStart + i * sizeof(Textured), sizeof out);
        return out;
    }
    // Returns the open batch's indices as they were written, which is counted from the batch's own
    // first vertex.
    static std::vector<std::uint16_t> batchIndices()
    {
        const GptBatch& batch = gptContext()->batch;
        return std::vector<std::uint16_t>(batch.indexStart, batch.indexStart + batch.indexCount);
    }
};

TEST_F(GptCommandTest, OneStateOneDraw)
{
    GptTexture* texture = quadrantTexture();
    begin2D();
    // Three quads that differ only in position.
    for (float x : {100.0f, 200.0f, 300.0f})
        quad(texture, x);
    gptFlush();
    // begin2D sets its state once, and that state comes before the one draw. The blend variant has
    // no command of its own here; it shows in the shader set the draw carries.
    EXPECT_EQ(commandKinds(3),
              (std::vector<Kind>{Kind::DepthFunction, Kind::DepthWrite, Kind::Cull, Kind::ModelMatrix, Kind::DrawBatch}));
    const std::vector<GptDrawPayload> found = draws(3);
    ASSERT_EQ(found.size(), 1u);
    // Three quads of six indices each.
    EXPECT_EQ(found[0].indexCount, 18);
    EXPECT_EQ(found[0].texture, texture);
    EXPECT_EQ(found[0].primitive, kPrimitiveTriangles);
    EXPECT_EQ(found[0].set, gptPrimShaderSet(kGptMode2D, true, kGptBlendMix));
    // Without this, a null set on both sides of the comparison above would pass.
    EXPECT_NE(found[0].set, nullptr);
}

TEST_F(GptCommandTest, EachChangeOfStateSplitsTheBatch)
{
    GptTexture* first = quadrantTexture("first");
    GptTexture* second = quadrantTexture("second");
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const GptVertex line[2] = {gptVertex(0, 0, 0), gptVertex(50, 50, 0)};
    // The change runs between two quads of the same texture, and draws is the number of draw
    // commands expected afterwards.
    struct Case {
        const char* name;
        std::function<void()> change;
        std::size_t draws;
    };
    // One draw means the quads were joined and two that the change split them; three means that
    // the change drew something itself, which cannot join the quad on either side. An identity
    // matrix given to gptSetWorldMatrix splits too, while a repeated gptResetWorldMatrix in the
    // next test does not.
    const Case cases[] = {
        {"nothing", [] {}, 1},
        // A draw of its own between the two quads.
        {"texture", [&] { quad(second); }, 3},
        {"no texture", [] { quad(nullptr); }, 3},
        {"primitive", [&] { gptDrawPrim(kGptLines, line, 1, first); }, 3},
        {"blend variant", [] { gptSetPrimShader(kGptBlendAdd); }, 2},
        {"cull", [] { gptSetCullMode(1); }, 2},
        {"depth function", [] { gptSetDepthMode(4, 0); }, 2},
        {"depth write", [] { gptSetDepthMode(8, 1); }, 2},
        {"world matrix", [&] { gptSetWorldMatrix(identity); }, 2},
        {"screen space", [] { gptSetScreenSpace(960, 540); }, 2},
        {"scissor", [] { gptSetScissor(0, 0, 100, 100); }, 2},
        {"full scissor", [] { gptResetScissor(); }, 2},
        {"cached scissor", [] { gptSetScissorCached(0, 0, 1000, 1000); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new frame for every case empties the command lists; otherwise the draws of the earlier
        // cases would be counted again.
        gptBeginFrame();
        gptFrameReset();
        begin2D();
        quad(first);
        c.change();
        quad(first);
        gptFlush();
        EXPECT_EQ(draws(3).size(), c.draws);
    }

    // A pass change: each pass gets its own draw.
    gptBeginFrame();
    gptFrameReset();
    begin2D(3);
    quad(first);
    // The open quad has to be closed into pass 3 before pass 4 takes over, or it would land in the
    // wrong list.
    begin2D(4);
    quad(first);
    gptFlush();
    EXPECT_EQ(draws(3).size(), 1u);
    EXPECT_EQ(draws(4).size(), 1u);
}

// Each setting is made once, then made again between two quads. The second time must neither
// record a command nor split the batch, which is what keeps callers free to set their state before
// every draw.
TEST_F(GptCommandTest, RepeatedSettingsRecordNothing)
{
    struct Case {
        const char* name;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"cull", [] { gptSetCullMode(1); }},
        {"cull index 3", [] { gptSetCullMode(3); }},
        {"depth mode", [] { gptSetDepthMode(4, 1); }},
        {"blend variant", [] { gptSetPrimShader(kGptBlendSubtract); }},
        {"render pass", [] { gptSetRenderPass(kGptMode2D, 4); }},
        {"identity world", [] { gptResetWorldMatrix(); }},
        {"cached scissor", [] { gptSetScissorCached(10, 20, 300, 400); }},
    };
    // Counts over all passes, because one of the cases moves to pass 4 and a stray command could
    // land in a list the test would not look at.
    auto allCommands = [] {
        std::size_t total = 0;
        for (std::int32_t pass = 0; pass < kGptPassCount; ++pass)
            total += commandCount(pass);
        return total;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gptBeginFrame();
        gptFrameReset();
        begin2D();
        c.set();
        // A batch with no blend variant is dropped, so if the setting has left the variant unset,
        // MIX is chosen here; otherwise there would be no draw to count.
        if (gptContext()->state->blend == -1)
            gptSetPrimShader(kGptBlendMix);
        quad();
        // Taken while the first quad is still in the open batch, so closing that batch later
        // accounts for exactly one more command.
        const std::size_t before = allCommands();
        c.set();
        quad();
        gptFlushState();
        EXPECT_EQ(allCommands(), before + 1) << "only the draw is new";
        // Asks for the current pass rather than pass 3, since the render pass case draws into pass
        // 4.
        const std::vector<GptDrawPayload> found = draws(gptContext()->pass);
        ASSERT_EQ(found.size(), 1u);
        // Two quads of six indices; a split would have left six in each of two draws.
        EXPECT_EQ(found[0].indexCount, 12) << "both quads in one batch";
    }
}

TEST_F(GptCommandTest, BatchesWithoutAPrimitiveSetAreDropped)
{
    // Unset (−1) and CUSTOM (4) have no set; MIX to SUBTRACT do.
    for (std::int32_t variant : {-1, 4, 0, 1, 2, 3}) {
        SCOPED_TRACE(variant);
        gptBeginFrame();
        gptFrameReset();
        // The pass is chosen by hand because begin2D also selects MIX, which would hide the unset
        // case.
        gptSetRenderPass(kGptMode2D, 3);
        gptSetDefaultScreenSpace();
        // For −1 the setter is not called at all, so the variant stays as the pass selection
        // leaves it.
        if (variant != -1)
            gptSetPrimShader(variant);
        quad();
        gptFlush();
        EXPECT_EQ(draws(3).size(), variant >= 0 && variant <= 3 ? 1u : 0u);
    }
}

TEST_F(GptCommandTest, PassesAndModes)
{
    // Drawing before the first pass selection of a frame lands in pass 0.
    gptSetPrimShader(kGptBlendMix);
    // No pass has been chosen yet in this frame, only a blend variant, without which the batch
    // would be dropped.
    quad();
    gptFlushState();
    EXPECT_EQ(draws(0).size(), 1u);
    EXPECT_EQ(gptContext()->pass, 0);

    // A pass of −1 asks for the mode's own default: pass 3 for 2D and pass 2 for 3D.
    gptSetRenderPass(kGptMode2D, -1);
    EXPECT_EQ(gptContext()->pass, 3);
    EXPECT_NE(gptIs2DMode(), 0);
    gptSetRenderPass(kGptMode3D, -1);
    EXPECT_EQ(gptContext()->pass, 2);
    EXPECT_EQ(gptIs2DMode(), 0);
    // A 3D pass writes depth, a 2D one does not; both test always and cull nothing.
    EXPECT_EQ(gptContext()->state->depthWrite, 1);
    // Always is 8 in this layer, while the device's gfxSetDepthFunc takes 7 for it, so the two
    // numberings must not be mixed.
    EXPECT_EQ(gptContext()->state->depthFunction, 8);
    EXPECT_EQ(gptContext()->state->cull, 0);

    gptSetRenderPass(kGptMode2D, 5);
    // A refused pass leaves the one chosen before in place, here the 3D default, and reports it.
    EXPECT_EQ(gptContext()->pass, 2) << "there is no pass 5";
    EXPECT_TRUE(reported("no pass 5"));
}

TEST_F(GptCommandTest, KindsWriteTheirVerticesAndIndices)
{
    // Twelve vertices are more than the largest case reads, which is six.
    std::vector<GptVertex> input;
    for (int i = 0; i < 12; ++i)
        input.push_back(gptVertex(static_cast<float>(i), 0, 0));
    // The count is in primitives, not vertices; vertices is how many of the input the kind should
    // take for it.
    struct Case {
        std::int32_t kind, count;
        std::uint32_t vertices;
        std::vector<std::uint16_t> indices;
        std::int32_t primitive;
    };
    const Case cases[] = {
        {kGptTriangles, 2, 6, {0, 1, 2, 3, 4, 5}, kPrimitiveTriangles},
        {kGptTriangleStrip, 3, 5, {0, 1, 2, 1, 2, 3, 2, 3, 4}, kPrimitiveTriangles},
        {kGptTriangleFan, 2, 4, {0, 1, 2, 0, 2, 3}, kPrimitiveTriangles},
        {kGptLines, 2, 4, {0, 1, 2, 3}, kPrimitiveLines},
        {kGptPointsPlusOne, 3, 4, {0, 1, 2, 3}, kPrimitivePoints},
        {kGptNothing, 3, 0, {}, kPrimitivePoints},
        {kGptPoints, 3, 3, {0, 1, 2}, kPrimitivePoints},
    };
    begin2D();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Closes the batch of the case before. The three triangle kinds share a primitive and
        // would otherwise pile up in one batch, and the counts would add.
        gptFlushState();
        gptDrawPrim(c.kind, input.data(), c.count, nullptr);
        EXPECT_EQ(gptContext()->batch.vertexCount, c.vertices);
        EXPECT_EQ(batchIndices(), c.indices);
        EXPECT_EQ(gptContext()->batch.primitive, c.primitive);
    }
    // Indices count from the batch's first vertex.
    gptFlushState();
    gptDrawPrim(kGptTriangleFan, input.data(), 2, nullptr);
    gptDrawPrim(kGptTriangleFan, input.data(), 2, nullptr);
    // The second fan's 0 1 2 0 2 3 is moved up by the four vertices already in the batch.
    EXPECT_EQ(batchIndices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
}

TEST_F(GptCommandTest, VertexFormats)
{
    GptTexture* texture = quadrantTexture();
    const GptVertex v = gptVertex(10, 20, 0.5f, {1.0f, 0.5f, 0.0f, 0.25f}, 0.25f, 0.75f);
    // 2D textured: x, y, z, u, v; a colour of 1.0 is the byte 254.
    begin2D();
    gptDrawPrim(kGptPoints, &v, 1, texture);
    // The format number tells how to read the bytes: 1 is the 24-byte textured vertex in 2D and 3
    // the same layout in 3D, while 2 is the flat one.
    EXPECT_EQ(gptContext()->batch.format, 1);
    Textured written = texturedVertex(0);
    EXPECT_EQ(written.x, 10.0f);
    EXPECT_EQ(written.z, 0.5f);
    EXPECT_EQ(written.u, 0.25f);
    EXPECT_EQ(written.v, 0.75f);
    // Each channel is multiplied by 254.9 and cut off: 0.5 gives 127.45 and so 127, and 0.25 gives
    // 63.7 and so 63.
    EXPECT_EQ(std::vector<int>(written.rgba, written.rgba + 4), (std::vector<int>{254, 127, 0, 63}));

    // 3D textured stores 1 − v.
    gptSetRenderPass(kGptMode3D, 2);
    // A new pass needs its blend variant chosen again before anything drawn in it is kept.
    gptSetPrimShader(kGptBlendMix);
    gptDrawPrim(kGptPoints, &v, 1, texture);
    EXPECT_EQ(gptContext()->batch.format, 3);
    // The input v of 0.75 is stored as 1 − 0.75.
    EXPECT_EQ(texturedVertex(0).v, 0.25f);

    // Flat: 16 bytes, colour after the position.
    gptDrawPrim(kGptPoints, &v, 1, nullptr);
    EXPECT_EQ(gptContext()->batch.format, 2);
    std::uint8_t flat[16];
    std::memcpy(flat, gptContext()->batch.vertexStart, sizeof flat);
    // Three floats of position fill bytes 0 to 11, so the red byte is at 12.
    EXPECT_EQ(flat[12], 254);
    // The vertex memory's cursor stands just past the last vertex written; with one vertex in the
    // batch, the distance is that vertex's size.
    EXPECT_EQ(gptContext()->writeFrame->vertices.cursor - gptContext()->batch.vertexStart, 16);
}

TEST_F(GptCommandTest, ColourBytesAreTruncatedAndKeptInsideTheByte)
{
    // The float times 254.9, truncated: nothing below 0 (NaN and -0 too),
    // nothing above 255; each channel on its own.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // Values on both sides of the limits: 1.0004 × 254.9 is just over 255 and gives 255, while
    // 0.999 gives 254.6 and so 254. 0.004 gives 1.02 and so 1. The odd values change places
    // between the channels, so a limit missing on one channel shows.
    const struct {
        GptColour colour;
        std::vector<int> bytes;
    } kCases[] = {
        {{0.0f, -0.0f, -0.5f, nan}, {0, 0, 0, 0}},
        {{1.0f, 1.0004f, 1.5f, infinity}, {254, 255, 255, 255}},
        {{0.004f, 0.5f, 0.999f, -infinity}, {1, 127, 254, 0}},
        {{nan, 1.0f, -1.0f, 0.25f}, {0, 254, 0, 63}},
    };
    begin2D();
    for (const auto& c : kCases) {
        const GptVertex v = gptVertex(0, 0, 0, c.colour, 0, 0);
        gptDrawPrim(kGptPoints, &v, 1, nullptr);
        // The state does not change between the cases, so the points gather in one batch and the
        // newest is at its end. Its colour is the last four bytes before the cursor.
        const std::uint8_t* rgba = gptContext()->writeFrame->vertices.cursor - 4;
        EXPECT_EQ(std::vector<int>(rgba, rgba + 4), c.bytes);
    }
}

TEST_F(GptCommandTest, QuadsAreClippedToTheCachedScissor)
{
    GptTexture* texture = quadrantTexture();
    begin2D();
    // The four numbers are edges: left, top, right, bottom. This call also turns on the clipping
    // of fans on the CPU that the rest of the test looks at.
    gptSetScissorCached(100, 100, 500, 500);

    // Wholly outside on each side: nothing written.
    for (const auto& q : {gptQuad(0, 200, 90, 300), gptQuad(510, 200, 600, 300), gptQuad(200, 0, 300, 90),
                          gptQuad(200, 510, 300, 600)}) {
        gptDrawPrim(kGptTriangleFan, q.data(), 2, texture);
        EXPECT_EQ(gptContext()->batch.vertexCount, 0u);
        // Both counts must stay at zero: indices left behind without their vertices would spoil
        // the next quad in the batch.
        EXPECT_EQ(gptContext()->batch.indexCount, 0u);
    }
    // Inside: as given.
    auto inside = gptQuad(200, 200, 300, 300, kWhite, 0.1f, 0.2f, 0.3f, 0.4f);
    gptDrawPrim(kGptTriangleFan, inside.data(), 2, texture);
    EXPECT_EQ(texturedVertex(0).x, 200.0f);
    EXPECT_EQ(texturedVertex(2).v, 0.4f);

    // Half outside on the left: x0 moves to the edge, u halfway to the right's.
    gptFlushState();
    // The quad runs from x 0 to 200 and the edge is at 100, so it loses (100 − 0) / (200 − 0) =
    // half its width and the left u becomes 0.5. The last argument is the z that all four corners
    // must keep.
    auto left = gptQuad(0, 200, 200, 300, {0.5f, 0.5f, 0.5f, 1}, 0.0f, 0.0f, 1.0f, 1.0f, 0.25f);
    gptDrawPrim(kGptTriangleFan, left.data(), 2, texture);
    ASSERT_EQ(gptContext()->batch.vertexCount, 4u);
    EXPECT_EQ(batchIndices(), (std::vector<std::uint16_t>{0, 1, 2, 0, 2, 3}));
    // Corners go round from the top left: top right, bottom right, bottom left. The left pair
    // shares the moved x and u, and v is untouched.
    const float xs[4] = {100, 200, 200, 100}, us[4] = {0.5f, 1, 1, 0.5f}, vs[4] = {0, 0, 1, 1};
    for (std::uint32_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Textured corner = texturedVertex(i);
        EXPECT_FLOAT_EQ(corner.x, xs[i]);
        EXPECT_FLOAT_EQ(corner.u, us[i]);
        EXPECT_FLOAT_EQ(corner.v, vs[i]);
        EXPECT_EQ(corner.z, 0.25f);
        EXPECT_EQ(corner.rgba[0], 127);
    }

    // Over every edge: each pair of coordinates moves by its own fraction.
    gptFlushState();
    // In x the edges 100 and 500 lie at 0.1 and 0.5 of 1000; in y they lie at 1/6 and 5/6 of 600.
    // The texture coordinates run from 0 to 1, so they take the same fractions.
    auto over = gptQuad(0, 0, 1000, 600, kWhite, 0.0f, 0.0f, 1.0f, 1.0f);
    gptDrawPrim(kGptTriangleFan, over.data(), 2, texture);
    const Textured topLeft = texturedVertex(0), bottomRight = texturedVertex(2);
    EXPECT_FLOAT_EQ(topLeft.x, 100);
    EXPECT_FLOAT_EQ(topLeft.y, 100);
    EXPECT_FLOAT_EQ(bottomRight.x, 500);
    EXPECT_FLOAT_EQ(bottomRight.y, 500);
    EXPECT_FLOAT_EQ(topLeft.u, 0.1f);
    EXPECT_FLOAT_EQ(bottomRight.u, 0.5f);
    EXPECT_FLOAT_EQ(topLeft.v, 1.0f / 6.0f);
    EXPECT_FLOAT_EQ(bottomRight.v, 5.0f / 6.0f);

    // Triangles and strips are not clipped; the flag lasts until the frame ends.
    gptFlushState();
    // Reuses the quad that was clipped above. Its x is still 0, which also shows that clipping
    // changed only the written vertices and not the caller's.
    gptDrawPrim(kGptTriangleStrip, left.data(), 2, texture);
    EXPECT_EQ(texturedVertex(0).x, 0.0f);
    gptBeginFrame();
    gptFrameReset();
    begin2D();
    // The same fan as before, now unclipped: the new frame has forgotten the cached scissor.
    gptDrawPrim(kGptTriangleFan, left.data(), 2, texture);
    EXPECT_EQ(texturedVertex(0).x, 0.0f);
}

TEST_F(GptCommandTest, TwoDimensionalWorldMapsPixelsToClipSpace)
{
    // Walks the pass's linked list to its end and keeps the last model matrix, the one in force
    // for a draw recorded next.
    auto modelOfLastCommand = [](std::int32_t pass) {
        const GptCommand* last = nullptr;
        for (const GptCommand* c = gptPassCommands(pass); c != nullptr; c = c->next)
            if (gptCommandKind(c) == Kind::ModelMatrix)
                last = c;
        std::vector<float> model(16);
        if (last == nullptr) {
            // Without a matrix the test is marked as failed and zeros are returned, so the checks
            // that follow do not read through a null pointer.
            ADD_FAILURE() << "no model matrix in pass " << pass;
            return model;
        }
        std::memcpy(model.data(), last->payload, 16 * sizeof(float));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(last->payload) % 16, 0u);
        return model;
    };
    // Transforms the point with z 0 and w 1 and keeps only x and y.
    auto map = [](const std::vector<float>& m, float x, float y) {
        Vec4 out;
        mgsMatrixTransformXYZW(&out, m.data(), x, y, 0, 1);
        return std::vector<float>{out.x, out.y};
    };
    gptSetRenderPass(kGptMode2D, 3);
    gptResetWorldMatrix();
    std::vector<float> model = modelOfLastCommand(3);
    // The top left pixel goes to −1, 1 and the bottom right to 1, −1: y grows downwards in pixels
    // and upwards in clip space.
    EXPECT_EQ(map(model, 0, 0), (std::vector<float>{-1, 1}));
    EXPECT_EQ(map(model, 1920, 1080), (std::vector<float>{1, -1}));

    // With a space of 960 by 540 the same pixel that was the centre before is now the bottom right
    // corner.
    gptSetScreenSpace(960, 540);
    model = modelOfLastCommand(3);
    EXPECT_EQ(map(model, 960, 540), (std::vector<float>{1, -1}));

    // A 2D view turned a quarter about the screen's centre.
    gptSet2DView(0, 0, 3.14159265f / 2, 1, 960, 540);
    // Back to 1920 by 1080, so that 960, 540 is the centre of both the screen and the turn.
    gptSetDefaultScreenSpace();
    model = modelOfLastCommand(3);
    const std::vector<float> centre = map(model, 960, 540), right = map(model, 1060, 540);
    EXPECT_NEAR(centre[0], 0, 1e-5);
    EXPECT_NEAR(right[0], 0, 1e-5);
    // The point 100 pixels to the right ends up 100 pixels below the centre, which is 100 of the
    // 540 in half the height. The turn is made in pixels, before the scaling; made afterwards it
    // would give 100 / 960.
    EXPECT_NEAR(right[1], -100.0f / 540, 1e-5);

    // In 3D the model is the world matrix itself.
    gptSetRenderPass(kGptMode3D, 2);
    // The move by 5, 6, 7 sits in the last four numbers, as the matrices are laid out here.
    const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    gptSetWorldMatrix(moved);
    EXPECT_EQ(modelOfLastCommand(2), std::vector<float>(moved, moved + 16));
}

TEST_F(GptCommandTest, BatchesStayWithinTheReachOfSixteenBitIndices)
{
    begin2D();
    // Sixteen bits can name 65,536 vertices, so 65,537 cannot fit even an empty batch.
    std::vector<GptVertex> points(65537, gptVertex(0, 0, 0));
    gptDrawPrim(kGptPoints, points.data(), 65537, nullptr);
    // The draw is refused as a whole, not cut down to the part that would fit.
    EXPECT_EQ(gptContext()->batch.vertexCount, 0u);
    EXPECT_TRUE(reported("does not fit 16-bit indices"));

    // 65,534 points, then a quad that would cross: the points are drawn first.
    gptDrawPrim(kGptPoints, points.data(), 65534, nullptr);
    // 65,534 + 4 = 65,538 is past the reach, so the open batch is closed and the points start a
    // new one, with indices from 0 again.
    gptDrawPrim(kGptPoints, points.data(), 4, nullptr);
    EXPECT_EQ(gptContext()->batch.vertexCount, 4u);
    EXPECT_EQ(batchIndices(), (std::vector<std::uint16_t>{0, 1, 2, 3}));
    gptFlushState();
    const std::vector<GptDrawPayload> found = draws(3);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].indexCount, 65534);
    EXPECT_EQ(found[1].indexCount, 4);
    // Only the numbering starts again: the second batch's indices follow the first's directly in
    // the index memory.
    EXPECT_EQ(found[1].indexStart, found[0].indexStart + 65534);
}

TEST_F(GptCommandTest, FullMemoriesDropWhatDoesNotFit)
{
    // Ends the fixture's context, so that the test can create its own with sizes small enough to
    // fill.
    gptTerm();
    EXPECT_FALSE(gptCreateRenderContext(1024, 0, 1024)) << "a memory of 0 bytes";
    // One size of zero fails the whole creation, and no half-made context is left behind.
    EXPECT_EQ(gptContext(), nullptr);

    // Room for one flat quad's vertices and a few commands; the indices of two quads.
    ASSERT_TRUE(gptCreateRenderContext(200, 4 * 16 + 10, 2 * 6 * 2 + 1));
    gptBeginFrame();
    gptFrameReset();
    begin2D();
    const auto q = gptQuad(0, 0, 10, 10);
    gptDrawPrim(kGptTriangleFan, q.data(), 2, nullptr);
    EXPECT_EQ(gptContext()->batch.vertexCount, 4u);
    gptDrawPrim(kGptTriangleFan, q.data(), 2, nullptr);
    // The vertex memory is what runs out: it has 4 × 16 + 10 = 74 bytes and two quads need 128,
    // while the 25 bytes for indices would hold the 24 of both. The quad already in the batch must
    // be left as it was.
    EXPECT_EQ(gptContext()->batch.vertexCount, 4u) << "the second quad does not fit";
    EXPECT_TRUE(reported("memory is full"));

    // Commands that no longer fit are skipped; the state is still kept.
    for (std::int32_t cull = 0; cull < 40; ++cull)
        gptSetCullMode(cull % 3);
    // The last of the 40 settings is 39 % 3 = 0. It is kept even though its command found no room.
    EXPECT_EQ(gptContext()->state->cull, 39 % 3);
    const GptMemory& commands = gptContext()->writeFrame->commands;
    // Skipped commands must not move the cursor up to the end of the memory.
    EXPECT_LT(commands.cursor, commands.last);
    // A block larger than the whole memory of 200 bytes is answered with null, so callers have to
    // check the result.
    EXPECT_EQ(gptCommandAlloc([](void*) {}, 1000, 4), nullptr);
    // Replaces the tiny context with a usual one before the test ends.
    gptTerm();
    ASSERT_TRUE(gptInit());
}

TEST_F(GptCommandTest, CustomDrawsTakeTheBatch)
{
    // An empty callback is enough, since the test looks only at the recording and never replays
    // it.
    auto callback = [](void*, CShaderSet*) {};
    CShaderSet* set = gptPrimShaderSet(kGptMode2D, false, kGptBlendMix);
    gptSetRenderPass(kGptMode2D, 3);
    // The refusals are tried one at a time: no batch, then a batch without the CUSTOM variant,
    // then no callback.
    EXPECT_EQ(gptCommitCustomDraw(set, callback, 8), nullptr) << "empty batch";
    quad();
    EXPECT_EQ(gptCommitCustomDraw(set, callback, 8), nullptr) << "no blend variant";
    // The quad drawn before this had no variant and is lost with the change, so another is drawn
    // below.
    gptSetPrimShader(kGptBlendCustom);
    quad();
    EXPECT_EQ(gptCommitCustomDraw(set, nullptr, 8), nullptr) << "no callback";
    // The refusal for the missing callback left the batch alone, so this call can take it without
    // a new quad. It answers 40 bytes for the caller to fill, aligned to 16.
    void* user = gptCommitCustomDraw(set, callback, 40);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(user) % 16, 0u);
    // The custom draw now owns the vertices; the flush below would otherwise draw them a second
    // time.
    EXPECT_EQ(gptContext()->batch.vertexCount, 0u);
    std::memset(user, 0xAB, 40);
    EXPECT_EQ(commandKinds(3).back(), Kind::CustomDraw);
    gptFlush();
    EXPECT_TRUE(draws(3).empty()) << "the batch went to the custom draw";
}

TEST_F(GptCommandTest, CameraOrbitLooksAtTheTargetFromItsDistance)
{
    // What the hook was last given, and how often it was called.
    struct Seen {
        float fov = 0, eye[3] = {}, target[3] = {}, up[3] = {};
        int calls = 0;
    };
    // Static, because the hook is a lambda without captures and can reach only variants of storage
    // that outlive the call.
    static Seen seen;
    // A static keeps its values when the test is run again in the same process, so it is cleared
    // by hand.
    seen = {};
    // The hook that was there is kept and put back at the end, so other tests do not end up in
    // this lambda.
    GptOrbitCameraHook previous = gptSetOrbitCameraHook([](float fov, const float eye[3], const float target[3],
                                                           const float up[3]) {
        seen.fov = fov;
        std::memcpy(seen.eye, eye, sizeof seen.eye);
        std::memcpy(seen.target, target, sizeof seen.target);
        std::memcpy(seen.up, up, sizeof seen.up);
        ++seen.calls;
    });
    auto near3 = [](const float* v, float x, float y, float z) {
        EXPECT_NEAR(v[0], x, 1e-5);
        EXPECT_NEAR(v[1], y, 1e-5);
        EXPECT_NEAR(v[2], z, 1e-5);
    };
    // A quarter turn about y: the camera stands on +x and looks back along −x.
    gptSetCameraOrbit(1, 2, 3, 0, 3.14159265f / 2, 0, 10, 0.5f);
    // The hook runs inside the call itself, once, with no flush needed.
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.fov, 0.5f);
    // The point 1, 2, 3 moved by the distance of 10 along +x.
    near3(seen.eye, 11, 2, 3);
    // The target passed on is not the orbit point but lies one unit beyond it in the direction of
    // view: 1 − 1 = 0.
    near3(seen.target, 0, 2, 3);
    near3(seen.up, 0, 1, 0);
    // Tilted down by a quarter turn about x: up points along −z.
    gptSetCameraOrbit(0, 0, 0, -3.14159265f / 2, 0, 0, 5, 0);
    near3(seen.eye, 0, 5, 0);
    near3(seen.up, 0, 0, -1);
    // No distance: the eye is the target point.
    gptSetCameraOrbit(1, 2, 3, 0, 0, 0, 0.0005f, 0);
    // The distance of 0.0005 is taken as none: an eye at z 3.0005 would fail the tolerance of
    // 1e-5.
    near3(seen.eye, 1, 2, 3);
    // Even without a distance the target is one unit ahead, so the direction of view is still
    // defined.
    near3(seen.target, 1, 2, 2);
    gptSetOrbitCameraHook(previous);
}

TEST_F(GptCommandTest, PrimitiveAndEffectSetsByName)
{
    // Sixteen primitive sets; CUSTOM has none.
    for (int mode = 0; mode < 2; ++mode) {
        for (int textured = 0; textured < 2; ++textured) {
            for (int variant = 0; variant < 5; ++variant) {
                // The order of the words must follow the numbers of the variants, since the loop
                // uses one number for both.
                static const char* const kVariantWords[5] = {"MIX", "MULTIPLE", "ADD", "SUBTRACT", "CUSTOM"};
                char name[64];
                std::snprintf(name, sizeof name, "VxPrim_%s_%s_%s", mode == kGptMode2D ? "2D" : "3D",
                              textured ? "Tex" : "Flat", kVariantWords[variant]);
                CShaderSet* found = gfxFindShaderSet(name);
                // The lookup by name must give the very object gptPrimShaderSet answers, not a
                // second set of the same kind.
                EXPECT_EQ(found, variant < 4 ? gptPrimShaderSet(mode, textured != 0, variant) : nullptr) << name;
                // Guards against null on both sides, which the comparison above would accept.
                EXPECT_EQ(found != nullptr, variant < 4) << name;
                if (found != nullptr)
                    found->releaseRef(); // the lookup's reference
            }
        }
    }
    for (const char* name : {"ShaderSet_Rainbow_2D", "ShaderSet_Rainbow_3D", "ShaderSet_Holography"}) {
        // The lookup adds a reference, so a set that was found has to be released below.
        CShaderSet* found = gfxFindShaderSet(name);
        EXPECT_NE(found, nullptr) << name;
        if (found != nullptr)
            found->releaseRef();
    }
}

TEST_F(GptCommandTest, ATexturedBatchWaitsForItsTextureAtReplay)
{
    // Recorded while its texture is not ready: skipped at replay; the same
    // list replayed once it is ready draws.
    GptTexture* texture = quadrantTexture();
    begin2D();
    quad(texture);
    // The flag is changed only after the quad was recorded; the list holds the texture's pointer,
    // so the replay sees the flag as it is at that moment.
    texture->low.ready = 0;
    replay({3});
    EXPECT_EQ(drawCalls(), 0u);
    texture->low.ready = 1;
    // The list survives its first replay unchanged, and nothing is recorded again in between.
    replay({3});
    EXPECT_EQ(drawCalls(), 1u);
}

} // namespace
