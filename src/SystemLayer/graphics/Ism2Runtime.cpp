// The model runtime database: build, release, the per-frame update and draw,
// and the locked accessors.
#include "SystemLayer/graphics/Ism2Runtime.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "ApplicationLayer/Win32/Thread/LwMutex.h"
#include "SystemLayer/core/math/MgsMath.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Shader.h"

namespace {

// Turns a prepared model file into a runtime model and serves it under one mutex per database.
// Building copies vertex, texture coordinate and index data into GPU buffers, sorts the shapes,
// prepares joint matrices, and links the geometries into the list that drawing walks. The records
// keep pointers into the file, so the file must outlive the model. A failed build leaves a partial
// model that release can take apart, because counts are stored only once their arrays exist. The
// usual order is init, build, then update and draw, then release or term.
Ism2AllocHook g_alloc = nullptr;
Ism2FreeHook g_free = nullptr;

constexpr std::uint32_t kSlack = 2048; // every GPU copy carries this much spare room
// When the mutex is not obtained within this limit, lock() reports false, and callers built on
// DbLock return their empty result instead of touching the model.
constexpr std::uint32_t kLockTimeout = 16000;

// A GPU memory record of size bytes, zero-filled; false when it cannot be had.
bool gpuBuffer(std::uint64_t size, GPUMemHandle** handle, void** address)
{
    *handle = nullptr;
    *address = nullptr;
    // The upper bound keeps the later cast to 32 bits exact. Callers compute sizes in 64 bits, so
    // an oversized product arrives here whole and is refused rather than wrapping to a small
    // allocation.
    if (size == 0 || size > 0x7FFFFFFFu)
        return false;
    if (!gpuMemCreateHandle(handle))
        return false;
    if (!gpuMemAlloc(static_cast<std::uint32_t>(size), *handle)) {
        gpuMemDestroyHandle(handle);
        return false;
    }
    *address = gpuMemAddress(*handle, 0);
    // The handle stays in *handle on this path, so the owner's later gpuRelease still frees the
    // record.
    if (*address == nullptr)
        return false;
    // The zeros cover the slack and the bytes of attributes that copyVertexBlock skips, so neither
    // holds leftover memory.
    std::memset(*address, 0, static_cast<std::size_t>(size));
    return true;
}

// Accepts a record that was never allocated: a null handle skips the frees and both pointers end
// up null. The release functions depend on this when they clean up after a build that stopped
// halfway.
void gpuRelease(GPUMemHandle** handle, void** address)
{
    if (*handle != nullptr) {
        gpuMemFree(*handle);
        gpuMemDestroyHandle(handle);
    }
    *handle = nullptr;
    *address = nullptr;
}

std::uint32_t attributeElementSize(std::uint32_t dataType)
{
    // Bytes per component: types 2 and 3 take one, 5 and 18 take two, and every other value falls
    // through to four. Three components of type 5 therefore give a row of 6 bytes.
    return dataType == 2 || dataType == 3 ? 1 : dataType == 5 || dataType == 18 ? 2 : 4;
}

// Copies a vertex block into dst as vertices of vertexSize bytes, attribute by
// attribute from where each attribute's data lies (the ranges preparation
// checked), so a block whose vertex size claims more than its attributes
// cover reads nothing outside the file.
void copyVertexBlock(const void* file, const std::uint8_t* block, std::uint8_t* dst, std::uint32_t vertexSize)
{
    const std::uint32_t vertexCount = ism2Word(block, 4);
    const std::uint32_t attributes = ism2Word(block, 2);
    for (std::uint32_t a = 0; a < attributes; ++a) {
        const std::uint8_t* attribute = ism2Child(file, block, a);
        // A missing attribute is skipped, not fatal; its bytes in the copy stay zero from
        // gpuBuffer.
        if (attribute == nullptr)
            continue;
        const std::uint32_t components = ism2Word(attribute, 1);
        const std::uint32_t stride = ism2Word(attribute, 3);
        const std::uint32_t inVertex = ism2Word(attribute, 4);
        const std::uint8_t* data = ism2Resolve(file, ism2Word(attribute, 5));
        // Widened to 64 bits before multiplying, so a huge component count cannot wrap and slip
        // through the range test below.
        const std::uint64_t rowBytes = static_cast<std::uint64_t>(components) * attributeElementSize(ism2Word(attribute, 2));
        // Compares against the room left after the offset instead of adding, which could wrap.
        // With 32-byte vertices and an attribute at 24, 8 bytes remain, so a 12-byte row is
        // skipped while an 8-byte row is copied.
        if (data == nullptr || rowBytes == 0 || inVertex > vertexSize || rowBytes > vertexSize - inVertex)
            continue;
        // The data pointer is the start of the vertex array, not of the attribute, so inVertex is
        // added on both sides. Source steps by the attribute's stride and destination by
        // vertexSize, which may differ.
        for (std::uint32_t v = 0; v < vertexCount; ++v)
            std::memcpy(dst + static_cast<std::size_t>(v) * vertexSize + inVertex,
                        data + static_cast<std::size_t>(v) * stride + inVertex, static_cast<std::size_t>(rowBytes));
    }
}

// The attribute of a vertex block with that usage.
const std::uint8_t* findAttribute(const void* file, const std::uint8_t* block, std::uint32_t usage)
{
    const std::uint32_t attributes = ism2Word(block, 2);
    for (std::uint32_t a = 0; a < attributes; ++a) {
        const std::uint8_t* attribute = ism2Child(file, block, a);
        if (attribute != nullptr && ism2Word(attribute, 0) == usage)
            return attribute;
    }
    return nullptr;
}

std::uint16_t blockInputSet(const std::uint8_t* block)
{
    // Reads the identifier low byte first from bytes 24 and 25 of the block: 0x34 followed by 0x12
    // gives 0x1234. buildVertexInput matches it against the records of an input set.
    return static_cast<std::uint16_t>(block[24] | (block[25] << 8));
}

// Copies the first block of kind 1 and the first of kind 3; further blocks of those kinds are
// ignored. Kind 2 blocks pass through untouched here, since buildVertexInput looks them up for
// each shape. A geometry with neither kind still succeeds and keeps null handles.
bool buildVertexStream(const void* file, const std::uint8_t* geometry, Ism2RuntimeVertexStream* stream, bool skinning)
{
    const std::uint32_t blocks = ism2Word(geometry, 6);
    for (std::uint32_t b = 0; b < blocks; ++b) {
        const std::uint8_t* block = ism2Child(file, geometry, b);
        if (block == nullptr)
            return false;
        const std::uint32_t kind = ism2Word(block, 3);
        // Held in 64 bits so that count times size below is computed without wrapping.
        const std::uint64_t count = ism2Word(block, 4);
        const std::uint32_t size = ism2Word(block, 5);
        if (kind == 1 && stream->staticBlock == nullptr) {
            if (!gpuBuffer(count * size + kSlack, &stream->staticHandle, &stream->staticCopy))
                return false;
            // Besides recording the source, a non-null block pointer marks the kind as taken, so a
            // later block cannot replace the buffer and leak the first one.
            stream->staticBlock = block;
            copyVertexBlock(file, block, static_cast<std::uint8_t*>(stream->staticCopy), size);
        } else if (kind == 3 && stream->skinBlock == nullptr) {
            // With skinning the buffer holds the file's vertices at their own size. Without it, 64
            // bytes are reserved per vertex and left zero, so 100 vertices take 6400 bytes plus
            // 2048 of slack.
            if (!gpuBuffer(count * (skinning ? size : 64u) + kSlack, &stream->skinHandle, &stream->skinCopy))
                return false;
            stream->skinBlock = block;
            if (skinning)
                copyVertexBlock(file, block, static_cast<std::uint8_t*>(stream->skinCopy), size);
        }
    }
    return true;
}

// The per-vertex texture coordinates an input set names: one component per
// run of records with the same vertex-block identifier.
bool buildVertexInput(const void* file, const std::uint8_t* geometry, const std::uint8_t* set,
                      Ism2RuntimeVertexInput* input)
{
    const std::uint32_t records = ism2Word(set, 2);
    std::uint32_t components = 0;
    // Records start at byte 12 of the set and are 16 bytes each, with the identifier in word 2.
    // Only neighbours are compared, so identifiers 4, 4, 7, 4 make three components, not two. The
    // fill loop below must use the same test or its slots would not match this count.
    for (std::uint32_t r = 0; r < records; ++r)
        if (r == 0 || ism2Word(set + 12 + 16 * r, 2) != ism2Word(set + 12 + 16 * (r - 1), 2))
            ++components;
    if (components == 0)
        return true;
    input->blocks = ism2New<const std::uint8_t*>("Ism2RuntimeComponents", components);
    input->buffers = ism2New<GPUMemHandle*>("Ism2RuntimeInput::pphTextureBuffers_(GPUMemHandle)", components);
    input->streams = ism2New<void*>("Ism2RuntimeInput::ppvTextureStreams_", components);
    input->components = ism2New<std::uint32_t>("Ism2RuntimeComponents", components);
    if (input->blocks == nullptr || input->buffers == nullptr || input->streams == nullptr || input->components == nullptr)
        return false;
    // Set only after all four arrays exist. If one allocation fails the count stays zero, and
    // releaseGeometry frees the arrays without indexing into them.
    input->count = components;
    const std::uint32_t blocks = ism2Word(geometry, 6);
    std::uint32_t c = 0;
    for (std::uint32_t r = 0; r < records; ++r) {
        const std::uint32_t id = ism2Word(set + 12 + 16 * r, 2);
        if (r != 0 && id == ism2Word(set + 12 + 16 * (r - 1), 2))
            continue;
        // The slot is used up even when no block matches, so slot numbers keep following the order
        // of the runs in the set. An unmatched slot simply has no buffer.
        const std::uint32_t slot = c++;
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const std::uint8_t* block = ism2Child(file, geometry, b);
            if (block == nullptr || ism2Word(block, 3) != 2 || blockInputSet(block) != id)
                continue;
            // Among the kind 2 blocks with the right identifier, the first that also has an
            // attribute of usage 8 wins; one without it does not end the search.
            const std::uint8_t* attribute = findAttribute(file, block, 8);
            if (attribute == nullptr)
                continue;
            const std::uint32_t count = ism2Word(attribute, 1);
            const std::uint32_t vertices = ism2Word(block, 4);
            const std::uint32_t stride = ism2Word(attribute, 3);
            const std::uint32_t inVertex = ism2Word(attribute, 4);
            const std::uint8_t* data = ism2Resolve(file, ism2Word(attribute, 5));
            // The output is tightly packed at two bytes per component, whatever the source stride.
            // With 2 components, stride 32 and offset 8, vertex 3 is read from byte 104 and
            // written at byte 12.
            const std::uint64_t row = static_cast<std::uint64_t>(count) * 2;
            if (!gpuBuffer(row * vertices + kSlack, &input->buffers[slot], &input->streams[slot]))
                return false;
            // Half floats; an element narrower than 16 bits copies only its own bytes.
            const std::uint64_t readable =
                std::min<std::uint64_t>(row, static_cast<std::uint64_t>(count) * attributeElementSize(ism2Word(attribute, 2)));
            auto* out = static_cast<std::uint8_t*>(input->streams[slot]);
            if (data != nullptr)
                for (std::uint32_t v = 0; v < vertices; ++v)
                    std::memcpy(out + v * row, data + static_cast<std::size_t>(v) * stride + inVertex,
                                static_cast<std::size_t>(readable));
            input->blocks[slot] = block;
            input->components[slot] = count;
            break;
        }
    }
    return true;
}

