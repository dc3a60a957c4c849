// Window text: arbitrary texts and items in windows of arbitrary styles and
// frame kinds are composed, parsed, laid out, typed and drawn for a few
// frames, with list and page operations between them.
//
// Input: 4 bytes of style, 1 byte frame kind, 1 byte of operations, 1 byte
// letter speed, then the texts: the main text and up to 12 items separated by
// bytes 0x01.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FfuWriter.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"

namespace {

// What a GptTexture pointer really points to in this harness. The pixels stay empty until
// lockTexture sizes them, so a texture that is only drawn with costs no pixel memory.
struct Texture {
    std::uint32_t width, height;
    std::vector<std::uint8_t> pixels;
};

// Stands in for the renderer: it shows nothing, reports every texture as ready and keeps the
// textures itself. Its GptTexture pointers are cast Texture pointers, so only pointers made by
// createTexture may come back to textureSize and lockTexture.
class FuzzGraphics final : public WndGraphics {
public:
    void setScreenSpace(float, float) override {}
    void setWorldMatrix(const float*) override {}
    void setPrimShader(std::int32_t) override {}
    void setCullMode(std::int32_t) override {}
    void setDepthMode(std::int32_t, bool) override {}
    // Reads the first vertex whatever the count, so a call needs at least one. Adding it to the
    // sum makes the read count for something.
    void drawPrim(std::int32_t, const WndVertex* vertices, std::int32_t count, GptTexture*) override
    {
        sum += vertices[0].x + static_cast<float>(count);
    }
    GptTexture* createTexture(const char*, std::uint32_t width, std::uint32_t height) override
    {
        // The vector holds pointers, so it may grow without moving a Texture whose address was
        // already handed out.
        textures.push_back(std::make_unique<Texture>(Texture{width, height, {}}));
        return reinterpret_cast<GptTexture*>(textures.back().get());
    }
    GptTexture* loadTexture(std::int32_t, const char*) override { return createTexture("skin", 256, 256); }
    // Releasing does nothing: a texture lives until start() clears the vector for the next input.
    void releaseTexture(GptTexture*) override {}
    bool textureReady(const GptTexture*) override { return true; }
    void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) override
    {
        *width = reinterpret_cast<const Texture*>(texture)->width;
        *height = reinterpret_cast<const Texture*>(texture)->height;
    }
    void prepareGlyphPage(GptTexture*) override {}
    std::uint8_t* lockTexture(GptTexture* texture) override
    {
        auto* t = reinterpret_cast<Texture*>(texture);
        // Four bytes a texel, so a 128 by 64 texture gets 32768 bytes. The first lock fills them
        // with zeros; a later one finds the size unchanged and keeps what was drawn.
        t->pixels.resize(static_cast<std::size_t>(t->width) * t->height * 4);
        return t->pixels.data();
    }
    void unlockTexture(GptTexture*) override {}
    bool texturesAreBgra() override { return true; }

    std::vector<std::unique_ptr<Texture>> textures;
    float sum = 0;
};

// Builds a small font of 95 narrow glyphs (0x20 to 0x7E) and 17 wide ones (0x889F to 0x88AF). The
// bitmaps hold one byte a row for the narrow glyphs and two for the wide, over 12 rows.
std::vector<std::uint8_t> fontBytes()
{
    ffuwriter::Font font;
    font.cellWidth = 12;
    font.cellHeight = 12;
    for (std::uint32_t code = 0x20; code < 0x7F; ++code)
        font.glyphs.push_back({code, 6, 12, std::vector<std::uint8_t>(12, 0xA5)});
    for (std::uint32_t code = 0x889F; code < 0x88B0; ++code)
        font.glyphs.push_back({code, 12, 12, std::vector<std::uint8_t>(24, 0x5A)});
    return ffuwriter::write(font);
}

struct System {
    FuzzGraphics graphics;
    std::unique_ptr<std::uint8_t[]> cacheRegion{new std::uint8_t[2u << 20]};
    std::unique_ptr<std::uint8_t[]> fileRegion{new std::uint8_t[1u << 20]};
    // Held as 64-bit words for alignment, with one word added because the division rounds down: a
    // work size of 20 gives 3 words, or 24 bytes.
    std::unique_ptr<std::uint64_t[]> block{new std::uint64_t[wndGetWorkSize() / 8 + 1]};
    CLibAmasNamed cacheHeap;
    CLibAmasNamed fileHeap;
    std::vector<std::uint8_t> font = fontBytes();

