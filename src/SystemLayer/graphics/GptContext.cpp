// The gpt render context: memories, passes, cached state, command lists and
// the frame cycle.
#include <cstdint>
#include <cstring>
#include <new>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GptInternal.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/MatrixStack.h"
#include "SystemLayer/graphics/Shader.h"
#include "SystemLayer/graphics/Texture.h"
#include "SystemLayer/highend/mgs/JointSystem.h"

namespace {

// The one context. It is set once its memories exist and cleared by gptTerm before the block is
// freed.
GptContext* g_context = nullptr;
GptOrbitCameraHook g_orbitCamera = nullptr;

constexpr std::uint32_t kMemorySize = 3u << 20;
constexpr std::uint32_t kPoolRecords = 512;

// Index given by callers → device value.
constexpr std::int32_t kCullModes[4] = {0, 1, 2, 0};
// Indices 0 and 8 both give 7; 1 to 7 give the index less one, so index 4 gives 3.
constexpr std::int32_t kDepthFunctions[9] = {7, 0, 1, 2, 3, 4, 5, 6, 7};

// ---- memories -------------------------------------------------------------------------------

bool makeClientMemory(GptMemory& memory, std::uint32_t size)
{
    const GpuMemFunctionTable& functions = gpuMemFunctions();
    if (size == 0 || !functions.createHandle(&memory.handle))
        return false;
    // A failure from here on leaves the handle in the memory record; the caller's freeMemories
    // releases it.
    if (!functions.allocKind(size, memory.handle, 2))
        return false;
    memory.base = static_cast<std::uint8_t*>(functions.address(memory.handle, 1));
    if (memory.base == nullptr)
        return false;
    memory.cursor = memory.base;
    // The last usable byte, not one past it. Size 0 is refused above, so this cannot fall below
    // base.
    memory.last = memory.base + size - 1;
    return true;
}

bool makeCommandMemory(GptMemory& memory, std::uint32_t size)
{
    if (size == 0)
        return false;
    memory.allocation = hookAllocAligned(size, 16, "gptCommandMemory");
    if (memory.allocation == nullptr)
        return false;
    memory.base = memory.cursor = static_cast<std::uint8_t*>(memory.allocation);
    memory.last = memory.base + size - 1;
    return true;
}

// Also takes a half-made record: what was not made is still null and is skipped. The final reset
// clears the stale pointers and cursors.
void freeMemories(GptFrameRecord& frame)
{
    const GpuMemFunctionTable& functions = gpuMemFunctions();
    for (GptMemory* memory : {&frame.vertices, &frame.indices}) {
        if (memory->handle != nullptr) {
            functions.free(memory->handle);
            functions.destroyHandle(&memory->handle);
        }
    }
    if (frame.commands.allocation != nullptr)
        hookFree(frame.commands.allocation);
    frame = GptFrameRecord{};
}

// ---- commands ---------------------------------------------------------------------------------

std::uintptr_t gptContextAlignUp(std::uintptr_t value, std::uintptr_t alignment)
{
    // Rounds up by division, so any alignment but 0 works, not just powers of two: 1001 with
    // alignment 8 gives 1008 / 8 = 126, times 8 = 1008. A value near the top of the address range
    // wraps, which gptCommandAlloc checks for.
    return (value + alignment - 1) / alignment * alignment;
}

// Room for a T in the command memory, null when it is full. No constructor runs, so the caller has
// to set every field that the replay reads.
template <typename T>
T* allocPayload(GptCommandCallback callback, std::uint32_t alignment = alignof(T))
{
    return static_cast<T*>(gptCommandAlloc(callback, sizeof(T), alignment));
}

// Replays one batch queued by gptFlushState. The payload holds pointers, not copies, so the set,
// the texture and the vertex and index memory must stay valid and unchanged until the pass has
// been replayed.
void replayDraw(void* payload)
{
    const auto* draw = static_cast<const GptDrawPayload*>(payload);
    CTexture* device = nullptr;
    std::uint32_t layer = 0;
    if (draw->texture != nullptr) {
        // A texture still loading at replay time is skipped this frame.
        if (!gptTextureIsDrawable(draw->texture))
            return;
        device = draw->texture->low.texture;
        // A texture with two or more layers is drawn from layer 1, one with a single layer from
        // layer 0.
        layer = device->getLayerCount() >= 2 ? 1 : 0;
    }
    if (!gfxBindShaderSet(draw->set, 1))
        return;
    if (device != nullptr)
        draw->set->setTextureByKind(kSemanticTexture, "AlbedoTexture", device, layer);
    // The stream starts at the batch's own first vertex, not at the start of the vertex memory.
    gfxSetVertexStream(0, draw->vertexStart);
    gfxDraw(draw->primitive, kIndex16, draw->indexStart, draw->indexCount);
    gfxUnbindShaderSet();
}

void replayModelMatrix(void* payload)
{
    CMatrixStack* stack = matrixGetStack();
    if (stack == nullptr)
        return;
    stack->loadMatrix(static_cast<const float*>(payload));
    stack->updateDerived();
}

void replayCull(void* payload) { gfxSetCullMode(*static_cast<const std::int32_t*>(payload)); }
void replayDepthFunction(void* payload) { gfxSetDepthFunc(*static_cast<const std::int32_t*>(payload)); }
void replayDepthWrite(void* payload) { gfxSetDepthWrite(*static_cast<const std::uint8_t*>(payload) == 1); }

// Truncation toward zero, kept inside the integer range.
std::int32_t truncateToInt(float value)
{
    // Written as a negated comparison so that NaN lands here too and becomes 0. Converting a float
    // outside the integer range is undefined in C++, hence both bounds: -3.7 gives -3 and 3e9
    // gives INT32_MAX.
    if (!(value > -2147483648.0f))
        return value != value ? 0 : INT32_MIN;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

void replayScissor(void* payload)
{
    const auto* rect = static_cast<const float*>(payload);
    gfxSetScissor(truncateToInt(rect[0]), truncateToInt(rect[1]), truncateToInt(rect[2]), truncateToInt(rect[3]));
}

// Corners are inclusive, so 1919 and 1079 are the last column and row of the virtual screen.
void replayFullScissor(void*) { gfxSetScissor(0, 0, 1919, 1079); }

void queueInt(GptCommandCallback callback, std::int32_t value)
{
    if (auto* payload = allocPayload<std::int32_t>(callback))
        *payload = value;
}

void queueModelMatrix(const float* model)
{
    if (auto* payload = static_cast<float*>(gptCommandAlloc(replayModelMatrix, 16 * sizeof(float), 16)))
        std::memcpy(payload, model, 16 * sizeof(float));
}

void queueScissor(float x0, float y0, float x1, float y1)
{
    if (auto* rect = static_cast<float*>(gptCommandAlloc(replayScissor, 4 * sizeof(float), 4))) {
        rect[0] = x0;
        rect[1] = y0;
        rect[2] = x1;
        rect[3] = y1;
    }
}

// ---- matrices -----------------------------------------------------------------------------------

// The model matrix of a 2D world: through the 2D view, then a w × h pixel
// space with y downwards onto clip space.
void model2D(GptContext& context, float width, float height)
{
    // The steps apply in the order written: world, 2D view, shift of the centre to the origin,
    // scale to clip space. At 1920 × 1080 with identity world and view, pixel (0, 0) goes to
    // (-960, -540) and then (-1, 1); pixel (1920, 1080) ends at (1, -1). The negative y scale
    // turns the picture the right way up.
    mgsMatrixMul(context.model, context.view2D, context.world);
    mgsMatrixTranslate(context.model, context.model, -width / 2.0f, -height / 2.0f, 0.0f);
    mgsMatrixScale(context.model, context.model, 2.0f / width, -2.0f / height, 1.0f);
}

// Has to go together with clearing the list heads: a lastCommand left from the old list would make
// gptCommandAlloc append to rewound memory instead of setting a new head.
void installDefaultPassStates(GptContext& context)
{
    for (GptPassState& pass : context.passes)
        pass = GptPassState{};
}

// Index and pointer change together, because gptCommandAlloc takes the list head from the index
// and the list's tail from the pointer.
void selectPass(GptContext& context, std::int32_t pass)
{
    context.pass = pass;
    context.state = &context.passes[pass];
}

} // namespace

GptContext* gptContext()
{
    return g_context;
}

// ---- creation ---------------------------------------------------------------------------------------

bool gptCreateRenderContext(std::uint32_t commandSize, std::uint32_t vertexSize, std::uint32_t indexSize)
{
    if (g_context != nullptr)
        return false;
    void* memory = hookAllocAligned(sizeof(GptContext), 16, "gptRenderContext");
    if (memory == nullptr)
        return false;
    // The hook returns raw storage, so the context is constructed in place, and each way out
    // destroys it by hand before hookFree.
    auto* context = new (memory) GptContext();
    GptFrameRecord& frame = context->frames[0];
    if (!makeClientMemory(frame.vertices, vertexSize) || !makeClientMemory(frame.indices, indexSize) ||
        !makeCommandMemory(frame.commands, commandSize)) {
        diagPrint("gptCreateRenderContext: the vertex, index or command memory could not be made\n");
        freeMemories(frame);
        context->~GptContext();
        hookFree(memory);
        return false;
    }
    // Must come before gptBeginFrame, which returns at once while there is no context.
    g_context = context;
    gptCreatePrimShaderSets();
    gptCreateEffectShaderSets();

    context->frameIndex = 0;
    context->state = &context->passes[0];
    // Sets writeFrame, which gptResetBatch and gptCommandAlloc read without a null check, so it
    // has to run before anything is recorded.
    gptBeginFrame();
    // gptTerm does not take this callback off itself; a present after it finds no context in
    // gptBeginFrame and does nothing.
    gfxSetPresentCallback([](std::uint32_t, std::uint32_t) {
        gptBeginFrame();
        return 0;
    }, 0, 0);
    gptResetBatch(0);

    gptSetRenderPass(kGptMode2D, 3);
    m4MakeIdentity(context->world);
    // Marks the matrix as unknown, so that the next gptSetWorldMatrix(nullptr) queues one instead
    // of taking identity as already set.
    context->state->worldMatrixFlag = -1;
    // With no move, angle 0 and scale 1 the two shifts by the centre cancel, so the view is
    // identity whatever centre is given.
    gptSet2DView(0.0f, 0.0f, 0.0f, 1.0f, 480.0f, 272.0f);
    return true;
}

bool gptInit()
{
    if (!gptCreateRenderContext(kMemorySize, kMemorySize, kMemorySize))
        return false;
    // Without the pool the context is of no use: gptTerm takes it down again, so a failed start
    // leaves none behind.
    if (!gptTexturePoolInit(kPoolRecords)) {
        gptTerm();
        return false;
    }
    return true;
}

void gptTerm()
{
    // Runs before the context check, so the pool is ended even when no context exists.
    gptTexturePoolTerm();
    GptContext* context = g_context;
    if (context == nullptr)
        return;
    gptReleaseShaderSets();
    freeMemories(context->frames[0]);
    g_context = nullptr;
    context->~GptContext();
    hookFree(context);
}

// ---- frame cycle --------------------------------------------------------------------------------------

void gptFrameReset()
{
    // Geometry still in the batch is dropped, not drawn; gptFlush queues it before the same reset.
    gptResetBatch(0);
}

void gptBeginFrame()
{
    GptContext* context = g_context;
    if (context == nullptr)
        return;
    gptFlushState();
    context->replayFrame = &context->frames[context->frameIndex];
    // Anything modulo 1 is 0, so writeFrame and replayFrame are the same record. The passes must
    // therefore be replayed before this call, which empties their lists.
    context->frameIndex = (context->frameIndex + 1) % 1;
    context->writeFrame = &context->frames[context->frameIndex];
    context->state = &context->passes[context->pass];

    GptFrameRecord& frame = *context->writeFrame;
    frame.vertices.cursor = frame.vertices.base;
    frame.indices.cursor = frame.indices.base;
    frame.commands.cursor = frame.commands.base;
    for (GptCommand*& head : frame.heads)
        head = nullptr;
    installDefaultPassStates(*context);
    // The batch starts at the rewound cursors, so anything drawn before the
    // next begin-frame reset still lands in the right place.
    gptResetBatch(1);
}

// Starts an empty batch at the present cursors without moving them, so vertices already written
// keep their place until gptBeginFrame rewinds the memory.
void gptResetBatch(std::int32_t full)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return;
    GptBatch& batch = context->batch;
    batch.vertexCount = 0;
    batch.indexCount = 0;
    batch.primitive = -1;
    batch.format = -1;
    batch.vertexStart = context->writeFrame->vertices.cursor;
    batch.indexStart = reinterpret_cast<std::uint16_t*>(context->writeFrame->indices.cursor);
    if (full == 1)
        return;
    GptPassState& state = *context->state;
    // -1 lies outside the index ranges of the setters, so the next valid cull, depth or blend
    // value counts as a change. Just the current pass is cleared, and its lastCommand, clip
    // rectangle and flags stay: later commands still append to its list.
    state.worldMatrixFlag = -1;
    state.texture = nullptr;
    state.cull = -1;
    state.depthFunction = -1;
    state.depthWrite = -1;
    state.blend = -1;
    // The mode is left as it is, so after a full reset pass 0 can be current in either mode.
    selectPass(*context, 0);
}

