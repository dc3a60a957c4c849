/*
 * Selects the port that receives presentation calls: the installed one if there is one, else the
 * standing one, which is never null because null is replaced by the silent port.
 */
#include "GameLayer/system/Presentation.h"

namespace {

PresentationPort silentPort;
PresentationPort* standingPort = &silentPort;
PresentationPort* installedPort = nullptr;

} // namespace

PresentationPort& presentation()
{
    return installedPort != nullptr ? *installedPort : *standingPort;
}

PresentationPort* presentationInstall(PresentationPort* port)
{
    PresentationPort* previous = installedPort;
    installedPort = port;
    return previous;
}

void presentationSetStanding(PresentationPort* port)
{
    standingPort = port != nullptr ? port : &silentPort;
}
