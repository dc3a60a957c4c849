// What the town plays of its days. The day's training: first the training
// itself, a framed plate across the middle of the screen with the training's
// emblem (it rises and falls as the traveller works, then rests) and its
// name and words; then the cut-in of how it went, a smaller plate that
// slides in from the right below it with the grade the result screen gives
// ("Superb!", "Great!", "Good", "Missed") and a line. The daybreak: a plate
// over the town whose sun rises, with the words of a new day. Each is an
// animation package of its own (one per training of the list, one per
// character and grade for the cut-ins, the daybreak) whose records stand in
// the window front (over the town's black during the training), so that
// each shows from its first frame. Our own shapes, colours and words.
#include "SampleContent.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "support/Cl3Writer.h"
#include "support/KvdWriter.h"
#include "support/PixelCanvas.h"
#include "support/TextureText.h"
#include "support/TiLayoutWriter.h"

namespace sampledata {

namespace {

using testsupport::Canvas;
using testsupport::kvdCommand;
using testsupport::kvdKey;
using testsupport::rgb;
using testsupport::tiImage;
using testsupport::TiImagePlan;
using testsupport::TiLayoutPlan;

constexpr std::uint32_t kPlate = rgb(28, 36, 62), kRim = rgb(230, 190, 80), kTitle = rgb(250, 215, 100),
                        kLine = rgb(235, 232, 222), kNight = rgb(8, 10, 18);
constexpr int kWordHeight = 26;
// The animation's flag that tells the town it has finished.
constexpr std::int32_t kFinishedFlag = 3;
// The records hold their last keys this long: the town releases them.
constexpr std::int32_t kHold = 3600;

// ---- the training --------------------------------------------------------------------------------------

// Texture: the emblem, 128 x 128 at (0, 0); the plate's colour, its rim and
// the screen's dark, 16 x 16 cells at (128, 0), (160, 0) and (192, 0); the
// title at (0, 128) and the line at (0, 160).
constexpr int kShowWidth = 256, kShowHeight = 192;
constexpr int kEmblem = 128, kPlateCell = 128, kRimCell = 160, kNightCell = 192, kShowTitleTop = 128,
              kShowLineTop = 160;

enum class Emblem { Sword, Book, Blades, Flower, Eye, Boot, Moon, Sun };

// A plate's words and emblem.
struct Show {
    const char* title;
    const char* line;
    Emblem emblem;
};

// The training list's rows 1 to 7, in its order.
constexpr Show kTrainings[7] = {
    {"Strength", "Train with the sword", Emblem::Sword},  {"Mind", "Study the old spells", Emblem::Book},
    {"Technique", "Practise the forms", Emblem::Blades},  {"Charm", "Meet the townsfolk", Emblem::Flower},
    {"Sense", "Read the tracks", Emblem::Eye},             {"Agility", "Run the hills", Emblem::Boot},
    {"Rest day", "Train lightly", Emblem::Moon},
};
constexpr Show kDaybreak = {"A new day", "The sun is up again.", Emblem::Sun};

// A thick line from (x0, y0) to (x1, y1).
void stroke(Canvas& c, float x0, float y0, float x1, float y1, int half, std::uint32_t colour)
{
    const int steps = static_cast<int>(std::hypot(x1 - x0, y1 - y0)) + 1;
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const int x = static_cast<int>(x0 + (x1 - x0) * t), y = static_cast<int>(y0 + (y1 - y0) * t);
        c.rect(x - half, y - half, x + half + 1, y + half + 1, colour);
    }
}

void drawEmblem(Canvas& c, Emblem emblem)
{
    const std::uint32_t steel = rgb(215, 220, 232), gold = rgb(235, 190, 70), leather = rgb(130, 85, 50);
    switch (emblem) {
    case Emblem::Sword:
        c.rect(58, 8, 70, 88, steel);
        for (int y = 0; y < 8; ++y) // the point
            c.rect(58 + y * 6 / 8, 8 - y, 70 - y * 6 / 8, 9 - y, steel);
        c.rect(62, 12, 66, 84, rgb(170, 178, 195));
        c.rect(36, 86, 92, 96, gold);
        c.rect(59, 96, 69, 116, leather);
        c.disc(64, 119, 7, gold);
        break;
    case Emblem::Book:
        c.rect(14, 30, 64, 100, rgb(150, 60, 50));
        c.rect(64, 30, 114, 100, rgb(170, 70, 60));
        c.rect(18, 34, 62, 96, rgb(240, 230, 200));
        c.rect(66, 34, 110, 96, rgb(240, 230, 200));
        for (int row = 0; row < 6; ++row) {
            c.rect(24, 44 + 9 * row, 56, 46 + 9 * row, rgb(120, 110, 95));
            c.rect(72, 44 + 9 * row, 104, 46 + 9 * row, rgb(120, 110, 95));
        }
        break;
    case Emblem::Blades:
        stroke(c, 24, 24, 100, 100, 4, steel);
        stroke(c, 104, 24, 28, 100, 4, steel);
        stroke(c, 86, 100, 110, 76, 3, gold);
        stroke(c, 18, 76, 42, 100, 3, gold);
        c.disc(104, 106, 6, leather);
        c.disc(24, 106, 6, leather);
        break;
    case Emblem::Flower:
        c.rect(61, 64, 67, 122, rgb(60, 140, 50));
        c.disc(48, 96, 9, rgb(70, 160, 60));
        for (int k = 0; k < 6; ++k) {
            const float a = static_cast<float>(k) * 1.0472f;
            c.disc(64 + static_cast<int>(22 * std::cos(a)), 44 + static_cast<int>(22 * std::sin(a)), 14,
                   rgb(230, 100, 150));
        }
        c.disc(64, 44, 11, rgb(250, 220, 80));
        break;
    case Emblem::Eye:
        for (int y = 30; y < 98; ++y) {
            const float h = 1.0f - std::abs(static_cast<float>(y) - 64.0f) / 34.0f;
            const int reach = static_cast<int>(54.0f * std::sqrt(h));
            c.rect(64 - reach, y, 64 + reach, y + 1, rgb(240, 240, 235));
        }
        c.disc(64, 64, 22, rgb(60, 120, 200));
        c.disc(64, 64, 11, rgb(20, 20, 30));
        c.disc(57, 57, 4, rgb(250, 250, 250));
        break;
    case Emblem::Boot:
        c.rect(50, 30, 80, 98, leather);
        c.rect(50, 84, 112, 104, leather);
        c.rect(50, 104, 112, 110, rgb(80, 50, 30));
        for (int k = 0; k < 4; ++k)
            c.rect(14 + 6 * k, 30 + 10 * k, 50, 37 + 10 * k, rgb(245, 245, 250));
        break;
    case Emblem::Moon:
        c.disc(60, 64, 40, rgb(245, 225, 140));
        c.disc(80, 52, 36, kPlate);
        c.disc(100, 96, 5, rgb(245, 225, 140));
        c.disc(108, 30, 4, rgb(245, 225, 140));
        break;
    case Emblem::Sun:
        for (int k = 0; k < 12; ++k) {
            const float a = static_cast<float>(k) * 0.5236f;
            stroke(c, 64 + 40 * std::cos(a), 64 + 40 * std::sin(a), 64 + 58 * std::cos(a), 64 + 58 * std::sin(a), 3,
                   rgb(250, 200, 70));
        }
        c.disc(64, 64, 32, rgb(255, 215, 80));
        c.disc(64, 64, 26, rgb(255, 235, 130));
        break;
    }
}

std::vector<std::uint8_t> showTexture(const Show& training, const testsupport::FfuFont& face, int* titleWidth,
                                      int* lineWidth)
{
    // Every piece stands on the plate's colour, so that the scaled words and
    // the emblem's edges blend into the plate.
    Canvas c(kShowWidth, kShowHeight, kPlate);
    drawEmblem(c, training.emblem);
    c.rect(kRimCell, 0, kRimCell + 16, 16, kRim);
    c.rect(kNightCell, 0, kNightCell + 16, 16, kNight);
    *titleWidth = face.width(training.title);
    *lineWidth = face.width(training.line);
    face.draw(training.title, c.pixels, kShowWidth, 0, kShowTitleTop + (kWordHeight - face.cellHeight()) / 2, kTitle);
    face.draw(training.line, c.pixels, kShowWidth, 0, kShowLineTop + (kWordHeight - face.cellHeight()) / 2, kLine);
    return c.tid("town_show");
}

// An image of the texture's (u, v, w, h) drawn at (x, y) at the size given.
TiImagePlan cut(int u, int v, int w, int h, float x, float y, float width, float height)
{
    TiImagePlan image = tiImage(0, u, v, u + w, v + h, x, y);
    image.x1 = x + width;
    image.y1 = y + height;
    return image;
}

// Two parts about the middle of the screen (the animation's origin): the
// plate, 1100 x 340 from `top`, with the title three times the font's size
// and the line twice, and the emblem (drawn by a record of its own, which
// moves it) at the plate's left. The training's plate stands on a dark that
// fills the screen: it lies over the town's black sheet, which alone lets a
// trace of the town through (a quad drawn at full alpha covers 254 parts in
// 255).
TiLayoutPlan showLayout(int titleWidth, int lineWidth, float top, bool night)
{
    constexpr float kLeft = -550, kPlateW = 1100, kPlateH = 340, kRimWidth = 8;
    TiLayoutPlan plan;
    plan.textures = {"town_show"};
    plan.part("plate");
    plan.part("emblem");
    // Single colours are cut from the middle of their cells, away from the
    // neighbours that linear filtering would draw in.
    std::vector<TiImagePlan> plate;
    if (night)
        plate.push_back(cut(kNightCell + 4, 4, 8, 8, -960, -540, 1920, 1080));
    plate.push_back(cut(kRimCell + 4, 4, 8, 8, kLeft, top, kPlateW, kPlateH));
    plate.push_back(cut(kPlateCell + 4, 4, 8, 8, kLeft + kRimWidth, top + kRimWidth, kPlateW - 2 * kRimWidth,
                        kPlateH - 2 * kRimWidth));
    plate.push_back(cut(0, kShowTitleTop, titleWidth, kWordHeight, kLeft + 360, top + 70,
                        3.0f * static_cast<float>(titleWidth), 3.0f * kWordHeight));
    plate.push_back(cut(0, kShowLineTop, lineWidth, kWordHeight, kLeft + 364, top + 190,
                        2.0f * static_cast<float>(lineWidth), 2.0f * kWordHeight));
    plan.giveImages(0, plate);
    plan.giveImages(1, {cut(1, 1, kEmblem - 2, kEmblem - 2, kLeft + 50, top + 44, 252, 252)});
    return plan;
}

// The plate fades in over a fifth of a second and stands; the emblem rises
// and falls four times (the training's work) and rests. The town starts the
// cut-in after 130 frames; the finished flag is set at 120.
std::vector<std::uint8_t> showAnimation()
{
    testsupport::KvdWriter w;
    const auto fadeIn = [] { return std::vector{kvdKey(0, {0}), kvdKey(12, {1}), kvdKey(kHold, {1})}; };
    testsupport::KvdRecord& plate = w.record("plate");
    plate.flags = testsupport::kvdStart;
    plate.layerIndex = 3;
    plate.track(4) = fadeIn();
    plate.commands.push_back(kvdCommand(0, 3, {0, 0, 0})); // the layout's plate
    plate.commands.push_back(kvdCommand(120, 14, {0, 1, kFinishedFlag, 1}));
    testsupport::KvdRecord& emblem = w.record("emblem");
    emblem.flags = testsupport::kvdStart;
    emblem.layerIndex = 3;
    emblem.runOrder = 1;
    emblem.track(4) = fadeIn();
    std::vector<testsupport::KvdKey>& moves = emblem.track(0);
    for (int k = 0; k < 4; ++k) {
        moves.push_back(kvdKey(12 + 24 * k, {0, 0, 0}));
        moves.push_back(kvdKey(24 + 24 * k, {0, -30, 0}));
    }
    moves.push_back(kvdKey(108, {0, 0, 0}));
    moves.push_back(kvdKey(kHold, {0, 0, 0}));
    emblem.commands.push_back(kvdCommand(0, 3, {0, 0, 1})); // the layout's emblem
    w.resources.push_back({"town_show", "fx/town_show.til", 0, 5});
    return w.build();
}

// The daybreak: the plate fades in over the town, its sun rises into it and
// the plate fades out again; the town moves the day on once the finished
// flag is set, at the end.
std::vector<std::uint8_t> daybreakAnimation()
{
    testsupport::KvdWriter w;
    const auto fades = [] {
        return std::vector{kvdKey(0, {0}), kvdKey(15, {1}), kvdKey(105, {1}), kvdKey(120, {0}), kvdKey(kHold, {0})};
    };
    testsupport::KvdRecord& plate = w.record("plate");
    plate.flags = testsupport::kvdStart;
    plate.layerIndex = 3;
    plate.track(4) = fades();
    plate.commands.push_back(kvdCommand(0, 3, {0, 0, 0}));
    plate.commands.push_back(kvdCommand(120, 14, {0, 1, kFinishedFlag, 1}));
    testsupport::KvdRecord& sun = w.record("emblem");
    sun.flags = testsupport::kvdStart;
    sun.layerIndex = 3;
    sun.runOrder = 1;
    sun.track(4) = fades();
    sun.track(0) = {kvdKey(0, {0, 60, 0}), kvdKey(45, {0, 0, 0}), kvdKey(kHold, {0, 0, 0})};
    sun.commands.push_back(kvdCommand(0, 3, {0, 0, 1}));
    w.resources.push_back({"town_show", "fx/town_show.til", 0, 5});
    return w.build();
}

// ---- the cut-in ----------------------------------------------------------------------------------------

// Texture: the grade at (0, 0) and the line at (0, 28), 26 rows each; the
// plate's colour and its rim, 16 x 16 cells at (224, 0) and (240, 0).
constexpr int kCutinWidth = 256, kCutinHeight = 64;
constexpr int kCutinPlateCell = 224, kCutinRimCell = 240, kCutinLineTop = 28;

struct Grade {
    const char* word;
    const char* line;
    std::uint32_t colour;
};

// By the training's outcome, best first (the files' grade numbers 1 to 4).
constexpr Grade kGrades[4] = {
    {"Superb!", "Everything went right.", rgb(255, 220, 90)},
    {"Great!", "The work paid off.", rgb(150, 225, 120)},
    {"Good", "A steady day's work.", rgb(150, 200, 240)},
    {"Missed", "Nothing went right today.", rgb(200, 170, 170)},
};

std::vector<std::uint8_t> cutinTexture(const Grade& grade, const testsupport::FfuFont& face, int* wordWidth,
                                       int* lineWidth)
{
    Canvas c(kCutinWidth, kCutinHeight, kPlate);
    c.rect(kCutinRimCell, 0, kCutinRimCell + 16, 16, grade.colour);
    *wordWidth = face.width(grade.word);
    *lineWidth = face.width(grade.line);
    face.draw(grade.word, c.pixels, kCutinWidth, 0, (kWordHeight - face.cellHeight()) / 2, grade.colour);
    face.draw(grade.line, c.pixels, kCutinWidth, 0, kCutinLineTop + (kWordHeight - face.cellHeight()) / 2, kLine);
    return c.tid("training_cutin");
}

// A plate, 900 x 200, below the training's plate: its rim in the grade's
// colour, the grade three times the font's size and the line twice.
TiLayoutPlan cutinLayout(int wordWidth, int lineWidth)
{
    constexpr float kLeft = -450, kTop = 110, kPlateW = 900, kPlateH = 200, kRimWidth = 6;
    TiLayoutPlan plan;
    plan.textures = {"training_cutin"};
    plan.part("cutin");
    plan.giveImages(0, {cut(kCutinRimCell + 4, 4, 8, 8, kLeft, kTop, kPlateW, kPlateH),
                        cut(kCutinPlateCell + 4, 4, 8, 8, kLeft + kRimWidth, kTop + kRimWidth, kPlateW - 2 * kRimWidth,
                            kPlateH - 2 * kRimWidth),
                        cut(0, 0, wordWidth, kWordHeight, -1.5f * static_cast<float>(wordWidth), kTop + 18,
                            3.0f * static_cast<float>(wordWidth), 3.0f * kWordHeight),
                        cut(0, kCutinLineTop, lineWidth, kWordHeight, -static_cast<float>(lineWidth), kTop + 114,
                            2.0f * static_cast<float>(lineWidth), 2.0f * kWordHeight)});
    return plan;
}

// The plate slides in from the right over a fifth of a second and stands;
// the finished flag is set once it has stood a moment.
std::vector<std::uint8_t> cutinAnimation()
{
    testsupport::KvdWriter w;
    testsupport::KvdRecord& r = w.record("cutin");
    r.flags = testsupport::kvdStart;
    r.layerIndex = 3;
    r.runOrder = 2;
    r.track(0) = {kvdKey(0, {1400, 0, 0}), kvdKey(12, {0, 0, 0}), kvdKey(kHold, {0, 0, 0})};
    r.commands.push_back(kvdCommand(0, 3, {0, 0, -1}));
    r.commands.push_back(kvdCommand(40, 14, {0, 1, kFinishedFlag, 1}));
    w.resources.push_back({"training_cutin", "fx/training_cutin.til", 0, 5});
    return w.build();
}

std::vector<std::uint8_t> package(const std::string& name, const std::vector<std::uint8_t>& animation,
                                  const TiLayoutPlan& layout, const std::vector<std::uint8_t>& texture)
{
    testsupport::Cl3Writer c;
    const std::uint32_t kv = c.addFile(name + ".kvd", animation);
    const std::uint32_t til = c.addFile("fx/" + name + ".til", testsupport::buildTiLayout(layout));
    const std::uint32_t picture = c.addFile("fx/" + name + ".tid", texture);
    c.addLink(kv, til, 0).addLink(til, picture, 0);
    return c.build();
}

} // namespace

void addTownShows(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    const std::vector<std::uint8_t> show = showAnimation();
    for (int entry = 1; entry <= 7; ++entry) {
        int titleWidth = 0, lineWidth = 0;
        const std::vector<std::uint8_t> texture = showTexture(kTrainings[entry - 1], face, &titleWidth, &lineWidth);
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/KV_GUI/training/training_%02d.CL3", entry);
        game[path] = package("town_show", show, showLayout(titleWidth, lineWidth, -270, true), texture);
    }
    {
        int titleWidth = 0, lineWidth = 0;
        const std::vector<std::uint8_t> texture = showTexture(kDaybreak, face, &titleWidth, &lineWidth);
        game["vorlanth/KV_GUI/daybreak.CL3"] =
            package("town_show", daybreakAnimation(), showLayout(titleWidth, lineWidth, -170, false), texture);
    }
    const std::vector<std::uint8_t> cutin = cutinAnimation();
    for (int grade = 1; grade <= 4; ++grade) {
        int wordWidth = 0, lineWidth = 0;
        const std::vector<std::uint8_t> texture = cutinTexture(kGrades[grade - 1], face, &wordWidth, &lineWidth);
        const std::vector<std::uint8_t> file =
            package("training_cutin", cutin, cutinLayout(wordWidth, lineWidth), texture);
        for (int character = 1; character <= 10; ++character) {
            char path[80];
            std::snprintf(path, sizeof path, "vorlanth/KV_GUI/training/cutin/training_cut_%02d%02d.CL3", character,
                          grade);
            game[path] = file;
        }
    }
}

} // namespace sampledata
