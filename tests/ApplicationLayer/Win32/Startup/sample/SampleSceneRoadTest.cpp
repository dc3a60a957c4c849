// Road 3 on the sample data: an event scene that a request event of the town
// starts, with its choice taken both ways, its backlog read and its skip and
// auto modes played.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SampleContent.h"
#include "SampleRoad.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "GameLayer/adv/AdvBacklog.h"
#include "GameLayer/adv/AdvChoice.h"
#include "GameLayer/adv/AdvIcon.h"
#include "GameLayer/adv/AdvLogWindow.h"
#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvStill.h"
#include "GameLayer/adv/AdvTalk.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/GameSave.h"
#include "GameLayer/town/Town.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/window/Wnd.h"
#include "support/TestSupport.h"

namespace {

using namespace sampleroad;
using sampledata::SampleEvent;

constexpr std::size_t kSaveMoneyAt = 155560;
constexpr int kKeyB = 5;     // the pad's 0x10: the scene's auto mode
constexpr int kKeyI = 12;    // the pad's 0x8000: the backlog
constexpr int kSpace = 44;   // the pad's 0x4000: the scene's skip mode
constexpr int kLibraryGalleriesEntry = 2;

// What the road saw of the scene.
struct Seen {
    std::int64_t moneyBefore = -1;
    bool voice = false;                 // the welcome's voice played
    std::vector<std::int32_t> chosen;   // the choice's values, in order
    std::vector<std::string> lines;     // the lines shown, in order
    std::int64_t moneyAfter = -1;
    bool flagAfter = false;
    // The modes: skip seen on, the indicator it showed, skip off once the
    // choice stopped it; the backlog's lines, newest first; auto seen on
    // with its indicator, and off again.
    bool skipOn = false, skipOffAtTheChoice = false;
    std::int32_t skipIcon = -2, autoIcon = -2;
    std::vector<std::string> backlog;
    bool autoOn = false, autoOffAgain = false;
};
Seen g_scene;

bool choiceOpen() { return advGetResource() != nullptr && wndIsOpen(advGetResource()->choice.list); }

// Waits for a line holding the words; notes it, then decide shows the rest of it.
std::function<bool()> lineShows(const char* words)
{
    return [words] {
        const char* line = shownLine();
        if (advTalkWork() != nullptr && mmIsVOICEPlaying(-1) > 0)
            g_scene.voice = true;
        if (line == nullptr || std::strstr(line, words) == nullptr)
            return false;
        g_scene.lines.push_back(line);
        if (advTalk()->typing())
            press(kReturn);
        road().settle = 2;
        return true;
    };
}

// Decide ends the line; it is pressed again every 10 frames until `done`.
std::function<bool()> advanceUntil(std::function<bool()> done)
{
    auto frames = std::make_shared<int>(0);
    return [=] {
        if (done())
            return true;
        if ((*frames)++ % 10 == 0)
            press(kReturn);
        return false;
    };
}

// The choice's value once it has closed, noted.
bool noteChoice()
{
    if (choiceOpen())
        return false;
    g_scene.chosen.push_back(advGetResource() != nullptr ? advGetResource()->choice.chosenValue : -1);
    return true;
}

std::uint32_t sceneFlags()
{
    const ADV_PART* part = advGetPart();
    return part != nullptr ? part->sceneFlags : 0;
}

std::int32_t modeIcon()
{
    const AdvIconWork* icon = advIconWork();
    return icon != nullptr ? icon->kind : -2;
}

bool backlogOpen()
{
    const AdvSystemWork* work = advGetSystemWork();
    return work != nullptr && advLogIsOpen(*work);
}


// The middle of option bar n of the open choice, in 1920 x 1080 units (the
// windows stand in half units; a bar's middle lies 13 below its top).
bool optionMiddle(int n, float* x, float* y)
{
    const Wnd* bar = choiceOpen() ? advGetResource()->choice.options[n].content : nullptr;
    if (bar == nullptr)
        return false;
    float left = 0, top = 0, width = 0, height = 0;
    wndGetPos(bar, &left, &top);
    wndGetSize(bar, &width, &height);
    *x = left * 2.0f + width;
    *y = top * 2.0f + 26.0f;
    return true;
}

std::vector<Step> libraryWelcome()
{
    std::vector<Step> steps = newGameIntoTown(false);
    const std::vector<Step> scene = {
        {"the money before the library",
         [] {
             g_scene.moneyBefore = getMoneyCounter()->GetAmount();
             return true;
         }},
        {"the town's library entry", [] { return townListTo(kTownListMain, SampleEvent::kTownEntry); }},
        {"the librarian's welcome", lineShows("Welcome")},
        // Skip runs through the lines by itself until the choice stops it.
        {"skip", [] { press(kSpace); return true; }},
        {"skipped on to the choice, no decide pressed",
         [] {
             if ((sceneFlags() & kAdvSceneSkip) != 0) {
                 g_scene.skipOn = true;
                 g_scene.skipIcon = modeIcon();
             }
             if (!choiceOpen())
                 return false;
             g_scene.skipOffAtTheChoice = (sceneFlags() & kAdvSceneSkip) == 0;
             return true;
         }},
        {"the choice settles",
         [] {
             road().settle = 14; // the bars ease into place
             return true;
         }},
        {"a picture of the choice",
         [] {
             snap("sample_event_choice");
             return true;
         }},
        {"the books, by key",
         [] {
             press(kUp);
             road().settle = 14; // the cursor's bar eases out to the left
             return true;
         }},
        {"a picture of the cursor on the books", [] { snap("sample_event_choice_cursor"); return true; }},
        {"decided", [] { press(kReturn); return true; }},
        {"the choice closes", noteChoice},
        {"the books' line", lineShows("books")},
        {"the backlog", [] { press(kKeyI); return true; }},
        {"the backlog opens",
         [] {
             if (!backlogOpen())
                 return false;
             for (int i = 0; i < kAdvBacklogCount; ++i)
                 if (const AdvBacklogRecord* record = advBacklogRecord(i); record != nullptr && record->text[0] != 0)
                     g_scene.backlog.push_back(record->text);
             road().settle = 10;
             return true;
         }},
        {"a picture of the backlog", [] { snap("sample_event_backlog"); return true; }},
        {"closed by the cancel key", [] { press(kBackspace); return true; }},
        {"the line again",
         [] {
             if (backlogOpen() || shownLine() == nullptr)
                 return false;
             road().settle = 10;
             return true;
         }},
        // Auto ends the line once it has been read and the question comes
        // again by itself.
        {"auto", [] { press(kKeyB); return true; }},
        {"auto is on",
         [] {
             if ((sceneFlags() & kAdvSceneAuto) == 0)
                 return false;
             g_scene.autoOn = true;
             g_scene.autoIcon = modeIcon();
             road().settle = 2;
             return true;
         }},
        {"the same question again, no decide pressed", choiceOpen},
        {"its bars settle, auto still on",
         [] {
             road().settle = 14;
             return true;
         }},
        {"a picture of auto's mark at the question", [] { snap("sample_event_auto"); return true; }},
        {"auto off", [] { press(kKeyB); return true; }},
        {"auto is off",
         [] {
             if ((sceneFlags() & kAdvSceneAuto) != 0)
                 return false;
             g_scene.autoOffAgain = true;
             return true;
         }},
        {"its bars settle",
         [] {
             road().settle = 14;
             return true;
         }},
        {"the pointer over the pictures",
         [] {
             float x = 0, y = 0;
             if (!optionMiddle(1, &x, &y))
                 return false;
             hover(x, y);
             return true;
         }},
        {"a click on the pictures",
         [] {
             float x = 0, y = 0;
             if (!optionMiddle(1, &x, &y))
                 return false;
             click(x, y);
             return true;
         }},
        {"the choice closes again", noteChoice},
        {"the still settles",
         [] {
             const AdvStillWork* still = advStillFind(0);
             if (still == nullptr || still->texture == nullptr)
                 return false;
             road().settle = 20;
             return true;
         }},
        {"a picture of the still", [] {
             snap("sample_event_still");
             return true;
         }},
        {"decide goes on from it", [] { press(kReturn); return true; }},
        {"the picture's line", lineShows("oldest picture")},
        {"the scene ends into the library's list",
         advanceUntil([] { return !advIsActive() && townIn(kTownStateLibraryList); })},
        {"the gains of the event",
         [] {
             g_scene.moneyAfter = getMoneyCounter()->GetAmount();
             g_scene.flagAfter = progTestFlag(SampleEvent::kSeenFlag) != 0;
             return true;
         }},
        {"the library's list at rest",
         [] {
             road().settle = 12;
             return true;
         }},
        {"a picture of the library's list", [] { snap("sample_town_library_list"); return true; }},
        {"its galleries", [] { return townListTo(kTownListLibrary, kLibraryGalleriesEntry); }},
        {"the galleries' list",
         [] {
             if (!townIn(kTownStateGalleryList) && !townIn(kTownStateLibraryChoice))
                 return false;
             road().settle = 12;
             return true;
         }},
        {"a picture of the galleries' list", [] { snap("sample_town_library_galleries"); return true; }},
        {"back to the library's list",
         [] {
             if (townIn(kTownStateLibraryList))
                 return true;
             press(kBackspace);
             road().settle = 6;
             return false;
         }},
        {"back to the main menu",
         [] {
             if (townIn(kTownStateMainMenu))
                 return true;
             if (townIn(kTownStateLibraryList))
                 press(kBackspace);
             road().settle = 4;
             return false;
         }},
        {"the town's system entry", [] { return townListTo(kTownListMain, kTownSystemEntry); }},
        {"the system list's save",
         [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, kTownSaveEntry); }},
    };
    steps.insert(steps.end(), scene.begin(), scene.end());
    auto sawSave = std::make_shared<bool>(false);
    steps.push_back({"the save, back in the system list", decideUntil([=] {
                         if (townIn(kTownStateSave))
                             *sawSave = true;
                         return *sawSave && townIn(kTownStateSystemList);
                     })});
    steps.push_back({"the end", [] {
                         libWinRequestQuit();
                         return true;
                     }});
    return steps;
}

