// The gpt render context as the drawing layer's own files (and its tests)
// see it. Game code includes Gpt.h.
#pragma once

#include <cstdint>

#include "SystemLayer/graphics/Gpt.h"

struct GPUMemHandle;

// A command: the header, then its payload at the next multiple of its
// alignment (at least 4).
struct GptCommand {
    GptCommandCallback callback;
    void* payload;
    GptCommand* next;
};

// A client memory the frame writes forward into: base, write cursor and the
// last byte (base + size − 1).
struct GptMemory {
    GPUMemHandle* handle = nullptr; // vertex and index memories
    void* allocation = nullptr;     // command memory
    std::uint8_t* base = nullptr;
    std::uint8_t* cursor = nullptr;
    std::uint8_t* last = nullptr;
};

struct GptFrameRecord {
    GptMemory vertices;
    GptMemory indices;
    GptMemory commands;
    GptCommand* heads[kGptPassCount] = {};
};

// Cached state of one pass; −1 means "not set this frame": the next setter
// call always takes effect.
struct GptPassState {
    GptCommand* lastCommand = nullptr;
    std::uint32_t flags = 0; // bit 0: clip rectangle set
    std::int32_t depthFunction = -1;
    std::int32_t cull = -1;
    std::int32_t blend = -1;
    std::int32_t depthWrite = -1;
    GptTexture* texture = nullptr;
    std::int32_t worldMatrixFlag = -1;
    float clip[4] = {}; // x0, y0, x1, y1 in 1920 × 1080 units
};
constexpr std::uint32_t kGptPassClipSet = 0x1;

struct GptBatch {
    std::uint32_t vertexCount = 0;
    std::uint32_t indexCount = 0;
    std::int32_t primitive = -1; // device primitive code
    std::int32_t format = -1;    // vertex format 0 to 3
    std::uint8_t* vertexStart = nullptr;
    std::uint16_t* indexStart = nullptr;
};

// The twenty primitive sets: index (mode × 2 + textured) × 5 + variant.
constexpr int kGptPrimSetCount = 20;
constexpr int gptPrimSetIndex(int mode, int textured, int variant)
{
    return (mode * 2 + textured) * 5 + variant;
}

struct GptContext {
    GptFrameRecord frames[1];
    std::uint32_t frameIndex = 0;
    GptFrameRecord* writeFrame = nullptr;
    GptFrameRecord* replayFrame = nullptr;
    std::int32_t mode = kGptMode3D;
    std::int32_t pass = 0;
    GptPassState* state = nullptr;
    GptPassState passes[kGptPassCount];
    GptBatch batch;

    float world[16] = {};
    float view2D[16] = {};
    float model[16] = {};

    CShaderSet* primSets[kGptPrimSetCount] = {};
    CShaderSet* rainbow2D = nullptr;
    CShaderSet* rainbow3D = nullptr;
    CShaderSet* holography = nullptr;
};

// The context, or null before gptCreateRenderContext.
GptContext* gptContext();

// Payload of a draw-batch command, also the head of a custom draw's.
struct GptDrawPayload {
    CShaderSet* set;
    GptTexture* texture;
    const std::uint8_t* vertexStart;
    std::int32_t primitive;
    const std::uint16_t* indexStart;
    std::int32_t indexCount;
};
struct GptCustomDrawPayload {
    GptDrawPayload draw;
    GptCustomDrawCallback callback;
    // the caller's user data follows, at 16-byte alignment
};

// What a recorded command does (tests read the lists through this).
enum class GptCommandKind { DrawBatch, CustomDraw, ModelMatrix, Cull, DepthFunction, DepthWrite, Scissor, FullScissor, Other };
GptCommandKind gptCommandKind(const GptCommand* command);
// The replay of a custom draw.
void gptReplayCustomDraw(void* payload);
// The first command of a pass in the frame being recorded.
const GptCommand* gptPassCommands(std::int32_t pass);

// The primitive entry: flushes on a texture or primitive change, then writes
// the kind's vertices and indices into the batch.
void gptEmitPrimitive(std::int32_t kind, const GptVertex* vertices, std::int32_t count, GptTexture* texture);
// The set a batch of this mode, texturing and blend variant draws with (null: none).
CShaderSet* gptPrimShaderSet(std::int32_t mode, bool textured, std::int32_t variant);
// Releases the sets the context made.
void gptReleaseShaderSets();
