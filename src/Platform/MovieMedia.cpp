/*
 * Reads ASF movies through a caller's MovieInput and decodes their Windows Media video and audio.
 * MovieDemuxer lists the streams and hands out packets that own their bytes and carry times in
 * units of 100 ns. A video or audio decoder is created from the demuxer for one stream number and
 * is then fed such packets, with null at the end to release what it still holds. Video is fetched
 * frame by frame and converted to RGBA on request; audio is appended as 16-bit samples. FFmpeg's
 * objects stay inside the State structs, which free them.
 */
#include "Platform/MovieMedia.h"

#include "Platform/FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// The time unit of MoviePacket and of the video frames: one second is 10000000.
constexpr AVRational kHundredNanoseconds = {1, 10000000};
constexpr int kIoBufferSize = 32768;
// FFmpeg's own decoder names, given to the demuxer and to each decoder. They must agree with the
// two functions below, or a stream listed as decodable would be refused when its decoder is
// opened.
constexpr const char* kEnabledDecoders = "wmv1,wmv2,wmv3,vc1,wmav1,wmav2,wmapro";

bool videoCodecEnabled(AVCodecID id)
{
    return id == AV_CODEC_ID_WMV1 || id == AV_CODEC_ID_WMV2 || id == AV_CODEC_ID_WMV3 || id == AV_CODEC_ID_VC1;
}

bool audioCodecEnabled(AVCodecID id)
{
    return id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 || id == AV_CODEC_ID_WMAPRO;
}

// FFmpeg's read callback; opaque is the MovieInput given to open(). The input reports its end as
// 0, which FFmpeg expects as AVERROR_EOF.
int readInput(void* opaque, std::uint8_t* buffer, int count)
{
    int read = static_cast<MovieInput*>(opaque)->read(buffer, count);
    if (read < 0)
        return AVERROR(EIO);
    return read == 0 ? AVERROR_EOF : read;
}

std::int64_t seekInput(void* opaque, std::int64_t offset, int whence)
{
    auto* input = static_cast<MovieInput*>(opaque);
    // With this flag FFmpeg asks for the total size and wants no movement; an input that does not
    // know its size answers that the request is unsupported.
    if (whence & AVSEEK_SIZE) {
        std::int64_t size = input->size();
        return size < 0 ? AVERROR(ENOSYS) : size;
    }
    // The force flag is only a hint and is removed so that the plain origin can be compared.
    int origin = whence & ~AVSEEK_FORCE;
    if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END)
        return AVERROR(EINVAL);
    // The input counts origins as 0 for the start, 1 for the current position and 2 for the end,
    // whatever values the C library uses.
    std::int64_t position = input->seek(offset, origin == SEEK_SET ? 0 : origin == SEEK_CUR ? 1 : 2);
    return position < 0 ? AVERROR(EINVAL) : position;
}

// 200 ticks of 1/1000 s become 2000000. A missing time stamp becomes 0, so callers cannot tell it
// from the start of the movie.
std::int64_t toHundredNanoseconds(std::int64_t value, AVRational base)
{
    return value == AV_NOPTS_VALUE ? 0 : av_rescale_q(value, base, kHundredNanoseconds);
}

// A decoder context for one stream, its codec on the enabled list.
std::unique_ptr<AVCodecContext, CodecContextDeleter> openDecoder(const AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (codec == nullptr)
        return nullptr;
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context(avcodec_alloc_context3(codec));
    if (!context || avcodec_parameters_to_context(context.get(), stream->codecpar) < 0)
        return nullptr;
    context->thread_count = 1; // the movie's own threads run the decoders
    // The context frees this string itself, so it needs a copy on FFmpeg's heap rather than the
    // constant.
    context->codec_whitelist = av_strdup(kEnabledDecoders);
    // Tells the decoder the unit of the time stamps that sendPacket() writes.
    context->pkt_timebase = stream->time_base;
    if (avcodec_open2(context.get(), codec, nullptr) < 0)
        return nullptr;
    return context;
}

