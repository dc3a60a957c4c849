/*
 * Runs a single message box popup and a few helpers for a plain text window. Opening allocates the
 * work, stores it in g_box and loads a layout whose callback then drives the box: it hooks up the
 * text part, counts the timeout, watches for decide and steps the popup animation. Closing only
 * requests the animation; the work is freed when the layout reports its destruction. The result is
 * kept in g_lastResult, so it can still be read after the work is gone. The font window functions
 * share no state with the box and work on the caller's Wnd pointer.
 */
#include "GameLayer/system/SystemMessageBox.h"

#include <cstring>

#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/system/SystemSound.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Wnd.h"

namespace {

constexpr std::int32_t kLayoutPriority = -100002;

SystemMessageBoxWork* g_box = nullptr;
std::int32_t g_lastResult = 0;

// Saves the result before freeing the work, since systemMessageBoxResult reads g_lastResult and
// not the box. The box must not be used after this call.
void end(SystemMessageBoxWork* box, std::int32_t result)
{
    g_lastResult = result;
    if (box == g_box)
        g_box = nullptr;
    mgsMemFree(box);
}

std::int32_t textCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    // The text is taken from the work at each update message, so a line appended while the box is
    // open shows up without any further call. A hidden part is skipped.
    if (message == kTiMsgUpdated && g_box != nullptr && tiIsPartHidden(part) == 0)
        tiSetPartText(part, g_box->text, 0);
    return 0;
}

// Marks only the work as closed. systemMessageBoxResult goes on answering 0 until the layout is
// destroyed and end() runs.
void startClose(SystemMessageBoxWork* box)
{
    popupAnimRequestClose(&box->anim);
    box->result = 1;
}

} // namespace

void systemMessageBoxOpen(const char* text, std::int32_t timeout, bool decideCloses)
{
    if (g_box != nullptr)
        return;
    auto* box = static_cast<SystemMessageBoxWork*>(
        mgsMemAlloc(sizeof(SystemMessageBoxWork), 0, 0, "Root\\GameLayer\\halvane\\system\\SystemMessageBox"));
    if (box == nullptr)
        return;
    *box = SystemMessageBoxWork{};
    g_box = box;
    // Clears the result of the previous box, so a caller polling for this one does not take the
    // old 1 for its end.
    g_lastResult = 0;
    textCopyBounded(box->text, sizeof box->text, text);
    // Only the value -1000 means no timeout. Any other negative value starts the close on the
    // first frame on which the box is settled.
    if (timeout != kSystemMessageBoxNoTimeout) {
        box->hasTimeout = 1;
        box->timeout = timeout;
    }
    box->decideCloses = decideCloses ? 1 : 0;
    if (tilLoad(kArchiveGame, "/vorlanth/TI_GUI/systemwindow.CL3", kLayoutPriority, systemMessageBoxLayoutCallback,
                reinterpret_cast<std::intptr_t>(box)) == nullptr)
        end(box, 1);
}

std::int32_t systemMessageBoxResult() { return g_lastResult; }

void systemMessageBoxSetValue(bool decideCloses)
{
    if (g_box != nullptr)
        g_box->decideCloses = decideCloses ? 1 : 0;
}

void systemMessageBoxClose()
{
    // A request during an animation or while the layout opens or closes is dropped, not
    // remembered; the caller has to ask again.
    if (g_box == nullptr || popupAnimIsBusy(&g_box->anim) || g_box->layoutBusy != 0)
        return;
    startClose(g_box);
}

std::size_t systemMessageBoxAppend(const char* text, bool newLine)
{
    if (g_box == nullptr)
        return 0;
    if (text == nullptr)
        text = "";
    // Without newLine this replaces the old text from its start instead of adding to it.
    if (!newLine)
        return textCopyBounded(g_box->text, sizeof g_box->text, text);
    // The line break goes in whole or not at all, and the new line after it
    // as far as whole characters fit.
    std::size_t length = std::strlen(g_box->text);
    // The two characters of the break and the terminator must fit in 512 bytes. A length of 510 is
    // refused; 509 takes the break, reaches 511 and leaves room for the terminator alone, so none
    // of the new text goes in.
    if (length + 2 >= sizeof g_box->text)
        return length;
    length += textCopyBounded(g_box->text + length, sizeof g_box->text - length, "#n");
    return length + textCopyBounded(g_box->text + length, sizeof g_box->text - length, text);
}

