#include "SystemLayer/graphics/GeometryStream.h"

#include <GL/glew.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/WaitLimit.h"

namespace {

GeometryStats g_stats;

std::uint64_t alignUp(std::uint64_t value, std::uint64_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}

// A fence wait gives up after the project's wait limit, in nanoseconds,
// polling in steps so that a lost context cannot hold it forever.
constexpr GLuint64 kFenceStepNs = 100'000'000;
constexpr GLuint64 kFenceLimitNs = GLuint64{1'000'000'000} * kWaitLimitFrames / kGameFramesPerSecond;

bool waitFence(GLsync sync)
{
    for (GLuint64 waited = 0; waited < kFenceLimitNs; waited += kFenceStepNs) {
        const GLenum result = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, kFenceStepNs);
        if (result == GL_ALREADY_SIGNALED || result == GL_CONDITION_SATISFIED)
            return true;
        if (result == GL_WAIT_FAILED)
            return false;
    }
    return false;
}

// Uploads go through the copy-write binding: the array and element-array
// bindings (the latter part of the vertex array state) stay as they are.
constexpr GLenum kUploadTarget = GL_COPY_WRITE_BUFFER;

// One ring: a buffer object written forward at absolute byte positions (the
// buffer offset is the position modulo the size). Data written at position
// p are overwritten by the write at p + size, which first waits for the
// fence of the frame that wrote p.
class StreamRing {
public:
    bool open(std::size_t size)
    {
        close();
        const auto bytes = static_cast<GLsizeiptr>(size);
        GLuint buffer = makeBuffer();
        if (buffer != 0 && (GLEW_VERSION_4_4 || GLEW_ARB_buffer_storage)) {
            const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
            glBufferStorage(kUploadTarget, bytes, nullptr, flags);
            mapped_ = static_cast<std::uint8_t*>(glMapBufferRange(kUploadTarget, 0, bytes, flags));
            if (mapped_ == nullptr) {
                // Storage that cannot be mapped for good is immutable all the
                // same: start again with a buffer of the ordinary kind.
                glBindBuffer(kUploadTarget, 0);
                glDeleteBuffers(1, &buffer);
                buffer = makeBuffer();
            }
        }
        if (buffer != 0 && mapped_ == nullptr)
            glBufferData(kUploadTarget, bytes, nullptr, GL_STREAM_DRAW);
        GLint made = 0;
        if (buffer != 0)
            glGetBufferParameteriv(kUploadTarget, GL_BUFFER_SIZE, &made);
        glBindBuffer(kUploadTarget, 0);
        if (buffer != 0 && made != bytes) {
            glDeleteBuffers(1, &buffer);
            buffer = 0;
            mapped_ = nullptr;
        }
        if (buffer == 0)
            return false;
        buffer_ = buffer;
        size_ = size;
        head_ = released_ = 0;
        return true;
    }

    void close()
    {
        while (fenceCount_ > 0)
            popFence();
        if (buffer_ != 0) {
            if (mapped_ != nullptr) {
                glBindBuffer(kUploadTarget, buffer_);
                glUnmapBuffer(kUploadTarget);
                glBindBuffer(kUploadTarget, 0);
            }
            glDeleteBuffers(1, &buffer_);
        }
        buffer_ = 0;
        mapped_ = nullptr;
        size_ = 0;
    }

