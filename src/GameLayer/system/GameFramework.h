// The framework group of the game records as the program answers it: the 2D
// content runtime's language switch (its voice cues) and the part shift. It
// is the group's default answer (frameworkServices()).
#pragma once

#include "GameLayer/system/RecordServices.h"

FrameworkServices& gameFrameworkServices();
