/*
 * Builds the objects that make up a frame and keeps them in one heap record reached through g_env.
 * setUp makes the parts, wires them together and puts the orders on the scene graph's list; after
 * that renderEnvSwap turns the orders to the other main target each frame. The calls that use or
 * hand out a part look the record up through env() and allow for a missing part, because setUp can
 * stop half way and leaves what it made. renderEnvRelease takes everything down, users before the
 * things they use.
 */
#include "SystemLayer/graphics/RenderEnv.h"

#include "SystemLayer/graphics/CameraNode.h"
#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/RenderOrders.h"
#include "SystemLayer/graphics/RenderTarget.h"

namespace {

struct CRenderEnv {
    // Index, 0 or 1, of the main target the 3D order draws into.
    std::int32_t bufferIndex = 0;
    CRenderTarget* mainTargets[2] = {};
    CRenderTarget* shadowTarget = nullptr;
    CRenderOrderScene3D* order3D = nullptr;
    CRenderOrderPostEffect* orderPostEffect = nullptr;
    CRenderOrderScene2D* order2D = nullptr;
    CScene* background = nullptr;
    CScene* model = nullptr;
    CScene* spare = nullptr; // made and never drawn
    CScene* foreground = nullptr;
    CShadowScene* shadow = nullptr;
    CScene* scene2D = nullptr;
    CCameraNode* camera3D = nullptr;
    CCameraNode* camera2D = nullptr;
    CMgs3DBGNode* node3DBG = nullptr;
    CMgs3DNode* node3D = nullptr;
    CMgs2DNode* node2D = nullptr;
    CLightNode* light = nullptr;
};
CRenderEnv* g_env = nullptr;

// Every operation first makes the record, cleared, when there is none.
CRenderEnv* env()
{
    if (g_env == nullptr)
        g_env = deviceNew<CRenderEnv>("CRenderEnv");
    return g_env;
}

// gptSetCameraOrbit moves the 3D scene camera through this.
void orbitCamera(float fieldOfView, const float eye[3], const float target[3], const float up[3])
{
    // Looked up at each call rather than captured, so a move before set-up finds null and does
    // nothing.
    CCameraNode* camera = getRenderEnv3DCamera();
    if (camera == nullptr)
        return;
    // Zero or less keeps the current projection. A positive angle replaces all of it, so the far
    // plane also goes from the 100 given in setUp to 1000.
    if (fieldOfView > 0.0f)
        camera->setPerspective(fieldOfView, 1.7777778f, 0.01f, 1000.0f);
    camera->setLookAt(eye[0], eye[1], eye[2], target[0], target[1], target[2], up[0], up[1], up[2]);
}

// Stores each part in the record as soon as it is made, so that after a false return
// renderEnvRelease can still find it. Later steps read earlier ones: the post-effect order takes
// the first target's textures and both cameras, and the 3D order takes the scenes.
bool setUp(CRenderEnv& e, const RenderTargetDesc* mainTarget, const RenderTargetDesc* shadowTarget)
{
    for (CRenderTarget*& target : e.mainTargets)
        if ((target = createRenderTarget(mainTarget)) == nullptr)
            return false;
    if ((e.shadowTarget = createRenderTarget(shadowTarget)) == nullptr)
        return false;
    e.bufferIndex = 0;

    if ((e.camera3D = createCameraNode()) == nullptr)
        return false;
    e.camera3D->setName("3D Scene Camera");
    e.camera3D->setProjectionMode(kProjectionPerspective);
    // 0.7853982 is a quarter of pi, 45 degrees; 1.7777778 is 16:9.
    e.camera3D->setPerspective(0.7853982f, 1.7777778f, 0.01f, 100.0f);
    e.camera3D->setLookAt(0.0f, 0.1f, -0.1f, 0.0f, 0.01f, 0.0f, 0.0f, 1.0f, 0.0f);
    // Installed only once the camera exists; renderEnvRelease takes a non-null camera3D as the
    // sign that the hook is set.
    gptSetOrbitCameraHook(orbitCamera);

    if ((e.camera2D = createCameraNode()) == nullptr)
        return false;
    e.camera2D->setName("2D Scene Camera");
    e.camera2D->setProjectionMode(kProjectionOrthographic);
    e.camera2D->setNear(0.001f);
    e.camera2D->setFar(1000.0f);
    e.camera2D->setOrtho(-1.0f, 1.0f, -1.0f, 1.0f);
    e.camera2D->setLookAt(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f);

    e.order3D = deviceNew<CRenderOrderScene3D>("RenderSceneOrderInstance");
    e.orderPostEffect = deviceNew<CRenderOrderPostEffect>("RenderSceneOrderInstance");
    e.order2D = deviceNew<CRenderOrderScene2D>("RenderSceneOrderInstance");
    if (e.order3D == nullptr || e.orderPostEffect == nullptr || e.order2D == nullptr)
        return false;
    e.order3D->priority = 0x50000;
    e.orderPostEffect->priority = 0x70000;
    e.order2D->priority = 0x90000;

    for (CScene** scene : {&e.background, &e.model, &e.spare, &e.foreground, &e.scene2D})
        if ((*scene = sceneCreate()) == nullptr)
            return false;
    if ((e.shadow = deviceNew<CShadowScene>("ShadowSceneInstance")) == nullptr)
        return false;
    if (!e.shadow->initialize()) {
        // sceneRelease takes a CScene**, which the address of a CShadowScene* does not convert to,
        // hence the copy. The member is cleared so that renderEnvRelease does not release the
        // scene a second time.
        CScene* shadow = e.shadow;
        e.shadow = nullptr;
        sceneRelease(&shadow);
        return false;
    }

    if (!e.orderPostEffect->createNodes())
        return false;
    // The first target matches bufferIndex 0, so both orders agree even before the first swap.
    CRenderTarget* first = e.mainTargets[0];
    e.orderPostEffect->setSources(first->getColorTexture(), first->getDepthTexture());
    e.orderPostEffect->setCameras(e.camera3D, e.camera2D);

    if ((e.light = createLightNode()) == nullptr)
        return false;
    e.light->lightReserved();
    e.light->setLightPosition(0.0f, 100.0f, 0.0f);
    e.light->setLightDirection(0.0f, -1.0f, 0.0f);
    e.light->setColor(1.0f, 1.0f, 1.0f);

    e.order3D->setTarget(first);
    e.order3D->setShadowTarget(e.shadowTarget);
    e.order3D->setCamera(e.camera3D);
    // Position decides the phases: the 3D order draws entries 0 and 1 in phase 0 and entries 1 and
    // up in phase 1. Moving a scene changes which passes its nodes get.
    CScene* const list[3] = {e.background, e.model, e.foreground};
    e.order3D->setScenes(list, 3);
    e.order3D->setShadowScene(e.shadow);
    e.order2D->setCamera(e.camera2D);
    e.order2D->setScene(e.scene2D);

    sceneGraphAddOrder(e.order3D);
    sceneGraphAddOrder(e.orderPostEffect);
    sceneGraphAddOrder(e.order2D);

    e.node3DBG = deviceNew<CMgs3DBGNode>("[MGS3DBG]NodeInstance");
    e.node3D = deviceNew<CMgs3DNode>("[MGS3D]NodeInstance");
    e.node2D = deviceNew<CMgs2DNode>("[MGS2D]NodeInstance");
    if (e.node3DBG == nullptr || e.node3D == nullptr || e.node2D == nullptr)
        return false;
    // Replaces the names the node constructors gave, such as "Mgs3DBGNode".
    e.node3DBG->setName("MGS3DBG");
    e.node3D->setName("MGS3D");
    e.node2D->setName("MGS2D");
    // node3DBG draws only in phase 0 and node3D only in phase 1. The background scene gets just
    // the first and the foreground scene just the second, so exchanging the two nodes would leave
    // both undrawn.
    e.background->addNode(e.node3DBG);
    e.foreground->addNode(e.node3D);
    e.scene2D->addNode(e.node2D);

    // The light is the model scene's; it stays off until the game turns it on.
    e.model->addLight(e.light);
    e.light->setEnabled(0);
    e.light->setType(2);
    e.order3D->setLight(e.light);

    gfxSetClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gfxSetClearDepth(1.0f);
    return true;
}

} // namespace

