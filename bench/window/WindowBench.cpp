// The window system's text: parsing and laying out a text of 3072 glyphs (the
// whole glyph pool), glyph cache misses (each glyph drawn into its page), and
// drawing the 3072 glyphs through the gpt layer on the graphics device, plain
// and with shadow and edging (six quads a glyph). A draw iteration is one
// frame: the window pass, the replay of pass 3 into the 1920 x 1080 default
// target and the end of frame; the counters give its draw calls. The device's
// baseline (10,000 quads drawn one at a time) runs in the same program.
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "BenchFixtures.h"
#include "FrameFigures.h"

namespace {

// The device, the gpt layer and the window system with the fixture font in
// slot 3, made once.
struct Setup {
    std::unique_ptr<std::uint8_t[]> cacheRegion{new std::uint8_t[8u << 20]};
    std::unique_ptr<std::uint8_t[]> fileRegion{new std::uint8_t[8u << 20]};
    std::unique_ptr<std::uint64_t[]> block{new std::uint64_t[wndGetWorkSize() / 8 + 1]};
    CLibAmasNamed cacheHeap;
    CLibAmasNamed fileHeap;
    std::string mixedText;  // kana, kanji and ASCII: glyphs from the full page and the half-width page
    std::string kanjiText;  // two-byte characters only: every glyph from one page
    bool ready = false;

    Setup()
    {
        if (!benchOpenDevice() || !gptInit())
            return;
        cacheHeap.init(0, cacheRegion.get(), 8u << 20, 256, "memInterface");
        fileHeap.init(0, fileRegion.get(), 8u << 20, 256, "memResource");
        WndInitParams params = {block.get(), wndGetWorkSize(), &cacheHeap, &fileHeap, 1920.0f, 1080.0f, 0};
        std::vector<std::uint8_t> font = benchFixtureFont();
        auto* image = static_cast<std::uint8_t*>(fileHeap.allocate(HeapFlags::Fixed, font.size(), "font"));
        if (font.empty() || image == nullptr || !wndInit(&params))
            return;
        std::memcpy(image, font.data(), font.size());
        wndFontInstall(3, image, font.size(), 1024, 512, 1);
        // 3072 characters each: kana and kanji of the font with ASCII words
        // between them, and kana and kanji alone.
        mixedText = repeatTo({"\x82\xe6\x82\xa4\x82\xb1\x82\xbb", "Vorlanth ", "\x96\x60\x8c\xaf\x8e\xd2",
                              "window text ", "\x93\xfa\x96\x7b\x8c\xea"});
        kanjiText = repeatTo({"\x82\xe6\x82\xa4\x82\xb1\x82\xbb", "\x96\x60\x8c\xaf\x8e\xd2",
                              "\x93\xfa\x96\x7b\x8c\xea"});
        ready = wndFontInstalled(wndGetFontSlot(3));
    }

    // The pieces repeated to exactly one glyph pool of characters.
    static std::string repeatTo(const std::vector<const char*>& pieces)
    {
        std::string text;
        int characters = 0;
        for (std::size_t i = 0; characters < kWndGlyphPoolSize; ++i) {
            for (const char* p = pieces[i % pieces.size()]; *p != '\0' && characters < kWndGlyphPoolSize; ++characters) {
                std::size_t length = (static_cast<unsigned char>(*p) & 0x80) != 0 ? 2 : 1;
                text.append(p, length);
                p += length;
            }
        }
        return text;
    }
};

Setup& setup()
{
    static Setup instance;
    return instance;
}

bool openAtOnce(Wnd*, std::int32_t phase) { return phase == 0; }

Wnd* textWindow(std::uint32_t style, const std::string& text)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.x = 0;
    desc.y = 0;
    desc.w = 1920;
    desc.h = 1080;
    desc.frameKind = 0;
    desc.style = style;
    desc.anim = openAtOnce;
    Wnd* window = wndCreate(&desc);
    wndSetFont(window, 3, 16, 16);
    wndSetText(window, text.c_str());
    return window;
}

