// The game script record "memScriptData" through which the card layer runs
// an event scene for an event (or by scene number) and learns when it has
// ended, and the game opcodes 1501 to 1624 that let event scripts read and
// change flags, parameters, currencies and progress. What grants things acts
// only while a game script runs for an event that has not been played yet.
#pragma once

#include <cstdint>

struct Stcm2Vm;
struct ScriptWork;

enum : std::uint32_t {
    kScrBoundEvent = 0x1,
    kScrBoundScene = 0x2,
    kScrReady = 0x8,
    kScrRunning = 0x10,
};

struct ScriptData {
    std::uint32_t flags;
    std::int32_t scene;
    const std::uint8_t* event; // the bound event record
    ScriptWork* script;
    std::int32_t thread;
    void* threadHandle;
};

// The neighbours the runner calls: the event scenes and the key guide. Unset
// entries do nothing (a scene that cannot start answers false, none is active).
struct GameScriptHooks {
    bool (*advStartEvent)(std::int32_t scene);
    bool (*advIsActive)();
    void (*keyGuideHide)();
    void (*keyGuideShow)();
};
void gameScriptSetHooks(const GameScriptHooks* hooks);

// Creates the record (once) and registers the opcodes on the machine.
void gameScriptRegister(Stcm2Vm* vm);
ScriptData* gameScriptData();
// Frees the record (tests).
void gameScriptRelease();

bool scrSetAdvScene(std::int32_t scene);
bool scrSetEventScript(const std::uint8_t* event);
bool scrCheckScriptReady();
bool scrStartMain();
bool scrIsRunning();
bool scrRelease();
bool scrIsReplay();
bool scrGetEventId(std::uint32_t* id);
