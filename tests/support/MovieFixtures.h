// Movie clips for the movie tests, written at test time by the platform's
// clip writer (libavcodec's WMV and WMA encoders in an ASF file). Links
// vl_platform.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/MovieClipWriter.h"
#include "support/TestSupport.h"

namespace testsupport {

// The clip's bytes; empty (and a test failure) when it cannot be written.
inline std::vector<std::uint8_t> movieClipBytes(const platform::MovieClipPlan& plan)
{
    TempDir folder;
    const std::filesystem::path path = folder.path() / "clip.asf";
    std::string error;
    if (!platform::writeMovieClip(path.string(), plan, &error)) {
        ADD_FAILURE() << "movie clip not written: " << error;
        return {};
    }
    return readFile(path);
}

// The clip as a broadcast stream: its file properties say "broadcast" and
// hold no play duration (play duration at +40 of the object's data, flags
// at +64; the data follows the 24-byte object header).
inline std::vector<std::uint8_t> withoutDuration(std::vector<std::uint8_t> clip)
{
    static const std::uint8_t kFileProperties[16] = {0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                                     0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
    for (std::size_t at = 30; at + 24 + 68 <= clip.size(); ++at) {
        if (std::equal(kFileProperties, kFileProperties + 16, clip.begin() + static_cast<std::ptrdiff_t>(at))) {
            std::fill_n(clip.begin() + static_cast<std::ptrdiff_t>(at + 24 + 40), 8, std::uint8_t{0});
            clip[at + 24 + 64] |= 1;
            return clip;
        }
    }
    ADD_FAILURE() << "no file properties in the clip";
    return clip;
}

// A moving test picture: bars of colour shifted by the frame number, with a
// 440 Hz tone, 2 seconds at 15 frames per second.
inline platform::MovieClipPlan toneClip(int width = 160, int height = 120)
{
    platform::MovieClipPlan plan;
    plan.width = width;
    plan.height = height;
    plan.paint = [width, height](int frame, std::uint8_t* rgba) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* at = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
                const int bar = ((x + frame * 4) / 20) % 4;
                at[0] = bar & 1 ? 230 : 20;
                at[1] = bar & 2 ? 230 : 20;
                at[2] = static_cast<std::uint8_t>(y * 255 / height);
                at[3] = 255;
            }
        }
    };
    return plan;
}

// Red in the top half, blue in the bottom half, every frame; with the tone.
inline platform::MovieClipPlan redBlueClip(int width = 160, int height = 120)
{
    platform::MovieClipPlan plan;
    plan.width = width;
    plan.height = height;
    plan.frames = 8;
    plan.paint = [width, height](int, std::uint8_t* rgba) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t* at = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
                const bool top = y < height / 2;
                at[0] = top ? 255 : 0;
                at[1] = 0;
                at[2] = top ? 0 : 255;
                at[3] = 255;
            }
        }
    };
    return plan;
}

} // namespace testsupport
