// Shader programs, sets, their references in the container, and precomputed sets.
#include <GL/glew.h>

#include <cstring>
#include <string>

#include "GraphicsTestFixture.h"
#include "Platform/Resources.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Win32Shader.h"

namespace {

// Matches anywhere in the name and minds case: "draw2dflat_vp" passes by "_vp", "vp_Prim_2D_Tex"
// by "vp_". A name with none of the three spellings is taken for a fragment program.
bool isVertexProgramName(const std::string& name)
{
    return name.find("_vp") != std::string::npos || name.find("vp_") != std::string::npos ||
           name.find("VP") != std::string::npos;
}

CShaderContainer* container()
{
    return gfxGetShaderContainer();
}

const std::uint32_t kFlatVertexSource = 1002;
const std::uint32_t kFlatFragmentSource = 1003;

// Serves the embedded sources, and a source that does not compile as id 9999.
int sourcesWithABrokenOne(std::uint32_t id, const void** data, std::uint32_t* size)
{
    static const char broken[] = "void main() { this is not GLSL }";
    if (id == 9999) {
        *data = broken;
        *size = sizeof broken - 1;
        // 0 reports a source found, -1 none; the size above leaves out the string's terminator.
        return 0;
    }
    return platform::findResource("SHADER", id, data, size) ? 0 : -1;
}

// Only the vertex program's name varies. Every set made here asks for the fragment program by one
// name and so can share it, and both sources stay the same whatever the names say.
CShaderSet* flatSet(const char* name, const char* vertexName, std::uint32_t forceNew = 0)
{
    CShaderProgram* vertex = container()->createVertexProgram(vertexName, &kFlatVertexSource);
    CShaderProgram* fragment = container()->createFragmentProgram("draw2dflat_fp", &kFlatFragmentSource);
    ShaderSetDesc desc{};
    desc.forceNew = forceNew;
    return container()->createShaderSet(name, 0, vertex, fragment, &desc);
}

std::int32_t referenceCount(CShaderSet* set)
{
    return nativeShaderSet(set)->referenceCount();
}

std::int32_t referenceCount(CShaderProgram* program)
{
    return nativeProgram(program)->referenceCount();
}

} // namespace

TEST_F(GraphicsTest, EveryEmbeddedShaderCompilesAndThePairsLink)
{
    const platform::EmbeddedResource* resource = platform::resourcesOfType("SHADER");
    ASSERT_NE(resource, nullptr);
    int count = 0;
    // The table ends at an entry whose type is null, so it needs no separate length.
    for (; resource->type != nullptr; ++resource, ++count) {
        const std::string name(resource->fileName);
        const std::uint32_t id = resource->id;
        // The file name picks the kind of program and becomes its name; the source itself is found
        // by the id.
        CShaderProgram* program = isVertexProgramName(name) ? container()->createVertexProgram(name.c_str(), &id)
                                                            : container()->createFragmentProgram(name.c_str(), &id);
        EXPECT_NE(program, nullptr) << name;
    }
    // A lower bound, so that adding shaders does not break the test while losing some does.
    EXPECT_GE(count, 21);
    struct Pair {
        std::uint32_t vertex, fragment;
    };
    // Programs recur across the pairs: vertex 1071 links with both 1075 and 1080, and fragment
    // 1074 with both 1070 and 1072.
    const Pair pairs[] = {{1050, 1051}, {1055, 1056}, {1070, 1074}, {1071, 1075},
                          {1072, 1074}, {1073, 1075}, {1071, 1080}, {1073, 1080}};
    for (const Pair& pair : pairs) {
        const std::string vertexName = "pair_vp_" + std::to_string(pair.vertex);
        const std::string fragmentName = "pair_fp_" + std::to_string(pair.fragment);
        CShaderProgram* vertex = container()->createVertexProgram(vertexName.c_str(), &pair.vertex);
        CShaderProgram* fragment = container()->createFragmentProgram(fragmentName.c_str(), &pair.fragment);
        ASSERT_NE(vertex, nullptr);
        ASSERT_NE(fragment, nullptr);
        ShaderSetDesc desc{};
        // The joined name differs for each pair, as in "pair_vp_1071pair_fp_1080". With a repeated
        // name the container would hand back the earlier set and the new pair would not be linked.
        EXPECT_NE(container()->createShaderSet((vertexName + fragmentName).c_str(), 0, vertex, fragment, &desc), nullptr)
            << pair.vertex << " with " << pair.fragment;
    }
}

