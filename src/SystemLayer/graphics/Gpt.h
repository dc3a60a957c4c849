// The gpt drawing layer: how game and 2D-runtime code draws flat and textured
// primitives and sprites, in 2D pixel space or in 3D.
//
// Nothing is drawn when a gpt function is called. Vertices and 16-bit indices
// go into CPU-side vertex and index memories; consecutive primitives that
// share their state extend one batch; every batch and every state change
// becomes a command on the list of the current render pass. The five passes
// are replayed by the scene graph's command-list nodes at fixed places of the
// frame (gptRunPass): 0 and 1 behind the 3D models, 2 in front of them, 3 and
// 4 over the finished 3D picture.
//
// A frame: gptFrameReset (the framework's begin-frame, before any task draws)
// -> tasks select passes and record -> the scene-graph render replays the
// passes -> gptBeginFrame at present rewinds the memories and lists.
//
// 2D coordinates are pixels of the 1920 × 1080 virtual screen, origin at the
// top left, y downwards; 3D coordinates go through the matrix stack's view
// and projection. Main thread only.
#pragma once

#include <cstdint>

class CShaderSet;
struct GptTexture;

// What callers pass for each vertex (40 bytes): position (w is not read),
// colour 0 to 1, texture coordinates.
struct GptVertex {
    float x, y, z, w;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(GptVertex) == 40);

// Passes, modes and blend variants.
constexpr std::int32_t kGptPassCount = 5;
constexpr std::int32_t kGptMode3D = 0;
constexpr std::int32_t kGptMode2D = 1;
enum : std::int32_t {
    kGptBlendMix = 0,      // source × alpha + destination × (1 − alpha)
    kGptBlendMultiple = 1, // source × alpha + destination × destination
    kGptBlendAdd = 2,      // source × alpha + destination
    kGptBlendSubtract = 3, // destination − source × alpha
    kGptBlendCustom = 4,   // no set: only custom draws use it
};

// Primitive kinds of gptDrawPrim, with the input vertices each uses for a count n.
enum : std::int32_t {
    kGptTriangles = 0,     // 3n vertices
    kGptTriangleStrip = 1, // n + 2 vertices, n triangles, all of the same winding
    kGptTriangleFan = 2,   // n + 2 vertices, n triangles; quads (n = 2) are clipped to a cached scissor
    kGptLines = 3,         // 2n vertices
    kGptPointsPlusOne = 4, // n + 1 points
    kGptNothing = 5,       // nothing
    kGptPoints = 6,        // n points
};

// The sprite record callers fill.
struct SpriteDrawParam {
    float width, height;
    float pivotX, pivotY;             // the point of the sprite that lands on the draw position
    float scaleX, scaleY;
    float rotationX, rotationY, rotationZ; // radians
    float r, g, b, a;
    GptTexture* texture;
    std::int32_t coordinateMode;      // 0 none, 1 rect as texture coordinates, 2 rect in texels
    float rect[4];                    // mode 1: left u, top v, right u, bottom v; mode 2: x, y, width, height
    std::int32_t blendType;           // 1 to 4 select blend variants 0 to 3; others keep the pass's
};

using GptCommandCallback = void (*)(void* payload);
// Called at replay with the user data and the bound set, to set its uniforms.
using GptCustomDrawCallback = void (*)(void* userData, CShaderSet* set);
// Where gptSetCameraOrbit puts the 3D scene camera (the render environment
// installs it): field of view (radians; 0 or less keeps the projection), eye,
// look target, up.
using GptOrbitCameraHook = void (*)(float fieldOfView, const float eye[3], const float target[3], const float up[3]);

// ---- context and frame cycle ---------------------------------------------------------------

// The context with 3 MiB each of command, vertex and index memory and the
// texture pool of 512 records. False when any of them cannot be made (start-up
// then stops) or when the context exists already.
bool gptInit();
// The context alone: false when a memory or the context itself cannot be made.
bool gptCreateRenderContext(std::uint32_t commandSize, std::uint32_t vertexSize, std::uint32_t indexSize);
// Destroys the context, its shader sets and memories and the texture pool
// (tests; the game keeps them until exit).
void gptTerm();

// Begin-frame, before any task draws: a full batch reset (pass 0 current).
void gptFrameReset();
// Run at present: rewinds the memories and the five lists and installs the
// default state in every pass.
void gptBeginFrame();

