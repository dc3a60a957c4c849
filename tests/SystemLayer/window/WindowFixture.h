// The window system started on a block of its own, with graphics that record
// every state change and primitive instead of drawing, and fake textures.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FfuWriter.h"
#include "SystemLayer/window/WindowDesc.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/Font.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndGraphics.h"
#include "SystemLayer/window/WndSystem.h"
#include "SystemLayer/window/WndWork.h"
#include "support/WindowMemory.h"

namespace windowtest {

// Replaces the graphics under the window system with a recorder, so a test can read what a frame
// drew. The system's draw calls become copied primitives and log entries, and its texture handles
// are really fakes owned by the recorder. The base test puts the recorder in place before starting
// the system, then runs frames as a message, an update and a draw pass. Window messages go to a
// global list that setup empties. Small helpers turn a window's glyph list and messages into
// values a test can compare.
struct FakeTexture {
    std::string name;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool ready = true;
    bool failed = false;     // the load ended without a texture
    bool prepared = false;
    bool released = false;
    int locks = 0;
    int unlocks = 0;
    std::vector<std::uint8_t> pixels;
};

// The handle is just the address of a FakeTexture under another pointer type. Code that receives
// it may pass it back to the recorder but must not read it as a GptTexture. Null stays null both
// ways.
inline GptTexture* asTexture(FakeTexture* fake) { return reinterpret_cast<GptTexture*>(fake); }
inline FakeTexture* asFake(GptTexture* texture) { return reinterpret_cast<FakeTexture*>(texture); }
inline const FakeTexture* asFake(const GptTexture* texture) { return reinterpret_cast<const FakeTexture*>(texture); }

// One recorded draw call. The bounds read vertices 0 and 2, the opposite corners of a quad, so
// they mean nothing for other shapes.
struct Primitive {
    std::int32_t kind = 0;
    std::int32_t count = 0;
    std::vector<WndVertex> vertices;
    FakeTexture* texture = nullptr;

    // The quad's bounds (a quad's vertices run clockwise from the top left).
    float left() const { return vertices[0].x; }
    float top() const { return vertices[0].y; }
    float right() const { return vertices[2].x; }
    float bottom() const { return vertices[2].y; }
};

class RecordingGraphics final : public WndGraphics {
public:
    std::vector<Primitive> prims;
    std::vector<std::string> log; // state changes and draws, in order
    // Held by pointer so that handles given out stay valid when the vector grows. A released
    // texture is only flagged and can still be inspected afterwards.
    std::vector<std::unique_ptr<FakeTexture>> textures;

    void setScreenSpace(float width, float height) override
    {
        log.push_back("space " + std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height)));
    }
    void setWorldMatrix(const float* matrix) override
    {
        // Only elements 0 and 13 are logged, so matrices that differ elsewhere leave the same
        // entry.
        log.push_back(matrix != nullptr ? "world " + std::to_string(matrix[0]) + " " + std::to_string(matrix[13])
                                        : std::string("world none"));
    }
    void setPrimShader(std::int32_t variant) override { log.push_back("shader " + std::to_string(variant)); }
    void setCullMode(std::int32_t index) override { log.push_back("cull " + std::to_string(index)); }
    void setDepthMode(std::int32_t function, bool write) override
    {
        log.push_back("depth " + std::to_string(function) + (write ? " write" : ""));
    }
    void drawPrim(std::int32_t kind, const WndVertex* vertices, std::int32_t count, GptTexture* texture) override
    {
        Primitive prim;
        prim.kind = kind;
        prim.count = count;
        // The count is in triangles that share vertices, hence two more vertices than the count: 2
        // gives the 4 of a quad. They are copied because the caller's array need not outlive the
        // call.
        prim.vertices.assign(vertices, vertices + count + 2);
        prim.texture = asFake(texture);
        prims.push_back(prim);
        log.push_back("draw");
    }
    GptTexture* createTexture(const char* name, std::uint32_t width, std::uint32_t height) override
    {
        return asTexture(make(name, width, height));
    }
    GptTexture* loadTexture(std::int32_t archiveId, const char* path) override
    {
        FakeTexture* fake = make(path, 0, 0);
        // A loaded texture starts at 0 x 0 and not ready, which lets a test look at the loading
        // state before it calls finishLoad. Created textures are ready at once.
        fake->ready = false;
        loads.push_back({archiveId, path});
        return asTexture(fake);
    }
    void releaseTexture(GptTexture* texture) override { asFake(texture)->released = true; }
    bool textureReady(const GptTexture* texture) override { return asFake(texture)->ready; }
    bool textureFailed(const GptTexture* texture) override { return asFake(texture)->failed; }
    void textureSize(const GptTexture* texture, std::uint32_t* width, std::uint32_t* height) override
    {
        *width = asFake(texture)->width;
        *height = asFake(texture)->height;
    }
    void prepareGlyphPage(GptTexture* texture) override { asFake(texture)->prepared = true; }
    std::uint8_t* lockTexture(GptTexture* texture) override
    {
        FakeTexture* fake = asFake(texture);
        ++fake->locks;
        // The pixels are made at the first lock, four zeroed bytes each (256 x 256 gives 262144),
        // and kept, so a later lock sees what was written before.
        if (fake->pixels.empty())
            fake->pixels.assign(static_cast<std::size_t>(fake->width) * fake->height * 4, 0);
        return fake->pixels.data();
    }
    void unlockTexture(GptTexture* texture) override { ++asFake(texture)->unlocks; }
    bool texturesAreBgra() override { return bgra; }
    bool bgra = false;

    FakeTexture* make(const std::string& name, std::uint32_t width, std::uint32_t height)
    {
        textures.push_back(std::make_unique<FakeTexture>());
        FakeTexture* fake = textures.back().get();
        fake->name = name;
        fake->width = width;
        fake->height = height;
        return fake;
    }
    // A loaded skin texture of the given size.
    void finishLoad(GptTexture* texture, std::uint32_t width, std::uint32_t height)
    {
        FakeTexture* fake = asFake(texture);
        fake->width = width;
        fake->height = height;
        fake->ready = true;
    }
    // Forgets the drawing but keeps the textures and loads, since the window system still holds
    // handles to those textures.
    void clear()
    {
        prims.clear();
        log.clear();
    }

    std::vector<std::pair<std::int32_t, std::string>> loads;
};

