// Fuzzes the model runtime: the input is a model and an animation (a 32-bit
// little-endian length of the model, then the model, then the animation).
// The model is built into a database and the animation bound, played in every
// loop mode and stepped, then everything is released. No shader sets are made
// (they need a graphics context); the rest is what a loaded model goes through.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2File.h"
#include "SystemLayer/graphics/Ism2Runtime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = createGpuMemManager();
    if (!ready || size < 4)
        return 0;
    std::uint32_t modelSize = 0;
    std::memcpy(&modelSize, data, 4);
    if (modelSize > size - 4)
        return 0;
    std::vector<std::uint8_t> model(data + 4, data + 4 + modelSize);
    std::vector<std::uint8_t> animation(data + 4 + modelSize, data + size);
    if (!ism2PrepareFile(model.data(), model.size()))
        return 0;
    CIsm2RuntimeDatabase db;
    if (!db.init())
        return 0;
    if (db.lock()) {
        if (db.build(model.data(), true) && ism2AnimCreate(db.model()) && ism2AnimCreateBank(db.model(), 2) &&
            ism2AnimBind(db.model(), 0, animation.data(), animation.size(), 30)) {
            for (std::int32_t loop = 0; loop < 4; ++loop) {
                ism2AnimPlay(db.model(), 0, loop, 0, kIsm2PlayReplace, 0);
                for (int frame = 0; frame < 8; ++frame)
                    ism2AnimUpdate(db.model());
                ism2AnimSetFrame(db.model(), 1e9f);
                ism2AnimUpdate(db.model());
                ism2AnimPlay(db.model(), 0, kIsm2LoopOnce, 4, kIsm2PlayBlend, 0);
            }
        }
        db.release();
        db.unlock();
    }
    db.term();
    return 0;
}
