#include "SampleTimings.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/town/Town.h"
#include "Platform/ProcessHeap.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/window/Fade.h"

namespace sampletimings {

namespace {

constexpr int kDungeonPart = 70; // the dungeon's floors

// A step of the timing table: from the input of one road step to the frame
// at which another step saw the next screen steady. The input is the frame
// at which `from` was done (an empty `from`: the program's start); for a
// step that goes on after its input, the last frame of `from` that pressed
// something, or the first frame of the fade that led to its first change of
// screen (the hero's walk onto the stairs: the hands hold the keys
// themselves, and the step ends once the next floor takes commands). Each
// time `from` is played gives a row of its own.
enum class Input { StepDone, LastPress, FadeBeforeChange };

struct TimedStep {
    const char* row;
    const char* road;
    const char* from;
    const char* to;
    Input input = Input::StepDone;
};

constexpr const char* kTownRoad = "TitleNewGameCharacterChoiceTownAndBackToExit";
constexpr const char* kTripRoad = "AValleyTripFromTheTownIsSavedAndContinuedFromTheTitle";
constexpr const char* kLastTripRoad = "WhenTheTimeIsUpTheGolemFellsThePartyAndTheGameIsOverBackToTheTitle";
constexpr const char* kLibraryRoad = "ATownRequestEventPlaysTheLibrarySceneWhoseChoiceLeadsOnBothWays";
constexpr const char* kShopRoad = "TheTownsShopBuysAndSells";
constexpr const char* kCardRoad = "ANewCardGamesStarterCardsBuildTheDeckThatLosesAndWinsADuelByLife";

const TimedStep kTable[] = {
    {"boot to the title", kTownRoad, "", "the title waits for a key"},
    {"title: New Game to the town", kTownRoad, "the mouse clicks New Game", "the new game's road into the town"},
    {"town to the title", kTownRoad, "yes, back to the title", "the title again"},
    {"town to the valley hut", kTripRoad, "the town's valley hut", "the hut's menu"},
    {"set-out to the hall", kTripRoad, "yes, set out", "onto floor 1"},
    {"stairs to floor 2", kTripRoad, "the stairs, to floor 2", "floor 2 settles", Input::FadeBeforeChange},
    {"the trip's end to its result", kTripRoad, "yes, leave", "the result screen"},
    {"the result to the town", kTripRoad, "its counts skipped", "back in the town"},
    {"title: Continue to the town", kTripRoad, "Continue", "the load, into the town"},
    {"town to the library's scene", kLibraryRoad, "the town's library entry", "the librarian's welcome"},
    {"town to the shop", kShopRoad, "the town's shop entry", "the shop's top menu"},
    {"the day's end to the game over", kLastTripRoad, "its rest", "the game-over screen"},
    {"the final save to the title", kLastTripRoad, "a picture of the game over", "the final save, to the title"},
    {"boot to the card title", kCardRoad, "", "the card title asks for start"},
    {"card title: new game to the world map", kCardRoad, "on to the second",
     "the second notice, then the world map"},
    {"world map to the deck choice", kCardRoad, "the deck button", "the deck choice"},
    {"deck choice to the deck editor", kCardRoad, "the deck in use", "the editor"},
    {"deck choice to the world map", kCardRoad, "left by the cancel key", "back on the world map"},
    {"world map to the base map", kCardRoad, "the base button", "the base map"},
    {"base map to the card shop", kCardRoad, "the base map", "the card shop"},
    {"world map to the duel board", kCardRoad, "walk there", "the duel"},
    {"duel result to the world map", kCardRoad, "the result closed", "back on the world map", Input::LastPress},
};

struct Frame {
    double seconds = 0;   // since the program's start
    double cpuMs = 0;     // the main thread's CPU time since the frame before
    int part = 0;
    int screen = 0;       // part * 1000 + the town's state or the dungeon's floor
    bool loading = false; // a file load queued or running
    bool fading = false;  // a fade slot running
    bool pressed = false;
    int step = -1;        // the index of the step tried (into g_steps)
    bool stepDone = false;
};

std::chrono::steady_clock::time_point g_start;
double g_lastCpuMs = 0;
std::vector<Frame> g_frames;
std::vector<std::string> g_steps; // step names, in the order first tried

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

int stepIndex(const std::string& name)
{
    for (std::size_t i = 0; i < g_steps.size(); ++i)
        if (g_steps[i] == name)
            return static_cast<int>(i);
    g_steps.push_back(name);
    return static_cast<int>(g_steps.size()) - 1;
}

// The input frames (indices into g_frames) of each play of the step.
std::vector<std::size_t> inputFrames(const TimedStep& timed)
{
    std::vector<std::size_t> found;
    if (timed.from[0] == '\0') {
        found.push_back(0);
        return found;
    }
    const std::size_t none = g_frames.size();
    std::size_t lastPress = none;
    std::size_t fadeStart = none;
    bool changed = false;
    for (std::size_t i = 1; i < g_frames.size(); ++i) {
        const Frame& f = g_frames[i];
        if (f.step < 0 || g_steps[static_cast<std::size_t>(f.step)] != timed.from)
            continue;
        const Frame& before = g_frames[i - 1];
        const bool playing = before.step == f.step && !before.stepDone;
        if (playing && f.screen != before.screen)
            changed = true;
        if (!changed) {
            if (f.pressed)
                lastPress = i;
            if (f.fading && !(playing && before.fading))
                fadeStart = i;
            if (!f.fading)
                fadeStart = none;
        }
        if (f.stepDone) {
            std::size_t input = i;
            if (timed.input == Input::LastPress && lastPress != none)
                input = lastPress;
            else if (timed.input == Input::FadeBeforeChange && changed && fadeStart != none)
                input = fadeStart;
            found.push_back(input);
            lastPress = fadeStart = none;
            changed = false;
        }
    }
    return found;
}

std::string screenName(int screen)
{
    static const std::map<int, const char*> kNames = {
        {3, "logo"},          {6, "opening movie"},   {7, "card title"},       {9, "deck choice"},
        {33, "world map"},    {34, "base map"},       {32, "card shop"},       {39, "card battle"},
        {40, "event"},        {58, "logos"},          {59, "opening"},         {60, "pre-title, draws nothing"},
        {61, "title"},        {62, "game set-up"},    {63, "town load"},       {64, "load road"},
        {65, "dungeon load"}, {69, "town entry"},     {70, "dungeon"},         {71, "dungeon entry"},
        {72, "dungeon back"}, {75, "game over"},      {76, "opening event"},   {77, "character select"},
        {78, "closing event"}, {80, "town"},          {81, "prepare menu"},    {82, "result"},
        {83, "loading"},      {84, "prologue"},       {85, "prologue banner"}, {86, "final save"},
    };
    const int part = screen / 1000;
    const auto named = kNames.find(part);
    std::string name = "part " + std::to_string(part);
    if (named != kNames.end())
        name += std::string(" ") + named->second;
    if (part == kPartTown)
        name += ", state " + std::to_string(screen % 1000);
    if (part == kDungeonPart)
        name += ", floor " + std::to_string(screen % 1000);
    return name;
}

} // namespace

bool recording() { return std::getenv("VORLANTH_TIMINGS") != nullptr; }

void programStarts()
{
    g_frames.clear();
    g_steps.clear();
    g_start = std::chrono::steady_clock::now();
    g_lastCpuMs = threadCpuMs();
    // Frame 0 stands for the start: the boot's input.
    g_frames.push_back(Frame{});
}

void frame(const std::string& step, bool stepDone, bool pressed)
{
    Frame f;
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_start).count();
    const double cpu = threadCpuMs();
    f.cpuMs = cpu - g_lastCpuMs;
    g_lastCpuMs = cpu;
    f.part = partGetCurrent();
    f.screen = f.part * 1000;
    if (f.part == kPartTown && townGetWork() != nullptr)
        f.screen += static_cast<int>(townGetWork()->state % 1000);
    if (f.part == kDungeonPart)
        f.screen += runGetFloorId() % 1000;
    f.loading = fsoIsBusy();
    for (int slot = 0; slot < kFadeSlotCount; ++slot)
        f.fading = f.fading || !fadeIsIdle(slot);
    f.pressed = pressed;
    f.step = step.empty() ? -1 : stepIndex(step);
    f.stepDone = stepDone;
    g_frames.push_back(f);
}