// Ends the batch ahead of a state change, so that geometry already recorded keeps the state it was
// drawn with. The setters call this before they touch the cached state, because the shader set and
// texture are read from it here.
void gptFlushState()
{
    GptContext* context = g_context;
    if (context == nullptr || context->batch.vertexCount == 0)
        return;
    const GptPassState& state = *context->state;
    const GptBatch& batch = context->batch;
    // Without a blend variant, or with one that has no set, the batch is dropped.
    CShaderSet* set = gptPrimShaderSet(context->mode, state.texture != nullptr, state.blend);
    if (set != nullptr) {
        if (auto* draw = allocPayload<GptDrawPayload>(replayDraw)) {
            draw->set = set;
            draw->texture = state.texture;
            draw->vertexStart = batch.vertexStart;
            draw->primitive = batch.primitive;
            draw->indexStart = batch.indexStart;
            draw->indexCount = static_cast<std::int32_t>(batch.indexCount);
        }
    }
    // Runs whether or not a draw was queued. The value 1 keeps the cached state and the pass,
    // which the setters go on to use after flushing.
    gptResetBatch(1);
}

void gptFlush()
{
    // Leaves pass 0 current with its state unknown, so callers have to select their pass and blend
    // variant again before drawing.
    gptFlushState();
    gptResetBatch(0);
}

