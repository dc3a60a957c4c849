/*
 * Answers a message box request in the first way that applies: an installed handler, a line on
 * standard error when the video driver is headless, or an SDL dialog, which falls back to the same
 * line when it cannot open. The handler is shared between threads behind a mutex; the rest works
 * from the request alone.
 */
#include "Platform/MessageBox.h"

#include "Platform/WindowInternal.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

std::mutex g_handlerLock;
MessageBoxHandler g_handler;

// cancelIsDefault counts only together with OkCancel; a box with OK alone answers Ok.
MessageBoxResult defaultAnswer(const MessageBoxRequest& request)
{
    return request.buttons == MessageBoxButtons::OkCancel && request.cancelIsDefault ? MessageBoxResult::Cancel
                                                                                     : MessageBoxResult::Ok;
}

// A run without a display has nobody to answer; trying anyway would start
// helper programs or, under a virtual X server, wait for ever.
bool headless()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // Before video starts there is no current driver, so the one asked for by hint or environment
    // variable decides.
    if (driver == nullptr)
        driver = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

MessageBoxResult report(const MessageBoxRequest& request)
{
    std::fprintf(stderr, "vorlanth: %s: %s\n", request.caption.c_str(), request.text.c_str());
    return defaultAnswer(request);
}

} // namespace

MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard lock(g_handlerLock);
    MessageBoxHandler previous = std::move(g_handler);
    g_handler = std::move(handler);
    return previous;
}

MessageBoxResult showMessageBox(const MessageBoxRequest& request)
{
    {
        MessageBoxHandler handler;
        {
            std::lock_guard lock(g_handlerLock);
            // The handler is copied here and called outside the lock, so it may itself install
            // another handler or show a box without a deadlock.
            handler = g_handler;
        }
        if (handler)
            return handler(request);
    }
    if (headless())
        return report(request);

    enum { kOk = 1, kCancel = 2 };
    SDL_MessageBoxButtonData buttons[2] = {};
    int count = 1;
    buttons[0].buttonid = kOk;
    buttons[0].text = "OK";
    if (request.buttons == MessageBoxButtons::OkCancel) {
        buttons[1].buttonid = kCancel;
        buttons[1].text = "Cancel";
        count = 2;
        // Escape means Cancel, whichever button Return presses.
        buttons[1].flags = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        (request.cancelIsDefault ? buttons[1] : buttons[0]).flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
    } else {
        buttons[0].flags = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
    }

    SDL_MessageBoxData data{};
    switch (request.icon) {
    case MessageBoxIcon::Error: data.flags = SDL_MESSAGEBOX_ERROR; break;
    case MessageBoxIcon::Warning: data.flags = SDL_MESSAGEBOX_WARNING; break;
    // SDL has no question icon, so Question and None both show as information.
    default: data.flags = SDL_MESSAGEBOX_INFORMATION; break;
    }
    data.window = request.ownedByWindow ? internal::sdlWindow() : nullptr;
    data.title = request.caption.c_str();
    data.message = request.text.c_str();
    data.numbuttons = count;
    data.buttons = buttons;

    // Neither button has the id -1, which is also what SDL reports for a dialog closed without a
    // press.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0)
        return report(request);
    if (pressed == kOk)
        return MessageBoxResult::Ok;
    if (pressed == kCancel)
        return MessageBoxResult::Cancel;
    // Closed without a button: the escape answer.
    return request.buttons == MessageBoxButtons::OkCancel ? MessageBoxResult::Cancel : MessageBoxResult::Ok;
}

} // namespace platform
