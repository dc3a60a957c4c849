// Model handles, the model scene node and the runtime's global set-up.
#include "SystemLayer/graphics/Ism2Obj.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Ism2Runtime.h"
#include "SystemLayer/graphics/Ism2SceneParams.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/RenderEnv.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Shader.h"

namespace {

// Null until initializeIsm2GlobalEnvironment creates it and again after
// terminateIsm2GlobalEnvironment, so ism2GetShaderContainer answers null outside that span.
CShaderContainer* g_container = nullptr;

// One program to register: the container gets the name and the address of resource, which points
// into these constant tables.
struct ProgramEntry {
    const char* name;
    std::uint32_t resource;
};

// Registration order: vertex programs, then fragment programs. Resource 1112
// (the outline program of unskinned shapes) is not registered.
const ProgramEntry kVertexPrograms[] = {
    {"ism2_vp", 1100},
    {"ism2skin_vp", 1101},
    {"ism2shadow_vp", 1102},
    {"ism2shadowskin_vp", 1103},
    {"ism2shadowmap_vp", 1104},
    {"ism2shadowmapskin_vp", 1105},
    {"ism2instance_vp", 1106},
    {"ism2instanceskin_vp", 1107},
    {"ism2instanceshadow_vp", 1108},
    {"ism2instanceshadowskin_vp", 1109},
    {"ism2instanceshadowmap_vp", 1110},
    {"ism2instanceshadowmapskin_vp", 1111},
    {"ism2edgeskin_vp", 1113},
};
// Registered with or without hardware skinning; only the vertex table is filtered by name.
const ProgramEntry kFragmentPrograms[] = {
    {"ism2flat_fp", 1200}, {"ism2shadow_fp", 1201}, {"ism2toonedgetex_fp", 1202},
    {"ism2_007_fp", 1203}, {"ism2_008_fp", 1204},   {"ism2_009_fp", 1205},
    {"ism2_00B_fp", 1206}, {"ism2_00D_fp", 1207},   {"ism2edge_fp", 1208},
};

// The gate in front of the handle functions. Both halves must be there, so a handle still under
// construction does not pass until ism2ObjCreate has set its node.
bool usable(const Ism2Obj* obj)
{
    return obj != nullptr && obj->database != nullptr && obj->node != nullptr;
}

// Runs an animation operation on the model under the shared lock.
template <class Operation>
bool withModel(Ism2Obj* obj, Operation operation)
{
    // False can mean an unusable handle, a model that could not be locked or an operation that
    // failed; callers cannot tell these apart. The operation gets a non-null model and must not
    // unlock it, as the unlock below pairs with the lock here.
    if (!usable(obj))
        return false;
    Ism2RuntimeModel* model = obj->database->lockModel();
    if (model == nullptr)
        return false;
    const bool result = operation(model);
    obj->database->unlockModel(&model);
    return result;
}

// The databases are built with placement new in memory from ism2Alloc, so they are destroyed by
// hand and given back through ism2Free; a plain delete would use the wrong allocator. Null is
// accepted because creation may fail before there is a database.
void destroyDatabase(CIsm2RuntimeDatabase* database)
{
    if (database == nullptr)
        return;
    database->~CIsm2RuntimeDatabase();
    ism2Free(database);
}

} // namespace

CShaderContainer* ism2GetShaderContainer()
{
    return g_container;
}

// ---- the scene node ------------------------------------------------------------------

CIsm2SceneNode::CIsm2SceneNode()
{
    setName("Ism2Node");
    setDrawMode(kDrawModeFrustum);
}

