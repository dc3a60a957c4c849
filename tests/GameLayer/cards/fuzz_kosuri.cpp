// The scratch game's scoring over arbitrary data: a hit map's bytes and an
// mRabCard row, through the region lookup and the scoring of every gesture
// kind at points across (and outside) the picture.
//
// Input: 1 byte of choices (bit 0: free mode, bits 1-2: the start level),
// 564 bytes of the rule row (zeros when short), then the hit map.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/cards/Kosuri/KosuriPlay.h"
#include "SystemLayer/highend/loader/ResourceLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t choices = data[0];
    std::vector<std::uint8_t> rule(564, 0);
    const std::size_t ruleBytes = std::min<std::size_t>(size - 1, rule.size());
    std::memcpy(rule.data(), data + 1, ruleBytes);
    // The hit map in a block of its own size, so that a read past it is seen.
    const std::size_t mapSize = size - 1 - ruleBytes;
    std::vector<std::uint8_t> map(data + 1 + ruleBytes, data + size);

    static VxKosuriWork work;
    std::memset(static_cast<void*>(&work), 0, sizeof work);
    for (KosuriPinchRecord& pinch : work.pinches)
        pinch.a = pinch.b = -1;
    BinaryLoadHandle hitMap{nullptr, map.empty() ? nullptr : map.data(), kBinaryLoaded,
                            static_cast<std::uint32_t>(mapSize), false};
    work.rule = rule.data();
    work.hitMap = &hitMap;
    work.mode = (choices & 1) ? kKosuriFree : 0;
    work.level = (choices >> 1) & 3;
    work.lastRegion = -1;
    work.lastVoiceType = work.lastVoiceVariation = -1;
    VxZoomViewInit(&work.view, 0, kKosuriPictureWidth, kKosuriPictureHeight, 1920, 1080, 0, 0, 3.0f, 1.0f);

    static const KosuriPoint kPoints[] = {{0, 0},     {816, 1142}, {1631, 2284}, {1632, 100}, {-1, 5},
                                          {400, 500}, {1200, 500}, {400, 1600},  {1200, 1600}};
    for (const KosuriPoint point : kPoints) {
        VxKosuriHitRegionIn(map.empty() ? nullptr : map.data(), map.size(), point);
        for (std::int32_t kind = kKosuriTap; kind <= kKosuriStroke; ++kind) {
            work.strokeCooldownUs = work.pinchCooldownUs = 0;
            work.fill = static_cast<float>(kind) * 0.3f;
            VxKosuriRub(&work, kind, point);
        }
    }
    return 0;
}