void programEnded(const std::string& roadName)
{
    const char* path = std::getenv("VORLANTH_TIMINGS");
    if (path == nullptr || g_frames.size() < 2)
        return;
    std::FILE* out = std::fopen(path, "a");
    if (out == nullptr)
        return;
    double load = 0.0;
    platform::loadAverage(load);
    std::fprintf(out, "road\t%s\t%zu frames\t%.2f\n", roadName.c_str(), g_frames.size() - 1, load);
    // The table's steps: frames, frames with a file load under way, seconds,
    // the main thread's CPU milliseconds over the step and the longest frame
    // (milliseconds from the frame before).
    for (const TimedStep& timed : kTable) {
        if (roadName != timed.road)
            continue;
        int play = 0;
        for (std::size_t begin : inputFrames(timed)) {
            std::size_t end = begin + 1;
            while (end < g_frames.size() &&
                   !(g_frames[end].stepDone && g_frames[end].step >= 0 &&
                     g_steps[static_cast<std::size_t>(g_frames[end].step)] == timed.to))
                ++end;
            if (end >= g_frames.size())
                continue;
            int loading = 0;
            double cpuMs = 0;
            double longestMs = 0;
            for (std::size_t i = begin + 1; i <= end; ++i) {
                loading += g_frames[i].loading ? 1 : 0;
                cpuMs += g_frames[i].cpuMs;
                longestMs = std::max(longestMs, 1e3 * (g_frames[i].seconds - g_frames[i - 1].seconds));
            }
            ++play;
            std::string row = timed.row;
            if (play > 1)
                row += " (" + std::to_string(play) + ")";
            std::fprintf(out, "step\t%s\t%zu\t%d\t%.3f\t%.1f\t%.1f\n", row.c_str(), end - begin, loading,
                         g_frames[end].seconds - g_frames[begin].seconds, cpuMs, longestMs);
        }
    }
    // Every screen: the main thread's CPU a frame at rest (no fade, no file
    // load, no input for 30 frames and the same screen for 30 frames) and
    // while it moves (the rest of its frames without a file load).
    constexpr int kQuietFrames = 30;
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> screens;
    int sinceInput = 0;
    int sinceChange = 0;
    for (std::size_t i = 1; i < g_frames.size(); ++i) {
        const Frame& f = g_frames[i];
        sinceInput = f.pressed ? 0 : sinceInput + 1;
        sinceChange = f.screen != g_frames[i - 1].screen ? 0 : sinceChange + 1;
        if (f.loading)
            continue;
        auto& [rest, moving] = screens[f.screen];
        if (!f.fading && sinceInput >= kQuietFrames && sinceChange >= kQuietFrames)
            rest.push_back(f.cpuMs);
        else
            moving.push_back(f.cpuMs);
    }
    for (const auto& [screen, figures] : screens)
        std::fprintf(out, "screen\t%s\t%.3f\t%zu\t%.3f\t%zu\n", screenName(screen).c_str(), median(figures.first),
                     figures.first.size(), median(figures.second), figures.second.size());
    // Every step's end, for a closer look at a road; with
    // VORLANTH_TIMINGS_FRAMES set, every frame too.
    const bool everyFrame = std::getenv("VORLANTH_TIMINGS_FRAMES") != nullptr;
    for (std::size_t i = 1; i < g_frames.size(); ++i) {
        const Frame& f = g_frames[i];
        if (everyFrame)
            std::fprintf(out, "frame\t%zu\t%.4f\t%.3f\t%d\t%d\t%d\t%d\n", i, f.seconds, f.cpuMs, f.screen,
                         f.loading ? 1 : 0, f.fading ? 1 : 0, f.pressed ? 1 : 0);
        if (f.stepDone)
            std::fprintf(out, "mark\t%s\t%zu\t%.3f\t%d\n", g_steps[static_cast<std::size_t>(f.step)].c_str(), i,
                         f.seconds, f.part);
    }
    std::fclose(out);
}

} // namespace sampletimings