void gptFlushPending()
{
    gptFlushState();
}

void gptSetRenderPass(std::int32_t mode, std::int32_t pass)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return;
    mode = mode != 0 ? kGptMode2D : kGptMode3D;
    if (pass < 0)
        pass = mode == kGptMode2D ? 3 : 2;
    if (pass >= kGptPassCount) {
        diagPrint("gptSetRenderPass: no pass %d\n", pass);
        return;
    }
    if (mode == context->mode && pass == context->pass)
        return;
    // Comes before the mode and pass change: the flush picks the shader set by mode and appends to
    // the current pass's list.
    gptFlushState();
    // Marks the state of the pass being left as unknown, so that selecting it again in the same
    // frame queues depth and cull afresh. It also selects pass 0, which selectPass below
    // overrides.
    gptResetBatch(0);
    context->mode = mode;
    selectPass(*context, pass);
    // Index 8 is depth function 7; depth writes are off in 2D and on in 3D. No blend variant is
    // chosen here, so a pass whose state was reset drops its batches until the caller sets one.
    gptSetDepthMode(8, mode == kGptMode2D ? 0 : 1);
    gptSetCullMode(0);
}

std::int32_t gptIs2DMode()
{
    return g_context != nullptr ? g_context->mode : 0;
}

// ---- commands ------------------------------------------------------------------------------------------

