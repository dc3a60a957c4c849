// WMA version 2 audio through libavcodec: the decoder that turns the WMA
// entries of wave banks into 16-bit PCM, and the encoder the bank tool writes
// them with.
//
// A wave-bank WMA entry is a run of packets of exactly blockAlign bytes. The
// packets this program writes carry one WMA frame each (libavcodec's encoder:
// exponents coded with VLCs, no bit reservoir, fixed block length; the rest of
// a packet is padding) and are decoded with those same stream flags. Every
// packet decodes on its own, so decoding may start at any packet; the first
// packet after a start only primes the transform overlap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class WmaDecoder {
public:
    // Null when the parameters are out of range (channels 1..2, sample rate
    // 1000..200000, a positive bit rate and block size) or the codec is missing.
    static std::unique_ptr<WmaDecoder> create(int channels, int sampleRate, int bitRate, int blockAlign);
    ~WmaDecoder();
    WmaDecoder(const WmaDecoder&) = delete;
    WmaDecoder& operator=(const WmaDecoder&) = delete;

    // Decodes one packet and appends its interleaved 16-bit samples to out.
    // False when the packet does not decode (nothing is appended).
    bool decodePacket(const std::uint8_t* packet, std::size_t size, std::vector<std::int16_t>& out);
    // Forgets the stream state: the next packet starts a fresh stream.
    void reset();

    int channels() const;

private:
    struct State;
    explicit WmaDecoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

class WmaEncoder {
public:
    // Null when the encoder refuses the parameters.
    static std::unique_ptr<WmaEncoder> create(int channels, int sampleRate, int bitRate);
    ~WmaEncoder();
    WmaEncoder(const WmaEncoder&) = delete;
    WmaEncoder& operator=(const WmaEncoder&) = delete;

    // Samples per channel in one frame (and so in one packet).
    int frameLength() const;
    // The encoder's natural packet size for its bit rate.
    int packetSize() const;

    // Encodes interleaved 16-bit samples (any count; the last frame is
    // completed with silence) and returns every packet, the encoder drained.
    bool encode(const std::int16_t* samples, std::size_t frames, std::vector<std::vector<std::uint8_t>>& packets);

private:
    struct State;
    explicit WmaEncoder(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace platform
