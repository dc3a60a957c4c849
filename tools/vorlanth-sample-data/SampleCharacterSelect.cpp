// The character choice of a new game with words and pictures: a backdrop,
// the chosen partner's name large over the profile on a plate, the three
// partners' portraits (the partner in front large between the arrows, the
// ones before and after small and dimmed beside them) sliding round with each
// step, gold arrows, a plate for the comment and a line with the keys. The
// parts are those the screen fills, named as in the tests' plain layout; the
// words are drawn with the sample font into the layout's own texture, and the
// portraits are the town's pictures of the partners on framed cards.
#include "SampleContent.h"
#include "SamplePlates.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/Cl3Writer.h"
#include "support/PartTreeLayout.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using testsupport::Canvas;
using testsupport::HudLayoutBuilder;
using testsupport::HudNode;
using testsupport::kTiGroupKind;
using testsupport::rgb;
using testsupport::tiImage;
using testsupport::TiImagePlan;
using testsupport::TiLayoutPlan;
using B = HudLayoutBuilder;

constexpr const char* kTexture = "character_select";
constexpr int kWidth = 512, kHeight = 512;
// Colour cells at (16 c, 64), 16 x 16; the words from row 96, one a row
// of 26; the arrows from row kArrowsTop.
constexpr int kBackdropCell = 2, kFloorCell = 3;
constexpr int kArrowsTop = 400, kArrowSize = 64;
constexpr std::uint32_t kPlate = Canvas::kPanel, kGold = Canvas::kGold;
constexpr std::uint32_t kWhite = 0xFFF0F0F0u, kPale = 0xFFE0C8A0u;
constexpr std::uint32_t kBackdrop = rgb(24, 20, 40), kFloor = rgb(44, 36, 62);

// The partners the roster offers, by name; every other character is the
// traveller.
struct Partner {
    int character;
    const char* name;
};
constexpr Partner kPartners[] = {{3, "Ayla"}, {5, "Bram"}, {6, "Corin"}};

struct Word {
    const char* text;
    std::uint32_t colour;
};
constexpr Word kWords[] = {
    {"Traveller", kGold}, {"Ayla", kGold}, {"Bram", kGold}, {"Corin", kGold},
    {"Choose your partner", kPale},
    {"Left / Right: turn    Return or a click: choose", kPale},
};
enum WordIndex : int { kTravellerWord, kFirstName, kTitle = kFirstName + 3, kKeys, kWordCount };

static_assert(kWordsTop + kWordCount * kWordHeight <= kArrowsTop, "the words run into the arrows");

std::vector<std::uint8_t> texture(const testsupport::FfuFont& face, std::vector<int>& widths)
{
    Canvas c(kWidth, kHeight, 0);
    const std::uint32_t cells[4] = {kPlate, kGold, kBackdrop, kFloor};
    for (int k = 0; k < 4; ++k)
        c.rect(16 * k, 64, 16 * k + 16, 80, cells[k]);
    // Words stand on the plate's colour, so that their scaled edges blend
    // into the plates they are drawn on.
    widths.clear();
    for (int k = 0; k < kWordCount; ++k) {
        const int width = face.width(kWords[k].text) + 4;
        widths.push_back(width);
        c.rect(0, wordTop(k), width, wordTop(k) + kWordHeight, kPlate);
        c.words(face, kWords[k].text, 0, wordTop(k), width, wordTop(k) + kWordHeight, kWords[k].colour);
    }
    // The arrows: gold points, left then right, on a clear ground.
    for (int side = 0; side < 2; ++side) {
        const int left = side * kArrowSize;
        for (int y = 0; y < kArrowSize - 8; ++y) {
            const int reach = (kArrowSize - 8) / 2 - std::abs(y - (kArrowSize - 8) / 2);
            if (side == 0)
                c.rect(left + 44 - reach, kArrowsTop + 4 + y, left + 44, kArrowsTop + 5 + y, kGold);
            else
                c.rect(left + 20, kArrowsTop + 4 + y, left + 20 + reach, kArrowsTop + 5 + y, kGold);
        }
    }
    return c.tid(kTexture);
}

using Images = PlateImages;

// Arrow `side` (0 left, 1 right) over (0, 0, w, h) of its part.
TiImagePlan arrowImage(int side, float w, float h)
{
    TiImagePlan image = tiImage(0, side * kArrowSize, kArrowsTop, (side + 1) * kArrowSize, kArrowsTop + kArrowSize);
    image.x1 = w;
    image.y1 = h;
    return image;
}

// The portraits' three slots (left, front, right; a portrait card is 7 wide
// to 10 high) and the slots off the screen a portrait slides in from.
struct Slot {
    float x, y, w, h;
};
constexpr Slot kLeft{580, 440, 210, 300}, kFront{1060, 290, 420, 600}, kRight{1710, 440, 210, 300};
constexpr Slot kOffLeft{-240, 440, 210, 300}, kOffRight{1950, 440, 210, 300};
constexpr std::int32_t kSlideFrames = 12;

