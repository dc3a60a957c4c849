// Small KV effect packages for tests that play effects from an archive.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// A CL3 package of one KV record that ends with its timeline in its first
// update: an effect that starts, plays one frame and stops.
std::vector<std::uint8_t> blinkEffectPackage();

// The scratch success screen's transformation ("CardTransform"): the
// object "Card" standing at the origin with its flip progress (the texture
// offset's u) at `progress`, running until the screen is left.
std::vector<std::uint8_t> cardTransformPackage(float progress);

} // namespace testsupport
