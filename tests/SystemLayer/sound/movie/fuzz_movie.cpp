// Movie files: bytes through the source adapter, the demuxer, the decoders
// and the frame ring, for a bounded number of samples of each stream.
#include "Platform/MovieMedia.h"
#include "SystemLayer/sound/MovieAsfHeader.h"
#include "SystemLayer/sound/MovieDemux.h"
#include "SystemLayer/sound/MoviePlayer.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

constexpr int kSamplesPerStream = 48;

class MemoryReader final : public MovieAsyncReader {
public:
    MemoryReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(static_cast<std::int64_t>(size)) {}
    const MovieMediaType& mediaType() const override { return type_; }
    MovieResult SyncRead(std::int64_t position, std::uint32_t length, std::uint8_t* buffer,
                         std::uint32_t* read) override
    {
        if (position < 0 || position > size_)
            return kE_FAIL;
        const std::uint32_t count = static_cast<std::uint32_t>(std::min<std::int64_t>(length, size_ - position));
        std::memcpy(buffer, data_ + position, count);
        if (read != nullptr)
            *read = count;
        return count == length ? kS_OK : kS_FALSE;
    }
    MovieResult Length(std::int64_t* total, std::int64_t* available) override
    {
        if (total != nullptr)
            *total = size_;
        if (available != nullptr)
            *available = size_;
        return kS_OK;
    }

private:
    const std::uint8_t* data_;
    std::int64_t size_;
    MovieMediaType type_{MovieMajorType::Stream, MovieSubType::Asf};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::int64_t duration = 0;
    asfReadDuration(data, size, &duration);

    MemoryReader reader(data, size);
    std::atomic<bool> failed{false};
    WMFDemuxFilter* pins = nullptr;
    WMFDemuxFilter filter([&](std::int32_t, std::int32_t) {
        // A read failure ends no stream: wake the takers instead.
        failed = true;
        for (int n = 1; n < pins->GetPinCount(); ++n)
            pins->GetPin(n)->Wake();
    });
    pins = &filter;
    if (!movieSucceeded(filter.CompleteConnect(&reader)))
        return 0;
    ksMoviePlayer ring;
    std::mutex ringLock;
    // One taker per pin, as in the player: the reader runs only a second
    // ahead of the slowest pin, so every pin is read to its end; the first
    // samples of each are decoded.
    std::vector<std::thread> takers;
    for (int n = 1; n < filter.GetPinCount(); ++n) {
        takers.emplace_back([&, pin = filter.GetPin(n)] {
            auto video = platform::MovieVideoDecoder::create(*filter.demuxer(), pin->stream().number);
            auto audio = platform::MovieAudioDecoder::create(*filter.demuxer(), pin->stream().number);
            MovieSample sample;
            std::vector<std::int16_t> pcm;
            for (int taken = 0;;) {
                const int result = pin->Take(sample);
                if (result == 0 || (result < 0 && failed))
                    break;
                if (result < 0 || ++taken > kSamplesPerStream)
                    continue;
                platform::MoviePacket packet;
                packet.stream = pin->stream().number;
                packet.time = sample.start;
                packet.data = std::move(sample.data);
                if (video && video->send(&packet)) {
                    platform::MovieVideoFrame frame;
                    while (video->receive(frame)) {
                        std::lock_guard lock(ringLock);
                        ring.DoRenderSample(*video, frame, 0.0);
                    }
                }
                if (audio) {
                    pcm.clear();
                    audio->decode(&packet, pcm);
                }
            }
        });
    }
    filter.Run();
    for (std::thread& taker : takers)
        taker.join();
    filter.Stop();
    return 0;
}
