// The texture pool: records on its four lists, creation from memory and from
// files loaded through the file pump, deferred destruction, and the failures
// that leave a record failed rather than loading for ever.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GptTestFixture.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/Win32Texture.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"
#include "support/TidWriter.h"

namespace {

using testsupport::buildTid;
using testsupport::TidFileLayout;
using testsupport::TidTextureLayout;

// 2 × 2 A, R, G, B, opaque red; one 4 × 4 DXT1 block of green.
std::vector<std::uint8_t> argbTid(const std::string& name = "argb")
{
    return testsupport::buildArgbTid(name, 2, 2, 0xFF, 0xFF, 0x00, 0x00);
}

std::vector<std::uint8_t> dxtTid(const std::string& name = "dxt")
{
    return testsupport::buildDxt1Tid(name, 0x07E0);
}

// A TID of a given bit count whose data the device cannot take (24 bits)
// or, without the A, R, G, B flag, stored R, G, B, A (format code 1).
std::vector<std::uint8_t> plainTid(std::uint32_t bits, const std::string& name)
{
    TidFileLayout layout;
    TidTextureLayout t;
    t.name = name;
    t.width = t.height = 2;
    t.bits = bits;
    t.pixels.assign(4 * bits / 8, 0x80);
    layout.textures = {t};
    return buildTid(layout);
}

// The archives the pool loads from, mounted once per process (the file layer
// is made once, as in the game): GAME (2) holds good and refused files;
// PATCH (5) holds a file whose volume a test cuts short after mounting.
struct Archives {
    testsupport::TempDir dir;
    bool ready = false;

    Archives()
    {
        testsupport::writeArchive(dir.path(), "GAME",
                                  {{"tex/argb.tid", argbTid("argb_entry")},
                                   {"tex/dxt.tid", dxtTid("dxt_entry")},
                                   {"tex/rgb24.tid", plainTid(24, "rgb24")},
                                   {"tex/readme.txt", testsupport::bytesOf("not a texture")}});
        // PATCH: a stored file of 4096 bytes whose volume a test cuts short.
        std::vector<std::uint8_t> cut = argbTid("cut");
        cut.resize(4096);
        testsupport::writeArchive(dir.path(), "PATCH", {{"tex/cut.tid", cut, false}});
        FsoInitParams params{172, 0, 155, 0};
        ready = fsoInit(&params, 0) && fsoEntryArchive(kArchiveGame, (dir / "GAME.cpk").string().c_str(), nullptr, 0, 0) &&
                fsoEntryArchive(kArchivePatch, (dir / "PATCH.cpk").string().c_str(), nullptr, 0, 0);
    }
};

Archives& archives()
{
    static Archives instance;
    return instance;
}

class GptTexturePoolTest : public GptTest {
protected:
    void SetUp() override
    {
        GptTest::SetUp();
        ASSERT_TRUE(archives().ready);
    }

    // Pumps the file layer until the record's load has ended.
    static bool pumpUntilLoaded(GptTexture* record)
    {
        return testsupport::waitFor([record] {
            fsoPump();
            return record->loadHandle == nullptr;
        });
    }

    static const LinkList* listOf(const GptTexture* record) { return record->node.owner; }
    static GptTexturePoolLists lists() { return gptTexturePoolLists(); }

