// A frame of the deck editor as the player sees it while dragging a card:
// the collection's most, 800 owned cards, in the stock panel at layout 3
// (5 x 3 cells) beside a 30-card deck panel at layout 2, each cell a card
// face over its small picture read from the GAME archive through the
// panel's texture cache, the information windows, the buttons and the
// dragged card, over the default background; drawn into the 1920 x 1080
// target on this machine's OpenGL (llvmpipe here) and shown. Beside it, in
// the same loop, frame by frame: the background alone (the baseline), so
// that the editor's cost is the difference. "editor_ms" and "baseline_ms"
// are medians of 300 frames each, held against half a 60 Hz frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FrameFigures.h"
#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "support/CardDataBaseWriter.h"
#include "support/TidWriter.h"
#include "support/WindowMemory.h"

namespace {

constexpr int kOwnedCards = 800;
constexpr int kPictures = 40; // cards share them, a picture each 40th card
constexpr int kFrames = 300;
constexpr int kWarmFrames = 120;

// The cards share the first 40 small pictures, a picture each 40th card.
[[maybe_unused]] const bool kPicturesAdded = benchAddGameFiles(benchCardSmallPictures());

// 801 card rows, each owned three times.
bool makeOwnedCards()
{
    dbCoreRelease();
    if (!dbCreateCore())
        return false;
    testsupport::Tables t;
    t.cards.push_back({});
    for (int i = 1; i <= kOwnedCards; ++i) {
        testsupport::CardPlan c;
        c.key = static_cast<std::uint32_t>(i);
        c.id = static_cast<std::uint32_t>(100000 * (1 + i % 8) + i);
        c.name = "Card" + std::to_string(i);
        c.race = static_cast<std::uint8_t>(1 + i % 8);
        c.aura = static_cast<std::uint8_t>(1 + i % 4);
        c.type = static_cast<std::uint8_t>(1 + i % 4);
        c.rarity = static_cast<std::uint8_t>(2 + i % 4);
        c.level = 1;
        c.param = {static_cast<std::uint8_t>(10 + i % 20), 0, 5, 20, 2, 1, 1, static_cast<std::uint8_t>(i % 9)};
        c.picture = static_cast<std::uint32_t>(10000 + 10 * (1 + i % kPictures));
        t.cards.push_back(c);
    }
    for (int id = 0; id < kDbTableCount; ++id)
        benchInstallTable(id, t.table(id));
    dbCoreSetup();
    for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(kOwnedCards); ++i)
        dbAddOwnedCount(dbGetCardRootId(dbGetCardRootData(i)), 3);
    return true;
}

void DeckEditorFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    GameMemory::init();
    static testsupport::WindowMemory memory(8u << 20);
    if (!benchMountGame() || !makeOwnedCards() ||
        (wndWork() == nullptr && (!memory.create() || !memory.startWindowSystem()))) {
        dbCoreRelease();
        state.SkipWithError("the cards, their pictures or the window system could not be made");
        return;
    }
    VxMain();
    VxMainWork* common = VxMainGetWork();
    GptTexture* skin = filledTexture("skin", 1024, 1024, 1);
    GptTexture* parts = filledTexture("parts", 1024, 1024, 2);
    common->textures[kVxSkinTextureSlot] = skin;
    common->textures[kVxCardPartsSlot] = parts;
    GptTexture* atlas = filledTexture("deck", 1024, 1024, 3);
    GptTexture* background = filledTexture("bg", 64, 32, 4);
    DeckWork* w = deckWorkOpen(18);
    if (w == nullptr) {
        state.SkipWithError("no deck work");
    } else {
        w->atlas = atlas;
        w->bgTexture = background;
        // A 30-card deck of the first cards, the stock beside it.
        for (int s = 0; s < 30; ++s)
            w->edit.deck.cardIds[s] = dbGetCardRootId(dbGetCardRootData(static_cast<std::uint32_t>(1 + s)));
        w->edit.deck.count = 30;
        deckStockBuild(&w->edit, 0, 1);
        deckLayoutApply(kDeckPanelDeck, 2);
        deckLayoutApply(kDeckPanelStock, 3);
        for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
            deckPanelOpen(w, p, false);
        deckButtonsOpen(w);
        for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
            deckInfoOpen(w, p);
        deckSetFocus(w, kDeckPanelStock);
        DeckPanel& stock = w->panels[kDeckPanelStock];
        stock.touchFlags |= kDeckPanelDragging;
        stock.startCell = 2;
        stock.dragX = 960.0f;
        stock.dragY = 500.0f;

        auto begin = [] {
            fsoPump();
            gptFrameReset();
            gptSetRenderPass(kGptMode2D, 3);
            gptSetDefaultScreenSpace();
            gptSetPrimShader(kGptBlendMix);
        };
        auto editorFrame = [&] {
            begin();
            deckDrawBackground(w);
            wndSendFrameMessage();
            wndUpdateAll(60.0f);
            wndDrawAll(60.0f);
            deckDrawDraggedCard(w);
            for (DeckPanel& panel : w->panels)
                VxLoadControlTick(panel.pictures);
            benchPresent2D();
        };
        auto baselineFrame = [&] {
            begin();
            deckDrawBackground(w);
            benchPresent2D();
        };
        for (int i = 0; i < kWarmFrames; ++i)
            editorFrame();
        FrameTimes times;
        const FrameFigures figures;
        for (auto _ : state) {
            times.clear();
            for (int i = 0; i < kFrames; ++i) {
                times.time(true, editorFrame);
                times.time(false, baselineFrame);
            }
        }
        figures.report(state, 2 * kFrames);
        times.report(state, "editor");
        state.counters["stock_entries"] = w->edit.stock.entryCount;
        w->atlas = nullptr;
        w->bgTexture = nullptr;
        deckWorkClose();
        for (int i = 0; i < 30; ++i) // the closed windows go
            wndUpdateAll(60.0f);
    }
    gptReleaseTexture(atlas);
    gptReleaseTexture(background);
    common->textures[kVxSkinTextureSlot] = nullptr;
    common->textures[kVxCardPartsSlot] = nullptr;
    gptReleaseTexture(skin);
    gptReleaseTexture(parts);
    VxMainRelease();
    gptUpdateTextures();
    dbCoreRelease();
}
BENCHMARK(DeckEditorFrame)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->UseRealTime();

} // namespace
