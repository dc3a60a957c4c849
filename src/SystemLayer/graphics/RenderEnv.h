// The render environment: the one object that assembles the frame. It owns
// the two main render targets (drawn into on alternate frames), the
// shadow-map target, the three render scene orders with the scenes they
// draw, the 3D and 2D scene cameras, the three command-list nodes and the
// light. Start-up makes and wires it once; the frame loop swaps its buffers
// between the scene graph's update and render; the game adds model nodes,
// moves the 3D camera and asks for screenshots through the functions below.
//
// Scenes, in the 3D order's list: background (the node replaying gpt passes
// 0 and 1), model (the nodes given to renderEnvAddNode, and the light),
// foreground (gpt pass 2); the 2D scene holds the node of passes 3 and 4.
// Main thread only.
#pragma once

#include <cstdint>

class CCameraNode;
class CLightNode;
class CRenderOrderPostEffect;
class CRenderOrderScene2D;
class CRenderOrderScene3D;
class CRenderTarget;
class CScene;
class CSceneNodeBase;
class CShadowScene;
class CTexture;
struct RenderTargetDesc;

// Start-up, after the graphics device, the matrix stack and the scene graph:
// the targets, cameras, orders, scenes, nodes and light, wired. False at the
// first failure (what was made stays).
bool renderEnvCreate(const RenderTargetDesc* mainTarget, const RenderTargetDesc* shadowTarget);
// Once a frame between sceneGraphUpdate and sceneGraphRender: the 3D order
// draws into the other main target, and the post-effect order copies from it.
void renderEnvSwap();
void renderEnvAddNode(CSceneNodeBase* node);
void renderEnvRemoveNode(CSceneNodeBase* node);
// Null before set-up.
CCameraNode* getRenderEnv3DCamera();
CRenderTarget* renderEnvGetShadowTarget();
// The next post-effect render copies the frame's picture into the texture's
// first layer through the target.
void renderEnvRequestScreenShot(CRenderTarget* target, CTexture* texture);

// Everything the environment holds, for tests and tools.
struct RenderEnvParts {
    std::int32_t bufferIndex;
    CRenderTarget* mainTargets[2];
    CRenderTarget* shadowTarget;
    CRenderOrderScene3D* order3D;
    CRenderOrderPostEffect* orderPostEffect;
    CRenderOrderScene2D* order2D;
    CScene* background;
    CScene* model;
    CScene* spare;
    CScene* foreground;
    CShadowScene* shadow;
    CScene* scene2D;
    CCameraNode* camera3D;
    CCameraNode* camera2D;
    CSceneNodeBase* node3DBG;
    CSceneNodeBase* node3D;
    CSceneNodeBase* node2D;
    CLightNode* light;
};
RenderEnvParts renderEnvParts();
// Releases everything the environment made and takes its orders off the
// order list (teardown; the game keeps it until process exit).
void renderEnvRelease();