// Hands the frame's inputs to the database first and runs its update last, so that the update
// works with this frame's eye, time factor, colour, blend override and hook.
void CIsm2SceneNode::update(CScene* scene, float frameFactor)
{
    if (database_ != nullptr) {
        // Without a camera the eye stays where it was.
        if (CCameraNode* camera = scene != nullptr ? scene->getCamera() : nullptr) {
            float eye[3], direction[3];
            camera->getEye(eye);
            camera->getDirection(direction);
            ism2DbSetEyePosition(database_, eye);
            ism2DbSetEyeDirection(database_, direction);
        }
        // The model lock is held just for the time factor and given back before the database calls
        // that follow. Without a model this step is skipped and the rest still runs.
        Ism2RuntimeModel* model = database_->lockModel();
        if (model != nullptr) {
            ism2AnimSetTimeFactor(model, frameFactor);
            database_->unlockModel(&model);
        }
        float rgba[4];
        getModulationColor(rgba);
        ism2DbSetModColor(database_, rgba[0], rgba[1], rgba[2], rgba[3]);
        ism2DbSetBlendOverride(database_, getBlendOverride());
        // Passed on at each update, so a hook changed through setDrawHook reaches the database
        // with the next update, not at once.
        ism2DbSetDrawHook(database_, hookValue_, hookPointer_);
        database_->update();
    }
    CSceneNodeBase::update(scene, frameFactor);
}

// 16000 microseconds count as one frame: 8000 give a factor of 0.5, 32000 give 2.0, and a 60 Hz
// frame of about 16667 gives roughly 1.04.
void CIsm2SceneNode::updateTimed(CScene* scene, std::uint32_t microseconds)
{
    update(scene, static_cast<float>(microseconds) / 16000.0f);
}

bool CIsm2SceneNode::beginDraw(CScene* scene)
{
    // Cleared before anything can be pushed, so that endDraw pops only what this very call pushed.
    pushedParent_ = false;
    if (database_ != nullptr) {
        Ism2RuntimeModel* model = database_->lockModel();
        if (model != nullptr) {
            CMatrixStack* stack = scene != nullptr ? scene->getMatrixStack() : nullptr;
            if (database_->parentDatabase() != nullptr && stack != nullptr) {
                const float* joint = ism2DbGetParentMatrix(database_);
                stack->push();
                // The push above happens even without a joint matrix; the model then draws under
                // the unchanged matrix, and the pop in endDraw still has its partner.
                if (joint != nullptr)
                    stack->multiplyMatrix(joint);
                stack->updateDerived();
                pushedParent_ = true;
            }
            // Scale, then the rotation (Z · Y · X), then the translation.
            float scale[16], rotation[16], rs[16], local[16];
            // Rotation times scale leaves elements 12 to 14 at zero, so writing the position there
            // equals multiplying by a translation on the left. With scale 2, no rotation and
            // position (5, 0, 0), the point (1, 0, 0) goes to (2, 0, 0) and then to (7, 0, 0).
            m4MakeScale(scale, {model->scale[0], model->scale[1], model->scale[2]});
            m4MakeRotationZYX(rotation, model->rotation[0], model->rotation[1], model->rotation[2]);
            m4Mul(rs, rotation, scale);
            m4Copy(local, rs);
            local[12] = model->position[0];
            local[13] = model->position[1];
            local[14] = model->position[2];
            setMatrix(local, nullptr);
            database_->unlockModel(&model);
        }
    }
    // Both branches set all three states, so nothing is inherited from the node drawn before. With
    // a blend override the model leaves the depth buffer alone and does not hide what is drawn
    // after it.
    if (getBlendOverride() == 0) {
        gfxSetDepthFunc(1);
        gfxSetDepthWrite(true);
        gfxSetCullMode(1);
    } else {
        gfxSetDepthFunc(3);
        gfxSetDepthWrite(false);
        gfxSetCullMode(0);
    }
    return CSceneNodeBase::beginDraw(scene);
}

void CIsm2SceneNode::draw(CScene* scene)
{
    if (database_ != nullptr && scene != nullptr)
        ism2DbDraw(database_, scene->getPhase());
}

// Undoes beginDraw in reverse: the base class first, then the parent's matrix. The scene must be
// the one beginDraw was given, because the pop goes to that scene's stack.
void CIsm2SceneNode::endDraw(CScene* scene)
{
    CSceneNodeBase::endDraw(scene);
    if (pushedParent_) {
        CMatrixStack* stack = scene != nullptr ? scene->getMatrixStack() : nullptr;
        if (stack != nullptr)
            stack->pop();
        pushedParent_ = false;
    }
}

