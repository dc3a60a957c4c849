// Stand-ins for the dungeon services that the model objects and the
// placement helpers call and whose own subsystem is not in the program yet:
// the floor's eight direction marks, the dungeon's great-boss record and the
// floor map model. Each keeps its state in memory (seams(), which tests set)
// and is replaced by the real service when the dungeon builds it; the names
// are the services' own, inside this namespace so that they never clash.
#pragma once

#include <cstdint>

namespace modelseam {

struct SeamState {
    // The current floor's direction marks, bit d for direction d.
    std::uint8_t dirMarks = 0;
    // The character id the dungeon's boss record was given (0: none).
    int bossChrId = 0;
    // Whether the floor's map model has both of its parts.
    bool floorModelLoaded = false;
    // The dungeon map camera's rotation matrix (4 x 4, row-major).
    float cameraMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Blob shadows added this frame, and the last one.
    int shadows = 0;
    float lastShadow[5] = {};
};

SeamState& seams();
// Back to the state at program start.
void resetSeams();

bool dunTestDirMark(int d);
void dunSetDirMark(int d);
void dunClearDirMarks();
void dunBossRecordSetChrId(int chrId);
bool mapModelLoaded();
const float* mapCamGetMatrix();
void mapAddBlobShadow(float x, float y, float z, float sizeX, float sizeZ, int kind);

} // namespace modelseam