    bool write(const void* data, std::size_t size, std::size_t alignment, GeometryPlace* place)
    {
        if (buffer_ == 0 || size == 0 || size > size_)
            return false;
        std::uint64_t start = alignUp(head_, alignment);
        if (start % size_ + size > size_)
            start = alignUp(start, size_); // the next lap, from offset 0
        // The bytes written over were last written one ring size before.
        if (start + size > size_ && !makeRoom(start + size - size_))
            return false;
        const std::uintptr_t offset = static_cast<std::uintptr_t>(start % size_);
        if (mapped_ != nullptr) {
            std::memcpy(mapped_ + offset, data, size);
        } else {
            glBindBuffer(kUploadTarget, buffer_);
            void* target = glMapBufferRange(kUploadTarget, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                                            GL_MAP_WRITE_BIT | GL_MAP_UNSYNCHRONIZED_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
            if (target != nullptr) {
                std::memcpy(target, data, size);
                glUnmapBuffer(kUploadTarget);
            }
            glBindBuffer(kUploadTarget, 0);
            if (target == nullptr)
                return false;
        }
        head_ = start + size;
        place->buffer = buffer_;
        place->offset = offset;
        return true;
    }

    // The frame's writes get a fence; fences that have passed already are
    // taken off without waiting.
    void fenceFrame()
    {
        if (buffer_ == 0)
            return;
        while (fenceCount_ > 0) {
            const GLenum state = glClientWaitSync(fences_[firstFence_].sync, 0, 0);
            if (state != GL_ALREADY_SIGNALED && state != GL_CONDITION_SATISFIED)
                break;
            released_ = fences_[firstFence_].end;
            popFence();
        }
        const std::uint64_t fencedEnd = fenceCount_ > 0 ? fences_[(firstFence_ + fenceCount_ - 1) % kFenceSlots].end : released_;
        if (head_ == fencedEnd)
            return; // nothing written since the last fence
        if (fenceCount_ == kFenceSlots && !waitOldest())
            return;
        pushFence();
    }

private:
    // A new buffer object, bound for upload; 0 when none could be made.
    static GLuint makeBuffer()
    {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        if (buffer != 0)
            glBindBuffer(kUploadTarget, buffer);
        return buffer;
    }

    struct Fence {
        GLsync sync = nullptr;
        std::uint64_t end = 0; // the ring position the fence covers up to
    };
    static constexpr int kFenceSlots = 8;

    // Waits until the GPU is done with everything written before position
    // `needed` (writes at or past the head were never made: nothing to wait
    // for). A frame that alone fills the ring fences itself here.
    bool makeRoom(std::uint64_t needed)
    {
        while (released_ < needed && released_ < head_) {
            if (fenceCount_ == 0)
                pushFence();
            if (!waitOldest())
                return false;
            ++g_stats.fenceWaits;
        }
        return true;
    }

    bool waitOldest()
    {
        if (!waitFence(fences_[firstFence_].sync)) {
            // The GPU never let go: the ring stops rather than overwrite what
            // it may still read, and every draw reads client memory again.
            diagPrint("geometry ring: a fence did not pass within %d frames; streaming is off\n", kWaitLimitFrames);
            close();
            return false;
        }
        released_ = fences_[firstFence_].end;
        popFence();
        return true;
    }

    void pushFence()
    {
        Fence& fence = fences_[(firstFence_ + fenceCount_) % kFenceSlots];
        fence.sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        fence.end = head_;
        ++fenceCount_;
    }

    void popFence()
    {
        glDeleteSync(fences_[firstFence_].sync);
        fences_[firstFence_] = Fence{};
        firstFence_ = (firstFence_ + 1) % kFenceSlots;
        --fenceCount_;
    }

    GLuint buffer_ = 0;
    std::uint8_t* mapped_ = nullptr; // persistent mapping, when the driver offers one
    std::size_t size_ = 0;
    std::uint64_t head_ = 0;     // position of the next write
    std::uint64_t released_ = 0; // the GPU is done with everything before this position
    Fence fences_[kFenceSlots];
    int firstFence_ = 0;
    int fenceCount_ = 0;
};

StreamRing g_rings[2];

StreamRing& ring(GeometryRing which)
{
    return g_rings[which == GeometryRing::Vertices ? 0 : 1];
}

// ---- static records -------------------------------------------------------------------------
//
// Kept by their start address, sorted. Records come and go with model loads
// (any thread, under the lock); buffer objects are made and deleted only on
// the main thread, so a record forgotten elsewhere leaves its buffer on the
// dead list until the main thread's next lookup or end of frame.

struct StaticRecord {
    const std::uint8_t* begin;
    std::size_t size;
    GLuint buffer; // 0 until its first draw
};

std::mutex g_staticLock;
std::vector<StaticRecord> g_static;
std::vector<GLuint> g_deadBuffers;
std::atomic<std::size_t> g_staticCount{0};

std::vector<StaticRecord>::iterator findRecord(const std::uint8_t* address)
{
    return std::upper_bound(g_static.begin(), g_static.end(), address,
                            [](const std::uint8_t* a, const StaticRecord& record) { return a < record.begin; });
}

void deleteDeadBuffers()
{
    if (!g_deadBuffers.empty()) {
        glDeleteBuffers(static_cast<GLsizei>(g_deadBuffers.size()), g_deadBuffers.data());
        g_deadBuffers.clear();
    }
}

} // namespace

bool geometryOpen(std::size_t vertexBytes, std::size_t indexBytes)
{
    const bool opened = ring(GeometryRing::Vertices).open(vertexBytes) && ring(GeometryRing::Indices).open(indexBytes);
    if (!opened)
        geometryClose();
    return opened;
}

void geometryClose()
{
    for (StreamRing& each : g_rings)
        each.close();
    std::lock_guard<std::mutex> hold(g_staticLock);
    for (StaticRecord& record : g_static) {
        if (record.buffer != 0)
            g_deadBuffers.push_back(record.buffer);
        record.buffer = 0;
    }
    deleteDeadBuffers();
}

bool geometryStream(GeometryRing which, const void* data, std::size_t size, std::size_t alignment,
                    GeometryPlace* place)
{
    if (!ring(which).write(data, size, alignment, place))
        return false;
    (which == GeometryRing::Vertices ? g_stats.streamedVertexBytes : g_stats.streamedIndexBytes) += size;
    return true;
}

void geometryEndFrame()
{
    for (StreamRing& each : g_rings)
        each.fenceFrame();
    std::lock_guard<std::mutex> hold(g_staticLock);
    deleteDeadBuffers();
}

bool geometryFindStatic(const void* data, GeometryPlace* place)
{
    if (g_staticCount.load(std::memory_order_acquire) == 0)
        return false;
    const auto* address = static_cast<const std::uint8_t*>(data);
    std::lock_guard<std::mutex> hold(g_staticLock);
    deleteDeadBuffers();
    auto it = findRecord(address);
    if (it == g_static.begin())
        return false;
    --it;
    if (address >= it->begin + it->size)
        return false;
    if (it->buffer == 0) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        if (buffer == 0)
            return false;
        glBindBuffer(kUploadTarget, buffer);
        glBufferData(kUploadTarget, static_cast<GLsizeiptr>(it->size), it->begin, GL_STATIC_DRAW);
        glBindBuffer(kUploadTarget, 0);
        it->buffer = buffer;
        ++g_stats.staticUploads;
    }
    place->buffer = it->buffer;
    place->offset = static_cast<std::uintptr_t>(address - it->begin);
    ++g_stats.staticDraws;
    return true;
}