// The position goes to the database, not into the node's matrix: beginDraw replaces that matrix
// with one built from the model's values.
void CIsm2SceneNode::setPosition(float x, float y, float z)
{
    ism2DbSetPosition(database_, x, y, z);
}

// A null vector leaves the position as it was.
void CIsm2SceneNode::setPositionVec(const float* v)
{
    if (v != nullptr)
        ism2DbSetPosition(database_, v[0], v[1], v[2]);
}

// Sorting uses the model's position, the same answer as getPosition, and not a centre worked out
// from its shapes.
void CIsm2SceneNode::getSortPoint(float* out)
{
    ism2DbGetPosition(database_, out);
}

void CIsm2SceneNode::getPosition(float* out)
{
    ism2DbGetPosition(database_, out);
}

// The node only borrows the database: ism2ObjRelease destroys the node first and the database
// after it.
bool CIsm2SceneNode::setDatabase(CIsm2RuntimeDatabase* database)
{
    if (database_ != nullptr)
        return false;
    database_ = database;
    return true;
}

// Blocks until the worker has ended. The id is cleared so that a second call does not join the
// same thread again, and the hook is reset so that the node keeps no pointer to the caller's data.
void CIsm2SceneNode::releaseWait()
{
    if (worker_ != 0) {
        threadJoin(worker_);
        worker_ = 0;
    }
    resetDrawHook();
}

// ---- handles ------------------------------------------------------------------------

Ism2Obj* ism2ObjCreate(void* file, std::size_t size, std::uint32_t bankCount, bool instancing)
{
    // Works in place on the caller's block, converting and linking it where needed. A block
    // prepared earlier is only checked again, not changed.
    if (!ism2PrepareFile(file, size))
        return nullptr;
    char label[32];
    // The label fits in any case: nine characters, at most sixteen hex digits and the terminator
    // make 26 of the 32 bytes.
    std::snprintf(label, sizeof label, "Ism2Obj %lX", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(file)));
    auto* obj = static_cast<Ism2Obj*>(ism2Alloc(sizeof(Ism2Obj), label));
    if (obj == nullptr)
        return nullptr;

    void* memory = ism2Alloc(sizeof(CIsm2RuntimeDatabase), "CIsm2RuntimeDatabaseInstance");
    CIsm2RuntimeDatabase* database = memory != nullptr ? new (memory) CIsm2RuntimeDatabase() : nullptr;
    // The fields of obj are not set yet, so failures up to the build are undone by hand;
    // ism2ObjRelease reads both fields and must not see them in this state.
    if (database == nullptr || !database->init()) {
        destroyDatabase(database);
        ism2Free(obj);
        return nullptr;
    }
    bool built = false;
    if (database->lock()) {
        // A build that fails halfway is released under the same lock, before the database is
        // destroyed.
        built = database->build(file, true);
        if (!built)
            database->release();
        database->unlock();
    }
    if (!built) {
        destroyDatabase(database);
        ism2Free(obj);
        return nullptr;
    }
    obj->database = database;
    // Shapes whose sets cannot be made are not drawn; the model stays.
    if (Ism2RuntimeModel* model = database->lockModel()) {
        ism2CreateShaderSets(model, instancing);
        database->unlockModel(&model);
    }

    std::snprintf(label, sizeof label, "Ism2Node %lX", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(file)));
    memory = ism2Alloc(sizeof(CIsm2SceneNode), label);
    // Assigned even when the allocation failed, because ism2ObjRelease tests this field for null.
    obj->node = memory != nullptr ? new (memory) CIsm2SceneNode() : nullptr;
    if (obj->node != nullptr) {
        obj->node->resetDrawHook();
        obj->node->setDatabase(database);
    }
    // The bank comes last because ism2ObjCreateAnimationBank refuses a handle without database and
    // node. From here on both fields are set, so a failure can go through the normal release. A
    // bankCount of 0 makes no bank.
    if (obj->node == nullptr || (bankCount != 0 && !ism2ObjCreateAnimationBank(obj, bankCount))) {
        ism2ObjRelease(&obj);
        return nullptr;
    }
    return obj;
}

