// Image tests: draw, read the pixels back, compare with an expected PNG.
//
// Expected images live in the source tree (tests/<folder>/images/<name>.png).
// Run the tests with VORLANTH_UPDATE_IMAGES=1 to write the images anew when a
// change of the drawing is intended; then look at them before committing.
// A mismatch leaves the actual image beside the build
// (build/.../test-images/<name>.actual.png) for inspection.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba; // top row first, 4 bytes a pixel

    Image() = default;
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4) {}
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
};

bool readPng(const std::filesystem::path& path, Image& out);
bool writePng(const std::filesystem::path& path, const Image& image);

// Opens the test program's window (hidden under the offscreen video driver)
// with an OpenGL context of the given size, once per process; false when the
// platform cannot make one.
bool openGlWindow(int width = 128, int height = 128);

// Reads a rectangle of the framebuffer bound for reading (x, y from OpenGL's
// bottom-left origin) into an image whose first row is the rectangle's top.
Image readFramebuffer(int x, int y, int width, int height);
// The same from the window's back buffer.
Image readBackBuffer(int width, int height);

// Every channel of every pixel within `tolerance` of the expected image
// tests/<folder>/images/<name>.png.
::testing::AssertionResult matchesExpectedImage(const Image& actual, const std::string& folder, const std::string& name,
                                                int tolerance = 2);

} // namespace testsupport
