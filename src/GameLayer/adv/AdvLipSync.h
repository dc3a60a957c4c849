// Talk lines are voiced, and an animated speaker moves its mouth with the
// voice: the voice and lip-sync files chosen by the player's voice language,
// the lip-sync clip read from its text file, and the mouth shape and openness
// a clip frame gives.
//
// Lip-sync file (text, lines ended by '\n', a '\r' before it ignored):
//   line 1  first name;   the value ends at the line's last ';' (the whole
//   line 2  second name;  line when it has none), as in lines 3, 5 and 6
//   line 3  a real number;
//   line 4  a time code: two-digit numbers at columns 0, 3 and 6
//   line 5  a text;
//   line 6  the frame count;
//   then one line a frame, in order, 60 a second:
//     columns 0, 3, 6: two-digit numbers (the frame's time code)
//     columns 9-11:    the vowel "A", "I", "U", "E", "O" or "SLT", ending at
//                      the field's end, a NUL, a space or the line's end
//                      (anything else is silence)
//     columns 21-25:   the level, up to five digits
// A number field stops at its first non-digit or at the line's end; a line
// too short for a field reads it as empty (0, silence). Frames beyond the
// declared count are ignored, and the clip holds no more frames than the
// file has lines for.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kAdvVoicePathSize = 64;

// Vowel indices of a clip frame; a shape table is indexed by them.
enum LipVowel : std::int32_t {
    kLipVowelA = 0,
    kLipVowelI = 1,
    kLipVowelU = 2,
    kLipVowelE = 3,
    kLipVowelO = 4,
    kLipVowelSilence = 5,
};
inline constexpr int kLipVowelCount = 6;

// What a lookup past the clip's frames (or without a clip) gives.
inline constexpr std::int32_t kLipLevelNone = 1200;

struct LipFrame {
    std::int32_t timeCode[3];
    std::int32_t vowel; // LipVowel
    std::int32_t level;
};

struct LipClip {
    char firstName[150];
    char secondName[150];
    float rate;
    std::int32_t timeCode[3];
    char text[152];
    std::int32_t frameCount;
    LipFrame* frames; // frameCount records ("clip_frame", memResource), null for none
    bool parsed;
};

// The voice file of voice n in the SOUND archive: "/VOICE/%06u.hca" with
// Japanese voices or for n in 100000-109999 (always Japanese), else
// "/VOICE/EN/%06u.hca".
void advVoicePath(char* destination, std::size_t size, std::uint32_t voiceNo, bool japaneseVoice);
// The lip-sync file of lip number n, chosen by the voice language alone:
// "/VOICE/EVENT/JP_LIP/LIP/%06u.lip" or "/VOICE/EVENT/EN_LIP/LIP/%06u.lip".
void advLipPath(char* destination, std::size_t size, std::uint32_t lipNo, bool japaneseVoice);

// Parses a clip from the file's text (length bytes, no terminator needed);
// null when no memory is had (logged).
LipClip* lipClipCreate(const char* text, std::size_t length);
void lipClipDestroy(LipClip* clip); // null ignored
// The frame at the voice's play time: index = (ms + 100) / 1000 x 60. Past
// the frames, or without a parsed clip, silence and kLipLevelNone.
std::int32_t lipClipGetVowel(const LipClip* clip, std::uint32_t ms);
std::int32_t lipClipGetLevel(const LipClip* clip, std::uint32_t ms);

// The mouth of a voiced character: the shape of each vowel, and the
// openness of the highest level threshold a level reaches.
struct AdvMouthShapes {
    std::int32_t vowelShape[kLipVowelCount] = {4, 3, 4, 3, 4, 2};
    std::int32_t levelShape[4] = {2, 2, 3, 4};
    std::int32_t levelMin[4] = {0, 0, 400, 800};
};

// Shape and openness for a frame's vowel and level: the shape of the vowel
// (an index out of range counts as silence); the openness of the highest
// threshold (tested 3, 2, 1, 0) the level reaches, left unchanged below them
// all. The mouth at rest (a voice stopped or released) is silence at level 0.
void advMouthFromFrame(const AdvMouthShapes& shapes, std::int32_t vowel, std::int32_t level, std::int32_t& shape,
                       std::int32_t& openness);