bool renderEnvCreate(const RenderTargetDesc* mainTarget, const RenderTargetDesc* shadowTarget)
{
    // setUp writes over the pointers in the record without releasing them, so a second call needs
    // renderEnvRelease first.
    CRenderEnv* e = env();
    return e != nullptr && setUp(*e, mainTarget, shadowTarget);
}

void renderEnvSwap()
{
    CRenderEnv* e = env();
    if (e == nullptr)
        return;
    // Alternates 0, 1, 0: the first swap gives 1 - 0 = 1, the next 1 - 1 = 0. Both orders must
    // change together, or the copy would show the picture of the frame before.
    e->bufferIndex = 1 - e->bufferIndex;
    CRenderTarget* target = e->mainTargets[e->bufferIndex];
    if (e->order3D != nullptr)
        e->order3D->setTarget(target);
    if (e->orderPostEffect != nullptr && target != nullptr)
        e->orderPostEffect->setSources(target->getColorTexture(), target->getDepthTexture());
}

void renderEnvAddNode(CSceneNodeBase* node)
{
    // A node given before the model scene exists is dropped, not kept for later.
    CRenderEnv* e = env();
    if (e != nullptr && e->model != nullptr)
        e->model->addNode(node);
}

void renderEnvRemoveNode(CSceneNodeBase* node)
{
    CRenderEnv* e = env();
    if (e != nullptr && e->model != nullptr)
        e->model->removeNode(node);
}

