/*
 * Translates between interleaved 16-bit PCM and WMA version 2 packets by driving libavcodec's send
 * and receive calls. The decoder handles one packet per call and appends whatever frames come out;
 * the encoder takes a complete clip, cuts it into fixed frames, pads the last one and then flushes
 * the codec. Each create checks its arguments, opens a codec context and returns null on failure,
 * so a finished object starts out with an open context. An encoder is spent after one successful
 * encode, because a flushed codec accepts no more frames, while a decoder can start again through
 * reset.
 */
#include "Platform/WmaCodec.h"

#include "Platform/FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace platform {

namespace {

// The stream flags of the packets this program writes (see the header):
// exponents coded with VLCs, nothing else.
constexpr std::uint16_t kWmaStreamFlags = 0x0001;
// The stream flags sit in bytes 4 and 5, so six bytes are the least that hold them.
constexpr int kWmaExtradataSize = 6;

// A damaged packet can decode to NaN, which has no 16-bit value: silence.
std::int16_t toSample(float value)
{
    if (std::isnan(value))
        return 0;
    // The factor 32768 mirrors the encoder's divisor: 0.5 gives 16384 and -1.0 gives -32768. 1.0
    // gives 32768, which the clamp lowers to 32767. Clamping happens while the value is still a
    // float, since casting an out-of-range float to an integer is undefined.
    float scaled = std::nearbyint(value * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

// Appends a decoded frame as interleaved 16-bit samples.
void appendFrame(const AVFrame* frame, int channels, std::vector<std::int16_t>& out)
{
    // The old length is kept as an index and the pointer taken after the resize, which may move
    // the buffer.
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(frame->nb_samples) * static_cast<std::size_t>(channels));
    std::int16_t* destination = out.data() + at;
    auto format = static_cast<AVSampleFormat>(frame->format);
    for (int c = 0; c < channels; ++c) {
        for (int i = 0; i < frame->nb_samples; ++i) {
            std::int16_t sample = 0;
            // Planar formats hold one plane per channel, packed ones interleave everything in
            // plane 0: in stereo, sample 3 of channel 1 is element 3 * 2 + 1 = 7. An unlisted
            // format yields silence of the right length.
            switch (format) {
            case AV_SAMPLE_FMT_FLTP: sample = toSample(reinterpret_cast<const float*>(frame->data[c])[i]); break;
            case AV_SAMPLE_FMT_FLT: sample = toSample(reinterpret_cast<const float*>(frame->data[0])[i * channels + c]); break;
            case AV_SAMPLE_FMT_S16P: sample = reinterpret_cast<const std::int16_t*>(frame->data[c])[i]; break;
            case AV_SAMPLE_FMT_S16: sample = reinterpret_cast<const std::int16_t*>(frame->data[0])[i * channels + c]; break;
            default: break;
            }
            destination[static_cast<std::size_t>(i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = sample;
        }
    }
}

} // namespace

// ---- decoder ------------------------------------------------------------------------

struct WmaDecoder::State {
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context;
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    // These four repeat create's arguments so that reset can open an identical context.
    int channels = 0;
    int sampleRate = 0;
    int bitRate = 0;
    int blockAlign = 0;
};

WmaDecoder::WmaDecoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defined here because unique_ptr can delete a State only where the type is complete.
WmaDecoder::~WmaDecoder() = default;

namespace {

// A fresh decoder context for the stream; null when the codec refuses it.
AVCodecContext* openDecoder(int channels, int sampleRate, int bitRate, int blockAlign)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_WMAV2);
    if (codec == nullptr)
        return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (context == nullptr)
        return nullptr;
    // These values must be in place before avcodec_open2, which sets the decoder up from them.
    context->sample_rate = sampleRate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->bit_rate = bitRate;
    context->block_align = blockAlign;
    // Every packet yields its whole frame: the decoder drops no leading samples.
    context->flags2 |= AV_CODEC_FLAG2_SKIP_MANUAL;
    // Allocated with libavutil because the context takes ownership and frees it. The zeroed
    // padding is required by libavcodec, whose readers may run past the end of the data; bytes 0
    // to 3 stay zero.
    context->extradata = static_cast<std::uint8_t*>(av_mallocz(kWmaExtradataSize + AV_INPUT_BUFFER_PADDING_SIZE));
    if (context->extradata != nullptr) {
        context->extradata_size = kWmaExtradataSize;
        // Low byte first: 0x0001 is stored as 0x01, 0x00.
        context->extradata[4] = static_cast<std::uint8_t>(kWmaStreamFlags & 0xFF);
        context->extradata[5] = static_cast<std::uint8_t>(kWmaStreamFlags >> 8);
    }
    // A missing buffer short-circuits the open. Both failures share this exit, where freeing the
    // context releases the extradata too.
    if (context->extradata == nullptr || avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

} // namespace

std::unique_ptr<WmaDecoder> WmaDecoder::create(int channels, int sampleRate, int bitRate, int blockAlign)
{
    if (channels < 1 || channels > 2 || sampleRate < 1000 || sampleRate > 200000 || bitRate <= 0 || blockAlign <= 0)
        return nullptr;
    ffmpegQuiet();
    auto state = std::make_unique<State>();
    state->context.reset(openDecoder(channels, sampleRate, bitRate, blockAlign));
    state->frame.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    if (!state->context || !state->frame || !state->packet)
        return nullptr;
    state->channels = channels;
    state->sampleRate = sampleRate;
    state->bitRate = bitRate;
    state->blockAlign = blockAlign;
    // The constructor is private, so make_unique cannot call it.
    return std::unique_ptr<WmaDecoder>(new WmaDecoder(std::move(state)));
}

int WmaDecoder::channels() const { return state_->channels; }

bool WmaDecoder::decodePacket(const std::uint8_t* packet, std::size_t size, std::vector<std::int16_t>& out)
{
    // The context is null after a reset that could not reopen the codec. The upper limit exists
    // because av_new_packet takes an int.
    if (!state_->context || packet == nullptr || size == 0 || size > 0x7FFFFFFF)
        return false;
    AVPacket* avPacket = state_->packet.get();
    // The copy gives the decoder the padded buffer it demands, which the caller's memory need not
    // have.
    if (av_new_packet(avPacket, static_cast<int>(size)) < 0)
        return false;
    std::memcpy(avPacket->data, packet, size);
    int sent = avcodec_send_packet(state_->context.get(), avPacket);
    // Drops our reference whether or not the send worked; the decoder holds its own if it still
    // needs the data.
    av_packet_unref(avPacket);
    if (sent < 0)
        return false;
    // Remembered so that an error after some frames can cut out back to what the caller passed in.
    std::size_t before = out.size();
    for (;;) {
        int received = avcodec_receive_frame(state_->context.get(), state_->frame.get());
        // EAGAIN is the normal end: the decoder has given all it has and wants the next packet.
        if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
            break;
        if (received < 0) {
            out.resize(before);
            return false;
        }
        appendFrame(state_->frame.get(), state_->channels, out);
        av_frame_unref(state_->frame.get());
    }
    return true;
}

// A flush keeps the transform's overlap from the last packet, so a restart
// takes a new context: the first packet then decodes as at the very start.
void WmaDecoder::reset()
{
    // If reopening fails the context becomes null, and decodePacket returns false until a later
    // reset succeeds.
    state_->context.reset(openDecoder(state_->channels, state_->sampleRate, state_->bitRate, state_->blockAlign));
}

// ---- encoder ------------------------------------------------------------------------

struct WmaEncoder::State {
    std::unique_ptr<AVCodecContext, CodecContextDeleter> context;
    std::unique_ptr<AVFrame, FrameDeleter> frame;
    std::unique_ptr<AVPacket, PacketDeleter> packet;
    int channels = 0;
};

WmaEncoder::WmaEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
WmaEncoder::~WmaEncoder() = default;

std::unique_ptr<WmaEncoder> WmaEncoder::create(int channels, int sampleRate, int bitRate)
{
    if (channels < 1 || channels > 2 || sampleRate < 1000 || sampleRate > 200000 || bitRate <= 0)
        return nullptr;
    ffmpegQuiet();
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
    if (codec == nullptr)
        return nullptr;
    auto state = std::make_unique<State>();
    state->context.reset(avcodec_alloc_context3(codec));
    state->frame.reset(av_frame_alloc());
    state->packet.reset(av_packet_alloc());
    if (!state->context || !state->frame || !state->packet)
        return nullptr;
    AVCodecContext* context = state->context.get();
    context->sample_rate = sampleRate;
    av_channel_layout_default(&context->ch_layout, channels);
    context->bit_rate = bitRate;
    // Planar float, the layout that encode writes into the frame's planes.
    context->sample_fmt = AV_SAMPLE_FMT_FLTP;
    if (avcodec_open2(context, codec, nullptr) < 0)
        return nullptr;
    state->channels = channels;
    return std::unique_ptr<WmaEncoder>(new WmaEncoder(std::move(state)));
}

// Both sizes are filled in by avcodec_open2, which create has already run.
int WmaEncoder::frameLength() const { return state_->context->frame_size; }
int WmaEncoder::packetSize() const { return state_->context->block_align; }

// Packets are appended to the list, which is not cleared first; those gathered before a failure
// remain in it.
bool WmaEncoder::encode(const std::int16_t* samples, std::size_t frames,
                        std::vector<std::vector<std::uint8_t>>& packets)
{
    AVCodecContext* context = state_->context.get();
    AVFrame* frame = state_->frame.get();
    AVPacket* packet = state_->packet.get();
    const int channels = state_->channels;
    const auto frameLength = static_cast<std::size_t>(context->frame_size);
    std::size_t position = 0;
    std::int64_t pts = 0;

    // Collects packets until the codec returns a negative code and hands that code back: EAGAIN
    // asks for input, AVERROR_EOF means the flush is complete, anything else is an error.
    auto drain = [&]() -> int {
        for (;;) {
            int received = avcodec_receive_packet(context, packet);
            if (received < 0)
                return received;
            packets.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };

    bool flushing = false;
    for (;;) {
        // With 5000 samples and a frame length of 2048, frames start at 0, 2048 and 4096; the last
        // has 904 real samples and 1144 zeros.
        if (position < frames) {
            frame->nb_samples = static_cast<int>(frameLength);
            frame->format = context->sample_fmt;
            frame->sample_rate = context->sample_rate;
            // A new buffer is needed each time, as the encoder may still refer to the previous one
            // and av_frame_unref clears the frame's fields.
            if (av_channel_layout_copy(&frame->ch_layout, &context->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
                return false;
            for (int c = 0; c < channels; ++c) {
                auto* plane = reinterpret_cast<float*>(frame->data[c]);
                for (std::size_t i = 0; i < frameLength; ++i) {
                    std::size_t at = position + i;
                    plane[i] = at < frames ? samples[at * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] / 32768.0f
                                           : 0.0f;
                }
            }
            // Timestamps count samples per channel, so they advance by one frame length.
            frame->pts = pts;
            pts += static_cast<std::int64_t>(frameLength);
            position += frameLength;
            int sent = avcodec_send_frame(context, frame);
            av_frame_unref(frame);
            if (sent < 0)
                return false;
        } else if (!flushing) {
            // A null frame starts the flush, and the flag keeps it from being sent twice. Empty
            // input comes straight here.
            flushing = true;
            if (avcodec_send_frame(context, nullptr) < 0)
                return false;
        }
        int drained = drain();
        if (drained == AVERROR_EOF)
            return true;
        if (drained != AVERROR(EAGAIN))
            return false;
    }
}

} // namespace platform
