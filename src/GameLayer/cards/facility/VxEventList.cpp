/*
 * Forwards both calls unchanged to the world database and keeps no state here.
 */
#include "GameLayer/cards/facility/VxEventList.h"

#include "GameLayer/system/database/DataBaseWorld.h"

void VxRebuildEventList() { dbCreateEventList(); }
void VxClearEventPlaces() { dbClearEventPlaces(); }
