#include "GameLayer/adv/AdvSound.h"

#include "GameLayer/adv/AdvPart.h"
#include "SystemLayer/highend/mgs/Stcm2.h"
#include "SystemLayer/sound/GameSound.h"
#include "SystemLayer/sound/Multimedia.h"

namespace {

enum BgmCommand : std::int32_t {
    kBgmPlay = 1,
    kBgmStop = 2,
    kBgmStopAndWait = 3,
};

} // namespace

int advOpBgm(Stcm2Vm* vm)
{
    switch (stcm2GetArgInt(vm, 0)) {
    case kBgmPlay:
        gamePlayBGM(stcm2GetArgInt(vm, 1));
        return kStcm2Advance;
    case kBgmStop:
        mmStopBGM(true, false);
        return kStcm2Advance;
    case kBgmStopAndWait:
        if (mmIsBGMPlaying() == 0)
            return kStcm2Advance;
        mmStopBGM(true, false);
        return kStcm2Yield;
    default:
        return kStcm2Advance;
    }
}
