#include "SampleRoad.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/adv/AdvTalk.h"
#include "GameLayer/front/CharacterSelect.h"
#include "GameLayer/front/Title.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/system/LayoutUtil.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/VxMessageBox.h"
#include "Platform/Events.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "SampleData.h"
#include "SampleTimings.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/Wnd.h"
#include "support/TestSupport.h"

namespace sampleroad {

namespace {

Road g_road;

// Where the build writes the sample data, in the build tree.
constexpr const char* kBuiltSampleData = "tests/ApplicationLayer/Win32/Startup/sample/sample-game/data";

// A road's deadline only stops a hang, within ctest's 900 seconds: the
// software GL driver draws a few frames a second under the sanitizers on a
// machine busy with other tests, and the longest road plays over a thousand.
constexpr std::chrono::seconds kRunLimit{840};

void windowPoint(float x, float y, int* wx, int* wy)
{
    float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, windowWidth = 0, windowHeight = 0;
    libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &windowWidth, &windowHeight);
    *wx = static_cast<int>(centreX - drawWidth / 2.0f + x * drawWidth / 1920.0f);
    *wy = static_cast<int>(centreY - drawHeight / 2.0f + y * drawHeight / 1080.0f);
}

// The player's hands, once a frame.
void playRoadFrame();

// The hands, and the frame noted for scripts/timings. The player never ends
// its registration: its node came from the heap before start-up replaced the
// allocator.
std::int32_t playFrame(void*)
{
    Road& r = g_road;
    const std::size_t stepTried = r.next;
    playRoadFrame();
    // A key or button held now was pressed in this frame: the frame before's
    // are let go before a step is tried.
    if (sampletimings::recording())
        sampletimings::frame(stepTried < r.steps.size() ? r.steps[stepTried].name : std::string(), r.next != stepTried,
                             r.releaseKey != 0 || r.releaseButton);
    return 0;
}

void playRoadFrame()
{
    Road& r = g_road;
    ++r.frames;
    if (r.frames == 1) {
        framecapture::g_capture = framecapture::Capture{};
        framecapture::g_capture.previous = gfxSetPresentCallback(framecapture::capturingPresent, 0, 0);
    }
    const int part = partGetCurrent();
    if (r.parts.empty() || r.parts.back() != part)
        r.parts.push_back(part);
    if (!r.wantedPicture.empty() && !framecapture::g_capture.wanted) {
        r.pictures[r.wantedPicture] = framecapture::g_capture.picture;
        r.wantedPicture.clear();
    }
    // The road waits for a picture it asked for (one taken when a state
    // holds can be some frames away) before it goes on.
    const bool waitingForPicture = framecapture::g_capture.wanted;
    if (std::chrono::steady_clock::now() > r.deadline && !r.timedOut) {
        r.timedOut = true;
        libWinRequestQuit();
    }
    if (r.releaseKey != 0 || r.releaseButton) {
        if (r.releaseKey != 0)
            platform::injectKey(r.releaseKey, false);
        if (r.releaseButton)
            platform::injectMouseButton(platform::kMouseLeft, false, r.buttonX, r.buttonY);
        r.releaseKey = 0;
        r.releaseButton = false;
        return;
    }
    if (r.settle > 0) {
        --r.settle;
        return;
    }
    if (waitingForPicture)
        return;
    if (r.next < r.steps.size() && r.steps[r.next].run())
        ++r.next;
}

} // namespace

std::string Road::where() const { return next < steps.size() ? steps[next].name : std::string("(every step done)"); }

std::string Road::partList() const
{
    std::string text;
    for (int part : parts)
        text += " " + std::to_string(part);
    return text;
}

Road& road() { return g_road; }

void press(int usage)
{
    platform::injectKey(usage, true);
    g_road.releaseKey = usage;
}

void hover(float x, float y)
{
    int wx = 0, wy = 0;
    windowPoint(x, y, &wx, &wy);
    platform::injectMouseInWindow(true);
    platform::injectMouseMotion(wx, wy, 1, 1);
}

