// Text windows: arbitrary texts with '#' markup are laid out on a box font
// installed in the window system (glyph pages in memory), with the setup's
// flags and alignment taken from the first two bytes, then set again with
// the same-text flag and cleared.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "TiTestFont.h"

namespace {

// What a GptTexture pointer really points to in this harness. The pixels stay empty until the page
// is first locked.
struct Page {
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
};

// Glyph pages in memory; nothing is drawn.
class PageGraphics final : public WndGraphics {
public:
    void setScreenSpace(float, float) override {}
    void setWorldMatrix(const float*) override {}
    void setPrimShader(std::int32_t) override {}
    void setCullMode(std::int32_t) override {}
    void setDepthMode(std::int32_t, bool) override {}
    void drawPrim(std::int32_t, const WndVertex*, std::int32_t, GptTexture*) override {}
    GptTexture* createTexture(const char*, std::uint32_t width, std::uint32_t height) override
    {
        // Pages are held by pointer, so the address handed out stays valid when the vector grows.
        pages.push_back(std::make_unique<Page>(Page{width, height, {}}));
        return reinterpret_cast<GptTexture*>(pages.back().get());
    }
    GptTexture* loadTexture(std::int32_t, const char*) override { return nullptr; }
    // Releasing frees nothing: a page belongs to the pages vector and lives as long as this
    // object.
    void releaseTexture(GptTexture*) override {}
    bool textureReady(const GptTexture*) override { return true; }
    void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) override
    {
        *width = reinterpret_cast<const Page*>(texture)->width;
        *height = reinterpret_cast<const Page*>(texture)->height;
    }
    void prepareGlyphPage(GptTexture*) override {}
    std::uint8_t* lockTexture(GptTexture* texture) override
    {
        auto* page = reinterpret_cast<Page*>(texture);
        // Four bytes per pixel, so a 256 x 256 page takes 262144 bytes. The size is the same at
        // every lock, so later locks keep the glyphs already written.
        page->pixels.resize(static_cast<std::size_t>(page->width) * page->height * 4);
        return page->pixels.data();
    }
    void unlockTexture(GptTexture*) override {}
    bool texturesAreBgra() override { return true; }

    std::vector<std::unique_ptr<Page>> pages;
};

// The regions are declared before the heaps laid over them, so they are destroyed after them.
struct System {
    PageGraphics graphics;
    std::unique_ptr<std::uint8_t[]> cacheRegion{new std::uint8_t[2u << 20]};
    std::unique_ptr<std::uint8_t[]> fileRegion{new std::uint8_t[1u << 20]};
    std::unique_ptr<std::uint64_t[]> work;
    CLibAmasNamed cacheHeap;
    CLibAmasNamed fileHeap;
    TiTextSystem text{};

    System()
    {
        cacheHeap.init(0, cacheRegion.get(), 2u << 20, 256, "cache");
        fileHeap.init(0, fileRegion.get(), 1u << 20, 256, "files");
        // Rounded up to whole 64-bit words, which also aligns the block: 20 bytes would give 20 /
        // 8 + 1 = 3 words.
        work.reset(new std::uint64_t[wndGetWorkSize() / 8 + 1]);
        wndSetGraphics(&graphics);
        WndInitParams params = {work.get(), wndGetWorkSize(), &cacheHeap, &fileHeap, 1920.0f, 1080.0f, 0};
        wndInit(&params);
        const std::vector<std::uint8_t> font = ffuwriter::write(tiTestBoxFont());
        for (std::int32_t slot = 0; slot < 4; ++slot) {
            // Every slot gets its own image from the file heap, since the font vector is gone once
            // the constructor returns.
            auto* image = static_cast<std::uint8_t*>(fileHeap.allocate(HeapFlags::Fixed, font.size(), "font"));
            std::memcpy(image, font.data(), font.size());
            wndFontInstall(slot, image, font.size(), 256, 256, 1);
        }
        tiTextSystemInit(&text);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first input and kept for the whole run, so what one input leaves in the window
    // system is there for the next.
    static System system;
    if (size < 2)
        return 0;
    TiTextSetup setup;
    // The bit that turns markup off is masked out, so the '#' parsing runs for every input.
    setup.flags = data[0] & ~kTiTextNoMarkup;
    // One byte feeds two fields: 0x9A is 154, which gives alignment 154 % 7 = 0 and reveal speed
    // 9.
    setup.alignment = data[1] % 7;
    setup.revealSpeed = static_cast<float>(data[1] >> 4);
    // A private copy, terminated, so reads past the text are caught exactly.
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    TiTextWindow* window = tiTextCreateWindow(&system.text, &setup, "fuzz");
    tiTextSetBox(window, 300, 200);
    // Passed as a C string, so a zero byte inside the input ends the text early.
    tiTextSetText(window, text.c_str());
    tiTextSetFlags(window, kTiTextKeepSame);
    tiTextSetText(window, text.c_str());
    tiTextClear(window);
    // The text system outlives this call, so a window not freed here would pile up with every
    // input.
    tiTextFreeWindow(window);
    return 0;
}