// Takes the node apart first, then the shader sets and the database it draws from, and the
// handle's memory last. The caller's pointer becomes null, so releasing it twice does nothing.
void ism2ObjRelease(Ism2Obj** handle)
{
    if (handle == nullptr || *handle == nullptr)
        return;
    Ism2Obj* obj = *handle;
    if (obj->node != nullptr) {
        obj->node->releaseWait();
        // The render environment and a parent node may both hold this node; it leaves both before
        // its memory goes.
        renderEnvRemoveNode(obj->node);
        obj->node->detach();
        // Models attached to this one's joints stay, unattached.
        while (!obj->node->children().empty()) {
            // Takes the front child anew each time, since removeChild changes the list being
            // walked.
            CSceneNodeBase* child = obj->node->children().front();
            // Only model nodes have a database linked to this one. That link must go too, since
            // their beginDraw would otherwise still ask for a joint matrix of a parent about to be
            // destroyed.
            if (auto* model = dynamic_cast<CIsm2SceneNode*>(child))
                ism2DbDetachFromParent(model->database());
            obj->node->removeChild(child);
        }
        obj->node->~CIsm2SceneNode();
        ism2Free(obj->node);
    }
    if (CIsm2RuntimeDatabase* database = obj->database) {
        // The shader sets hang on the model, so they are released while it can still be locked,
        // before term.
        if (Ism2RuntimeModel* model = database->lockModel()) {
            ism2ReleaseShaderSets(model);
            database->unlockModel(&model);
        }
        database->term();
        destroyDatabase(database);
    }
    ism2Free(obj);
    *handle = nullptr;
}

// The bank is made only once ism2AnimCreate has succeeded; the order of the two calls matters.
bool ism2ObjCreateAnimationBank(Ism2Obj* obj, std::uint32_t count)
{
    return withModel(obj, [count](Ism2RuntimeModel* m) { return ism2AnimCreate(m) && ism2AnimCreateBank(m, count); });
}

bool ism2ObjSetAnimation(Ism2Obj* obj, std::uint32_t slot, void* file, std::size_t size)
{
    return withModel(obj, [&](Ism2RuntimeModel* m) { return ism2AnimBind(m, slot, file, size, 30.0f); });
}

void ism2ObjReleaseAnimations(Ism2Obj* obj)
{
    withModel(obj, [](Ism2RuntimeModel* m) {
        ism2AnimReleaseBank(m);
        return true;
    });
}

// The count starts at 0, which is also the answer when the operation never ran.
std::uint32_t ism2ObjGetAnimationBankCount(Ism2Obj* obj)
{
    std::uint32_t count = 0;
    withModel(obj, [&](Ism2RuntimeModel* m) {
        count = ism2AnimGetBankCount(m);
        return true;
    });
    return count;
}

// An unusable handle gives the same answer as an empty track.
std::uint32_t ism2ObjGetTrackFlags(Ism2Obj* obj, std::uint32_t track)
{
    std::uint32_t flags = kIsm2TrackEmpty;
    withModel(obj, [&](Ism2RuntimeModel* m) {
        flags = ism2AnimGetTrackFlags(m, track);
        return true;
    });
    return flags;
}

bool ism2ObjPlayAnimation(Ism2Obj* obj, std::uint32_t slot, std::int32_t loopMode, float blendFrames,
                          std::int32_t playMode, float startFrame)
{
    return withModel(obj, [&](Ism2RuntimeModel* m) {
        return ism2AnimPlay(m, slot, loopMode, blendFrames, playMode, startFrame);
    });
}

// True says that the setting reached a model. The speed, pause and frame setters below answer in
// the same way.
bool ism2ObjSetFixedFrame(Ism2Obj* obj, bool on, float frame)
{
    return withModel(obj, [&](Ism2RuntimeModel* m) {
        ism2AnimSetFixedFrame(m, on, frame);
        return true;
    });
}

