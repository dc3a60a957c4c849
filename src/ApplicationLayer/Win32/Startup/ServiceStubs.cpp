/*
 * Gives advInit an empty body, so gameCoreSetup's call changes nothing.
 */
#include "ApplicationLayer/Win32/Startup/ServiceStubs.h"

void advInit() {}
