// The game started and booted once per test program, on fixture archives
// with the system layouts, in the real frame loop; keys and the mouse are
// injected through the platform's event queue.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/SaveData/SaveSlot.h"
#include "ApplicationLayer/Win32/Startup/AppMain.h"
#include "ApplicationLayer/Win32/Startup/Boot.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/system/BootSteps.h"
#include "GameLayer/system/PartShift.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "Platform/Events.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "support/BootArchives.h"
#include "support/MasterTableWriter.h"
#include "support/SystemLayouts.h"
#include "support/SystemTextWriter.h"
#include "support/TestSupport.h"
#include "support/TidWriter.h"
#include "support/TuningParamTable.h"

namespace bootedgame {

using namespace testsupport;

inline constexpr int kUsageReturn = 40; // decide
inline constexpr int kUsageBackspace = 42; // cancel
inline constexpr int kUsageRight = 79;
inline constexpr int kUsageLeft = 80;
inline constexpr int kUsageDown = 81;
inline constexpr int kUsageUp = 82;

// The skin texture: one dark blue, three-quarter opaque, so that every
// skinned frame's cells draw as one translucent panel; only the cells the
// list selection bar is cut from (u 100 to 123, v 67 to 93) are a light
// blue, so that the bar shows over the panels.
inline std::vector<std::uint8_t> skinTexture()
{
    constexpr std::uint32_t kSide = 512;
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout texture;
    texture.name = "CommonLayOut1";
    texture.width = texture.height = kSide;
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const bool bar = x >= 100 && x < 124 && y >= 67 && y < 94;
            texture.pixels.insert(texture.pixels.end(), bar ? std::initializer_list<std::uint8_t>{0xFF, 0x70, 0x90, 0xD0}
                                                            : std::initializer_list<std::uint8_t>{0xC0, 0x10, 0x20, 0x60});
        }
    layout.textures = {texture};
    return buildTid(layout);
}

// The device's frame clock runs on frames, 16 ms each, so that windows open,
// fade and pulse in the same number of frames whatever the machine's speed
// (on the system timer a window that opens in 9 frames at 60 a second opens
// in 2 slow frames, and in more than 2 on a quicker machine).
inline std::uint32_t g_frameMilliseconds = 1000;
inline std::uint32_t frameMilliseconds() { return g_frameMilliseconds; }

// One frame of the game's loop, 16 ms after the last one.
inline bool runFrame(CFramework& framework)
{
    g_frameMilliseconds += 16;
    return frameRunBody(framework);
}

// What a test program's game adds to the common one, set before the first
// game(): master-table rows beside the tuning row, archive files, files in
// the player's storage, system texts, and whether the part road goes on from
// the pre-title part into the title (only the front-end tests want it:
// elsewhere the title would take the keys and the screen).
struct StorageFile {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

struct GameOptions {
    std::map<int, std::vector<std::uint8_t>> masterRows;
    std::vector<ArchiveFile> files;
    // Files in the player's storage before the game starts (saves).
    std::vector<StorageFile> storage;
    std::map<int, std::string> texts;
    bool toTitle = false;
    // Writes what else the game's "data" folder needs (sound banks) before the boot.
    std::function<bool(const std::filesystem::path& data)> prepareData;
};

// The game draws its picture at 640 x 360 into a window of that size, a
// third of 1920 x 1080 each way: the software renderer then shades a ninth
// of the pixels, most of a frame's cost. The 640 x 360 captures and the
// 1920 x 1080 positions of the pointer stay as they are (a window pixel is
// three units of the virtual screen).
inline constexpr int kWindowWidth = 640;
inline constexpr int kWindowHeight = 360;

struct Game {
    TempDir dir;
    CFramework framework;
    bool ready = false;

    // The window size in the player's settings, and the render scale to match.
    void smallPicture()
    {
        writeFile(dir / "storage" / "Vorlanth.ini", "[GRAPHICS]\r\nWidth=" + std::to_string(kWindowWidth) +
                                                        "\r\nHeight=" + std::to_string(kWindowHeight) + "\r\n");
        libWinSetRenderScale(static_cast<float>(kWindowWidth) / 1920.0f);
    }