void geometryCountClientDraw()
{
    ++g_stats.clientDraws;
}

void geometryKeepStatic(const void* data, std::size_t size)
{
    if (data == nullptr || size == 0)
        return;
    const auto* begin = static_cast<const std::uint8_t*>(data);
    std::lock_guard<std::mutex> hold(g_staticLock);
    auto it = findRecord(begin);
    if (it != g_static.begin() && (it - 1)->begin == begin) {
        // Declared again (perhaps larger): upload afresh at the next draw.
        if ((it - 1)->buffer != 0)
            g_deadBuffers.push_back((it - 1)->buffer);
        *(it - 1) = StaticRecord{begin, size, 0};
        return;
    }
    g_static.insert(it, StaticRecord{begin, size, 0});
    g_staticCount.store(g_static.size(), std::memory_order_release);
}

void geometryForgetStatic(const void* data)
{
    if (data == nullptr || g_staticCount.load(std::memory_order_acquire) == 0)
        return;
    const auto* begin = static_cast<const std::uint8_t*>(data);
    std::lock_guard<std::mutex> hold(g_staticLock);
    auto it = findRecord(begin);
    if (it == g_static.begin() || (it - 1)->begin != begin)
        return;
    if ((it - 1)->buffer != 0)
        g_deadBuffers.push_back((it - 1)->buffer);
    g_static.erase(it - 1);
    g_staticCount.store(g_static.size(), std::memory_order_release);
}

const GeometryStats& geometryStats()
{
    return g_stats;
}

void geometryResetStats()
{
    g_stats = GeometryStats{};
}