SystemMessageBoxWork* systemMessageBoxGetWork() { return g_box; }

std::int32_t systemMessageBoxLayoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* box = reinterpret_cast<SystemMessageBoxWork*>(user);
    if (box == nullptr)
        return 0;
    switch (event) {
    case kTiEventBuilt:
        box->layout = layout;
        box->result = 0;
        tiSetPartCallback(tiFindLayoutPart(layout, "text"), textCallback);
        box->anim = PopupAnim{};
        break;
    case kTiEventAfterDraw: {
        const std::int32_t state = tiGetLayoutState(layout);
        box->layoutBusy = state == kTiLayoutOpening || state == kTiLayoutClosingState ? 1 : 0;
        // Input and countdown wait until both the popup animation and the layout are at rest, so
        // time spent opening does not count. A timeout of 2 is lowered on three settled frames, to
        // 1, 0 and -1, and the close starts on the fourth. A decide press is looked at first and
        // skips the countdown for that frame.
        if (!popupAnimIsBusy(&box->anim) && box->layoutBusy == 0) {
            if (box->decideCloses != 0 &&
                (VxPad_IsTriggered(VxPad_Get(0), vxPadDecideMask) != 0 || mouseStateGet().clicked[0] != 0)) {
                startClose(box);
                systemSoundPlay(1);
            } else if (box->hasTimeout != 0) {
                // The count shows at 0 for one full frame, then at -1, then the close starts.
                if (box->timeout < 0)
                    startClose(box);
                else
                    --box->timeout;
            }
        }
        // Runs after the checks above, so a close requested in this frame gets its first step in
        // the same frame.
        popupAnimStep(&box->anim, layout);
        break;
    }
    case kTiEventDestroyed:
        box->closed = 1;
        // Frees the work that user points to, so nothing below may touch box.
        end(box, 1);
        break;
    default: break;
    }
    return 0;
}

// ---- the plain text window ----------------------------------------------------------------------------

void fontWindowCreate(Wnd** window, float x, float y, const char* text, float glyphWidth, float glyphHeight)
{
    if (window == nullptr)
        return;
    // The defaults come first, and only the name, style and position are replaced. *window is
    // overwritten in either case, with null when no window could be made.
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "font_window";
    desc.style = 0x60;
    desc.x = x;
    desc.y = y;
    Wnd* created = wndCreate(&desc);
    if (created != nullptr) {
        wndSetTextColor(created, 29);
        wndSetLetterSpeed(created, 0);
        wndSetShadow(created, false);
        wndSetFont(created, 0, glyphWidth, glyphHeight);
        wndSetText(created, text);
    }
    *window = created;
}

void fontWindowClose(Wnd** window)
{
    // The caller's pointer takes the value wndClose returns, so the old handle is not kept.
    if (window != nullptr && *window != nullptr)
        *window = wndClose(*window);
}

void fontWindowSetColor(Wnd* window, std::int32_t colorIndex)
{
    if (window == nullptr)
        return;
    wndSetTextColor(window, colorIndex);
    wndRefresh(window);
}

void fontWindowSetPos(Wnd* window, float x, float y)
{
    float currentX = 0.0f;
    float currentY = 0.0f;
    // A window whose position cannot be read is left alone. Otherwise the move is made in two
    // steps, first x at the old height and then y, with one refresh at the end.
    if (!wndGetPos(window, &currentX, &currentY))
        return;
    wndSetPos(window, x, currentY, false);
    wndSetPos(window, x, y, false);
    wndRefresh(window);
}

void fontWindowSetText(Wnd* window, const char* text)
{
    if (window == nullptr)
        return;
    wndSetText(window, text);
    wndRefresh(window);
}
