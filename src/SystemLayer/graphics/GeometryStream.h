// Vertex and index data on their way to OpenGL (device layer only).
//
// Callers hand the device client memory (GpuMemory.h), but OpenGL never reads
// it as client arrays: the driver would copy every vertex and index into
// fresh storage of its own at every draw. A draw's data goes one of two ways:
// - streamed: copied into one of two rings the device owns and reuses, one
//   for vertices and one for indices. Each ring is one buffer object, mapped
//   once for good where the driver offers persistent mapping (else mapped
//   unsynchronised for each write). The end of every frame fences what the
//   frame wrote; a ring writes over old data only once its fence has passed;
// - static: a GPU memory record declared final (gpuMemSetStatic) is uploaded
//   at its first draw into a buffer object of its own and drawn from there
//   until the record is freed.
// Data that fit neither way (larger than a ring) are drawn from client
// memory as before. Main thread with the context current, except where said.
#pragma once

#include <cstddef>
#include <cstdint>

// Where data lie for OpenGL: a buffer object and a byte offset in it, or
// (buffer 0) the client address itself.
struct GeometryPlace {
    std::uint32_t buffer = 0;
    std::uintptr_t offset = 0;
};

enum class GeometryRing { Vertices, Indices };

// The rings' sizes at device initialize: a frame of the drawing layer fills
// at most 3 MiB of each, and a ring holds several frames in flight.
constexpr std::size_t kGeometryVertexRingBytes = 16u << 20;
constexpr std::size_t kGeometryIndexRingBytes = 8u << 20;

// Makes both rings (closing any open ones); false when a buffer object could
// not be made, which leaves streaming off (every draw reads client memory).
bool geometryOpen(std::size_t vertexBytes, std::size_t indexBytes);
// Waits for nothing: deletes the rings, their fences and the static records'
// buffer objects (the records stay and upload again in the next context).
void geometryClose();
// Copies size bytes into a ring at an offset aligned to alignment (a power of
// two); false when they cannot be placed there (rings closed, larger than the
// ring, or a fence that never passes): the caller then uses client memory.
bool geometryStream(GeometryRing ring, const void* data, std::size_t size, std::size_t alignment,
                    GeometryPlace* place);
// End of a frame: fences what the frame wrote into the rings.
void geometryEndFrame();

// The buffer object holding the static record that contains data, uploaded
// now when this is its first use; false when data lie in no static record.
// Counted as a static draw.
bool geometryFindStatic(const void* data, GeometryPlace* place);
// A stream or index list the draw leaves in client memory (counted).
void geometryCountClientDraw();
// Static records, from any thread (GpuMemory.cpp): a record whose contents are
// final, and its end (before its memory is freed).
void geometryKeepStatic(const void* data, std::size_t size);
void geometryForgetStatic(const void* data);

// What went where since the last geometryResetStats (tests and benchmarks).
struct GeometryStats {
    std::uint64_t streamedVertexBytes = 0;
    std::uint64_t streamedIndexBytes = 0;
    std::uint64_t staticUploads = 0;   // static records uploaded
    std::uint64_t staticDraws = 0;     // streams and index lists drawn from static records
    std::uint64_t clientDraws = 0;     // streams and index lists drawn from client memory
    std::uint64_t fenceWaits = 0;      // writes that waited for the GPU to release ring space
};
const GeometryStats& geometryStats();
void geometryResetStats();