// Copies a packet into the scratch packet, with its times turned back into the stream's unit, and
// sends it. Null starts the draining. A decoder with output still waiting may refuse a packet,
// which counts as a failure here, so finished frames should be fetched before the next send.
bool sendPacket(AVCodecContext* context, AVPacket* scratch, const MoviePacket* packet, AVRational base)
{
    if (packet == nullptr) {
        // Draining a decoder that is already drained is no failure.
        avcodec_send_packet(context, nullptr);
        return true;
    }
    // Only null asks for draining, so a packet without data is a failure. The upper limit keeps
    // the size plus FFmpeg's padding within an int.
    if (packet->data.empty() || packet->data.size() > static_cast<std::size_t>(INT32_MAX - AV_INPUT_BUFFER_PADDING_SIZE))
        return false;
    av_packet_unref(scratch);
    // FFmpeg's decoders may read a little past the end of the data; this allocation adds the
    // padding that the packet's own vector lacks.
    if (av_new_packet(scratch, static_cast<int>(packet->data.size())) < 0)
        return false;
    std::memcpy(scratch->data, packet->data.data(), packet->data.size());
    scratch->pts = av_rescale_q(packet->time, kHundredNanoseconds, base);
    // Packets carry a single time, which is passed on as the presentation time.
    scratch->dts = AV_NOPTS_VALUE;
    scratch->duration = av_rescale_q(packet->duration, kHundredNanoseconds, base);
    if (packet->cleanPoint)
        scratch->flags |= AV_PKT_FLAG_KEY;
    int result = avcodec_send_packet(context, scratch);
    av_packet_unref(scratch);
    return result >= 0;
}

} // namespace

// ---- demuxer ----------------------------------------------------------------

struct MovieDemuxer::State {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
    std::vector<MovieStream> streams;

    // The format context goes first because it still uses io. It leaves io alone, since the input
    // is marked as custom. The buffer is freed through io, as FFmpeg may have replaced the one
    // allocated in open().
    ~State()
    {
        avformat_close_input(&format);
        if (io != nullptr)
            av_freep(&io->buffer);
        avio_context_free(&io);
    }
};

MovieDemuxer::MovieDemuxer(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieDemuxer::~MovieDemuxer() = default;

// Opens the movie and lists its streams; null on any failure, with State freeing whatever was made
// so far. FFmpeg keeps a pointer to the input, so the input must outlive the demuxer.
std::unique_ptr<MovieDemuxer> MovieDemuxer::open(MovieInput& input)
{
    ffmpegQuiet();
    const AVInputFormat* asf = av_find_input_format("asf");
    auto state = std::make_unique<State>();
    if (asf == nullptr || !state->packet)
        return nullptr;
    auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer == nullptr)
        return nullptr;
    // Read-only, hence the 0 and the null write callback. Once this succeeds the buffer belongs to
    // io; until then it has to be freed here.
    state->io = avio_alloc_context(buffer, kIoBufferSize, 0, &input, readInput, nullptr, seekInput);
    if (state->io == nullptr) {
        av_free(buffer);
        return nullptr;
    }
    state->format = avformat_alloc_context();
    if (state->format == nullptr)
        return nullptr;
    state->format->pb = state->io;
    // Keeps FFmpeg from closing io itself, which State's destructor does.
    state->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Both lists must be set before opening. The context frees them, so they are copies on
    // FFmpeg's heap.
    state->format->format_whitelist = av_strdup("asf");
    state->format->codec_whitelist = av_strdup(kEnabledDecoders);
    // On failure avformat_open_input frees the context and clears the pointer.
    if (avformat_open_input(&state->format, nullptr, asf, nullptr) < 0)
        return nullptr;
    // Every stream gets an entry, even of a kind that is not handled, so that the position in the
    // list equals FFmpeg's stream index. stream(), readPacket() and the decoders rely on this.
    for (unsigned i = 0; i < state->format->nb_streams; ++i) {
        const AVStream* stream = state->format->streams[i];
        const AVCodecParameters* parameters = stream->codecpar;
        MovieStream info;
        info.number = static_cast<int>(i);
        if (const AVDictionaryEntry* title = av_dict_get(stream->metadata, "title", nullptr, 0))
            info.name = title->value;
        if (parameters->codec_type == AVMEDIA_TYPE_VIDEO) {
            info.kind = MovieStreamKind::Video;
            info.width = parameters->width;
            info.height = parameters->height;
            info.decodable = videoCodecEnabled(parameters->codec_id);
        } else if (parameters->codec_type == AVMEDIA_TYPE_AUDIO) {
            info.kind = MovieStreamKind::Audio;
            info.sampleRate = parameters->sample_rate;
            info.channels = parameters->ch_layout.nb_channels;
            info.decodable = audioCodecEnabled(parameters->codec_id);
        }
        state->streams.push_back(std::move(info));
    }
    return std::unique_ptr<MovieDemuxer>(new MovieDemuxer(std::move(state)));
}

