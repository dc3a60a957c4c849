// The process's one audio output: an FAudio engine with its mastering voice.
// The XACT-style cue engine, the movie's PCM stream voice and the level meter
// all work on this one mix.
//
// Opening tries the system's audio device; when there is none it tries once
// more on SDL's dummy driver, which consumes the mix in real time without a
// sound card, so the game still runs (silently) and keeps its timing.
#pragma once

#include <cstdint>

namespace platform {

// Opens the device when it is not open; true when it is open afterwards.
bool soundDeviceOpen();
bool soundDeviceIsOpen();
// Closes it (tests, and the end of the process); voices made on it must be
// gone first.
void soundDeviceClose();

// The mix format (0 while closed).
int soundDeviceChannels();
int soundDeviceSampleRate();
std::uint32_t soundDeviceChannelMask();

// Levels of the final mix, measured on every processing pass.
struct SoundLevels {
    std::uint64_t passes = 0;         // processing passes so far
    std::uint64_t mixedFrames = 0;    // sample frames mixed so far: the mix's own clock
    std::uint64_t lastAudiblePass = 0; // the last pass with a sample above the audible threshold (0: none)
    float lastPeak = 0.0f;            // peak of the last pass
    float maxPeak = 0.0f;             // highest peak since the last reset
};
// A sample magnitude above this counts as audible (about -80 dB).
constexpr float kSoundAudibleThreshold = 1.0e-4f;

SoundLevels soundDeviceLevels();
// Clears the highest peak.
void soundDeviceResetLevels();

// Paced mixing, for programs that must step their own updates in lockstep
// with the mix (tests measuring fades in what was played): while the gate is
// closed, each processing pass waits until the frames it mixes have been
// allowed, so the mix can never run ahead of the caller. Opening the gate (or
// closing the device) lets the mix run freely again; a pass also goes on after
// waiting a second, so a caller that stops allowing cannot hang the device.
void soundDeviceCloseMixGate();
void soundDeviceOpenMixGate();
// Adds frames to what the closed gate lets through.
void soundDeviceAllowMix(std::uint64_t frames);

} // namespace platform
