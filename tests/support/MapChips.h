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
    Ism2TestModel m = texturedSquare(0.5f, {texture});
    const std::vector<Ism2TestVertex> square = m.vertices;
    m.vertices.clear();
    m.shapes[0].indices.clear();
    // Each face maps the square's (x, y) in -0.5..0.5 to a point and names its normal.
    using Face = std::array<float, 3> (*)(float x, float y, float height);
    struct Side {
        Face place;
        std::array<float, 3> normal;
    };
    const Side sides[] = {
        {[](float x, float y, float h) { return std::array<float, 3>{x, h, -y}; }, {0, 1, 0}},
        {[](float x, float y, float h) { return std::array<float, 3>{x, (y + 0.5f) * h, 0.5f}; }, {0, 0, 1}},
        {[](float x, float y, float h) { return std::array<float, 3>{-x, (y + 0.5f) * h, -0.5f}; }, {0, 0, -1}},
        {[](float x, float y, float h) { return std::array<float, 3>{0.5f, (y + 0.5f) * h, -x}; }, {1, 0, 0}},
        {[](float x, float y, float h) { return std::array<float, 3>{-0.5f, (y + 0.5f) * h, x}; }, {-1, 0, 0}},
    };
    for (const Side& side : sides) {
        const auto first = static_cast<std::uint16_t>(m.vertices.size());
        for (Ism2TestVertex v : square) {
            v.position = side.place(v.position[0], v.position[1], height);
            v.normal = side.normal;
            m.vertices.push_back(v);
        }
        for (std::uint16_t index : squareIndices(first))
            m.shapes[0].indices.push_back(index);
    }
    return writeIsm2Model(m);
}

} // namespace testsupport
