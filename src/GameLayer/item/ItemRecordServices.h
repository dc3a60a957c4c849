// The item containers, the support-character stocks and the money as the
// game records (the save) see them: boxes as arrays of stored 164-byte
// images with their counts. This is the records' default answer for items.
#pragma once

#include "GameLayer/system/RecordServices.h"

ItemServices& itemBoxServices();
