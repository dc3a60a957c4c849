// Owners of libavcodec's objects and the one switch that quiets the
// libraries, shared by the platform layer's FFmpeg users (codec files only:
// this header includes the libraries' own).
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace platform {

// Damaged input is reported by our own results; the libraries would print
// every complaint on standard error.
inline void ffmpegQuiet()
{
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

struct CodecContextDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

} // namespace platform
