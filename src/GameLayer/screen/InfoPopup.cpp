/*
 * Carries a small popup from opening to freeing its work. The open call allocates the work, keeps
 * the opener's link in it and hands it to the layout as callback data. From then on the event
 * handler owns it: a cancel starts the closing animation, and the destroyed event that follows
 * tells the link and frees the work.
 */
#include "GameLayer/screen/InfoPopup.h"

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/screen/Screen.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/system/SystemSound.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

TI_LOAD_HANDLE* infoPopupOpen(ScreenLink* link, const char* label, const char* layoutName,
                              std::int32_t (*callback)(TiLayout*, std::int32_t, void*, std::intptr_t, TiPart*))
{
    auto* work = static_cast<InfoPopupWork*>(screenEntryAllocate(link, sizeof(InfoPopupWork), label));
    if (work == nullptr)
        return nullptr;
    screenLinkHold(work->link, link);
    TI_LOAD_HANDLE* handle = screenLoadLayout(layoutName, kScreenPriorityInformation, callback, work);
    // On failure the work is already freed here, so the caller gets null and has nothing to clean
    // up.
    if (handle == nullptr)
        screenEntryFailed(link, work);
    return handle;
}

namespace {

// These popups tell their opener through the link alone (no onClose).
void close(InfoPopupWork* work)
{
    if (work->link != nullptr) {
        work->link->open = 0;
        work->link->done = 1;
    }
    // The free comes last because the link is reached through the work.
    mgsMemFree(work);
}

} // namespace

bool infoPopupEvent(TiLayout* layout, std::int32_t event, InfoPopupWork* work, const char* layoutName,
                    bool rightPressCloses)
{
    if (screenLayoutNeverBuilt(layout, event, layoutName)) {
        close(work);
        return true;
    }
    switch (event) {
    case kTiEventBuilt:
        work->anim = PopupAnim{};
        return false;
    case kTiEventBeforeDraw: {
        if (popupAnimIsBusy(&work->anim) || tiGetLayoutState(layout) != kTiLayoutOpen)
            return false;
        const bool cancel = VxPad_IsTriggered(VxPad_Get(0), vxPadCancelMask) != 0;
        if (cancel || (rightPressCloses && mouseStateGet().pressed[1] != 0)) {
            systemSoundPlay(3);
            popupAnimRequestClose(&work->anim);
            // Without this flag the destroyed event would leave the link and the work as they are.
            work->closing = 1;
        }
        return false;
    }
    case kTiEventAfterDraw:
        popupAnimStep(&work->anim, layout);
        return false;
    case kTiEventDestroyed:
        if (work->closing == 0)
            return false;
        // After this the work is gone, and the true answer tells the caller not to touch it.
        close(work);
        return true;
    default:
        return false;
    }
}
