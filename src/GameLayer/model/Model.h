// Model objects: every 3D thing the game shows outside the renderer's own
// scenes (characters, avatar parts, weapons, map objects, item icons,
// instanced scenery) is a CObjBase. CModel wraps one model handle with its
// loader work, 32 animation works, its attachment to the scene or to a
// parent's joint, and a "Load Anm" thread per model that loads and binds
// the motions. Owners keep them in fixed pools made once and reused.
//
// A CModel goes free -> loading (loadModel, main thread; loadModelThread on
// a worker) -> loaded (poll isModelLoaded / isModelSettled) -> attached ->
// animated (loadAnimations, poll isAnimationsLoaded) -> detached ->
// released; init drops everything at any time. A model whose load fails
// settles without an object; every waiter ends.
#pragma once

#include <atomic>
#include <cstdint>

#include "GameLayer/system/Sys3d.h"

struct GPUMemHandle;
struct GptTexture;
struct Ism2Obj;

constexpr int kModelAnimationSlots = 32;
constexpr int kCharaModelCount = 100;
constexpr int kModelMotionNameSize = 64;

// Flag of a model work: its textures belong to whoever loaded them.
constexpr std::uint32_t kModelTexturesNotOwned = 0x100;

class CObjBase {
public:
    virtual ~CObjBase() = default;
    // Back to the empty state; 1 = ready, 0 = not yet (try again later).
    virtual int init() { return 1; }
    // Drops loaded content.
    virtual void release() {}
    // Per-frame draw hook.
    virtual void draw() {}
    virtual void setPosition(float, float, float) {}
};

class CModel : public CObjBase {
public:
    CModel();
    ~CModel() override;
    CModel(const CModel&) = delete;
    CModel& operator=(const CModel&) = delete;

    // Joins a running "Load Anm" thread, releases everything; 1.
    int init() override;
    void release() override;

    // Starts "<folder>/MODEL/<file>" with the textures of the kind's set
    // (0 "TEXTURE00", 1 "TEXTURE01", other "TEXTURE"), shared through the
    // texture cache; flag 1 picks the instanced shaders. 1 when started.
    int loadModel(int kind, int archiveId, const char* folder, const char* file, int flag);
    // The same load for a worker thread: its textures from "TEXTURE".
    int loadModelThread(int archiveId, const char* folder, const char* file, int flag);
    // Polls the load: true once model and textures are bound.
    bool isModelLoaded();
    // Polls the load: true once it has ended, loaded or failed.
    bool isModelSettled();

    // Starts "Load Anm": motion i is "<folder>/<names[i]>", bound to bank
    // slot i. False (nothing started) for a bad count or a thread that
    // cannot start; a second call first joins the running thread.
    bool loadAnimations(const char* const* names, int count, const char* folder, int archiveId);
    bool isAnimationsLoaded() const { return animationsLoaded_.load(std::memory_order_acquire) != 0; }

    bool hasObject() const { return work_.obj != nullptr; }
    Ism2Obj* object() const { return work_.obj; }
    // Nothing when attached. With a parent: hung on its joint; without: into
    // the 3D scene. A model not loaded stays free (0).
    void attach(CModel* parent, const char* joint);
    void detach();
    // 1 shows, anything else hides.
    void setVisible(int on);
    bool isVisible();
    bool isAnimationStopped();
    int getAttachState() const { return attachState_; }
    CModel* getParent() const { return parent_; }
    Sys3dModel* getModelWork() { return &work_; }
    Sys3dAnime* getAnimationWork(int i) { return i >= 0 && i < kModelAnimationSlots ? &animations_[i] : nullptr; }

    std::int32_t userWord = 0;
    std::int32_t poolIndex = -1;

protected:
    // Waits for the "Load Anm" thread (if any) and forgets it.
    void joinAnimationThread();

private:
    static std::int32_t animationThread(std::int32_t, void* argument);

    Sys3dModel work_{};
    Sys3dAnime animations_[kModelAnimationSlots]{};
    std::int32_t attachState_ = 0;
    CModel* parent_ = nullptr;
    std::atomic<std::int32_t> animationsLoaded_{0};
    std::uint32_t thread_ = 0;
    bool threaded_ = false;
    // What the "Load Anm" thread reads: written before it starts.
    char motionFolder_[kModelMotionNameSize] = {};
    char motionNames_[kModelAnimationSlots][kModelMotionNameSize] = {};
    std::int32_t motionCount_ = 0;
    std::int32_t motionArchive_ = 0;
};

