// Small KV effect packages for tests that play effects from an archive.
#pragma once

#include <cstdint>
#include <vector>

namespace testsupport {

// A CL3 package of one KV record that ends with its timeline in its first
// update: an effect that starts, plays one frame and stops.
std::vector<std::uint8_t> blinkEffectPackage();

} // namespace testsupport
