// The card faces of one battle screen: 21 medium faces (the fields), 10
// small ones (the hand) and 1 big one (the card looked at), composed, drawn
// into the 1920×1080 default target and presented, per frame. The goal is
// half of the 16.7 ms frame. Beside it, the 2D widgets of one shop screen.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "BenchDevice.h"
#include "CardBenchFrame.h"
#include "FfuWriter.h"
#include "GameLayer/cards/UiSprite.h"
#include "GameLayer/cards/VxCardView.h"
#include "GameLayer/cards/VxCommandList.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/VxTalkWindow.h"
#include "GameLayer/cards/VxTouchPanel.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/window/WindowDesc.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "support/CardDataBaseWriter.h"
#include "support/FileTextures.h"
#include "support/WindowMemory.h"
#include "FrameFigures.h"

namespace {

std::uint8_t* heapCopy(const std::vector<std::uint8_t>& bytes)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(bytes.size(), "bench table"));
    std::memcpy(image, bytes.data(), bytes.size());
    return image;
}

// The process's CPU time over the timed loop, every thread's (llvmpipe
// rasterises on its own threads), per frame: beside the real time it tells
// the drawing's work from the wait for a busy machine.
class ProcessCpu {
public:
    ProcessCpu() : start_(std::clock()) {}
    void report(benchmark::State& state) const
    {
        const double frames = static_cast<double>(state.iterations());
        const double ms = static_cast<double>(std::clock() - start_) * 1000.0 / CLOCKS_PER_SEC;
        state.counters["cpu_ms_per_frame"] = frames > 0 ? ms / frames : 0.0;
    }

private:
    std::clock_t start_;
};

// A font of solid letters and digits, cell by cell, as the shop's texts need.
std::vector<std::uint8_t> blockFont(std::uint8_t cell)
{
    ffuwriter::Font font;
    font.cellWidth = cell;
    font.cellHeight = cell;
    const auto halfWidth = static_cast<std::uint8_t>(cell / 2);
    for (std::uint32_t code = 0x20; code < 0x7F; ++code) {
        ffuwriter::Glyph glyph;
        glyph.code = code;
        glyph.width = halfWidth;
        glyph.rows = cell;
        glyph.bitmap.assign(static_cast<std::size_t>((halfWidth + 7) / 8) * cell, code == ' ' ? 0x00 : 0xFF);
        font.glyphs.push_back(glyph);
    }
    return ffuwriter::write(font);
}

// Ten cards of every type, level and aura, with skills and ranges.
bool makeDataBase()
{
    GameMemory::init();
    if (!dbCreateCore())
        return false;
    std::vector<testsupport::CardPlan> cards;
    for (std::uint32_t i = 0; i < 10; ++i) {
        testsupport::CardPlan card;
        card.key = card.id = i + 1;
        card.race = static_cast<std::uint8_t>(1 + i % 8);
        card.level = static_cast<std::uint8_t>(i % 4);
        card.aura = static_cast<std::uint8_t>(1 + i % 4);
        card.type = static_cast<std::uint8_t>(i % 5);
        card.param = {static_cast<std::uint8_t>(10 + i), 0, static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(20 + i),
                      static_cast<std::uint8_t>(1 + i % 4), 1, 1, static_cast<std::uint8_t>(i)};
        card.skills = {static_cast<std::uint16_t>(1 + i), static_cast<std::uint16_t>(i % 3 == 0 ? 7 : 0), 0, 0};
        cards.push_back(card);
    }
    const std::vector<std::uint8_t> table = testsupport::cardTable(cards);
    if (!dbInstallTableImage(kDbCardRoot, heapCopy(table), table.size()))
        return false;
    dbBuildIndexes();
    dbCoreSetup();
    return true;
}

