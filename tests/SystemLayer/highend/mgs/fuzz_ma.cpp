// MA: the checks, an instance over the file, every animation number the
// first input byte picks, and 30 updates with every force slot pushing, so
// that bones, patterns, cross-fades and every physics kind read the file.
#include <cstddef>
#include <cstdint>

#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    MaFile* file = maFileOpen(data, size, "fuzz");
    if (file == nullptr)
        return 0;
    if (MaInstance* instance = maCreateInstance(file)) {
        for (int n = 0; n < kMaForceSlots; ++n) {
            MaForceSlot* slot = maGetForceSlot(instance, n);
            slot->force[0] = 0.5f;
            slot->force[1] = static_cast<float>(n) - 4.0f;
            slot->x = static_cast<float>(n * 40);
            slot->y = 50.0f;
            slot->radius = 120.0f;
        }
        maSetAnimation(instance, size > 0 ? data[size - 1] % 4 : 0);
        for (int update = 0; update < 30; ++update) {
            if (update == 15)
                maSetAnimation(instance, 1);
            maUpdate(instance);
        }
        maDestroyInstance(instance);
    }
    maFileClose(file);
    return 0;
}