void click(float x, float y)
{
    hover(x, y);
    windowPoint(x, y, &g_road.buttonX, &g_road.buttonY);
    platform::injectMouseButton(platform::kMouseLeft, true, g_road.buttonX, g_road.buttonY);
    g_road.releaseButton = true;
}

void snap(const std::string& name)
{
    framecapture::g_capture.wanted = true;
    g_road.wantedPicture = name;
}

void snapWhen(const std::string& name, std::function<bool()> when)
{
    framecapture::g_capture.when = std::move(when);
    snap(name);
}

// The pulse runs from 0.3 to 1 a little every frame, by how long the frames
// take; within 2% of its top the cursor stands within a tenth of a pixel of
// its highest point in the 640 x 360 picture.
bool cursorPulseAtTop() { return wndGetCursorPulse() >= 0.98f; }

void runSampleGame(const std::filesystem::path& root, const char* playerName, std::int32_t (*player)(void*),
                   int* exitCode, const char16_t* commandLine)
{
    const std::filesystem::path game = root / "game";
    // The sample data that the build wrote beside this program (see its
    // CMakeLists.txt), else written here.
    const char* binaryDir = std::getenv("VORLANTH_BINARY_DIR");
    const std::filesystem::path built = binaryDir != nullptr
                                            ? std::filesystem::path(binaryDir) / kBuiltSampleData
                                            : std::filesystem::path();
    std::error_code linked;
    if (std::filesystem::exists(game / "data")) {
        // Started again in the same folder: its data stays.
    } else if (!built.empty() && std::filesystem::exists(built.parent_path() / "written")) {
        std::filesystem::create_directories(game);
        std::filesystem::create_directory_symlink(built, game / "data", linked);
        ASSERT_FALSE(linked) << linked.message();
    } else {
        std::string error;
        ASSERT_TRUE(sampledata::writeSampleData(game / "data", &error)) << error;
    }
    ASSERT_EQ(::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1), 0);
    ASSERT_EQ(::setenv("XDG_DATA_HOME", (root / "home").c_str(), 1), 0);
    // The player's settings ask for a 640 x 360 window, and the picture is
    // drawn at that size (a third of 1920 x 1080 each way), as in the booted-
    // game tests: the software renderer then shades a ninth of the pixels,
    // most of a frame's cost. The captures are 640 x 360 either way, and the
    // pointer still moves in the 1920 x 1080 screen.
    const std::filesystem::path storage = platform::remoteStorageFolder();
    std::filesystem::create_directories(storage);
    // A game started again keeps the settings it saved.
    if (!std::filesystem::exists(storage / "Vorlanth.ini"))
        testsupport::writeFile(storage / "Vorlanth.ini", "[GRAPHICS]\r\nWidth=640\r\nHeight=360\r\n");
    libWinSetRenderScale(640.0f / 1920.0f);
    const std::filesystem::path previous = std::filesystem::current_path();
    ASSERT_EQ(::chdir(game.c_str()), 0);
    ASSERT_TRUE(systemCallbackAdd(playerName, player, nullptr));
    const int threadsBefore = threadLiveCount();
    if (sampletimings::recording())
        sampletimings::programStarts();
    *exitCode = appMain(nullptr, nullptr, commandLine, 1);
    if (sampletimings::recording())
        sampletimings::programEnded(::testing::UnitTest::GetInstance()->current_test_info()->name());
    EXPECT_EQ(::chdir(previous.c_str()), 0);
    EXPECT_EQ(threadLiveCount(), threadsBefore) << "every thread the game started is joined when it ends";
}

void playSampleGame(const std::filesystem::path& root, std::vector<Step> steps, int* exitCode,
                    const char16_t* commandLine)
{
    g_road = Road{};
    g_road.steps = std::move(steps);
    g_road.deadline = std::chrono::steady_clock::now() + kRunLimit;
    runSampleGame(root, "SampleRoadPlayer", playFrame, exitCode, commandLine);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_FALSE(g_road.timedOut) << "the road stopped at its step \"" << g_road.where() << "\", parts"
                                  << g_road.partList();
}

