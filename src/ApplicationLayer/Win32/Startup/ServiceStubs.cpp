#include "ApplicationLayer/Win32/Startup/ServiceStubs.h"

void advInit() {}

void keyGuideInit() {}
void keyGuideHide() {}
void keyGuideTerm() {}

void memMemoryCard() {}
void memMemoryCardRelease() {}
