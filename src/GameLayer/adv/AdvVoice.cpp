/*
 * Starts voices for talk lines and moves an animated character's mouth in time with them.
 * advPlayLineVoice picks a channel and calls playAdvCharacterVoice, which either plays the file
 * plainly or hands it to the character's AdvMouth. There advMouthStartVoice prepares the voice and
 * requests the lip file, lipLoaded fills in the clip when the read ends, and advMouthStep, called
 * once a frame, waits for both, plays and cleans up. The mouth's state field carries this sequence
 * from frame to frame.
 */
#include "GameLayer/adv/AdvVoice.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/SoundHelpers.h"
#include "SystemLayer/sound/XactCore.h"

namespace {

constexpr std::int32_t kLipPriority = 1;
constexpr std::int32_t kVoiceChannels = 6;

// The clip file's end: copied into a block labelled with its path and
// parsed. A failed or aborted read leaves no clip (the voice still plays).
int lipLoaded(void* buffer, FsoLoadRequest* request)
{
    // A failed read passes a null buffer, so the request's own buffer is fetched to be freed
    // below; the mouth is only filled from a real one.
    void* fileBuffer = buffer != nullptr ? buffer : fsoRequestGetBuffer(request);
    auto* mouth = static_cast<AdvMouth*>(fsoRequestGetUserPtr(request, 0));
    if (mouth != nullptr && buffer != nullptr) {
        const auto size = static_cast<std::size_t>(fsoRequestGetSize(request));
        void* block = size > 0 ? GameMemory::allocResource(size, mouth->lipLoad.path) : nullptr;
        if (block != nullptr) {
            // The clip gets its own copy because the file buffer is freed before this callback
            // returns.
            std::memcpy(block, buffer, size);
            mouth->lipLoad.block = block;
            mouth->lipLoad.size = static_cast<std::int64_t>(size);
            mouth->clip = lipClipCreate(static_cast<const char*>(block), size);
        }
    }
    GameMemory::freeResource(fileBuffer);
    return 1;
}

void releaseLip(AdvMouth& mouth)
{
    // The clip goes before the block it was parsed from.
    lipClipDestroy(mouth.clip);
    mouth.clip = nullptr;
    advResourceLoadRelease(mouth.lipLoad);
}

void releaseVoice(AdvMouth& mouth)
{
    mmHandleRelease(mouth.voice);
    mouth.voice = nullptr;
}

// The mouth at rest: silence, and the openness of level 0.
void closeMouth(AdvMouth& mouth)
{
    advMouthFromFrame(mouth.shapes, kLipVowelCount - 1, 0, mouth.shape, mouth.openness);
}

bool anyVoicePlaying()
{
    for (std::int32_t channel = 0; channel < kVoiceChannels; ++channel)
        if (mmIsVOICEPlaying(channel) != 0)
            return true;
    return false;
}

} // namespace

void advMouthReset(AdvMouth& mouth)
{
    // Both releases come first, since the assignment below overwrites the pointers. It also
    // replaces the mouth's shapes with their defaults and sets the state to idle.
    releaseVoice(mouth);
    releaseLip(mouth);
    mouth = AdvMouth{};
    mouth.shape = mouth.shapes.vowelShape[kLipVowelCount - 1];
    mouth.openness = mouth.shapes.levelShape[0];
    // No vowel or level is -1, so the first frame of a clip is taken as a change.
    mouth.lastVowel = -1;
    mouth.lastLevel = -1;
}

bool advMouthStartVoice(AdvMouth& mouth, std::uint32_t voiceNo, std::uint32_t lipNo, float volume,
                        std::int32_t channel)
{
    const bool japanese = sndIsJapaneseVoice();
    char path[64];
    advVoicePath(path, sizeof path, voiceNo, japanese);
    // The old handle is overwritten here, so the mouth must have been reset before, as
    // playAdvCharacterVoice does.
    mouth.voice = mmPlayVOICEPathFlagged(kAdvVoiceArchive, path, volume, channel);
    if (mouth.voice == nullptr)
        return false;
    mouth.lipLoad.archiveId = kAdvVoiceArchive;
    advLipPath(mouth.lipLoad.path, sizeof mouth.lipLoad.path, lipNo, japanese);
    FsoLoadParams completion;
    completion.endCallback = lipLoaded;
    // lipLoaded writes through this pointer, so the mouth must keep its address until the read has
    // ended or been released.
    completion.userPtr[0] = &mouth;
    readAdvResource(&mouth.lipLoad.handle, &completion, kAdvVoiceArchive, mouth.lipLoad.path, kLipPriority);
    mouth.state = kAdvMouthWaiting;
    return true;
}

