// The card battle's 2D screen at its fullest, drawn into the 1920 x 1080
// target on this machine's OpenGL (llvmpipe here) and shown, frame by frame:
// the field grid with 21 units (both fields full), the hand strip with 8
// cards, every command window and button open (info, side panels, deck and
// hand counters, the time window, end-of-turn, discard, item, sort and detail
// buttons), and 30 number popups kept alive. Each frame is timed beside the
// bare frame (cleared and shown, nothing drawn) in the same loop; the goal is
// half a 16.7 ms frame. "draw_calls_per_frame" counts the OpenGL draws of the
// screen's frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "support/CardDataBaseWriter.h"
#include "support/WindowMemory.h"

namespace {

// One iteration times this many screen frames and as many bare ones, 600 frames in all.
constexpr int kFrames = 300;
constexpr int kWarmFrames = 60;
constexpr int kCards = 10;
constexpr int kHandCards = 8;
constexpr int kPopups = 30;

// The i + 1 part keeps the ids unique while the leading digit repeats after eight cards: 0 gives
// 100001, 8 gives 100009 and 9 gives 200010. The tables, the picture cache, the units and the hand
// take their ids from here, so they agree on each card.
std::uint32_t cardId(int i) { return static_cast<std::uint32_t>((1 + i % 8) * 100000 + i + 1); }

// Ten cards of every race, level and aura.
bool makeDatabase()
{
    // A database left standing is released first, so that the new core starts from nothing.
    dbCoreRelease();
    if (!dbCreateCore())
        return false;
    testsupport::Tables tables;
    for (int i = 0; i < kCards; ++i) {
        testsupport::CardPlan card;
        card.key = static_cast<std::uint32_t>(i + 1);
        card.id = cardId(i);
        card.race = static_cast<std::uint8_t>(1 + i % 8);
        card.aura = static_cast<std::uint8_t>(1 + i % 4);
        card.type = static_cast<std::uint8_t>(1 + i % 4);
        card.level = static_cast<std::uint8_t>(i % 4);
        card.param = {static_cast<std::uint8_t>(2 + i), 0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(10 + i),
                      1, 1, 1, static_cast<std::uint8_t>(i)};
        tables.cards.push_back(card);
    }
    // Each table id gets an image, not just the card table filled above, and all are in place
    // before dbCoreSetup runs.
    for (int id = 0; id < kDbTableCount; ++id)
        benchInstallTable(id, tables.table(id));
    dbCoreSetup();
    return dbGetSaveDataSystem() != nullptr;
}

// Needs the database of makeDatabase, whose card records it looks up. The textures it makes go
// both into the picture cache and into `textures`, from which the caller releases them at the end.
bool makeBattle(std::vector<GptTexture*>& textures)
{
    if (!batCreateMainData())
        return false;
    batSetBattleKind(kBattleKindTry, nullptr);
    batSetController(batGetPlayerData(0), kBattleHuman);
    batSetController(batGetPlayerData(1), kBattleNpc);
    BattleRule rule = batPlayerDefaultRule();
    rule.flags |= 0x1; // a turn time limit: the time window shows
    rule.value8 = 60;
    batStoreRule(batGetPlayerData(0), &rule);
    batStoreRule(batGetPlayerData(1), &rule);
    batInitStatus(batGetStatus0(), 0);
    batInitStatus(batGetStatus1(), 1);
    batInitPopupPool();
    batSetCurrentPlayer(0);
    BattlePictureCache* cache = batGetPictureCache();
    cache->battleSheet = filledTexture("battle sheet", 1024, 1024, 3);
    cache->numberSheet = filledTexture("number sheet", 512, 512, 4);
    textures = {cache->battleSheet, cache->numberSheet};
    for (int i = 0; i < kCards; ++i) {
        GptTexture* picture = filledTexture("card", 128, 256, static_cast<std::uint32_t>(10 + i));
        // The cache entry is written directly, with id, record and picture all taken from the same
        // i; the units and the hand below use the same pairing of id and row.
        cache->entries[i] = BattlePictureEntry{cardId(i), dbGetCardRootData(static_cast<std::uint32_t>(i)), picture};
        textures.push_back(picture);
    }
    cache->count = kCards;
    // Both fields full: 12 own units and 9 of the opponent's.
    int n = 0;
    // n runs on across both fields, so the ten cards repeat: the opponent's first unit has n = 12
    // and takes row 2, id 300003.
    for (int p = 0; p < 2; ++p)
        for (int c = 0; c < (p == 0 ? 4 : 3); ++c)
            for (int r = 0; r < kBattleRows; ++r, ++n) {
                BattleField* field = batGetFieldOf(p);
                BattleUnit* unit = batGetFreeUnit(field);
                const BattleCardEntry entry{cardId(n % kCards), static_cast<std::uint32_t>(n % kCards), 0};
                if (unit == nullptr || !batSetUnitFromCard(unit, &entry))
                    return false;
                // The position is kept twice, in the unit and in the field's grid, so both calls
                // must get the same column and row.
                batSetUnitCell(unit, c, r, false);
                batSetUnitSide(unit, p);
                batSetFieldCell(field, c, r, unit);
            }
    for (int i = 0; i < kHandCards; ++i) {
        const BattleCardEntry entry{cardId(i), static_cast<std::uint32_t>(i), 0};
        batAddCard(batGetHand0(), &entry);
    }
    dbSetSystemFlagOn(211); // the item button
    dbSetSystemFlagOn(212); // the detail toggle
    batStartTurnTimer();
    batResetFieldView();
    batShowFieldNormal();
    batOpenCommandWindows();
    batOpenInfoWindow();
    return true;
}

// Tops the popups up to 30 on the units.
void keepPopups()
{
    const BattlePopupPool* pool = batGetPopupPool();
    int alive = 0;
    // The live popups hang between the pool's own head and tail nodes, which are not counted.
    for (const BattlePopup* p = pool->head.next; p != nullptr && p != &pool->tail; p = p->next)
        ++alive;
    const BattleField* fields[2] = {batGetField0(), batGetField1()};
    // Starting at the live count adds just what is missing. With 27 alive, i = 27, 28 and 29 go to
    // unit 4 of field 1, unit 5 of field 0 and unit 5 of field 1. The index wraps at 9, the number
    // of units on the smaller side.
    for (int i = alive; i < kPopups; ++i) {
        const BattleUnit& unit = fields[i % 2]->units[(i / 2) % 9];
        batAddPopup(&unit, static_cast<std::uint32_t>(1 + i % 21), 10 + i, 0);
    }
}

// The same start as benchBeginFrame2D without the file pump. Pass 3 chosen here must be the one
// presentCounting runs, or the frame's draws would not be shown.
void beginFrame()
{
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
}

// Ends both kinds of frame, so their difference is the screen's own work. The clear comes before
// the pass is run, as it would otherwise wipe the picture.
std::uint64_t presentCounting()
{
    gptFlush();
    gfxSetRenderSurfaces(nullptr, nullptr);
    gfxClear(0);
    gptRunPass(3);
    // Read after the pass has run and before the frame is ended, so that the count covers this
    // frame's draws.
    const std::uint64_t draws = graphicsDevicePair().native->drawCallsThisFrame();
    gfxUnbindShaderSet();
    gfxEndFrame();
    benchSwap();
    return draws;
}

void BattleScreenFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GameMemory::init();
    // Static because the window system outlives one call: later repetitions find wndWork() set and
    // skip the start.
    static testsupport::WindowMemory memory(8u << 20);
    std::vector<GptTexture*> textures;
    // The order matters: the battle reads card records and opens windows, so the database and the
    // window system must stand before makeBattle runs.
    if (!makeDatabase() || (wndWork() == nullptr && (!memory.create() || !memory.startWindowSystem())) ||
        !makeBattle(textures)) {
        batDeleteMainData();
        dbCoreRelease();
        state.SkipWithError("the database, the window system or the battle could not be made");
        return;
    }
    std::uint64_t draws = 0;
    const auto screenFrame = [&draws] {
        // Topping up comes first, so that each frame draws with 30 popups although some may have
        // ended in the frame before.
        keepPopups();
        beginFrame();
        batDrawField();
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        wndDrawAll(60.0f);
        batDrawCards();
        batDrawParams();
        draws += presentCounting();
    };
    const auto bareFrame = [] {
        beginFrame();
        presentCounting();
    };
    for (int i = 0; i < kWarmFrames; ++i)
        screenFrame();
    FrameTimes times;
    // The warm-up frames went through the same lambda and were counted too; from here on just the
    // timed screen frames add to the sum.
    draws = 0;
    const FrameFigures figures;
    for (auto _ : state) {
        times.clear();
        for (int i = 0; i < kFrames; ++i) {
            // Screen and bare frames take turns, so a slow spell of the machine falls on both
            // series and not on one alone.
            times.time(true, screenFrame);
            times.time(false, bareFrame);
        }
    }
    // Each step of the inner loop presents two frames, hence twice kFrames.
    figures.report(state, 2 * kFrames);
    times.report(state);
    // Bare frames are left out of both the sum and the divisor: 30000 draws over 300 screen frames
    // would give 100.
    state.counters["draw_calls_per_frame"] =
        static_cast<double>(draws) / static_cast<double>(kFrames * state.iterations());
    // Counted from the units' flags rather than assumed, so the report shows whether the fields
    // really held 21.
    int units = 0;
    for (int p = 0; p < 2; ++p)
        for (const BattleUnit& unit : batGetFieldOf(p)->units)
            units += (unit.flags & kUnitInUse) != 0 ? 1 : 0;
    state.counters["units"] = units;
    batCloseAllWindows();
    batCloseInfoWindow();
    for (int i = 0; i < 30; ++i) // the closed windows go
        wndUpdateAll(60.0f);
    // The cache shares its pointers with `textures`, so it is emptied before the release;
    // batDeleteMainData then finds no released picture in it.
    BattlePictureCache* cache = batGetPictureCache();
    *cache = BattlePictureCache{};
    for (GptTexture* texture : textures)
        gptReleaseTexture(texture);
    batDeleteMainData();
    gptUpdateTextures();
    dbCoreRelease();
}
// The single iteration already holds 300 frame pairs. Each of the three repetitions calls the
// whole function again, set-up and teardown included.
BENCHMARK(BattleScreenFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->UseRealTime();

} // namespace