TEST_F(GraphicsTest, LinkFindsTheParametersByKindAndGivesSamplersUnits)
{
    const std::uint32_t vertexSource = 1071, fragmentSource = 1080;
    CShaderProgram* vertex = container()->createVertexProgram("vp_Prim_2D_Tex", &vertexSource);
    CShaderProgram* fragment = container()->createFragmentProgram("fp_Prim_Rainbow", &fragmentSource);
    ShaderSetDesc desc{};
    CShaderSet* set = container()->createShaderSet("ShaderSet_Rainbow_2D", 0, vertex, fragment, &desc);
    ASSERT_NE(set, nullptr);
    IWin32ShaderSet* native = nativeShaderSet(set);
    EXPECT_EQ(native->samplers().count(), 3u); // AlbedoTexture, NormalTexture, RainbowTexture
    std::int32_t units = 0;
    native->samplers().forEach([&](CShaderParameter* p) {
        EXPECT_EQ(p->kind(), kSemanticTexture);
        // Each sampler sets the bit of its unit. Three samplers can only reach 1 | 2 | 4 = 7 if
        // they hold units 0, 1 and 2, one each; two on the same unit would leave a bit clear.
        units |= 1 << nativeParameter(p)->samplerUnit;
    });
    EXPECT_EQ(units, 7);
    bool model = false, lightVec = false;
    native->uniforms().forEach([&](CShaderParameter* p) {
        model |= p->kind() == kSemanticModel;
        // A uniform whose name has no known meaning must still be listed, with a usable location,
        // so that callers can set it.
        lightVec |= p->kind() == kSemanticUnknown && nativeParameter(p)->location >= 0;
    });
    EXPECT_TRUE(model);
    EXPECT_TRUE(lightVec);
    EXPECT_NE(native->attributeLocation(kAttributePosition), -1);
    EXPECT_NE(native->attributeLocation(kAttributeTexCoord0), -1);
    // -1 marks an attribute the linked program does not have, and the layout call below refuses a
    // normal for the same reason.
    EXPECT_EQ(native->attributeLocation(kAttributeNormal), -1);
    EXPECT_FALSE(set->addNormal(0, 0, kElementFloat, 3));
    EXPECT_FALSE(set->isInstanced());
}

TEST_F(GraphicsTest, SetsOfOneNameAreSharedUnlessANewOneIsForced)
{
    CShaderSet* first = flatSet("shared", "draw2dflat_vp");
    ASSERT_NE(first, nullptr);
    ShaderSetDesc desc{};
    // This overload finds the programs by name, so it relies on flatSet having created both. The
    // second argument differs from the first set's 0, yet the name alone decides the match.
    CShaderSet* again = container()->createShaderSet("shared", 3, "draw2dflat_vp", "draw2dflat_fp", &desc);
    EXPECT_EQ(again, first);
    desc.forceNew = 1;
    // Now two sets carry the same name, which is what makes the search order below observable.
    CShaderSet* forced = container()->createShaderSet("shared", 3, "draw2dflat_vp", "draw2dflat_fp", &desc);
    ASSERT_NE(forced, nullptr);
    EXPECT_NE(forced, first);
    CShaderSet* found = container()->findShaderSet("shared");
    EXPECT_EQ(found, first); // searches run from the oldest
    // forceNew is still 1 here, so the null result comes from the unknown vertex program and not
    // from a name lookup.
    EXPECT_EQ(container()->createShaderSet("missing", 0, "no_vp", "draw2dflat_fp", &desc), nullptr);
}

