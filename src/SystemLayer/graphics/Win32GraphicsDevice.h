// OpenGL form of the graphics device (device layer only).
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/FrameClock.h"
#include "SystemLayer/graphics/GraphicsDevice.h"

// Declares the device that callers drive through IGraphicsDevice to clear, draw and present frames
// with OpenGL. A frame binds a target, a shader set, vertex streams and textures, issues indexed
// draws and closes with endFrame. Culling, depth, viewport, scissor and counter values are
// mirrored in members, so the const getters can answer without asking OpenGL. Built-in shader sets
// for clearing and for simple 2D and 3D drawing are kept beside the shader container.
struct GPUMemHandle;
class CShaderProgram;

// Holds its targets, surfaces, container and buffers through plain pointers and has a defaulted
// destructor, so destroying the device frees none of them. Teardown belongs to finalize, which has
// to run first.
class IWin32GraphicsDevice final : public IGraphicsDevice {
public:
    IWin32GraphicsDevice() = default;
    ~IWin32GraphicsDevice() override = default;

    bool initialize(const GraphicsDeviceDesc* desc) override;
    void finalize() override;
    // Only records the word for modeWord to give back; no OpenGL call is made here.
    void setModeWord(std::int32_t mode) override { modeWord_ = mode; }
    void clear(std::int32_t ignored) override;
    int endFrame() override;
    PresentCallback setPresentCallback(PresentCallback callback, std::uint32_t a, std::uint32_t b) override;
    int setRenderTarget(CRenderTarget* target, CSurface* color, CSurface* depth, std::uint32_t ignored) override;
    void setRenderSurfaces(CSurface* color, CSurface* depth) override;
    void restoreRenderTarget() override;
    // Reads the default surface member and not boundTarget_, so it does not look at which target
    // is bound at the moment.
    CSurface* getColorSurface() override { return defaultColorSurface_; }
    CSurface* getDepthSurface() override { return defaultDepthSurface_; }
    CShaderContainer* getShaderContainer() override { return shaderContainer_; }
    CShaderSet* createShaderSet(const char* name, const char* vertexName, const char* fragmentName,
                                const ShaderSetDesc* desc) override;
    CShaderSet* createShaderSet(const char* name, std::int32_t id, const char* vertexName, const char* fragmentName,
                                const ShaderSetDesc* desc) override;
    CShaderSet* findShaderSetById(std::int32_t id) override;
    CShaderSet* findShaderSet(const char* name) override;
    bool bindShaderSet(const char* name) override;
    bool bindShaderSet(CShaderSet* set, std::int32_t argument) override;
    void unbindShaderSet() override;
    void setVertexStream(std::uint32_t stream, const void* data) override;
    void setTexture(std::int32_t unit, CTexture* texture, std::uint32_t layer) override;
    // Short form for textures used through their first layer: it forwards with layer 0, so a
    // change to the three-argument form reaches both.
    void setTexture(std::int32_t unit, CTexture* texture) override { setTexture(unit, texture, 0); }
    void drawIndexed(std::int32_t primitive, std::int32_t indexKind, const void* indices, std::int32_t count) override;
    void drawPoints(std::int32_t k, const void* i, std::int32_t n) override;
    void drawLines(std::int32_t k, const void* i, std::int32_t n) override;
    void drawTriangles(std::int32_t k, const void* i, std::int32_t n) override;
    void drawTriangleStrip(std::int32_t k, const void* i, std::int32_t n) override;
    void drawTriangleFan(std::int32_t k, const void* i, std::int32_t n) override;
    void setClearColor(float r, float g, float b, float a) override;
    // Records the depth without touching OpenGL, so a new value has no effect until something
    // reads clearDepth_.
    void setClearDepth(float depth) override { clearDepth_ = depth; }
    void setCullMode(std::int32_t mode) override;
    void setDepthFunc(std::int32_t func) override;
    void setDepthWrite(bool write) override;
    // Takes centres and half extents, not a corner and a size: a centre of 960 with a half-width
    // of 960 spans 0 to 1920, the width the viewport members start with.
    void setViewport(float centreX, float halfWidth, float centreY, float halfHeight, float depthCentre,
                     float depthHalfRange) override;
    // The argument is unused: any call, even with 0, sets the flag to true.
    void setReady(std::int32_t) override { ready_ = true; }
    bool isReady() override { return ready_; }
    void setScissor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) override;
    bool isAvailable() override { return true; }

    // State words read directly by the flat getters and by tests.
    std::int32_t cullMode() const { return cullMode_; }
    std::int32_t depthFunc() const { return depthFunc_; }
    bool depthWrite() const { return depthWrite_; }
    std::int32_t modeWord() const { return modeWord_; }
    std::uint32_t primitivesThisFrame() const { return primitiveCount_; }
    std::uint32_t drawCallsThisFrame() const { return drawCallCount_; }
    const FrameClock& frameClock() const { return clock_; }
    CShaderSet* currentShaderSet() const { return currentSet_; }
    CRenderTarget* defaultRenderTarget() const { return defaultTarget_; }
    CRenderTarget* boundRenderTarget() const { return boundTarget_; }
    void viewport(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height) const;
    // The scissor box last given to OpenGL (x, y, width, height).
    void scissorBox(std::int32_t box[4]) const;
    bool virtualScreen() const { return virtualScreen_; }
    // The "clear" set's full-screen triangle: vertex and index records.
    GPUMemHandle* clearVertices() const { return clearVertices_; }
    GPUMemHandle* clearIndices() const { return clearIndices_; }

