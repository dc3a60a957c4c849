// Stand-in for the player profile's accessors until the card battle's
// profile record in the system save lands: the name and the value live in
// memory only. Deleted by the change that builds the real accessors.
#include "GameLayer/system/database/DataBaseCards.h"

namespace {
struct ProfileStandIn {
    char name[20] = "Player";
    std::int32_t value = 0;
};
ProfileStandIn g_profile;
} // namespace

void dbProfileClearName() { g_profile.name[0] = '\0'; }
void dbProfileSetValue(std::int32_t value) { g_profile.value = value; }
std::int32_t dbProfileGetValue() { return g_profile.value; }
const char* dbProfileGetName() { return g_profile.name; }