// Follows one set from creation to destruction. The vertex program has a name of its own so that
// this set is its only holder, while the fragment program is shared.
TEST_F(GraphicsTest, ReleasingASetDropsOneReferenceAndAtZeroItsPrograms)
{
    CShaderSet* set = flatSet("counted", "counted_vp");
    ASSERT_NE(set, nullptr);
    CShaderProgram* vertex = set->getVertexProgram();
    EXPECT_EQ(referenceCount(set), 1);
    EXPECT_EQ(referenceCount(vertex), 1);
    // A successful find adds a reference that the caller must give back, so the count goes from 1
    // to 2.
    CShaderSet* found = container()->findShaderSet("counted");
    ASSERT_EQ(found, set);
    EXPECT_EQ(referenceCount(set), 2);
    // Totals are compared with these starting values because other sets and programs may be alive
    // in the fixture.
    const std::int32_t sets = deviceObjectCount(DeviceObjectKind::ShaderSet);
    const std::int32_t programs = deviceObjectCount(DeviceObjectKind::ShaderProgram);
    // Releasing by pointer takes the count from 2 to 1, so the set survives.
    container()->releaseShaderSet(set);
    EXPECT_EQ(deviceObjectCount(DeviceObjectKind::ShaderSet), sets);
    // Releasing by name takes the last reference; the set pointer must not be used after this.
    container()->releaseShaderSet("counted");
    EXPECT_EQ(deviceObjectCount(DeviceObjectKind::ShaderSet), sets - 1);
    // Its own vertex program went with it; the shared fragment program stays.
    EXPECT_EQ(deviceObjectCount(DeviceObjectKind::ShaderProgram), programs - 1);
    EXPECT_EQ(container()->findVertexProgram("counted_vp"), nullptr);
    CShaderProgram* fragment = container()->findFragmentProgram("draw2dflat_fp");
    ASSERT_NE(fragment, nullptr);
    // Gives back the reference that the find above added.
    container()->releaseFragmentProgram(fragment);
}