// Follows the chunk to its binding and from there to its material. A shape without a binding gets
// no vertex inputs and hands a null material to ism2FillMaterialBlock, but a missing index buffer
// fails the whole build.
bool buildShape(const void* file, const std::uint8_t* geometry, const std::uint8_t* chunk, Ism2RuntimeShape* shape)
{
    shape->shape = chunk;
    const std::uint8_t* binding = ism2Resolve(file, ism2Word(chunk, 4));
    const std::uint8_t* material = binding != nullptr ? ism2Resolve(file, ism2Word(binding, 5)) : nullptr;
    if (binding != nullptr) {
        const std::uint32_t sets = ism2Word(binding, 2);
        if (sets > 0) {
            shape->inputs = ism2New<Ism2RuntimeVertexInput>("Ism2RuntimeVertexInputs", sets);
            if (shape->inputs == nullptr)
                return false;
            // Stored before the sets are built, so a failure in the middle still lets
            // releaseGeometry reach the inputs that already own buffers.
            shape->inputCount = sets;
            for (std::uint32_t s = 0; s < sets; ++s) {
                const std::uint8_t* set = ism2Child(file, binding, s);
                if (set != nullptr && !buildVertexInput(file, geometry, set, &shape->inputs[s]))
                    return false;
            }
        }
    }
    const std::uint8_t* indexBuffer = ism2Child(file, chunk, 0);
    if (indexBuffer == nullptr)
        return false;
    shape->indexBuffer = indexBuffer;
    shape->indexCount = ism2Word(indexBuffer, 2);
    shape->indexType = ism2Word(indexBuffer, 3);
    // Index width in bytes: two for type 5, four for type 7, one otherwise. For example, 300
    // indices of type 5 copy 600 bytes into a buffer of 2648.
    const std::uint64_t width = shape->indexType == 5 ? 2 : shape->indexType == 7 ? 4 : 1;
    const std::uint64_t size = width * shape->indexCount;
    if (!gpuBuffer(size + kSlack, &shape->indexHandle, &shape->indices))
        return false;
    const std::uint8_t* data = ism2IndexData(file, indexBuffer);
    if (data != nullptr && size > 0)
        std::memcpy(shape->indices, data, static_cast<std::size_t>(size));
    ism2FillMaterialBlock(file, material, &shape->material);
    return true;
}