const std::vector<MovieStream>& MovieDemuxer::streams() const { return state_->streams; }

// Null for a number outside the list. The pointer stays good as long as the demuxer lives.
const MovieStream* MovieDemuxer::stream(int number) const
{
    if (number < 0 || static_cast<std::size_t>(number) >= state_->streams.size())
        return nullptr;
    return &state_->streams[static_cast<std::size_t>(number)];
}

// Returns 1 with a packet, 0 at the end of the movie and -1 on an error. Packets of all streams
// come in file order, so the caller sorts them by out.stream.
int MovieDemuxer::readPacket(MoviePacket& out)
{
    AVPacket* packet = state_->packet.get();
    av_packet_unref(packet);
    int result = av_read_frame(state_->format, packet);
    if (result == AVERROR_EOF)
        return 0;
    if (result < 0)
        return -1;
    if (packet->stream_index < 0 || static_cast<unsigned>(packet->stream_index) >= state_->format->nb_streams) {
        av_packet_unref(packet);
        return -1;
    }
    const AVStream* stream = state_->format->streams[packet->stream_index];
    out.stream = packet->stream_index;
    // Falls back to the decoding time when there is no presentation time, and to 0 when both are
    // missing.
    out.time = toHundredNanoseconds(packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, stream->time_base);
    out.duration = toHundredNanoseconds(packet->duration, stream->time_base);
    out.cleanPoint = (packet->flags & AV_PKT_FLAG_KEY) != 0;
    // The bytes are copied, so the packet stays usable after the next read; the previous contents
    // of out.data are replaced.
    out.data.assign(packet->data, packet->data + packet->size);
    av_packet_unref(packet);
    return 1;
}

// Moves to a key frame at or before the time where the index allows it; negative times count as 0.
// FFmpeg wants microseconds here, so 15000000 (1.5 s) becomes 1500000. Only the demuxer moves:
// decoders keep what they hold.
bool MovieDemuxer::seek(std::int64_t time)
{
    std::int64_t target = av_rescale_q(std::max<std::int64_t>(time, 0), kHundredNanoseconds, AV_TIME_BASE_Q);
    return av_seek_frame(state_->format, -1, target, AVSEEK_FLAG_BACKWARD) >= 0;
}

// ---- video ------------------------------------------------------------------

struct MovieVideoDecoder::State {
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context;
    std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameDeleter> frame{av_frame_alloc()};
    AVRational timeBase = {1, 1000};
    // True only while frame holds a picture that receive() accepted; convertRgba() depends on it.
    bool haveFrame = false;
    // A plain pointer, because sws_getCachedContext may free the old scaler and return another.
    SwsContext* scaler = nullptr;

    ~State() { sws_freeContext(scaler); }
};

MovieVideoDecoder::MovieVideoDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieVideoDecoder::~MovieVideoDecoder() = default;

// Null when the number is unknown, the stream is not decodable video, or a side lies outside 1 to
// kMovieMaxSide. The codec parameters and the time unit are copied, so the decoder keeps no link
// to the demuxer.
std::unique_ptr<MovieVideoDecoder> MovieVideoDecoder::create(const MovieDemuxer& demuxer, int stream)
{
    const MovieDemuxer::State& source = *demuxer.state_;
    const MovieStream* found = demuxer.stream(stream);
    if (found == nullptr)
        return nullptr;
    const MovieStream& info = *found;
    if (info.kind != MovieStreamKind::Video || !info.decodable || info.width < 1 || info.height < 1 ||
        info.width > kMovieMaxSide || info.height > kMovieMaxSide)
        return nullptr;
    auto state = std::make_unique<State>();
    const AVStream* avStream = source.format->streams[stream];
    state->context = openDecoder(avStream);
    if (!state->context || !state->packet || !state->frame)
        return nullptr;
    state->timeBase = avStream->time_base;
    return std::unique_ptr<MovieVideoDecoder>(new MovieVideoDecoder(std::move(state)));
}