// Animation `a` of a place: from slot `from` to slot `to` over the slide
// (held at `to` when they are the same).
void slide(testsupport::TiAnimBlockPlan& block, std::size_t a, const Slot& from, const Slot& to)
{
    testsupport::TiAnimationPlan& animation = block.animations[a];
    animation.tracks.resize(6);
    animation.tracks[0].keys = {testsupport::tiKey(0, from.x, from.y), testsupport::tiKey(kSlideFrames, to.x, to.y)};
    animation.tracks[5].keys = {testsupport::tiKey(0, from.w, from.h), testsupport::tiKey(kSlideFrames, to.w, to.h)};
}

TiLayoutPlan plan(const std::vector<int>& widths)
{
    HudLayoutBuilder b(kTexture);
    Images images(widths);
    std::vector<HudNode> top;
    top.push_back(imagesPart(images, "backdrop", 0, 0, 1920, 1080,
                             {Images::colour(kBackdropCell, 0, 0, 1920, 1080),
                              Images::colour(kFloorCell, 0, 700, 1920, 280)}));
    std::vector<TiImagePlan> title = Images::plate(520, 70);
    title.push_back(images.word(kTitle, 24, 8, 2.0f));
    top.push_back(imagesPart(images, "title", 1360, 40, 520, 70, title));
    // The places, each its own slot in each of the screen's three
    // animations: as built (0) the third place is in front, the first to
    // the right and "character_left" to the left; a step forward (1) brings
    // the first place in front from the right, a step back (2)
    // "character_left" from the left.
    top.push_back(B::node("character_left", kTiGroupKind, 0, 0));
    top.push_back(B::node("place_first", kTiGroupKind, 0, 0));
    top.push_back(B::node("place_third", kTiGroupKind, 0, 0));
    // The chosen partner's name and profile on a plate.
    std::vector<TiImagePlan> profilePlate = Images::plate(1220, 230);
    images.byPart["profile plate"] = profilePlate;
    HudNode profile = B::group("profile", 100, 60);
    HudNode plateNode = B::node("profile plate", kTiKindImages, -20, -20, 1220, 230);
    plateNode.imageCount = static_cast<std::int32_t>(profilePlate.size());
    HudNode names = B::node("character_names", kTiKindPattern, 10, 0, 400, 70);
    for (int character = 1; character <= 12; ++character) {
        int word = kTravellerWord;
        for (int k = 0; k < 3; ++k)
            if (kPartners[k].character == character)
                word = kFirstName + k;
        images.byPart["character_names"].push_back(images.word(word, 0, 0, 2.6f));
    }
    names.imageCount = 12;
    profile.children = {plateNode, names, B::text("sentence", 10, 106, 1180, 60, 26)};
    top.push_back(profile);
    top.push_back(B::group("arrows", 0, 0,
                           {imagesPart(images, "arrow_left", 834, 483, 97, 109, {arrowImage(0, 97, 109)}),
                            imagesPart(images, "arrow_right", 1610, 483, 97, 109, {arrowImage(1, 97, 109)})}));
    std::vector<TiImagePlan> commentPlate = Images::plate(600, 90);
    HudNode comment = B::group("comment", 970, 900);
    comment.children = {imagesPart(images, "comment_box", 0, 0, 600, 90, commentPlate),
                        B::text("text", 20, 26, 560, 50, 26)};
    top.push_back(comment);
    std::vector<TiImagePlan> keys = Images::plate(1100, 60);
    keys.push_back(images.word(kKeys, 24, 10, 1.5f));
    top.push_back(imagesPart(images, "keys", 80, 1000, 1100, 60, keys));

    TiLayoutPlan out = b.build(top);
    images.attachTo(out);
    for (testsupport::TiPartPlan& part : out.parts) {
        struct Path {
            const char* place;
            Slot built, forwardFrom, forwardTo, backFrom, backTo;
        };
        static const Path kPaths[] = {
            {"place_third", kFront, kFront, kLeft, kFront, kRight},
            {"place_first", kRight, kRight, kFront, kOffLeft, kLeft},
            {"character_left", kLeft, kOffRight, kRight, kLeft, kFront},
        };
        for (const Path& path : kPaths) {
            if (part.name != path.place)
                continue;
            testsupport::TiAnimBlockPlan block;
            block.channels = testsupport::tiPartChannels();
            block.animations.resize(3);
            slide(block, 0, path.built, path.built);
            slide(block, 1, path.forwardFrom, path.forwardTo);
            slide(block, 2, path.backFrom, path.backTo);
            part.animation = block;
        }
    }
    return out;
}

} // namespace

void addCharacterSelect(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    std::vector<int> widths;
    const std::vector<std::uint8_t> pixels = texture(face, widths);
    testsupport::Cl3Writer w;
    w.kind(4);
    w.addFile("character_select.til", testsupport::buildTiLayout(plan(widths)));
    w.addFile(std::string(kTexture) + ".tid", pixels);
    game["vorlanth/TI_GUI/character_select.CL3"] = w.build();
    for (const Partner& partner : kPartners) {
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/Texture/whole_body/chr_select_%02d.tid", partner.character);
        game[path] = characterPortrait(partner.character);
    }
}

} // namespace sampledata
