// The three render scene orders the render environment puts on the order
// list, and the nodes they draw.
//
// A frame, in priority order:
// - the 3D order (0x50000): the shadow pass into the shadow-map target, then
//   into the main target (through the post-effect chain when it is on) the
//   background scene in phase 0 (gpt passes 0 and 1), the model scene in
//   phases 0 and 1, the foreground scene in phase 1 (gpt pass 2);
// - the post-effect order (0x70000): a pending screenshot, then the main
//   target's picture copied over the device's own target;
// - the 2D order (0x90000): gpt passes 3 and 4 over it, without a clear.
// Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/SceneGraph.h"

class CRenderTarget;
class CShaderSet;
class CSurface;
class CTexture;
struct GPUMemHandle;

// The scenes a 3D order draws: used from the first, ended by the first null.
constexpr int kScene3DListSize = 5;

class CRenderOrderScene3D : public CRenderSceneOrderBase {
public:
    void update() override;
    void render() override;
    virtual void setTarget(CRenderTarget* target) { target_ = target; }
    virtual void setShadowTarget(CRenderTarget* target) { shadowTarget_ = target; }
    virtual void setCamera(CCameraNode* camera) { camera_ = camera; }
    virtual void setLight(CLightNode* light) { light_ = light; }
    // Up to four scenes (the list ends at the first null) and the shadow scene.
    void setScenes(CScene* const* scenes, int count);
    void setShadowScene(CShadowScene* scene) { shadowScene_ = scene; }

    CRenderTarget* target() const { return target_; }

private:
    CScene* scenes_[kScene3DListSize] = {};
    CShadowScene* shadowScene_ = nullptr;
    CCameraNode* camera_ = nullptr;
    CRenderTarget* target_ = nullptr;
    CRenderTarget* shadowTarget_ = nullptr;
    CSurface* colorOverride_ = nullptr; // never set: the target's own surfaces
    CSurface* depthOverride_ = nullptr;
    CLightNode* light_ = nullptr;
};

class CRenderOrderScene2D : public CRenderSceneOrderBase {
public:
    void update() override;
    void render() override;
    virtual void setCamera(CCameraNode* camera) { camera_ = camera; }
    void setScene(CScene* scene) { scene_ = scene; }

private:
    CScene* scene_ = nullptr;
    CCameraNode* camera_ = nullptr;
};

// ---- nodes ------------------------------------------------------------------------------

// The command-list nodes replay gpt passes where their scene draws them.
// Always drawn; their update does nothing.
class CMgsCommandListNode : public CSceneNodeBase {
public:
    explicit CMgsCommandListNode(const char* name);
    void update(CScene* scene, float frameFactor) override {}
    bool prepareDraw() override { return true; }
};

// Phase 0: flushes the gpt batch, then passes 0 and 1.
class CMgs3DBGNode : public CMgsCommandListNode {
public:
    CMgs3DBGNode() : CMgsCommandListNode("Mgs3DBGNode") {}
    void draw(CScene* scene) override;
};

// Phase 1: pass 2.
class CMgs3DNode : public CMgsCommandListNode {
public:
    CMgs3DNode() : CMgsCommandListNode("Mgs3DNode") {}
    void draw(CScene* scene) override;
};

// Passes 3 and 4, whatever the phase.
class CMgs2DNode : public CMgsCommandListNode {
public:
    CMgs2DNode() : CMgsCommandListNode("Mgs2DNode") {}
    void draw(CScene* scene) override;
};

// A full-screen quad that draws its source texture through its shader set:
// no depth test, no depth writes, no culling, positions in clip space (it
// pushes nothing and pops nothing).
class CPostEffectQuadNode : public CSceneNodeBase {
public:
    ~CPostEffectQuadNode() override;
    // The shader set over the two programs and the quad of four vertices
    // (x, y, z, u, v); false when any part cannot be made.
    bool create(const char* setName, std::int32_t setId, const char* vertexName, std::uint32_t vertexSource,
                const char* fragmentName, std::uint32_t fragmentSource, const float (&quad)[20]);
    bool prepareDraw() override { return true; }
    bool beginDraw(CScene* scene) override;
    void endDraw(CScene* scene) override {}
    void draw(CScene* scene) override;
    void setSourceTexture(CTexture* texture) { source_ = texture; }
    CTexture* sourceTexture() const { return source_; }

private:
    GPUMemHandle* vertexHandle_ = nullptr;
    void* vertices_ = nullptr;
    GPUMemHandle* indexHandle_ = nullptr;
    void* indices_ = nullptr;
    CTexture* source_ = nullptr;
    CShaderSet* set_ = nullptr;
};

// Copies the source to the whole target, the right way up.
class CPostEffectFinalizeNode : public CPostEffectQuadNode {
public:
    bool create();
};

// Copies the source into a texture with its first row at the top, alpha 1.
class CScreenShotNode : public CPostEffectQuadNode {
public:
    bool create();
};

class CRenderOrderPostEffect : public CRenderSceneOrder {
public:
    ~CRenderOrderPostEffect() override;
    void update() override;
    void render() override;
    // The post-effect scene with the finalize node, and the screenshot node;
    // false when any of them cannot be made.
    bool createNodes();
    void setSources(CTexture* color, CTexture* depth);
    void setCameras(CCameraNode* camera3D, CCameraNode* camera2D);
    // The next render copies the frame's picture into the texture's first
    // layer through the target, once.
    void requestScreenShot(CRenderTarget* target, CTexture* texture);

    CTexture* sourceColor() const { return sourceColor_; }
    CTexture* sourceDepth() const { return sourceDepth_; }
    CPostEffectFinalizeNode* finalizeNode() const { return finalizeNode_; }
    CScreenShotNode* screenShotNode() const { return screenShotNode_; }
    bool screenShotPending() const { return shotTarget_ != nullptr && shotTexture_ != nullptr; }

private:
    CTexture* sourceColor_ = nullptr;
    CTexture* sourceDepth_ = nullptr;
    CCameraNode* camera3D_ = nullptr;
    CCameraNode* camera2D_ = nullptr;
    CScene* scene_ = nullptr;
    CPostEffectFinalizeNode* finalizeNode_ = nullptr;
    CScreenShotNode* screenShotNode_ = nullptr;
    CRenderTarget* shotTarget_ = nullptr;
    CTexture* shotTexture_ = nullptr;
};
