// Model handles: an Ism2Obj pairs a model's runtime database with the scene
// node that draws it. Game code creates one from a loaded model file, binds
// textures and animations, places it, adds it to the 3D scene and releases
// it; every operation on a null handle does nothing and answers false, 0 or
// null. The model file and every bound animation file must stay loaded for
// the handle's life (the handle does not own them).
//
// Before any model exists the runtime's global set-up runs once (the boot's
// task "Ism2Global"): the allocator pair, the process-wide parameters and the
// model shader programs. Main thread, except creation, which a loader thread
// may run under the shared model lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/graphics/SceneGraph.h"

class CIsm2RuntimeDatabase;
struct GptTexture;
struct Task;
class TaskManager;

// The scene node of one model ("Ism2Node"): frustum-tested; its update hands
// the camera, colour, blend override, draw hook and frame factor to the
// database and runs the database's update; its draw draws the shapes of the
// scene's phase under the model's own matrix (and, when attached to another
// model's joint, under that joint's matrix).
class CIsm2SceneNode : public CSceneNodeBase {
public:
    CIsm2SceneNode();
    void update(CScene* scene, float frameFactor) override;
    void updateTimed(CScene* scene, std::uint32_t microseconds) override;
    bool beginDraw(CScene* scene) override;
    void draw(CScene* scene) override;
    void endDraw(CScene* scene) override;
    void setPosition(float x, float y, float z) override;
    void setPositionVec(const float* v) override;
    void getSortPoint(float* out) override;
    void getPosition(float* out) override;

    // Only when none is set yet.
    bool setDatabase(CIsm2RuntimeDatabase* database);
    CIsm2RuntimeDatabase* database() const { return database_; }
    void resetDrawHook() { setDrawHook(0, nullptr); }
    void setDrawHook(std::int32_t value, const void* pointer)
    {
        hookValue_ = value;
        hookPointer_ = pointer;
    }
    // A worker thread to be joined before the node goes (0: none).
    void setWorkerThread(std::uint32_t id) { worker_ = id; }
    void releaseWait();

private:
    CIsm2RuntimeDatabase* database_ = nullptr;
    std::uint32_t worker_ = 0;
    std::int32_t hookValue_ = 0;
    const void* hookPointer_ = nullptr;
    bool pushedParent_ = false;
};

struct Ism2Obj {
    CIsm2RuntimeDatabase* database;
    CIsm2SceneNode* node;
};

// A model from an ISM2 file of size bytes (prepared here when it is not).
// bankCount > 0 also makes an animation bank of that many slots; instancing
// picks the instanced shader sets. Null on any failure (nothing is left).
Ism2Obj* ism2ObjCreate(void* file, std::size_t size, std::uint32_t bankCount, bool instancing);
void ism2ObjRelease(Ism2Obj** obj);

bool ism2ObjCreateAnimationBank(Ism2Obj* obj, std::uint32_t count);
// Binds slot to an animation file of size bytes (prepared when needed).
bool ism2ObjSetAnimation(Ism2Obj* obj, std::uint32_t slot, void* file, std::size_t size);
void ism2ObjReleaseAnimations(Ism2Obj* obj);
std::uint32_t ism2ObjGetAnimationBankCount(Ism2Obj* obj);
std::uint32_t ism2ObjGetTrackFlags(Ism2Obj* obj, std::uint32_t track); // kIsm2TrackEmpty when none
bool ism2ObjPlayAnimation(Ism2Obj* obj, std::uint32_t slot, std::int32_t loopMode, float blendFrames,
                          std::int32_t playMode, float startFrame);
bool ism2ObjSetFixedFrame(Ism2Obj* obj, bool on, float frame);
bool ism2ObjSetAnimationSpeed(Ism2Obj* obj, float speed);
bool ism2ObjSetAnimationPaused(Ism2Obj* obj, bool on);
bool ism2ObjSetAnimationFrame(Ism2Obj* obj, float frame);

std::uint32_t ism2ObjGetTextureCount(Ism2Obj* obj);
const char* ism2ObjGetTextureName(Ism2Obj* obj, std::uint32_t i);
// Binds the record's device texture to entry i (by the entry's own name):
// Set only when the entry has none, Replace whatever it has. False while the
// record holds no texture.
bool ism2ObjSetTexture(Ism2Obj* obj, std::uint32_t i, const GptTexture* texture);
bool ism2ObjReplaceTexture(Ism2Obj* obj, std::uint32_t i, const GptTexture* texture);

bool ism2ObjSetPosition(Ism2Obj* obj, float x, float y, float z);
bool ism2ObjSetRotation(Ism2Obj* obj, float x, float y, float z); // radians
bool ism2ObjSetScale(Ism2Obj* obj, float x, float y, float z);
bool ism2ObjSetColor(Ism2Obj* obj, float r, float g, float b);
bool ism2ObjSetAlpha(Ism2Obj* obj, float a);
bool ism2ObjSetBlendMode(Ism2Obj* obj, std::int32_t mode);
bool ism2ObjSetDrawHook(Ism2Obj* obj, std::int32_t value, const void* pointer);
bool ism2ObjSetDrawType(Ism2Obj* obj, std::int32_t mode);
std::int32_t ism2ObjGetDrawType(Ism2Obj* obj);
// The named node's matrix in the model's node matrices; null when absent or
// the model has no joint transforms.
const float* ism2ObjGetNodeMatrix(Ism2Obj* obj, const char* nodeName);
// The child follows the parent's named joint; false (nothing linked) when
// the joint is missing.
bool ism2ObjAttachToJoint(Ism2Obj* parent, Ism2Obj* child, const char* jointName);
bool ism2ObjDetachFrom(Ism2Obj* parent, Ism2Obj* child);
bool ism2ObjAddToScene(Ism2Obj* obj);
bool ism2ObjRemoveFromScene(Ism2Obj* obj);

// The global set-up: false when the allocator pair is missing or a shader
// program cannot be made. Programs whose name has "skin_vp" only with
// hardware skinning.
bool initializeIsm2GlobalEnvironment(bool hardwareSkinning);
// Releases the container and the parameter record (tests; the game keeps them).
void terminateIsm2GlobalEnvironment();
// The boot's task "Ism2Global": the set-up in its created phase (with the
// render environment's shadow target as the shadow map), then it ends.
std::int32_t ism2GlobalTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
