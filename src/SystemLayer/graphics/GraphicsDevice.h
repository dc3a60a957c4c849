// The graphics device: the one object through which every frame is drawn and
// presented. It owns the default render target the whole game draws into, the
// shader container with the built-in shader sets, the current shader set, the
// fixed-function state words, the per-frame draw statistics and the frame
// clock. At the end of each frame it copies the default target's colour
// texture onto the window's back buffer and measures the frame.
//
// Game and engine code reach it through the flat gfx functions below. Main
// thread only, with the window's OpenGL context current. Callers hand vertex
// and index data over as client memory (GpuMemory.h); the device passes them
// to OpenGL through buffer objects of its own (GeometryStream.h).
#pragma once

#include <cstdint>

class CRenderTarget;
class CShaderContainer;
class CShaderSet;
class CSurface;
class CTexture;
class IWin32GraphicsDevice;
struct ShaderSetDesc;

struct GraphicsDeviceDesc {
    std::uint32_t width;            // the scaled 1920×1080 size
    std::uint32_t height;
    std::uint32_t backBufferWidth;  // size of the default render target and the first viewport
    std::uint32_t backBufferHeight;
    std::uint32_t count;            // 3
    std::uint32_t colorFormat;      // 6
    std::uint32_t depthFormat;      // 65538
    std::uint32_t sampleCount;      // 0: no multisampling
};

// Called at the end of every frame with the two values it was set with.
using PresentCallback = int (*)(std::uint32_t a, std::uint32_t b);

// Where the 1920×1080 image lands on the window: centre x, centre y, width,
// height, view width, view height (the window layer's screen metrics).
using PresentRectHook = void (*)(float* centreX, float* centreY, float* width, float* height, float* viewWidth,
                                 float* viewHeight);

// The millisecond system timer the frame clock reads (wraps after 2^32 ms).
using MillisecondTimer = std::uint32_t (*)();

class IGraphicsDevice {
public:
    virtual ~IGraphicsDevice() = default;
    virtual bool initialize(const GraphicsDeviceDesc* desc) = 0;
    virtual void finalize() = 0;
    virtual void setModeWord(std::int32_t mode) = 0;
    virtual void clear(std::int32_t ignored) = 0;
    virtual int endFrame() = 0;
    virtual PresentCallback setPresentCallback(PresentCallback callback, std::uint32_t a, std::uint32_t b) = 0;
    virtual int setRenderTarget(CRenderTarget* target, CSurface* color, CSurface* depth, std::uint32_t ignored) = 0;
    virtual void setRenderSurfaces(CSurface* color, CSurface* depth) = 0;
    virtual void restoreRenderTarget() = 0;
    virtual CSurface* getColorSurface() = 0;
    virtual CSurface* getDepthSurface() = 0;
    virtual CShaderContainer* getShaderContainer() = 0;
    virtual CShaderSet* createShaderSet(const char* name, const char* vertexName, const char* fragmentName,
                                        const ShaderSetDesc* desc) = 0;
    virtual CShaderSet* createShaderSet(const char* name, std::int32_t id, const char* vertexName,
                                        const char* fragmentName, const ShaderSetDesc* desc) = 0;
    virtual CShaderSet* findShaderSetById(std::int32_t id) = 0;
    virtual CShaderSet* findShaderSet(const char* name) = 0;
    virtual bool bindShaderSet(const char* name) = 0;
    virtual bool bindShaderSet(CShaderSet* set, std::int32_t argument) = 0;
    virtual void unbindShaderSet() = 0;
    virtual void setVertexStream(std::uint32_t stream, const void* data) = 0;
    virtual void setTexture(std::int32_t unit, CTexture* texture, std::uint32_t layer) = 0;
    virtual void setTexture(std::int32_t unit, CTexture* texture) = 0;
    // primitive: 0 points, 1 lines, 2 triangles, 3 triangle strip, 4 triangle fan;
    // index kind: 0 16-bit, 1 32-bit (other kinds draw nothing).
    virtual void drawIndexed(std::int32_t primitive, std::int32_t indexKind, const void* indices, std::int32_t count) = 0;
    virtual void drawPoints(std::int32_t indexKind, const void* indices, std::int32_t count) = 0;
    virtual void drawLines(std::int32_t indexKind, const void* indices, std::int32_t count) = 0;
    virtual void drawTriangles(std::int32_t indexKind, const void* indices, std::int32_t count) = 0;
    virtual void drawTriangleStrip(std::int32_t indexKind, const void* indices, std::int32_t count) = 0;
    virtual void drawTriangleFan(std::int32_t indexKind, const void* indices, std::int32_t count) = 0;
    virtual void setClearColor(float r, float g, float b, float a) = 0;
    virtual void setClearDepth(float depth) = 0;
    virtual void setCullMode(std::int32_t mode) = 0;
    virtual void setDepthFunc(std::int32_t func) = 0;
    virtual void setDepthWrite(bool write) = 0;
    virtual void setViewport(float centreX, float halfWidth, float centreY, float halfHeight, float depthCentre,
                             float depthHalfRange) = 0;
    virtual void setReady(std::int32_t ignored) = 0;
    virtual bool isReady() = 0;
    virtual void setScissor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) = 0;
    virtual bool isAvailable() = 0;
};

