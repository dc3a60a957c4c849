// The built-in rows of the upload table (layouts, script groups, textures,
// sound banks), for Upload.cpp.
#pragma once

#include "SystemLayer/highend/loader/Upload.h"

// Accepts data beginning with "TIB" or "TIL". One hookAlloc block holds the copy, padded to a
// multiple of 8 (45 bytes take 48), and behind it the texture pointers, null until the bind.
void* uploadLayoutCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t group,
                         const std::uint8_t* fileEntry, Cl3UploadHandle* handle);
void uploadLayoutBind(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t group, std::uint32_t index);
void uploadLayoutRelease(UploadRecord* record);

// Does not name its record, unlike the other three creates; the group number goes into the block's
// label instead.
void* uploadScriptGroupCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t group,
                              const std::uint8_t* fileEntry, Cl3UploadHandle* handle);
void uploadScriptGroupBind(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t group, std::uint32_t index);
void uploadScriptGroupRelease(UploadRecord* record);

void* uploadTextureCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t group,
                          const std::uint8_t* fileEntry, Cl3UploadHandle* handle);
void uploadTextureRelease(UploadRecord* record);

// Judges by the entry's extension, not its content: the first three letters after the dot, in
// either case, so "x.acbz" passes too.
void* uploadSoundBankCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t group,
                            const std::uint8_t* fileEntry, Cl3UploadHandle* handle);
void uploadSoundBankRelease(UploadRecord* record);

// The allocation label of the upload's own blocks.
inline constexpr const char* kUploadLabel = "Root\\SystemLayer\\highend\\loader\\Upload";
