/*
 * Feeds a movie's bytes to the demuxer from a pack archive entry or a plain file.
 * StreamOnAsyncReader keeps a position and turns sequential reads into positioned SyncRead calls
 * on a source. The archive source passes them to a CMemStream, which seeks, waits for its rate
 * limit and reads; the plain file source uses stdio directly. Views and the archive source hold
 * raw pointers to what they read from, so that object must outlive them. Each source locks its
 * seek and read together, so views sharing one cannot move the file position in between.
 */
#include "SystemLayer/sound/MovieStreams.h"

#include "Platform/Clock.h"
#include "SystemLayer/core/PackArchive.h"

#include <algorithm>
#include <climits>

MovieStreamClock MovieStreamClock::system()
{
    MovieStreamClock clock;
    clock.milliseconds = [] { return static_cast<std::uint32_t>(platform::clockMicroseconds() / 1000); };
    clock.sleep = [](std::uint32_t milliseconds) { platform::sleepMicroseconds(std::uint64_t{milliseconds} * 1000); };
    return clock;
}

// ---- CMemStream -------------------------------------------------------------

CMemStream::CMemStream(PackArchive* archive, int handle, std::uint32_t rate, MovieStreamClock clock)
    : archive_(archive), handle_(handle), rate_(rate == 0 ? 1 : rate), clock_(std::move(clock))
{
    // With no archive or no size the length is 0, so reads deliver nothing instead of failing.
    if (archive_ == nullptr || !archive_->getSize(handle_, &length_))
        length_ = 0;
    // The rate limit counts from here, so time spent before the first read already earns bytes.
    startTime_ = clock_.milliseconds();
}

CMemStream::~CMemStream()
{
    if (archive_ != nullptr && handle_ >= 0)
        archive_->close(handle_);
}

MovieResult CMemStream::SetPointer(std::int64_t position)
{
    // length_ has 32 bits, so this bound also keeps the cast below from losing any. The length
    // itself is a valid position.
    if (position < 0 || position > static_cast<std::int64_t>(length_) || archive_ == nullptr)
        return kS_FALSE;
    std::lock_guard lock(lock_);
    return archive_->seek(handle_, static_cast<std::uint32_t>(position)) ? kS_OK : kS_FALSE;
}

MovieResult CMemStream::Read(std::uint8_t* buffer, std::uint32_t bytes, bool, std::uint32_t* read)
{
    std::lock_guard lock(lock_);
    std::uint32_t position = 0;
    std::uint32_t done = 0;
    // The position must not exceed the length, or the unsigned subtraction below would wrap to a
    // huge count.
    if (archive_ != nullptr && archive_->tell(handle_, &position) && position <= length_) {
        bytes = std::min(bytes, length_ - position);
        // The read is due once the limit has let its last byte through.
        const std::uint64_t due = (std::uint64_t{position} + bytes) / rate_;
        // Unsigned subtraction stays right when the millisecond counter wraps. At rate 100,
        // reading 1000 bytes at 3000 is due at 40 ms; with 25 ms elapsed it sleeps 15. The lock is
        // held meanwhile, so other reads wait too.
        const std::uint32_t elapsed = clock_.milliseconds() - startTime_;
        if (due > elapsed)
            clock_.sleep(static_cast<std::uint32_t>(std::min<std::uint64_t>(due - elapsed, UINT32_MAX)));
        if (bytes > 0 && !archive_->read(handle_, buffer, bytes, &done))
            done = 0;
    }
    if (read != nullptr)
        *read = done;
    // A failed read also returns success here; the caller can tell only from the count.
    return kS_OK;
}

std::int64_t CMemStream::Size(std::int64_t* available)
{
    if (available != nullptr) {
        // Multiplied in 64 bits, as the product soon passes 32. At rate 100, 25 ms let 2500 bytes
        // through, capped at the length.
        const std::uint64_t allowed = std::uint64_t{clock_.milliseconds() - startTime_} * rate_;
        *available = static_cast<std::int64_t>(std::min<std::uint64_t>(length_, allowed));
    }
    return length_;
}

// ---- CMemReader -------------------------------------------------------------

CMemReader::CMemReader(CMemStream* stream) : stream_(stream) {}

MovieResult CMemReader::SyncRead(std::int64_t position, std::uint32_t length, std::uint8_t* buffer, std::uint32_t* read)
{
    std::uint32_t done = 0;
    // SetPointer and Read take the same lock again, which works because it is recursive. Holding
    // it across both keeps another thread from seeking in between.
    stream_->Lock();
    MovieResult result = stream_->SetPointer(position);
    if (result == kS_OK)
        result = stream_->Read(buffer, length, false, &done);
    stream_->Unlock();
    if (read != nullptr)
        *read = done;
    // kS_FALSE from SetPointer means a refused position and becomes a failure, so the caller sees
    // kS_FALSE only for a short read.
    if (!movieSucceeded(result) || result == kS_FALSE)
        return kE_FAIL;
    return done == length ? kS_OK : kS_FALSE;
}