// Opaque shapes first, then the blended ones; each group by ascending sort
// order, equal keys in file order.
void sortShapes(Ism2RuntimeGeometry* geometry)
{
    // The comparison is strict, so two shapes with equal keys are not before each other. That
    // stops the backward walk below and keeps them in file order.
    auto before = [](const Ism2RuntimeShape* a, const Ism2RuntimeShape* b) {
        const bool aOpaque = a->material.blendMode == 0, bOpaque = b->material.blendMode == 0;
        if (aOpaque != bOpaque)
            return aOpaque;
        return a->material.sortOrder < b->material.sortOrder;
    };
    geometry->head = geometry->tail = nullptr;
    // Insertion sort on a doubly linked list, walking back from the tail. Take A blended with
    // order 0, B opaque with order 5 and C opaque with order 2: B passes A, then C passes both,
    // giving C, B, A. The shapes array itself does not move, so its addresses remain valid.
    for (std::uint32_t s = 0; s < geometry->shapeCount; ++s) {
        Ism2RuntimeShape* shape = &geometry->shapes[s];
        Ism2RuntimeShape* after = geometry->tail;
        while (after != nullptr && before(shape, after))
            after = after->previous;
        shape->previous = after;
        // The new shape's own links are set first, while after->next and head still describe the
        // old list; the neighbours are redirected afterwards.
        shape->next = after != nullptr ? after->next : geometry->head;
        if (shape->next != nullptr)
            shape->next->previous = shape;
        else
            geometry->tail = shape;
        if (after != nullptr)
            after->next = shape;
        else
            geometry->head = shape;
    }
}

