// SimpleIni's bodies are compiled here and only here; its wide-character
// parser works on UChar (char16_t) through ICU.
#define SI_CONVERT_ICU
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "ApplicationLayer/Win32/Ini.h"

#include "Platform/CodePage.h"
#include "Platform/RemoteStorage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

static_assert(sizeof(UChar) == sizeof(char16_t));

namespace {

constexpr char16_t kFileName[] = u"Vorlanth.ini";

// One value per key, no multi-line values. The parser is handed UTF-8: the
// file's code page 932 text is converted on the way in and out.
class IniParser : public CSimpleIniW {
public:
    IniParser() : CSimpleIniW(true, false, false) {}
};

const UChar* u(const char16_t* text) { return reinterpret_cast<const UChar*>(text); }
const char16_t* c16(const UChar* text) { return reinterpret_cast<const char16_t*>(text); }

bool storageName(const char16_t* fileName, std::string& name)
{
    return fileName != nullptr && platform::utf16ToUtf8(std::u16string_view(fileName), name);
}

// Leaves the parser empty when the file is missing, unreadable or not valid
// code page 932 text; always true, so reads fall back to their defaults.
bool iniLoadRemote(const char16_t* fileName, IniParser& parser)
{
    std::string name;
    std::vector<std::uint8_t> bytes;
    if (!storageName(fileName, name) || !platform::remoteStorageRead(name, bytes) || bytes.empty())
        return true;
    std::string text;
    if (!platform::cp932ToUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text))
        return true;
    if (parser.LoadData(text.data(), text.size()) < 0)
        parser.Reset();
    return true;
}

bool iniSaveRemote(const char16_t* fileName, IniParser& parser)
{
    std::string name;
    std::string text;
    std::string file;
    if (!storageName(fileName, name) || parser.Save(text, false) < 0 || !platform::utf8ToCp932(text, file))
        return false;
    return platform::remoteStorageWrite(name, file.data(), file.size());
}

std::size_t length16(const char16_t* text)
{
    std::size_t n = 0;
    while (text[n] != u'\0')
        ++n;
    return n;
}

// Windows' 32-bit long: strtol clamps out-of-range values to its limits.
long clampToInt32(long long value)
{
    if (value > 0x7FFFFFFFLL)
        return 0x7FFFFFFFL;
    if (value < -0x80000000LL)
        return -0x7FFFFFFFL - 1;
    return static_cast<long>(value);
}

LogSwitches g_switches;

} // namespace

void iniGetFileName(char16_t* out)
{
    if (out == nullptr)
        return;
    std::size_t n = std::min(length16(kFileName), kIniPathLength - 1);
    std::memcpy(out, kFileName, n * sizeof(char16_t));
    out[n] = u'\0';
}

int iniReadInt(const char16_t* section, const char16_t* key, int defaultValue, const char16_t* fileName)
{
    IniParser parser;
    iniLoadRemote(fileName, parser);
    const UChar* value = parser.GetValue(u(section), u(key), nullptr);
    if (value == nullptr || value[0] == 0)
        return defaultValue;

    // As 8-bit text of at most 64 bytes (63 and the terminator).
    std::string narrow;
    if (!platform::utf16ToCp932(std::u16string_view(c16(value)), narrow))
        return defaultValue;
    if (narrow.size() > 63)
        narrow.resize(63);

    const char* start = narrow.c_str();
    int base = 10;
    if (narrow.size() > 2 && start[0] == '0' && (start[1] == 'x' || start[1] == 'X')) {
        base = 16;
        start += 2;
    }
    char* end = nullptr;
    long long number = std::strtoll(start, &end, base);
    if (end == start || *end != '\0')
        return defaultValue;
    return static_cast<int>(clampToInt32(number));
}

std::size_t iniReadString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                          char16_t* out, std::size_t bufferSize, const char16_t* fileName)
{
    if (out == nullptr || bufferSize == 0)
        return 0;
    IniParser parser;
    iniLoadRemote(fileName, parser);
    const UChar* value = parser.GetValue(u(section), u(key), nullptr);
    const char16_t* text = value != nullptr ? c16(value) : defaultValue;
    if (text == nullptr)
        text = u"";
    std::size_t n = std::min(length16(text), bufferSize - 1);
    std::memcpy(out, text, n * sizeof(char16_t));
    out[n] = u'\0';
    return n;
}

bool iniWriteString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* fileName)
{
    if (section == nullptr || key == nullptr || value == nullptr)
        return false;
    IniParser parser;
    iniLoadRemote(fileName, parser);
    // Callers store whole groups of values at once (a controller's bindings
    // on every device change); a value that is already there costs no write.
    const UChar* current = parser.GetValue(u(section), u(key), nullptr);
    if (current != nullptr && std::u16string_view(c16(current)) == std::u16string_view(value))
        return true;
    if (parser.SetValue(u(section), u(key), u(value)) < 0)
        return false;
    return iniSaveRemote(fileName, parser);
}

void logSystemInit()
{
    if (g_switches.read)
        return;
    char16_t file[kIniPathLength];
    iniGetFileName(file);
    g_switches.logAllDisable = iniReadInt(u"SYSTEM", u"logAllDisable", 0, file);
    g_switches.logDebugViewDisable = iniReadInt(u"SYSTEM", u"logDebugViewDisable", 0, file);
    g_switches.logFileWriteDisable = iniReadInt(u"SYSTEM", u"logFileWriteDisable", 0, file);
    g_switches.logDosWindowDisable = iniReadInt(u"SYSTEM", u"logDosWindowDisable", 0, file);
    g_switches.logConsoleLogDisable = iniReadInt(u"SYSTEM", u"logConsoleLogDisable", 0, file);
    g_switches.logDetail = iniReadInt(u"SYSTEM", u"logDetail", 0, file);
    g_switches.read = true;
    textConversionLock();
    fileLock();
}

const LogSwitches& logSystemSwitches() { return g_switches; }

std::recursive_mutex& textConversionLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& fileLock()
{
    static std::recursive_mutex lock;
    return lock;
}
