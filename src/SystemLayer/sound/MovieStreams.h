// The movie file's way from the pack archive to the demuxer:
//
//   CMemStream          the open file in the pack archive, with a read-rate
//                       limit (bytes per millisecond since it was made);
//   CMemReader          the source over that stream: positioned reads, the
//                       total and available lengths, the stream's media type;
//   StreamOnAsyncReader a file-like view of a source (read, seek, stat) that
//                       the demuxer reads through.
//
// Results are COM-style codes (MovieResult.h). The archive has its own
// process-wide lock; CMemStream serialises its reads with its own as well.
#pragma once

#include "Platform/MovieMedia.h"
#include "SystemLayer/sound/MovieResult.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

class PackArchive;

// The clock a stream measures its rate limit by, in milliseconds, and the
// sleep it waits with; tests give their own.
struct MovieStreamClock {
    std::function<std::uint32_t()> milliseconds;
    std::function<void(std::uint32_t)> sleep;
    static MovieStreamClock system();
};

class CMemStream {
public:
    static constexpr std::uint32_t kNoRateLimit = 0xFFFFFFFFu;

    // The stream owns the open file (handle) from here on and closes it when
    // it goes.
    CMemStream(PackArchive* archive, int handle, std::uint32_t rate, MovieStreamClock clock = MovieStreamClock::system());
    ~CMemStream();
    CMemStream(const CMemStream&) = delete;
    CMemStream& operator=(const CMemStream&) = delete;

    // S_FALSE for a negative position or one past the length.
    MovieResult SetPointer(std::int64_t position);
    // Reads up to bytes from the current position, never past the end; the
    // count read goes to read. Waits until the rate limit allows the read.
    MovieResult Read(std::uint8_t* buffer, std::uint32_t bytes, bool alignment, std::uint32_t* read);
    // The length; available gets the part the rate limit has let through.
    std::int64_t Size(std::int64_t* available);
    std::uint32_t Alignment() const { return 1; }
    void Lock() { lock_.lock(); }
    void Unlock() { lock_.unlock(); }

private:
    std::recursive_mutex lock_;
    PackArchive* archive_;
    int handle_;
    std::uint32_t length_ = 0;
    std::uint32_t rate_;
    std::uint32_t startTime_;
    MovieStreamClock clock_;
};

// The media type a source offers and the demuxer's input accepts.
enum class MovieMajorType { None, Stream };
enum class MovieSubType { None, Asf };

struct MovieMediaType {
    MovieMajorType major = MovieMajorType::None;
    MovieSubType sub = MovieSubType::None;
};

// A source the demuxer's input connects to.
class MovieAsyncReader {
public:
    virtual ~MovieAsyncReader() = default;
    virtual const MovieMediaType& mediaType() const = 0;
    // Reads length bytes at position: S_OK when all of them were read,
    // S_FALSE when the file ended first (read gets the count).
    virtual MovieResult SyncRead(std::int64_t position, std::uint32_t length, std::uint8_t* buffer,
                                 std::uint32_t* read = nullptr) = 0;
    virtual MovieResult Length(std::int64_t* total, std::int64_t* available) = 0;
};

class CMemReader final : public MovieAsyncReader {
public:
    // Reads the stream (which it does not own); its type is stream / ASF.
    explicit CMemReader(CMemStream* stream);

    const MovieMediaType& mediaType() const override { return type_; }
    MovieResult SyncRead(std::int64_t position, std::uint32_t length, std::uint8_t* buffer,
                         std::uint32_t* read = nullptr) override;
    MovieResult Length(std::int64_t* total, std::int64_t* available) override;

private:
    CMemStream* stream_;
    MovieMediaType type_{MovieMajorType::Stream, MovieSubType::Asf};
};

// A movie outside the archives: a plain file, read whole-file positioned.
class MovieFileReader final : public MovieAsyncReader {
public:
    // Null when the file does not open.
    static std::unique_ptr<MovieFileReader> open(const char* path);
    ~MovieFileReader() override;

    const MovieMediaType& mediaType() const override { return type_; }
    MovieResult SyncRead(std::int64_t position, std::uint32_t length, std::uint8_t* buffer,
                         std::uint32_t* read = nullptr) override;
    MovieResult Length(std::int64_t* total, std::int64_t* available) override;

private:
    MovieFileReader() = default;
    std::mutex lock_;
    std::FILE* file_ = nullptr;
    std::int64_t length_ = 0;
    MovieMediaType type_{MovieMajorType::Stream, MovieSubType::Asf};
};

class StreamOnAsyncReader final : public platform::MovieInput {
public:
    explicit StreamOnAsyncReader(MovieAsyncReader* reader) : reader_(reader) {}

    // Reads from the position, cut at the end of the source; read gets the
    // count. A failed read reports 0 and leaves the position.
    MovieResult Read(std::uint8_t* buffer, std::uint32_t bytes, std::uint32_t* read);
    // origin 0 from the start, 1 from the position, 2 from the end; other
    // origins E_INVALIDARG. A position before the start is refused.
    MovieResult Seek(std::int64_t move, int origin, std::int64_t* newPosition);
    // The size of the source.
    MovieResult Stat(std::int64_t* size);
    std::unique_ptr<StreamOnAsyncReader> Clone() const;

    std::int64_t position() const { return position_; }

    // The demuxer's view.
    int read(std::uint8_t* buffer, int count) override;
    std::int64_t seek(std::int64_t move, int origin) override;
    std::int64_t size() override;

private:
    MovieAsyncReader* reader_;
    std::int64_t position_ = 0;
};
