/*
 * Keeps the one shared menu request record; the setters just write fields for others to read,
 * except that state 3 also sets the map model kind.
 */
#include "GameLayer/dungeon/DunMenuRequest.h"

#include "GameLayer/dungeon/MapModel.h"

namespace {
DunMenuRequest request;
}

DunMenuRequest& dunMenuRequest()
{
    return request;
}

void dunMenuRequestClear()
{
    request = DunMenuRequest{};
}

void dunMenuSlideOut()
{
    request.hidden = 1;
    request.changed = 1;
}

void dunMenuSlideIn()
{
    request.hidden = 0;
    request.changed = 1;
}

void dunMenuRefresh()
{
    request.changed = 1;
}

void dunMenuSetState(int state)
{
    request.state = state;
    if (state == 3)
        mapMdlSetKind(1);
}
