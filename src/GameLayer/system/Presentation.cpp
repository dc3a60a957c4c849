#include "GameLayer/system/Presentation.h"

namespace {

PresentationPort silentPort;
PresentationPort* installedPort = &silentPort;

} // namespace

PresentationPort& presentation()
{
    return *installedPort;
}

PresentationPort* presentationInstall(PresentationPort* port)
{
    PresentationPort* previous = installedPort == &silentPort ? nullptr : installedPort;
    installedPort = port ? port : &silentPort;
    return previous;
}
