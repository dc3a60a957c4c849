// Movie files through libavformat and libavcodec: the ASF demuxer over a byte
// source of ours, and the video and audio decoders of the codecs the game's
// movies use. Nothing else is enabled: no other container is probed and no
// other decoder is opened, so a movie file (outside input) reaches only this
// short list of parsers.
//
// Times are in 100 ns units from the start of the file's presentation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// What the demuxer reads the file through. Calls come from the thread that
// drives the demuxer.
class MovieInput {
public:
    virtual ~MovieInput() = default;
    // Up to count bytes at the current position into buffer: the count read,
    // 0 at the end, negative on failure.
    virtual int read(std::uint8_t* buffer, int count) = 0;
    // Moves the position (origin 0 from the start, 1 from the current
    // position, 2 from the end): the new position, negative when refused.
    virtual std::int64_t seek(std::int64_t move, int origin) = 0;
    // The total length in bytes, negative when unknown.
    virtual std::int64_t size() = 0;
};

enum class MovieStreamKind { Video, Audio, Other };

struct MovieStream {
    int number = 0; // the stream's index in the file
    MovieStreamKind kind = MovieStreamKind::Other;
    std::string name; // empty when the file names none
    bool decodable = false; // one of the enabled codecs
    int width = 0, height = 0; // video
    int sampleRate = 0, channels = 0; // audio
};

struct MoviePacket {
    int stream = 0;
    std::int64_t time = 0;
    std::int64_t duration = 0;
    bool cleanPoint = false;
    std::vector<std::uint8_t> data;
};

// Largest video frame a movie may have on either side (the texture limit).
constexpr int kMovieMaxSide = 4096;

class MovieDemuxer {
public:
    // Null when the input is not an ASF file the demuxer can open.
    static std::unique_ptr<MovieDemuxer> open(MovieInput& input);
    ~MovieDemuxer();
    MovieDemuxer(const MovieDemuxer&) = delete;
    MovieDemuxer& operator=(const MovieDemuxer&) = delete;

    const std::vector<MovieStream>& streams() const;
    // The stream of that number; null when there is none.
    const MovieStream* stream(int number) const;
    // 1 with the next packet, 0 at the end of the file, -1 on a read or
    // format failure.
    int readPacket(MoviePacket& packet);
    // Positions the next read at or before time (a key frame of the video).
    bool seek(std::int64_t time);

    struct State; // the library's side, private to the platform layer

private:
    friend class MovieVideoDecoder;
    friend class MovieAudioDecoder;
    explicit MovieDemuxer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

struct MovieVideoFrame {
    std::int64_t time = 0;
    int width = 0;
    int height = 0;
};

class MovieVideoDecoder {
public:
    // Null for a stream that is not video, a codec that is not enabled or a
    // size outside 1..kMovieMaxSide.
    static std::unique_ptr<MovieVideoDecoder> create(const MovieDemuxer& demuxer, int stream);
    ~MovieVideoDecoder();
    MovieVideoDecoder(const MovieVideoDecoder&) = delete;
    MovieVideoDecoder& operator=(const MovieVideoDecoder&) = delete;

    // Hands a packet to the decoder (null: the end, to drain it). False when
    // the packet is refused.
    bool send(const MoviePacket* packet);
    // The next decoded frame, when there is one. A frame with a size outside
    // 1..kMovieMaxSide or without its pixel planes is dropped.
    bool receive(MovieVideoFrame& frame);
    // Converts the frame last received into RGBA (alpha 255), top row first,
    // stride bytes from one row to the next; the destination holds at least
    // height rows of stride bytes with stride >= width × 4.
    bool convertRgba(std::uint8_t* destination, std::size_t stride);

    struct State;

private:
    explicit MovieVideoDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class MovieAudioDecoder {
public:
    // Null for a stream that is not audio or a codec that is not enabled.
    static std::unique_ptr<MovieAudioDecoder> create(const MovieDemuxer& demuxer, int stream);
    ~MovieAudioDecoder();
    MovieAudioDecoder(const MovieAudioDecoder&) = delete;
    MovieAudioDecoder& operator=(const MovieAudioDecoder&) = delete;

    // The output: 16-bit interleaved samples, one or two channels (more are
    // mixed down to two) at the stream's rate.
    int channels() const;
    int sampleRate() const;

    // Decodes a packet (null: drain) and appends the samples to out. False
    // when the packet does not decode; nothing is appended then.
    bool decode(const MoviePacket* packet, std::vector<std::int16_t>& out);

    struct State;

private:
    explicit MovieAudioDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform
