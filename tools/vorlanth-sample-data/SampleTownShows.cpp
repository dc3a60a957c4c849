// What the town plays of its days, each an animation package of its own
// whose records stand in the window front, so that each shows from its
// first frame. Most lay a framed plate (see SampleShow.h) over the town:
// the day's training, a plate across the middle of the screen with the
// training's emblem (it rises and falls as the traveller works, then rests)
// and its name and words, on a dark over the town's black; then the cut-in
// of how it went, a smaller plate that slides in from the right below it
// with the grade the result screen gives ("Superb!", "Great!", "Good",
// "Missed") and a line. The daybreak: a plate over the town whose sun
// rises, with the words of a new day. A rest (a moon and its sleep), a day's
// work (a hammer and a coin) and a talk (two speech bubbles, one plate per
// topic file); the capsule machine of a draw (it rattles, then lets the
// game's guide come) and the capsule that opens over it for each rarity;
// the traveller's reaction to a present at the top right of the item
// screen; and the white flash of the training result when the traveller
// is hurt. The plates stand clear of the message boxes and popups the
// screens open over them. Our own shapes, colours and words.
#include "SampleContent.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "SampleShow.h"

namespace sampledata {

namespace {

using testsupport::Canvas;
using testsupport::kvdCommand;
using testsupport::kvdKey;
using testsupport::rgb;
using testsupport::TiLayoutPlan;

using show::cut;
using show::kFinishedFlag;
using show::kHold;
using show::kLineColour;
using show::kNextFlag;
using show::kPlateColour;
using show::kWordHeight;
using show::stroke;

// ---- the training --------------------------------------------------------------------------------------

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
        c.disc(80, 52, 36, kPlateColour);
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

// The plate fades in over a fifth of a second and stands; the emblem rises
// and falls four times (the training's work) and rests. The town starts the
// cut-in after 130 frames; the finished flag is set at 120.
show::PlateTiming trainingTiming()
{
    show::PlateTiming timing;
    for (int k = 0; k < 4; ++k) {
        timing.emblemMoves.push_back(kvdKey(12 + 24 * k, {0, 0, 0}));
        timing.emblemMoves.push_back(kvdKey(24 + 24 * k, {0, -30, 0}));
    }
    timing.emblemMoves.push_back(kvdKey(108, {0, 0, 0}));
    timing.emblemMoves.push_back(kvdKey(kHold, {0, 0, 0}));
    timing.flags = {{120, kFinishedFlag}};
    return timing;
}

// The daybreak: the plate fades in over the town, its sun rises into it and
// the plate fades out again; the town moves the day on once the finished
// flag is set, at the end.
show::PlateTiming daybreakTiming()
{
    show::PlateTiming timing;
    timing.fades = {kvdKey(0, {0}), kvdKey(15, {1}), kvdKey(105, {1}), kvdKey(120, {0}), kvdKey(kHold, {0})};
    timing.emblemMoves = {kvdKey(0, {0, 60, 0}), kvdKey(45, {0, 0, 0}), kvdKey(kHold, {0, 0, 0})};
    timing.flags = {{120, kFinishedFlag}};
    return timing;
}

// A plate of the training list's or the daybreak's, 1100 x 340 about the
// middle of the screen from `top`.
show::Plate middlePlate(const Show& shown, float top, bool dark)
{
    show::Plate plate;
    plate.name = "town_show";
    plate.title = shown.title;
    plate.line = shown.line;
    plate.emblem = [emblem = shown.emblem](Canvas& c) { drawEmblem(c, emblem); };
    plate.top = top;
    plate.dark = dark;
    return plate;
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
    Canvas c(kCutinWidth, kCutinHeight, kPlateColour);
    c.rect(kCutinRimCell, 0, kCutinRimCell + 16, 16, grade.colour);
    *wordWidth = face.width(grade.word);
    *lineWidth = face.width(grade.line);
    face.draw(grade.word, c.pixels, kCutinWidth, 0, (kWordHeight - face.cellHeight()) / 2, grade.colour);
    face.draw(grade.line, c.pixels, kCutinWidth, 0, kCutinLineTop + (kWordHeight - face.cellHeight()) / 2, kLineColour);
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

// ---- the rest of the town's days ---------------------------------------------------------------------

constexpr std::uint32_t kCream = rgb(245, 225, 140), kSteel = rgb(215, 220, 232), kGold = rgb(235, 190, 70),
                        kLeather = rgb(130, 85, 50), kInk = rgb(40, 40, 60);

// A rectangle with round corners.
void roundRect(Canvas& c, int left, int top, int right, int bottom, int radius, std::uint32_t colour)
{
    c.rect(left + radius, top, right - radius, bottom, colour);
    c.rect(left, top + radius, right, bottom - radius, colour);
    for (const int x : {left + radius, right - radius - 1})
        for (const int y : {top + radius, bottom - radius - 1})
            c.disc(x, y, radius, colour);
}

// A heart whose lobes' centres are `spread` apart about (cx, cy).
void heart(Canvas& c, int cx, int cy, int lobe, int spread, std::uint32_t colour)
{
    c.disc(cx - spread / 2, cy, lobe, colour);
    c.disc(cx + spread / 2, cy, lobe, colour);
    const int reach = spread / 2 + lobe, depth = lobe * 5 / 2;
    for (int y = 0; y < depth; ++y) {
        const int half = reach * (depth - y) / depth;
        c.rect(cx - half, cy + y, cx + half, cy + y + 1, colour);
    }
}

void sparkle(Canvas& c, int cx, int cy, int size, std::uint32_t colour)
{
    stroke(c, static_cast<float>(cx - size), static_cast<float>(cy), static_cast<float>(cx + size),
           static_cast<float>(cy), 1, colour);
    stroke(c, static_cast<float>(cx), static_cast<float>(cy - size), static_cast<float>(cx),
           static_cast<float>(cy + size), 1, colour);
}

void drawMoon(Canvas& c)
{
    c.disc(54, 72, 38, kCream);
    c.disc(74, 58, 34, show::kPlateColour);
    // Its sleep: a large z and a small one.
    const std::uint32_t z = rgb(200, 210, 240);
    stroke(c, 78, 18, 106, 18, 2, z);
    stroke(c, 106, 18, 78, 46, 2, z);
    stroke(c, 78, 46, 106, 46, 2, z);
    stroke(c, 100, 60, 116, 60, 1, z);
    stroke(c, 116, 60, 100, 76, 1, z);
    stroke(c, 100, 76, 116, 76, 1, z);
}

void drawHammer(Canvas& c)
{
    stroke(c, 26, 112, 74, 48, 5, kLeather);
    stroke(c, 52, 26, 98, 62, 12, kSteel);
    c.disc(98, 100, 20, kGold);
    c.disc(98, 100, 13, rgb(200, 150, 50));
    c.rect(95, 92, 101, 108, kGold);
}

void drawBubbles(Canvas& c)
{
    const std::uint32_t first = rgb(240, 232, 210), second = rgb(170, 210, 240);
    roundRect(c, 6, 12, 82, 60, 14, first);
    stroke(c, 24, 58, 16, 74, 5, first);
    roundRect(c, 44, 64, 122, 112, 14, second);
    stroke(c, 106, 110, 114, 124, 5, second);
    for (int k = 0; k < 3; ++k) {
        c.disc(28 + 16 * k, 36, 4, kInk);
        c.disc(66 + 17 * k, 88, 4, kInk);
    }
}

void drawMachine(Canvas& c)
{
    c.disc(64, 46, 36, rgb(190, 220, 235));
    const std::uint32_t capsules[5] = {rgb(220, 70, 70), rgb(250, 210, 80), rgb(90, 170, 230), rgb(120, 200, 110),
                                       rgb(230, 120, 190)};
    const int places[5][2] = {{48, 58}, {70, 62}, {58, 38}, {82, 44}, {44, 36}};
    for (int k = 0; k < 5; ++k)
        c.disc(places[k][0], places[k][1], 9, capsules[k]);
    c.rect(26, 76, 102, 124, rgb(200, 60, 60));
    c.rect(26, 76, 102, 82, rgb(230, 100, 90));
    c.rect(54, 98, 74, 114, rgb(40, 30, 30));
    c.disc(90, 92, 8, kGold);
}

// A capsule open in the rarity's light.
void drawOpenCapsule(Canvas& c, std::uint32_t light)
{
    for (int k = 0; k < 12; ++k) {
        const float a = static_cast<float>(k) * 3.14159f / 6.0f;
        stroke(c, 64 + 34 * std::cos(a), 70 + 34 * std::sin(a), 64 + 52 * std::cos(a), 70 + 52 * std::sin(a), 2,
               light);
    }
    c.disc(64, 70, 28, light);
    c.rect(30, 70, 98, 100, show::kPlateColour);
    c.disc(64, 76, 24, rgb(245, 245, 245));
    c.rect(36, 56, 92, 76, show::kPlateColour);
    c.disc(64, 70, 10, light);
    sparkle(c, 22, 22, 8, light);
    sparkle(c, 108, 28, 6, light);
}

// The reactions, by the item screen's grades: disliked, taken, liked and loved.
void drawCloud(Canvas& c)
{
    const std::uint32_t grey = rgb(150, 155, 170);
    c.disc(44, 54, 22, grey);
    c.disc(72, 44, 28, grey);
    c.disc(96, 58, 18, grey);
    c.rect(28, 58, 108, 76, grey);
    for (int k = 0; k < 4; ++k)
        stroke(c, static_cast<float>(38 + 18 * k), 88, static_cast<float>(32 + 18 * k), 110, 2, rgb(110, 150, 210));
}

void drawSmile(Canvas& c)
{
    c.disc(64, 64, 46, rgb(250, 215, 100));
    c.disc(48, 52, 6, kInk);
    c.disc(80, 52, 6, kInk);
    for (int k = 0; k <= 20; ++k) {
        const float a = 0.5f + static_cast<float>(k) * 2.14f / 20.0f;
        c.disc(64 + static_cast<int>(26 * std::cos(a)), 66 + static_cast<int>(20 * std::sin(a)), 3, kInk);
    }
}

void drawHeart(Canvas& c) { heart(c, 64, 56, 24, 44, rgb(235, 90, 130)); }

void drawHearts(Canvas& c)
{
    heart(c, 58, 58, 26, 48, rgb(230, 50, 90));
    heart(c, 104, 26, 9, 16, rgb(245, 130, 170));
    sparkle(c, 20, 22, 9, kGold);
    sparkle(c, 112, 102, 7, kGold);
}

// Position keys: up `height` and down again `times` times, `period` frames
// each way, then standing.
std::vector<testsupport::KvdKey> bob(std::int32_t period, float height, int times)
{
    std::vector<testsupport::KvdKey> keys;
    for (int k = 0; k < times; ++k) {
        keys.push_back(kvdKey(period * 2 * k, {0, 0, 0}));
        keys.push_back(kvdKey(period * (2 * k + 1), {0, -height, 0}));
    }
    keys.push_back(kvdKey(period * 2 * times, {0, 0, 0}));
    keys.push_back(kvdKey(kHold, {0, 0, 0}));
    return keys;
}

// The plates over the town stand at the foot of the screen, above its help
// bar and below the message boxes and popups that the town opens over them.
show::Plate footPlate(const char* name, const char* title, const char* line, void (*emblem)(Canvas&))
{
    show::Plate plate;
    plate.name = name;
    plate.title = title;
    plate.line = line;
    plate.emblem = emblem;
    plate.top = 220;
    plate.height = 190;
    plate.wordScale = 0.85f;
    plate.dark = false;
    return plate;
}

// The training result's flash when the traveller is hurt: the screen goes
// white and clears again within a third of a second. Texture: one white
// cell, 16 x 16.
std::vector<std::uint8_t> flashPackage()
{
    testsupport::TiLayoutPlan plan;
    plan.textures = {"town_flash"};
    plan.part("flash");
    plan.giveImages(0, {cut(4, 4, 8, 8, -960, -540, 1920, 1080)});
    testsupport::KvdWriter w;
    testsupport::KvdRecord& r = w.record("flash");
    r.flags = testsupport::kvdStart;
    r.layerIndex = 3;
    r.track(4) = {kvdKey(0, {0.85f}), kvdKey(20, {0}), kvdKey(kHold, {0})};
    r.commands.push_back(testsupport::kvdCommand(0, 3, {0, 0, 0}));
    r.commands.push_back(testsupport::kvdCommand(20, 14, {0, 1, kFinishedFlag, 1}));
    w.resources.push_back({"town_flash", "fx/town_flash.til", 0, 5});
    const Canvas white(16, 16, rgb(255, 250, 240));
    return show::package("town_flash", w.build(), plan, white.tid("town_flash"));
}

struct Rarity {
    const char* file;
    const char* title;
    const char* line;
    std::uint32_t light;
};

constexpr Rarity kRarities[3] = {
    {"gacha/gacha_N.CL3", "Common", "A plain capsule.", rgb(160, 200, 240)},
    {"gacha/gacha_R.CL3", "Rare", "A rare capsule!", rgb(190, 150, 255)},
    {"gacha/gacha_SR.CL3", "Very rare", "A golden capsule!", rgb(255, 210, 80)},
};

struct Reaction {
    const char* file;
    const char* title;
    const char* line;
    void (*emblem)(Canvas&);
};

constexpr Reaction kReactions[4] = {
    {"reaction/bad.CL3", "Hmm...", "Not my kind of thing.", drawCloud},
    {"reaction/normal.CL3", "Thanks.", "That's kind of you.", drawSmile},
    {"reaction/like.CL3", "I like it!", "How thoughtful.", drawHeart},
    {"reaction/verylike.CL3", "I love it!", "This means a lot.", drawHearts},
};

constexpr const char* kTalks[5] = {"Tea and old stories", "A walk by the river", "Plans for the next trip",
                                   "News from the market", "Songs of the valley"};

} // namespace

void addTownShows(ArchiveFiles& game, const std::vector<std::uint8_t>& font)
{
    const testsupport::FfuFont face(font);
    const show::PlateTiming training = trainingTiming();
    for (int entry = 1; entry <= 7; ++entry) {
        char path[64];
        std::snprintf(path, sizeof path, "vorlanth/KV_GUI/training/training_%02d.CL3", entry);
        game[path] = show::platePackage(middlePlate(kTrainings[entry - 1], -270, true), training, face);
    }
    game["vorlanth/KV_GUI/daybreak.CL3"] =
        show::platePackage(middlePlate(kDaybreak, -170, false), daybreakTiming(), face);
    const std::vector<std::uint8_t> cutin = cutinAnimation();
    for (int grade = 1; grade <= 4; ++grade) {
        int wordWidth = 0, lineWidth = 0;
        const std::vector<std::uint8_t> texture = cutinTexture(kGrades[grade - 1], face, &wordWidth, &lineWidth);
        const std::vector<std::uint8_t> file =
            show::package("training_cutin", cutin, cutinLayout(wordWidth, lineWidth), texture);
        for (int character = 1; character <= 10; ++character) {
            char path[80];
            std::snprintf(path, sizeof path, "vorlanth/KV_GUI/training/cutin/training_cut_%02d%02d.CL3", character,
                          grade);
            game[path] = file;
        }
    }
    const std::string kv = "vorlanth/KV_GUI/";
    // The town waits 180 frames on a rest and 120 on work before its box;
    // the finished flag stands at 120 as the town's other shows have it.
    const show::PlateTiming rest{{}, bob(40, 12, 2), {{120, kFinishedFlag}}, {}};
    game[kv + "rest.CL3"] = show::platePackage(
        footPlate("town_rest", "Rest", "A quiet day at the inn", drawMoon), rest, face);
    const show::PlateTiming work{{}, bob(10, 24, 5), {{120, kFinishedFlag}}, {}};
    game[kv + "order.CL3"] = show::platePackage(
        footPlate("town_work", "Work", "A day's pay at the market", drawHammer), work, face);
    // A talk's box says yes once its show has finished.
    const show::PlateTiming talk{{}, bob(20, 10, 3), {{120, kFinishedFlag}}, {}};
    for (int topic = 1; topic <= 5; ++topic) {
        const std::vector<std::uint8_t> file =
            show::platePackage(footPlate("town_talk", "Talk", kTalks[topic - 1], drawBubbles), talk, face);
        for (int character = 1; character <= 10; ++character) {
            char path[64];
            std::snprintf(path, sizeof path, "communication/commune_%02d%02d.CL3", character, topic);
            game[kv + path] = file;
        }
    }
    // The draw: the machine rattles at the foot of the screen, below the
    // capsule the guide shows, and lets the guide come.
    game[kv + "flash.CL3"] = flashPackage();
    const show::Plate machine = footPlate("town_capsules", "Capsule draw", "The machine rattles...", drawMachine);
    show::PlateTiming rattle{{}, {}, {{120, kNextFlag}, {120, kFinishedFlag}}, {}};
    for (int k = 0; k < 10; ++k)
        rattle.emblemMoves.push_back(kvdKey(10 * k, {k % 2 == 0 ? -6.0f : 6.0f, 0, 0}));
    rattle.emblemMoves.push_back(kvdKey(100, {0, 0, 0}));
    rattle.emblemMoves.push_back(kvdKey(kHold, {0, 0, 0}));
    game[kv + "gacha/gacha_base_flag.CL3"] = show::platePackage(machine, rattle, face);
    // The capsule opens: its plate slides in over the machine's, below the
    // prize's picture and box, in the light of its rarity.
    const std::vector slide = {kvdKey(0, {1400, 0, 0}), kvdKey(12, {0, 0, 0}), kvdKey(kHold, {0, 0, 0})};
    for (const Rarity& rarity : kRarities) {
        show::Plate plate = footPlate("town_capsule", rarity.title, rarity.line, nullptr);
        plate.emblem = [light = rarity.light](Canvas& c) { drawOpenCapsule(c, light); };
        plate.runOrder = 2;
        plate.rimColour = rarity.light;
        plate.titleColour = rarity.light;
        game[kv + rarity.file] = show::platePackage(plate, {slide, slide, {{120, kFinishedFlag}}, {}}, face);
    }
    // The reactions: a small plate at the top right, above the partner's
    // values and right of the screen's title (the item screen places the
    // show 150 or 230 to the right of the screen's middle); the emblem hops.
    const std::vector hop = {kvdKey(0, {0, 0, 0}),  kvdKey(8, {0, -14, 0}), kvdKey(16, {0, 0, 0}),
                             kvdKey(24, {0, -8, 0}), kvdKey(32, {0, 0, 0}), kvdKey(kHold, {0, 0, 0})};
    for (const Reaction& reaction : kReactions) {
        show::Plate plate;
        plate.name = "town_reaction";
        plate.title = reaction.title;
        plate.line = reaction.line;
        plate.emblem = reaction.emblem;
        plate.left = 60;
        plate.width = 620;
        plate.top = -470;
        plate.height = 190;
        plate.wordScale = 0.85f;
        plate.dark = false;
        game[kv + reaction.file] = show::platePackage(plate, {{}, hop, {{120, kFinishedFlag}}, {}}, face);
    }
}

} // namespace sampledata
