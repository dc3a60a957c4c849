// Voiced talk lines: a voice started on a free channel for a character,
// with, for an animated character, its lip-sync clip read beside it and its
// mouth moved from the clip while the voice plays.
//
// An animated character's mouth (AdvMouth) prepares the voice paused, waits
// for it and for the clip, starts it, and each frame turns the clip's vowel
// and level at the voice's play time into a mouth shape; when the voice
// stops the mouth closes and everything is released.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvLipSync.h"
#include "GameLayer/adv/AdvResourceFile.h"

struct ADV_CHARA;
struct mmHandle;

inline constexpr std::int32_t kAdvVoiceArchive = 4;

enum AdvMouthState : std::uint8_t {
    kAdvMouthIdle = 0,
    kAdvMouthWaiting = 2, // the voice prepared, the clip on its way
    kAdvMouthStart = 3,
    kAdvMouthPlaying = 4,
    kAdvMouthEnd = 5,
};

struct AdvMouth {
    mmHandle* voice;
    AdvResourceLoad lipLoad; // the clip file's load and the block it was copied into
    LipClip* clip;
    AdvMouthShapes shapes;
    std::int32_t shape;    // the mouth animation shown
    std::int32_t lastVowel;
    std::int32_t openness;
    std::int32_t lastLevel;
    std::uint8_t state; // AdvMouthState
};

// Releases the voice and the clip (a pending read aborted) and sets the defaults.
void advMouthReset(AdvMouth& mouth);
// Prepares voice `voiceNo` paused on the channel and requests lip file
// `lipNo`; false (nothing started) without a voice handle.
bool advMouthStartVoice(AdvMouth& mouth, std::uint32_t voiceNo, std::uint32_t lipNo, float volume,
                        std::int32_t channel);
// One frame of the mouth.
void advMouthStep(AdvMouth& mouth);

// Plays voice `voiceNo` for the character (null: none) on the channel: an
// animated character's mouth follows its lip clip, anything else plays the
// file plainly. While skipping nothing plays and the call succeeds; a
// negative channel is refused (logged). The handle goes to `handle` (null
// when none); true when there is one or while skipping.
bool playAdvCharacterVoice(ADV_CHARA* chara, std::uint32_t voiceNo, std::int32_t channel, mmHandle** handle,
                           bool skipping);

// The voice of a talk line (the talk player's step and opcode 3100's 600):
// 1 done, 0 again, -1 ended because the voice could not start. While the
// scene is hidden it waits; a voice above 0 plays on a free channel, joins
// the talk window's voices and, when its file exists, the current line's;
// voice 0 waits (unless skipping) while any voice channel plays.
int advPlayLineVoice(ADV_CHARA* chara, std::int32_t voiceNo);