    static GptTexture* load(const char* path, const char* name = nullptr, std::int32_t archive = kArchiveGame)
    {
        return gptCreateTextureLoadTidNormal(archive, path, name, 2, 0);
    }
};

TEST_F(GptTexturePoolTest, TheFiveHundredThirteenthCreationFailsUntilARecordIsReleased)
{
    // Creations whose device texture fails still hold their record.
    std::vector<GptTexture*> held;
    for (int i = 0; i < 512; ++i) {
        held.push_back(gptCreateTexture("empty", 0, 0));
        ASSERT_NE(held.back(), nullptr) << i;
    }
    EXPECT_EQ(lists().free->count, 0u);
    EXPECT_EQ(gptCreateTexture("one more", 1, 1), nullptr);
    EXPECT_TRUE(reported("gptCreateTexture [ not Free res ] Error!"));
    const std::vector<std::uint8_t> image = argbTid();
    EXPECT_EQ(gptCreateTextureDataTid(nullptr, image.data(), static_cast<std::uint32_t>(image.size())), nullptr);
    EXPECT_TRUE(reported("gptCreateTextureDataTid resource not free!"));
    EXPECT_EQ(load("tex/argb.tid"), nullptr);
    EXPECT_TRUE(reported("gptCreateTextureLoadTid resource not free!"));

    EXPECT_TRUE(gptReleaseTexture(held[100]));
    EXPECT_TRUE(gptReleaseTexture(held[7]));
    EXPECT_EQ(gptCreateTexture("still none", 1, 1), nullptr) << "released records wait for the update";
    gptUpdateTextures();
    EXPECT_EQ(gptCreateTexture("first released", 1, 1), held[100]);
    EXPECT_EQ(gptCreateTexture("second released", 1, 1), held[7]);
    EXPECT_FALSE(gptReleaseTexture(nullptr));
}

TEST_F(GptTexturePoolTest, AReleasedTextureStillDrawsInItsFrame)
{
    const std::uint32_t deviceTextures = textureGetList().count();
    GptTexture* texture = quadrantTexture();
    ASSERT_TRUE(gptTextureIsDrawable(texture));
    EXPECT_EQ(listOf(texture), lists().loaded);
    begin2D();
    const auto quad = gptQuad(0, 0, 1920, 1080);
    gptDrawPrim(kGptTriangleFan, quad.data(), 2, texture);
    EXPECT_TRUE(gptReleaseTexture(texture));
    EXPECT_EQ(listOf(texture), lists().release);
    const testsupport::Image image = replay({3});
    EXPECT_EQ(drawCalls(), 1u);
    EXPECT_GT(image.pixel(10, 10)[0], 240) << "the red quadrant";
    EXPECT_EQ(image.pixel(10, 10)[1], 0);

    gptBeginFrame();
    gptUpdateTextures();
    EXPECT_EQ(listOf(texture), lists().free);
    EXPECT_EQ(texture->low.texture, nullptr);
    EXPECT_EQ(texture->low.width, 0u);
    EXPECT_STREQ(texture->low.name, "");
    EXPECT_EQ(textureGetList().count(), deviceTextures) << "the device texture is destroyed";
}

TEST_F(GptTexturePoolTest, TexturesFromTidImagesInMemory)
{
    // DXT: made in place at once and listed as loaded.
    const std::vector<std::uint8_t> dxt = dxtTid();
    GptTexture* fromDxt = gptCreateTextureDataTid("ignored", dxt.data(), static_cast<std::uint32_t>(dxt.size()));
    ASSERT_NE(fromDxt, nullptr);
    EXPECT_TRUE(gptTextureIsDrawable(fromDxt));
    EXPECT_EQ(listOf(fromDxt), lists().loaded);
    EXPECT_STREQ(fromDxt->low.name, "dxt") << "the TID's own name";
    EXPECT_EQ(fromDxt->low.format, static_cast<std::int32_t>(kTidFormatDxt1));

    // Uncompressed: made from a copy at once, loaded at the next update.
    std::vector<std::uint8_t> argb = argbTid();
    GptTexture* copied = gptCreateTextureDataTid(nullptr, argb.data(), static_cast<std::uint32_t>(argb.size()));
    ASSERT_NE(copied, nullptr);
    std::fill(argb.begin(), argb.end(), 0); // the pool keeps nothing of the caller's data
    EXPECT_TRUE(gptTextureIsDrawable(copied));
    EXPECT_EQ(listOf(copied), lists().loading);
    EXPECT_EQ(copied->low.width, 2u);
    EXPECT_EQ(copied->low.bitsPerPixel, 32);
    EXPECT_EQ(copied->low.tidData.data, nullptr);
    gptUpdateTextures();
    EXPECT_EQ(listOf(copied), lists().loaded);

    // In place: loaded at once.
    argb = argbTid();
    GptTexture* inPlace = gptCreateTextureDataTid(nullptr, argb.data(), static_cast<std::uint32_t>(argb.size()), true);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_TRUE(gptTextureIsDrawable(inPlace));
    EXPECT_EQ(listOf(inPlace), lists().loaded);

    // Refused images take no record.
    const std::uint32_t freeBefore = lists().free->count;
    const std::vector<std::uint8_t> text = testsupport::bytesOf("not a texture");
    EXPECT_EQ(gptCreateTextureDataTid(nullptr, nullptr, 16), nullptr);
    EXPECT_EQ(gptCreateTextureDataTid(nullptr, text.data(), static_cast<std::uint32_t>(text.size())), nullptr);
    const std::vector<std::uint8_t> sixteen = plainTid(16, "sixteen");
    EXPECT_EQ(gptCreateTextureDataTid(nullptr, sixteen.data(), static_cast<std::uint32_t>(sixteen.size())), nullptr);
    EXPECT_EQ(gptCreateTextureDataTid(nullptr, argb.data(), 0, true), nullptr) << "no size, no file";
    EXPECT_EQ(lists().free->count, freeBefore);

    EXPECT_EQ(gptGetLoadedTextureCount(), 3u);
    EXPECT_EQ(gptGetLoadedTexture(0), fromDxt);
    EXPECT_EQ(gptGetLoadedTexture(1), copied);
    EXPECT_EQ(gptGetLoadedTexture(2), inPlace);
    EXPECT_EQ(gptGetLoadedTexture(3), nullptr);
}

TEST_F(GptTexturePoolTest, CreationsWithoutADeviceTextureEndFailed)
{
    // An empty texture that cannot be made: on no list until released.
    GptTexture* empty = gptCreateTexture("zero", 0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(gptTextureIsFailed(empty));
    EXPECT_EQ(listOf(empty), nullptr);
    EXPECT_TRUE(reported("createLowTextureDirect failure [zero]"));

    // A copy the device cannot take: failed, listed as loaded at the next update.
    const std::vector<std::uint8_t> rgb = plainTid(24, "rgb");
    GptTexture* copy = gptCreateTextureDataTid(nullptr, rgb.data(), static_cast<std::uint32_t>(rgb.size()));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(gptTextureIsFailed(copy));
    EXPECT_FALSE(gptTextureIsDrawable(copy));
    gptUpdateTextures();
    EXPECT_EQ(listOf(copy), lists().loaded);

    // R, G, B, A data in place: reported with the name the record had, loaded without a texture.
    const std::vector<std::uint8_t> rgba = plainTid(32, "rgba");
    GptTexture* inPlace = gptCreateTextureDataTid(nullptr, rgba.data(), static_cast<std::uint32_t>(rgba.size()), true);
    ASSERT_NE(inPlace, nullptr);
    EXPECT_TRUE(reported("Texture Format is RGBA!! Upload very slow!! Upload Failed. --> name=\n"));
    EXPECT_TRUE(gptTextureIsFailed(inPlace));
    EXPECT_EQ(listOf(inPlace), lists().loaded);
    EXPECT_EQ(inPlace->low.texture, nullptr);

    // A failed record is never drawn; its owner releases it as any other.
    begin2D();
    const auto quad = gptQuad(0, 0, 1920, 1080);
    gptDrawPrim(kGptTriangleFan, quad.data(), 2, copy);
    replay({3});
    EXPECT_EQ(drawCalls(), 0u);
    for (GptTexture* record : {empty, copy, inPlace})
        EXPECT_TRUE(gptReleaseTexture(record));
    gptUpdateTextures();
    for (GptTexture* record : {empty, copy, inPlace}) {
        EXPECT_EQ(listOf(record), lists().free);
        EXPECT_FALSE(gptTextureIsFailed(record));
    }
}

TEST_F(GptTexturePoolTest, LoadsEndInTheFilePump)
{
    // DXT: loaded in the callback.
    GptTexture* dxt = load("/tex/dxt.tid", "folder\\sub/dxt.tid");
    ASSERT_NE(dxt, nullptr);
    EXPECT_EQ(listOf(dxt), lists().loading);
    EXPECT_STREQ(dxt->low.name, "dxt.tid") << "the base name while it loads";
    EXPECT_NE(dxt->loadHandle, nullptr);
    ASSERT_TRUE(pumpUntilLoaded(dxt));
    EXPECT_EQ(listOf(dxt), lists().loaded);
    EXPECT_TRUE(gptTextureIsDrawable(dxt));
    EXPECT_STREQ(dxt->low.name, "dxt_entry") << "once made, the TID's own name";

    // Uncompressed: made in the callback, loaded at the next update.
    GptTexture* argb = load("tex/argb.tid");
    ASSERT_NE(argb, nullptr);
    EXPECT_STREQ(argb->low.name, "");
    ASSERT_TRUE(pumpUntilLoaded(argb));
    EXPECT_EQ(listOf(argb), lists().loading);
    EXPECT_NE(argb->low.texture, nullptr);
    gptUpdateTextures();
    EXPECT_EQ(listOf(argb), lists().loaded);

    // A missing file takes no record.
    const std::uint32_t freeBefore = lists().free->count;
    EXPECT_EQ(load("tex/missing.tid"), nullptr);
    EXPECT_EQ(lists().free->count, freeBefore);
}

TEST_F(GptTexturePoolTest, FailedAndRefusedLoadsEndFailedAndStayWithTheirOwner)
{
    // The volume is cut short once the load is queued: the read fails.
    GptTexture* cut = load("tex/cut.tid", nullptr, kArchivePatch);
    const std::filesystem::path volume = archives().dir / testsupport::volumeName("PATCH", 0);
    std::filesystem::resize_file(volume, std::filesystem::file_size(volume) - 4000);
    GptTexture* text = load("tex/readme.txt");
    GptTexture* rgb = load("tex/rgb24.tid");
    for (GptTexture* record : {cut, text, rgb}) {
        ASSERT_NE(record, nullptr);
        ASSERT_TRUE(pumpUntilLoaded(record));
    }
    EXPECT_TRUE(reported("the load of /tex/cut.tid failed"));
    EXPECT_TRUE(reported("gptLoadCallBack NG checkCreateTypeLowTexture2D Format Error!"));
    gptUpdateTextures();
    for (GptTexture* record : {cut, text, rgb}) {
        EXPECT_TRUE(gptTextureIsFailed(record));
        EXPECT_EQ(listOf(record), lists().loaded) << "never released behind its owner's back";
        EXPECT_EQ(record->low.texture, nullptr);
        EXPECT_EQ(record->low.tidData.data, nullptr);
    }
    for (GptTexture* record : {cut, text, rgb})
        gptReleaseTexture(record);
    gptUpdateTextures();
    EXPECT_EQ(lists().free->count, 512u);
}

TEST_F(GptTexturePoolTest, ReleaseAbortsAPendingLoad)
{
    // Still queued: the abort calls back at once and the buffer is freed.
    GptTexture* queued = load("tex/argb.tid");
    ASSERT_NE(queued, nullptr);
    EXPECT_TRUE(gptReleaseTexture(queued));
    EXPECT_EQ(queued->loadHandle, nullptr);
    EXPECT_EQ(listOf(queued), lists().release);
    EXPECT_FALSE(fsoIsBusy());

    // Running: the callback comes in a later pump, after the record is free.
    GptTexture* running = load("tex/dxt.tid");
    ASSERT_NE(running, nullptr);
    fsoPump(); // starts it on a channel
    EXPECT_TRUE(gptReleaseTexture(running));
    gptUpdateTextures();
    EXPECT_EQ(listOf(queued), lists().free);
    EXPECT_EQ(listOf(running), lists().free);
    ASSERT_TRUE(testsupport::waitFor([] {
        fsoPump();
        return !fsoIsBusy();
    }));
    EXPECT_EQ(listOf(running), lists().free) << "the late callback leaves the record alone";
    EXPECT_FALSE(gptTextureIsFailed(running));
    EXPECT_EQ(lists().free->count, 512u);
}

TEST_F(GptTexturePoolTest, BaseNames)
{
    struct Case {
        const char* name;
        const char* base;
    };
    const Case cases[] = {
        {"dir\\sub/file.tid", "file.tid"},
        {"plain.tid", "plain.tid"},
        {"ends/in/slash/", ""},
        {"0123456789012345678901234567890", "0123456789012345678901234567890"}, // 31 bytes
        {"a/01234567890123456789012345678901", ""},                            // 32 bytes
        {"\x95\x5C\x83\x5C.tid", "\x95\x5C\x83\x5C.tid"},                       // trail bytes 0x5C
        {"dir\\\x95\x5C.tid", "\x95\x5C.tid"},
        {"\x81", "\x81"},                                                      // a lead byte at the end
    };
    for (const Case& c : cases) {
        char out[32];
        std::memset(out, 'x', sizeof out);
        gptTextureBaseName(c.name, out);
        EXPECT_STREQ(out, c.base) << c.name;
    }
    char out[32] = "x";
    gptTextureBaseName(nullptr, out);
    EXPECT_STREQ(out, "");
}

TEST_F(GptTexturePoolTest, FilterAndWrapSetLayerZeroOfTheDeviceTexture)
{
    LowTexture none;
    EXPECT_TRUE(gptSetTextureFilter(&none, 1, 1));
    EXPECT_TRUE(gptSetTextureWrap(&none, 2, 2));
    EXPECT_TRUE(gptSetTextureFilter(nullptr, 1, 1));

    GptTexture* texture = gptCreateTexture("sampled", 4, 4);
    ASSERT_TRUE(gptTextureIsDrawable(texture));
    IWin32Texture* native = nativeTexture(texture->low.texture);
    auto parameter = [native](GLenum name) {
        GLint value = 0;
        glGetSamplerParameteriv(native->applySamplerSettings(0), name, &value);
        return value;
    };
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR) << "made linear";
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT) << "made repeating";
    gptSetTextureFilter(&texture->low, 0, 1);
    gptSetTextureWrap(&texture->low, 1, 2);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_NEAREST);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_CLAMP);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    gptSetTextureWrap(&texture->low, 0, 7); // an index outside the table changes nothing
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
}

} // namespace