// A font of solid glyphs: one-byte codes 'A'-'Z', 'a'-'z', '0'-'9', '#', ':',
// '-' and ' ' halfWidth wide, two-byte codes 0x889F-0x88A8 and the full-width
// space 0x8140 as wide as the cell.
inline ffuwriter::Font blockFont(std::uint8_t cell = 20, std::uint8_t halfWidth = 10)
{
    ffuwriter::Font font;
    font.cellWidth = cell;
    font.cellHeight = cell;
    auto add = [&](std::uint32_t code, int width) {
        ffuwriter::Glyph glyph;
        glyph.code = code;
        glyph.width = static_cast<std::uint8_t>(width);
        glyph.rows = cell;
        // Rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes, so 20 rows
        // take 40. The lower bound of 1 below keeps a zero width from giving an empty bitmap.
        int rowBytes = (width + 7) / 8;
        glyph.bitmap.assign(static_cast<std::size_t>(std::max(rowBytes, 1)) * cell, 0xFF);
        font.glyphs.push_back(glyph);
    };
    for (std::uint32_t c = 'A'; c <= 'Z'; ++c)
        add(c, halfWidth);
    for (std::uint32_t c = 'a'; c <= 'z'; ++c)
        add(c, halfWidth);
    for (std::uint32_t c = '0'; c <= '9'; ++c)
        add(c, halfWidth);
    for (std::uint32_t c : {'#', ':', '-', ' ', '%', '!'})
        add(c, halfWidth);
    for (std::uint32_t c = 0x889F; c <= 0x88A8; ++c)
        add(c, cell);
    add(0x8140, cell);
    return font;
}

// A window procedure that records every message with its window and arguments.
struct Message {
    Wnd* window;
    std::int32_t id;
    std::intptr_t a;
    std::intptr_t b;
};
// Shared by the tests of the program, so setup clears it. The window pointers serve for comparison
// and may outlast their windows.
inline std::vector<Message> g_messages;

inline std::int32_t recordingProc(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b)
{
    g_messages.push_back({window, message, a, b});
    return 0;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(memory_.create());
        wndResetForTests();
        // The recorder goes in after the reset and before the start, so graphics calls made while
        // starting reach it too.
        previous_ = wndSetGraphics(&graphics);
        ASSERT_TRUE(memory_.startWindowSystem());
        g_messages.clear();
    }
    void TearDown() override
    {
        // The recorder is a member and dies with the fixture, so the global pointer must stop
        // naming it here.
        wndSetGraphics(previous_);
        wndResetForTests();
    }

    // Installs a font into the slot through the window system.
    bool install(std::int32_t slot, const ffuwriter::Font& font, std::int32_t pageWidth = 256,
                 std::int32_t pageHeight = 256, std::int32_t pageCount = 1)
    {
        return installFont(fileHeap_, slot, ffuwriter::write(font), pageWidth, pageHeight, pageCount);
    }

    // One frame of the three passes at 60 frames per second.
    void frame(float rate = 60.0f)
    {
        // The order matters: drawing comes last and so shows the state that this frame's update
        // has just reached.
        wndSendFrameMessage();
        wndUpdateAll(rate);
        wndDrawAll(rate);
    }

    static WndDesc desc(float x, float y, float w, float h, std::uint32_t style = 0, std::int32_t kind = 0)
    {
        return windowDesc(x, y, w, h, style, kind);
    }

    std::size_t freeFileBytes() { return fileHeap_.getFreeBytes(); }

    RecordingGraphics graphics;

private:
    testsupport::WindowMemory memory_{4u << 20};

protected:
    // Both refer to members of memory_, which must stay declared above them because members are
    // initialised in declaration order.
    CLibAmasNamed& cacheHeap_ = memory_.cacheHeap;
    CLibAmasNamed& fileHeap_ = memory_.fileHeap;

private:
    WndGraphics* previous_ = nullptr;
};

// Glyph nodes of a window in order.
inline std::vector<GlyphNode*> nodesOf(Wnd* window)
{
    std::vector<GlyphNode*> nodes;
    for (GlyphNode* node = window->text.glyphHead; node != nullptr; node = node->next)
        nodes.push_back(node);
    return nodes;
}

// The characters of a window's character nodes, as text.
inline std::string textOf(Wnd* window)
{
    // At most 4 bytes are read from a node, so a character that fills its field needs no
    // terminator.
    std::string text;
    for (GlyphNode* node : nodesOf(window))
        if (node->flags & kWndGlyphCharacter)
            text += std::string(node->character, strnlen(node->character, 4));
    return text;
}

// The ids of the messages one window received.
inline std::vector<std::int32_t> messagesOf(const Wnd* window)
{
    // Windows are matched by address alone, so this also works for one already destroyed, unless a
    // newer window has taken the same address.
    std::vector<std::int32_t> ids;
    for (const Message& m : g_messages)
        if (m.window == window)
            ids.push_back(m.id);
    return ids;
}

} // namespace windowtest
