// Model objects over the model loader: loads, the "Load Anm" thread,
// attachment, works made from file images, and the character model pool.
#include "GameLayer/model/Model.h"

#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/SystemCallback.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

// Flags of works made here from file images (the loader's own stop at 0x20).
constexpr std::uint32_t kFromImage = 0x200;
constexpr std::uint32_t kImageCopied = 0x400;
// An animation work bound from an image: 0x80 with loaded and started.
constexpr std::uint32_t kAnimationBound = 0x91;
constexpr std::uint32_t kAnimationFromImage = 0x80;

// Static construction runs on the program's main thread.
const std::thread::id g_mainThread = std::this_thread::get_id();

bool onMainThread() { return std::this_thread::get_id() == g_mainThread; }

CModel g_charaModels[kCharaModelCount];

// Copies a text whole, or refuses it.
bool copyName(char* out, std::size_t size, const char* text)
{
    if (text == nullptr || std::strlen(text) >= size)
        return false;
    std::memcpy(out, text, std::strlen(text) + 1);
    return true;
}

void releaseAnimationWork(Sys3dAnime* animation)
{
    if ((animation->flags & kAnimationFromImage) != 0 && (animation->flags & kImageCopied) == 0)
        *animation = Sys3dAnime{}; // the caller's image
    else
        sys3dReleaseAnimeWork(animation);
}

// Jobs of loader threads for the main thread: each waits until it has run.
struct MainThreadJob {
    void (*fn)(void*);
    void* argument;
    bool done;
};
// Never destroyed: a loader thread can still wait on them while the process
// exits (a floor load in flight when the game quits), and destroying a
// condition variable with a waiter blocks the exit for good.
std::mutex& g_jobLock = *new std::mutex;
std::condition_variable& g_jobDone = *new std::condition_variable;
std::vector<MainThreadJob*>& g_jobs = *new std::vector<MainThreadJob*>;
bool g_jobCallbackAdded = false;

std::int32_t serveJobsCallback(void*)
{
    modelServeMainThread();
    return 0;
}

} // namespace

// A wait of the main thread on a loader thread: the loads it waits for end
// in the file pump, the model loader's main-thread steps and the loader
// threads' jobs, so they are served here (a frame's share of the loop) while
// waiting. Other threads just sleep.
void modelPumpLoads()
{
    if (onMainThread()) {
        fsoPump();
        sys3dServeLoadThreads();
        modelServeMainThread();
        gptUpdateTextures();
    }
    threadSleep(1000);
}

void modelRunOnMainThread(void (*fn)(void*), void* argument)
{
    if (onMainThread()) {
        fn(argument);
        return;
    }
    MainThreadJob job{fn, argument, false};
    std::unique_lock<std::mutex> hold(g_jobLock);
    g_jobs.push_back(&job);
    g_jobDone.wait(hold, [&job] { return job.done; });
}

void modelServeMainThread()
{
    std::vector<MainThreadJob*> jobs;
    {
        std::lock_guard<std::mutex> hold(g_jobLock);
        jobs.swap(g_jobs);
    }
    if (jobs.empty())
        return;
    for (MainThreadJob* job : jobs)
        job->fn(job->argument);
    std::lock_guard<std::mutex> hold(g_jobLock);
    for (MainThreadJob* job : jobs)
        job->done = true;
    g_jobDone.notify_all();
}

void modelEnableLoaderThreads()
{
    sys3dEnableLoadThreads();
    if (!g_jobCallbackAdded)
        g_jobCallbackAdded = systemCallbackAdd("modelServeMainThread", serveJobsCallback, nullptr);
}

// ---- CModel ---------------------------------------------------------------------------------

CModel::CModel()
{
    sys3dClearModelWork(&work_);
    CModel::init();
}

CModel::~CModel() { joinAnimationThread(); }

void CModel::joinAnimationThread()
{
    if (thread_ == 0)
        return;
    while (!isAnimationsLoaded())
        modelPumpLoads();
    threadJoin(thread_);
    thread_ = 0;
}

int CModel::init()
{
    userWord = 0;
    joinAnimationThread();
    if (threaded_)
        while (!sys3dEndLoadModelThread(&work_))
            modelPumpLoads();
    if (work_.obj != nullptr)
        ism2ObjReleaseAnimations(work_.obj);
    for (Sys3dAnime& animation : animations_)
        releaseAnimationWork(&animation);
    modelWorkRelease(&work_);
    sys3dClearModelWork(&work_);
    attachState_ = 0;
    parent_ = nullptr;
    threaded_ = false;
    animationsLoaded_.store(0, std::memory_order_release);
    return 1;
}