bool ism2ObjSetAnimationSpeed(Ism2Obj* obj, float speed)
{
    return withModel(obj, [&](Ism2RuntimeModel* m) {
        ism2AnimSetSpeed(m, speed);
        return true;
    });
}

bool ism2ObjSetAnimationPaused(Ism2Obj* obj, bool on)
{
    return withModel(obj, [&](Ism2RuntimeModel* m) {
        ism2AnimSetPaused(m, on);
        return true;
    });
}

bool ism2ObjSetAnimationFrame(Ism2Obj* obj, float frame)
{
    return withModel(obj, [&](Ism2RuntimeModel* m) {
        ism2AnimSetFrame(m, frame);
        return true;
    });
}

std::uint32_t ism2ObjGetTextureCount(Ism2Obj* obj)
{
    return usable(obj) ? ism2DbGetTextureCount(obj->database) : 0;
}

const char* ism2ObjGetTextureName(Ism2Obj* obj, std::uint32_t i)
{
    return usable(obj) ? ism2DbGetTextureName(obj->database, i) : nullptr;
}

// The index only serves to find the name, and the database binds by that name. The name is tested
// first because it is null for an unusable handle, which keeps obj->database from being read in
// that case.
bool ism2ObjSetTexture(Ism2Obj* obj, std::uint32_t i, const GptTexture* texture)
{
    const char* name = ism2ObjGetTextureName(obj, i);
    return name != nullptr && texture != nullptr && texture->low.texture != nullptr &&
           ism2DbSetTextureOnce(obj->database, name, texture->low.texture);
}

bool ism2ObjReplaceTexture(Ism2Obj* obj, std::uint32_t i, const GptTexture* texture)
{
    const char* name = ism2ObjGetTextureName(obj, i);
    return name != nullptr && texture != nullptr && texture->low.texture != nullptr &&
           ism2DbSetTexture(obj->database, name, texture->low.texture);
}

bool ism2ObjSetPosition(Ism2Obj* obj, float x, float y, float z)
{
    return usable(obj) && ism2DbSetPosition(obj->database, x, y, z);
}

bool ism2ObjSetRotation(Ism2Obj* obj, float x, float y, float z)
{
    return usable(obj) && ism2DbSetRotation(obj->database, x, y, z);
}

bool ism2ObjSetScale(Ism2Obj* obj, float x, float y, float z)
{
    return usable(obj) && ism2DbSetScale(obj->database, x, y, z);
}

// Stored on the node; the database gets it at the node's next update, as it does the alpha.
bool ism2ObjSetColor(Ism2Obj* obj, float r, float g, float b)
{
    if (!usable(obj))
        return false;
    obj->node->setModulationColor(r, g, b);
    return true;
}

bool ism2ObjSetAlpha(Ism2Obj* obj, float a)
{
    if (!usable(obj))
        return false;
    obj->node->setModulationAlpha(a);
    return true;
}

// Read in two places: beginDraw picks the depth and cull states from it at the next draw, while
// the database gets it only at the next update.
bool ism2ObjSetBlendMode(Ism2Obj* obj, std::int32_t mode)
{
    if (!usable(obj))
        return false;
    obj->node->setBlendOverride(mode);
    return true;
}

// Only the pointer is kept, not what it points to, so the data must live until the hook is
// replaced or the model is released.
bool ism2ObjSetDrawHook(Ism2Obj* obj, std::int32_t value, const void* pointer)
{
    if (!usable(obj))
        return false;
    obj->node->setDrawHook(value, pointer);
    return true;
}

bool ism2ObjSetDrawType(Ism2Obj* obj, std::int32_t mode)
{
    if (!usable(obj))
        return false;
    obj->node->setDrawMode(mode);
    return true;
}

std::int32_t ism2ObjGetDrawType(Ism2Obj* obj)
{
    return usable(obj) ? obj->node->getDrawMode() : 0;
}

// The result points into the model's own matrices and must not be used after the handle is
// released.
const float* ism2ObjGetNodeMatrix(Ism2Obj* obj, const char* nodeName)
{
    std::uint32_t index = 0;
    if (!usable(obj) || !ism2DbGetNodeMatrixIndex(obj->database, nodeName, &index))
        return nullptr;
    return ism2DbGetNodeMatrix(obj->database, index);
}

