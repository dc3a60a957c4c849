// Fuzz target: the deck editor's screen over a system area as a loaded save
// leaves it, drawn on a hidden OpenGL context. Input: a saved deck record
// (548 bytes), the two panels' layout records (2 x 16 bytes), owned counts
// (2 bytes a card row), then four screen bytes (part and modes, the deck and
// stock selections, the dragged cell), each part zero when the input is
// short; any further bytes drive edits between drawn frames. The deck is
// loaded in slot order, the stock built, both panels opened from their
// layout records as they stand (repaired by the open), with the buttons and
// the information windows, a card dragged out of a panel and the mana chart
// open or not; frames are drawn, the edits made, and the deck is written back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "GameLayer/cards/Utility/VxLoadControl.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/battle/DeckPart.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "Platform/Resources.h"
#include "Platform/Window.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"
#include "fuzz/FuzzDataBase.h"
#include "support/CardDataBaseWriter.h"
#include "support/WindowMemory.h"

namespace {

using namespace testsupport;

constexpr std::uint32_t kFuzzCardRows = 12;
constexpr int kFramesDrawn = 3;

int embeddedShaderSource(std::uint32_t id, const void** data, std::uint32_t* size)
{
    return platform::findResource("SHADER", id, data, size) ? 0 : -1;
}

// A texture of one colour, made in place.
GptTexture* plainTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t argb)
{
    GptTexture* texture = gptCreateTexture(name, width, height);
    if (texture == nullptr)
        return nullptr;
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    if (pixels != nullptr)
        std::fill(pixels, pixels + width * height, argb);
    texture->low.texture->unlockLayer(0);
    return texture;
}

// The device, the drawing layer, the window system and the card layer's
// common work with its skin and card-parts sheets, made once for the program.
struct Screen {
    WindowMemory memory{4u << 20};
    GptTexture* skin = nullptr;
    GptTexture* parts = nullptr;
    GptTexture* atlas = nullptr;
    GptTexture* background = nullptr;

    Screen()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        GameMemory::init();
        if (!platform::videoInit() || !platform::windowCreate("deck editor fuzz", 0, 0, 64, 64) ||
            !platform::glContextCreate())
            std::abort();
        gfxSetShaderSourceHook(embeddedShaderSource);
        GraphicsDeviceDesc desc{1920, 1080, 1920, 1080, 3, 6, 65538, 0};
        if (!createGpuMemManager() || !createGraphicsDevice() || !gfxInitDevice(&desc) || !createMatrixStack() ||
            !gptInit() || !memory.create() || !memory.startWindowSystem())
            std::abort();
        VxMain();
        skin = plainTexture("skin", 64, 64, 0xFF8080C0u);
        parts = plainTexture("parts", 64, 64, 0xFFC08040u);
        atlas = plainTexture("deck", 64, 64, 0xFF40C080u);
        background = plainTexture("bg", 16, 16, 0xFF302010u);
        if (VxMainWork* common = VxMainGetWork()) {
            common->textures[kVxSkinTextureSlot] = skin;
            common->textures[kVxCardPartsSlot] = parts;
        }
    }
};

const Tables& fixture()
{
    static const Tables tables = [] {
        Tables t;
        t.cards.push_back({});
        for (std::uint32_t row = 1; row <= kFuzzCardRows; ++row) {
            CardPlan c;
            c.key = row;
            c.id = 100000 + row;
            c.name = "Card";
            c.rarity = static_cast<std::uint8_t>(row <= 4 ? 1 : 2);
            c.type = static_cast<std::uint8_t>(row % 7); // types 5 and 6 have no count
            c.param = {1, 0, 1, 1, 1, 1, 1, static_cast<std::uint8_t>(row % 5)};
            c.picture = 10000 + 10 * row;
            t.cards.push_back(c);
        }
        return t;
    }();
    return tables;
}

// Copies what is there of [offset, offset + size) into out.
void take(const std::uint8_t* data, std::size_t size, std::size_t offset, void* out, std::size_t length)
{
    std::memset(out, 0, length);
    if (offset < size)
        std::memcpy(out, data + offset, std::min(length, size - offset));
}

std::uint8_t byteAt(const std::uint8_t* data, std::size_t size, std::size_t offset)
{
    return offset < size ? data[offset] : 0;
}