MovieResult CMemReader::Length(std::int64_t* total, std::int64_t* available)
{
    std::int64_t size = stream_->Size(available);
    if (total != nullptr)
        *total = size;
    return kS_OK;
}

// ---- MovieFileReader --------------------------------------------------------

std::unique_ptr<MovieFileReader> MovieFileReader::open(const char* path)
{
    if (path == nullptr)
        return nullptr;
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr)
        return nullptr;
    std::unique_ptr<MovieFileReader> reader(new MovieFileReader);
    // The reader owns the file from here, so the early return below closes it through the
    // destructor.
    reader->file_ = file;
    if (std::fseek(file, 0, SEEK_END) != 0 || (reader->length_ = std::ftell(file)) < 0)
        return nullptr;
    return reader;
}

MovieFileReader::~MovieFileReader()
{
    if (file_ != nullptr)
        std::fclose(file_);
}

MovieResult MovieFileReader::SyncRead(std::int64_t position, std::uint32_t length, std::uint8_t* buffer,
                                      std::uint32_t* read)
{
    std::lock_guard lock(lock_);
    std::size_t done = 0;
    // Failures return before read is written, so its value counts only on success.
    if (position < 0 || position > length_)
        return kE_FAIL;
    if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0)
        return kE_FAIL;
    done = std::fread(buffer, 1, length, file_);
    if (read != nullptr)
        *read = static_cast<std::uint32_t>(done);
    return done == length ? kS_OK : kS_FALSE;
}

MovieResult MovieFileReader::Length(std::int64_t* total, std::int64_t* available)
{
    if (total != nullptr)
        *total = length_;
    if (available != nullptr)
        *available = length_;
    return kS_OK;
}

// ---- StreamOnAsyncReader ----------------------------------------------------

MovieResult StreamOnAsyncReader::Read(std::uint8_t* buffer, std::uint32_t bytes, std::uint32_t* read)
{
    std::int64_t total = 0;
    reader_->Length(&total, nullptr);
    MovieResult result = kS_OK;
    std::uint32_t count = 0;
    // At or past the end nothing is requested, and the call succeeds with a count of 0. With 1000
    // bytes in total and the position at 900, a request for 256 is cut to 100.
    if (position_ < total) {
        count = static_cast<std::uint32_t>(std::min<std::int64_t>(bytes, total - position_));
        result = reader_->SyncRead(position_, count, buffer);
    }
    if (movieSucceeded(result)) {
        position_ += count;
    } else {
        count = 0;
    }
    if (read != nullptr)
        *read = count;
    return result;
}

MovieResult StreamOnAsyncReader::Seek(std::int64_t move, int origin, std::int64_t* newPosition)
{
    std::int64_t base = 0;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: reader_->Length(&base, nullptr); break;
    default: return kE_INVALIDARG;
    }
    // No read may start before the start of the source.
    if ((move < 0 && base < -move) || (move > 0 && base > INT64_MAX - move))
        return kE_INVALIDARG;
    position_ = base + move;
    if (newPosition != nullptr)
        *newPosition = position_;
    return kS_OK;
}

MovieResult StreamOnAsyncReader::Stat(std::int64_t* size)
{
    std::int64_t total = 0;
    reader_->Length(&total, nullptr);
    if (size != nullptr)
        *size = total;
    return kS_OK;
}

std::unique_ptr<StreamOnAsyncReader> StreamOnAsyncReader::Clone() const
{
    // The copy shares the source but moves its own position from here on.
    auto copy = std::make_unique<StreamOnAsyncReader>(reader_);
    copy->position_ = position_;
    return copy;
}

int StreamOnAsyncReader::read(std::uint8_t* buffer, int count)
{
    std::uint32_t done = 0;
    // 0 stands for the end of the source or an empty request, -1 for a failed read.
    if (count <= 0 || !movieSucceeded(Read(buffer, static_cast<std::uint32_t>(count), &done)))
        return count <= 0 ? 0 : -1;
    return static_cast<int>(done);
}

std::int64_t StreamOnAsyncReader::seek(std::int64_t move, int origin)
{
    std::int64_t position = 0;
    return movieSucceeded(Seek(move, origin, &position)) ? position : -1;
}

std::int64_t StreamOnAsyncReader::size()
{
    std::int64_t total = 0;
    Stat(&total);
    return total;
}
