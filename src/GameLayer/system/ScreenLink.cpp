/*
 * Cuts the tie between an opener and its open screen, clearing the screen's pointer through the
 * stored release function before the link's own fields are reset.
 */
#include "GameLayer/system/ScreenLink.h"

#include "SystemLayer/core/Diagnostics.h"

bool screenLinkDetach(ScreenLink* link)
{
    if (link == nullptr || link->open == 0)
        return false;
    const bool held = link->holder != nullptr && link->release != nullptr;
    if (held)
        link->release(link->holder);
    else
        diagPrint("screen link: an open screen keeps its link out of reach; it cannot be detached\n");
    link->onClose = nullptr;
    link->open = 0;
    link->done = 1;
    link->holder = nullptr;
    link->release = nullptr;
    return held;
}