void drawFrame(DeckWork* w)
{
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
    deckDrawBackground(w);
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    wndDrawAll(60.0f);
    deckDrawDraggedCard(w);
    for (DeckPanel& panel : w->panels)
        VxLoadControlTick(panel.pictures);
    gptFlush();
    gfxSetRenderSurfaces(nullptr, nullptr);
    gfxClear(0);
    gptRunPass(3);
    gfxUnbindShaderSet();
    gfxEndFrame();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Screen screen;
    if (!fuzzsupport::freshDataBase(fixture()))
        return 0;
    dbCoreSetup();

    std::size_t at = 0;
    take(data, size, at, dbGetDeckData(0), sizeof(DeckRecord));
    at += sizeof(DeckRecord);
    take(data, size, at, dbGetConfigSlot(0), sizeof(ConfigSlot));
    at += sizeof(ConfigSlot);
    take(data, size, at, dbGetConfigSlot(1), sizeof(ConfigSlot));
    at += sizeof(ConfigSlot);
    for (std::uint32_t row = 1; row <= kFuzzCardRows; ++row, at += 2)
        if (OwnedEntry* owned = dbGetOwnedEntry(100000 + row); owned != nullptr)
            take(data, size, at, owned, sizeof *owned);
    // Bits 0-2 the part (9, 18-22), bit 3 layout mode, bit 4 the stock focused,
    // bit 5 a card dragged, bit 6 the mana chart, bit 7 the dragged card from the deck.
    const std::uint8_t modes = byteAt(data, size, at++);
    const std::int32_t deckSelection = byteAt(data, size, at++);
    const std::int32_t stockSelection = byteAt(data, size, at++);
    const std::int32_t dragged = static_cast<std::int8_t>(byteAt(data, size, at++));

    static constexpr std::int32_t kParts[8] = {9, 18, 19, 20, 21, 22, 18, 18};
    DeckWork* w = deckWorkOpen(kParts[modes & 7]);
    if (w == nullptr) {
        dbCoreRelease();
        return 0;
    }
    w->atlas = screen.atlas;
    w->bgTexture = screen.background;
    w->selectedDeck = 0;
    w->edit.deckIndex = 0;
    deckEditLoad(&w->edit, kDeckSortKeepOrder, 0);
    deckStockBuild(&w->edit, 0, 0);
    const bool layoutMode = (modes & 0x08) != 0;
    w->focus = (modes & 0x10) != 0 ? kDeckPanelStock : kDeckPanelDeck;
    w->panels[kDeckPanelDeck].box.selection = deckSelection;
    w->panels[kDeckPanelStock].box.selection = stockSelection;
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
        deckPanelOpen(w, p, layoutMode);
    deckButtonsOpen(w);
    for (std::int32_t p : {kDeckPanelDeck, kDeckPanelStock})
        deckInfoOpen(w, p);
    deckSetFocus(w, w->focus);
    if ((modes & 0x20) != 0) {
        DeckPanel& source = w->panels[(modes & 0x80) != 0 ? kDeckPanelDeck : kDeckPanelStock];
        source.touchFlags |= kDeckPanelDragging;
        source.startCell = dragged;
        source.dragX = 960.0f;
        source.dragY = 500.0f;
        deckMoveColours(w, (modes & 0x80) != 0 ? kDeckPanelDeck : kDeckPanelStock);
    }
    if ((modes & 0x40) != 0)
        deckManaChartOpen(w);
    for (int i = 0; i < kFramesDrawn; ++i)
        drawFrame(w);

    // Edits: a byte's low two bits pick the edit, its high bits the index; a
    // frame is drawn after each, with the stock's cells and the numbers anew.
    for (; at < size; ++at) {
        const std::int32_t index = data[at] >> 2;
        switch (data[at] & 3) {
        case 0:
            deckEditAdd(&w->edit, index, nullptr);
            break;
        case 1:
            deckEditRemove(&w->edit, index);
            break;
        case 2:
            deckEditReplace(&w->edit, index % 8, index);
            break;
        default:
            deckDataStockRenewal(&w->edit, index % 11, index & 1);
            break;
        }
        deckPanelRecount(w, kDeckPanelStock);
        deckDataCopyCount(&w->edit.deck);
        deckInfoRefresh(w);
        drawFrame(w);
    }
    deckManaChartClose(w);
    deckProcRootDeckRemake(&w->edit);
    w->atlas = nullptr;
    w->bgTexture = nullptr;
    deckWorkClose();
    for (int i = 0; i < 16; ++i) // the closed windows go
        wndUpdateAll(60.0f);
    gptUpdateTextures();
    dbCoreRelease();
    return 0;
}
