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

// A plain camera for pictures and runs: per zoom a view from behind and
// above, further, steeper and narrower at the higher zooms; near 0.1, far 100.
inline std::vector<CameraEntryPlan> plainCameraEntries()
{
    std::vector<CameraEntryPlan> entries(12);
    for (int zoom = 0; zoom < 4; ++zoom)
        for (int sub = 0; sub < 3; ++sub) {
            CameraEntryPlan& e = entries[static_cast<std::size_t>(zoom * 3 + sub)];
            e.distance = 9.0f + 3.0f * static_cast<float>(zoom);
            e.pitchDegrees = 30.0f + 10.0f * static_cast<float>(zoom);
            e.lookOffset = {0.0f, 0.5f, 0.0f};
            e.fovDegrees = 50.0f - 5.0f * static_cast<float>(zoom);
        }
    entries[0].nearPlane = 0.1f;
    entries[0].farPlane = 100.0f;
    return entries;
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