class CGraphicsDeviceBase {
public:
    explicit CGraphicsDeviceBase(IGraphicsDevice* native) : native_(native) {}
    virtual ~CGraphicsDeviceBase() = default;
    IGraphicsDevice* native() const { return native_; }

protected:
    IGraphicsDevice* native_;
};

class CGraphicsDevice : public CGraphicsDeviceBase {
public:
    using CGraphicsDeviceBase::CGraphicsDeviceBase;
    bool initialize(const GraphicsDeviceDesc* desc) { return native_->initialize(desc); }
    void finalize() { native_->finalize(); }
    void setModeWord(std::int32_t mode) { native_->setModeWord(mode); }
    void clear(std::int32_t ignored) { native_->clear(ignored); }
    int endFrame() { return native_->endFrame(); }
    PresentCallback setPresentCallback(PresentCallback callback, std::uint32_t a, std::uint32_t b)
    {
        return native_->setPresentCallback(callback, a, b);
    }
    int setRenderTarget(CRenderTarget* target, CSurface* color, CSurface* depth, std::uint32_t ignored)
    {
        return native_->setRenderTarget(target, color, depth, ignored);
    }
    void setRenderSurfaces(CSurface* color, CSurface* depth) { native_->setRenderSurfaces(color, depth); }
    void restoreRenderTarget() { native_->restoreRenderTarget(); }
    CSurface* getColorSurface() { return native_->getColorSurface(); }
    CSurface* getDepthSurface() { return native_->getDepthSurface(); }
    CShaderContainer* getShaderContainer() { return native_->getShaderContainer(); }
    CShaderSet* createShaderSet(const char* name, const char* vertexName, const char* fragmentName, const ShaderSetDesc* desc)
    {
        return native_->createShaderSet(name, vertexName, fragmentName, desc);
    }
    CShaderSet* createShaderSet(const char* name, std::int32_t id, const char* vertexName, const char* fragmentName,
                                const ShaderSetDesc* desc)
    {
        return native_->createShaderSet(name, id, vertexName, fragmentName, desc);
    }
    CShaderSet* findShaderSetById(std::int32_t id) { return native_->findShaderSetById(id); }
    CShaderSet* findShaderSet(const char* name) { return native_->findShaderSet(name); }
    bool bindShaderSet(const char* name) { return native_->bindShaderSet(name); }
    bool bindShaderSet(CShaderSet* set, std::int32_t argument) { return native_->bindShaderSet(set, argument); }
    void unbindShaderSet() { native_->unbindShaderSet(); }
    void setVertexStream(std::uint32_t stream, const void* data) { native_->setVertexStream(stream, data); }
    void setTexture(std::int32_t unit, CTexture* texture, std::uint32_t layer) { native_->setTexture(unit, texture, layer); }
    void setTexture(std::int32_t unit, CTexture* texture) { native_->setTexture(unit, texture); }
    void drawIndexed(std::int32_t primitive, std::int32_t indexKind, const void* indices, std::int32_t count)
    {
        native_->drawIndexed(primitive, indexKind, indices, count);
    }
    void drawPoints(std::int32_t k, const void* i, std::int32_t n) { native_->drawPoints(k, i, n); }
    void drawLines(std::int32_t k, const void* i, std::int32_t n) { native_->drawLines(k, i, n); }
    void drawTriangles(std::int32_t k, const void* i, std::int32_t n) { native_->drawTriangles(k, i, n); }
    void drawTriangleStrip(std::int32_t k, const void* i, std::int32_t n) { native_->drawTriangleStrip(k, i, n); }
    void drawTriangleFan(std::int32_t k, const void* i, std::int32_t n) { native_->drawTriangleFan(k, i, n); }
    void setClearColor(float r, float g, float b, float a) { native_->setClearColor(r, g, b, a); }
    void setClearDepth(float depth) { native_->setClearDepth(depth); }
    void setCullMode(std::int32_t mode) { native_->setCullMode(mode); }
    void setDepthFunc(std::int32_t func) { native_->setDepthFunc(func); }
    void setDepthWrite(bool write) { native_->setDepthWrite(write); }
    void setViewport(float cx, float hw, float cy, float hh, float dc, float dh) { native_->setViewport(cx, hw, cy, hh, dc, dh); }
    void setReady(std::int32_t ignored) { native_->setReady(ignored); }
    bool isReady() { return native_->isReady(); }
    void setScissor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) { native_->setScissor(x0, y0, x1, y1); }
    bool isAvailable() { return native_->isAvailable(); }
};

