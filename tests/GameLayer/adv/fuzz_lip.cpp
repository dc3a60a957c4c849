// Fuzzes lip-sync files: the input is a ".lip" file's text as its load hands
// it to the parser; every frame the clip holds is then looked up by play
// time, and a time past its end.
#include <cstddef>
#include <cstdint>

#include "GameLayer/adv/AdvLipSync.h"
#include "SystemLayer/core/memory/GameMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool heaps = GameMemory::init() == 0;
    (void)heaps;
    LipClip* clip = lipClipCreate(reinterpret_cast<const char*>(data), size);
    if (clip == nullptr)
        return 0;
    const AdvMouthShapes shapes;
    std::int32_t shape = 0;
    std::int32_t openness = 0;
    for (std::int32_t frame = 0; frame <= clip->frameCount; ++frame) {
        const auto ms = static_cast<std::uint32_t>(frame) * 1000u / 60u;
        advMouthFromFrame(shapes, lipClipGetVowel(clip, ms), lipClipGetLevel(clip, ms), shape, openness);
    }
    lipClipDestroy(clip);
    return 0;
}
