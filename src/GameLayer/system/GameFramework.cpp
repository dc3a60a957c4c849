/*
 * Answers the framework group's calls by handing them to the voice-cue setting and the global
 * partShift, through one shared object without state.
 */
#include "GameLayer/system/GameFramework.h"

#include "GameLayer/system/PartShift.h"
#include "SystemLayer/highend/mgs/KvData.h"

namespace {

class GameFrameworkServices final : public FrameworkServices {
public:
    void setLanguageSwitch(int on) override { kvSetVoiceCuesEnabled(on != 0); }
    // Without the :: the name would find this one-argument method and the call would not compile.
    bool partShift(int part) override { return ::partShift(part, 0, nullptr); }
};

GameFrameworkServices g_gameFramework;

} // namespace

FrameworkServices& gameFrameworkServices() { return g_gameFramework; }