// Written once by createGraphicsDevice: the wrapper first, the native device second.
struct GraphicsDevicePair {
    CGraphicsDevice* wrapper;
    IWin32GraphicsDevice* native;
};
const GraphicsDevicePair& graphicsDevicePair();

// Start-up: creates the one device (after the GPU memory manager); false when
// an allocation fails, leaving the pair empty.
bool createGraphicsDevice();
// Finalizes and destroys the device and empties the pair (tests; the game
// keeps its device until process exit).
void releaseGraphicsDevice();

// Hooks the window layer installs: the present placement and the timer.
PresentRectHook gfxSetPresentRectHook(PresentRectHook hook);
MillisecondTimer gfxSetMillisecondTimer(MillisecondTimer timer); // null restores the system timer

bool gfxInitDevice(const GraphicsDeviceDesc* desc);
int gfxEndFrame();
void gfxClear(std::int32_t ignored);
PresentCallback gfxSetPresentCallback(PresentCallback callback, std::uint32_t a, std::uint32_t b);
int gfxSetRenderTarget(CRenderTarget* target, CSurface* color, CSurface* depth, std::uint32_t ignored);
void gfxSetRenderSurfaces(CSurface* color, CSurface* depth);
void gfxRestoreRenderTarget();
CShaderContainer* gfxGetShaderContainer();
CShaderSet* gfxFindShaderSet(const char* name);
// Binds the set and loads the matrix stack's seven matrices into it.
bool gfxBindShaderSet(CShaderSet* set, std::int32_t argument);
void gfxUnbindShaderSet();
void gfxSetVertexStream(std::uint32_t stream, const void* data);
void gfxSetTexture(std::int32_t unit, CTexture* texture); // null changes nothing
// primitive kinds 0 points, 1 lines, 2 triangles, 3 strip, 4 fan; others draw nothing.
void gfxDraw(std::int32_t primitive, std::int32_t indexKind, const void* indices, std::int32_t count);
void gfxDrawPoints(std::int32_t indexKind, const void* indices, std::int32_t count);
void gfxDrawLines(std::int32_t indexKind, const void* indices, std::int32_t count);
void gfxDrawTriangles(std::int32_t indexKind, const void* indices, std::int32_t count);
void gfxDrawTriangleStrip(std::int32_t indexKind, const void* indices, std::int32_t count);
void gfxDrawTriangleFan(std::int32_t indexKind, const void* indices, std::int32_t count);
void gfxSetClearColor(float r, float g, float b, float a);
void gfxSetClearDepth(float depth);
void gfxSetCullMode(std::int32_t mode);   // 0 off; 1 front faces counter-clockwise; 2 clockwise
void gfxSetDepthFunc(std::int32_t func);  // 0 NEVER … 7 ALWAYS; others LESS
void gfxSetDepthWrite(bool write);
std::int32_t gfxGetCullMode();
std::int32_t gfxGetDepthFunc();
bool gfxGetDepthWrite();
void gfxSetViewport(float centreX, float halfWidth, float centreY, float halfHeight, float depthCentre,
                    float depthHalfRange);
// Inclusive corners, in 1920×1080 units while the virtual-screen flag is set.
void gfxSetScissor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
void gfxSetModeWord(std::int32_t mode);
bool gfxIsAvailable();
float gfxGetAverageFps();
float gfxGetFrameFactor();
std::uint64_t gfxGetFrameTimeUs(); // time stamp of the last end of frame
