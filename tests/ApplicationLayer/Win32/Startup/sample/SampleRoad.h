// A player's hands on the whole program running on the sample data: appMain
// starts the game in a folder of its own, and a system callback registered
// before it runs once a frame, after the task tree, playing a road given as
// a list of named steps. Each step is tried once a frame until it says it is
// done; keys and mouse buttons pressed in one frame are let go in the next,
// and a step may ask for frames to pass before the next one. Pictures of the
// window are taken by name and compared when the program has ended.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "FrameCapture.h"

namespace sampleroad {

// Keyboard usages the roads press.
constexpr int kReturn = 40;
constexpr int kBackspace = 42;
constexpr int kRight = 79;
constexpr int kLeft = 80;
constexpr int kDown = 81;
constexpr int kUp = 82;

// Parts of the new game's road.
constexpr int kPartCharacterSelect = 77;
constexpr int kPartClosingEvent = 78;
constexpr int kPartTownEntry = 69;

struct Step {
    std::string name;
    std::function<bool()> run; // true: done, on to the next step
};

struct Road {
    std::vector<Step> steps;
    std::size_t next = 0;               // the step being tried
    std::vector<int> parts;             // the current part at the end of each frame, without repeats
    std::map<std::string, testsupport::Image> pictures;
    std::string wantedPicture;          // taken at this frame's present, stored in the next frame
    int releaseKey = 0;                 // pressed in the last frame, let go in this one
    bool releaseButton = false;         // the left button, the same
    int buttonX = 0, buttonY = 0;
    int settle = 0;                     // frames to pass before the next step is tried
    int frames = 0;                     // frames run
    bool timedOut = false;
    std::chrono::steady_clock::time_point deadline;

    // The name of the step being tried, for failure messages.
    std::string where() const;
    // The parts seen, as text.
    std::string partList() const;
};

// The road being played.
Road& road();

// The hands, once a frame: a key or the left button is pressed now and let go
// in the next frame.
void press(int usage);
// The mouse moves over the point (x, y) of the 1920 x 1080 screen.
void hover(float x, float y);
// The mouse moves over (x, y) and the left button goes down there.
void click(float x, float y);
// Asks for this frame's picture, stored under the name in the next frame.
void snap(const std::string& name);
// Asks for the picture of the first frame from this one on at which when()
// holds as the frame is presented: a picture with an animation in it is taken
// at a known point of the animation, however many frames the road took.
void snapWhen(const std::string& name, std::function<bool()> when);
// True when the frame just drawn shows the windows' pulsing cursors (the
// talk window's next-line cursor bobs with it) at the top of their beat.
bool cursorPulseAtTop();

// The whole program on the sample data in root/game (written first), with a
// lock, settings and storage of its own (a second start in the same root
// keeps the data, the settings and the saves of the first), started with the command line (its
// switches, as a player gives them) and the player called once a frame; its
// exit code. Every thread the game started must be joined at its end.
void runSampleGame(const std::filesystem::path& root, const char* playerName, std::int32_t (*player)(void*),
                   int* exitCode, const char16_t* commandLine = u"");

// Runs the whole program on the sample data as runSampleGame does, playing the road; its exit
// code. The road ends the program itself; its deadline only stops a hang.
void playSampleGame(const std::filesystem::path& root, std::vector<Step> steps, int* exitCode,
                    const char16_t* commandLine = u"");

// Every picture taken matches its expected image in
// tests/ApplicationLayer/Win32/Startup/images.
void expectPictures(int tolerance);
// Pictures where chance plays are written for a person to look at,
// test-images/NAME.png in the build folder, and not compared (taken out of
// the pictures expectPictures compares).
void lookOnly(std::initializer_list<const char*> names);

// ---- common steps ------------------------------------------------------------------------------

// The title's state and menu row, -1 without a title.
std::int32_t titleState();
std::int32_t titleCursor();
// The title waits for a key, its fade-in over.
bool titleWaitsForAKey();
// The title's menu takes input.
bool titleMenuShows();
// The open question box has opened and takes keys.
bool questionBoxReady();
// The line an event scene's talk window shows, typed out, once its text is
// open; null before.
const char* shownLine();

// The town shows its layout in the state.
bool townIn(std::uint32_t state);
// The cursor of a town list: right presses to the entry, then decide.
bool townListTo(int list, int entry);

// A question box answered yes: left to "YES", then decide.
struct AnswerYes {
    bool left = false;
    bool operator()();
};

// Decide is pressed every 20 frames until the condition holds; question
// boxes are answered yes on the way.
std::function<bool()> decideUntil(std::function<bool()> done);

// ---- common roads --------------------------------------------------------------------------------

// Road 1 into the town: the title's intro shows neither its menu nor its
// marks (sample_title_intro); the title waits for a key ("Press a key"; its
// picture sample_title_press_key); its menu opens (sample_title_menu), and
// the mouse clicks "New Game". The new game's questions are answered yes;
// the character select shows the partners' portraits with the current one's
// profile (sample_character_select) and the player takes the first; the
// closing event leads into the town, which saves on entry and shows its
// main menu (sample_town_main_menu). Without pictures: the same road, none
// taken.
std::vector<Step> newGameIntoTown(bool pictures);
// From the town's main menu: the system list, its return to the title
// answered yes, the title again and its menu open.
std::vector<Step> townBackToTheTitleMenu();
// The same from the town's system list.
std::vector<Step> systemListBackToTheTitleMenu();

// Town list entries the roads choose.
constexpr int kTownRestEntry = 1;
constexpr int kTownHutEntry = 2;
constexpr int kTownSystemEntry = 9;
constexpr int kTownSaveEntry = 1;
constexpr int kTownReturnToTitleEntry = 4;
// The title menu's "Exit".
constexpr int kTitleExitRow = 4;

} // namespace sampleroad
