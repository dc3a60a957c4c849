// Writes small movie clips with libavformat's ASF muxer and libavcodec's
// encoders: the fixtures of the movie tests and the benchmark's clip. The
// pictures come from a painter the caller gives; the sound is a sine tone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class MovieClipVideoCodec { Wmv1, Wmv2, Mpeg4 };
enum class MovieClipAudioCodec { None, Wmav1, Wmav2 };

struct MovieClipPlan {
    int width = 160;
    int height = 120;
    int framesPerSecond = 15;
    int frames = 30;
    MovieClipVideoCodec video = MovieClipVideoCodec::Wmv2;
    int videoBitRate = 200000;
    MovieClipAudioCodec audio = MovieClipAudioCodec::Wmav2;
    int toneHertz = 440;
    double toneAmplitude = 0.5;
    int sampleRate = 22050;
    int channels = 1;
    int audioBitRate = 32000;
    // Fills frame n as width × height RGBA pixels, top row first, rows of
    // width × 4 bytes. Null: every frame mid grey.
    std::function<void(int frame, std::uint8_t* rgba)> paint;
};

// Writes the clip to path; false with a reason in error when it cannot.
bool writeMovieClip(const std::string& path, const MovieClipPlan& plan, std::string* error = nullptr);

} // namespace platform