// A geometry's copies are written once, while it is built: the device
// uploads each at its first draw and draws from there.
void markStatic(const Ism2RuntimeGeometry* geometry)
{
    // Must run after every copy into these buffers is finished, which is why buildGeometry calls
    // it last.
    gpuMemSetStatic(geometry->stream->staticHandle);
    gpuMemSetStatic(geometry->stream->skinHandle);
    for (std::uint32_t s = 0; s < geometry->shapeCount; ++s) {
        const Ism2RuntimeShape& shape = geometry->shapes[s];
        for (std::uint32_t i = 0; i < shape.inputCount; ++i)
            for (std::uint32_t c = 0; c < shape.inputs[i].count; ++c)
                gpuMemSetStatic(shape.inputs[i].buffers[c]);
        gpuMemSetStatic(shape.indexHandle);
    }
}

// Builds the vertex stream first, then the shapes, then the draw order. On failure it returns with
// whatever was built still attached to the geometry, and the cleanup is left to releaseGeometry
// through the database's release.
bool buildGeometry(const void* file, const std::uint8_t* chunk, Ism2RuntimeGeometry* geometry, bool skinning)
{
    geometry->geometry = chunk;
    geometry->file = file;
    geometry->stream = ism2New<Ism2RuntimeVertexStream>("Ism2RuntimeVertexStream");
    if (geometry->stream == nullptr || !buildVertexStream(file, chunk, geometry->stream, skinning))
        return false;
    const std::uint32_t blocks = ism2Word(chunk, 6);
    const std::uint32_t shapes = ism2Word(chunk, 7);
    if (shapes > 0) {
        geometry->shapes = ism2New<Ism2RuntimeShape>("Ism2RuntimeShapes", shapes);
        if (geometry->shapes == nullptr)
            return false;
        geometry->shapeCount = shapes;
        for (std::uint32_t s = 0; s < shapes; ++s) {
            // A geometry lists its vertex blocks first and its shapes after them, so with 2 blocks
            // shape 0 is child 2.
            const std::uint8_t* shape = ism2Child(file, chunk, blocks + s);
            if (shape == nullptr || !buildShape(file, chunk, shape, &geometry->shapes[s]))
                return false;
        }
    }
    sortShapes(geometry);
    markStatic(geometry);
    return true;
}

// Undoes buildGeometry from any stage it reached. The buffers go before the arrays that hold their
// handles, since freeing an array first would lose them. The final reset leaves an empty geometry,
// so a repeated call finds nothing to free.
void releaseGeometry(Ism2RuntimeGeometry* geometry)
{
    for (std::uint32_t s = 0; s < geometry->shapeCount; ++s) {
        Ism2RuntimeShape& shape = geometry->shapes[s];
        for (std::uint32_t i = 0; i < shape.inputCount; ++i) {
            Ism2RuntimeVertexInput& input = shape.inputs[i];
            for (std::uint32_t c = 0; c < input.count; ++c)
                gpuRelease(&input.buffers[c], &input.streams[c]);
            ism2Free(input.blocks);
            ism2Free(input.buffers);
            ism2Free(input.streams);
            ism2Free(input.components);
        }
        ism2Free(shape.inputs);
        gpuRelease(&shape.indexHandle, &shape.indices);
    }
    ism2Free(geometry->shapes);
    if (geometry->stream != nullptr) {
        gpuRelease(&geometry->stream->staticHandle, &geometry->stream->staticCopy);
        gpuRelease(&geometry->stream->skinHandle, &geometry->stream->skinCopy);
        ism2Free(geometry->stream);
    }
    *geometry = Ism2RuntimeGeometry{};
}

// The first attachment of that type among a node's children.
const std::uint8_t* nodeAttachment(const void* file, const std::uint8_t* node, std::uint32_t type)
{
    // Attachments come after one optional child, present when word 8 is 1, and after the word 9
    // children. With word 8 at 1 and word 9 at 3, the first attachment is child 4.
    const std::uint32_t first = (ism2Word(node, 8) == 1 ? 1u : 0u) + ism2Word(node, 9);
    const std::uint32_t count = ism2Word(node, 10);
    for (std::uint32_t a = 0; a < count; ++a) {
        const std::uint8_t* attachment = ism2Child(file, node, first + a);
        if (attachment != nullptr && ism2Word(attachment, 0) == type)
            return attachment;
    }
    return nullptr;
}

// The inverse bind matrices of a skin's first part: its typed array of
// 16-float elements.
const std::uint8_t* inverseBindArray(const void* file, const std::uint8_t* part)
{
    const std::uint32_t arrays = ism2Word(part, 2);
    for (std::uint32_t i = 0; i < arrays; ++i) {
        const std::uint8_t* array = ism2Child(file, part, i);
        if (array != nullptr && ism2Word(array, 4) == 12 && ism2Word(array, 5) == 16)
            return array;
    }
    return nullptr;
}

