// Stand-ins for the dungeon and character services that the model objects,
// the avatars and the placement helpers call and whose own subsystem is not
// in the program yet: the floor's eight direction marks, the dungeon's
// great-boss record, the support characters' party, part-kind and
// composition words, and a character's motion speed. Each keeps its state in
// memory (seams(), which tests set) and is replaced by the real service when
// the dungeon builds it; the names are the services' own, inside this
// namespace so that they never clash.
#pragma once

#include <cstddef>
#include <cstdint>

class CHR_BASE;

namespace modelseam {

struct SeamState {
    // The current floor's direction marks, bit d for direction d.
    std::uint8_t dirMarks = 0;
    // The character id the dungeon's boss record was given (0: none).
    int bossChrId = 0;
    // The dungeon map camera's rotation matrix (4 x 4, row-major).
    float cameraMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Per support slot 0..5: in the party, carries weapon parts (1), the
    // composition id of its model.
    int supportInParty[6] = {};
    int supportPartKind[6] = {};
    int supportComposition[6] = {};
    // The ghost's composition id and part kind.
    int ghostComposition = 0;
    int ghostPartKind = 0;
    // Every character's motion speed.
    float motionSpeed = 1.0f;
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

bool dunTestDirMark(int d);
void dunSetDirMark(int d);
void dunClearDirMarks();
void dunBossRecordSetChrId(int chrId);
const float* mapCamGetMatrix();
// Support slot 0..5 (other slots: 0).
int supGetInParty(int slot);
int supGetPartKind(int slot);
int supGetComposition(int slot);
int ghostGetComposition();
int ghostGetPartKind();
float chrGetMotionSpeed(const CHR_BASE* chr, int motion);

} // namespace modelseam