    System()
    {
        cacheHeap.init(0, cacheRegion.get(), 2u << 20, 256, "cache");
        fileHeap.init(0, fileRegion.get(), 1u << 20, 256, "file");
        wndSetGraphics(&graphics);
    }

    // Brings the window system back to the same state for each input, so that a result depends on
    // that input alone. The reset comes before the old textures are destroyed.
    void start()
    {
        wndResetForTests();
        graphics.textures.clear();
        WndInitParams params = {block.get(), wndGetWorkSize(), &cacheHeap, &fileHeap, 1920.0f, 1080.0f, 0};
        wndInit(&params);
        // Each start installs a fresh copy from the file heap; the font vector stays untouched as
        // the master.
        auto* image = static_cast<std::uint8_t*>(fileHeap.allocate(HeapFlags::Fixed, font.size(), "font"));
        std::memcpy(image, font.data(), font.size());
        wndFontInstall(3, image, font.size(), 128, 64, 1);
        wndSkinLoadTexture(0, 0, "skin");
        wndSkinSetKindTexture(0, 0, "skin");
        wndSkinSetKindMargins(0, 6, 6, 6, 6);
        for (int c = 0; c < 4; ++c)
            wndSkinSetKindCorner(0, c, c * 8.0f, 0, 8, 8);
        wndSkinDeriveEdges(0);
        wndSkinDeriveBody(0);
        wndSkinSetIcon(1, 0, 0, 0, 16, 16);
    }
    void stop() { wndFontUninstall(3); }
};

// Built on the first call and kept for the whole run, so the regions are allocated and the heaps
// set up just once.
System& fuzzSystem()
{
    static System system;
    return system;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 7)
        return 0;
    System& system = fuzzSystem();
    system.start();
    std::uint32_t style = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                          static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    // These two bits are cleared so that no input can ask for a pooled or animating window; the
    // other bits stay as the input has them.
    style &= ~(kWndStylePool | kWndStyleAnimating);
    std::uint8_t operations = data[5];

    std::vector<std::string> texts(1);
    // A zero byte becomes a space, since c_str() would end the text there. The bytes 'A', 0x01,
    // 'B', 0, 'C' give "A" and "B C". Once there are 13 texts, a further 0x01 is kept as a
    // character of the last one.
    for (std::size_t i = 7; i < size; ++i) {
        if (data[i] == 0x01 && texts.size() < 13)
            texts.emplace_back();
        else
            texts.back().push_back(static_cast<char>(data[i] == 0 ? ' ' : data[i]));
    }

    WndDesc desc;
    wndDescInit(&desc);
    desc.style = style;
    desc.frameKind = data[4] % 6;
    desc.x = 20;
    desc.y = 20;
    desc.w = 300;
    desc.h = 120;
    desc.halfResolution = (operations & 0x80) != 0;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return 0;
    // data[6] serves four settings: 13 gives letter speed 1, row count 13, caret 5 and list cursor
    // 5.
    wndSetLetterSpeed(window, data[6] % 4);
    wndSetText(window, texts[0].c_str());
    // Sized in full beforehand, so the addresses given to wndAddTextItem don't move. Item 0 stays
    // unused because text 0 is the window's own.
    std::vector<WndItem> items(texts.size());
    for (std::size_t i = 1; i < texts.size(); ++i)
        wndAddTextItem(window, &items[i], 0, static_cast<float>(i * 8), texts[i].c_str(), static_cast<std::int16_t>(i), 0);
    if (operations & 0x01)
        wndSetRowCount(window, data[6]);
    wndSetShadow(window, (operations & 0x02) != 0);
    wndSetEdging(window, (operations & 0x04) != 0);
    wndSetClip(window, (operations & 0x08) != 0);
    wndSetCaret(window, data[6] % 8);
    for (int frame = 0; frame < 4; ++frame) {
        wndSendFrameMessage();
        wndUpdateAll(60.0f);
        wndDrawAll(60.0f);
        // The operations follow the drawing, so their effect is first drawn in the next frame. The
        // cursor runs from -8 to 247, which covers negative rows and rows past the end of a short
        // list.
        if (operations & 0x10)
            wndSetListCursor(window, static_cast<std::int32_t>(data[6]) - 8);
        if (operations & 0x20)
            wndNextPage(window);
        if (operations & 0x40)
            wndSkipTyping(window);
    }
    wndMeasureText(window, texts[0].c_str());
    // The window goes before stop() uninstalls the font.
    wndDestroy(window);
    system.stop();
    return 0;
}