// Creates the joint data only when the first node with a usable skin turns up, so a model without
// one succeeds with joints left null. Users of model->joints must therefore test it.
bool buildJointTransforms(const void* file, Ism2RuntimeModel* model)
{
    const std::uint32_t nodes = ism2GetNodeCount(file);
    Ism2RuntimeJointTransforms* joints = nullptr;
    for (std::uint32_t n = 0; n < nodes; ++n) {
        const std::uint8_t* node = ism2GetNode(file, n);
        // An attachment of type 77 rules the node out even if it also carries one of type 76.
        if (node == nullptr || nodeAttachment(file, node, 77) != nullptr)
            continue;
        const std::uint8_t* skinned = nodeAttachment(file, node, 76);
        const std::uint8_t* skin = skinned != nullptr ? ism2Resolve(file, ism2Word(skinned, 4)) : nullptr;
        const std::uint8_t* part = skin != nullptr ? ism2Child(file, skin, 0) : nullptr;
        if (part == nullptr || ism2Word(part, 0) != 48 || ism2Resolve(file, ism2Word(part, 4)) == nullptr)
            continue;
        if (joints == nullptr) {
            joints = ism2New<Ism2RuntimeJointTransforms>("Ism2RuntimeJointTransforms");
            if (joints == nullptr)
                return false;
            // Attached to the model before the remaining allocations, so that
            // releaseJointTransforms can find and free it if one of them fails.
            model->joints = joints;
            joints->nodeCount = nodes;
            void* matrices = nullptr;
            if (!gpuBuffer(kIsm2MatrixCount * 64u, &joints->jointHandle, &matrices))
                return false;
            // The joint matrices live in the GPU record and are released through jointHandle,
            // while the node matrices are an ordinary block freed with ism2Free.
            joints->jointMatrices = static_cast<float*>(matrices);
            joints->nodeMatrices = ism2New<float>("Ism2RuntimeJointTransforms::pfNodeMatrix_", kIsm2MatrixCount * 16);
            joints->parameters = ism2New<Ism2RuntimeTransformParameter>("Ism2RuntimeTransformParameters", nodes);
            if (joints->nodeMatrices == nullptr || (nodes > 0 && joints->parameters == nullptr))
                return false;
            // Both buffers start zeroed, and a zero matrix would collapse everything it transforms
            // to a point. Identity leaves vertices in place until real matrices are written.
            for (std::uint32_t m = 0; m < kIsm2MatrixCount; ++m) {
                m4MakeIdentity(joints->nodeMatrices + 16 * m);
                m4MakeIdentity(joints->jointMatrices + 16 * m);
            }
            // Every track gets a full set of transforms, one per node, filled from the file, so
            // each starts from the same pose.
            for (std::uint32_t t = 0; t < kIsm2TrackCount && nodes > 0; ++t) {
                joints->tracks[t] = ism2New<Ism2RuntimeJointTransform>("Ism2RuntimeJointTransforms::pptJointTransforms_", nodes);
                if (joints->tracks[t] == nullptr || !ism2FillJointTransforms(file, joints->tracks[t], nodes))
                    return false;
            }
        }
        // The skin's own matrices, when its geometry is one of the model's.
        if (ism2FindGeometry(file, ism2Word(part, 3)) != nullptr) {
            // Each qualifying node overwrites these two fields, so the last one in file order
            // decides. The count is nonzero only when the matrix data was found.
            const std::uint8_t* array = inverseBindArray(file, part);
            joints->inverseBind = array != nullptr ? ism2TypedArrayData(file, array) : nullptr;
            joints->inverseBindCount = array != nullptr && joints->inverseBind != nullptr ? ism2Word(array, 2) : 0;
        }
    }
    return true;
}

void releaseJointTransforms(Ism2RuntimeModel* model)
{
    Ism2RuntimeJointTransforms* joints = model->joints;
    if (joints == nullptr)
        return;
    // gpuRelease clears a void pointer, and jointMatrices is a float pointer, so a local stands in
    // for it. The field is left stale, which does not matter because joints is freed just below.
    void* matrices = joints->jointMatrices;
    gpuRelease(&joints->jointHandle, &matrices);
    ism2Free(joints->nodeMatrices);
    ism2Free(joints->parameters);
    for (Ism2RuntimeJointTransform*& track : joints->tracks)
        ism2Free(track);
    ism2Free(joints);
    model->joints = nullptr;
}

// The model's own geometries that have shapes, in file order.
void linkOwnGeometries(Ism2RuntimeModel* model)
{
    // Geometries without shapes stay out of the list, so drawing never visits them. The links
    // point into the geometries array, so it must not be reallocated while the list is in use.
    Ism2RuntimeGeometry* last = nullptr;
    for (std::uint32_t g = 0; g < model->geometryCount; ++g) {
        Ism2RuntimeGeometry* geometry = &model->geometries[g];
        if (geometry->shapeCount == 0)
            continue;
        geometry->previous = last;
        geometry->next = nullptr;
        if (last != nullptr)
            last->next = geometry;
        else
            model->drawList = geometry;
        last = geometry;
    }
}

// Decides whether build creates geometries at all: they are built only if some node has an
// attachment of type 76 or 77.
bool hasMesh(const void* file)
{
    const std::uint32_t nodes = ism2GetNodeCount(file);
    for (std::uint32_t n = 0; n < nodes; ++n) {
        const std::uint8_t* node = ism2GetNode(file, n);
        if (node != nullptr && (nodeAttachment(file, node, 77) != nullptr || nodeAttachment(file, node, 76) != nullptr))
            return true;
    }
    return false;
}

// Holds the shared lock for one call.
class DbLock {
public:
    // held_ is false for a null database or a lock that was not obtained, and the destructor then
    // leaves the mutex alone. Copying is disabled because a second destructor would unlock again.
    explicit DbLock(CIsm2RuntimeDatabase* db) : db_(db), held_(db != nullptr && db->lock()) {}
    ~DbLock()
    {
        if (held_)
            db_->unlock();
    }
    DbLock(const DbLock&) = delete;
    DbLock& operator=(const DbLock&) = delete;
    // Null covers three cases alike: no database, no lock, or no model built. Callers that need
    // only the lock ask held() instead.
    Ism2RuntimeModel* model() const { return held_ ? db_->model() : nullptr; }
    bool held() const { return held_; }

private:
    CIsm2RuntimeDatabase* db_;
    bool held_;
};

} // namespace

