// Model and animation loading into caller-owned work records. A model load
// reads "<folder>/MODEL/<name>" through the file layer, makes the model
// handle in the load's completion (the file pump, main thread), then loads
// the model's textures from "<folder>/TEXTURE00|TEXTURE01|TEXTURE/<base>.tid"
// through the shared texture cache and binds them; the owner polls
// sys3dCheckLoadModel once a frame until it reports completion, adds the
// model to the 3D scene and releases it later. Main thread only.
//
// Failures end a load instead of leaving it waiting: a file that cannot be
// read or made into a model ends in kSys3dFailed (checked as done, never
// added to the scene); a texture that cannot be loaded or bound is reported
// and the model completes without it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/core/FileSystem.h"

struct GptTexture;
struct Ism2Obj;

enum : std::uint32_t {
    kSys3dStarted = 0x1,
    kSys3dDataLoaded = 0x2,
    kSys3dTexturesRequested = 0x4,
    kSys3dTexturesReady = 0x8,
    kSys3dComplete = 0x10,
    kSys3dFailed = 0x20,
};

constexpr std::uint32_t kSys3dMaxTextures = 16;
constexpr std::size_t kSys3dPathSize = 256;

struct Sys3dModel {
    std::uint32_t flags;
    std::int32_t textureSet; // 0 "TEXTURE00", 1 "TEXTURE01", any other "TEXTURE"
    std::int32_t archiveId;
    char folder[kSys3dPathSize];
    char name[kSys3dPathSize];
    void* data; // "load_3d_model"
    std::uint32_t size;
    Ism2Obj* obj;
    GptTexture* textures[kSys3dMaxTextures];
    std::uint32_t textureCount;
    std::uint32_t loadedMask;  // textures settled (loaded or given up)
    std::uint32_t cachedMask;  // textures holding a cache reference
    std::uint32_t boundMask;   // textures bound to the model
    std::uint8_t instancing;
    std::uint8_t fromCache;
    FsoLoadHandle request; // the pending model file load
    std::uint32_t thread;  // the loader thread of sys3dLoadModelThread, 0 for none
};

struct Sys3dAnime {
    std::uint32_t flags; // kSys3dStarted, kSys3dComplete (loaded) or kSys3dFailed
    std::int32_t archiveId;
    char path[kSys3dPathSize];
    void* data; // "load_3d_anime"
    std::uint32_t size;
    FsoLoadHandle request;
};

// Fails when the work already holds data, the path does not fit, the file is
// missing or empty, memory is short, or the file layer refuses the request
// (the work is then left clear).
bool sys3dLoadModel(std::int32_t textureSet, Sys3dModel* work, std::int32_t archiveId, const char* folder,
                    const char* name, bool instancing);
// The same load on a worker thread ("sys3dLoadModelThread"), with the
// textures from the "TEXTURE" folder and outside the cache. The steps that
// belong to the main thread (the texture pool, filters, binding) are queued
// for it and served once a frame by a system callback; the thread waits on
// them. Hands off the work until sys3dEndLoadModelThread answers true.
bool sys3dLoadModelThread(std::int32_t textureSet, Sys3dModel* work, std::int32_t archiveId, const char* folder,
                          const char* name, bool instancing);
// True when idle; when the thread has ended (complete or failed) joins it and
// answers true; false while it runs.
bool sys3dEndLoadModelThread(Sys3dModel* work);
// The main-thread steps of the threaded loads (the system callback runs it
// once a frame).
void sys3dServeLoadThreads();
// Registers that system callback (a threaded load registers it too); main
// thread: callers that start threaded loads from a worker thread call it
// before starting the worker.
void sys3dEnableLoadThreads();

// True when the work is idle, failed or complete (the call that completes it
// answers false); moves the texture stages on.
bool sys3dCheckLoadModel(Sys3dModel* work);
// True when complete (drawn always) or idle; false while loading or failed.
bool sys3dAddModelToScene(Sys3dModel* work);
void sys3dRemoveModelFromScene(Sys3dModel* work);
// Stops a pending load, releases the model, its textures and the data, and
// clears the work.
void sys3dReleaseModel(Sys3dModel* work);
void sys3dClearModelWork(Sys3dModel* work);
void sys3dSetModelPosition(Sys3dModel* work, float x, float y, float z);
void sys3dSetModelScale(Sys3dModel* work, float x, float y, float z);
void sys3dSetModelRotationDegrees(Sys3dModel* work, float x, float y, float z);
// 1 or 2; any other mode is 0.
void sys3dSetModelDrawType(Sys3dModel* work, std::int32_t mode);

bool sys3dLoadAnime(Sys3dAnime* work, std::int32_t archiveId, const char* path);
// True when idle, loaded or failed.
bool sys3dCloseAnimeThread(Sys3dAnime* work);
void sys3dReleaseAnimeWork(Sys3dAnime* work);
