// The next presented frame of the booted game, read back as the player
// sees it: sampled down to 640 x 360 from wherever the window shows the
// 1920 x 1080 picture. A test sets g_capture.wanted and runs a frame.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "ApplicationLayer/Win32/LibWin.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "support/image/ImageTest.h"

namespace framecapture {

constexpr int kPictureWidth = 640;
constexpr int kPictureHeight = 360;

// The next presented frame, sampled down to 640 x 360 from wherever the
// window shows the 1920 x 1080 picture.
struct Capture {
    bool wanted = false;
    testsupport::Image picture;
    PresentCallback previous = nullptr;
    // When set, the wanted picture is taken at the first present at which
    // this holds (a state of the frame just drawn), not at the next one.
    std::function<bool()> when;
};
inline Capture g_capture;

inline int capturingPresent(std::uint32_t a, std::uint32_t b)
{
    if (g_capture.wanted && (!g_capture.when || g_capture.when())) {
        float centreX = 0, centreY = 0, drawWidth = 0, drawHeight = 0, windowWidth = 0, windowHeight = 0;
        libWinGetScreenMetrics(&centreX, &centreY, &drawWidth, &drawHeight, &windowWidth, &windowHeight);
        const testsupport::Image window =
            testsupport::readFramebuffer(0, 0, static_cast<int>(windowWidth), static_cast<int>(windowHeight));
        g_capture.picture = testsupport::Image(kPictureWidth, kPictureHeight);
        const float left = centreX - drawWidth / 2.0f, top = centreY - drawHeight / 2.0f;
        for (int y = 0; y < kPictureHeight; ++y)
            for (int x = 0; x < kPictureWidth; ++x) {
                const int wx = std::clamp(static_cast<int>(left + (x + 0.5f) * drawWidth / kPictureWidth), 0,
                                          window.width - 1);
                const int wy = std::clamp(static_cast<int>(top + (y + 0.5f) * drawHeight / kPictureHeight), 0,
                                          window.height - 1);
                const std::uint8_t* from = window.pixel(wx, wy);
                std::copy(from, from + 3, g_capture.picture.pixel(x, y));
                g_capture.picture.pixel(x, y)[3] = 255;
            }
        g_capture.wanted = false;
        g_capture.when = nullptr;
    }
    return g_capture.previous != nullptr ? g_capture.previous(a, b) : 0;
}

// Puts the capture in front of the present while it lives.
struct CaptureInstalled {
    CaptureInstalled()
    {
        g_capture = Capture{};
        g_capture.previous = gfxSetPresentCallback(capturingPresent, 0, 0);
    }
    ~CaptureInstalled() { gfxSetPresentCallback(g_capture.previous, 0, 0); }
    CaptureInstalled(const CaptureInstalled&) = delete;
    CaptureInstalled& operator=(const CaptureInstalled&) = delete;
};

// Runs one frame with the capture in front of the present and compares the
// presented picture with the expected image.
template <typename RunFrame>
::testing::AssertionResult nextFrameMatches(RunFrame runFrame, const std::string& folder, const std::string& name,
                                            int tolerance)
{
    CaptureInstalled capture;
    g_capture.wanted = true;
    runFrame();
    if (g_capture.picture.width != kPictureWidth)
        return ::testing::AssertionFailure() << "no frame was presented";
    return testsupport::matchesExpectedImage(g_capture.picture, folder, name, tolerance);
}

} // namespace framecapture
