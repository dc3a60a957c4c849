// Chips of the chip-built map model as ISM2 models in one texture: a square
// laid flat or standing, and a block of a cell's size. The chips are drawn
// once per placement, by their vertices alone. The model tests and the
// sample data use them.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/Ism2ModelWriter.h"

namespace testsupport {

// A square of the half side, laid flat facing up or standing facing +z,
// scaled in y and lifted.
inline std::vector<std::uint8_t> mapChip(float half, bool flat, float lift, float scaleY, const char* texture)
{
    Ism2TestModel m = texturedSquare(half, {texture});
    for (Ism2TestVertex& v : m.vertices) {
        const float x = v.position[0], y = v.position[1] * scaleY;
        v.position = flat ? std::array<float, 3>{x, lift, -y} : std::array<float, 3>{x, y + lift, 0};
        if (flat)
            v.normal = {0, 1, 0};
    }
    return writeIsm2Model(m);
}

// A block filling the cell (1 x 1) from the ground up to the height: its top
// and four sides, each facing out.
inline std::vector<std::uint8_t> mapChipBlock(float height, const char* texture)
{
    return writeIsm2Model(texturedBox(0.5f, 0.5f, 0.0f, height, {texture}));
}

} // namespace testsupport