void* gptCommandAlloc(GptCommandCallback callback, std::uint32_t payloadSize, std::uint32_t alignment)
{
    // Does not flush the batch: a caller whose command must follow geometry already recorded has
    // to flush first. Nothing is changed until both size checks have passed, so a refused call
    // leaves list and cursor as they were.
    GptContext* context = g_context;
    if (context == nullptr)
        return nullptr;
    GptMemory& memory = context->writeFrame->commands;
    // On 64-bit the header holds pointers: it starts on a pointer boundary.
    const auto cursor = reinterpret_cast<std::uintptr_t>(memory.cursor);
    const auto last = reinterpret_cast<std::uintptr_t>(memory.last);
    const std::uintptr_t header = gptContextAlignUp(cursor, alignof(GptCommand));
    const std::uintptr_t headerEnd = header + sizeof(GptCommand);
    // The first test catches an aligned address that wrapped past the top of the address range.
    if (header < cursor || headerEnd >= last)
        return nullptr;
    const std::uintptr_t payloadAlignment = alignment > 4 ? alignment : 4;
    // The payload gets its own alignment after the header: a header ending at offset 24 with
    // alignment 16 puts the payload at 32. An empty payload points just past the header.
    const std::uintptr_t payload = payloadSize == 0 ? headerEnd : gptContextAlignUp(headerEnd, payloadAlignment);
    // The first test keeps the subtraction from wrapping. The payload must end before last: with
    // 64 bytes between them, 63 fit and 64 are refused.
    if (payload > last || payloadSize >= last - payload)
        return nullptr;

    auto* command = reinterpret_cast<GptCommand*>(header);
    command->callback = callback;
    command->payload = reinterpret_cast<void*>(payload);
    command->next = nullptr;
    // Commands append at the tail, so replay follows the order of recording. Without a tail the
    // command becomes the head of the current pass's list.
    GptPassState& state = *context->state;
    if (state.lastCommand != nullptr)
        state.lastCommand->next = command;
    else
        context->writeFrame->heads[context->pass] = command;
    state.lastCommand = command;
    memory.cursor = reinterpret_cast<std::uint8_t*>(payload + payloadSize);
    return command->payload;
}

