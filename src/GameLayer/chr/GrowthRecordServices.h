// The town growth counters as the game records (the save) see them. This is
// the records' default answer for growth.
#pragma once

#include "GameLayer/system/RecordServices.h"

GrowthServices& growthStateServices();