CCameraNode* getRenderEnv3DCamera()
{
    CRenderEnv* e = env();
    return e != nullptr ? e->camera3D : nullptr;
}

CRenderTarget* renderEnvGetShadowTarget()
{
    CRenderEnv* e = env();
    return e != nullptr ? e->shadowTarget : nullptr;
}

void renderEnvRequestScreenShot(CRenderTarget* target, CTexture* texture)
{
    CRenderEnv* e = env();
    if (e != nullptr && e->orderPostEffect != nullptr)
        e->orderPostEffect->requestScreenShot(target, texture);
}

RenderEnvParts renderEnvParts()
{
    RenderEnvParts parts{};
    // Read directly, not through env(), so that asking does not create a record; without one every
    // field is zero or null.
    const CRenderEnv* e = g_env;
    if (e == nullptr)
        return parts;
    parts.bufferIndex = e->bufferIndex;
    parts.mainTargets[0] = e->mainTargets[0];
    parts.mainTargets[1] = e->mainTargets[1];
    parts.shadowTarget = e->shadowTarget;
    parts.order3D = e->order3D;
    parts.orderPostEffect = e->orderPostEffect;
    parts.order2D = e->order2D;
    parts.background = e->background;
    parts.model = e->model;
    parts.spare = e->spare;
    parts.foreground = e->foreground;
    parts.shadow = e->shadow;
    parts.scene2D = e->scene2D;
    parts.camera3D = e->camera3D;
    parts.camera2D = e->camera2D;
    parts.node3DBG = e->node3DBG;
    parts.node3D = e->node3D;
    parts.node2D = e->node2D;
    parts.light = e->light;
    return parts;
}

void renderEnvRelease()
{
    CRenderEnv* e = g_env;
    if (e == nullptr)
        return;
    // Cleared before the camera goes. Left installed, a later camera move would reach orbitCamera,
    // whose lookup makes a new empty record.
    if (e->camera3D != nullptr)
        gptSetOrbitCameraHook(nullptr);
    // Orders take themselves off the order list as they go.
    deviceDelete(e->order3D);
    deviceDelete(e->orderPostEffect);
    deviceDelete(e->order2D);
    CScene* shadow = e->shadow;
    // Scenes go before the nodes and the light added to them, so none is left holding a deleted
    // object.
    for (CScene** scene : {&e->background, &e->model, &e->spare, &e->foreground, &e->scene2D, &shadow})
        sceneRelease(scene);
    deviceDelete(e->node3DBG);
    deviceDelete(e->node3D);
    deviceDelete(e->node2D);
    releaseLightNode(&e->light);
    releaseCameraNode(&e->camera3D);
    releaseCameraNode(&e->camera2D);
    releaseRenderTarget(&e->mainTargets[0]);
    releaseRenderTarget(&e->mainTargets[1]);
    releaseRenderTarget(&e->shadowTarget);
    deviceDelete(e);
    // e is only a local copy; without this env() would go on handing out the deleted record.
    g_env = nullptr;
}
