// Faces gathered into groups: side by side they go out texture run by
// texture run, each group's own order kept; overlapping groups, a card's
// shine, a draw that is not a quad or a change of draw state keep the order
// the draws came in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/battle/BattleDrawGroups.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {

// What reaches the graphics beneath: "name@x" for a draw, words for the rest.
class Recorder final : public WndGraphics {
public:
    std::vector<std::string> log;

    void setScreenSpace(float, float) override { log.push_back("space"); }
    void setWorldMatrix(const float*) override { log.push_back("world"); }
    void setPrimShader(std::int32_t) override { log.push_back("shader"); }
    void setCullMode(std::int32_t) override { log.push_back("cull"); }
    void setDepthMode(std::int32_t, bool) override { log.push_back("depth"); }
    void drawPrim(std::int32_t kind, const WndVertex* v, std::int32_t count, GptTexture* texture) override
    {
        std::string name = texture == nullptr ? "flat" : texture == kPicture1 ? "p1" : texture == kPicture2 ? "p2" : "parts";
        if (kind != kWndPrimQuad || count != 2)
            name = "lines";
        log.push_back(name + "@" + std::to_string(static_cast<int>(v[0].x)));
    }
    GptTexture* createTexture(const char*, std::uint32_t, std::uint32_t) override { return nullptr; }
    GptTexture* loadTexture(std::int32_t, const char*) override { return nullptr; }
    void releaseTexture(GptTexture*) override {}
    bool textureReady(const GptTexture*) override { return true; }
    void textureSize(const GptTexture*, std::uint32_t* w, std::uint32_t* h) override { *w = *h = 0; }
    void prepareGlyphPage(GptTexture*) override {}
    std::uint8_t* lockTexture(GptTexture*) override { return nullptr; }
    void unlockTexture(GptTexture*) override {}
    bool texturesAreBgra() override { return true; }

    static inline GptTexture* const kPicture1 = reinterpret_cast<GptTexture*>(0x100);
    static inline GptTexture* const kPicture2 = reinterpret_cast<GptTexture*>(0x200);
    static inline GptTexture* const kParts = reinterpret_cast<GptTexture*>(0x300);
};

std::vector<std::string> g_shines;
void recordShine(std::int32_t pair, float, float) { g_shines.push_back("shine " + std::to_string(pair)); }

// A 10 x 10 quad at (x, y) through whatever graphics are installed.
void quad(GptTexture* texture, float x, float y = 0.0f)
{
    const WndVertex v[4] = {{x, y, 0, 1, 1, 1, 1, 1, 0, 0},
                            {x + 10, y, 0, 1, 1, 1, 1, 1, 1, 0},
                            {x + 10, y + 10, 0, 1, 1, 1, 1, 1, 1, 1},
                            {x, y + 10, 0, 1, 1, 1, 1, 1, 0, 1}};
    wndGraphics().drawPrim(kWndPrimQuad, v, 2, texture);
}

// A face at x: its backing, picture, frame, name strip and figures.
void face(GptTexture* picture, float x, float y = 0.0f)
{
    quad(nullptr, x, y);
    quad(picture, x, y);
    quad(Recorder::kParts, x, y);
    quad(Recorder::kParts, x, y);
    quad(picture, x, y);
    quad(Recorder::kParts, x, y);
}

class BattleDrawGroupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        before_ = wndSetGraphics(&recorder);
        shineBefore_ = uiSpriteSetShineFn(recordShine);
        g_shines.clear();
    }
    void TearDown() override
    {
        batDrawGroupsEnd();
        uiSpriteSetShineFn(shineBefore_);
        wndSetGraphics(before_);
    }
    Recorder recorder;

