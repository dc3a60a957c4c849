// The framework group of the game records as the program answers it: the 2D
// content runtime's language switch (its voice cues) and the part shift.
// Start-up installs it (installFrameworkServices); the records fall back to
// their stand-in without it.
#pragma once

#include "GameLayer/system/RecordServices.h"

FrameworkServices& gameFrameworkServices();