TEST_F(GraphicsTest, LayoutLimitsAndStreamBinding)
{
    CShaderSet* set = flatSet("limits", "draw2dflat_vp");
    ASSERT_NE(set, nullptr);
    EXPECT_FALSE(set->commit()); // no attribute, no stream
    EXPECT_FALSE(set->addTexCoord(8, 0, 0, kElementFloat, 2));
    // Sixteen attributes fit and the seventeenth is refused. They must be cleared afterwards to
    // make room for the real layout below.
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(set->addAttribute(0, 0, kElementFloat, 1, 15));
    EXPECT_FALSE(set->addAttribute(0, 0, kElementFloat, 1, 15));
    set->clearAttributes();
    // Four streams fit and the fifth is refused.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(set->addStream(16, 0, nullptr));
    EXPECT_FALSE(set->addStream(16, 0, nullptr));
    set->clearStreams();
    ASSERT_TRUE(set->addPosition(0, 0, kElementFloat, 3));
    // The colour reads from stream 1, but only stream 0 is added below. The commit accepts this,
    // and the colour attribute is left without a source.
    ASSERT_TRUE(set->addColor(1, 0, kElementUnsignedByteNormalized, 4));
    ASSERT_TRUE(set->addStream(12, 0, nullptr));
    ASSERT_TRUE(set->commit());
    ASSERT_TRUE(gfxBindShaderSet(set, 0));
    const float positions[3] = {};
    gfxSetVertexStream(1, positions); // the set has one stream: nothing happens
    const GLuint colorLocation = static_cast<GLuint>(nativeShaderSet(set)->attributeLocation(kAttributeColor));
    // Starts at 1 so that the 0 expected below can only come from the query.
    GLint enabled = 1;
    glGetVertexAttribiv(colorLocation, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    // Stream 0 exists, so setting it turns on the position attribute that reads from it.
    gfxSetVertexStream(0, positions);
    const GLuint positionLocation = static_cast<GLuint>(nativeShaderSet(set)->attributeLocation(kAttributePosition));
    glGetVertexAttribiv(positionLocation, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);
    gfxUnbindShaderSet(); // end disables what the set enabled
    glGetVertexAttribiv(positionLocation, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
}

// Every case compiles the same vertex source, so the differing modes can only come from the
// program's name. A name beginning with "ism2" is not enough for mode 0: "ism2clear_vp" still
// gives 1.
TEST_F(GraphicsTest, AlphaTestModeFollowsTheVertexProgramName)
{
    struct Case {
        const char* vertexName;
        std::int32_t mode;
    };
    const Case cases[] = {{"draw2dflat_vp", 1}, {"ism2_vp", 0}, {"ism2clear_vp", 1}, {"ism2skin_vp", 0}};
    for (const Case& c : cases) {
        // Each case needs its own set name, or the container would return the set of the case
        // before.
        CShaderSet* set = flatSet((std::string("alpha_") + c.vertexName).c_str(), c.vertexName);
        ASSERT_NE(set, nullptr);
        ASSERT_TRUE(set->addPosition(0, 0, kElementFloat, 3));
        ASSERT_TRUE(set->addStream(16, 0, nullptr));
        ASSERT_TRUE(set->commit());
        EXPECT_EQ(nativeShaderSet(set)->alphaTestMode(), c.mode) << c.vertexName;
    }
}

TEST_F(GraphicsTest, ProgramsThatCannotBeCompiledAreNotKept)
{
    const std::int32_t programs = deviceObjectCount(DeviceObjectKind::ShaderProgram);
    const std::uint32_t broken = 9999, missing = 4242;
    gfxSetShaderSourceHook(sourcesWithABrokenOne);
    // Three ways to fail while a hook is installed: a source that is served but does not compile,
    // an id without a source, and no id at all.
    EXPECT_EQ(container()->createVertexProgram("broken_vp", &broken), nullptr);
    EXPECT_EQ(container()->createFragmentProgram("missing_fp", &missing), nullptr);
    EXPECT_EQ(container()->createFragmentProgram("null_fp", nullptr), nullptr);
    gfxSetShaderSourceHook(nullptr);
    // This id is valid, so the failure comes from the lack of a hook.
    EXPECT_EQ(container()->createVertexProgram("no_hook_vp", &kFlatVertexSource), nullptr);
    // None of the four failed creations may leave a program object behind.
    EXPECT_EQ(deviceObjectCount(DeviceObjectKind::ShaderProgram), programs);
}

// Stores a committed set's layout and draw arguments in a packet, then draws from the packet alone
// and checks the pixel it leaves.
TEST_F(GraphicsTest, PrecomputedSetReplaysAStoredDraw)
{
    const auto quad = texQuad(-1, -1, 1, 1);
    CShaderSet* source = graphicsDevicePair().wrapper->createShaderSet("packet_source", 7, "draw2dtex_vp",
                                                                       "draw2dtex_fp", nullptr);
    ASSERT_NE(source, nullptr);
    // The 24-byte vertex is a position in bytes 0 to 11, a texture coordinate in 12 to 19 and a
    // colour in 20 to 23.
    ASSERT_TRUE(source->addPosition(0, 0, kElementFloat, 3));
    ASSERT_TRUE(source->addTexCoord(0, 0, 12, kElementFloat, 2));
    ASSERT_TRUE(source->addColor(0, 20, kElementUnsignedByteNormalized, 4));
    ASSERT_TRUE(source->addStream(24, 0, quad.data()));

    CShaderSet* packet = createPrecomputedShaderSet();
    ASSERT_NE(packet, nullptr);
    EXPECT_TRUE(precomputedSetIsValid(packet));
    EXPECT_FALSE(precomputedSetIsValid(nullptr));
    EXPECT_FALSE(precomputedSetPrepare(packet, source, kPrimitiveTriangleFan, kIndex16, kQuadFan, 4))
        << "the source is not committed yet";
    precomputedSetDraw(packet); // draws nothing
    ASSERT_TRUE(source->commit());
    // The same call failed before the commit, so the order is commit, prepare, then draw.
    ASSERT_TRUE(precomputedSetPrepare(packet, source, kPrimitiveTriangleFan, kIndex16, kQuadFan, 4));
    EXPECT_TRUE(packet->isCommitted());
    EXPECT_FALSE(precomputedSetInstanceData(packet, quad.data())); // no per-instance stream

    // A single texel with no red and full green and blue, the values the middle pixel must show
    // after the draw.
    CTexture* texture = makeTexture("packet", 1, 1, {rgba(0, 255, 255)});
    ASSERT_NE(texture, nullptr);
    packet->setTextureByKind(kSemanticTexture, "AlbedoTexture", texture); // stored, bound at the draw
    beginDefaultTarget(0, 0, 0);
    gfxSetCullMode(0);
    gfxSetDepthFunc(7);
    ASSERT_TRUE(gfxBindShaderSet(packet, 0));
    // Takes no primitive, index or count arguments: they were fixed when the packet was prepared.
    precomputedSetDraw(packet);
    gfxUnbindShaderSet();
    const testsupport::Image image = readDefaultTarget();
    EXPECT_EQ(image.pixel(32, 32)[0], 0);
    EXPECT_EQ(image.pixel(32, 32)[1], 255);
    EXPECT_EQ(image.pixel(32, 32)[2], 255);
    EXPECT_TRUE(precomputedSetNoop(packet));
    // The other draw arguments match the prepared ones, but primitive value 9 is refused.
    EXPECT_FALSE(precomputedSetDrawParams(packet, 9, kIndex16, kQuadFan, 4, 1));

    // Destroying goes through the pointer's address, which lets the call set it to null. The
    // packet goes before the texture that was stored in it.
    destroyShaderObject(&packet);
    EXPECT_EQ(packet, nullptr);
    releaseTexture(&texture);
}
