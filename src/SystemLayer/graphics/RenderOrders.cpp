/*
 * Draws a frame through three orders, each with an update that hands its scenes their camera and a
 * render that draws them. The 3D order also loads fog and light values for the model shaders, then
 * draws its scenes under a phase number that the command-list nodes read to choose their gpt
 * passes. The post-effect order draws the resulting colour texture through quad nodes, into a
 * requested screenshot and then to the device's target, and the 2D order draws on top. Each render
 * target set here is restored before the function returns, so the orders leave no target bound for
 * one another.
 */
#include "SystemLayer/graphics/RenderOrders.h"

#include <cstring>

#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Ism2SceneParams.h"
#include "SystemLayer/graphics/PostEffects.h"
#include "SystemLayer/graphics/RenderTarget.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"

namespace {

// Quads of the two copy nodes: x, y, z, u, v; drawn as a fan of 0, 1, 2, 3.
const float kFinalizeQuad[20] = {
    -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, //
    1.0f, -1.0f, 0.0f, 1.0f, 1.0f,  //
    1.0f, 1.0f, 0.0f, 1.0f, 0.0f,   //
    -1.0f, 1.0f, 0.0f, 0.0f, 0.0f,  //
};
// Maps corners to texture coordinates just as kFinalizeQuad does, (-1, -1) to (0, 1) for one, but
// runs clockwise where that one runs counter-clockwise. Both show because beginDraw turns culling
// off.
const float kScreenShotQuad[20] = {
    -1.0f, 1.0f, 0.0f, 0.0f, 0.0f,  //
    1.0f, 1.0f, 0.0f, 1.0f, 0.0f,   //
    1.0f, -1.0f, 0.0f, 1.0f, 1.0f,  //
    -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, //
};
const std::uint16_t kFanIndices[4] = {0, 1, 2, 3};

} // namespace

// ---- the 3D order -------------------------------------------------------------------------------

void CRenderOrderScene3D::setScenes(CScene* const* scenes, int count)
{
    // Rewrites every slot, so nothing of a longer earlier list remains. The last slot is always
    // null: a count of 3 fills slots 0 to 2 and clears 3 and 4, and a count of 5 or more still
    // keeps only four scenes.
    for (int i = 0; i < kScene3DListSize; ++i)
        scenes_[i] = i < count && i < kScene3DListSize - 1 ? scenes[i] : nullptr;
}

void CRenderOrderScene3D::update()
{
    // Set on every update, with or without a light.
    ism2SetFogRange(5.0f, 15.0f);
    if (light_ != nullptr) {
        const float* position = light_->getLightPosition();
        const float* direction = light_->getLightDirection();
        if (camera_ != nullptr) {
            // The model shaders light in view space.
            const float* view = camera_->getViewMatrix();
            Vec4 viewPosition, viewDirection;
            // The w of 1 lets the view's translation move the position; the 0 below keeps it out
            // of the direction, which is only turned. Under a view that only translates, direction
            // (0, -1, 0) stays as it is while the position shifts.
            mgsMatrixTransformXYZW(&viewPosition, view, position[0], position[1], position[2], 1.0f);
            mgsMatrixTransformXYZW(&viewDirection, view, direction[0], direction[1], direction[2], 0.0f);
            ism2SetLightPosition(viewPosition.x, viewPosition.y, viewPosition.z);
            ism2SetLightDirection(viewDirection.x, viewDirection.y, viewDirection.z);
        } else {
            ism2SetLightPosition(position[0], position[1], position[2]);
            ism2SetLightDirection(direction[0], direction[1], direction[2]);
        }
        float color[4];
        light_->getModulationColor(color);
        ism2SetLightColor(color[0], color[1], color[2], color[3]);
    }
    for (CScene* scene : scenes_) {
        if (scene == nullptr)
            break;
        scene->setCamera(camera_);
        scene->update();
    }
}

void CRenderOrderScene3D::render()
{
    if (shadowTarget_ != nullptr && shadowScene_ != nullptr) {
        // The shadow map is finished and its target restored before the main target is bound.
        // Every listed scene goes through the shadow scene, not just the models.
        gfxSetRenderTarget(shadowTarget_, shadowTarget_->getColorSurface(), shadowTarget_->getDepthSurface(), 0);
        gfxClear(0);
        for (CScene* scene : scenes_) {
            if (scene == nullptr)
                break;
            shadowScene_->drawScene(scene);
        }
        gfxRestoreRenderTarget();
    }

    SPFX& postEffect = SPFX::instance();
    if (target_ != nullptr) {
        gfxSetRenderTarget(target_, colorOverride_, depthOverride_, 1);
        gfxClear(0);
        // Must follow both calls above: begin saves the framebuffer bound at this point for end to
        // write to, and the clear has to reach the main target before the chain redirects drawing.
        postEffect.begin(target_->getColorSurface());
    }
    // Phase 0 for the first two scenes, phase 1 from the second to the last:
    // behind the models, the models twice, in front of them.
    for (int i = 0; i < 2 && scenes_[i] != nullptr; ++i) {
        scenes_[i]->setPhase(0);
        scenes_[i]->draw();
    }
    // With three scenes, the loop above draws 0 and 1 and this one draws 1 and 2.
    for (int i = 1; i < kScene3DListSize && scenes_[i] != nullptr; ++i) {
        scenes_[i]->setPhase(1);
        scenes_[i]->draw();
        // Back to 0 so that the next frame's shadow pass, which sets no phase here, finds the
        // scene in phase 0.
        scenes_[i]->setPhase(0);
    }
    if (target_ != nullptr) {
        // Before the restore, so the main target holds the finished picture when the post-effect
        // order reads its texture.
        postEffect.end();
        gfxRestoreRenderTarget();
    }
}