// Selects the mode (1 2D, 0 3D) and the pass (0 to 4; negative: 3 in 2D, 2 in
// 3D). Nothing when both are unchanged; a pass above 4 is refused.
void gptSetRenderPass(std::int32_t mode, std::int32_t pass);
std::int32_t gptIs2DMode();

// Turns the batch into a draw command (dropped while the blend variant is
// unset or has no set) and starts a new batch.
void gptFlushState();
// The batch counts and primitive cleared; with any value but 1 also the
// current pass's cached state, and pass 0 becomes current.
void gptResetBatch(std::int32_t full);
void gptFlush();        // gptFlushState, then a full reset
void gptFlushPending(); // gptFlushState alone

// State setters: each compares with the pass's cached state and records a
// command only on a change (after flushing the batch). True.
bool gptSetPrimShader(std::int32_t variant);
bool gptSetCullMode(std::int32_t index);                              // 0 none, 1, 2, 3 none
bool gptSetDepthMode(std::int32_t functionIndex, std::int32_t write); // 0 always, 1 never … 8 always
// World matrix (null: identity). In 2D the model matrix maps 1920 × 1080
// pixels through the 2D view to clip space; in 3D it is the world matrix.
bool gptSetWorldMatrix(const float* matrix);
bool gptResetWorldMatrix();
// Identity world in a w × h pixel space (2D).
bool gptSetScreenSpace(float width, float height);
bool gptSetDefaultScreenSpace(); // 1920 × 1080
bool gptSetDoubleScreenSpace();  // 3840 × 2160
// The 2D view taken by the next world-matrix or screen-space call: a turn by
// angle and a uniform scale about (cx, cy), then a move by (x, y).
void gptSet2DView(float x, float y, float angle, float scale, float cx, float cy);

// Scissor rectangles in 1920 × 1080 units, corners inclusive.
void gptSetScissor(float x0, float y0, float x1, float y1);
void gptResetScissor();
// As gptSetScissor, skipped when the same rectangle is cached; also makes
// quads drawn as fans be clipped on the CPU until the next frame begins.
void gptSetScissorCached(float x0, float y0, float x1, float y1);

// Points the 3D scene camera at (tx, ty, tz) from `distance` along the turned
// z axis (angles in radians, R = Ry × Rx × Rz) and stores the KV camera.
void gptSetCameraOrbit(float tx, float ty, float tz, float ax, float ay, float az, float distance, float fov);
GptOrbitCameraHook gptSetOrbitCameraHook(GptOrbitCameraHook hook); // returns the previous one

// Appends a command to the current pass; its payload (of the given size and
// alignment) is returned for the caller to fill, null when the command memory
// is full.
void* gptCommandAlloc(GptCommandCallback callback, std::uint32_t payloadSize, std::uint32_t alignment);
// Replays one pass's list (the command-list nodes of the scene graph).
void gptRunPass(std::int32_t pass);

// ---- primitives, sprites and custom draws ---------------------------------------------------

// Records a primitive of the given kind (see above). A primitive that does not
// fit the vertex or index memory, or that alone needs more vertices than 16-bit
// indices reach, is dropped and reported. True.
bool gptDrawPrim(std::int32_t kind, const GptVertex* vertices, std::int32_t count, GptTexture* texture);

void spriteDrawParamInit(SpriteDrawParam* record, float width, float height);
// A null texture: no coordinates; all four values 0: the whole texture;
// otherwise the texel rectangle (x, y, w, h).
void spriteDrawParamSetTexture(SpriteDrawParam* record, GptTexture* texture, std::int32_t x, std::int32_t y,
                               std::int32_t w, std::int32_t h);
// Draws the sprite with its pivot at (x, y, z); false, drawing nothing, when
// its texture has no device texture yet.
bool gptDrawSprite(const SpriteDrawParam* record, float x, float y, float z);

// Takes the batch as a draw with the caller's shader set: the callback sets
// its uniforms at replay from `userSize` bytes of user data, returned here to
// be filled. Null when the batch is empty, no blend variant is set, the
// callback is null or the command memory is full.
void* gptCommitCustomDraw(CShaderSet* set, GptCustomDrawCallback callback, std::uint32_t userSize);
// The rainbow foil over the geometry just drawn: 1, or 0 when nothing could be queued.
int gptDrawHoloEffect(GptTexture* normalTexture, GptTexture* rainbowTexture, float densityU, float densityV);

// The twenty primitive sets and the three effect sets (context creation).
void gptCreatePrimShaderSets();
void gptCreateEffectShaderSets();
