// The card layer's common work, made at boot and kept for the whole run:
// the card-back and frame textures every card screen draws with, the two
// shine pairs of the card overlay, the card layer's TI text system (the
// window fonts and skin icons for layout texts) and the small waiting
// animation a screen shows while it waits on something slow. The same boot
// starts the background-effect service (BgEffect.h).
//
// Two resident tasks run every frame: "VxMdGameFast" (the touch panels are
// the frame loop's own: it only watches the work) and "VxMdGameSlow", which
// starts and stops the waiting animation after the card screens have run.
#pragma once

#include "SystemLayer/highend/loader/KvLoader.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiText.h"

class TaskManager;
struct GptTexture;
struct Task;

inline constexpr int kVxTextureCount = 10;
// Texture slots: the small and the big card back, window skin texture 0 (the
// save indicator's cell, the plate sheet of the card layer's drawers), the
// card parts sheet, the battle background, the common sheet, and the two
// shine pairs (normal texture 6 + pair, colour table 8 + pair).
inline constexpr int kVxSmallBackSlot = 0;
inline constexpr int kVxBigBackSlot = 1;
inline constexpr int kVxSkinTextureSlot = 2;
inline constexpr int kVxCardPartsSlot = 3;
inline constexpr int kVxBattleBackgroundSlot = 4;
inline constexpr int kVxCommonSheetSlot = 5;
inline constexpr int kVxShineNormalSlot = 6;
inline constexpr int kVxShineColourSlot = 8;

// The archive the common work loads from (GAME).
inline constexpr int kVxArchive = 2;

struct VxTextureFile {
    int slot;
    const char* path;
};
// The loads in the order they are started; slot 2 is the window system's.
inline constexpr VxTextureFile kVxTextureFiles[] = {
    {kVxSmallBackSlot, "/CardSmall/BackCardSmall.tid"},
    {kVxBigBackSlot, "/CardBig/BackCardBig.tid"},
    {kVxBattleBackgroundSlot, "/vorlanth/Texture/battle_BG.tid"},
    {kVxCommonSheetSlot, "/vorlanth/Texture/common.tid"},
    {kVxCardPartsSlot, "/OnMemory/CardParts.tid"},
    {kVxShineNormalSlot, "/OnMemory/Normal_Hed.tid"},
    {kVxShineColourSlot, "/OnMemory/ColorTbl_rainbow.tid"},
    {kVxShineNormalSlot + 1, "/OnMemory/Normal_heart.tid"},
    {kVxShineColourSlot + 1, "/OnMemory/ColorTbl_Pink.tid"},
};
inline constexpr const char* kVxWaitAnimFile = "/OnMemory/Otoo.CL3";

struct VxMainWork {
    Task* fastTask; // "VxMdGameFast", priority 1
    Task* slowTask; // "VxMdGameSlow", priority -200000
    // The card layer's textures; released with the work. A slot may hold a
    // texture still loading, or none when its file could not be loaded.
    GptTexture* textures[kVxTextureCount];
    // The text system of the card layer's layouts, current once set up.
    TiTextSystem textSystem;
    // The waiting animation: requested in a frame by a screen, shown from
    // the first requested frame to the first frame without a request.
    KvFileWork* waitAnim;
    KvLoaderControl waitControl;
    std::uint8_t waitShown;
    std::uint8_t waitRequested;
};

// First boot step: creates the work ("VxMainWork") once, starts its texture
// and animation loads and the background-effect service. When the heap
// refuses the work, nothing is loaded and the card layer runs without it
// (reported).
void VxMain();
VxMainWork* VxMainGetWork();

// Second boot step: fills and installs the card layer's TI text system,
// starts the two frame tasks and takes window skin texture 0 into slot 2;
// nothing without the work or once done.
void VxMainSetupLayout();

// Ends the frame tasks, releases the textures, the animation and the text
// system and frees the work (shut-down).
void VxMainRelease();

// Queues the animated shine over the card frame drawn last: the normal
// texture and colour table of pair 0 or 1, with the two values passed
// through to the overlay; other pairs, or no work, draw nothing.
void VxQueueCardShine(int pair, float a, float b);

// Asks for the waiting animation at (x, y) in this frame; only index 0 (or
// below) does anything.
void VxRequestWaitAnim(int index, float x, float y);

// Pushes the configured master volumes to the multimedia layer: music,
// effects, voice and movies from the card layer's configuration values 0-3,
// each / 100.
void VxApplySoundVolume();

std::int32_t vxMdGameFastTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
std::int32_t vxMdGameSlowTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