// ---- the 2D order ----------------------------------------------------------------------------------

void CRenderOrderScene2D::update()
{
    if (scene_ == nullptr)
        return;
    scene_->setCamera(camera_);
    scene_->update();
}

void CRenderOrderScene2D::render()
{
    if (scene_ == nullptr)
        return;
    // Over the finished picture: no clear.
    gfxSetRenderSurfaces(nullptr, nullptr);
    scene_->draw();
    gfxRestoreRenderTarget();
}

// ---- command-list nodes ---------------------------------------------------------------------------

CMgsCommandListNode::CMgsCommandListNode(const char* name)
{
    setName(name);
    setDrawMode(kDrawModeAlways);
}

void CMgs3DBGNode::draw(CScene* scene)
{
    // As wired by the render environment, this is the first command-list node drawn in a frame, so
    // its one flush also serves passes 2 to 4, which are replayed later.
    if (scene == nullptr || scene->getPhase() != 0)
        return;
    // The frame's last batch is still open: close it so it is replayed.
    gptFlush();
    gptRunPass(0);
    gptRunPass(1);
}

void CMgs3DNode::draw(CScene* scene)
{
    if (scene != nullptr && scene->getPhase() == 1)
        gptRunPass(2);
}

void CMgs2DNode::draw(CScene* scene)
{
    // No phase test, since the 2D order sets no phase on its scene.
    gptRunPass(3);
    gptRunPass(4);
}

// ---- the copy nodes ---------------------------------------------------------------------------------

CPostEffectQuadNode::~CPostEffectQuadNode()
{
    const GpuMemFunctionTable& memory = gpuMemFunctions();
    for (GPUMemHandle** handle : {&vertexHandle_, &indexHandle_}) {
        // The block is freed through its handle, so the handle has to be destroyed second.
        memory.free(*handle);
        memory.destroyHandle(handle);
    }
    if (set_ != nullptr) {
        if (CShaderContainer* container = gfxGetShaderContainer())
            container->releaseShaderSet(set_);
    }
}

bool CPostEffectQuadNode::create(const char* setName, std::int32_t setId, const char* vertexName,
                                 std::uint32_t vertexSource, const char* fragmentName, std::uint32_t fragmentSource,
                                 const float (&quad)[20])
{
    // On failure the buffers stay in the members for the destructor, while programs are given back
    // here, because no member refers to them until a shader set owns them. quad is a reference to
    // an array, so sizeof gives all 80 bytes (20 floats), not the size of a pointer.
    const GpuMemFunctionTable& memory = gpuMemFunctions();
    if (!memory.createHandle(&vertexHandle_) || !memory.allocKind(sizeof quad, vertexHandle_, 2) ||
        !memory.createHandle(&indexHandle_) || !memory.allocKind(sizeof kFanIndices, indexHandle_, 2))
        return false;
    vertices_ = memory.address(vertexHandle_, 1);
    indices_ = memory.address(indexHandle_, 1);
    std::memcpy(vertices_, quad, sizeof quad);
    std::memcpy(indices_, kFanIndices, sizeof kFanIndices);

    CShaderContainer* container = gfxGetShaderContainer();
    if (container == nullptr)
        return false;
    CShaderProgram* vertex = container->createVertexProgram(vertexName, &vertexSource);
    CShaderProgram* fragment = container->createFragmentProgram(fragmentName, &fragmentSource);
    if (vertex == nullptr || fragment == nullptr) {
        // One program may have been made without the other.
        container->releaseVertexProgram(vertex);
        container->releaseFragmentProgram(fragment);
        return false;
    }
    const ShaderSetDesc desc{}; // no blending
    set_ = container->createShaderSet(setName, setId, vertex, fragment, &desc);
    if (set_ == nullptr) {
        container->releaseVertexProgram(vertex);
        container->releaseFragmentProgram(fragment);
        return false;
    }
    set_->clearAttributes();
    set_->clearStreams();
    // Matches the quad layout: three position floats at offset 0, two texture floats at offset 12
    // (3 x 4 bytes), and 20 bytes from one vertex to the next.
    if (!set_->addPosition(0, 0, kElementFloat, 3) || !set_->addTexCoord(0, 0, 12, kElementFloat, 2) ||
        !set_->addStream(20, 0, nullptr) || !set_->commit()) {
        container->releaseShaderSet(set_); // gives back the programs too
        set_ = nullptr;
        return false;
    }
    return true;
}

