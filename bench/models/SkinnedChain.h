// The benchmarks' skinned model: one chain of 129 joints under a square on
// the first joint (130 nodes), and an animation turning every joint with a
// Bézier rotation and a linear translation over 60 frames.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "support/Ism2ModelWriter.h"

namespace benchmodels {

inline constexpr int kChainNodes = 130;

inline std::vector<std::uint8_t> chainModel()
{
    testsupport::Ism2TestModel m;
    m.skinned = true;
    m.vertices = testsupport::squareVertices();
    m.shapes = {{1, 200, testsupport::squareIndices()}};
    m.materials = {{200, -1, {}}};
    const std::array<float, 16> identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int n = 0; n < kChainNodes - 1; ++n) {
        m.nodes.push_back({"joint" + std::to_string(n), n - 1, n, true, {0, 0.1f, 0}});
        m.inverseBind.push_back(identity);
    }
    m.nodes.push_back({"mesh", -1, -1});
    m.meshNode = "mesh";
    return testsupport::writeIsm2Model(m);
}

inline std::vector<std::uint8_t> waveAnimation()
{
    testsupport::Ism2TestAnimation a;
    a.end = 60;
    for (int n = 0; n < kChainNodes - 1; ++n)
        a.groups.push_back({"joint" + std::to_string(n),
                            {{2, 4, 1, {{0, 0, 4, 8, 10}, {30, 10, 8, 4, 0}, {60, 0, 0, 0, 0}}},
                             {1, 2, 1, {{0, 0, 5, 0, 0}, {60, 5, 5, 0, 0}}}}});
    return testsupport::writeIsm2Animation(a);
}

} // namespace benchmodels
