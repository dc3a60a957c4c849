// The map camera's data written from named fields: the dungeon settings
// record (1280 bytes) with its twelve camera entries of 13 floats from byte
// 656, and the post-effect table (44-byte records, the first 32 bytes unread).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

struct CameraEntryPlan {
    float distance = 0.0f;
    float pitchDegrees = 0.0f;
    std::array<float, 3> positionOffset{};
    std::array<float, 3> lookOffset{};
    float fovDegrees = 0.0f;
    float nearPlane = 0.0f;
    float farPlane = 0.0f;
};

// Entry i = zoom * 3 + sub-mode; missing entries are zero.
inline std::vector<std::uint8_t> dungeonSettingsWithCamera(const std::vector<CameraEntryPlan>& entries)
{
    ByteWriter out;
    out.zeros(656);
    for (std::size_t i = 0; i < 12; ++i) {
        const CameraEntryPlan e = i < entries.size() ? entries[i] : CameraEntryPlan{};
        out.f32(e.distance).f32(e.pitchDegrees).f32(0).f32(0);
        for (float v : e.positionOffset)
            out.f32(v);
        for (float v : e.lookOffset)
            out.f32(v);
        out.f32(e.fovDegrees).f32(e.nearPlane).f32(e.farPlane);
    }
    return out.bytes();
}

struct PostFxPlan {
    std::int32_t number = 0;
    float exposure = 0.0f;
    float threshold = 0.0f;
};

inline std::vector<std::uint8_t> postFxTable(const std::vector<PostFxPlan>& records)
{
    ByteWriter out;
    for (const PostFxPlan& r : records)
        out.zeros(32).s32(r.number).f32(r.exposure).f32(r.threshold);
    return out.bytes();
}

} // namespace testsupport