bool MovieVideoDecoder::send(const MoviePacket* packet)
{
    return sendPacket(state_->context.get(), state_->packet.get(), packet, state_->timeBase);
}

// Fetches the next picture and keeps it for convertRgba() until the following call. False means
// that there is none now, whether the decoder needs more input, has reached its end or failed.
bool MovieVideoDecoder::receive(MovieVideoFrame& out)
{
    State& state = *state_;
    for (;;) {
        av_frame_unref(state.frame.get());
        state.haveFrame = false;
        if (avcodec_receive_frame(state.context.get(), state.frame.get()) < 0)
            return false;
        const AVFrame* frame = state.frame.get();
        const auto* descriptor = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame->format));
        // The size is checked again, because a decoded picture can differ from what the stream
        // header announced. A picture that fails is skipped and the next one tried.
        if (descriptor == nullptr || frame->width < 1 || frame->height < 1 || frame->width > kMovieMaxSide ||
            frame->height > kMovieMaxSide || frame->data[0] == nullptr)
            continue;
        // FFmpeg's best estimate comes first, as it can fill in a time that the packet did not
        // carry.
        std::int64_t time = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        out.time = toHundredNanoseconds(time, state.timeBase);
        out.width = frame->width;
        out.height = frame->height;
        state.haveFrame = true;
        return true;
    }
}

// Converts the picture of the last successful receive() and may be called repeatedly. The stride
// is in bytes and at least four per pixel, so 640 for a width of 160; the destination must hold
// that many bytes for each row.
bool MovieVideoDecoder::convertRgba(std::uint8_t* destination, std::size_t stride)
{
    State& state = *state_;
    const AVFrame* frame = state.frame.get();
    if (!state.haveFrame || destination == nullptr || stride < static_cast<std::size_t>(frame->width) * 4 ||
        stride > static_cast<std::size_t>(INT32_MAX))
        return false;
    // The rows are read with the frame's own strides (linesize).
    state.scaler = sws_getCachedContext(state.scaler, frame->width, frame->height,
                                        static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                        AV_PIX_FMT_RGBA, SWS_POINT, nullptr, nullptr, nullptr);
    if (state.scaler == nullptr)
        return false;
    std::uint8_t* planes[4] = {destination, nullptr, nullptr, nullptr};
    int strides[4] = {static_cast<int>(stride), 0, 0, 0};
    // sws_scale returns the number of rows written, so anything short of the full height is a
    // failure.
    return sws_scale(state.scaler, frame->data, frame->linesize, 0, frame->height, planes, strides) == frame->height;
}

// ---- audio ------------------------------------------------------------------

struct MovieAudioDecoder::State {
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context;
    std::unique_ptr<AVPacket, PacketDeleter> packet{av_packet_alloc()};
    std::unique_ptr<AVFrame, FrameDeleter> frame{av_frame_alloc()};
    AVRational timeBase = {1, 1000};
    SwrContext* resampler = nullptr;
    // The input fields describe the frames the current resampler was built for; decode() compares
    // each new frame with them.
    AVChannelLayout inputLayout = {};
    int inputFormat = -1;
    int inputRate = 0;
    // The output shape, fixed by create() for the decoder's whole life.
    int channels = 0;
    int sampleRate = 0;

    ~State()
    {
        swr_free(&resampler);
        av_channel_layout_uninit(&inputLayout);
    }
};

MovieAudioDecoder::MovieAudioDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
MovieAudioDecoder::~MovieAudioDecoder() = default;

