// The event scene's characters as drawn: picture characters at slots 1, 0
// and 2 part way into their entrances, and an animated character at half
// opacity over a white screen; and an MA package's layer textures taken from
// its files. 192 × 108 target (10 units a pixel).
#include "GameLayer/adv/AdvChara.h"

#include <vector>

#include "GameLayer/adv/MaWorkPlayer.h"
#include "AdvImageFixture.h"
#include "support/Cl3Writer.h"
#include "support/MaWriter.h"
#include "support/TidWriter.h"

namespace {

class AdvCharaImage : public AdvImageTest {
protected:
    void TearDown() override
    {
        for (ADV_CHARA* chara : charas_) {
            maWorkRelease(&chara->player);
            delete chara;
        }
        AdvImageTest::TearDown();
    }

    // A texture of one colour with a black band across its top eighth.
    GptTexture* banded(const char* name, int width, int height, std::uint32_t colour)
    {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, colour);
        for (int y = 0; y < height / 8; ++y)
            for (int x = 0; x < width; ++x)
                pixels[static_cast<std::size_t>(y) * width + x] = rgba(0, 0, 0);
        return poolTexture(name, width, height, pixels);
    }

    ADV_CHARA& chara(std::int8_t kind)
    {
        charas_.push_back(new ADV_CHARA{});
        ADV_CHARA& c = *charas_.back();
        c.kind = kind;
        c.scale.set(0.5f);
        c.red.set(1.0f);
        c.green.set(1.0f);
        c.blue.set(1.0f);
        maWorkReset(&c.player);
        return c;
    }
    ADV_CHARA& picture(GptTexture* texture)
    {
        ADV_CHARA& c = chara(kAdvCharaPicture);
        c.picture.texture = texture;
        spriteDrawParamInit(&c.picture.sprite, static_cast<float>(texture->low.width),
                            static_cast<float>(texture->low.height));
        spriteDrawParamSetTexture(&c.picture.sprite, texture, 0, 0, 0, 0);
        c.picture.sprite.pivotX = c.picture.sprite.width * 0.5f;
        c.picture.state = kAdvPictShown;
        return c;
    }
    // One frame: the passes rewound (each queued MA draw replays once), the
    // screen white, the characters placed and drawn.
    testsupport::Image draw()
    {
        gptBeginFrame();
        gptFrameReset();
        begin2D();
        auto screen = gptQuad(0, 0, 1920, 1080, kWhite);
        gptDrawPrim(kGptTriangleFan, screen.data(), 2, nullptr);
        for (ADV_CHARA* c : charas_) {
            advCharaPlace(*c);
            advCharaDraw(*c);
        }
        return replay({3});
    }

    std::vector<ADV_CHARA*> charas_;
};

TEST_F(AdvCharaImage, PicturesAtSlotsOneZeroAndTwoPartWayIntoTheirEntrances)
{
    // 400 × 800 pictures: red from the left and below, green at its slot
    // fading in, blue from the right and above; 6 of the 15 frames done.
    ADV_CHARA& red = picture(banded("red", 400, 800, rgba(220, 40, 40)));
    ADV_CHARA& green = picture(banded("green", 400, 800, rgba(40, 200, 60)));
    ADV_CHARA& blue = picture(banded("blue", 400, 800, rgba(50, 80, 230)));
    advCharaShow(&red, 1, 201, 0.25f);
    advCharaShow(&green, 0, 0, 0.25f);
    green.opacity.begin(0.0f, 1.0f, 0.25f); // entrance 0 shows at once; this one fades in
    advCharaShow(&blue, 2, 102, 0.25f);
    for (int f = 0; f < 6; ++f)
        for (ADV_CHARA* c : {&red, &green, &blue})
            for (AdvRamp* ramp : {&c->x, &c->y, &c->opacity})
                ramp->advance();
    EXPECT_FLOAT_EQ(red.x.current, 240.0f);
    EXPECT_FLOAT_EQ(red.y.current, 648.0f);

    testsupport::Image image = draw();
    // Red at opacity 0.4: centred on x 240, its bottom edge at 1080 + 648
    // (below the screen).
    EXPECT_GT(image.pixel(24, 105)[0], image.pixel(24, 105)[1] + 50);
    EXPECT_GT(image.pixel(24, 80)[1], 240) << "above the red picture's top";
    // Blue: from x 1920 towards 1320, its bottom at 1080 - 648 = 432.
    EXPECT_GT(image.pixel(168, 30)[2], image.pixel(168, 30)[0] + 50);
    EXPECT_GT(image.pixel(168, 60)[1], 240) << "below the blue picture's bottom edge";
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "chara_pictures_entering"));

    // A character not shown is not drawn.
    for (ADV_CHARA* c : {&red, &green, &blue})
        c->flags = 0;
    testsupport::Image empty = draw();
    EXPECT_GT(empty.pixel(24, 100)[1], 240);
    EXPECT_GT(empty.pixel(168, 30)[0], 240);
}

