// The device layer's arithmetic and tables, without OpenGL: uniform names to
// semantic kinds, GPU memory records and the frame clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "SystemLayer/graphics/FrameClock.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Shader.h"

TEST(ShaderSemantics, UniformNamesMapToKindsByFirstMatchingPattern)
{
    struct Case {
        const char* name;
        std::int32_t kind;
    };
    // Patterns are found anywhere in a name, so their order decides. ModelViewProjection also
    // holds ModelView (31) and Model (28) and must still give 35; LightColorScale gives 6 although
    // names with Color alone give 1. Kind 50 is the answer when nothing matches.
    const Case cases[] = {
        {"AlbedoTexture", 3},           {"NormalTexture", 3},       {"modColor", 1},
        {"uvOffset", 50},               {"LightColorScale", 6},     {"ShadowMapFar", 19},
        {"MyParam", 50},                {"GlobalAmbientColor", 17}, {"ShadowMap1", 20},
        {"ModelViewProjection", 35},    {"ModelViewProjectionInv", 36}, {"LightViewProjection", 37},
        {"ViewProjection", 34},         {"ModelView", 31},          {"ModelViewInv", 32},
        {"Model", 28},                  {"World", 28},              {"WorldInv", 29},
        {"View", 30},                   {"Projection", 33},         {"JointMatrix[0]", 48},
        {"EyePositionVS", 27},          {"CameraFarMinusNearInv", 42}, {"ScreenWidthInv", 45},
        {"LightDirectionWS", 13},       {"ParamColorAll", 1},       {"TextureCubeMap", 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shaderFindSemantic(c.name)->kind, c.kind) << c.name;
    // An unmatched name still gets an entry, the one called "unknown", and so does a null name;
    // callers can use the result without a null check.
    EXPECT_STREQ(shaderFindSemantic("MyParam")->pattern, "unknown");
    EXPECT_EQ(shaderFindSemantic(nullptr)->kind, 50);
}

// The answers of names asked before are kept: a name asked again, after
// hundreds of others and after its prefix or longer relatives, gets its own
// kind; a buffer that holds another name at the same address gets the new
// name's; a name too long to be kept is still searched.
TEST(ShaderSemantics, NamesAskedAgainKeepTheirKinds)
{
    struct Case {
        const char* name;
        std::int32_t kind;
    };
    // The longer names stand before their own prefixes here, so an answer kept for
    // ModelViewProjectionInv must not be given for ModelViewProjection or Model.
    const Case cases[] = {
        {"ScreenHeightInv", 46}, {"ScreenHeight", 44}, {"ParamUVAdd0", 50}, {"ParamColorAll", 1},
        {"ModelViewProjectionInv", 36}, {"ModelViewProjection", 35}, {"Model", 28}, {"AlbedoTextureAlpha1", 3},
        {"ALongUniformNameWhoseOnlyKnownPatternComesAtItsVeryEnd_ShadowMap2", 21},
    };
    // The first round asks the names fresh; the later ones ask them again after the 300 generated
    // names of the round before.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases)
            EXPECT_EQ(shaderFindSemantic(c.name)->kind, c.kind) << c.name << " in round " << round;
        for (int i = 0; i < 300; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "u%dColor", i);
            ASSERT_EQ(shaderFindSemantic(name)->kind, 1) << name;
        }
    }
    // One buffer holds three names in turn. Answers remembered by address instead of by text would
    // give 11 for LightPosition too.
    char buffer[32] = "LightDirection";
    EXPECT_EQ(shaderFindSemantic(buffer)->kind, 11);
    std::strcpy(buffer, "LightPosition");
    EXPECT_EQ(shaderFindSemantic(buffer)->kind, 12);
    std::strcpy(buffer, "LightDirection");
    EXPECT_EQ(shaderFindSemantic(buffer)->kind, 11);
}

