// Window descriptors and font installs for tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/Wnd.h"
#include "SystemLayer/window/WndSystem.h"

namespace windowtest {

inline WndDesc windowDesc(float x, float y, float w, float h, std::uint32_t style = 0, std::int32_t kind = 0)
{
    WndDesc d;
    wndDescInit(&d);
    d.x = x;
    d.y = y;
    d.w = w;
    d.h = h;
    d.style = style;
    d.frameKind = kind;
    return d;
}

// An open and close animation that is done at once and draws nothing.
inline bool openAtOnce(Wnd*, std::int32_t phase) { return phase == 0; }

// Installs a font file into a slot through the window system: the image is
// copied into the file heap, which the slot then owns.
inline bool installFont(CLibAmasNamed& fileHeap, std::int32_t slot, const std::vector<std::uint8_t>& file,
                        std::int32_t pageWidth, std::int32_t pageHeight, std::int32_t pageCount)
{
    auto* image = static_cast<std::uint8_t*>(fileHeap.allocate(HeapFlags::Fixed, file.size(), "test font"));
    if (image == nullptr)
        return false;
    std::memcpy(image, file.data(), file.size());
    return wndFontInstall(slot, image, file.size(), pageWidth, pageHeight, pageCount);
}

} // namespace windowtest