void CModel::release()
{
    joinAnimationThread();
    if ((work_.flags & kSys3dComplete) != 0)
        detach();
    init();
}

int CModel::loadModel(int kind, int archiveId, const char* folder, const char* file, int flag)
{
    threaded_ = false;
    return sys3dLoadModel(kind, &work_, archiveId, folder, file, flag != 0) ? 1 : 0;
}

int CModel::loadModelThread(int archiveId, const char* folder, const char* file, int flag)
{
    threaded_ = sys3dLoadModelThread(3, &work_, archiveId, folder, file, flag != 0);
    return threaded_ ? 1 : 0;
}

bool CModel::isModelSettled()
{
    if (threaded_)
        return sys3dEndLoadModelThread(&work_);
    sys3dCheckLoadModel(&work_);
    return work_.flags == 0 || (work_.flags & (kSys3dComplete | kSys3dFailed)) != 0;
}

bool CModel::isModelLoaded()
{
    return isModelSettled() && (work_.flags & kSys3dComplete) != 0 && (work_.flags & kSys3dFailed) == 0 &&
           work_.obj != nullptr;
}

bool CModel::loadAnimations(const char* const* names, int count, const char* folder, int archiveId)
{
    joinAnimationThread();
    if (names == nullptr || count < 0 || count > kModelAnimationSlots ||
        !copyName(motionFolder_, sizeof motionFolder_, folder))
        return false;
    for (int i = 0; i < count; ++i)
        if (!copyName(motionNames_[i], sizeof motionNames_[i], names[i] != nullptr ? names[i] : ""))
            return false;
    motionCount_ = count;
    motionArchive_ = archiveId;
    animationsLoaded_.store(0, std::memory_order_release);
    CModel* self = this;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, passed by value
    thread_ = threadCreateStart("Load Anm", animationThread, &self, sizeof self, 0);
    if (thread_ == 0) {
        animationsLoaded_.store(1, std::memory_order_release);
        return false;
    }
    return true;
}

// "Load Anm": a bank of one slot per motion, then each motion loaded and
// bound in turn. A motion that cannot be loaded leaves its slot empty; the
// flag is set in every case, so pollers never wait for ever.
std::int32_t CModel::animationThread(std::int32_t, void* argument)
{
    CModel* model = nullptr;
    // NOLINTNEXTLINE(bugprone-sizeof-expression): the thread's argument is the pointer itself, copied in by value
    std::memcpy(&model, argument, sizeof model);
    Ism2Obj* obj = model->work_.obj;
    if (ism2ObjCreateAnimationBank(obj, static_cast<std::uint32_t>(model->motionCount_))) {
        for (int i = 0; i < model->motionCount_; ++i) {
            char path[2 * kModelMotionNameSize];
            const int written = std::snprintf(path, sizeof path, "%s/%s", model->motionFolder_, model->motionNames_[i]);
            Sys3dAnime* animation = &model->animations_[i];
            if (written <= 0 || written >= kModelMotionNameSize ||
                !sys3dLoadAnime(animation, model->motionArchive_, path))
                continue;
            while (!sys3dCloseAnimeThread(animation))
                threadSleep(1000);
            if ((animation->flags & kSys3dComplete) != 0)
                ism2ObjSetAnimation(obj, static_cast<std::uint32_t>(i), animation->data, animation->size);
        }
    }
    model->animationsLoaded_.store(1, std::memory_order_release);
    return 0;
}

void CModel::attach(CModel* parent, const char* joint)
{
    if (attachState_ != 0 || work_.obj == nullptr)
        return;
    if (parent != nullptr) {
        if (!ism2ObjAttachToJoint(parent->work_.obj, work_.obj, joint))
            return;
        parent_ = parent;
    } else if (!sys3dAddModelToScene(&work_)) {
        return;
    }
    attachState_ = 1;
}

void CModel::detach()
{
    if (attachState_ == 0)
        return;
    if (parent_ != nullptr) {
        ism2ObjDetachFrom(parent_->work_.obj, work_.obj);
        parent_ = nullptr;
    } else {
        sys3dRemoveModelFromScene(&work_);
    }
    attachState_ = 0;
}