TEST(ShaderSemantics, AttributeNamesMapToTheirSlots)
{
    EXPECT_EQ(shaderAttributeSlot("vinPosition"), 0);
    EXPECT_EQ(shaderAttributeSlot("vinBlendWeight"), 1);
    EXPECT_EQ(shaderAttributeSlot("vinNormal"), 2);
    EXPECT_EQ(shaderAttributeSlot("vinColor"), 3);
    EXPECT_EQ(shaderAttributeSlot("vinBlendIndices"), 7);
    EXPECT_EQ(shaderAttributeSlot("vinTexCoord"), 8);
    EXPECT_EQ(shaderAttributeSlot("InstanceMatrix"), 10);
    // The name of the first array element gives the same slot as the bare name. The next slot used
    // is 14, which leaves 10 to 13, the four locations a mat4 attribute takes in GLSL.
    EXPECT_EQ(shaderAttributeSlot("InstanceMatrix[0]"), 10);
    EXPECT_EQ(shaderAttributeSlot("vinTangent"), 14);
    EXPECT_EQ(shaderAttributeSlot("vinBinormal"), 15);
    // Unlike uniform patterns, attribute names must match whole: a known name with one more letter
    // has no slot.
    EXPECT_EQ(shaderAttributeSlot("vinPositionX"), -1);
    EXPECT_EQ(shaderAttributeSlot(nullptr), -1);
}

TEST(ShaderSemantics, PreludesAreSingleDeclarationLines)
{
    // GLSL wants the version directive before any declaration, so this line has to come ahead of
    // the preludes in a joined source.
    EXPECT_STREQ(shaderVersionLine(), "#version 330\n");
    for (const char* prelude : {shaderVertexPrelude(), shaderFragmentPrelude()}) {
        // The first newline must also be the last character, which the check of the byte after it
        // shows.
        const char* newline = std::strchr(prelude, '\n');
        ASSERT_NE(newline, nullptr);
        EXPECT_EQ(newline[1], '\0') << "one line, ended so a source may start with a directive";
    }
    EXPECT_NE(std::strstr(shaderVertexPrelude(), "uniform mat4 JointMatrix[130];"), nullptr);
    EXPECT_NE(std::strstr(shaderFragmentPrelude(), "out vec4 fragColor;"), nullptr);
    EXPECT_NE(std::strstr(shaderFragmentPrelude(), "uniform sampler2D RainbowTexture;"), nullptr);
}

TEST(GpuMemory, RecordsCountTheirBytesOnceAndRefuseBadInput)
{
    const GpuMemFunctionTable& memory = gpuMemFunctions();
    // The byte count is shared by all records, so the test compares with the value it found and
    // does not expect zero.
    const std::int32_t before = gpuMemGetByteCount();

    EXPECT_FALSE(memory.createHandle(nullptr));
    GPUMemHandle* handle = nullptr;
    ASSERT_TRUE(memory.createHandle(&handle));
    EXPECT_EQ(handle->size, 0u);
    EXPECT_EQ(handle->data, nullptr);

    // A size of zero and a null record are both refused, and neither may touch the record or the
    // count.
    EXPECT_FALSE(memory.alloc(0, handle));
    EXPECT_FALSE(memory.alloc(16, nullptr));
    EXPECT_EQ(handle->data, nullptr);
    EXPECT_EQ(gpuMemGetByteCount(), before);

    ASSERT_TRUE(memory.allocKind(100, handle, 2));
    EXPECT_EQ(handle->size, 100u);
    // The block is aligned to 16 bytes, but the count grows by the 100 asked for and not by a
    // rounded 112.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(handle->data) % 16, 0u);
    EXPECT_EQ(memory.address(handle, 1), handle->data);
    EXPECT_EQ(memory.address(nullptr, 1), nullptr);
    EXPECT_EQ(gpuMemGetByteCount(), before + 100);
    std::memset(memory.address(handle, 1), 0xAB, 100);

    memory.release(handle); // no effect
    EXPECT_EQ(handle->size, 100u);

    // Freeing clears the record's size and data but leaves the record itself alive, which is why a
    // second free may still look at it. Only destroyHandle ends it.
    memory.free(handle);
    memory.free(handle); // a second free changes nothing
    memory.free(nullptr);
    EXPECT_EQ(gpuMemGetByteCount(), before);
    EXPECT_EQ(handle->data, nullptr);
    EXPECT_EQ(handle->size, 0u);

    // Takes the address of the pointer so it can set it to null; the second call then finds
    // nothing to destroy.
    memory.destroyHandle(&handle);
    EXPECT_EQ(handle, nullptr);
    memory.destroyHandle(&handle);
    memory.destroyHandle(nullptr);
}