void expectPictures(int tolerance)
{
    for (const auto& [name, picture] : g_road.pictures) {
        EXPECT_GT(picture.width, 0) << name << ": no picture was taken";
        if (picture.width > 0) {
            EXPECT_TRUE(testsupport::matchesExpectedImage(picture, "ApplicationLayer/Win32/Startup", name, tolerance));
        }
    }
}

void lookOnly(std::initializer_list<const char*> names)
{
    const char* binaryDir = std::getenv("VORLANTH_BINARY_DIR");
    const std::filesystem::path folder = std::filesystem::path(binaryDir != nullptr ? binaryDir : ".") / "test-images";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const char* name : names) {
        auto found = road().pictures.find(name);
        EXPECT_NE(found, road().pictures.end()) << name << ": no picture was taken";
        if (found == road().pictures.end())
            continue;
        EXPECT_GT(found->second.width, 0) << name << ": no picture was taken";
        testsupport::writePng(folder / (std::string(name) + ".png"), found->second);
        road().pictures.erase(found);
    }
}

std::int32_t titleState()
{
    const TitleWork* work = titleGetWork();
    return work != nullptr ? work->state : -1;
}

std::int32_t titleCursor()
{
    const TitleWork* work = titleGetWork();
    return work != nullptr ? work->cursor.top + work->cursor.row : -1;
}

bool titleWaitsForAKey() { return titleState() == kTitlePressKey && fadeIsIdle(6); }

bool titleMenuShows()
{
    const TitleWork* work = titleGetWork();
    if (work == nullptr || work->state != kTitleMenu)
        return false;
    g_road.settle = 1; // the menu's first frame takes no input
    return true;
}

const char* shownLine()
{
    AdvTalkPort* talk = advTalk();
    const AdvTalkWork* work = advTalkWork();
    if (talk == nullptr || work == nullptr || !talk->textOpen())
        return nullptr;
    return work->message.text;
}

bool questionBoxReady()
{
    const VxMessageBoxWork* box = VxMessageBoxGetWork();
    return box != nullptr && box->ready != 0 && !popupAnimIsBusy(&box->anim);
}

bool townIn(std::uint32_t state) { return townGetLayout() != nullptr && townGetWork()->state == state; }

bool townListTo(int list, int entry)
{
    const TownWork* town = townGetWork();
    if (town == nullptr)
        return false;
    const MenuCursor& cursor = town->lists[list].cursor;
    if (cursor.top + cursor.row != entry) {
        press(kRight);
        return false;
    }
    press(kReturn);
    g_road.settle = 2;
    return true;
}

bool AnswerYes::operator()()
{
    if (!questionBoxReady())
        return false;
    if (!left) {
        press(kLeft);
        left = true;
        return false;
    }
    press(kReturn);
    g_road.settle = 2;
    return true;
}

std::function<bool()> decideUntil(std::function<bool()> done)
{
    auto answer = std::make_shared<AnswerYes>();
    auto frames = std::make_shared<int>(0);
    return [=] {
        if (done())
            return true;
        if (questionBoxReady()) {
            if ((*answer)())
                *answer = AnswerYes{};
            return false;
        }
        if (++*frames % 20 == 0)
            press(kReturn);
        return false;
    };
}

