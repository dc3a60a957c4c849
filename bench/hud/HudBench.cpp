// One frame of the dungeon's grid drawings on a full 50 x 50 floor: the
// minimap (25 x 25 cells around the player) in the 2D pass, and the grid
// overlays in the 3D pass (the player's move range and facing line, and the
// danger areas of 40 enemies, 3 x 3 cells each). The batched frame goes
// through the minimap and overlay functions; the baseline draws the same
// quads with the same textures one draw call each, in the same run. One
// iteration records, replays into the 1920 x 1080 target and ends the frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "BenchDevice.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/system/DataTables.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/graphics/Win32GraphicsDevice.h"
#include "support/DataTableWriter.h"
#include "support/MapFileWriter.h"
#include "FrameFigures.h"

namespace {

constexpr int kEnemies = 40;
constexpr int kPlayerX = 25, kPlayerZ = 25;

// Kept at file scope so that the bytes outlast buildFloor, which hands the table loader a pointer
// into them.
std::vector<std::uint8_t> g_regData;

// Rooms of 10 x 10 cells, walls between them and passages through the walls.
bool buildFloor()
{
    testsupport::MapFilePlan plan;
    plan.width = plan.height = 50;
    plan.cells.resize(2500);
    for (int z = 0; z < 50; ++z)
        for (int x = 0; x < 50; ++x) {
            // Walls stand at 0, 10, 20, 30, 40 and 49 on both axes. A door needs a wall cell whose
            // other coordinate ends in 5, such as x = 10, z = 5; the outermost cells are excluded,
            // so the floor's edge stays closed.
            const bool wall = x % 10 == 0 || z % 10 == 0 || x == 49 || z == 49;
            const bool door = wall && (x % 10 == 5 || z % 10 == 5) && x > 0 && z > 0 && x < 49 && z < 49;
            plan.at(z, x) = testsupport::asciiCell(door ? ',' : wall ? '#' : '.');
        }
    std::vector<std::uint8_t> bytes = testsupport::mapFile(plan);
    if (!dunBuildGridFromMapFile(bytes.data(), bytes.size(), 1.0f))
        return false;
    // Range table 1, row 0: a 3 x 3 attack area.
    std::vector<std::pair<std::int16_t, std::int16_t>> block;
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            block.push_back({static_cast<std::int16_t>(dx), static_cast<std::int16_t>(dz)});
    g_regData = testsupport::regDataCollection({testsupport::dataTableFile({}), testsupport::dataTableFile({{9, 9, block}})});
    dataTablesInit();
    if (!dataTablesLoadRegData(g_regData.data(), static_cast<std::int32_t>(g_regData.size())))
        return false;
    for (int i = 0; i < kEnemies; ++i) {
        CHR_BASE& enemy = *mapGetChrSlot(i);
        enemy.SetObjKind(kChrEnemy);
        // Both coordinates stay within 2 to 47, which keeps each 3 x 3 danger area on the map. As
        // 7 and 11 share no factor with 46, no two of the 40 enemies get the same column or the
        // same row: i = 7 gives x = 2 + 49 % 46 = 5 and z = 2 + 77 % 46 = 33.
        enemy.cellX = static_cast<std::int16_t>(2 + (i * 7) % 46);
        enemy.cellZ = static_cast<std::int16_t>(2 + (i * 11) % 46);
        enemy.active = 1;
        dunSetCellOccupant(enemy.cellZ, enemy.cellX, kChrEnemy, &enemy);
    }
    dunSetCellOccupant(kPlayerZ, kPlayerX, kChrPlayer, chrGetPlayer());
    minimapReset();
    minimapBuild(dunGetMap());
    // No game step runs here to place the minimap, so its position and centre are written by hand,
    // after the reset and the build so that neither can overwrite them.
    Minimap& m = minimapGet();
    m.ready = m.visible = 1;
    m.originX = 1700;
    m.originY = 40;
    m.playerX = kPlayerX;
    m.playerZ = kPlayerZ;
    return true;
}

GptTexture* flatTexture(std::uint32_t colour)
{
    // The fill loop below covers exactly these 4 x 4 texels; a change of size has to change its
    // count of 16 too.
    GptTexture* texture = gptCreateTexture("overlay", 4, 4);
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    for (int i = 0; i < 16; ++i)
        pixels[i] = colour;
    texture->low.texture->unlockLayer(0);
    return texture;
}

// Looks down from 30 units up and 15 units before the player's cell corner, with the aspect of the
// 1920 x 1080 target. The view is set once, ahead of the timed loop, and serves every frame.
void camera()
{
    CMatrixStack* stack = matrixGetStack();
    stack->lookAt(25.0f, 30.0f, 10.0f, 25.0f, 0.0f, 25.0f, 0.0f, 1.0f, 0.0f);
    stack->perspective(0.9f, 16.0f / 9.0f, 0.5f, 200.0f);
}

// The batched frame, through the drawing functions themselves.
void recordBatched()
{
    // Recording order does not decide what lies on top: the benchmark replays pass 2 and then pass
    // 3, so the minimap is drawn after the floor overlays.
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    minimapDraw(dunGetMap());
    gptSetRenderPass(kGptMode3D, 2);
    gptSetWorldMatrix(nullptr);
    gptSetPrimShader(kGptBlendMix);
    // Cells are one unit wide, so adding 0.5 passes the middle of the player's cell, 25.5, and not
    // its corner.
    overlayMoveRange(dunGetMap(), kPlayerX + 0.5f, kPlayerZ + 0.5f, 0, 1);
    for (int i = 0; i < kEnemies; ++i) {
        const CHR_BASE& enemy = *mapGetChrSlot(i);
        overlayPattern(4, 4, enemy.cellX, 0.102f, enemy.cellZ, 1.0f, 1, 0, 1.0f, 0);
    }
}

// The same quads, each its own draw.
void drawAlone(const GptVertex (&v)[4], GptTexture* texture)
{
    // Two triangles make the fan of four corners. The flush after each quad is what keeps
    // neighbours of equal state from sharing a draw call; without it this would no longer be the
    // baseline.
    gptDrawPrim(kGptTriangleFan, v, 2, texture);
    gptFlushState();
}

void screenQuad(float x0, float y0, float x1, float y1, const MinimapColour& c)
{
    const GptVertex v[4] = {{x0, y0, 0, 1, c.r, c.g, c.b, c.a, 0, 0},
                            {x1, y0, 0, 1, c.r, c.g, c.b, c.a, 1, 0},
                            {x1, y1, 0, 1, c.r, c.g, c.b, c.a, 1, 1},
                            {x0, y1, 0, 1, c.r, c.g, c.b, c.a, 0, 1}};
    drawAlone(v, nullptr);
}

void floorQuad(int x, float y, int z, float alpha, GptTexture* texture)
{
    // A cell's coordinates are its lower corner: cell x = 5, z = 7 covers 5 to 6 and 7 to 8 at the
    // one height y.
    const float x0 = static_cast<float>(x), z0 = static_cast<float>(z);
    const GptVertex v[4] = {{x0, y, z0, 1, 1, 1, 1, alpha, 0, 0},
                            {x0 + 1, y, z0, 1, 1, 1, 1, alpha, 1, 0},
                            {x0 + 1, y, z0 + 1, 1, 1, 1, 1, alpha, 1, 1},
                            {x0, y, z0 + 1, 1, 1, 1, 1, alpha, 0, 1}};
    drawAlone(v, texture);
}

// Rebuilds the quads from the same live state that the batched functions use: the minimap's layout
// and palette, and the overlay's ranges, pulse and textures. A change to what those functions draw
// has to be repeated here, or the two timings stop comparing equal pictures.
void recordOnePerCall()
{
    const Minimap& m = minimapGet();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
    screenQuad(m.originX, m.originY, m.originX + m.layout.frameWidth, m.originY + m.layout.frameHeight,
               m.layout.frameColour);
    for (int z = m.playerZ - kMinimapReach; z <= m.playerZ + kMinimapReach; ++z)
        for (int x = m.playerX - kMinimapReach; x <= m.playerX + kMinimapReach; ++x) {
            if (x < 0 || z < 0 || x >= kMapSide || z >= kMapSide)
                continue;
            const int code = minimapCellCode(x, z);
            // The code is tested before it indexes the palette. Codes of zero or less and fully
            // transparent colours cost no draw.
            if (code <= 0 || m.palette[code].a <= 0.0f)
                continue;
            // The window's first column has offset 0 and lands at 1700 + 13 = 1713; each further
            // column adds one pitch. Rows work alike from 40 + 13 = 53.
            const float px = m.originX + 13 + static_cast<float>(x - (m.playerX - kMinimapReach)) * m.pitch;
            const float py = m.originY + 13 + static_cast<float>(z - (m.playerZ - kMinimapReach)) * m.pitch;
            screenQuad(px, py, px + kMinimapCellSize, py + kMinimapCellSize, m.palette[code]);
        }
    gptSetRenderPass(kGptMode3D, 2);
    gptSetWorldMatrix(nullptr);
    gptSetPrimShader(kGptBlendMix);
    const GridOverlay& o = overlayGet();
    // The terrain lookup takes z before x, while floorQuad takes x first. Only cells of class 3
    // within the range get a quad.
    for (int z = kPlayerZ - o.rangeZ; z <= kPlayerZ + o.rangeZ; ++z)
        for (int x = kPlayerX - o.rangeX; x <= kPlayerX + o.rangeX; ++x)
            if (dunGetTerrainClass(z, x, 0) == 3)
                floorQuad(x, o.height + 0.001f, z, o.pulse, o.textures[overlayKindSlot(1)]);
    // The line starts one cell beyond the player and overlaps the range quads there, hence its
    // slightly greater height. With a rangeZ of 2 it would test z = 26 to 30, of which 26 and 27
    // also lie in the range.
    for (int i = 1; i <= 2 * o.rangeZ + 1; ++i)
        if (dunGetTerrainClass(kPlayerZ + i, kPlayerX, 0) == 3)
            floorQuad(kPlayerX, o.height + 0.002f, kPlayerZ + i, o.pulse, o.textures[overlayKindSlot(2)]);
    // Nine quads for each of 40 enemies, 360 draws in all, with no terrain test and with
    // overlapping areas drawn again.
    for (int i = 0; i < kEnemies; ++i) {
        const CHR_BASE& enemy = *mapGetChrSlot(i);
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                floorQuad(enemy.cellX + dx, 0.103f, enemy.cellZ + dz, 1.0f, o.textures[overlayKindSlot(4)]);
    }
}

void GridDrawingsOfAFullFloor(benchmark::State& state)
{
    if (!benchOpenGpt()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The function is entered anew for each argument and timing attempt, but the floor is built
    // once and shared; a failed build stays failed for the whole process.
    static bool built = buildFloor();
    if (!built) {
        state.SkipWithError("the floor could not be built");
        return;
    }
    overlayReset();
    overlayGet().shown = 1;
    // The factor slot + 1 gives each slot a colour of its own: slot 0 gets 0xC02040F0, slot 1
    // 0xC04081E0. The textures are made again on every entry because overlayRelease ends each one.
    for (int slot = 0; slot < 20; ++slot)
        overlayGet().textures[slot] = flatTexture(0xC0000000u | (0x2040F0u * static_cast<std::uint32_t>(slot + 1)));
    camera();
    const bool batched = state.range(0) != 0;
    const IWin32GraphicsDevice* native = graphicsDevicePair().native;
    std::uint64_t drawCalls = 0;
    const FrameFigures figures;
    for (auto _ : state) {
        gptFrameReset();
        if (batched)
            recordBatched();
        else
            recordOnePerCall();
        // What is still being gathered must be flushed before the passes are replayed, or the
        // frame's last quads would be missing from them.
        gptFlush();
        gfxSetRenderSurfaces(nullptr, nullptr);
        gfxClear(0);
        gptRunPass(2);
        gptRunPass(3);
        // Read after both passes have drawn and before gfxEndFrame closes the frame the count
        // belongs to.
        drawCalls += native->drawCallsThisFrame();
        gfxUnbindShaderSet();
        gfxEndFrame();
        benchSwap();
    }
    figures.report(state);
    state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / static_cast<double>(state.iterations());
    overlayRelease();
    gptUpdateTextures();
}
// Argument 0 runs the baseline and 1 the batched frame. Wall time is used because drawing and
// showing can wait on work outside this thread, which its CPU time would miss.
BENCHMARK(GridDrawingsOfAFullFloor)->Arg(0)->Arg(1)->ArgName("batched")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
