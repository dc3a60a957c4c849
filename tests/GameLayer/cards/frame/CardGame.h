// The booted game of the card frame tests: the card layouts, item, pack and
// store tables, the card layer's strings and the common work's sheets on
// fixture archives. Every suite of the program fills the options first, so
// whichever runs first boots the same game.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "BootedGame.h"
#include "FrameCapture.h"
#include "GameLayer/cards/SysMessBox.h"
#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxZoomView.h"
#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/window/Wnd.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardGameFiles.h"
#include "support/CardLayouts.h"
#include "support/CardScreenLayouts.h"
#include "support/DeckFixtures.h"
#include "support/KosuriFixtures.h"
#include "support/KvEffects.h"
#include "support/MapWorldFixture.h"
#include "support/MovieFixtures.h"
#include "support/TidWriter.h"
#include "support/image/ImageTest.h"

namespace bootedgame {

// The interface heap taken whole while the guard lives: a part whose work
// comes from it cannot start.
struct InterfaceHeapFull {
    InterfaceHeapFull()
    {
        for (std::size_t size = GameMemory::kInterfaceRegionBytes; size >= GameMemory::kInterfaceUnit;)
            if (void* block = GameMemory::allocInterface(size, "test: heap full"))
                blocks.push_back(block);
            else
                size /= 2;
    }
    ~InterfaceHeapFull()
    {
        for (void* block : blocks)
            GameMemory::freeInterface(block);
    }
    std::vector<void*> blocks;
};

// The card screens' cards (rows 1-12), worlds, opponents and the opponent
// program of the frame tests.
inline constexpr std::uint32_t kScreenCardCount = 12;
inline constexpr std::uint32_t kScreenAiId = 40;
// The opponents' enemy numbers differ from their rows (Rival 1, Boss 2,
// Hermit 3), Hermit's being Rival's row: what the save keeps by number is
// read by number.
inline constexpr std::uint32_t kScreenRivalNumber = 3, kScreenBossNumber = 9, kScreenHermitNumber = 1;

inline std::uint32_t screenCardId(std::uint32_t row) { return (row <= 6 ? 100000 : 200000) + row; }

inline testsupport::Tables cardScreenTables()
{
    testsupport::Tables t;
    t.cards.push_back({});
    for (std::uint32_t row = 1; row <= kScreenCardCount; ++row) {
        testsupport::CardPlan c;
        c.key = row;
        c.id = screenCardId(row);
        c.name = "Card" + std::to_string(row);
        c.race = static_cast<std::uint8_t>(row <= 6 ? 1 : 2);
        c.rarity = static_cast<std::uint8_t>(row % 5 + 1);
        c.aura = static_cast<std::uint8_t>((row - 1) % 4 + 1);
        c.type = static_cast<std::uint8_t>((row - 1) % 4 + 1);
        c.level = 1;
        c.param = {static_cast<std::uint8_t>(10 + row), 0, 5, static_cast<std::uint8_t>(20 + row), 2, 1, 1,
                   static_cast<std::uint8_t>(row % 6)};
        // Rows 1 and 2 share a picture; the others have one each.
        c.picture = row == 2 ? 10010 : 10000 + 10 * row;
        c.textIndex = 1;
        c.voiceIndex = 1;
        c.skills = {static_cast<std::uint16_t>(row % 3), 0, 4, 0};
        t.cards.push_back(c);
    }
    t.cards[1].abilities = {70, 0, 0};
    t.cards[2].abilities = {70, 71, 72}; // the diagrams of target patterns 18, 21 and 22
    t.cardTexts = {{}, {.key = 1, .description = "A card of the tests", .illustrator = "Ink"}};
    t.cardVoices = {{}, {.key = 1, .voice = 7, .actor = "Voice"}}; // the scratch card's voice 7
    t.abilities = {{.key = 0},
                   {.key = 70, .name = "Row", .kind = 1, .cost = 2, .targetFlags = 0x400, .targetIndex = 18,
                    .text = "A row"},
                   {.key = 71, .name = "Wide", .kind = 2, .cost = 3, .targetFlags = 0x400, .targetIndex = 21,
                    .text = "All around"},
                   {.key = 72, .name = "Deep", .kind = 3, .cost = 4, .targetFlags = 0x400, .targetIndex = 22,
                    .text = "Further"}};
    t.worlds = {{}, {.id = 1, .name = "Plains"}, {.id = 19, .name = "Far"}, {.id = 3, .name = "Hills"}};
    t.enemies = {{.name = "Nobody"},
                 {.key = 2, .name = "Rival", .area = 1, .number = kScreenRivalNumber, .aiId = kScreenAiId,
                  .moneyBase = 300, .pointsBase = 90},
                 {.key = 2, .name = "Boss", .area = 1, .number = kScreenBossNumber, .aiId = kScreenAiId},
                 {.key = 2, .name = "Hermit", .area = 3, .number = kScreenHermitNumber, .aiId = kScreenAiId}};
    // The program's deck: cards of rows 1 (type 1) x 3 and 7 (type 3) x 2.
    std::vector<std::uint32_t> ai(201, 0);
    ai[0] = kScreenAiId;
    for (std::uint32_t i = 0; i < 5; ++i)
        ai[121 + 2 * i] = screenCardId(i < 3 ? 1 : 7);
    t.wordTables[15] = testsupport::WordTable{804, {ai}};
    return t;
}

inline constexpr std::uint32_t kCardGamePotion = 1;
inline constexpr std::uint32_t kCardGameCoins = 10; // 1000 of the second currency a unit
// The item room's items: one used at once (500 of the second currency), two
// battle items, one that cannot be used and a ticket that frees every card
// of the chosen card's picture to scratch.
inline constexpr std::uint32_t kCardGameRubJar = 11, kCardGameShield = 12, kCardGameSword = 13;
inline constexpr std::uint32_t kCardGameKey = 14, kCardGameTicket = 15;
// The ticket that skips a scratch game; the first stone item (its counter is stone 0).
inline constexpr std::uint32_t kCardGameSkipTicket = 45, kCardGameStone = 38;
inline constexpr const char* kCardGameSuperBigName = "m00_001_0";
// Scratch cards: picture codes 10 (everything), 20 (no rule), 30 (no hit
// map), 40 (no scratch picture); the first has voice number 7.
inline constexpr std::uint32_t kScratchCard = 50;
inline constexpr std::uint32_t kScratchNoRule = 51;
inline constexpr std::uint32_t kScratchNoHitMap = 52;
inline constexpr std::uint32_t kScratchNoPicture = 53;

// The scratch rules of picture codes 10, 30 and 40: the quarters map's
// region 1 taps for 10, region 2 strokes for 5, region 3 takes anything for
// 4, region 4 taps for 8; a target of 100.
inline testsupport::RabCardPlan scratchRulePlan(std::uint32_t pictureCode)
{
    testsupport::RabCardPlan p;
    p.id = pictureCode;
    p.pictureCode = pictureCode;
    p.target = 100;
    for (auto& table : p.tables)
        table = {testsupport::RabRulePlan{1, 10, {1, 0, 0, 0}}, testsupport::RabRulePlan{2, 5, {0, 0, 0, 1}},
                 testsupport::RabRulePlan{3, 4, {1, 1, 1, 1}}, testsupport::RabRulePlan{4, 8, {1, 0, 0, 0}},
                 testsupport::RabRulePlan{}};
    return p;
}

// Tests of a card part that asks through its message box.
class CardMessBoxTest : public BootedGameTest {
protected:
    // The box's text, "" while it shows none.
    static const char* messBoxText(const SysMessBox* box)
    {
        return box != nullptr && box->window != nullptr ? box->window->mainItem.text : "";
    }
    // Frames until the box (read anew each frame) shows the text, then a few so it takes keys.
    static bool messBoxShows(const SysMessBox* (*box)(), const std::string& wanted)
    {
        const bool shown = framesUntil([&wanted, box] { return wanted == messBoxText(box()); });
        frames(12);
        return shown;
    }
};

// Tests of card screens that compare a presented frame with an expected image.
class CardScreenImageTest : public BootedGameTest {
protected:
    // The next presented frame (640 x 360), the highlights' pulse at a fixed phase,
    // against the expected image of that name.
    static ::testing::AssertionResult screenLooks(const char* name)
    {
        const UiPulseClock clock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
        framecapture::CaptureInstalled capture;
        framecapture::g_capture.wanted = true;
        frame();
        uiPulseSetClock(clock);
        const testsupport::Image& shot = framecapture::g_capture.picture;
        if (shot.width != framecapture::kPictureWidth)
            return ::testing::AssertionFailure() << "no frame was presented";
        return testsupport::matchesExpectedImage(shot, "GameLayer/cards/frame", name, 16);
    }
};

// The store's packages: three potions, one coin bag.
inline std::vector<testsupport::StoreItemPlan> cardGameStoreItems()
{
    return {{.id = 0, .name = "none"},
            {.id = 1, .name = "potions", .listA = {{kCardGamePotion, 3}}, .packageName = "Potions"},
            {.id = 2, .name = "coins", .listA = {{kCardGameCoins, 1}}, .packageName = "Coins"}};
}

// The configuration part's cut-in characters: ids 1, 5 and 9, unlocked by
// system flags 900, 901 and 902.
inline constexpr std::uint32_t kCutinFlags[3] = {900, 901, 902};

inline std::vector<std::uint8_t> cutinTable()
{
    testsupport::Rtw w(false, 20);
    w.field(testsupport::Rtw::kTypeString, 4);
    const char* names[3] = {"Aria", "Brenna", "Celeste"};
    const std::uint32_t ids[3] = {1, 5, 9};
    for (int i = 0; i < 3; ++i)
        w.record().u32(0, ids[i]).string(4, names[i]).u32(8, 0).u32(12, 0).u32(16, kCutinFlags[i]);
    return w.buildGbn();
}

// Flat 32 x 32 icon cells for the configuration part's pictures, side by
// side: grey (gauge frames), light blue (gauge fills), orange (pad icons),
// yellow (arrows).
inline std::vector<std::uint8_t> configIconSheet()
{
    testsupport::TidFileLayout layout;
    layout.argb = true;
    testsupport::TidTextureLayout texture;
    texture.name = "icons";
    texture.width = 128;
    texture.height = 32;
    const std::uint8_t cells[4][4] = {
        {0xFF, 0x90, 0x90, 0x90}, {0xFF, 0x60, 0xC0, 0xFF}, {0xFF, 0xF0, 0x90, 0x30}, {0xFF, 0xF0, 0xE0, 0x40}};
    for (std::uint32_t y = 0; y < texture.height; ++y)
        for (std::uint32_t x = 0; x < texture.width; ++x)
            texture.pixels.insert(texture.pixels.end(), cells[x / 32], cells[x / 32] + 4);
    layout.textures = {texture};
    return testsupport::buildTid(layout);
}

// The menu strings of the configuration part.
inline std::map<int, std::string> configMenuStrings()
{
    std::map<int, std::string> m = {
        {165, "Sound"},        {166, "Game"},          {167, "Screen"},        {168, "Device"},
        {169, "Keys"},         {171, "Music"},         {172, "Effects"},       {173, "Voice"},
        {174, "Movie"},        {181, "Speed"},         {182, "Text wait"},     {183, "Cut-in"},
        {187, "Defaults"},     {193, "Resolution"},    {194, "Full screen"},   {195, "Input"},
        {200, "Mute"},         {213, "Slow"},          {214, "Normal"},        {215, "Fast"},
        {216, "Max"},          {217, "Short"},         {218, "Long"},          {235, "ON"},
        {236, "OFF"},          {237, "Restore every setting?"},                {238, "Restore"},
        {244, "Save the changes?"},                    {245, "Save"},          {246, "Discard"},
        {270, "Silent."},      {271, "Quiet."},        {272, "Medium."},       {273, "Loud."},
        {278, "Slow text."},   {279, "Normal text."},  {280, "Fast text."},    {281, "Instant text."},
        {282, "Auto wait."},   {285, "Cut-in character."}};
    const char* sizes[10] = {"1920x1080", "1600x900", "1366x768", "1280x960", "1280x720",
                             "1024x768",  "1024x576", "800x600",  "800x450",  "640x360"};
    for (int i = 0; i < 10; ++i)
        m[225 + i] = sizes[i];
    return m;
}

// The base map's script events at place 3, each held back by a game flag
// only its tests set: with flag 60 the first (scene 11) and then the one
// that waits for it (scene 12) run; with flag 61 one (scene 13) sends the
// player to point 7 of world 1; with flag 64 one (scene 14) whose script
// the tests refuse. Tutorial 1 runs script 21 (system flag 222).
inline constexpr std::uint32_t kBasemapFirstEvent = 301;
inline constexpr std::uint32_t kBasemapEventsFlag = 60, kBasemapTravelFlag = 61, kBasemapRefusedFlag = 64;
inline constexpr std::uint32_t kBasemapTravelPoint = 7;
inline constexpr std::uint32_t kBasemapTutorialScript = 21;
inline constexpr std::uint32_t kHookFirstEvent = 311, kHookEventsFlag = 66;

inline void basemapEvents(testsupport::Tables& t)
{
    using testsupport::Clause;
    auto scriptEvent = [](std::uint32_t id, std::uint32_t scene, Clause condition, Clause action) {
        testsupport::EventPlan e;
        e.id = id;
        e.kind = 2;
        e.args = {scene, 0, 0};
        e.place = 3;
        e.conditions[0] = condition;
        e.actions[0] = action;
        return e;
    };
    t.events = {{},
                scriptEvent(kBasemapFirstEvent, 11, {1, kBasemapEventsFlag, 1, 0, 0}, {1, 62, 1, 0, 0}),
                scriptEvent(kBasemapFirstEvent + 1, 12, {4, kBasemapFirstEvent, 1, 0, 0}, {1, 63, 1, 0, 0}),
                scriptEvent(kBasemapFirstEvent + 2, 13, {1, kBasemapTravelFlag, 1, 0, 0},
                            {5, 1, kBasemapTravelPoint, 0, 0}),
                scriptEvent(kBasemapFirstEvent + 3, 14, {1, kBasemapRefusedFlag, 1, 0, 0}, {1, 65, 1, 0, 0})};
    // The event hook's places (scratch shop 5, scratch only 6, deck editing
    // 4, the net room's rooms 7), held back by game flag 66; each sets game
    // flag 67 + its index when played. The one at place 6 has scene 14.
    const std::uint32_t hookPlaces[4] = {5, 6, 4, 7};
    for (std::uint32_t i = 0; i < 4; ++i) {
        testsupport::EventPlan e = scriptEvent(kHookFirstEvent + i, i == 1 ? 14 : 31 + i,
                                               {1, kHookEventsFlag, 1, 0, 0}, {1, kHookEventsFlag + 1 + i, 1, 0, 0});
        e.place = hookPlaces[i];
        t.events.push_back(e);
    }
    t.wordTables[kDbTutorialData] = testsupport::WordTable{16, {{0, 0, 0, 0}, {1, 222, 0, kBasemapTutorialScript}}};
}

// The museum: eight CG entries (entry i unlocked by CG flag i, picture
// 100 + i), two movies (movie flags 1 and 2, movie 201 a short clip) and
// three tracks of the sound test (1, 30 and 5).
inline constexpr std::uint32_t kMuseumCgEntries = 8;
inline constexpr std::uint32_t kMuseumMovieClip = 201;

inline void museumTables(testsupport::Tables& t)
{
    t.museumCg = {{}};
    for (std::uint32_t i = 1; i <= kMuseumCgEntries; ++i)
        t.museumCg.push_back({i, 100 + i, "Cg" + std::to_string(i)});
    t.museumMovie = {{}, {1, kMuseumMovieClip, "Movie1"}, {2, kMuseumMovieClip + 1, "Movie2"}};
}

inline void museumFiles(GameOptions& options)
{
    // Records of twelve bytes as the museum's: track, flag, name.
    options.files.push_back({2, std::string("DATABASE/") + kDbTableNames[kDbSoundTest] + ".gbin",
                             testsupport::museumTable({{1, 0, "Track1"}, {30, 0, "Track30"}, {5, 0, "Track5"}})});
    for (std::uint32_t i = 1; i <= kMuseumCgEntries; ++i) {
        char path[48];
        std::snprintf(path, sizeof path, "Museum/CgThumbnail/%06u.tid", 100 + i);
        const auto shade = static_cast<std::uint8_t>(60 + 20 * i);
        options.files.push_back({2, path, testsupport::buildArgbTid("thumb", 32, 32, 255, shade, 200, 120)});
    }
    options.files.push_back({2, "Museum/MovieThumbnail/000201.tid", testsupport::buildArgbTid("thumb", 32, 32, 255, 220, 90, 90)});
    options.files.push_back({2, "EVENT/STILL/MA/000101.CL3", testsupport::kosuriPicturePackage()});
    options.files.push_back({3, "000201.usm", testsupport::movieClipBytes(testsupport::toneClip(32, 24))});
}

// The world map of world 1: the map fixture's eight points (101-108) and
// events at point 103 of every kind, each held back by a game flag of its
// own that only its test sets (kMapEventFlag + n for event kMapFirstEvent +
// n). Opponent 4 has a battle picture and words; 99 names no opponent.
inline constexpr std::uint32_t kMapFirstEvent = 401, kMapEventFlag = 80;
enum MapEvent : std::uint32_t {
    kMapMoney,          // 500 money
    kMapSecond,         // 700 of the second currency
    kMapStones,         // 3 of stone 1
    kMapItem,           // 2 potions
    kMapStoneItem,      // 1 of stone item 38
    kMapCard,           // card of row 1
    kMapPack,           // 2 of pack 40
    kMapBattlePicture,  // opponent 4, with picture and words
    kMapBattlePlain,    // opponent 1, no picture
    kMapBattleNobody,   // opponent 99: none
    kMapScript,         // scene 41
    kMapToBaseMap,      // money 1, then action 4
    kMapToPoint,        // money 1, then action 5 (world 1, point 105)
    kMapToScratch,      // money 1, then action 7
    kMapMiddle,         // money 5 at point 102
    kMapEventCount
};
inline constexpr std::uint32_t kMapScriptScene = 41;
inline constexpr std::uint32_t kMapOpponentWithPicture = 4;

inline void worldMapTables(testsupport::Tables& t)
{
    t.worlds[1].startPoint = testsupport::kMapFirstPoint;
    t.worlds[1].width = 1920;
    t.worlds[1].height = 1080;
    t.mapPoints = testsupport::mapWorldTables().mapPoints;
    t.enemies.push_back({.key = 2, .pictureId = 214101, .battlePicture = "duelist", .name = "Duelist",
                         .words = "Ready?", .aiId = kScreenAiId});
    struct Plan {
        std::uint32_t kind, a0, a1, point;
        testsupport::Clause action;
    };
    const std::uint32_t card = screenCardId(1);
    const Plan plans[kMapEventCount] = {
        {3, 500, 0, 103, {}},           {7, 700, 0, 103, {}},           {8, 1, 3, 103, {}},
        {6, kCardGamePotion, 2, 103, {}}, {6, 38, 1, 103, {}},           {4, card, 0, 103, {}},
        {5, 40, 2, 103, {}},            {1, kMapOpponentWithPicture, 0, 103, {}},
        {1, 1, 0, 103, {}},             {1, 99, 0, 103, {}},            {2, kMapScriptScene, 0, 103, {}},
        {3, 1, 0, 103, {4, 0, 0, 0, 0}}, {3, 1, 0, 103, {5, 1, 105, 0, 0}}, {3, 1, 0, 103, {7, 0, 0, 0, 0}},
        {3, 5, 0, 102, {}},
    };
    for (std::uint32_t n = 0; n < kMapEventCount; ++n) {
        testsupport::EventPlan e;
        e.id = kMapFirstEvent + n;
        e.kind = plans[n].kind;
        e.args = {plans[n].a0, plans[n].a1, 2}; // bit 1 of the third: its marker shows
        e.place = 8;
        e.world = 1;
        e.point = plans[n].point;
        e.conditions[0] = {1, kMapEventFlag + n, 1, 0, 0};
        e.actions[0] = plans[n].action;
        t.events.push_back(e);
    }
}

inline void worldMapFiles(GameOptions& options)
{
    options.files.push_back({2, "WorldMap/map001/map_big.tid", testsupport::buildArgbTid("map", 512, 256, 255, 80, 140, 90)});
    options.files.push_back({2, "WorldMap/map001/map_icon.tid", testsupport::buildArgbTid("icons", 256, 256, 255, 230, 90, 60)});
    options.files.push_back({2, "WorldMap/map001/map_title.tid", testsupport::buildArgbTid("title", 256, 48, 255, 240, 240, 200)});
    options.files.push_back({2, "Map/worldmap_sheet00.tid", testsupport::buildArgbTid("sheet", 1024, 512, 255, 200, 200, 240)});
    options.files.push_back({2, "Map/worldmap_icon00.tid", testsupport::buildArgbTid("markers", 256, 256, 255, 250, 220, 40)});
    for (const char* number : {"0601", "0602", "0603", "0604", "0605", "0606", "0607"})
        options.files.push_back({2, std::string("Effect/") + number + ".CL3", testsupport::blinkEffectPackage()});
}

inline void fillCardGameOptions()
{
    // The card screens' zoom views ease on the frames, as the device's clock
    // runs, not on the system's time: a view moves as far in ten frames
    // whatever the machine's speed.
    VxZoomViewSetClock([] { return std::uint64_t{g_frameMilliseconds} * 1000u; });
    GameOptions& options = gameOptions();
    if (!options.files.empty())
        return; // the game of this program is made once
    // The card layer's layouts (the sample data's too) and a card's
    // full-size picture (PATCH archive).
    for (testsupport::CardScreenLayoutFile& file : testsupport::cardGameLayoutFiles())
        options.files.push_back({file.archive, file.path, file.bytes});
    options.files.push_back({5, std::string("CardSuperBig/") + kCardGameSuperBigName + ".tid",
                             testsupport::superBigPicture()});
    testsupport::Tables t = cardScreenTables();
    t.items = {{.id = 0, .name = "none"},
               {.id = kCardGamePotion, .name = "Potion", .kind = 1},
               {.id = kCardGameCoins, .name = "Coins", .kind = 2, .args = {3, 1000, 0, 0}},
               {.id = kCardGameRubJar, .name = "RubJar", .kind = 0, .args = {3, 500, 0, 0}, .help = "Jar help"},
               {.id = kCardGameShield, .name = "Shield", .kind = 4, .help = "Shield help"},
               {.id = kCardGameSword, .name = "Sword", .kind = 4, .help = "Sword help"},
               {.id = kCardGameKey, .name = "Key", .kind = 3},
               {.id = kCardGameTicket, .name = "Ticket", .kind = 1, .args = {1, 0, 0, 0}},
               {.id = kCardGameSkipTicket, .name = "Skip", .kind = 3},
               {.id = kCardGameStone, .name = "Stone", .price = 10, .kind = 3}};
    // Packs 40-49 in one series; pack 40 sells for 300 (the card shop's).
    for (std::uint32_t pack = 40; pack < 50; ++pack)
        t.packs.push_back({.id = pack, .name = "Pack", .seriesNumber = pack, .price = pack == 40 ? 300u : 0u});
    t.series = {{1, "Series"}};
    t.storeItems = cardGameStoreItems();
    // The scratch cards follow the screens' rows.
    // The scratch card turns into the card without rules (for 100 of the
    // second currency and two stones of kind 1 a card), which turns into the
    // card without hit map (for 100). The transform raises Atk by 10 and lowers Int by 2.
    t.cards.push_back({.key = kScratchCard, .id = kScratchCard, .name = "Scratch", .param = {10, 0, 6, 30, 0, 0, 0, 0},
                       .transformTarget = kScratchNoRule,
                       .bonusValues = {0, 2, 0, 0, 0}, .transformCost = 100, .voiceIndex = 1, .picture = 10});
    t.cards.push_back({.key = kScratchNoRule, .id = kScratchNoRule, .name = "NoRule", .param = {20, 0, 4, 30, 0, 0, 0, 0},
                       .transformTarget = kScratchNoHitMap,
                       .transformCost = 100, .picture = 20});
    t.cards.push_back({.key = kScratchNoHitMap, .id = kScratchNoHitMap, .name = "NoHitMap", .picture = 30});
    t.cards.push_back({.key = kScratchNoPicture, .id = kScratchNoPicture, .name = "NoPicture", .picture = 40});
    t.rabCards = {scratchRulePlan(10), scratchRulePlan(30), scratchRulePlan(40)};
    basemapEvents(t);
    worldMapTables(t);
    museumTables(t);
    options.files.push_back({2, "TI_GUI/KosuriPlay.cl3", testsupport::kosuriLayout(false)});
    options.files.push_back({2, "TI_GUI/KosuriInfinity.cl3", testsupport::kosuriLayout(true)});
    for (const char* name : {"m00_001_0", "m00_003_0"})
        options.files.push_back({2, std::string("MonsterMA/") + name + ".CL3", testsupport::kosuriPicturePackage()});
    for (const char* name : {"m00_001_0", "m00_004_0"})
        options.files.push_back({2, std::string("MonsterCollision/") + name + ".tid",
                                 testsupport::kosuriQuartersHitMap()});
    for (auto& [path, bytes] : testsupport::kosuriEffectFiles())
        options.files.push_back({2, path, bytes});
    // The card title's sheets and its five effects, the card screens' default background.
    options.files.push_back({2, "TitlePart/title_back.tid", testsupport::buildArgbTid("back", 64, 32, 255, 30, 60, 120)});
    options.files.push_back({2, "TitlePart/copy.tid", testsupport::buildArgbTid("copy", 600, 80, 255, 230, 230, 90)});
    for (int number = 1; number <= 5; ++number)
        options.files.push_back({2, "Effect/000" + std::to_string(number) + ".CL3", testsupport::blinkEffectPackage()});
    options.files.push_back({2, "BG_Default/BG_Default.tid", testsupport::buildArgbTid("bg", 64, 32, 255, 70, 50, 40)});
    for (int id : {kDbItemRoot, kDbCardPacRoot, kDbCardPacSeries, kDbStoreItem, kDbCardRoot, kDbCardText, kDbCardVoice, kDbAbilityRoot,
                   kDbWorldRoot, kDbMapPointRoot, kDbEnemyRoot, kDbEnemyAI, kDbRabCard, kDbEventRoot, kDbTutorialData, kDbMuseumCg, kDbMuseumMovie})
        options.files.push_back({2, std::string("DATABASE/") + kDbTableNames[id] + ".gbin", t.table(id)});
    museumFiles(options);
    worldMapFiles(options);
    std::map<int, std::string> vx;
    for (int n = 0; n < 140; ++n)
        vx[n] = "[" + std::to_string(n) + "]";
    options.files.push_back({2, "StringData/strVx.gstr", testsupport::stringTable(vx)});
    options.files.push_back({2, std::string("DATABASE/") + kDbTableNames[kDbCutinChara] + ".gbin", cutinTable()});
    options.files.push_back({2, "Config/icons.tid", configIconSheet()});
    options.files.push_back({2, "StringData/strMenu.gstr", testsupport::stringTable(configMenuStrings())});
    std::map<int, std::string> system = {{5, "Back"}, {6, "(empty)"},         {194, "Updated!"},      {195, "New<br>packs"},
                                         {170, "Delete all data?"}, {171, "Really delete?"}, {172, "Deleting..."},
                                         {173, "Welcome!"},         {174, "Have fun."},      {189, "Looking..."},
                                         {190, "Loading..."},       {191, "Loaded."}};
    for (int n = 24; n <= 31; ++n)
        system[n] = "Race" + std::to_string(n - 23);
    for (int n = 89; n <= 98; ++n)
        system[n] = "Skill" + std::to_string(n - 88);
    system[100] = "Kind:";
    system[101] = "Once";
    system[102] = "Turn";
    system[103] = "Always";
    for (int n = 104; n < 114; ++n)
        system[n] = "Sort" + std::to_string(n - 104);
    options.files.push_back({2, "StringData/strSystem.gstr", testsupport::stringTable(system)});
    std::map<int, std::string> world;
    for (int n = 0; n < 80; ++n)
        world[n] = "W" + std::to_string(n);
    options.files.push_back({2, "StringData/strWorld.gstr", testsupport::stringTable(world)});
    // The facilities' pictures: the frame's sheets, the common background,
    // the shopkeepers and the talk window's frame, each of one colour.
    const struct {
        const char* path;
        std::uint32_t w, h;
        std::uint8_t r, g, b;
    } facilityPictures[] = {
        {"Shop/shop_sheet00.tid", 512, 256, 90, 120, 200},   {"Shop/shop_menu00.tid", 256, 256, 200, 200, 90},
        {"Shop/netroom_sheet00.tid", 256, 256, 60, 200, 60}, {"Shop/tensou_sheet00.tid", 256, 256, 200, 60, 200},
        {"Shop/museum_sheet00.tid", 256, 256, 200, 120, 60}, {"EVENT/BG/101202.tid", 64, 64, 40, 40, 70},
        {"EVENT/CHARA/PICT/214101.tid", 64, 64, 150, 90, 90}, {"EVENT/CHARA/PICT/214301.tid", 64, 64, 90, 150, 150},
        {"EVENT/parts1.tid", 64, 64, 230, 230, 230},         {"Shop/basemap_sheet00.tid", 256, 512, 90, 170, 210},
        {"SysMenu/system_menu00.tid", 256, 256, 210, 150, 90},
        {"Shop/cardgym_sheet00.tid", 512, 512, 120, 200, 120}, {"Shop/card_open00.tid", 512, 128, 200, 120, 120},
        {"Shop/cardpack_sel00.tid", 512, 256, 120, 120, 220}, {"Shop/cardpack_open00.tid", 256, 128, 230, 200, 90},
        {"Shop/cardshop_sheet00.tid", 512, 512, 200, 160, 90},  {"Shop/item_sel00.tid", 1024, 512, 90, 160, 200},
        {"EVENT/CHARA/PICT/214201.tid", 64, 64, 90, 150, 90},   {"Shop/tutorial_sel00.tid", 512, 512, 120, 90, 60},
    };
    for (const auto& picture : facilityPictures)
        options.files.push_back({2, picture.path,
                                 testsupport::buildArgbTid("facility", picture.w, picture.h, 255, picture.r, picture.g,
                                                           picture.b)});
    // The deck building part's texts.
    options.files.push_back({2, "StringData/strBattle.gstr", testsupport::stringTable(testsupport::deckBattleTexts())});
    // The common work's sheets, and the pack pictures: 4 x 4 of one colour each.
    for (const VxTextureFile& file : kVxTextureFiles)
        options.files.push_back({2, file.path + 1, testsupport::buildArgbTid("sheet", 4, 4, 255, 200, 200, 200)});
    // The screens' card pictures: small ones of every picture (128 x 256: the
    // card faces scale their name strip by the picture's width), the full-size
    // one of row 1 only; the small map of areas 1 and 3.
    for (std::uint32_t row = 2; row <= kScreenCardCount; ++row) {
        char path[48];
        std::snprintf(path, sizeof path, "CardSmall/m01_%03u_0.tid", row == 2 ? 1u : row);
        const auto shade = static_cast<std::uint8_t>(40 + 15 * row);
        options.files.push_back({2, path, testsupport::buildArgbTid("small", 128, 256, 255, shade, 90, 200)});
    }
    options.files.push_back({5, "CardSuperBig/m01_001_0.tid", testsupport::buildArgbTid("big", 16, 16, 255, 200, 60, 60)});
    // The scratch success screen: the big pictures of the scratch card and of
    // the card it turns into, and the transformation half-way.
    options.files.push_back({2, "CardBig/m00_001_0.tid", testsupport::buildArgbTid("old", 64, 128, 255, 220, 80, 40)});
    options.files.push_back({2, "CardBig/m00_002_0.tid", testsupport::buildArgbTid("new", 64, 128, 255, 40, 120, 230)});
    options.files.push_back({2, "Kosuri/CardTransform.CL3", testsupport::cardTransformPackage(0.5f)});
    for (int area : {1, 3}) {
        char path[48];
        std::snprintf(path, sizeof path, "WorldMap/map%03d/map_small.tid", area);
        options.files.push_back({2, path, testsupport::buildArgbTid("map", 120, 80, 255, 60, 160, 90)});
    }
    for (std::uint32_t pack = 40; pack < 50; ++pack) {
        char path[32];
        std::snprintf(path, sizeof path, "CardPackage/%04u.tid", pack);
        options.files.push_back(
            {2, path, testsupport::buildArgbTid("pack", 64, 64, 255, 40, static_cast<std::uint8_t>(pack * 5), 220)});
    }
}

} // namespace bootedgame