// The town's library entry runs its request event, which calls the event
// scene: the library's background, the librarian's voiced welcome, which
// skip (Space) runs through to a choice that stops it. "The books" (by key)
// answers with a line, which the backlog (I) shows under the welcome; with
// auto (B) on, the line ends by itself and the question comes again. "The
// pictures" (by the mouse) shows the valley's still with a line and ends the
// scene; the event then gives its money and the library's list opens, its
// rows named, and its galleries' list below it. The game saved from the
// town's system list holds the money.
TEST(SampleRoad, ATownRequestEventPlaysTheLibrarySceneWhoseChoiceLeadsOnBothWays)
{
    g_scene = Seen{};
    testsupport::TempDir root;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), libraryWelcome(), &exitCode));
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(road().parts.back(), 80) << "the scene ran over the town" << road().partList();

    EXPECT_TRUE(g_scene.voice) << "the welcome's voice played";
    EXPECT_EQ(g_scene.chosen, (std::vector<std::int32_t>{SampleEvent::kBooks, SampleEvent::kPictures}));
    ASSERT_EQ(g_scene.lines.size(), 3u);
    EXPECT_EQ(g_scene.lines[0], "Welcome to the valley library. Mind the dust.");
    EXPECT_EQ(g_scene.lines[1], "The books are on the left shelves. Anything else?");
    EXPECT_EQ(g_scene.lines[2], "This is the valley's oldest picture. Come back any time.");
    EXPECT_EQ(g_scene.moneyAfter, g_scene.moneyBefore + SampleEvent::kMoney);
    EXPECT_TRUE(g_scene.flagAfter);
    // Skip ran from the welcome to the choice, which stopped it; the
    // backlog held the welcome and the books' line; auto led from the
    // books' line to the question again, and went off at the same key.
    EXPECT_TRUE(g_scene.skipOn);
    EXPECT_EQ(g_scene.skipIcon, kAdvIconSkip);
    EXPECT_TRUE(g_scene.skipOffAtTheChoice);
    EXPECT_EQ(g_scene.backlog, (std::vector<std::string>{"The books are on the left shelves. Anything else?",
                                                         "Welcome to the valley library. Mind the dust."}));
    EXPECT_TRUE(g_scene.autoOn);
    EXPECT_EQ(g_scene.autoIcon, kAdvIconAuto);
    EXPECT_TRUE(g_scene.autoOffAgain);
    expectPictures(32);

    // The save of the save list's first slot holds the money.
    const std::filesystem::path save = platform::remoteStorageFolder() / "SaveData_0001.sav";
    std::ifstream in(save, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), kGameSaveRecordSize) << save;
    std::uint64_t money = 0;
    std::memcpy(&money, bytes.data() + kSaveMoneyAt, sizeof money);
    EXPECT_EQ(static_cast<std::int64_t>(money), g_scene.moneyBefore + SampleEvent::kMoney);
}

} // namespace