void ParseAndLayout3072Glyphs(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("no OpenGL context or font");
        return;
    }
    Wnd* window = textWindow(kWndStyleWrap, setup().mixedText);
    for (auto _ : state) {
        window->runtime |= kWndContentDirty | kWndLayoutDirty;
        wndRebuildText(window);
        wndAutoSize(window);
        wndLayoutLines(window);
        benchmark::DoNotOptimize(window->text.glyphTail);
    }
    std::int32_t used = 0;
    wndGlyphPoolStats(nullptr, &used, nullptr);
    state.counters["glyphs"] = used;
    state.counters["glyphs_per_s"] = benchmark::Counter(static_cast<double>(used) * static_cast<double>(state.iterations()),
                                                        benchmark::Counter::kIsRate);
    wndDestroy(window);
}
BENCHMARK(ParseAndLayout3072Glyphs)->Unit(benchmark::kMicrosecond);

// Each round asks for 8 glyphs a small page holds no room for; two ticks make
// the last round's cells idle, so every request replaces a cell and draws.
void GlyphCacheMisses(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("no OpenGL context or font");
        return;
    }
    std::vector<std::uint8_t> font = benchFixtureFont();
    auto slot = std::make_unique<FontSlot>();
    fontReset(slot.get());
    fontParseFile(slot.get(), font.data(), font.size());
    std::vector<std::uint8_t> page(96 * 46 * 4);
    fontSetPageLock(slot.get(), [](std::int32_t, void* user) { return static_cast<std::uint8_t*>(user); }, page.data());
    fontSetPageUnlock(slot.get(), [](std::int32_t, void*) {});
    fontSetPageGeometry(slot.get(), 96, 46, 1); // two rows of four cells
    std::vector<std::uint8_t> cache(fontGetCacheSize(slot.get()));
    fontBindCache(slot.get(), cache.data());
    // The two-byte codes of the font.
    std::vector<std::uint32_t> codes;
    for (std::uint32_t code = 0x8140; code < 0xA000 && codes.size() < 64; ++code)
        if (fontFindGlyphEntry(slot.get(), code) != nullptr)
            codes.push_back(code);
    std::size_t next = 0;
    std::int64_t misses = 0;
    for (auto _ : state) {
        for (int i = 0; i < 8; ++i) {
            std::int32_t cell = 0, width = 0;
            fontGetGlyph(slot.get(), codes[next++ % codes.size()], &cell, &width);
            misses += cell >= 0;
        }
        fontUploadDirtyPages(slot.get());
        fontCacheTick(slot.get());
        fontCacheTick(slot.get());
    }
    state.counters["misses_per_s"] = benchmark::Counter(static_cast<double>(misses), benchmark::Counter::kIsRate);
    state.counters["codes"] = static_cast<double>(codes.size());
}
BENCHMARK(GlyphCacheMisses)->Unit(benchmark::kMicrosecond);

// Arguments: shadow and edging (0 or 1); the mixed text (1) or kanji alone (0).
// Besides the frame's time: the milliseconds of the window pass's recording
// and of the replay (with the GPU finished) it took.
void Draw3072Glyphs(benchmark::State& state)
{
    if (!setup().ready) {
        state.SkipWithError("no OpenGL context or font");
        return;
    }
    bool outlined = state.range(0) != 0;
    Wnd* window = textWindow(kWndStyleWrap, state.range(1) != 0 ? setup().mixedText : setup().kanjiText);
    wndSetShadow(window, outlined);
    wndSetEdging(window, outlined);
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    const IWin32GraphicsDevice* native = graphicsDevicePair().native;
    std::uint64_t drawCalls = 0;
    double recordMs = 0, replayMs = 0;
    auto now = [] { return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count(); };
    const FrameFigures figures;
    for (auto _ : state) {
        wndUpdateAll(60.0f);
        gptFrameReset();
        double start = now();
        gptSetRenderPass(kGptMode2D, -1);
        gptSetWorldMatrix(nullptr);
        wndDrawAll(60.0f);
        gptFlush();
        double recorded = now();
        gfxSetRenderSurfaces(nullptr, nullptr);
        gfxClear(0);
        gptRunPass(3);
        glFinish();
        double replayed = now();
        drawCalls += native->drawCallsThisFrame();
        gfxUnbindShaderSet();
        gfxEndFrame();
        benchSwap();
        recordMs += recorded - start;
        replayMs += replayed - recorded;
    }
    figures.report(state);
    double frames = static_cast<double>(state.iterations());
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / frames;
    state.counters["quads_per_frame"] = kWndGlyphPoolSize * (outlined ? 6 : 1);
    state.counters["record_ms"] = recordMs / frames;
    state.counters["replay_ms"] = replayMs / frames;
    wndDestroy(window);
}
BENCHMARK(Draw3072Glyphs)->Args({0, 1})->Args({1, 1})->Args({0, 0})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