TEST_F(AdvCharaImage, AnAnimatedCharacterIsDrawnAtItsOpacityEachLayerAtItsOwnAlpha)
{
    // One 400 × 800 layer: (x, y) = (960 - 400, 2 × (0 - 100)) at scale 1.
    testsupport::MaPlan plan;
    plan.textures = {{64, 64}};
    plan.textureNames = {"body.png"};
    plan.groups.push_back({});
    plan.groups[0].layers.push_back(testsupport::maGridLayer(1, 1));
    plan.groups[0].layers[0].scale[0] = 400.0f;
    plan.groups[0].layers[0].scale[1] = 800.0f;
    const std::vector<std::uint8_t> bytes = testsupport::buildMa(plan);

    ADV_CHARA& c = chara(kAdvCharaAnimation);
    maWorkTakeFile(&c.player, bytes.data(), bytes.size());
    ASSERT_NE(c.player.instance, nullptr);
    GptTexture* texture = banded("layer", 64, 64, rgba(220, 40, 40));
    c.player.layerTextures[0] = c.player.drawTextures[0] = texture;
    maFileSetTexture(c.player.data, 0, texture);
    maUpdate(c.player.instance);
    c.animState = kAdvAnimRunning;
    c.flags = kAdvCharaShown;
    c.x.set(960.0f);
    c.opacity.set(0.5f);

    testsupport::Image image = draw();
    const std::uint8_t* body = image.pixel(76, 30);
    EXPECT_NEAR(body[0], (255 + 220) / 2, 4) << "half way between the screen and the layer";
    EXPECT_NEAR(body[1], (255 + 40) / 2, 4);
    EXPECT_GT(image.pixel(100, 30)[1], 240) << "right of the layer";
    EXPECT_TRUE(testsupport::matchesExpectedImage(image, "GameLayer/adv", "chara_animation_half"));

    // Opacity 0 draws nothing; an opacity below 0.01 neither.
    for (float opacity : {0.0f, 0.005f}) {
        c.opacity.set(opacity);
        EXPECT_GT(draw().pixel(76, 30)[1], 250) << opacity;
    }
    c.player.layerTextures[0] = c.player.drawTextures[0] = nullptr; // the pool's, released with it
}

TEST_F(AdvCharaImage, APackagesLayersTakeTheLastFileOfTheirNameAndTheirFacesFollowTheKey)
{
    testsupport::MaPlan plan;
    plan.textures = {{64, 64}, {64, 64}, {64, 64}};
    plan.textureNames = {"body.png", "000001.png", "000002.png"};
    for (std::uint32_t t = 0; t < 3; ++t) {
        plan.groups.push_back({});
        plan.groups.back().texture = t;
        plan.groups.back().layers.push_back(testsupport::maGridLayer(1, 1));
    }
    testsupport::Cl3Writer w;
    w.addFile("main.MA", testsupport::buildMa(plan));
    w.addFile("body.tid", testsupport::buildArgbTid("body", 8, 8, 255, 200, 0, 0));
    w.addFile("000001.tid", testsupport::buildArgbTid("000001", 8, 8, 255, 0, 200, 0));
    w.addFile("body.tid", testsupport::buildArgbTid("body2", 16, 8, 255, 0, 0, 200));
    const std::vector<std::uint8_t> package = w.build();

    MaWorkPlayer player;
    maWorkReset(&player);
    maWorkTakePackage(&player, package.data(), package.size());
    ASSERT_NE(player.instance, nullptr);
    ASSERT_NE(player.layerTextures[0], nullptr);
    EXPECT_EQ(player.layerTextures[0]->low.width, 16u) << "the later of two files with one name";
    EXPECT_NE(player.layerTextures[1], nullptr);
    EXPECT_EQ(player.layerTextures[2], nullptr) << "not in the package: the layer draws untextured";
    EXPECT_EQ(player.drawTextures[0], player.layerTextures[0]);
    std::uint32_t width = 0, height = 0;
    maWorkLargestTexture(&player, &width, &height);
    EXPECT_EQ(width, 16u);
    EXPECT_EQ(height, 8u);
    EXPECT_EQ(player.numberMap[1], 0) << "a package fills no number map";

    // Faces: numbered layers from a folder; the key picks which texture they all draw.
    player.numberMap[1] = 1;
    player.numberMap[2] = 2;
    GptTexture* second = poolTexture("second", 4, 4, std::vector<std::uint32_t>(16, rgba(0, 0, 255)));
    player.drawTextures[2] = second;
    begin2D();
    maWorkDraw(&player, 2);
    EXPECT_EQ(maFileGetTexture(player.data, 1), second);
    EXPECT_EQ(maFileGetTexture(player.data, 2), second);
    EXPECT_EQ(maFileGetTexture(player.data, 0), player.layerTextures[0]);
    maWorkDraw(&player, 7);
    EXPECT_EQ(maFileGetTexture(player.data, 2), player.layerTextures[1]) << "an unmapped key draws face 1";
    replay({3});
    player.drawTextures[2] = nullptr;
    maWorkRelease(&player);
}

} // namespace