std::vector<Step> newGameIntoTown(bool pictures)
{
    auto answer = std::make_shared<AnswerYes>();
    // With pictures the character choice is pictured, turned a step forward
    // (the next partner in front), pictured again and turned back.
    enum SelectStage { kPictured, kTurned, kTurnedPictured, kTurnedBack, kChoose };
    auto selectStage = std::make_shared<int>(pictures ? kPictured : kChoose);
    std::vector<Step> steps = {
        {"a picture of the title's intro",
         [] {
             // Before "Press a key" the title shows neither its menu nor its marks.
             snapWhen("sample_title_intro", [] {
                 const TitleWork* work = titleGetWork();
                 return work != nullptr && work->state == kTitleIntro && work->frame >= 20 && fadeIsIdle(6);
             });
             return true;
         }},
        {"the title waits for a key",
         [] {
             if (!titleWaitsForAKey())
                 return false;
             g_road.settle = 2;
             return true;
         }},
        {"a picture of the title",
         [] {
             snap("sample_title_press_key");
             return true;
         }},
        {"a key opens the menu", [] { press(kReturn); return true; }},
        {"the menu shows", titleMenuShows},
        {"a picture of the menu",
         [] {
             snap("sample_title_menu");
             return true;
         }},
        {"the mouse clicks New Game",
         [] {
             click(kTitleRowX + kTitleRowWidth / 2.0f, kTitleRowY + kTitleRowHeight / 2.0f);
             return true;
         }},
        {"a picture of the new game's first question",
         [] {
             // The first frame that draws the language question shows it
             // whole: its text and its two buttons. The screen is black
             // until then (the box's layout is drawn from the frames after
             // the one that builds it); the box covers the screen's centre.
             snapWhen("sample_new_game_question", [] {
                 const VxMessageBoxWork* box = VxMessageBoxGetWork();
                 if (box == nullptr || box->ready == 0)
                     return false;
                 float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, windowWidth = 0, windowHeight = 0;
                 libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &windowWidth, &windowHeight);
                 const testsupport::Image centre = testsupport::readFramebuffer(
                     static_cast<int>(centreX), static_cast<int>(windowHeight - centreY), 1, 1);
                 const std::uint8_t* pixel = centre.pixel(0, 0);
                 return pixel[0] != 0 || pixel[1] != 0 || pixel[2] != 0;
             });
             return true;
         }},
        {"the new game's road into the town",
         [=] {
             if (questionBoxReady()) {
                 if ((*answer)())
                     *answer = AnswerYes{};
                 return false;
             }
             if (townIn(kTownStateMainMenu))
                 return true;
             const CharSelectWork* select = charSelectGetWork();
             if (select != nullptr && select->ready != 0 && select->step.state == kCharSelectChoose &&
                 !popupAnimIsBusy(&select->anim) && fadeIsIdle(6)) {
                 switch ((*selectStage)++) {
                 case kPictured:
                     snap("sample_character_select");
                     return false;
                 case kTurned:
                     press(kRight);
                     g_road.settle = 20;
                     return false;
                 case kTurnedPictured:
                     EXPECT_EQ(select->current, 1) << "a step forward brings the next partner in front";
                     snap("sample_character_select_turned");
                     return false;
                 case kTurnedBack:
                     press(kLeft);
                     g_road.settle = 20;
                     return false;
                 default:
                     EXPECT_EQ(select->current, 0) << "the partner chosen is the first";
                     press(kReturn);
                     g_road.settle = 10;
                 }
             }
             return false;
         }},
        {"the town's main menu settles",
         [] {
             g_road.settle = 20;
             return true;
         }},
        {"a picture of the town",
         [] {
             snap("sample_town_main_menu");
             return true;
         }},
    };
    if (!pictures)
        std::erase_if(steps, [](const Step& step) { return step.name.rfind("a picture", 0) == 0; });
    return steps;
}

std::vector<Step> townBackToTheTitleMenu()
{
    std::vector<Step> steps = {
        {"the town's system entry", [] { return townListTo(kTownListMain, kTownSystemEntry); }}};
    for (Step& step : systemListBackToTheTitleMenu())
        steps.push_back(std::move(step));
    return steps;
}

std::vector<Step> systemListBackToTheTitleMenu()
{
    return {
        {"the system list's return to the title",
         [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, kTownReturnToTitleEntry); }},
        {"yes, back to the title", AnswerYes{}},
        {"the title again",
         [] {
             if (!titleWaitsForAKey())
                 return false;
             press(kReturn);
             return true;
         }},
        {"its menu", titleMenuShows},
    };
}

} // namespace sampleroad
