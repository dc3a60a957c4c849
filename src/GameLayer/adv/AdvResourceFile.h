// The one way event files other than scripts and pictures are read (talk
// data, lip-sync clips, cue sheets, MA work files), the record their users
// keep for such a load, and the texture-ready test of the event managers.
#pragma once

#include <cstdint>

#include "SystemLayer/core/FileSystem.h"

struct GptTexture;

inline constexpr std::size_t kAdvResourcePathSize = 64;

// A user's load: the file's archive and path, the file layer's handle (set
// while the load runs), and the block the user copied the file into.
struct AdvResourceLoad {
    std::int32_t archiveId;
    char path[kAdvResourcePathSize];
    FsoLoadHandle handle;
    void* block; // from the memResource heap
    std::int64_t size;
};

// Reads the file's size (none: false), takes a buffer of that size from the
// top of the memResource heap and starts the load with the completion
// descriptor and priority; false (the buffer freed) when it cannot start. The
// completion function receives the buffer (null when the load was aborted or
// failed; fsoRequestGetBuffer then still names it), copies it and frees it
// with GameMemory::freeResource.
bool readAdvResource(FsoLoadHandle* handle, const FsoLoadParams* completion, std::int32_t archiveId, const char* path,
                     std::int32_t priority);
// Aborts a running load (its user pointers cleared first, so that its end
// callback touches no record), frees the copied block and clears the record.
void advResourceLoadRelease(AdvResourceLoad& record);
// -1 without a texture, 1 when it can be drawn, 0 while it loads (or failed).
int checkAdvTexture(const GptTexture* texture);
