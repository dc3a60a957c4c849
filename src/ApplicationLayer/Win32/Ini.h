// The settings file "Vorlanth.ini" in the store client's remote storage, and
// the log switches read from it at start-up.
//
// Each call reads the whole file and parses it; a write then rewrites the
// whole file. Section and key names compare without regard to (ASCII) case.
// The file text is code page 932, like every other text of the game. A
// missing, unreadable or undecodable file reads as empty, so every read
// gives its default. Nothing here is cached and nothing takes a lock: the
// calls are rare and come from the main thread.
#pragma once

#include <cstddef>
#include <mutex>

constexpr std::size_t kIniPathLength = 260;

// Copies "Vorlanth.ini" into a buffer of kIniPathLength characters.
void iniGetFileName(char16_t* out);

// The value as an integer: "0x"/"0X" followed by at least one character is
// read as hexadecimal, anything else as decimal. A missing or empty value, or
// one with characters left after the number, gives the default.
int iniReadInt(const char16_t* section, const char16_t* key, int defaultValue, const char16_t* fileName);

// Copies the value (or the default when the section or key is missing) into
// out, cut to bufferSize - 1 characters and terminated; returns its length.
std::size_t iniReadString(const char16_t* section, const char16_t* key, const char16_t* defaultValue,
                          char16_t* out, std::size_t bufferSize, const char16_t* fileName);

// Sets the value (creating section and key as needed, keeping everything
// else) and writes the file back; true when the file was written.
bool iniWriteString(const char16_t* section, const char16_t* key, const char16_t* value, const char16_t* fileName);

// The log switches of section SYSTEM, read once by logSystemInit. Nothing
// consults them: the program's diagnostic output prints nothing.
struct LogSwitches {
    int logAllDisable = 0;
    int logDebugViewDisable = 0;
    int logFileWriteDisable = 0;
    int logDosWindowDisable = 0;
    int logConsoleLogDisable = 0;
    int logDetail = 0;
    bool read = false;
};

// Start-up: reads the log switches (first call only).
void logSystemInit();
const LogSwitches& logSystemSwitches();

// The process-wide locks: the text-conversion lock serialises the Shift-JIS
// and UTF-16 conversions and the binding file access; the file lock every
// pack archive operation and every save slot file read and write.
std::recursive_mutex& textConversionLock();
std::recursive_mutex& fileLock();