TEST(FrameClock, StartsAtSixtyFramesPerSecondAndFactorOne)
{
    FrameClock clock;
    EXPECT_FLOAT_EQ(clock.averageFps, 60.0f);
    EXPECT_FLOAT_EQ(clock.frameFactor, 1.0f);
}

TEST(FrameClock, MeasuresTheFrameAgainstSixteenMilliseconds)
{
    struct Case {
        std::uint32_t milliseconds;
        float factor;
        float sample;
        std::uint64_t durationUs;
    };
    // The factor is the time divided by 16 ms and the sample is 60 divided by the factor: 200 ms
    // gives 12.5 and 60 / 12.5 = 4.8; 8 ms gives 0.5 and 120.
    const Case cases[] = {
        {16, 1.0f, 60.0f, 16000},
        {200, 12.5f, 4.8f, 200000},
        {320, 20.0f, 3.0f, 320000},
        {400, 20.0f, 3.0f, 320000}, // a stall counts as 20 frames at most
        {8, 0.5f, 120.0f, 8000},
    };
    for (const Case& c : cases) {
        FrameClock clock;
        // Restart sets the point that measure counts from, so it has to come first.
        clock.restart(5000);
        clock.measure(5000 + c.milliseconds);
        EXPECT_FLOAT_EQ(clock.frameFactor, c.factor) << c.milliseconds;
        EXPECT_FLOAT_EQ(clock.samples[0], c.sample) << c.milliseconds;
        EXPECT_EQ(clock.durationUs, c.durationUs) << c.milliseconds;
        // The end time is not limited as the duration is: after 400 ms it is 5,400,000 µs, while
        // the duration stays at 320,000.
        EXPECT_EQ(clock.lastEndUs, (5000ull + c.milliseconds) * 1000);
        // The ring of 16 samples starts full of 60s, so after one frame 15 of them remain: for 200
        // ms, (900 + 4.8) / 16 = 56.55.
        EXPECT_FLOAT_EQ(clock.averageFps, (60.0f * 15 + c.sample) / 16) << c.milliseconds;
    }
}

TEST(FrameClock, AveragesTheLastSixteenFramesAndSurvivesTheTimerWrap)
{
    FrameClock clock;
    // The start is 256 ms before the wrap, and 8 × 33 = 264, so the eighth frame crosses it.
    // Unsigned subtraction still gives 33 there.
    std::uint32_t now = 0xFFFFFF00u; // the millisecond timer wraps within these frames
    clock.restart(now);
    for (int frame = 0; frame < 16; ++frame) {
        now += 33;
        // Measure before restart: the other way round the frame would be counted from its own end
        // and last 0 ms.
        clock.measure(now);
        clock.restart(now);
        EXPECT_FLOAT_EQ(clock.frameFactor, 33.0f / 16.0f);
    }
    // After 16 frames none of the starting 60s is left, so the average is that of the frames
    // alone, about 29.1.
    EXPECT_FLOAT_EQ(clock.averageFps, 60.0f / 2.0625f);
    // The write position has gone once round the ring and is back at its first place.
    EXPECT_EQ(clock.ringIndex, 0u);
}
