/*
 * Sets up the frame of the pack facilities and drives the switch to the card pack screen and back.
 * The chain keeps no state of its own: its position is the frame's step number less `first`, and
 * it waits on the frame's fades, which ShopFrameUpdate completes. Titles and backgrounds change
 * only while the screen is covered.
 */
#include "GameLayer/cards/facility/PackScreenChain.h"

#include "GameLayer/cards/VxCardPackOpen.h"
#include "GameLayer/cards/facility/ShopFrame.h"
#include "GameLayer/system/database/DataBasePaths.h"
#include "SystemLayer/window/WndGraphics.h"

namespace {
constexpr std::int32_t kFacilityArchive = 2;
} // namespace

void vxSetFacilityBackground(ShopFrame* frame, bool facility)
{
    // The old background goes first, so when no path is found the frame is left without one.
    char path[64] = {};
    ShopFrameReleaseBackground(frame);
    if (facility ? dbPathGetEventBgDefault(path, sizeof path) : dbPathGetDefaultBg(path, sizeof path))
        ShopFrameSetBackground(frame, path);
}

void vxSetUpPackFacilityFrame(ShopFrame* frame, const char* keeper, const char* sheetPath, GptTexture** sheet,
                              GptTexture** openSheet, bool moneyCounter, bool stoneCounter)
{
    // Must come first, because it resets the whole frame and would wipe anything set earlier.
    ShopFrameInit(frame);
    vxSetFacilityBackground(frame, true);
    if (keeper != nullptr)
        ShopFrameSetShopkeeper(frame, keeper);
    ShopFrameSetShopkeeperPos(frame, 480, 0);
    ShopFrameSetShopkeeperShown(frame, true);
    *sheet = wndGraphics().loadTexture(kFacilityArchive, sheetPath);
    *openSheet = wndGraphics().loadTexture(kFacilityArchive, "/Shop/card_open00.tid");
    ShopFrameOpenTalkName(frame);
    ShopFrameOpenTalkMessage(frame);
    ShopFrameSetTitlePlate(frame, 0, 0, 0, 384, 64, *sheet);
    ShopFrameSetTitlePlate(frame, 1, 0, 0, 384, 64, *openSheet);
    ShopFrameShowCounters(frame, moneyCounter, stoneCounter);
}

bool vxPackScreenChain(ShopFrame* frame, VxCardPackOpen* packs, std::int32_t first)
{
    // With `first` 100, step number 104 is step 4 here. The caller must keep first to first + 8
    // free for the chain.
    const std::int32_t step = ShopFrameGetStepNo(frame) - first;
    auto next = [&] { ShopFrameSetStepNo(frame, first + step + 1, 0); };
    switch (step) {
    case 0:
    case 5:
        VxShopStartFade(frame, true);
        next();
        return false;
    case 1:
    case 6:
        if (ShopFrameFadeBusy(frame))
            return false;
        // Step 1 brings plate 1 and the default background, step 6 plate 0 and the facility's.
        ShopFrameSelectTitlePlate(frame, step == 1 ? 1 : 0);
        vxSetFacilityBackground(frame, step == 6);
        next();
        return false;
    case 2:
    case 7:
        VxShopStartFade(frame, false);
        next();
        return false;
    case 3:
        if (ShopFrameFadeBusy(frame))
            return false;
        packs->Open();
        next();
        return false;
    case 4:
        // Its pictures first; then it runs until it has finished, and the cover comes.
        if (packs->mode == 0 && !packs->IsReady())
            return false;
        if (packs->Update() == 1)
            ShopFrameSetStepNo(frame, first + 5, 0);
        return false;
    case 8:
        // The step number stays here, so the caller has to move on once this is true.
        return !ShopFrameFadeBusy(frame);
    default:
        return false;
    }
}
