// The card layer's facility parts and screens that the part shift enters.
#pragma once

// Registers their entries with the part shift (the boot's part table).
void vxRegisterFacilityParts();