void gptRunPass(std::int32_t pass)
{
    GptContext* context = g_context;
    if (context == nullptr || pass < 0 || pass >= kGptPassCount || context->replayFrame == nullptr)
        return;
    // The list is not used up: replaying a pass again runs the same commands until gptBeginFrame
    // clears the heads.
    for (GptCommand* command = context->replayFrame->heads[pass]; command != nullptr; command = command->next)
        command->callback(command->payload);
}

const GptCommand* gptPassCommands(std::int32_t pass)
{
    GptContext* context = g_context;
    if (context == nullptr || pass < 0 || pass >= kGptPassCount)
        return nullptr;
    // Null also for a pass with nothing recorded.
    return context->writeFrame->heads[pass];
}

// The kind is told by comparing callback addresses, so a new replay function needs an entry in the
// table or its commands report Other.
GptCommandKind gptCommandKind(const GptCommand* command)
{
    static const struct {
        GptCommandCallback callback;
        GptCommandKind kind;
    } kKinds[] = {
        {replayDraw, GptCommandKind::DrawBatch},          {gptReplayCustomDraw, GptCommandKind::CustomDraw},
        {replayModelMatrix, GptCommandKind::ModelMatrix}, {replayCull, GptCommandKind::Cull},
        {replayDepthFunction, GptCommandKind::DepthFunction}, {replayDepthWrite, GptCommandKind::DepthWrite},
        {replayScissor, GptCommandKind::Scissor},         {replayFullScissor, GptCommandKind::FullScissor},
    };
    for (const auto& entry : kKinds)
        if (entry.callback == command->callback)
            return entry.kind;
    return GptCommandKind::Other;
}