std::unique_ptr<MovieAudioDecoder> MovieAudioDecoder::create(const MovieDemuxer& demuxer, int stream)
{
    const MovieDemuxer::State& source = *demuxer.state_;
    const MovieStream* found = demuxer.stream(stream);
    if (found == nullptr)
        return nullptr;
    const MovieStream& info = *found;
    // Bounds the rate to 1000 to 192000 Hz before the resampler is set up with it.
    if (info.kind != MovieStreamKind::Audio || !info.decodable || info.channels < 1 || info.sampleRate < 1000 ||
        info.sampleRate > 192000)
        return nullptr;
    auto state = std::make_unique<State>();
    const AVStream* avStream = source.format->streams[stream];
    state->context = openDecoder(avStream);
    if (!state->context || !state->packet || !state->frame)
        return nullptr;
    state->timeBase = avStream->time_base;
    // More than two channels are mixed down to stereo: a six-channel stream gives 2, a mono stream
    // stays at 1.
    state->channels = std::min(info.channels, 2);
    state->sampleRate = info.sampleRate;
    return std::unique_ptr<MovieAudioDecoder>(new MovieAudioDecoder(std::move(state)));
}

int MovieAudioDecoder::channels() const { return state_->channels; }
int MovieAudioDecoder::sampleRate() const { return state_->sampleRate; }

// Sends one packet, or null to drain, and appends all sound that comes out as interleaved 16-bit
// samples. One packet can give no frame or several, and true with nothing added is normal.
bool MovieAudioDecoder::decode(const MoviePacket* packet, std::vector<std::int16_t>& out)
{
    State& state = *state_;
    if (!sendPacket(state.context.get(), state.packet.get(), packet, state.timeBase))
        return false;
    // The length on entry, to which a failed conversion cuts the output back, so that no part of
    // this packet's sound remains.
    const std::size_t before = out.size();
    for (;;) {
        av_frame_unref(state.frame.get());
        if (avcodec_receive_frame(state.context.get(), state.frame.get()) < 0)
            break;
        AVFrame* frame = state.frame.get();
        if (frame->nb_samples <= 0 || frame->ch_layout.nb_channels < 1 || frame->sample_rate < 1)
            continue;
        // The resampler is made for the first frame's layout and remade when
        // a frame brings another; its output is always the stream's rate.
        if (state.resampler == nullptr || frame->format != state.inputFormat || frame->sample_rate != state.inputRate ||
            av_channel_layout_compare(&frame->ch_layout, &state.inputLayout) != 0) {
            swr_free(&state.resampler);
            // The old layout may own memory, so it is released before the new one is copied over
            // it.
            av_channel_layout_uninit(&state.inputLayout);
            if (av_channel_layout_copy(&state.inputLayout, &frame->ch_layout) < 0)
                return false;
            state.inputFormat = frame->format;
            state.inputRate = frame->sample_rate;
            AVChannelLayout outputLayout = {};
            av_channel_layout_default(&outputLayout, state.channels);
            if (swr_alloc_set_opts2(&state.resampler, &outputLayout, AV_SAMPLE_FMT_S16, state.sampleRate,
                                    &frame->ch_layout, static_cast<AVSampleFormat>(frame->format),
                                    frame->sample_rate, 0, nullptr) < 0 ||
                swr_init(state.resampler) < 0) {
                // Leaves a null pointer, so the next frame builds the resampler anew instead of
                // using a half-made one.
                swr_free(&state.resampler);
                out.resize(before);
                return false;
            }
        }
        // An upper limit that includes samples the resampler still holds from earlier frames. The
        // vector grows to it and is cut afterwards: with room for 1056 stereo samples and 1024
        // converted, it grows by 2112 values and keeps 2048.
        int capacity = swr_get_out_samples(state.resampler, frame->nb_samples);
        if (capacity <= 0)
            continue;
        const std::size_t at = out.size();
        out.resize(at + static_cast<std::size_t>(capacity) * static_cast<std::size_t>(state.channels));
        // Taken only after the resize, which can move the vector's memory. Interleaved output
        // needs just this one pointer.
        auto* target = reinterpret_cast<std::uint8_t*>(out.data() + at);
        // extended_data reaches the planes of every channel, even when there are more than the
        // frame's data array can list.
        int converted = swr_convert(state.resampler, &target, capacity, const_cast<const std::uint8_t**>(frame->extended_data),
                                    frame->nb_samples);
        if (converted < 0) {
            out.resize(before);
            return false;
        }
        out.resize(at + static_cast<std::size_t>(converted) * static_cast<std::size_t>(state.channels));
    }
    return true;
}

} // namespace platform
