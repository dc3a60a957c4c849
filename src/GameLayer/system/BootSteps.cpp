/*
 * Brings the game from a built database to its first part as a state machine that bootStepRun
 * advances by one call per frame. The current step, its frame count and the resident textures live
 * in g_boot, which the steps share. Waiting steps return at once and are tried again on the next
 * call, so loading never blocks the frame. The order matters: the resets come before the table and
 * text requests, and the system tasks start only after the textures have been requested and a
 * frame has passed.
 */
#include "GameLayer/system/BootSteps.h"

#include <cstdio>

#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/result/ProgressMap.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/item/Wallet.h"
#include "GameLayer/model/ModelComposition.h"
#include "GameLayer/myRoom/SoundList.h"
#include "GameLayer/model/ModelTables.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/MasterTable.h"
#include "GameLayer/town/GachaTable.h"
#include "GameLayer/system/SystemData.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/TexturedRect.h"

namespace {

constexpr const char* kOnMemoryFolder = "/vorlanth/OnMemory/";
constexpr const char* kOnMemoryNames[kOnMemoryTextureCount] = {"dungeon.tid", "bg_common.tid", "common02.tid",
                                                               "battle.tid"};


struct BootState {
    std::int32_t step = 0;
    std::int32_t frame = 0; // frames spent in the current step
    int texturesRequested = 0;
    GptTexture* textures[kOnMemoryTextureCount] = {};
    BootScreenLink messageLink{};
};
BootState g_boot;

} // namespace

// The module tables are cleared before tableCl3Load is called, so that data loaded into them is
// not wiped afterwards. The result speaks for the text request alone.
bool bootResetAll()
{
    progReset();
    runReset();
    walletReset();
    gameModeReset();
    gameModeBitsClear();
    mapCamGet()->init();

    // The work areas in their fixed order. The growth module's four tables
    // come as pairs: the training menus and growth rows after the companion
    // screen, learning table A after the linked items, table B last but one.
    ringTableBuild();
    itemBoxResetAll();
    itemResetTables();
    chrClearTables();
    soundListReset();
    growthClearMenus();
    growthClearRows();
    compTablesReset();
    modelTablesReset();
    gachaResetTable();
    linkedItemsClear();
    growthClearLearnA();
    cgTableReset();
    enemyDictTableReset();
    presentListReset();
    helpTableReset();
    growthClearLearnB();
    progMapResetBlockTable();

    tableCl3Load();
    bool texts = textDataLoad();
    // Step 2 uses this counter as its index, so it begins again with the first texture.
    g_boot.texturesRequested = 0;
    return texts;
}

bool bootLoadOnMemoryTexture()
{
    // A pending load makes the call do nothing; step 2 simply calls again next frame. The count
    // check keeps the index inside both arrays.
    if (fsoIsLoadBusy(2) || g_boot.texturesRequested >= kOnMemoryTextureCount)
        return true;
    // The longest path, with "bg_common.tid", is 19 + 13 characters plus the terminator, 33 bytes,
    // so 64 leaves room.
    char path[64];
    std::snprintf(path, sizeof(path), "%s%s", kOnMemoryFolder, kOnMemoryNames[g_boot.texturesRequested]);
    g_boot.textures[g_boot.texturesRequested] = gptCreateTextureLoadTid(kArchiveGame, path, nullptr, 2, 0, 1);
    ++g_boot.texturesRequested;
    return true;
}

bool bootOnMemoryTexturesReady() { return g_boot.texturesRequested > kOnMemoryTextureCount - 1; }

// Gives null for an index out of range and also for a texture not yet requested. A pointer that is
// returned may belong to a texture still loading.
GptTexture* bootGetOnMemoryTexture(int i)
{
    return i >= 0 && i < kOnMemoryTextureCount ? g_boot.textures[i] : nullptr;
}

void bootCreateSystemTasks()
{
    digitTextInit();
    fadeTaskStart();
    texBgTaskStart();
    // The record sits in g_boot rather than on the stack, so the address given to msgWindowStart
    // stays valid after this function returns.
    g_boot.messageLink = {};
    g_boot.messageLink.ready = 1;
    msgWindowStart(&g_boot.messageLink);
    chrInitPlayer();
    chrInitSupports();
    overlayColoursFromParams();
}

int bootStepRun()
{
    std::int32_t next = g_boot.step;
    switch (g_boot.step) {
    case 0:
        bootResetAll();
        next = 1;
        break;
    // Both waits share this code, since each leads to the step after it: 1 to 2 and 5 to 6.
    case 1:
    case 5:
        if (!fsoIsLoadBusy(2))
            next = g_boot.step + 1;
        break;
    case 2:
        bootLoadOnMemoryTexture();
        // Tested in the same call as the request, so the step ends with the fourth request and not
        // a frame later.
        if (bootOnMemoryTexturesReady())
            next = 3;
        break;
    case 3:
        next = 4;
        break;
    case 4:
        bootCreateSystemTasks();
        next = 5;
        break;
    case 6:
        // The load runs on the save service's worker; the main thread only
        // polls it, and a load that never answers ends the step in time.
        if (sysDataBootStep(g_boot.frame))
            next = kBootStepDone;
        break;
    // Reached at kBootStepDone, which has no case of its own. Step and frame are left alone, so
    // further calls keep returning 0.
    default:
        return 0;
    }
    // A change of step restarts the frame count, so sysDataBootStep sees 0 on its first call, then
    // 1, 2 and so on, and can limit its wait by it.
    if (next != g_boot.step) {
        g_boot.step = next;
        g_boot.frame = 0;
    } else {
        ++g_boot.frame;
    }
    return 1;
}

std::int32_t bootGetStep() { return g_boot.step; }

void bootStepsReset()
{
    // The textures are released before the state is overwritten, since g_boot holds the pointers
    // needed to release them.
    for (GptTexture*& texture : g_boot.textures) {
        if (texture != nullptr)
            gptReleaseTexture(texture);
        texture = nullptr;
    }
    g_boot = BootState{};
}