private:
    WndGraphics* before_ = nullptr;
    UiSpriteShineFn shineBefore_ = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(BattleDrawGroupsTest, FacesSideBySideGoOutTextureByTextureEachInItsOwnOrder)
{
    ASSERT_TRUE(batDrawGroupsBegin());
    EXPECT_FALSE(batDrawGroupsBegin()) << "one gathering at a time";
    for (float x : {0.0f, 20.0f, 40.0f}) {
        batDrawGroupsNext();
        face(x == 20.0f ? Recorder::kPicture2 : Recorder::kPicture1, x);
    }
    EXPECT_TRUE(recorder.log.empty()) << "held until the end";
    batDrawGroupsEnd();
    EXPECT_EQ(recorder.log, (Log{"flat@0", "flat@20", "flat@40",      // every backing
                                 "p1@0", "p1@40", "p2@20",           // the pictures, one texture after the other
                                 "parts@0", "parts@0", "parts@20", "parts@20", "parts@40", "parts@40",
                                 "p1@0", "p1@40", "p2@20",           // the name strips
                                 "parts@0", "parts@20", "parts@40"}));
    EXPECT_EQ(&wndGraphics(), &recorder) << "the graphics beneath are back";
    recorder.log.clear();
    quad(Recorder::kParts, 5);
    EXPECT_EQ(recorder.log, (Log{"parts@5"})) << "nothing is gathered any more";
}

TEST_F(BattleDrawGroupsTest, OverlapShineOtherPrimitivesAndStateChangesKeepTheOrder)
{
    const Log inOrder = {"flat@0", "p1@0", "parts@0", "parts@0", "p1@0", "parts@0",
                         "flat@5", "p2@5", "parts@5", "parts@5", "p2@5", "parts@5"};
    // Two faces sharing a strip of pixels.
    ASSERT_TRUE(batDrawGroupsBegin());
    batDrawGroupsNext();
    face(Recorder::kPicture1, 0);
    batDrawGroupsNext();
    face(Recorder::kPicture2, 5, 9.5f);
    batDrawGroupsEnd();
    EXPECT_EQ(recorder.log, inOrder);

    // Faces touching edge to edge share none: they are grouped.
    recorder.log.clear();
    ASSERT_TRUE(batDrawGroupsBegin());
    batDrawGroupsNext();
    face(Recorder::kPicture1, 0);
    batDrawGroupsNext();
    face(Recorder::kPicture1, 10);
    batDrawGroupsEnd();
    EXPECT_EQ(recorder.log.front(), "flat@0");
    EXPECT_EQ(recorder.log[1], "flat@10");

    // A shine takes the draw just made: it comes right after the picture.
    recorder.log.clear();
    ASSERT_TRUE(batDrawGroupsBegin());
    UiSpriteShineFn gathering = uiSpriteSetShineFn(nullptr);
    uiSpriteSetShineFn(gathering);
    batDrawGroupsNext();
    quad(nullptr, 0);
    quad(Recorder::kPicture1, 0);
    gathering(1, 1.0f, 2.0f);
    EXPECT_TRUE(g_shines.empty()) << "held with the draws";
    quad(Recorder::kParts, 0);
    batDrawGroupsNext();
    quad(nullptr, 40);
    batDrawGroupsEnd();
    EXPECT_EQ(recorder.log, (Log{"flat@0", "p1@0", "parts@0", "flat@40"}));
    EXPECT_EQ(g_shines, (Log{"shine 1"}));
    EXPECT_EQ(uiSpriteSetShineFn(recordShine), recordShine) << "the shine beneath is back";

    // A draw of another kind, or a state change, sends what came before it.
    recorder.log.clear();
    ASSERT_TRUE(batDrawGroupsBegin());
    batDrawGroupsNext();
    quad(Recorder::kPicture1, 0);
    const WndVertex line[2] = {{0, 0, 0, 1, 1, 1, 1, 1, 0, 0}, {9, 9, 0, 1, 1, 1, 1, 1, 0, 0}};
    wndGraphics().drawPrim(kGptLines, line, 1, nullptr);
    batDrawGroupsNext();
    quad(Recorder::kPicture2, 20);
    wndGraphics().setPrimShader(0);
    quad(Recorder::kParts, 40);
    batDrawGroupsEnd();
    EXPECT_EQ(recorder.log, (Log{"p1@0", "lines@0", "p2@20", "shader", "parts@40"}));
}

} // namespace