    explicit Game(const GameOptions& options = {})
    {
        platform::remoteStorageSetFolder(dir / "storage");
        std::filesystem::create_directories(dir / "storage");
        for (const StorageFile& file : options.storage)
            writeFile(dir / "storage" / file.name, file.bytes);
        smallPicture();
        std::string error;
        // A message-window line stays 30 frames; the digit strings are "<0>" to "<9>".
        std::map<int, std::string> texts;
        for (int digit = 0; digit < 10; ++digit)
            texts[394 + digit] = "<" + std::to_string(digit) + ">";
        for (const auto& [number, text] : options.texts)
            texts[number] = text;
        std::map<int, std::vector<std::uint8_t>> rows = options.masterRows;
        rows[39] = tuningParamRecords({{280, 30.0f}});
        std::vector<ArchiveFile> files = {{2, "vorlanth/table.cl3", masterTable(rows)},
                                          {2, "vorlanth/TextData.bin", textDataFile(texts)}};
        // Every system layout but the item-set popup's, which then cannot be built.
        for (auto& [path, bytes] : systemLayoutFiles())
            if (path.find("itemset_select") == std::string::npos)
                files.push_back({2, path, bytes});
        // The three boot fonts and the skin texture of the skinned frames.
        // Without its font every text of the game is empty: a run that cannot
        // read it (its source folder not given) stops here, said as it is.
        const std::vector<std::uint8_t> font = readFile(testsupport::windowFixture("gothic22.ffu"));
        if (font.empty()) {
            ADD_FAILURE() << "the fixture font " << testsupport::windowFixture("gothic22.ffu")
                          << " cannot be read: VORLANTH_SOURCE_DIR is not set (run the test through ctest)";
            return;
        }
        for (const char* name : {"adv_sysfont", "msgfont", "sysfont"})
            files.push_back({0, std::string("window/font/") + name + ".ffu", font});
        files.push_back({2, "OnMemory/CommonLayout1.tid", skinTexture()});
        files.insert(files.end(), options.files.begin(), options.files.end());
        if (!writeBootArchives(dir / "game" / "data", files, &error) ||
            (options.prepareData && !options.prepareData(dir / "game" / "data")))
            return;
        if (::chdir((dir / "game").c_str()) != 0 || !appStartup(nullptr, u"", 1) || !framework.start())
            return;
        gfxSetMillisecondTimer(frameMilliseconds);
        platform::WindowMessage activate;
        activate.type = platform::WindowMessageType::Activate;
        libWinProc(activate);
        // Every boot frame draws the whole screen: on a busy machine the boot
        // can take well over half a minute.
        ready = waitFor(
                    [this] {
                        runFrame(framework);
                        return bootGetStep() == kBootStepDone || bootGetFailure() != nullptr;
                    },
                    180) &&
                bootGetFailure() == nullptr;
        // The part road reaches the pre-title part only after the boot is done.
        if (!options.toTitle) {
            partRegisterEntry(kPartPreTitle, nullptr);
            // The road's logo and opening movie parts run for some frames
            // after the boot, and each stops every movie and the music as it
            // ends: a test that started a movie or music among them would
            // lose it. The game is handed over resting in the pre-title part.
            ready = ready && waitFor([this] {
                        runFrame(framework);
                        return partGetCurrent() == kPartPreTitle;
                    });
        }
    }
};

// The options of the program's game: a test program that wants others fills
// them before the game is first used.
inline GameOptions& gameOptions()
{
    static GameOptions options;
    return options;
}

// The program's game never reaches the game's own exit; at the end of the
// test program its loader threads end and are joined as that exit does, so a
// trip or a load a test left going keeps no thread behind: the floor's map
// model goes too, with its "Load MapMdl" thread (a floor load given up when a
// test left the valley hut leaves one going).
struct GameEndEnvironment : ::testing::Environment {
    void TearDown() override
    {
        dunJoinLoaders();
        dunDestroyMapModels();
    }
};

inline Game& game()
{
    static Game instance(gameOptions());
    static const bool endsWithTheProgram = (::testing::AddGlobalTestEnvironment(new GameEndEnvironment), true);
    (void)endsWithTheProgram;
    return instance;
}

// A save slot's pair as a save leaves it, named "<name>_<slot:04>.sav" and
// its header beside it, with the given block and data; damaged: the data
// file changed afterwards.
inline std::vector<StorageFile> saveSlotFiles(const char* name, int slot, const SaveSlotBlock& block,
                                              std::vector<std::uint8_t> data, bool damaged = false)
{
    char dataName[kSaveSlotNameSize];
    saveSlotDataFileName(name, slot, dataName);
    std::vector<std::uint8_t> header(kSaveSlotHeaderSize);
    saveSlotBuildHeader(block, data.data(), data.size(), header.data());
    if (damaged)
        data[5] ^= 0xFF;
    return {{std::string(dataName) + "slot", header}, {dataName, data}};
}

// The same with 64 bytes of data that only this slot has.
inline std::vector<StorageFile> saveSlotFiles(const char* name, int slot, const SaveSlotBlock& block,
                                              bool damaged = false)
{
    return saveSlotFiles(name, slot, block, patternedBytes(64, static_cast<std::uint32_t>(slot)), damaged);
}

// Writes a "SaveData" slot's pair into the game's storage.
inline void writeSaveSlot(int slot, const SaveSlotBlock& block, bool damaged = false)
{
    const std::filesystem::path storage = game().dir / "storage";
    std::filesystem::create_directories(storage);
    for (const StorageFile& file : saveSlotFiles("SaveData", slot, block, damaged))
        writeFile(storage / file.name, file.bytes);
}

// What a test program looks at after every frame (none when empty).
inline std::function<void()>& frameObserver()
{
    static std::function<void()> observer;
    return observer;
}

// Frames, keys and the pointer for tests on the booted game.
class BootedGameTest : public ::testing::Test {
protected:
    // A frame as the loop runs it, with the window's messages pumped first.
    static void frame()
    {
        platform::pumpEvents();
        while (platform::pendingWindowMessages() > 0)
            libWinPumpMessage();
        runFrame(game().framework);
        if (frameObserver())
            frameObserver()();
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    static bool framesUntil(const std::function<bool()>& condition)
    {
        return waitFor([&] {
            frame();
            return condition();
        });
    }
    // Down for one frame, then up for one.
    static void press(std::initializer_list<int> usages)
    {
        for (int usage : usages)
            platform::injectKey(usage, true);
        frame();
        for (int usage : usages)
            platform::injectKey(usage, false);
        frame();
    }
    // The window position of a point of the 1920 x 1080 picture.
    static void toWindow(float x, float y, int* wx, int* wy)
    {
        float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, screenWidth = 0, screenHeight = 0;
        libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &screenWidth, &screenHeight);
        *wx = static_cast<int>(centreX + (x / 1920.0f - 0.5f) * drawWidth);
        *wy = static_cast<int>(centreY + (y / 1080.0f - 0.5f) * drawHeight);
    }
    static void pointTo(float x, float y)
    {
        int wx = 0, wy = 0;
        toWindow(x, y, &wx, &wy);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(wx, wy, 3, 3);
        frame();
    }
    static void click(float x, float y)
    {
        int wx = 0, wy = 0;
        toWindow(x, y, &wx, &wy);
        platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
        frame();
        platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
        frame();
    }
};

} // namespace bootedgame
