// The one modal question box of both game layers: a layout popup
// ("/vorlanth/TI_GUI/popup.CL3" in the GAME archive) with a formatted
// message and either one OK button or a yes/no pair, driven by the pad, the
// keyboard and the mouse. It closes itself with its animation played
// backwards and leaves a result that the caller polls once per frame. At
// most one box exists at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "GameLayer/system/PopupAnim.h"

struct TiLayout;
struct TiPart;

enum VxMessageBoxKind : std::int32_t { kVxMessageBoxOk = 0, kVxMessageBoxYesNo = 1 };
enum VxMessageBoxResultCode : std::int32_t { kVxMessageBoxUndecided = 0, kVxMessageBoxYes = 1, kVxMessageBoxNo = 6 };

inline constexpr std::size_t kVxMessageBoxTextSize = 4094; // 4093 characters and the terminator

struct VxMessageBoxWork {
    std::int32_t kind;
    std::int32_t selection; // 0 first button (yes), 1 second (no, and the OK slot), -1 none
    std::int32_t result;
    PopupAnim anim;
    std::int32_t buttonCount;
    std::int16_t decideSound;
    std::uint8_t ready; // the layout was built
    char message[kVxMessageBoxTextSize];
};

// Opens a box with the printf-style message; nothing while a box is open or
// when memory is short. When the layout cannot be loaded the box ends at
// once with result 6 (1 for an OK box).
void VxMessageBoxOpen(std::int32_t kind, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same; the six values are accepted and not used.
void VxMessageBoxOpenEx(std::int32_t kind, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d,
                        std::int32_t e, std::int32_t f, const char* format, ...) __attribute__((format(printf, 8, 9)));
// 0 from an open until its layout has closed, then that box's result.
std::int32_t VxMessageBoxResult();
// The initial choice: 1 or 2 yes, 3 or 6 no, else none; only on a yes/no box.
bool VxMessageBoxSetDefault(std::int32_t button);
void VxMessageBoxSetDecideSound(std::int32_t sound);

std::int32_t VxMessageBoxLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart* part);
void VxMessageBoxShowButtons(TiLayout* layout, VxMessageBoxWork* work, std::int32_t selection);

// The open box's record, null when none (tests).
VxMessageBoxWork* VxMessageBoxGetWork();

// Pointer rectangles (x, y, width, height) in 1920 x 1080 units.
inline constexpr std::int32_t kVxMessageBoxYesRect[4] = {587, 622, 320, 85};
inline constexpr std::int32_t kVxMessageBoxNoRect[4] = {997, 622, 320, 85};
inline constexpr std::int32_t kVxMessageBoxOkRect[4] = {800, 622, 320, 85};
