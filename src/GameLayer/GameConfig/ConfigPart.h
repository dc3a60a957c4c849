// The card layer's configuration part (part 47): sound volumes, three
// presentation settings, resolution, full screen, input device and the twenty
// key bindings, edited in windows of the window system over a background
// picture. Volumes and the device apply while they are edited; everything
// else when the player leaves and chooses to save. Changes can be thrown away
// or reset to their defaults; the part then returns to the part beneath.
//
// The part task runs a SysState once a frame: background load, fade in with
// music 23, the "Config" window (whose input message runs its step: open,
// category choice, list, close), fade out. Its inputs are pad 0 and the
// pointer record; its outputs the card layer's configuration values, the
// sound layer's volumes, the input device and bindings, the window mode and
// size and the settings file. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/SysState.h"

class TaskManager;
struct GptTexture;
struct Task;
struct Wnd;

inline constexpr std::int32_t kPartConfig = 47;
inline constexpr int kConfigRows = 32;

// The settings rows.
enum ConfigRow : std::int32_t {
    kConfigRowMusic = 0,
    kConfigRowSoundEffects = 1,
    kConfigRowVoice = 2,
    kConfigRowMovie = 3,
    kConfigRowChoice = 4,
    kConfigRowGauge = 5,
    kConfigRowCutin = 6,
    kConfigRowResolution = 7,
    kConfigRowFullScreen = 8,
    kConfigRowDevice = 9,
    kConfigRowKeyFirst = 10,
    kConfigRowKeyLast = 29,
    kConfigRowDefault = 30,
};
inline constexpr int kConfigSettingRows = 10; // rows 0-9 keep their opening values

// The answers of the part's questions.
enum ConfigAnswer : std::int32_t {
    kConfigAnswerSave = 1,
    kConfigAnswerDiscard = 2,
    kConfigAnswerBack = 3,
    kConfigAnswerRestore = 4,
};

struct ConfigValue {
    std::int32_t value;
    std::int32_t maximum;
};

struct GameConfigData;
using ConfigStepFn = std::int32_t (*)(GameConfigData* data);

// The work of the "Config" window.
struct GameConfigData {
    ConfigStepFn step;
    Wnd* titleWindow;
    Wnd* unusedWindow;
    Wnd* tabWindow;
    Wnd* listWindow;
    Wnd* helpWindow;
    Wnd* answerWindow; // the open question, null when none
    Wnd* promptWindow; // the key prompt, null when none
    ConfigValue values[kConfigRows];
    std::int32_t initial[kConfigRows]; // rows 0-9 when the window opened
    std::int32_t padMode;
    // The key prompt: frames since it opened, frames since it started to
    // close (-1 while it does not), its own question and the key row.
    std::int32_t promptFrames;
    std::int32_t promptClosing;
    Wnd* promptQuestion;
    std::int32_t promptRow;
    char captured[256];
    // The category shown (1-5), and the row and value whose help is shown.
    std::int32_t category;
    std::int32_t helpRow;
    std::int32_t helpValue;
    // The device row: the entry count it was read for, and the device that
    // was current on opening (entries are rebuilt when a device comes or goes).
    std::int32_t deviceCount;
    char initialDevice[128];
    // The key prompt was open: the binding names are shown again when it closes.
    std::uint8_t promptWasOpen;
};

// The part's work.
struct ConfigPartWork {
    Task* task;
    Task* bgTask;
    GptTexture* bgTexture;
    Wnd* window;
    SysState state;
    std::int32_t waitFrames; // frames spent waiting for the background
};

// The entry the part dispatcher calls for part 47: false when the work
// cannot be allocated (no task is made then).
bool configPartStart();
bool configPartEntry(std::int32_t arg, void* object);
std::int32_t configPartCallback(TaskManager* manager, std::int32_t phase, Task* task);

// Tests: the running part's work, its step (1-7, 0 when none), the open
// window's work and its step (1 open, 2 category choice, 3 list, 4 close).
ConfigPartWork* configPartGetWork();
std::int32_t configPartState();
GameConfigData* configGetData();
std::int32_t configStepNumber();

// The "Config" window alone, without the part around it (tests and the
// bench); null when no window is free.
Wnd* configCreateWindow();
// The category's list focused, as a decide on its tab makes it (tests and
// the bench).
void configOpenCategory(GameConfigData* data, std::int32_t category);

// `initial` from the current values, the capture cleared, the bindings' snapshot.
void configTakeInitial(GameConfigData* data);
// Any of rows 0-9 differs from `initial`, or the bindings from their snapshot.
bool configChanged(const GameConfigData* data);
// The rows into the configuration values, the window mode, the device and
// the settings file.
void configSaveValues(GameConfigData* data);
// Every row back to `initial`, written and applied as a save, the bindings
// back to their snapshot and saved.
void configRestoreInitial(GameConfigData* data);
// The defaults in the save area, the bindings and the window (windowed at
// once); the rows read again. `initial` stays.
void configRestoreDefaults(GameConfigData* data);
// Configuration values 0-3 from rows 0-3, pushed to the sound layer.
void configApplyVolumes(const GameConfigData* data);