// ---- allocation -----------------------------------------------------------------------

bool ism2SetAllocator(Ism2AllocHook alloc, Ism2FreeHook free)
{
    // Hooks are accepted only as a pair, so a block from one allocator is not handed to the
    // other's free. ism2Free goes by the hooks installed at that moment, so install them before
    // the first allocation and leave them while blocks are alive.
    if (alloc == nullptr || free == nullptr)
        return false;
    g_alloc = alloc;
    g_free = free;
    return true;
}

void* ism2Alloc(std::size_t size, const char* label)
{
    // Blocks are 16-byte aligned and zeroed, so fields not yet written read as zero or null.
    void* block = g_alloc != nullptr ? g_alloc(size, 16, label) : defaultAllocatorHooks().allocAligned(size, 16, label);
    if (block != nullptr)
        std::memset(block, 0, size);
    return block;
}

void ism2Free(void* block)
{
    if (block == nullptr)
        return;
    if (g_free != nullptr)
        g_free(block);
    else
        defaultAllocatorHooks().free(block);
}

// ---- the database ------------------------------------------------------------------------

CIsm2RuntimeDatabase::~CIsm2RuntimeDatabase()
{
    term();
}

bool CIsm2RuntimeDatabase::init()
{
    mutex_ = lwMutexCreate("ism2thread_native_mutex", 0);
    file_ = nullptr;
    model_ = nullptr;
    parent_ = nullptr;
    parentMatrix_ = 0;
    return mutex_ != nullptr;
}

void CIsm2RuntimeDatabase::term()
{
    if (mutex_ == nullptr)
        return;
    // Release runs under the lock, so a thread still using the model finishes before it is taken
    // apart. The mutex itself goes last because unlock() needs it.
    if (lock()) {
        release();
        unlock();
    }
    threadDeleteRecord(&mutex_);
}

bool CIsm2RuntimeDatabase::lock()
{
    return lwMutexLock(mutex_, kLockTimeout);
}

void CIsm2RuntimeDatabase::unlock()
{
    lwMutexUnlock(mutex_);
}

// Neither build nor release takes the lock, so callers sharing the database between threads must
// hold it around them. After a false return with a partial model in place, call release before
// trying again, since an existing model is refused.
bool CIsm2RuntimeDatabase::build(const void* file, bool skinning)
{
    if (!ism2IsPrepared(file) || model_ != nullptr)
        return false;
    model_ = ism2New<Ism2RuntimeModel>("Ism2RuntimeDatabase");
    if (model_ == nullptr)
        return false;
    Ism2RuntimeModel* model = model_;
    model->file = file;
    file_ = file;

    const std::uint32_t textures = ism2GetTextureCount(file);
    if (textures > 0) {
        model->textures = ism2New<Ism2RuntimeImage>("Ism2RuntimeImages", textures);
        if (model->textures == nullptr)
            return false;
        // Takes the number that the fill step reports rather than the number requested, so name
        // lookups and binding stay within that range.
        model->textureCount = ism2FillRuntimeImages(file, model->textures, textures);
    }

    const std::uint32_t geometries = ism2GetSectionEntryCount(file, kIsm2SectionGeometries);
    if (hasMesh(file) && geometries > 0) {
        model->geometries = ism2New<Ism2RuntimeGeometry>("Ism2RuntimGeometries", geometries);
        if (model->geometries == nullptr)
            return false;
        model->geometryCount = geometries;
        for (std::uint32_t g = 0; g < geometries; ++g) {
            const std::uint8_t* chunk = ism2GetSectionEntry(file, kIsm2SectionGeometries, g);
            if (chunk == nullptr || !buildGeometry(file, chunk, &model->geometries[g], skinning))
                return false;
        }
    }
    if (!buildJointTransforms(file, model))
        return false;

    model->render = ism2New<Ism2RenderParameter>("Ism2RuntimeGlobalRenderPrameter");
    if (model->render == nullptr)
        return false;
    m4MakeIdentity(model->matrix);
    if (!ism2BuildLights(model))
        return false;
    // Runs once every geometry is built, because it leaves out those whose shape count is zero.
    linkOwnGeometries(model);
    model->shaderSetsBuilt = 1;
    model->skinning = 1;
    model->dirty = 0;
    model->animationSpeed = 1;
    model->timeFactor = 1;
    // A parent set before the build is dropped here, so attach only after building.
    parent_ = nullptr;
    return true;
}

// Accepts a model from any stage of build and does nothing but clear the parent when there is
// none. The geometries array is freed after each element has released its own buffers, and the
// model goes last because it holds every other pointer.
void CIsm2RuntimeDatabase::release()
{
    parent_ = nullptr;
    Ism2RuntimeModel* model = model_;
    if (model == nullptr)
        return;
    ism2ReleaseLights(model);
    ism2AnimRelease(model);
    ism2Free(model->textures);
    releaseJointTransforms(model);
    ism2ReleaseShaderSets(model);
    for (std::uint32_t g = 0; g < model->geometryCount; ++g)
        releaseGeometry(&model->geometries[g]);
    ism2Free(model->geometries);
    ism2Free(model->render);
    ism2Free(model);
    model_ = nullptr;
}

