// The town's parts: 69 the town entry save and 80 the town.
#pragma once

// Registers both with the part shift.
void townRegisterParts();
