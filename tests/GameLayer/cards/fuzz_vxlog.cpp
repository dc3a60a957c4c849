// The log converter over arbitrary bytes: Shift-JIS text with markup broken
// into a log (VxLogAddConverted), or UTF-8 text converted first
// (VxOnlineShopUtf8), into a log of a size the input chooses.
//
// Input: 1 byte of choices (bit 0: UTF-8), 1 byte of log size (x 64 bytes),
// then the text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FfuWriter.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/WindowMemory.h"

namespace {

std::vector<std::uint8_t> fontBytes()
{
    ffuwriter::Font font;
    font.cellWidth = 24;
    font.cellHeight = 24;
    for (std::uint32_t code = 0x20; code < 0x7F; ++code)
        font.glyphs.push_back({code, 12, 24, std::vector<std::uint8_t>(48, 0xA5)});
    for (std::uint32_t code = 0x889F; code < 0x88B0; ++code)
        font.glyphs.push_back({code, 24, 24, std::vector<std::uint8_t>(72, 0x5A)});
    return ffuwriter::write(font);
}

struct System {
    testsupport::WindowMemory memory{2u << 20};
    bool ready = false;

    System()
    {
        if (!memory.create() || !memory.startWindowSystem())
            return;
        const std::vector<std::uint8_t> font = fontBytes();
        auto* image = static_cast<std::uint8_t*>(memory.fileHeap.allocate(HeapFlags::Fixed, font.size(), "font"));
        if (image == nullptr)
            return;
        std::memcpy(image, font.data(), font.size());
        ready = wndFontInstall(0, image, font.size(), 128, 128, 1) && wndFontInstalled(wndGetFontSlot(0));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static System system;
    if (!system.ready || size < 2)
        return 0;
    const bool utf8 = (data[0] & 1) != 0;
    VxLogWork* log = VxLogWorkCreate(static_cast<std::int32_t>(data[1]) * 64);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    if (utf8)
        VxOnlineShopUtf8(text.c_str(), log);
    else
        VxLogAddConverted(text.c_str(), log);
    // Every line the log took is terminated inside the arena and fits the line buffer.
    for (std::uint32_t line = VxLogFirstLine(log); line != kVxLogNone; line = VxLogNextLine(log, line))
        if (std::strlen(VxLogLineText(log, line)) >= kVxLogLineBufferSize)
            __builtin_trap();
    VxLogFree(log);
    return 0;
}
