/*
 * Encodes a generated clip into an ASF file in one pass. writeMovieClip() checks the plan and runs
 * a temporary ClipWriter, which opens the encoders, creates the file, writes the header, encodes
 * the pictures and then the tone, drains both encoders and writes the trailer. Frames of both
 * kinds go through send(), which moves finished packets from the encoder to the muxer. The first
 * step that fails stores its reason and ends the run.
 */
#include "Platform/MovieClipWriter.h"

#include "Platform/FfmpegHandles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace platform {

namespace {

// avformat_free_context does not close the file, so that comes first. pb is still null when the
// run failed before the file was created.
struct OutputDeleter {
    void operator()(AVFormatContext* format) const
    {
        if (format->pb != nullptr)
            avio_closep(&format->pb);
        avformat_free_context(format);
    }
};
struct ScalerDeleter {
    void operator()(SwsContext* scaler) const { sws_freeContext(scaler); }
};

using Codec = std::unique_ptr<AVCodecContext, CodecContextDeleter>;

// Good for one write(). It keeps a reference to the plan and the caller's error pointer, so both
// must outlive it.
class ClipWriter {
public:
    ClipWriter(const MovieClipPlan& plan, std::string* error) : plan_(plan), error_(error) {}

    bool write(const std::string& path)
    {
        ffmpegQuiet();
        AVFormatContext* raw = nullptr;
        // The muxer is named outright, so the extension of the path does not matter.
        if (avformat_alloc_output_context2(&raw, nullptr, "asf", path.c_str()) < 0)
            return fail("no ASF muxer");
        format_.reset(raw);
        // The streams must exist before the header is written. Opening the encoders ahead of the
        // file also means that a plan they refuse creates no file.
        if (!openVideo() || (plan_.audio != MovieClipAudioCodec::None && !openAudio()))
            return false;
        if (avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE) < 0)
            return fail("cannot create " + path);
        if (avformat_write_header(format_.get(), nullptr) < 0)
            return fail("header refused");
        // The whole picture track is encoded before the sound; putting the two in time order is
        // left to the muxer's interleaving queue.
        if (!writeVideo() || (audio_ && !writeAudio()))
            return false;
        // Encoders may hold back their last packets, which must reach the muxer before the trailer
        // closes the file.
        if (!drain(video_.get(), videoStream_) || (audio_ && !drain(audio_.get(), audioStream_)))
            return false;
        if (av_write_trailer(format_.get()) < 0)
            return fail("trailer refused");
        return true;
    }

private:
    // Returns false in every case, so a failing step can report and leave in one statement. The
    // reason is dropped when the caller gave no string.
    bool fail(std::string reason)
    {
        if (error_ != nullptr)
            *error_ = std::move(reason);
        return false;
    }

    bool openVideo()
    {
        AVCodecID id = plan_.video == MovieClipVideoCodec::Wmv1   ? AV_CODEC_ID_WMV1
                       : plan_.video == MovieClipVideoCodec::Wmv2 ? AV_CODEC_ID_WMV2
                                                                  : AV_CODEC_ID_MPEG4;
        const AVCodec* codec = avcodec_find_encoder(id);
        if (codec == nullptr)
            return fail("no video encoder");
        video_.reset(avcodec_alloc_context3(codec));
        video_->width = plan_.width;
        video_->height = plan_.height;
        // One tick is one picture, so a frame's number serves as its time stamp: at 15 pictures a
        // second, frame 30 would start at 2 s.
        video_->time_base = AVRational{1, plan_.framesPerSecond};
        video_->framerate = AVRational{plan_.framesPerSecond, 1};
        video_->pix_fmt = AV_PIX_FMT_YUV420P;
        video_->bit_rate = plan_.videoBitRate;
        // At most one second of pictures lies between key frames.
        video_->gop_size = plan_.framesPerSecond;
        // Such a container keeps the codec's setup data in its own header. The encoder must know
        // this before it is opened.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(video_.get(), codec, nullptr) < 0)
            return fail("video encoder refused the clip");
        videoStream_ = avformat_new_stream(format_.get(), nullptr);
        // Copied only after the encoder is open, because opening fills in the setup data the
        // stream has to carry.
        if (videoStream_ == nullptr || avcodec_parameters_from_context(videoStream_->codecpar, video_.get()) < 0)
            return fail("no video stream");
        // Only a wish: the muxer may choose another unit when it writes the header, which is why
        // send() rescales.
        videoStream_->time_base = video_->time_base;
        return true;
    }

    bool openAudio()
    {
        const AVCodec* codec =
            avcodec_find_encoder(plan_.audio == MovieClipAudioCodec::Wmav1 ? AV_CODEC_ID_WMAV1 : AV_CODEC_ID_WMAV2);
        if (codec == nullptr)
            return fail("no audio encoder");
        audio_.reset(avcodec_alloc_context3(codec));
        audio_->sample_rate = plan_.sampleRate;
        av_channel_layout_default(&audio_->ch_layout, plan_.channels);
        // Planar floats, one plane for each channel; writeAudio() stores its samples on that
        // assumption.
        audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
        audio_->bit_rate = plan_.audioBitRate;
        // One tick is one sample, so writeAudio() can use the sample position as the time stamp.
        audio_->time_base = AVRational{1, plan_.sampleRate};
        if (format_->oformat->flags & AVFMT_GLOBALHEADER)
            audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (avcodec_open2(audio_.get(), codec, nullptr) < 0)
            return fail("audio encoder refused the clip");
        audioStream_ = avformat_new_stream(format_.get(), nullptr);
        if (audioStream_ == nullptr || avcodec_parameters_from_context(audioStream_->codecpar, audio_.get()) < 0)
            return fail("no audio stream");
        audioStream_->time_base = audio_->time_base;
        return true;
    }

