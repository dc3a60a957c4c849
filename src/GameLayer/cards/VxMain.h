// The card layer's common work, as far as the boot and the shut-down need
// it: the work itself, the layout set-up that starts the card layer's two
// frame tasks, and the release at shut-down. The card layer's screens add
// their textures, fonts and effects to it.
#pragma once

class TaskManager;
struct GptTexture;
struct Task;

inline constexpr int kVxTextureCount = 10;
// Texture slots: the small and the big card back, window skin texture 0 (the
// save indicator's cell, the plate sheet of the card layer's drawers), the
// card parts sheet, and the two shine pairs (normal texture 6 + pair, colour
// table 8 + pair).
inline constexpr int kVxSmallBackSlot = 0;
inline constexpr int kVxBigBackSlot = 1;
inline constexpr int kVxSkinTextureSlot = 2;
inline constexpr int kVxCardPartsSlot = 3;
inline constexpr int kVxShineNormalSlot = 6;
inline constexpr int kVxShineColourSlot = 8;

struct VxMainWork {
    Task* fastTask; // "VxMdGameFast", priority 1
    Task* slowTask; // "VxMdGameSlow", priority -200000
    // The card layer's textures; released with the work. A slot may hold a
    // texture still loading.
    GptTexture* textures[kVxTextureCount];
};

// Creates the work ("VxMainWork", memInterface) once; nothing when it exists
// or the heap refuses.
void VxMain();
VxMainWork* VxMainGetWork();

// Starts the card layer's frame tasks under the work root when the work
// exists and they are not running yet; a later call changes nothing.
void VxMainSetupLayout();

// Ends the frame tasks, releases the textures and frees the work (shut-down).
void VxMainRelease();

// Queues the animated shine over the card frame drawn last: the normal
// texture and colour table of pair 0 or 1, with the two values passed
// through to the overlay; other pairs, or no work, draw nothing.
void VxQueueCardShine(int pair, float a, float b);
