// The card layer's common work, as far as the boot and the shut-down need
// it: the work itself, the layout set-up that starts the card layer's two
// frame tasks, and the release at shut-down. The card layer's screens add
// their textures, fonts and effects to it.
#pragma once

class TaskManager;
struct GptTexture;
struct Task;

inline constexpr int kVxTextureCount = 10;
// The texture slot holding window skin texture 0 (the save indicator's cell).
inline constexpr int kVxSkinTextureSlot = 2;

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
