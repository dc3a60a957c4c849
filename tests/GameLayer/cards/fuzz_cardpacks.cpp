// Fuzz target: the card pack screens over damaged tables and stock counts.
// The first byte picks what the rest is: the pack table (0), the series
// table (1), or the counts of the pack stock (2: one byte a pack of the
// fixture, then the list mode), laid over a small set of good tables. Then
// the pack list is loaded, opened and rebuilt in every mode, run and drawn,
// its centre pack taken, and every pack of the table is drawn on the pack
// opening screen, which is then drawn.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/VxCardPackList.h"
#include "GameLayer/cards/VxCardPackOpen.h"
#include "GameLayer/cards/VxUiDraw.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/WndGraphics.h"
#include "fuzz/FuzzDataBase.h"
#include "support/CardDataBaseWriter.h"

namespace {

using namespace testsupport;

// Graphics that draw nothing: every picture load fails, as a missing file would.
class NoGraphics final : public WndGraphics {
public:
    void setScreenSpace(float, float) override {}
    void setWorldMatrix(const float*) override {}
    void setPrimShader(std::int32_t) override {}
    void setCullMode(std::int32_t) override {}
    void setDepthMode(std::int32_t, bool) override {}
    void drawPrim(std::int32_t, const WndVertex*, std::int32_t, GptTexture*) override {}
    GptTexture* createTexture(const char*, std::uint32_t, std::uint32_t) override { return nullptr; }
    GptTexture* loadTexture(std::int32_t, const char*) override { return nullptr; }
    void releaseTexture(GptTexture*) override {}
    bool textureReady(const GptTexture*) override { return false; }
    bool textureFailed(const GptTexture*) override { return true; }
    void textureSize(const GptTexture*, std::uint32_t* w, std::uint32_t* h) override { *w = *h = 0; }
    void prepareGlyphPage(GptTexture*) override {}
    std::uint8_t* lockTexture(GptTexture*) override { return nullptr; }
    void unlockTexture(GptTexture*) override {}
    bool texturesAreBgra() override { return false; }
};

bool silentSound(int) { return true; }

std::map<std::uint32_t, std::int32_t> g_stock;
const VxPackStock kStock = {
    [](std::uint32_t id) { return g_stock.count(id) ? g_stock[id] : 0; },
    [](std::uint32_t id) { return 99 - (g_stock.count(id) ? g_stock[id] : 0); },
    [](std::uint32_t id, std::int32_t n) { g_stock[id] += n; },
};

const Tables& fixture()
{
    static const Tables tables = [] {
        Tables t;
        t.cards = {CardPlan{}};
        for (std::uint32_t id : {101u, 102u, 103u}) {
            CardPlan card = drawnCardPlan();
            card.key = card.id = id;
            t.cards.push_back(card);
        }
        t.packs = {{.id = 11, .name = "A", .draws = 3, .seriesNumber = 1, .pairs = {{101, 5}, {102, 5}, {103, 5}},
                    .price = 300, .dupLimit = 1},
                   {.id = 12, .name = "B", .seriesByte = 1, .draws = 5, .seriesNumber = 2, .pairs = {{101, 5}},
                    .dupLimit = 1, .saleKind = 1, .flagNo = 3},
                   {.id = 13, .name = "C", .draws = 9, .seriesNumber = 1, .pairs = {{102, 0}, {103, 100}},
                    .saleKind = 2},
                   {.id = 14, .name = "D", .seriesByte = 1, .draws = 3, .seriesNumber = 3}};
        t.series = {{1, "Red"}, {2, "Blue"}};
        return t;
    }();
    return tables;
}

void runList(VxCardPackList& list, std::int32_t mode)
{
    list.Open(mode);
    list.Rebuild();
    for (int frame = 0; frame < 24; ++frame) {
        VxPadState* pad = VxPad_Get(0);
        pad->triggered = pad->repeat = (frame % 6 == 3) ? 0x8 : 0; // right now and then
        list.Update();
        list.Draw();
    }
    list.TakeCentrePack();
    list.Draw();
    list.ResetItems();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static NoGraphics graphics;
    static const bool ready = (GameMemory::init(), vxSetSystemSoundFn(silentSound), VxPad_Init(2),
                               wndSetGraphics(&graphics), vxSetPackStock(&kStock), true);
    (void)ready;
    if (size < 1)
        return 0;
    const Tables& t = fixture();
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    g_stock = {{11, 1}, {12, 2}, {13, 1}};
    std::int32_t mode = -1; // every mode
    const int damaged[2] = {kDbCardPacRoot, kDbCardPacSeries};
    if (!fuzzsupport::freshDataBase(t, data[0] % 3 < 2 ? damaged[data[0] % 3] : -1, rest))
        return 0;
    if (data[0] % 3 == 2) {
        g_stock.clear();
        for (std::size_t i = 0; i < rest.size() && i < t.packs.size(); ++i)
            g_stock[t.packs[i].id] = static_cast<std::int8_t>(rest[i]);
        if (rest.size() > t.packs.size())
            mode = rest[t.packs.size()] % 3;
    }
    dbCoreSetup();
    dbAddMoney(1000);

    VxCardPackOpen screen{};
    screen.Init();
    screen.Load();
    for (std::int32_t m = 0; m < 3; ++m)
        if (mode < 0 || m == mode)
            runList(screen.list, m);
    for (std::uint32_t i = 0; i < dbGetCardPacCount() && i < 64; ++i) {
        screen.list.selected = dbGetCardPacRootByIndex(i);
        screen.DrawCards();
        screen.Draw();
    }
    screen.Release();
    dbCoreRelease();
    return 0;
}
