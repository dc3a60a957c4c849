/*
 * Holds one flag in memory: the setter writes it, the query reads it, resetSeams makes it false
 * again.
 */
#include "GameLayer/front/FrontSeams.h"

namespace frontseam {

namespace {
SeamState g_seams;
} // namespace

SeamState& seams() { return g_seams; }
void resetSeams() { g_seams = SeamState{}; }

void stcm2SetSuspendRequest(bool on) { g_seams.suspendRequest = on; }
bool stcm2IsSuspendRequested() { return g_seams.suspendRequest; }

} // namespace frontseam
