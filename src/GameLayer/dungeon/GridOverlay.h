// Textured squares laid flat on grid cells, a little above the floor: the
// player's move range and the line it faces, the skill area with its centre
// and target marker, body-shape patterns (danger and spawn areas) and the
// cursor. Squares go into the current 3D pass of the gpt layer; consecutive
// squares of one texture share a draw.
//
// Main thread only.
#pragma once

#include <cstdint>

struct DungeonMap;
struct GptTexture;

inline constexpr int kOverlayTextureSlots = 24;
inline constexpr int kOverlayNamedSlots = 21; // slots 0..20 (20 has no texture)
inline constexpr int kOverlayKinds = 25;
inline constexpr int kOverlayColours = 5;
inline constexpr int kOverlayPulsePeriod = 36;

struct OverlayColour {
    float r, g, b;
};

struct GridOverlay {
    float height = 0.03f;
    GptTexture* textures[kOverlayTextureSlots] = {};
    std::int32_t frame = 0;
    std::int32_t cursorFrame = 0;
    std::int32_t rangeX = 5;
    std::int32_t rangeZ = 10;
    float pulse = 1.0f;
    std::int32_t shown = 0;
    std::int32_t cursorShown = 0;
    OverlayColour colours[kOverlayColours] = {};
};

// What the skill-use states hand over for the skill area: the area row and
// where it is laid, the centre row, and the target marker's cell.
struct OverlaySkill {
    std::int32_t valid = 0;
    std::int32_t areaTable = 1;
    std::int32_t areaRow = 0;
    std::int32_t originX = 0, originZ = 0;
    std::int32_t markCentre = 0;
    std::int32_t centreRow = 0;
    std::int32_t hasTargetMarker = 0;
    std::int32_t targetX = 0, targetZ = 0;
};

GridOverlay& overlayGet();
// The texture file of a slot under "/vorlanth/Texture/dun_grid/"; null for slots without one.
const char* overlayTextureName(int slot);
// The texture slot of a kind (slot 20, which has none, for kinds of 25 and more).
int overlayKindSlot(int kind);

// Releases the textures; hidden, ranges 5 and 10, frame 0, pulse 1.
void overlayReset();
// Loads the named slots' textures.
void overlayLoad();
void overlayRelease();

// A flat square on the x/z plane from (x, y + 0.001, z) to (x + w, z + d).
void overlayQuad(GptTexture* texture, float x, float y, float z, float w, float d, float r, float g, float b,
                 float alpha);
// The square with the kind's texture and colour.
void overlayKindQuad(int kind, float x, float y, float z, float size, float alpha);

// The kind's square on one cell: from (column, row) x size at the height,
// one cell wide, with the pulse alpha. Nothing for a cell outside 0..49.
void gridOverlayDrawCell(int kind, int column, float height, int row, float size);

float overlayGetAlpha();
void overlayStepFrame();
// alpha = |cos((frame mod 36) x 5 degrees) x 0.5| + 0.5
void overlayPulse();
// The cursor's frame: one more per call while shown, 0 while hidden.
int overlayCursorFrame();
void overlaySetCursor(int on);
// Colour i from tuning parameters 120 + 3i .. 122 + 3i (0..255 each).
void overlayColoursFromParams();

// The cells of terrain class 3 within the ranges around the world position's
// cell (kind 1 with the pulse in mode 1, else kind 3 at 0.4), then, for a
// direction of 0 or more, a line of kind 2 along it.
void overlayMoveRange(const DungeonMap* map, float worldX, float worldZ, int direction, int mode);
// A body-shape pattern in the player's facing direction laid at (x0, z0).
void overlayPattern(int normalKind, int centreKind, int x0, float y, int z0, float size, int table, int row,
                    float alpha, int markCentre);
// The skill area handed over by overlaySetSkill, its centre pattern at (x, z)
// and its target marker.
void overlaySkillRange(int x, int z, float size);
void overlaySetSkill(const OverlaySkill& skill);
// One kind-0 square of cell size centred on (x, z) at height 1.3, while the cursor shows.
void overlayCursor(const DungeonMap* map, float x, float z);
