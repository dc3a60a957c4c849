/*
 * Starts and stops the store client together with the achievement records and keeps one flag for
 * whether they are up. The client starts before the records, which register their callbacks with
 * it, and stops after them.
 */
#include "ApplicationLayer/Win32/Store/StoreClient.h"

#include "ApplicationLayer/Win32/Store/Achievements.h"
#include "Platform/MessageBox.h"
#include "Platform/StoreClient.h"

namespace {

bool initialized = false;

void reportStartFailure()
{
    platform::MessageBoxRequest request;
    request.caption = "Steam Error";
    request.text = "Unable to initialize steam libraries";
    request.buttons = platform::MessageBoxButtons::Ok;
    platform::showMessageBox(request);
}

} // namespace

bool St_Init()
{
    if (initialized)
        return true;
    if (!platform::storeStart()) {
        reportStartFailure();
        return false;
    }
    // The client is already running here, so it is stopped again. initialized stays false, and a
    // later call tries the whole start anew.
    if (!achievementsCreate()) {
        platform::storeShutdown();
        return false;
    }
    initialized = true;
    return true;
}

void St_Shutdown()
{
    // The unlock thread uses the records and the client: it goes first.
    trophyDestroy();
    achievementsDestroy();
    platform::storeShutdown();
    initialized = false;
}

void St_RunCallbacks()
{
    platform::storeRunCallbacks();
}

bool St_IsInitialized()
{
    return initialized;
}
