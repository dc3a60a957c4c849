// The player character, the skill table, the character tables and the
// characters in battle as the game records (the progress record, the run
// state, the save and the achievement triggers) see them. These are the
// records' default answers for players and battle facts.
#pragma once

#include "GameLayer/system/RecordServices.h"

PlayerServices& characterPlayerServices();
BattleFacts& characterBattleFacts();
