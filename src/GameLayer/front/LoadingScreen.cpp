/*
 * Opens, runs and closes the single loading screen that g_screen points to. mainLoading allocates
 * the work, blacks out the screen and passes the work to the layout callback, which then drives
 * the fade-in and the popup animation. mainLoadingClose only requests the close; the work is freed
 * when the layout is destroyed.
 */
#include "GameLayer/front/LoadingScreen.h"

#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/system/ScreenLink.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Fade.h"

namespace {

constexpr std::int32_t kLoadingScreenLayoutPriority = -5050;

LoadingScreenWork* g_screen = nullptr;

// The close: link, HUD, work. A layout that never loaded closes the same way
// at once, so the dungeon is not left waiting on it.
void close(LoadingScreenWork* work)
{
    // Screens opened through mainLoadingOpen have no link.
    if (work->link != nullptr) {
        work->link->open = 0;
        work->link->done = 1;
    }
    if (work->showCockpit != 0)
        dunMenuSlideOut();
    // Cleared before the work is freed, so that mainLoadingClose and mainLoadingGetWork cannot
    // reach freed memory.
    if (g_screen == work)
        g_screen = nullptr;
    mgsMemFree(work);
}

} // namespace

bool mainLoading(ScreenLink* link, std::int32_t value1, std::int32_t value2, bool showCockpit)
{
    // Tested before anything is changed, so a refusal touches neither the fade nor the HUD.
    if (!screenLinkAccepts(link) || g_screen != nullptr)
        return false;
    auto* work = static_cast<LoadingScreenWork*>(
        mgsMemAlloc(sizeof(LoadingScreenWork), 0, 0, "Root\\GameLayer\\front\\LoadingScreen"));
    if (work == nullptr)
        return false;
    *work = LoadingScreenWork{};
    screenLinkHold(work->link, link);
    screenLinkOpened(link);
    fadeOutScreen(0, 0.0f, 0.0f, 0.0f);
    work->value1 = value1;
    work->value2 = value2;
    work->showCockpit = showCockpit ? 1 : 0;
    if (showCockpit)
        dunMenuSlideIn();
    g_screen = work;
    if (tilLoad(kArchiveGame, kLoadingLayoutPath, kLoadingScreenLayoutPriority, mainLoadingLayoutCallback,
                reinterpret_cast<std::intptr_t>(work)) == nullptr) {
        // Frees the work and, if the cockpit was slid in above, slides it out again.
        close(work);
        return false;
    }
    return true;
}

bool mainLoadingOpen(std::int32_t value1, std::int32_t value2) { return mainLoading(nullptr, value1, value2, true); }

bool mainLoadingIsOpen() { return g_screen != nullptr; }

void mainLoadingClose()
{
    if (g_screen != nullptr)
        popupAnimRequestClose(&g_screen->anim);
}

LoadingScreenWork* mainLoadingGetWork() { return g_screen; }

std::int32_t mainLoadingLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<LoadingScreenWork*>(user);
    if (work == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        work->ready = 1;
        if (work->link != nullptr) {
            work->link->open = 1;
            work->link->ready = 0;
        }
        work->anim = PopupAnim{};
        break;
    case kTiEventAfterDraw:
        // Waiting for the first draw keeps the screen black while the layout is still loading;
        // fadedIn makes the fade start only once.
        if (work->fadedIn == 0) {
            fadeInScreen(5, 0.0f, 0.0f, 0.0f);
            work->fadedIn = 1;
        }
        popupAnimStep(&work->anim, layout);
        break;
    case kTiEventDestroyed:
        // The work no longer exists after this call, so nothing may use it below.
        close(work);
        break;
    default:
        break;
    }
    return 0;
}
