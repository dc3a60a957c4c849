// A sound and timer port for the action-sequence player that does nothing:
// for fuzzing and benchmarks, where nothing may reach the sound layer or the
// frame timer.
#pragma once

#include "GameLayer/battle/ChrEvePlayer.h"

namespace testsupport {

class QuietChrEvePort : public ChrEvePort {
public:
    void loadBank(int) override {}
    void unloadBank(int) override {}
    float seVolume() override { return 1.0f; }
    void setSeVolume(float) override {}
    void playSe(int) override {}
    void playCue(int, int) override {}
    void resyncFrameTimer() override {}
};

} // namespace testsupport