void BattleScreenCardFaces(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    if (!makeDataBase()) {
        state.SkipWithError("no database");
        return;
    }
    VxMain();
    VxMainWork* work = VxMainGetWork();
    work->textures[kVxSkinTextureSlot] = filledTexture("plate", 1024, 1024, 1);
    work->textures[kVxCardPartsSlot] = filledTexture("parts", 1024, 1024, 2);
    std::vector<GptTexture*> pictures;
    for (std::uint32_t i = 0; i < 10; ++i)
        pictures.push_back(filledTexture("picture", 256, 512, 10 + i));

    // Fields of 7 x 3 medium faces, a hand of 10 small ones, one big face.
    std::vector<UiSprite> sprites;
    auto add = [&](int card, float x, float y, float w, std::uint32_t flags) {
        UiSprite sprite;
        uiSpriteInit(&sprite);
        uiSpriteSetTexture(&sprite, pictures[static_cast<std::size_t>(card)]);
        uiSpriteOrFlags(&sprite, flags | kUiSpriteNoShine);
        uiSpriteSetPos(&sprite, x, y, 0);
        uiSpriteSetSize(&sprite, w, w * 1.4f);
        uiSpriteSetCard(&sprite, dbGetCardRootData(static_cast<std::uint32_t>(card)));
        sprites.push_back(sprite);
    };
    for (int i = 0; i < 21; ++i)
        add(i % 10, 40.0f + static_cast<float>(i % 7) * 170.0f, 40.0f + static_cast<float>(i / 7) * 230.0f, 160, 0);
    for (int i = 0; i < 10; ++i)
        add(i, 40.0f + static_cast<float>(i) * 110.0f, 760, 100, 0);
    add(3, 1360, 80, 320, kUiSpriteBig);

    const FrameFigures figures;
    for (auto _ : state) {
        gptFrameReset();
        gptSetRenderPass(kGptMode2D, 3);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
        for (const UiSprite& sprite : sprites)
            uiSpriteDraw(&sprite);
        benchPresent2D();
    }
    figures.report(state);
    state.counters["faces"] = static_cast<double>(sprites.size());
    for (GptTexture* picture : pictures)
        gptReleaseTexture(picture);
    VxMainRelease();
    gptUpdateTextures();
    dbCoreRelease();
}
BENCHMARK(BattleScreenCardFaces)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame with no faces: clear and present only. What the faces cost
// is the difference between the two figures.
void EmptyFrame(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const FrameFigures figures;
    const ProcessCpu cpu;
    for (auto _ : state) {
        gptFrameReset();
        gptSetRenderPass(kGptMode2D, 3);
        gptSetDefaultScreenSpace();
        benchPresent2D();
    }
    figures.report(state);
    cpu.report(state);
}
BENCHMARK(EmptyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The widgets of one shop screen: a 15-slot button panel, a command list of
// 12 rows (6 showing, open, with its scroll gauge and arrow), the talk window's
// band and name plate, 3 caption balloons and 5 card views (two of them
// cross-fading to the big picture), updated, drawn into the 1920×1080
// default target and presented, per frame, with their texts in block fonts.
// The goal is a quarter of the 16.7 ms frame beside EmptyFrame. On llvmpipe
// the frame is fragment work: the widgets pass about 4.07 million pixels
// (the card views 2.53, the menu 0.73, the talk window 0.44, the panel 0.35
// million), nearly twice the empty frame's clear and present, shaded on
// llvmpipe's threads; the main thread's share is about a millisecond.
enum ShopWidgetGroup : std::uint32_t {
    kShopPanel = 1,    // the button panel
    kShopMenu = 2,     // the command list and its rows
    kShopTalk = 4,     // the talk window's band and name plate
    kShopBalloons = 8, // the balloons' plates (their windows stay)
    kShopViews = 16,   // the card views
    kShopAll = 31,
};

void ShopScreenWidgets(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    if (!makeDataBase()) {
        state.SkipWithError("no database");
        return;
    }
    // The window system, started once for the process when the device has
    // not, with fonts in slots 0 (24 high) and 1 (32 high).
    static testsupport::WindowMemory memory(4u << 20);
    static const bool fonts = (wndWork() != nullptr || (memory.create() && memory.startWindowSystem())) &&
                              windowtest::installFont(*wndWork()->fileHeap, 0, blockFont(24), 256, 256, 1) &&
                              windowtest::installFont(*wndWork()->fileHeap, 1, blockFont(32), 256, 256, 1);
    if (!fonts) {
        dbCoreRelease();
        state.SkipWithError("no window system");
        return;
    }
    VxMain();
    VxMainWork* work = VxMainGetWork();
    GptTexture* sheet = filledTexture("sheet", 1024, 1024, 1);
    work->textures[kVxSkinTextureSlot] = filledTexture("plate", 1024, 1024, 2);
    work->textures[kVxCardPartsSlot] = filledTexture("parts", 1024, 1024, 3);
    work->textures[kVxSmallBackSlot] = filledTexture("small back", 128, 256, 4);
    work->textures[kVxBigBackSlot] = filledTexture("big back", 256, 512, 5);
    GptTexture* picture = filledTexture("picture", 256, 512, 6);
    // The window skin, whose cells the menu's scroll gauge is drawn from.
    GptTexture* skin = filledTexture("skin", 256, 1024, 7);
    wndWork()->skinTextures[0] = skin;
    testsupport::FileTextures files;
    files.files["/Shop/shop_menu00.tid"] = sheet;

    VxTouchPanel buttons{};
    buttons.Init();
    buttons.SetTouchEnabled(true);
    buttons.SetVisible(true);
    for (int i = 0; i < 15; ++i) {
        const std::int32_t slot = buttons.AddSlot(static_cast<float>(i % 4) * 160, 512, 120, 48, sheet);
        buttons.SetSlotCentre(slot, 70.0f + static_cast<float>(i % 5) * 130, 60.0f + static_cast<float>(i / 5) * 60, 0);
        buttons.SetSlotShown(slot, true);
        buttons.SetSlotTouchable(slot, true);
    }
    VxTouchPanel rows{};
    rows.Init();
    VxCommandList menu{};
    menu.Init(2, &rows);
    for (int i = 0; i < 12; ++i)
        menu.Add(0, 96.0f + static_cast<float>(i % 8) * 48, 224, 48, sheet);
    menu.SetVisibleRows(6);
    menu.SetPosition(704, 48, 0);
    menu.SetWidth(240);
    menu.Open();
    for (int n = 0; n < 10; ++n)
        menu.Update();

    VxMapTalkWindow talk{};
    talk.Init();
    talk.frameTexture = sheet;
    talk.SetName("Shopkeeper");
    talk.OpenName(true);
    talk.SetMessage("Welcome");
    talk.OpenMessage(true);
    VxBalloon balloons[3] = {};
    for (int i = 0; i < 3; ++i) {
        balloons[i].Init("bench_balloon", sheet, 0, 400, 200, 40, true);
        balloons[i].Open(400.0f + static_cast<float>(i) * 300, 700, "New packs", 4);
        for (int n = 0; n < 6; ++n)
            balloons[i].Update();
    }
    VxCardView views[5] = {};
    for (int i = 0; i < 5; ++i) {
        VxCardView& view = views[i];
        view.Reset();
        view.SetCard(dbGetCardRootData(static_cast<std::uint32_t>(i)), -1);
        view.smallTexture = view.bigTexture = picture;
        uiSpriteSetTexture(&view.smallSprite, picture);
        uiSpriteSetBigTexture(&view.bigSprite, picture);
        view.SetPos(120.0f + static_cast<float>(i) * 130, 360);
        view.SetScale(i < 2 ? 1.5f : 1.0f, kVxCardSmallImage | kVxCardBigImage);
        view.SetShown(true);
    }

    // The argument picks the widget groups drawn (all of them by default):
    // what each costs on its own is its figure less EmptyFrame's.
    const auto groups = static_cast<std::uint32_t>(state.range(0));
    const bool drawPanel = groups & kShopPanel, drawMenu = groups & kShopMenu, drawTalk = groups & kShopTalk;
    const bool drawBalloons = groups & kShopBalloons, drawViews = groups & kShopViews;
    if (!drawTalk) {
        talk.CloseMessage();
        talk.CloseName();
    }
    const FrameFigures figures;
    const ProcessCpu cpu;
    for (auto _ : state) {
        gptFrameReset();
        gptSetRenderPass(kGptMode2D, 3);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        menu.Update();
        for (VxBalloon& balloon : balloons)
            balloon.Update();
        for (VxCardView& view : views)
            view.Update();
        if (drawPanel)
            buttons.Draw();
        if (drawMenu) {
            menu.Draw();
            rows.Draw();
        }
        if (drawViews)
            for (VxCardView& view : views)
                view.Draw(0);
        if (drawBalloons)
            for (VxBalloon& balloon : balloons)
                balloon.Draw(0);
        wndDrawAll(60.0f);
        benchPresent2D();
    }
    figures.report(state);
    cpu.report(state);
    state.counters["widgets"] = 1 + 1 + 1 + 3 + 5;
    for (VxCardView& view : views) {
        view.smallTexture = view.bigTexture = nullptr;
        view.Release();
    }
    for (VxBalloon& balloon : balloons)
        balloon.Release();
    talk.frameTexture = nullptr;
    talk.Release();
    menu.Release();
    rows.Release();
    buttons.Release();
    gptReleaseTexture(picture);
    gptReleaseTexture(sheet);
    wndWork()->skinTextures[0] = nullptr;
    gptReleaseTexture(skin);
    VxMainRelease();
    gptUpdateTextures();
    dbCoreRelease();
}
BENCHMARK(ShopScreenWidgets)
    ->ArgName("groups")
    ->Arg(kShopAll)
    ->Arg(kShopPanel)
    ->Arg(kShopMenu)
    ->Arg(kShopTalk)
    ->Arg(kShopBalloons)
    ->Arg(kShopViews)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