// A non-null result means the lock is held and must be given back through unlockModel. On null the
// lock is not held, so the caller has nothing to undo.
Ism2RuntimeModel* CIsm2RuntimeDatabase::lockModel()
{
    if (!lock())
        return nullptr;
    if (model_ == nullptr)
        unlock();
    return model_;
}

void CIsm2RuntimeDatabase::unlockModel(Ism2RuntimeModel** model)
{
    // Clearing the caller's pointer makes a second call harmless, and a null from a failed
    // lockModel is accepted too, so the mutex is unlocked once per successful lock.
    if (model != nullptr && *model != nullptr) {
        *model = nullptr;
        unlock();
    }
}

void CIsm2RuntimeDatabase::update()
{
    if (!lock())
        return;
    if (model_ != nullptr) {
        // Animation runs before the upload so that the shader parameters are taken from the state
        // it leaves for this frame.
        if (model_->animations != nullptr)
            ism2AnimUpdate(model_);
        ism2UploadShaderParameters(model_);
    }
    unlock();
}

// ---- accessors -------------------------------------------------------------------------

std::uint32_t ism2DbGetTextureCount(CIsm2RuntimeDatabase* db)
{
    DbLock lock(db);
    return lock.model() != nullptr ? lock.model()->textureCount : 0;
}

const char* ism2DbGetTextureName(CIsm2RuntimeDatabase* db, std::uint32_t i)
{
    DbLock lock(db);
    Ism2RuntimeModel* model = lock.model();
    return model != nullptr && i < model->textureCount ? model->textures[i].name : nullptr;
}

namespace {

bool setTexture(CIsm2RuntimeDatabase* db, const char* name, CTexture* texture, bool once)
{
    DbLock lock(db);
    Ism2RuntimeModel* model = lock.model();
    if (model == nullptr)
        return false;
    // A negative result means nothing was bound, and dirty is then left as it was. The caller sees
    // false, the same as for a missing model.
    if (ism2BindRuntimeImage(model->textures, model->textureCount, name, texture, once) < 0)
        return false;
    model->dirty = 1;
    return true;
}

// Runs write under the lock and only when a model exists. The result tells whether the write
// happened, so the setters return it directly.
template <class Write>
bool withModel(CIsm2RuntimeDatabase* db, Write write)
{
    DbLock lock(db);
    Ism2RuntimeModel* model = lock.model();
    if (model == nullptr)
        return false;
    write(model);
    return true;
}

} // namespace

bool ism2DbSetTexture(CIsm2RuntimeDatabase* db, const char* name, CTexture* texture)
{
    return setTexture(db, name, texture, false);
}

bool ism2DbSetTextureOnce(CIsm2RuntimeDatabase* db, const char* name, CTexture* texture)
{
    return setTexture(db, name, texture, true);
}

bool ism2DbSetPosition(CIsm2RuntimeDatabase* db, float x, float y, float z)
{
    // Only stores the values; model->matrix is not recomputed here.
    return withModel(db, [&](Ism2RuntimeModel* m) { m->position[0] = x, m->position[1] = y, m->position[2] = z; });
}

bool ism2DbSetRotation(CIsm2RuntimeDatabase* db, float x, float y, float z)
{
    return withModel(db, [&](Ism2RuntimeModel* m) { m->rotation[0] = x, m->rotation[1] = y, m->rotation[2] = z; });
}

bool ism2DbSetScale(CIsm2RuntimeDatabase* db, float x, float y, float z)
{
    return withModel(db, [&](Ism2RuntimeModel* m) { m->scale[0] = x, m->scale[1] = y, m->scale[2] = z; });
}

bool ism2DbGetPosition(CIsm2RuntimeDatabase* db, float* out)
{
    Ism2RuntimeModel* model = db != nullptr ? db->model() : nullptr;
    if (model == nullptr || out == nullptr)
        return false;
    out[0] = model->position[0];
    out[1] = model->position[1];
    out[2] = model->position[2];
    // The fourth component is set to 1, so out must have room for four floats, not three.
    out[3] = 1.0f;
    return true;
}

bool ism2DbSetEyePosition(CIsm2RuntimeDatabase* db, const float* xyz)
{
    // The null test comes first and short-circuits, so a bad pointer returns false without taking
    // the lock.
    return xyz != nullptr && withModel(db, [&](Ism2RuntimeModel* m) { std::copy(xyz, xyz + 3, m->render->eyePosition); });
}

bool ism2DbSetEyeDirection(CIsm2RuntimeDatabase* db, const float* xyz)
{
    return xyz != nullptr && withModel(db, [&](Ism2RuntimeModel* m) { std::copy(xyz, xyz + 3, m->render->eyeDirection); });
}

bool ism2DbSetModColor(CIsm2RuntimeDatabase* db, float r, float g, float b, float a)
{
    return withModel(db, [&](Ism2RuntimeModel* m) {
        float* c = m->render->modColor;
        c[0] = r, c[1] = g, c[2] = b, c[3] = a;
    });
}

bool ism2DbSetBlendOverride(CIsm2RuntimeDatabase* db, std::int32_t mode)
{
    // Zero means no override. Any other mode replaces the blend mode of every shape in ism2DbDraw,
    // which moves the whole model into pass 1.
    return withModel(db, [&](Ism2RuntimeModel* m) { m->render->blendOverride = mode; });
}