    // Gives the encoder one frame and writes every packet that is ready. A null frame starts the
    // draining, after which the encoder takes no more frames. Any negative answer ends the packet
    // loop, including the ordinary request for more input.
    bool send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
    {
        if (avcodec_send_frame(codec, frame) < 0)
            return fail("encoder refused a frame");
        std::unique_ptr<AVPacket, PacketDeleter> packet(av_packet_alloc());
        while (avcodec_receive_packet(codec, packet.get()) >= 0) {
            // Frame 3 at 15 pictures a second is tick 3 of 1/15 s; in a stream that counts
            // milliseconds it becomes 200.
            av_packet_rescale_ts(packet.get(), codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, so the loop can
            // use it again.
            if (av_interleaved_write_frame(format_.get(), packet.get()) < 0)
                return fail("muxer refused a packet");
        }
        return true;
    }

    bool drain(AVCodecContext* codec, AVStream* stream) { return send(codec, stream, nullptr); }

    bool writeVideo()
    {
        std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = plan_.width;
        frame->height = plan_.height;
        if (av_frame_get_buffer(frame.get(), 0) < 0)
            return fail("no frame memory");
        std::unique_ptr<SwsContext, ScalerDeleter> scaler(
            sws_getContext(plan_.width, plan_.height, AV_PIX_FMT_RGBA, plan_.width, plan_.height, AV_PIX_FMT_YUV420P,
                           SWS_POINT, nullptr, nullptr, nullptr));
        if (!scaler)
            return fail("no colour conversion");
        // One buffer serves all frames, so a painter finds its previous picture in it. At 160 ×
        // 120 it holds 76800 bytes; the cast makes the product a size_t rather than an int.
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(plan_.width) * plan_.height * 4);
        for (int n = 0; n < plan_.frames; ++n) {
            if (plan_.paint)
                plan_.paint(n, rgba.data());
            else
                std::fill(rgba.begin(), rgba.end(), std::uint8_t{128});
            // The encoder may still hold a reference to the previous picture; in that case the
            // frame gets a buffer of its own before it is overwritten.
            if (av_frame_make_writable(frame.get()) < 0)
                return fail("no frame memory");
            const std::uint8_t* source[1] = {rgba.data()};
            const int stride[1] = {plan_.width * 4};
            sws_scale(scaler.get(), source, stride, 0, plan_.height, frame->data, frame->linesize);
            frame->pts = n;
            if (!send(video_.get(), videoStream_, frame.get()))
                return false;
        }
        return true;
    }

    bool writeAudio()
    {
        // The tone lasts as long as the pictures: 30 frames at 15 a second and 22050 Hz give 44100
        // samples. The product is formed in 64 bits because it can exceed an int.
        const int total = static_cast<int>(static_cast<std::int64_t>(plan_.frames) * plan_.sampleRate / plan_.framesPerSecond);
        // A frame size of 0 means the encoder sets no fixed size, so 1024 is used.
        const int chunk = audio_->frame_size > 0 ? audio_->frame_size : 1024;
        std::unique_ptr<AVFrame, FrameDeleter> frame(av_frame_alloc());
        frame->format = audio_->sample_fmt;
        frame->nb_samples = chunk;
        frame->sample_rate = plan_.sampleRate;
        if (av_channel_layout_copy(&frame->ch_layout, &audio_->ch_layout) < 0 || av_frame_get_buffer(frame.get(), 0) < 0)
            return fail("no frame memory");
        // Each frame is sent full, with silence after the end of the tone. With chunks of 1024,
        // 44100 samples take 44 frames, the last with 68 samples of tone and 956 of silence.
        for (int at = 0; at < total; at += chunk) {
            if (av_frame_make_writable(frame.get()) < 0)
                return fail("no frame memory");
            for (int i = 0; i < chunk; ++i) {
                const double t = static_cast<double>(at + i) / plan_.sampleRate;
                const float value = at + i < total
                                        ? static_cast<float>(plan_.toneAmplitude *
                                                             std::sin(2.0 * std::numbers::pi * plan_.toneHertz * t))
                                        : 0.0f;
                for (int c = 0; c < plan_.channels; ++c)
                    reinterpret_cast<float*>(frame->data[c])[i] = value;
            }
            frame->pts = at;
            if (!send(audio_.get(), audioStream_, frame.get()))
                return false;
        }
        return true;
    }

    const MovieClipPlan& plan_;
    std::string* error_;
    std::unique_ptr<AVFormatContext, OutputDeleter> format_;
    Codec video_;
    Codec audio_;
    // Both streams belong to format_ and are freed with it.
    AVStream* videoStream_ = nullptr;
    AVStream* audioStream_ = nullptr;
};

} // namespace

bool writeMovieClip(const std::string& path, const MovieClipPlan& plan, std::string* error)
{
    // Later steps rely on these limits: the frame rate is a divisor in writeAudio(), and the sizes
    // determine the picture buffers.
    if (plan.width < 1 || plan.height < 1 || plan.framesPerSecond < 1 || plan.frames < 1 || plan.channels < 1 ||
        plan.channels > 2) {
        if (error != nullptr)
            *error = "clip parameters out of range";
        return false;
    }
    return ClipWriter(plan, error).write(path);
}

} // namespace platform
