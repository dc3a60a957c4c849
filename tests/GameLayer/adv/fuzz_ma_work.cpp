// Fuzzes the event scenes' MA packages: the input is a package as its load
// hands it to the player (a CL3 whose file 0 is the animation and whose
// other files are the layers' textures); a player that takes it selects a
// face, updates and draws the animation (with no graphics context the draw
// queues nothing) and releases it.
#include <cstddef>
#include <cstdint>

#include "GameLayer/adv/MaWorkPlayer.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool heaps = GameMemory::init() == 0;
    (void)heaps;
    MaWorkPlayer player;
    maWorkReset(&player);
    maWorkTakePackage(&player, data, size);
    if (player.instance != nullptr) {
        for (int n = 1; n < kMaWorkLayers; n += 7)
            player.numberMap[n] = n % (player.layerCount > 0 ? player.layerCount : 1);
        maWorkSetBodyAnimation(&player, size > 0 ? data[size - 1] % 5 : 0);
        maUpdate(player.instance);
        for (std::int32_t key : {-1, 0, 1, 8, 19, 20})
            maWorkDraw(&player, key);
        std::uint32_t width = 0, height = 0;
        maWorkLargestTexture(&player, &width, &height);
        maWorkSetFirstLayerOffset(&player, 12.0f, -4.0f);
        maUpdate(player.instance);
    }
    maWorkRelease(&player);
    return 0;
}