void advMouthStep(AdvMouth& mouth)
{
    if (mouth.state == kAdvMouthWaiting) {
        if (mouth.voice == nullptr) {
            mouth.state = kAdvMouthEnd;
        } else {
            // A load handle that is still set means the clip is on its way. Starting the voice
            // earlier would let it run ahead of its mouth.
            if (mouth.lipLoad.handle != nullptr || mmHandleIsReady(mouth.voice) == 0)
                return;
            mouth.state = kAdvMouthStart;
        }
    }
    // The states are tested in ascending order, so a mouth that is ready starts and shows its
    // first shape within one call.
    if (mouth.state == kAdvMouthStart) {
        mmHandleStart(mouth.voice, false);
        mouth.state = kAdvMouthPlaying;
    }
    if (mouth.state == kAdvMouthPlaying) {
        if (mmHandleIsPlaying(mouth.voice)) {
            if (mouth.clip != nullptr) {
                const std::uint32_t ms = mmHandleGetTime(mouth.voice);
                const std::int32_t vowel = lipClipGetVowel(mouth.clip, ms);
                const std::int32_t level = lipClipGetLevel(mouth.clip, ms);
                // The shape is worked out again only when the vowel or level differs from the last
                // one shown.
                if (vowel != mouth.lastVowel || level != mouth.lastLevel) {
                    advMouthFromFrame(mouth.shapes, vowel, level, mouth.shape, mouth.openness);
                    mouth.lastVowel = vowel;
                    mouth.lastLevel = level;
                }
            }
            return;
        }
        // The mouth closes and is shown closed for this frame; everything
        // is released in the next.
        closeMouth(mouth);
        mouth.state = kAdvMouthEnd;
        return;
    }
    if (mouth.state == kAdvMouthEnd) {
        releaseVoice(mouth);
        // Needed for a mouth that came straight from waiting without a voice and so was not closed
        // above.
        closeMouth(mouth);
        releaseLip(mouth);
        mouth.state = kAdvMouthIdle;
    }
}

bool playAdvCharacterVoice(ADV_CHARA* chara, std::uint32_t voiceNo, std::int32_t channel, mmHandle** handle,
                           bool skipping)
{
    if (handle != nullptr)
        *handle = nullptr;
    char path[64];
    advVoicePath(path, sizeof path, voiceNo, sndIsJapaneseVoice());
    // Tested before the channel, so skipping succeeds even when no channel is free.
    if (skipping)
        return true;
    if (channel < 0) {
        diagPrint("playAdvCharacterVoice[Ch:%d][No:%u]\n", channel, voiceNo);
        return false;
    }
    mmHandle* voice = nullptr;
    if (chara != nullptr && chara->kind == kAdvCharaAnimation) {
        // This leaves the player's bodyAnimation as it was, unlike maWorkSetBodyAnimation.
        maWorkSetAnimation(&chara->player, kAdvCharaMouthClosed);
        advMouthReset(chara->mouth);
        // The mouth keeps this handle and releases it when the voice ends; the caller only gets a
        // copy of the pointer.
        if (advMouthStartVoice(chara->mouth, voiceNo, voiceNo, sndGetVoiceVolume(), channel))
            voice = chara->mouth.voice;
    } else {
        voice = mmPlayVOICEPath(kAdvVoiceArchive, path, sndGetVoiceVolume(), channel);
    }
    if (handle != nullptr)
        *handle = voice;
    return voice != nullptr;
}

int advPlayLineVoice(ADV_CHARA* chara, std::int32_t voiceNo)
{
    if (advIsWindowHidden())
        return 0;
    const bool skipping = advIsSkipping();
    if (voiceNo > 0) {
        const std::int32_t channel = advFindFreeVoiceChannel();
        mmHandle* voice = nullptr;
        // With no free channel the negative number is refused here and the line ends with -1,
        // unless skipping.
        if (!playAdvCharacterVoice(chara, static_cast<std::uint32_t>(voiceNo), channel, &voice, skipping))
            return -1;
        if (AdvTalkPort* talk = advTalk(); talk != nullptr && channel >= 0 && !skipping)
            talk->addVoice(channel);
        // The backlog replays the voices the sound engine has a cue for
        // (without an engine every voice counts).
        char path[64];
        advVoicePath(path, sizeof path, static_cast<std::uint32_t>(voiceNo), sndIsJapaneseVoice());
        XactCore* engine = XactCore::instance();
        // Reached while skipping too, so a skipped line still gets its voice in the backlog.
        if (advGetSystemTask() != nullptr && (engine == nullptr || engine->FindCueByPath(path)))
            advCurrentLineAddVoice(voiceNo);
        return 1;
    }
    // A negative number falls through and is done at once.
    if (voiceNo == 0 && !skipping && anyVoicePlaying())
        return 0;
    return 1;
}