private:
    // Keeps a set together with the two programs it was made from. It has room for one set only,
    // so making a second through the same record replaces the pointers to the first.
    struct BuiltinSet {
        CShaderProgram* vertex = nullptr;
        CShaderProgram* fragment = nullptr;
        CShaderSet* set = nullptr;
    };
    bool buildBuiltinSets();
    void setViewportAndScissorFromSize(std::uint32_t width, std::uint32_t height);
    void presentTexture(CTexture* texture, float centreX, float centreY, float width, float height, float viewWidth,
                        float viewHeight, bool flip);

    std::uint32_t framebuffer_ = 0;
    std::int32_t modeWord_ = 1;
    CRenderTarget* defaultTarget_ = nullptr;
    CSurface* defaultColorSurface_ = nullptr;
    CSurface* defaultDepthSurface_ = nullptr;
    PresentCallback presentCallback_ = nullptr;
    // The two values given along with the callback. Each is 32 bits wide, so a 64-bit pointer does
    // not fit into one.
    std::uint32_t presentValues_[2] = {};
    CShaderContainer* shaderContainer_ = nullptr;
    CShaderSet* currentSet_ = nullptr;
    CRenderTarget* boundTarget_ = nullptr;
    bool ready_ = true;
    std::uint32_t primitiveCount_ = 0;
    std::uint32_t drawCallCount_ = 0;
    bool virtualScreen_ = true;
    std::int32_t viewportX_ = 0;
    std::int32_t viewportY_ = 0;
    // Until a viewport is set, viewport reports 1920 by 1080 at the origin, while scissorBox
    // reports an empty box of zeros. The two therefore do not agree on a fresh device.
    std::int32_t viewportWidth_ = 1920;
    std::int32_t viewportHeight_ = 1080;
    std::int32_t scissor_[4] = {};
    // This and depthFunc_ hold the device's own small codes, not OpenGL enums, whose depth
    // functions start at 0x200. They need translating before they reach OpenGL.
    std::int32_t cullMode_ = 1;
    std::int32_t depthFunc_ = 3;
    bool depthWrite_ = true;
    BuiltinSet clearSet_;
    GPUMemHandle* clearVertices_ = nullptr;
    GPUMemHandle* clearIndices_ = nullptr;
    float clearColor_[4] = {};
    // 1.0 is the far end of OpenGL's default depth range, so with a less-than test anything nearer
    // passes after a clear.
    float clearDepth_ = 1.0f;
    // Three indices make the single triangle that covers the screen, so this has to match the
    // contents of clearIndices_.
    std::int32_t clearIndexCount_ = 3;
    BuiltinSet draw2dFlat_;
    BuiltinSet draw2dTex_; // ends holding "draw2dtex_noblend", the second set made through it
    BuiltinSet draw3dFlat_;
    BuiltinSet draw3dTex_;
    FrameClock clock_;
};
