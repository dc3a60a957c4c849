/*
 * Turns drawn pixels into a pass or a failure. PNG files go in and out through libpng's simplified
 * API, OpenGL pixels are read back into the same top-row-first RGBA form, and the comparison works
 * on two such images. A drawing test opens the window first, since reading pixels back needs a
 * current context, then draws, reads and hands the image over. Environment variables give the
 * source folder, the build folder and whether the expected image is rewritten instead of compared.
 */
#include "support/image/ImageTest.h"

#include <GL/glew.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Platform/Window.h"

namespace testsupport {

// Decodes into a local image and moves it to `out` at the very end, so `out` keeps its old content
// when either libpng step fails.
bool readPng(const std::filesystem::path& path, Image& out)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return false;
    // Asking for RGBA makes libpng convert palette, grey or alpha-less files to the 4 bytes a
    // pixel that Image allocates.
    image.format = PNG_FORMAT_RGBA;
    Image result(static_cast<int>(image.width), static_cast<int>(image.height));
    if (png_image_finish_read(&image, nullptr, result.rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    out = std::move(result);
    return true;
}

bool writePng(const std::filesystem::path& path, const Image& image)
{
    // The error is taken so that nothing is thrown; a folder that could not be made shows as a
    // failed write below.
    std::error_code error;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgba.data(), 0, nullptr) != 0;
}

bool openGlWindow(int width, int height)
{
    // Once a context is ready, the size asked for has no effect.
    if (platform::glContextReady())
        return true;
    return platform::videoInit() && platform::windowCreate("test", 0, 0, width, height) && platform::glContextCreate();
}

Image readFramebuffer(int x, int y, int width, int height)
{
    Image image(width, height);
    std::vector<std::uint8_t> rows(image.rgba.size());
    GLint alignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    // Rows must be packed tightly to fit `rows`: at width 3 a row is 12 bytes, which an alignment
    // of 8 would pad to 16. The caller's alignment is put back after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    // OpenGL delivers the bottom row first. With height 4, image row 0 comes from row 3 of the
    // read and image row 3 from row 0.
    for (int row = 0; row < height; ++row)
        std::memcpy(&image.rgba[static_cast<std::size_t>(row) * stride],
                    &rows[static_cast<std::size_t>(height - 1 - row) * stride], stride);
    return image;
}

Image readBackBuffer(int width, int height)
{
    // The read binding stays on the window afterwards, so a caller that reads another framebuffer
    // next must bind it again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    return readFramebuffer(0, 0, width, height);
}

::testing::AssertionResult matchesExpectedImage(const Image& actual, const std::string& folder, const std::string& name,
                                                int tolerance)
{
    const char* sourceDir = std::getenv("VORLANTH_SOURCE_DIR");
    const char* binaryDir = std::getenv("VORLANTH_BINARY_DIR");
    if (sourceDir == nullptr)
        return ::testing::AssertionFailure() << "VORLANTH_SOURCE_DIR is not set (run the test through ctest)";
    const std::filesystem::path expectedPath =
        std::filesystem::path(sourceDir) / "tests" / folder / "images" / (name + ".png");

    const char* update = std::getenv("VORLANTH_UPDATE_IMAGES");
    // Only the exact text "1" rewrites the image, and that path succeeds without comparing
    // anything.
    if (update != nullptr && std::strcmp(update, "1") == 0) {
        if (!writePng(expectedPath, actual))
            return ::testing::AssertionFailure() << "cannot write " << expectedPath;
        return ::testing::AssertionSuccess() << "rewrote " << expectedPath;
    }

    const std::filesystem::path actualPath =
        std::filesystem::path(binaryDir != nullptr ? binaryDir : ".") / "test-images" / (name + ".actual.png");
    Image expected;
    if (!readPng(expectedPath, expected)) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << "no expected image " << expectedPath
                                             << " (run with VORLANTH_UPDATE_IMAGES=1 to write it; the actual image is "
                                             << actualPath << ")";
    }
    // The loop below indexes both images with the same x and y, so their sizes must agree first.
    if (expected.width != actual.width || expected.height != actual.height) {
        writePng(actualPath, actual);
        return ::testing::AssertionFailure() << name << ": size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    }
    int worst = 0;
    int worstX = 0;
    int worstY = 0;
    std::size_t differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            // A pixel is judged by its worst channel: at tolerance 2, a difference of 2 in all
            // four channels passes, while 3 in a single one counts as differing.
            int pixelWorst = 0;
            for (int channel = 0; channel < 4; ++channel)
                pixelWorst = std::max(pixelWorst, std::abs(actual.pixel(x, y)[channel] - expected.pixel(x, y)[channel]));
            if (pixelWorst > tolerance)
                ++differing;
            // Strictly greater keeps the first of equally bad pixels, in row order, as the one
            // reported.
            if (pixelWorst > worst) {
                worst = pixelWorst;
                worstX = x;
                worstY = y;
            }
        }
    }
    if (differing == 0)
        return ::testing::AssertionSuccess();
    writePng(actualPath, actual);
    const std::uint8_t* a = actual.pixel(worstX, worstY);
    const std::uint8_t* e = expected.pixel(worstX, worstY);
    return ::testing::AssertionFailure()
           << name << ": " << differing << " pixels differ by more than " << tolerance << "; worst at (" << worstX
           << ", " << worstY << "): " << int(a[0]) << "," << int(a[1]) << "," << int(a[2]) << "," << int(a[3])
           << " expected " << int(e[0]) << "," << int(e[1]) << "," << int(e[2]) << "," << int(e[3])
           << " (actual image: " << actualPath << ")";
}

} // namespace testsupport
