// The town library's welcome: a request event of the town, its event scene,
// the scene's talk data, background and still.
#include "SampleContent.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/AdvSceneFixture.h"
#include "support/EvtWriter.h"
#include "support/TidWriter.h"

namespace sampledata {

namespace {

constexpr std::uint32_t kBackground = 8, kStill = 8;
constexpr std::int32_t kLayerKey = 0, kStillKey = 0;

struct Colour {
    std::uint8_t r, g, b;
};

// A picture drawn by a function of its texel, stored A, R, G, B.
std::vector<std::uint8_t> picture(const std::string& name, std::uint32_t width, std::uint32_t height,
                                  const std::function<Colour(std::uint32_t, std::uint32_t)>& at)
{
    testsupport::TidFileLayout layout;
    layout.argb = true;
    testsupport::TidTextureLayout texture;
    texture.name = name;
    texture.width = width;
    texture.height = height;
    texture.bits = 32;
    texture.pixels.reserve(std::size_t{width} * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            const Colour c = at(x, y);
            texture.pixels.insert(texture.pixels.end(), {0xFF, c.r, c.g, c.b});
        }
    layout.textures = {texture};
    return testsupport::buildTid(layout);
}

// A picture of the event scenes' 3840 x 2160 double space in DXT1 blocks of
// one colour each: the design, a tenth of the size, gives each block's colour.
std::vector<std::uint8_t> screenPicture(const std::string& name,
                                        const std::function<Colour(std::uint32_t, std::uint32_t)>& design)
{
    constexpr std::uint32_t kWidth = 3840, kHeight = 2160;
    testsupport::TidTextureLayout texture;
    texture.name = name;
    texture.width = kWidth;
    texture.height = kHeight;
    texture.bits = 4;
    texture.fourCC = "DXT1";
    texture.formatFlags = 0x4;
    texture.pixels.reserve(std::size_t{kWidth / 4} * (kHeight / 4) * 8);
    for (std::uint32_t by = 0; by < kHeight / 4; ++by)
        for (std::uint32_t bx = 0; bx < kWidth / 4; ++bx) {
            const Colour c = design(bx * 4 / 10, by * 4 / 10);
            const auto colour = static_cast<std::uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
            const auto low = static_cast<std::uint8_t>(colour), high = static_cast<std::uint8_t>(colour >> 8);
            texture.pixels.insert(texture.pixels.end(), {low, high, low, high, 0, 0, 0, 0});
        }
    testsupport::TidFileLayout layout;
    layout.extended = true;
    layout.textures = {texture};
    return testsupport::buildTid(layout);
}

// The library: a plum wall, three shelves of coloured book spines and a
// wooden floor (drawn 10 % larger than the screen, so its edges stay out of
// sight).
std::vector<std::uint8_t> libraryBackground()
{
    static const Colour kSpines[] = {{170, 50, 50}, {60, 110, 170}, {200, 160, 60}, {70, 140, 80}, {130, 80, 150}};
    return screenPicture("library", [](std::uint32_t x, std::uint32_t y) -> Colour {
        if (y >= 176)
            return ((x / 48 + y / 8) % 2 == 0) ? Colour{120, 80, 45} : Colour{105, 70, 40};
        const bool inCase = x >= 24 && x < 360 && y >= 16;
        if (!inCase)
            return {70, 45, 75};
        // Three shelves, each a board under a row of spines.
        const std::uint32_t row = (y - 16) / 53, inRow = (y - 16) % 53;
        if (row > 2 || inRow >= 45 || x < 32 || x >= 352)
            return {95, 60, 35};
        const std::uint32_t spine = (x - 32) / 10 + row * 7;
        const std::uint32_t top = 6 + (spine * 5) % 14;
        if (inRow < top || (x - 32) % 10 == 9)
            return {50, 32, 22};
        return kSpines[spine % 5];
    });
}

// The valley's oldest picture: sky, a sun, two green hills and a river; shown
// eight times its size in the double space, over the whole screen.
std::vector<std::uint8_t> valleyStill()
{
    constexpr std::uint32_t kWidth = 480, kHeight = 270;
    return picture("valley", kWidth, kHeight, [](std::uint32_t x, std::uint32_t y) -> Colour {
        const int dx = static_cast<int>(x) - 360, dy = static_cast<int>(y) - 50;
        const int left = 95 + (static_cast<int>(x) - 120) * (static_cast<int>(x) - 120) / 200;
        const int right = 115 + (static_cast<int>(x) - 380) * (static_cast<int>(x) - 380) / 260;
        const int iy = static_cast<int>(y);
        const int river = 240 + (iy - 270) / 2;
        if (iy > 125 && std::abs(static_cast<int>(x) - river) < (iy - 115) / 4)
            return {70, 120, 200};
        if (iy >= std::min(left, right))
            return iy >= left ? Colour{60, 140, 60} : Colour{90, 170, 70};
        if (dx * dx + dy * dy < 30 * 30)
            return {250, 220, 90};
        const auto blue = static_cast<std::uint8_t>(230 - y / 3);
        return {static_cast<std::uint8_t>(120 + y / 4), static_cast<std::uint8_t>(180 + y / 8), blue};
    });
}

// The scene: the library fades in, the librarian greets (voiced) and asks;
// "The books" answers with a line and asks again; "The pictures" shows the
// still on its own until decide, then a line over it, and ends the scene.
testsupport::AdvSceneScript welcomeScene()
{
    using Value = testsupport::AdvSceneScript::Value;
    testsupport::AdvSceneScript s;
    s.variable("chosen", -1);
    s.open();
    s.op(3050, {kLayerKey, 0, static_cast<std::int32_t>(kBackground)});
    s.opWith(3050, {kLayerKey, 1, 0, 0, 0, 0, 0.5f}); // fades in once its picture is there
    s.op(3020, {200, 1, SampleEvent::kLineWelcome, 0});
    s.label("ask");
    s.op(3045, {20000, 0});
    s.opWith(3045, {20000, 10, 0, "The books", SampleEvent::kBooks});
    s.opWith(3045, {20000, 10, 1, "The pictures", SampleEvent::kPictures});
    s.opWith(3045, {20000, 20, "What brings you here?"});
    s.opWith(3045, {20000, 100, Value::variable("chosen")});
    s.jumpUnlessEqual("chosen", SampleEvent::kBooks, "pictures");
    s.op(3020, {200, 1, SampleEvent::kLineBooks, 0});
    s.jump("ask");
    s.label("pictures");
    s.op(3160, {kStillKey, 0, 0, static_cast<std::int32_t>(kStill), 0});
    s.opWith(3160, {kStillKey, 700, 0, 0, 0, 0, 0.0f, 0.0f, 8.0f, 8.0f, 0.0f});
    s.opWith(3160, {kStillKey, 1, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f}); // waits for its picture
    s.waitDecide(); // the picture on its own until the player goes on
    s.op(3020, {200, 1, SampleEvent::kLinePicture, 0});
    s.opWith(3160, {kStillKey, -1, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f});
    s.close();
    return s;
}

void add(ArchiveFiles& archive, const testsupport::AdvSceneFile& file) { archive[file.path] = file.data; }

} // namespace

void addEventScene(ArchiveFiles& game, ArchiveFiles& script)
{
    using namespace testsupport;
    // The first visit plays the scene and gives the money; later visits go
    // straight to the library's list.
    game[evtPath(0, SampleEvent::kTownEntry)] = EvtWriter()
                                                    .op(kHvStart)
                                                    .op(kHvIfOr, {SampleEvent::kSeenFlag})
                                                    .op(kHvElse)
                                                    .op(kHvCall, {SampleEvent::kScene})
                                                    .op(kHvAddMoney, {SampleEvent::kMoney})
                                                    .op(kHvFlagOn, {SampleEvent::kSeenFlag})
                                                    .op(kHvEndIf)
                                                    .end()
                                                    .build();
    add(script, welcomeScene().file(SampleEvent::kScene));
    add(script, advTalkData(SampleEvent::kScene,
                            {
                                {SampleEvent::kLineWelcome, 0, 0, -1, "Librarian", -1, SampleEvent::kVoice,
                                 "Welcome to the valley library. Mind the dust."},
                                {SampleEvent::kLineBooks, 0, 0, -1, "Librarian", -1, 0,
                                 "The books are on the left shelves. Anything else?"},
                                {SampleEvent::kLinePicture, 0, 0, -1, "Librarian", -1, 0,
                                 "This is the valley's oldest picture. Come back any time."},
                            }));
    game["/EVENT/BG/" + std::string("000008.tid")] = libraryBackground();
    game["/EVENT/STILL/PICT/" + std::string("000008.tid")] = valleyStill();
}

std::vector<xactwriter::VoiceCue> eventVoiceCues() { return {{SampleEvent::kVoice, SampleEvent::kVoiceSeconds}}; }

} // namespace sampledata
