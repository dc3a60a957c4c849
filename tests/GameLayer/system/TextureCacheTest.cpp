// The shared texture cache over pool textures (an OpenGL context makes their
// device textures): references, the last release, a full cache, and keys of
// texture set and name.
#include "GameLayer/system/TextureCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SystemLayer/graphics/GptTexture.h"
#include "support/image/ImageTest.h"

namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::openGlWindow());
        ASSERT_TRUE(gptTexturePoolInit(512));
    }
    void TearDown() override { gptTexturePoolTerm(); }

    static GptTexture* texture() { return gptCreateTexture("cached", 2, 2); }
    static const LinkList* listOf(const GptTexture* t) { return t->node.owner; }
};

TEST_F(TextureCacheTest, ReferencesShareARecordAndTheLastReleaseFreesIt)
{
    // The model loader's road: look up, load when absent, add a reference.
    GptTexture* body = texCacheFind(0, "body.tid");
    EXPECT_EQ(body, nullptr);
    body = texture();
    ASSERT_TRUE(texCacheAdd(0, "body.tid", body));
    EXPECT_EQ(texCacheFind(0, "body.tid"), body);
    GptTexture* unused = texture();
    EXPECT_TRUE(texCacheAdd(0, "body.tid", unused)) << "a second model adds a reference";
    EXPECT_EQ(texCacheFind(0, "body.tid"), body) << "the given texture is not stored";
    EXPECT_EQ(texCacheFind(0, "Body.tid"), nullptr) << "names compare exactly";

    texCacheRelease(body);
    EXPECT_EQ(texCacheFind(0, "body.tid"), body);
    EXPECT_EQ(listOf(body), gptTexturePoolLists().loaded);
    texCacheRelease(body);
    EXPECT_EQ(texCacheFind(0, "body.tid"), nullptr);
    EXPECT_EQ(texCacheIndexOf(0, "body.tid"), -1);
    EXPECT_EQ(listOf(body), gptTexturePoolLists().release) << "released through the pool";

    texCacheRelease(unused); // not cached: nothing happens
    EXPECT_EQ(listOf(unused), gptTexturePoolLists().loaded);
    texCacheRelease(nullptr);
}

TEST_F(TextureCacheTest, OneNameFromTwoModelFoldersSharesFromTwoTextureSetsDoesNot)
{
    // Models of any folder that use set 0 share "face.tid".
    GptTexture* face = texture();
    ASSERT_TRUE(texCacheAdd(0, "face.tid", face));
    EXPECT_EQ(texCacheFind(0, "face.tid"), face);
    ASSERT_TRUE(texCacheAdd(0, "face.tid", face));

    // The set-1 variant of the same name is another texture.
    EXPECT_EQ(texCacheFind(1, "face.tid"), nullptr);
    GptTexture* variant = texture();
    ASSERT_TRUE(texCacheAdd(1, "face.tid", variant));
    EXPECT_EQ(texCacheFind(1, "face.tid"), variant);
    EXPECT_EQ(texCacheFind(0, "face.tid"), face);
    EXPECT_EQ(texCacheFind(2, "face.tid"), nullptr);
    EXPECT_EQ(texCacheFind(7, "face.tid"), nullptr) << "any other set is \"TEXTURE\"";
    EXPECT_NE(texCacheIndexOf(1, "face.tid"), texCacheIndexOf(0, "face.tid"));
    EXPECT_STREQ(texCacheSetFolder(0), "TEXTURE00");
    EXPECT_STREQ(texCacheSetFolder(1), "TEXTURE01");
    EXPECT_STREQ(texCacheSetFolder(-1), "TEXTURE");

    texCacheRelease(variant);
    EXPECT_EQ(texCacheFind(1, "face.tid"), nullptr);
    EXPECT_EQ(texCacheFind(0, "face.tid"), face);
    texCacheRelease(face);
    texCacheRelease(face);
    EXPECT_EQ(texCacheFind(0, "face.tid"), nullptr);
}

TEST_F(TextureCacheTest, TheThousandTwentyFifthNameFails)
{
    GptTexture* shared = texture();
    for (int i = 0; i < kTextureCacheEntryCount; ++i)
        ASSERT_TRUE(texCacheAdd(2, ("name" + std::to_string(i)).c_str(), shared)) << i;
    GptTexture* extra = texture();
    EXPECT_FALSE(texCacheAdd(2, "one more", extra));
    EXPECT_EQ(texCacheFind(2, "one more"), nullptr);
    EXPECT_TRUE(texCacheAdd(2, "name1023", extra)) << "a present name still takes a reference";

    // Names that do not fit an entry with their set's folder stay uncached.
    const std::string longest(kTextureCacheNameSize - 1 - std::string("TEXTURE00/").size(), 'n');
    EXPECT_FALSE(texCacheAdd(0, (longest + "x").c_str(), extra));
    EXPECT_EQ(texCacheIndexOf(0, (longest + "x").c_str()), -1);
    EXPECT_FALSE(texCacheAdd(0, "null", nullptr));

    // Empty the cache: each release takes a reference from the first entry
    // still holding the texture; 1,025 in all, as "name1023" holds two.
    for (int i = 0; i <= kTextureCacheEntryCount; ++i)
        texCacheRelease(shared);
    EXPECT_EQ(texCacheFind(2, "name0"), nullptr);
    EXPECT_EQ(texCacheFind(2, "name1023"), nullptr);
    ASSERT_TRUE(texCacheAdd(0, longest.c_str(), extra)) << "the longest name that fits";
    EXPECT_EQ(texCacheFind(0, longest.c_str()), extra);
    texCacheRelease(extra);
}

} // namespace