// What a wait of the main thread on a loader thread serves each round (the
// file pump, the model loader's and the loader threads' main-thread steps);
// other threads sleep.
void modelPumpLoads();

// Runs fn(argument) on the main thread: at once there; from another thread
// it is queued and the caller waits until the main thread has run it (a
// system callback once a frame, or a wait in modelPumpLoads).
void modelRunOnMainThread(void (*fn)(void*), void* argument);
// Runs the queued jobs; main thread.
void modelServeMainThread();
// Registers the system callbacks that serve loader threads; main thread,
// before a worker that needs them starts.
void modelEnableLoaderThreads();

// Model works made from file images a caller already holds.
// The model from an image (copy 1 copies it into a "load_3d_modelEx"
// block); flag picks the instanced shaders. False for a null image, a copy
// that cannot be had or an image that is no model.
bool load_3d_modelEx(Sys3dModel* work, void* image, std::uint32_t length, int copy, int flag);
// Binds an animation image to a bank slot (copy 1 copies it into a
// "load_3d_animation" block); the work ends loaded or failed.
bool load_3d_animation(Sys3dModel* work, Sys3dAnime* animation, int slot, void* image, std::uint32_t length, int copy);
// Binds a texture to texture slot 0..15 when it is free and the model names
// textures; the textures then belong to whoever loaded them.
bool modelWorkSetTexture(Sys3dModel* work, int slot, GptTexture* texture);
// Releases a work: one made by the loader through it, one made from an
// image here (its object, its textures unless not owned, a copied image).
void modelWorkRelease(Sys3dModel* work);

// The character model pool: 100 models, null past it.
CModel* getCharaModel(int index);
void charaModelsInit();
void charaModelsRelease();

// A model drawn many times, once per stored matrix.
class CMdlInst : public CModel {
public:
    static constexpr std::int32_t kDefaultCapacity = 700;

    ~CMdlInst() override;
    // Makes the matrix buffer when there is none; 0 (all released) when it
    // cannot be had, so that the caller tries again.
    int init() override;
    void release() override;
    // Hands the instances to the model's draw hook.
    void draw() override;
    // An instance at the point, not turned.
    void setPosition(float x, float y, float z) override;

    // Before init: the capacity and which allocator serves the buffer.
    void setCapacity(std::int32_t capacity, std::int32_t bufferKind);
    // An instance at (x, y, z) turned by the angle about the vertical axis;
    // nothing at capacity.
    void addInstance(float x, float y, float z, float angle);
    void clearInstances();
    // Into the scene at the origin, unturned and unscaled, no instances.
    void resetInstances();
    std::int32_t instanceCount() const { return count_; }
    std::int32_t capacity() const { return capacity_; }
    const float* instanceMatrix(std::int32_t i) const;

private:
    void releaseBuffer();

    std::int32_t capacity_ = kDefaultCapacity;
    std::int32_t bufferKind_ = 0;
    GPUMemHandle* buffer_ = nullptr;
    float* matrices_ = nullptr;
    std::int32_t count_ = 0;
};

// A textured square that always faces the camera (item icons on the map).
class CMdlIcon : public CObjBase {
public:
    int init() override;
    void release() override { init(); }
    void draw() override;
    void setPosition(float x, float y, float z) override;
    // The texture and its rectangle (texture coordinates); in use and shown.
    void iconSetup(GptTexture* texture, float x, float y, float width, float height);

    GptTexture* texture = nullptr;
    float position[3] = {};
    std::int32_t inUse = 0;
    std::int32_t shown = 0;
    float left = 0, top = 0, right = 0, bottom = 0;
};

// The map's item icons: 70 icons, ten item textures (kind 0 none).
constexpr int kItemIconCount = 70;
constexpr int kItemIconTextures = 10;

void itemIconsLoadTextures();
// The texture of the kind; kinds outside the loaded ones give kind 0 (null).
GptTexture* itemIconTexture(int kind);
int itemIconFindFree();
// Icon i, null outside 0..69.
CMdlIcon* itemIconGet(int index);
void itemIconsInit();
void itemIconsRelease();
void itemIconsReset();
void itemIconsTick();
float itemIconsHeight();
void itemIconsDraw();
