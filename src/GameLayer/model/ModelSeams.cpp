/*
 * Keeps one SeamState in memory and answers every query from it, so a value set through seams() or
 * a setter is what the getters return until resetSeams puts the defaults back.
 */
#include "GameLayer/model/ModelSeams.h"

namespace modelseam {

namespace {
SeamState g_state;
}

SeamState& seams() { return g_state; }
// Assigns in place, so references from seams() and pointers from mapCamGetMatrix stay valid.
void resetSeams() { g_state = SeamState{}; }

// Direction 3 tests bit value 8; a direction outside 0..7 reads false.
bool dunTestDirMark(int d) { return d >= 0 && d < 8 && (g_state.dirMarks & (1u << d)) != 0; }

void dunSetDirMark(int d)
{
    if (d >= 0 && d < 8)
        g_state.dirMarks = static_cast<std::uint8_t>(g_state.dirMarks | (1u << d));
}

void dunClearDirMarks() { g_state.dirMarks = 0; }
void dunBossRecordSetChrId(int chrId) { g_state.bossChrId = chrId; }
const float* mapCamGetMatrix() { return g_state.cameraMatrix; }

int supGetInParty(int slot) { return slot >= 0 && slot < 6 ? g_state.supportInParty[slot] : 0; }
int supGetPartKind(int slot) { return slot >= 0 && slot < 6 ? g_state.supportPartKind[slot] : 0; }
int supGetComposition(int slot) { return slot >= 0 && slot < 6 ? g_state.supportComposition[slot] : 0; }
int ghostGetComposition() { return g_state.ghostComposition; }
int ghostGetPartKind() { return g_state.ghostPartKind; }

float chrGetMotionSpeed(const CHR_BASE*, int) { return g_state.motionSpeed; }

} // namespace modelseam