bool CPostEffectQuadNode::beginDraw(CScene*)
{
    // endDraw is empty, so these states stay in force after the quad; whatever draws next must set
    // the ones it depends on.
    gfxSetDepthFunc(7);
    gfxSetDepthWrite(false);
    gfxSetCullMode(0);
    return true;
}

void CPostEffectQuadNode::draw(CScene*)
{
    if (set_ == nullptr || !gfxBindShaderSet(set_, 1))
        return;
    set_->setTextureByKind(kSemanticTexture, "AlbedoTexture", source_, 0);
    gfxSetVertexStream(0, vertices_);
    // The fan makes triangles 0, 1, 2 and 0, 2, 3, which together cover the whole of clip space.
    gfxDrawTriangleFan(kIndex16, indices_, 4);
    gfxUnbindShaderSet();
}

bool CPostEffectFinalizeNode::create()
{
    setName("PostEffectFinalizeNode");
    setDrawMode(kDrawModeAlways);
    return CPostEffectQuadNode::create("PostEffectFinalizeShaderSet", 4096, "PostEffectVP", 1055,
                                       "PostEffectFinalizeFP", 1056, kFinalizeQuad);
}

bool CScreenShotNode::create()
{
    return CPostEffectQuadNode::create("PostEffectReductionShaderSet", 4097, "ScreenShotVP", 1050, "ScreenShotFP",
                                       1051, kScreenShotQuad);
}

// ---- the post-effect order --------------------------------------------------------------------------

CRenderOrderPostEffect::~CRenderOrderPostEffect()
{
    // The scene goes first because it holds the finalize node.
    sceneRelease(&scene_);
    deviceDelete(finalizeNode_);
    deviceDelete(screenShotNode_);
}

bool CRenderOrderPostEffect::createNodes()
{
    scene_ = sceneCreate();
    if (scene_ == nullptr)
        return false;
    finalizeNode_ = deviceNew<CPostEffectFinalizeNode>("CPostEffectFinalizeNodeInstance");
    if (finalizeNode_ == nullptr || !finalizeNode_->create())
        return false;
    screenShotNode_ = deviceNew<CScreenShotNode>("CScreenShotNodeInstance");
    if (screenShotNode_ == nullptr || !screenShotNode_->create())
        return false;
    // Only the finalize node joins the scene. The screenshot node draws into another target and
    // only on request, so render drives it by hand.
    scene_->addNode(finalizeNode_);
    return true;
}

void CRenderOrderPostEffect::setSources(CTexture* color, CTexture* depth)
{
    sourceColor_ = color;
    sourceDepth_ = depth;
}

void CRenderOrderPostEffect::setCameras(CCameraNode* camera3D, CCameraNode* camera2D)
{
    camera3D_ = camera3D;
    camera2D_ = camera2D;
}

void CRenderOrderPostEffect::requestScreenShot(CRenderTarget* target, CTexture* texture)
{
    // There is one slot: a second request before the next render replaces the first, and a null in
    // either argument leaves nothing pending.
    shotTarget_ = target;
    shotTexture_ = texture;
}

void CRenderOrderPostEffect::update()
{
    if (scene_ == nullptr)
        return;
    scene_->setCamera(camera2D_);
    scene_->update();
}

void CRenderOrderPostEffect::render()
{
    // The sources are taken here, after the swap, so both copies show the
    // picture this frame's 3D order has just drawn.
    if (screenShotPending()) {
        if (screenShotNode_ != nullptr) {
            screenShotNode_->setSourceTexture(sourceColor_);
            gfxSetRenderTarget(shotTarget_, shotTexture_->getLayerSurface(0), nullptr, 1);
            // The same begin, draw, end sequence a scene node has; beginDraw is needed for the
            // depth and cull states.
            screenShotNode_->beginDraw(scene_);
            screenShotNode_->draw(scene_);
            screenShotNode_->endDraw(scene_);
            gfxRestoreRenderTarget();
        }
        // Cleared even when there is no screenshot node, so a request is used up by one render and
        // its pointers are not kept.
        shotTarget_ = nullptr;
        shotTexture_ = nullptr;
    }
    // Set at each render because the swap changes the source every frame.
    if (finalizeNode_ != nullptr)
        finalizeNode_->setSourceTexture(sourceColor_);
    // All null selects the device's own target, which the 2D order then draws over.
    gfxSetRenderTarget(nullptr, nullptr, nullptr, 0);
    gfxClear(0);
    if (scene_ != nullptr)
        scene_->draw();
    gfxRestoreRenderTarget();
}
