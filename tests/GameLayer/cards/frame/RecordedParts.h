// The parts a card screen leads to, entered as recorders while its frame
// test runs, and the event scripts it starts, run by the test's own hooks;
// afterwards the game's own entries and hooks come back.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/cards/VxStartupParts.h"
#include "GameLayer/cards/battle/CardParts.h"
#include "GameLayer/cards/facility/FacilityParts.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/window/KeyGuide.h"

namespace bootedgame {

// A part entered as a recorder.
struct RecordedPart {
    std::int32_t part;
    PartEntry entry;
};

// The entry of a recorded part: a shift to Part is appended to *Shifts.
template <std::vector<std::int32_t>* Shifts, std::int32_t Part>
bool recordShift(std::int32_t, void*)
{
    Shifts->push_back(Part);
    return true;
}

// Script hooks that append each scene started to *Scenes and run its script
// for five frames; the scene Refused (none when negative) does not start.
template <std::vector<std::int32_t>* Scenes, std::int32_t Refused = -1>
struct RecordedScripts {
    static inline int framesLeft = 0; // frames the script started last still runs
    static bool start(std::int32_t scene)
    {
        if (scene == Refused)
            return false;
        Scenes->push_back(scene);
        framesLeft = 5;
        return true;
    }
    static bool active() { return framesLeft-- > 0; }
};

// The recorders in place of their parts, and the test's script hooks.
inline void enterRecorders(std::span<const RecordedPart> targets, bool (*scriptStart)(std::int32_t),
                           bool (*scriptActive)())
{
    for (const RecordedPart& target : targets)
        partRegisterEntry(target.part, target.entry);
    GameScriptHooks hooks{scriptStart, scriptActive, keyGuideHide, keyGuideShow};
    gameScriptSetHooks(&hooks);
}

// The game's own part entries and script hooks again.
inline void leaveRecorders(std::span<const RecordedPart> targets)
{
    for (const RecordedPart& target : targets)
        partRegisterEntry(target.part, nullptr);
    vxRegisterStartupParts();
    cardRegisterParts();
    vxRegisterFacilityParts();
    GameScriptHooks hooks{advStartEvent, advIsActive, keyGuideHide, keyGuideShow};
    gameScriptSetHooks(&hooks);
}

} // namespace bootedgame