// ---- state setters ---------------------------------------------------------------------------------------

bool gptSetPrimShader(std::int32_t variant)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return true;
    // Queues no command of its own: the variant is read when the batch is flushed. Hence the flush
    // first, which draws the earlier geometry with the old variant.
    if (context->state->blend != variant) {
        gptFlushState();
        context->state->blend = variant;
    }
    return true;
}

bool gptSetCullMode(std::int32_t index)
{
    GptContext* context = g_context;
    if (context == nullptr || context->state->cull == index)
        return true;
    gptFlushState();
    context->state->cull = index;
    // An index outside 0 to 3 is cached but queues nothing, so the device keeps its cull mode.
    if (index >= 0 && index <= 3)
        queueInt(replayCull, kCullModes[index]);
    return true;
}

bool gptSetDepthMode(std::int32_t functionIndex, std::int32_t write)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return true;
    // Function and write flag are compared apart, so a change of one queues one command. When both
    // change, the second flush finds an empty batch and returns.
    if (context->state->depthFunction != functionIndex) {
        gptFlushState();
        context->state->depthFunction = functionIndex;
        if (functionIndex >= 0 && functionIndex <= 8)
            queueInt(replayDepthFunction, kDepthFunctions[functionIndex]);
    }
    if (context->state->depthWrite != write) {
        gptFlushState();
        context->state->depthWrite = write;
        // Any value but 1 turns depth writes off.
        if (auto* payload = allocPayload<std::uint8_t>(replayDepthWrite))
            *payload = write == 1 ? 1 : 0;
    }
    return true;
}

bool gptSetWorldMatrix(const float* matrix)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return true;
    if (matrix == nullptr) {
        // Flag 0 stands for an identity world. gptSetScreenSpace sets it too, so a null matrix
        // right after that call returns here and the pixel space chosen there stays in force.
        if (context->state->worldMatrixFlag == 0)
            return true;
        gptFlushState();
        m4MakeIdentity(context->world);
        context->state->worldMatrixFlag = 0;
    } else {
        // A given matrix is not compared with the old one: each call ends the batch and queues a
        // command, even for equal values.
        gptFlushState();
        std::memcpy(context->world, matrix, sizeof context->world);
        context->state->worldMatrixFlag = 1;
    }
    if (context->mode == kGptMode2D)
        model2D(*context, 1920.0f, 1080.0f);
    else
        std::memcpy(context->model, context->world, sizeof context->model);
    queueModelMatrix(context->model);
    return true;
}

bool gptResetWorldMatrix()
{
    return gptSetWorldMatrix(nullptr);
}

bool gptSetScreenSpace(float width, float height)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return true;
    gptFlushState();
    m4MakeIdentity(context->world);
    context->state->worldMatrixFlag = 0;
    // In 3D the size is not used: world and model both become identity.
    if (context->mode == kGptMode2D)
        model2D(*context, width, height);
    else
        m4MakeIdentity(context->model);
    queueModelMatrix(context->model);
    return true;
}

bool gptSetDefaultScreenSpace()
{
    return gptSetScreenSpace(1920.0f, 1080.0f);
}

bool gptSetDoubleScreenSpace()
{
    // Pixel (1920, 1080) is the centre here and maps to clip (0, 0) under an identity 2D view.
    return gptSetScreenSpace(3840.0f, 2160.0f);
}

