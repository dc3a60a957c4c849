// The settings file as outside input: any bytes must read as values or
// defaults, and a write must still produce a file that reads back.
#include "ApplicationLayer/Win32/Ini.h"
#include "Platform/RemoteStorage.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

const char16_t* fileName()
{
    static char16_t name[kIniPathLength];
    static bool ready = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vorlanth-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        platform::remoteStorageSetFolder(pattern);
        iniGetFileName(name);
        return true;
    }();
    (void)ready;
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char16_t* file = fileName();
    if (!platform::remoteStorageWrite("Vorlanth.ini", data, size))
        return 0;
    iniReadInt(u"SYSTEM", u"logDetail", 0, file);
    char16_t text[64];
    iniReadString(u"GRAPHICS", u"Width", u"1920", text, 64, file);
    iniReadString(u"Controller {6f1d2b61-d5a0-11cf-bfc7-444553540000}", u"Input00", u"-1,-1,-1,-1", text, 64, file);
    if (iniWriteString(u"GRAPHICS", u"FullScreen", u"2", file) && iniReadInt(u"GRAPHICS", u"FullScreen", 0, file) != 2)
        std::abort();
    return 0;
}