bool ism2DbSetDrawHook(CIsm2RuntimeDatabase* db, std::int32_t value, const void* pointer)
{
    // Both fields change under one lock, so a reader that also locks sees a value and pointer that
    // belong together.
    return withModel(db, [&](Ism2RuntimeModel* m) {
        m->drawHookValue = value;
        m->drawHookPointer = pointer;
    });
}

bool ism2DbGetNodeMatrixIndex(CIsm2RuntimeDatabase* db, const char* name, std::uint32_t* index)
{
    DbLock lock(db);
    return lock.model() != nullptr && ism2FindNodeMatrixIndex(db->file(), name, index);
}

const float* ism2DbGetNodeMatrix(CIsm2RuntimeDatabase* db, std::uint32_t index)
{
    // The bound matches the size allocated in buildJointTransforms. Each matrix takes 16 floats,
    // so index 2 starts at float 32.
    if (db == nullptr || index >= kIsm2MatrixCount)
        return nullptr;
    Ism2RuntimeModel* model = db->lockModel();
    const float* matrix = nullptr;
    // The result addresses the live matrix, not a copy: its contents change as the model is
    // updated, and it must not be used after the model is released.
    if (model != nullptr && model->joints != nullptr)
        matrix = model->joints->nodeMatrices + 16 * index;
    db->unlockModel(&model);
    return matrix;
}

bool ism2DbAttachToParent(CIsm2RuntimeDatabase* db, CIsm2RuntimeDatabase* parent, const char* jointName)
{
    if (db == nullptr || parent == nullptr || parent == db)
        return false;
    std::uint32_t index = 0;
    // This locks the parent and lets it go before db is locked below. The two locks are never held
    // together here, so two threads attaching in opposite directions cannot block each other.
    if (!ism2DbGetNodeMatrixIndex(parent, jointName, &index))
        return false;
    DbLock lock(db);
    if (!lock.held())
        return false;
    // The parent is kept as a plain pointer, so detach before the parent is destroyed. The index
    // is resolved once here and not looked up again by name.
    db->setParent(parent, index);
    return true;
}

void ism2DbDetachFromParent(CIsm2RuntimeDatabase* db)
{
    DbLock lock(db);
    // Tests held() rather than model(), so detaching works even when no model is built.
    if (lock.held())
        db->setParent(nullptr, 0);
}

const float* ism2DbGetParentMatrix(CIsm2RuntimeDatabase* db)
{
    CIsm2RuntimeDatabase* parent = db != nullptr ? db->parentDatabase() : nullptr;
    // Null means either no parent or a parent without joint data. The matrix is fetched through
    // the parent's own lock.
    return parent != nullptr ? ism2DbGetNodeMatrix(parent, db->parentMatrixIndex()) : nullptr;
}

// Pass 0 draws the opaque shapes and pass 1 the blended ones, so a full frame calls it once for
// each, in that order. The lock is held for the whole walk, which keeps update from changing the
// model midway.
void ism2DbDraw(CIsm2RuntimeDatabase* db, std::int32_t pass)
{
    if (db == nullptr)
        return;
    Ism2RuntimeModel* model = db->lockModel();
    if (model == nullptr)
        return;
    const std::int32_t override = model->render->blendOverride;
    // With an override no shape counts as opaque, so pass 0 would match nothing and the walk is
    // skipped.
    if (!(pass == 0 && override != 0)) {
        for (Ism2RuntimeGeometry* geometry = model->drawList; geometry != nullptr; geometry = geometry->next) {
            for (Ism2RuntimeShape* shape = geometry->head; shape != nullptr; shape = shape->next) {
                const std::int32_t blend = override != 0 ? override : shape->material.blendMode;
                // With no override, a shape of blend mode 3 is drawn in pass 1 only; with an
                // override of 2, even a shape of mode 0 moves there. Any other pass number draws
                // nothing.
                if (shape->material.visible == 0 || !((pass == 0 && blend == 0) || (pass == 1 && blend != 0)))
                    continue;
                CShaderSet* set = shape->material.current;
                // Without a current shader set the shape is skipped entirely, its edge draw
                // included.
                if (set == nullptr)
                    continue;
                const bool doubleSided = shape->material.doubleSided != 0;
                if (doubleSided)
                    gfxSetCullMode(0);
                gfxBindShaderSet(set, 0);
                precomputedSetDraw(set);
                gfxUnbindShaderSet();
                if (doubleSided)
                    gfxSetCullMode(1);
                if (shape->hasEdge != 0 && shape->chosenEdge != nullptr) {
                    // Read after the double-sided setting has been put back, so the edge draw
                    // restores the regular cull mode. All three states must be restored, or the
                    // following shapes would be drawn with the edge settings.
                    const std::int32_t cull = gfxGetCullMode();
                    const std::int32_t depthFunc = gfxGetDepthFunc();
                    const bool depthWrite = gfxGetDepthWrite();
                    gfxSetCullMode(2);
                    gfxSetDepthFunc(1);
                    gfxSetDepthWrite(false);
                    gfxBindShaderSet(shape->chosenEdge, 0);
                    precomputedSetDraw(shape->chosenEdge);
                    gfxUnbindShaderSet();
                    gfxSetCullMode(cull);
                    gfxSetDepthFunc(depthFunc);
                    gfxSetDepthWrite(depthWrite);
                }
            }
        }
    }
    db->unlockModel(&model);
}