void CModel::setVisible(int on) { sys3dSetModelDrawType(&work_, on == 1 ? 1 : 2); }

bool CModel::isVisible()
{
    return (work_.flags & kSys3dComplete) != 0 && ism2ObjGetDrawType(work_.obj) != 2;
}

bool CModel::isAnimationStopped()
{
    const std::uint32_t flags = ism2ObjGetTrackFlags(work_.obj, 0);
    return flags == kIsm2TrackEmpty || flags == kIsm2PlayStopped || flags == kIsm2PlayOnceEnded;
}

// ---- works made from file images ------------------------------------------------------------

bool load_3d_modelEx(Sys3dModel* work, void* image, std::uint32_t length, int copy, int flag)
{
    if (work == nullptr || image == nullptr || length == 0)
        return false;
    void* data = image;
    if (copy == 1) {
        data = hookAllocAligned(length, 16, "load_3d_modelEx");
        if (data == nullptr)
            return false;
        std::memcpy(data, image, length);
    }
    Ism2Obj* obj = ism2ObjCreate(data, length, 0, flag != 0);
    if (obj == nullptr) {
        diagPrint("load_3d_modelEx : the image is no model\n");
        if (copy == 1)
            hookFree(data);
        return false;
    }
    work->data = data;
    work->size = length;
    work->boundMask = 0;
    work->cachedMask = 0;
    work->obj = obj;
    work->flags |= kFromImage | kSys3dStarted | kSys3dDataLoaded | (copy == 1 ? kImageCopied : 0);
    const std::uint32_t names = ism2ObjGetTextureCount(obj);
    work->textureCount = names < kSys3dMaxTextures ? names : kSys3dMaxTextures;
    return true;
}

bool load_3d_animation(Sys3dModel* work, Sys3dAnime* animation, int slot, void* image, std::uint32_t length, int copy)
{
    if (work == nullptr || animation == nullptr)
        return false;
    void* data = image;
    if (image != nullptr && copy == 1) {
        data = hookAllocAligned(length, 16, "load_3d_animation");
        if (data != nullptr)
            std::memcpy(data, image, length);
    }
    if (data == nullptr || slot < 0 || !ism2ObjSetAnimation(work->obj, static_cast<std::uint32_t>(slot), data, length)) {
        if (copy == 1 && data != nullptr)
            hookFree(data);
        animation->flags |= kSys3dFailed;
        return false;
    }
    animation->data = data;
    animation->size = length;
    animation->flags |= kAnimationBound | (copy == 1 ? kImageCopied : 0);
    return true;
}

bool modelWorkSetTexture(Sys3dModel* work, int slot, GptTexture* texture)
{
    if (work == nullptr || texture == nullptr || ism2ObjGetTextureCount(work->obj) == 0 || slot < 0 ||
        slot >= static_cast<int>(kSys3dMaxTextures) || work->textures[slot] != nullptr ||
        !ism2ObjSetTexture(work->obj, static_cast<std::uint32_t>(slot), texture))
        return false;
    gptSetTextureWrap(&texture->low, 2, 2);
    gptSetTextureFilter(&texture->low, 1, 1);
    work->textures[slot] = texture;
    work->boundMask |= 1u << slot;
    work->flags |= kModelTexturesNotOwned | kSys3dComplete | kSys3dTexturesReady | kSys3dTexturesRequested;
    return true;
}

void modelWorkRelease(Sys3dModel* work)
{
    if (work == nullptr)
        return;
    if ((work->flags & kFromImage) == 0) {
        sys3dReleaseModel(work);
        return;
    }
    if ((work->flags & kSys3dDataLoaded) == 0)
        return;
    ism2ObjRelease(&work->obj);
    if ((work->flags & kModelTexturesNotOwned) == 0)
        for (GptTexture*& texture : work->textures)
            if (texture != nullptr)
                gptReleaseTexture(texture);
    if ((work->flags & kImageCopied) != 0)
        hookFree(work->data);
    sys3dClearModelWork(work);
}

// ---- the character model pool -----------------------------------------------------------------

CModel* getCharaModel(int index)
{
    return index >= 0 && index < kCharaModelCount ? &g_charaModels[index] : nullptr;
}

void charaModelsInit()
{
    for (int i = 0; i < kCharaModelCount; ++i) {
        g_charaModels[i].init();
        g_charaModels[i].poolIndex = i;
    }
}

void charaModelsRelease()
{
    for (CModel& model : g_charaModels)
        model.release();
}
