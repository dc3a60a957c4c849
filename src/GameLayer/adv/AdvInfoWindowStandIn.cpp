// Stand-in for the event scenes' text window until the event info windows
// are built: a plain centred window of the window system with the text, in
// the skin frame the real one uses, without its own draw handler.
#include "GameLayer/adv/AdvInfoWindow.h"

#include "SystemLayer/window/Wnd.h"

namespace {
constexpr float kCentreX = 960.0f, kCentreY = 540.0f;
constexpr std::int32_t kFrameKind = 4;
constexpr std::int32_t kTextColour = 18;
} // namespace

Wnd* advCreateTextWindow(const char* text, float width, float height)
{
    WndDesc desc;
    wndDescInit(&desc);
    desc.name = "AdvWndInfo";
    desc.style = kWndStyleCentreX | kWndStyleCentreY | (width <= 0.0f ? kWndStyleAutoWidth : 0u) |
                 (height <= 0.0f ? kWndStyleAutoHeight : 0u);
    desc.frameKind = kFrameKind;
    desc.x = kCentreX;
    desc.y = kCentreY;
    Wnd* window = wndCreate(&desc);
    if (window == nullptr)
        return nullptr;
    wndSetFontHeight(window, 0, 60.0f);
    wndSetSpacing(window, 0.0f, 4.0f);
    wndSetTextColor(window, kTextColour);
    wndKerningOn(window);
    if (width > 0.0f || height > 0.0f)
        wndSetSize(window, width, height);
    wndSetText(window, text);
    wndSetTextPos(window, 0.0f, 3.0f);
    wndRefresh(window);
    return window;
}
