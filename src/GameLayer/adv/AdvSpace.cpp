/*
 * Creates the event scenes' frameless windows and switches the renderer's screen space for draw
 * tasks. Ending the double space sets the default space, whatever was set before, so begin and end
 * pairs do not nest.
 */
#include "GameLayer/adv/AdvSpace.h"

#include "SystemLayer/graphics/Gpt.h"

namespace {

bool advNoAnimation(Wnd*, std::int32_t phase) { return phase == 0 || phase == 1; }

} // namespace

Wnd* advCreatePlainWindow(const char* name, float x, float y, float w, float h, WndProc proc, bool doubleSpace,
                          std::uint32_t style)
{
    WndDesc desc;
    wndDescInit(&desc);
    if (doubleSpace)
        advDoubleWindow(&desc);
    desc.name = name;
    desc.style = style;
    desc.frameKind = 0;
    desc.x = x;
    desc.y = y;
    desc.w = w;
    desc.h = h;
    desc.proc = proc;
    desc.anim = advNoAnimation;
    return wndCreate(&desc);
}

void advBeginDoubleSpace() { gptSetDoubleScreenSpace(); }
void advEndDoubleSpace() { gptSetDefaultScreenSpace(); }
