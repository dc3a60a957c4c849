// Whole-file loads through the file-request layer: BinaryLoad reads a file
// into labelled memory, CL3_Load reads a CL3 container and uploads it.
//
// A handle is its load's slot (the first field), so the file layer clears it
// when the load ends. Releasing a handle whose load is still pending aborts
// the load; the handle is then freed by the load's end callback (at once for
// a queued request, at the next file pump for a running one), never while the
// file layer can still call back with it.
//
// Main thread only: the end callbacks run in the file pump.
#pragma once

#include <cstdint>

#include "SystemLayer/core/FileSystem.h"

struct Cl3UploadHandle;

enum BinaryLoadState : std::int32_t {
    kBinaryLoading = 0,
    kBinaryLoaded = 1,
    kBinaryFailed = -1,
};

struct BinaryLoadHandle {
    FsoLoadHandle load;   // the pending request, null once it ended
    std::uint8_t* data;   // the file's bytes (freed on failure)
    std::int32_t state;   // BinaryLoadState
    std::uint32_t size;   // the file's size
    bool released;        // freed by the end callback of its aborted load
};

struct Cl3LoadHandle {
    FsoLoadHandle load;        // the pending request, null once it ended
    std::uint8_t* data;        // the container while it loads; freed once uploaded
    Cl3UploadHandle* upload;   // null until uploaded
    std::uint32_t size;        // the container's size
    bool failed;               // the load or the upload failed
    bool released;             // freed by the end callback of its aborted load
    bool settled;              // every texture has its device texture or has failed
};

// The handle (loading), or null when the file is missing or empty, memory
// runs out or the request cannot be made.
BinaryLoadHandle* BinaryLoad(std::int32_t archiveId, const char* path, std::int32_t priority);
// Its state; -1 for null.
std::int32_t binaryGetLoadState(const BinaryLoadHandle* handle);
// Frees the data and the handle (aborting a pending load); 0 for null, else 1.
std::int32_t binaryFree(BinaryLoadHandle* handle);

// The handle (loading), or null as for BinaryLoad. The container is uploaded
// with group argument 0 when it arrives; a load or upload that fails leaves
// the handle failed until it is released.
Cl3LoadHandle* CL3_Load(std::int32_t archiveId, const char* path, std::int32_t priority);
// -1 for null or a failed load or upload; 0 while loading or while a texture
// of the container has neither its device texture nor has failed; 1 once all
// are settled (a texture that failed is reported and never drawn).
std::int32_t cl3IsUploaded(Cl3LoadHandle* handle);
// The object of the upload's main record, or null.
void* cl3GetMainObject(Cl3LoadHandle* handle);
// Releases every object of the upload and the handle (aborting a pending
// load); 0 for null, else 1.
std::int32_t cl3Release(Cl3LoadHandle* handle);
