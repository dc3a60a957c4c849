// KV data: the checks of a file, then its automatic records played for 120
// frames (commands, tracks, spawns, kinds), without a drawing context.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "SystemLayer/highend/mgs/JointSystem.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvSound.h"
#include "SystemLayer/highend/mgs/KvTime.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool ready = [] {
        jsSystemInit({64, 256});
        kvSystemDataCreate();
        kvSoundLinkTableCreate(26);
        return true;
    }();
    (void)ready;
    jsSystemReset();
    kvTimeStepReset(1.0f);
    kvShakeReset();
    KvFile* file = kvFileCreate(data, size, "fuzz");
    if (!file)
        return 0;
    KvControl control;
    kvControlReset(&control);
    kvStartData(0, file, 1, nullptr, &control, nullptr, -1);
    for (int frame = 0; frame < 120; ++frame) {
        for (std::uint32_t i = 0; i < jsObjectCount(); ++i)
            jsUpdateDrawObject(static_cast<int>(i));
        jsGlobalWaveUpdate();
    }
    jsReleaseControlObjects(&control);
    jsReleaseOwnerObjects(1);
    kvFileRelease(file);
    return 0;
}