void gptSet2DView(float x, float y, float angle, float scale, float cx, float cy)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return;
    float* view = context->view2D;
    m4MakeIdentity(view);
    mgsMatrixTranslate(view, view, -cx, -cy, 0.0f);
    // The move is added before the turn and the scale, so both act on it: at angle 0 and scale 2,
    // x = 10 shifts the picture by 20 pixels. Nothing is queued here; model2D reads the view
    // later.
    mgsMatrixTranslate(view, view, x, y, 0.0f);
    mgsMatrixRotateZ(view, view, angle);
    mgsMatrixScale(view, view, scale, scale, scale);
    mgsMatrixTranslate(view, view, cx, cy, 0.0f);
}

// ---- scissor ------------------------------------------------------------------------------------------------

void gptSetScissor(float x0, float y0, float x1, float y1)
{
    if (g_context == nullptr)
        return;
    gptFlushState();
    // The floats are stored as given and cut to whole pixels at replay.
    queueScissor(x0, y0, x1, y1);
}

void gptResetScissor()
{
    if (g_context == nullptr)
        return;
    gptFlushState();
    gptCommandAlloc(replayFullScissor, 0, 4);
}

void gptSetScissorCached(float x0, float y0, float x1, float y1)
{
    GptContext* context = g_context;
    if (context == nullptr)
        return;
    GptPassState& state = *context->state;
    // The flag tells whether clip holds a rectangle yet, so the first one is queued whatever
    // values clip starts with.
    if ((state.flags & kGptPassClipSet) && state.clip[0] == x0 && state.clip[1] == y0 && state.clip[2] == x1 &&
        state.clip[3] == y1)
        return;
    state.flags |= kGptPassClipSet;
    state.clip[0] = x0;
    state.clip[1] = y0;
    state.clip[2] = x1;
    state.clip[3] = y1;
    gptFlushState();
    queueScissor(x0, y0, x1, y1);
}

// ---- camera orbit -----------------------------------------------------------------------------------------------

GptOrbitCameraHook gptSetOrbitCameraHook(GptOrbitCameraHook hook)
{
    GptOrbitCameraHook previous = g_orbitCamera;
    g_orbitCamera = hook;
    // Handed back so that a caller can put the earlier hook in place again; null switches the hook
    // off.
    return previous;
}

void gptSetCameraOrbit(float tx, float ty, float tz, float ax, float ay, float az, float distance, float fov)
{
    float rotation[16];
    m4MakeIdentity(rotation);
    // Turns about z first, then x, then y; another order gives another direction as soon as two
    // angles are not zero.
    mgsMatrixRotateZ(rotation, rotation, az);
    mgsMatrixRotateX(rotation, rotation, ax);
    mgsMatrixRotateY(rotation, rotation, ay);

    Vec4 up, forward, back;
    mgsMatrixTransformXYZW(&up, rotation, 0.0f, 1.0f, 0.0f, 1.0f);
    mgsMatrixTransformXYZW(&forward, rotation, 0.0f, 0.0f, -1.0f, 1.0f);
    const float upVector[3] = {up.x, up.y, up.z};
    // One unit ahead of the given point, not the point itself, so eye and target differ even at
    // distance 0. With all angles 0, the point at the origin and distance 10, the eye is (0, 0,
    // 10) and the target (0, 0, -1): the line of sight passes through the point.
    const float target[3] = {tx + forward.x, ty + forward.y, tz + forward.z};
    float eye[3] = {tx, ty, tz};
    // At 0.001 or less, negative values included, the eye stays on the point itself.
    if (distance > 0.001f) {
        mgsMatrixTransformXYZW(&back, rotation, 0.0f, 0.0f, distance, 1.0f);
        eye[0] += back.x;
        eye[1] += back.y;
        eye[2] += back.z;
    }
    if (g_orbitCamera != nullptr)
        g_orbitCamera(fov, eye, target, upVector);
    // Done with or without a hook. The KV camera gets the angles and the eye; the field of view
    // goes to the hook alone.
    kvSetCameraAngles(ax, ay, az);
    kvSetCameraPosition(eye[0], eye[1], eye[2]);
}