// Makes two links: the databases, from which beginDraw gets the joint's matrix, and the scene
// nodes.
bool ism2ObjAttachToJoint(Ism2Obj* parent, Ism2Obj* child, const char* jointName)
{
    if (!usable(parent) || !usable(child) || parent == child)
        return false;
    // Done first because it can fail on a missing joint; the child's place in the node tree is
    // then still untouched.
    if (!ism2DbAttachToParent(child->database, parent->database, jointName))
        return false;
    // The child leaves its former parent before it gets the new one, so that it hangs in one place
    // only.
    child->node->detach();
    parent->node->addChild(child->node);
    return true;
}

// Undoes both links of ism2ObjAttachToJoint. The child is not put anywhere else; ism2ObjAddToScene
// does that.
bool ism2ObjDetachFrom(Ism2Obj* parent, Ism2Obj* child)
{
    if (!usable(parent) || !usable(child))
        return false;
    ism2DbDetachFromParent(child->database);
    parent->node->removeChild(child->node);
    return true;
}

bool ism2ObjAddToScene(Ism2Obj* obj)
{
    if (!usable(obj))
        return false;
    renderEnvAddNode(obj->node);
    return true;
}

bool ism2ObjRemoveFromScene(Ism2Obj* obj)
{
    if (!usable(obj))
        return false;
    renderEnvRemoveNode(obj->node);
    return true;
}

// ---- global set-up --------------------------------------------------------------------

bool initializeIsm2GlobalEnvironment(bool hardwareSkinning)
{
    // The allocator pair is set before anything of the runtime is created.
    const AllocatorHooks& hooks = defaultAllocatorHooks();
    if (!ism2SetAllocator(hooks.allocAligned, hooks.free))
        return false;
    if (!ism2CreateGlobalParameter())
        return false;
    // Programs are registered only by the call that creates the container.
    if (g_container == nullptr) {
        g_container = createShaderContainer();
        if (g_container == nullptr)
            return false;
        bool ok = true;
        for (const ProgramEntry& entry : kVertexPrograms) {
            // Matches the end of the name: ism2edgeskin_vp is skipped, ism2_vp is not. Without
            // hardware skinning 6 of the 13 vertex programs remain.
            if (!hardwareSkinning && std::strstr(entry.name, "skin_vp") != nullptr)
                continue;
            // The create call stands before ok in the expression so that it runs even after an
            // earlier failure; the other way round, the first failure would stop all later
            // registrations.
            ok = g_container->createVertexProgram(entry.name, &entry.resource) != nullptr && ok;
        }
        for (const ProgramEntry& entry : kFragmentPrograms)
            ok = g_container->createFragmentProgram(entry.name, &entry.resource) != nullptr && ok;
        if (!ok)
            return false;
    }
    return true;
}

// Goes backwards through the set-up, container before parameters. With the container null again, a
// later initialisation builds a new one.
void terminateIsm2GlobalEnvironment()
{
    if (g_container != nullptr)
        releaseShaderContainer(&g_container);
    g_container = nullptr;
    ism2DestroyGlobalParameter();
}

// Acts in phase 0 only and answers 1 there whether the set-up worked or not; a failure shows only
// in the diagnostic output. Other phases answer 0.
std::int32_t ism2GlobalTaskProc(TaskManager*, std::int32_t phase, Task*)
{
    if (phase == 0) {
        // Every device this program runs on skins on the graphics card.
        if (initializeIsm2GlobalEnvironment(true)) {
            // Without a shadow target no shadow map is set, and the set-up still counts as a
            // success.
            if (CRenderTarget* shadow = renderEnvGetShadowTarget())
                ism2SetShadowMap(shadow->getColorTexture());
            diagPrint("ISM2 initializeIsm2GlobalEnvironment succeed.\n");
        } else {
            diagPrint("!!!ERROR!!! : ISM2 initializeIsm2GlobalEnvironment fail.\n");
        }
        return 1;
    }
    return 0;
}
