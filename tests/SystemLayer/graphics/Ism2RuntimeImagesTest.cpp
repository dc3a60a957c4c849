// A model instance's texture table: filling it from the file, the name rule
// and binding once or replacing.
#include "SystemLayer/graphics/Ism2RuntimeImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "SystemLayer/graphics/Ism2File.h"
#include "support/Ism2Writer.h"

namespace {

// Only compared, never used: distinct addresses stand for two textures.
CTexture* fakeTexture(int n)
{
    static char storage[4];
    return reinterpret_cast<CTexture*>(&storage[n]);
}

TEST(Ism2RuntimeImages, TheTableHoldsEveryTextureEntryUnbound)
{
    std::vector<std::uint8_t> bytes = testsupport::buildRigidIsm2(true);
    ASSERT_TRUE(ism2PrepareFile(bytes.data(), bytes.size()));
    Ism2RuntimeImage images[2];
    ASSERT_EQ(ism2FillRuntimeImages(bytes.data(), images, 2), 1u);
    EXPECT_EQ(images[0].entry, ism2GetTextureEntry(bytes.data(), 0));
    EXPECT_STREQ(images[0].name, "body.tid");
    EXPECT_EQ(images[0].texture, nullptr);
    EXPECT_EQ(ism2FillRuntimeImages(bytes.data(), images, 0), 0u);
}

TEST(Ism2RuntimeImages, NamesMatchUpToTheLaterLastDot)
{
    struct Case {
        const char* name;
        const char* entry;
        bool matches;
    };
    const Case cases[] = {
        {"body.tid", "body.tid", true},
        {"body.png", "body.tid", true}, // another extension binds the same entry
        {"body", "body.tid", false},    // no extension: must match in full
        {"body", "body", true},
        {"body.tid", "body", false},
        {"bodyx.tid", "body.tid", false},
        {"body.tid", "bodyx.tid", false},
        {"a.b.tid", "a.b.png", true},
        {"a.b.tid", "a.c.tid", false},
        {nullptr, "body.tid", false},
        {"body.tid", nullptr, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ism2TextureNameMatches(c.name, c.entry), c.matches)
            << (c.name ? c.name : "null") << " / " << (c.entry ? c.entry : "null");
}

TEST(Ism2RuntimeImages, BindingTakesTheFirstMatchAndOnceLeavesABoundTexture)
{
    Ism2RuntimeImage images[3] = {{nullptr, "skin.tid", nullptr}, {nullptr, "face.tid", nullptr},
                                  {nullptr, "face.png", nullptr}};

    EXPECT_EQ(ism2BindRuntimeImage(images, 3, "face.dds", fakeTexture(0), true), 1);
    EXPECT_EQ(images[1].texture, fakeTexture(0));
    EXPECT_EQ(images[2].texture, nullptr);

    // Once: the first match is taken already, so nothing changes.
    EXPECT_EQ(ism2BindRuntimeImage(images, 3, "face.tid", fakeTexture(1), true), -1);
    EXPECT_EQ(images[1].texture, fakeTexture(0));
    EXPECT_EQ(images[2].texture, nullptr);

    // Replacing binds over it.
    EXPECT_EQ(ism2BindRuntimeImage(images, 3, "face.tid", fakeTexture(1), false), 1);
    EXPECT_EQ(images[1].texture, fakeTexture(1));

    EXPECT_EQ(ism2BindRuntimeImage(images, 3, "face", fakeTexture(2), false), -1);
    EXPECT_EQ(ism2BindRuntimeImage(images, 0, "skin.tid", fakeTexture(2), false), -1);
    EXPECT_EQ(images[0].texture, nullptr);
}

} // namespace
