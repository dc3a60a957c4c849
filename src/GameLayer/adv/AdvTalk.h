// The talk window of an event scene: the manager task "AdvTalk" with the
// message window and its typed text, the name plate, the two-slot face
// window and the blinking next cursor, the line's voice channels and the
// two end-of-line waits that auto mode waits for. Type 1 is the main window
// across the bottom of the screen, type 2 a small window at the top that can
// stand at a character. The main window, its name plate and the face are
// windows of the event scenes' 3840 x 2160 double space (AdvSpace.h); the
// small window and its plate are windows of the 1920 x 1080 screen, where
// the characters stand. All are cut from the hub's parts texture.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvManagers.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvRamp.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/window/Wnd.h"

struct GptTexture;
struct mmHandle;

inline constexpr int kAdvTalkVoiceEntries = 6;
inline constexpr std::size_t kAdvTalkNameSize = 128;
inline constexpr std::int32_t kAdvFaceArchive = 2;

struct AdvTalkVoiceEntry {
    std::int32_t channel; // -1 free
    std::int32_t key;
    mmHandle* handle;
};

// The message window's work.
struct AdvTalkMessage {
    Wnd* textWnd; // "AdvTalkMsgTextWnd"
    WndItem item; // its value is 1 while the line is shown
    char text[kAdvBacklogTextSize];
    AdvRamp height;
    AdvRamp alpha;
    float alphaFactor;
};

// The name plate's work.
struct AdvTalkPlate {
    char text[kAdvTalkNameSize]; // " %s "
    Wnd* textWnd;                // "AdvTalkNameText"
    bool placed;                 // the text has been placed once (it shows from then on)
};

// The face window's work: two slots, one of them current.
struct AdvTalkFaceSlot {
    SpriteDrawParam sprite;
    GptTexture* texture;
    AdvRamp alpha;
    AdvRamp move;
};
struct AdvTalkFace {
    AdvTalkFaceSlot slots[2];
    std::int32_t current;
    std::int32_t changing; // 1 while the current slot's picture loads
};

struct AdvTalkWork {
    Wnd* msgWnd;  // "AdvTalkMsgWnd"
    Wnd* nameWnd; // "AdvTalkName"
    char name[kAdvTalkNameSize];
    Wnd* faceWnd; // "AdvWndTalkFace"
    std::int32_t faceNo;
    AdvTalkVoiceEntry voices[kAdvTalkVoiceEntries];
    AdvRamp longWait;
    AdvRamp shortWait;
    std::int32_t type; // 1 or 2
    float x, y;
    std::int32_t status;
    AdvTalkMessage message;
    AdvTalkPlate plate;
    AdvTalkFace face;
    GptTexture* parts; // the hub's parts texture, once it is ready
};

// The talk task: the existing one, or a new "AdvTalk" under the parent.
std::int32_t advTalkTaskProc(TaskManager* manager, std::int32_t phase, Task* task);
// The work of the scene's talk task, or null.
AdvTalkWork* advTalkWork();
// The talk window as the scene core and the talk player use it.
AdvTalkPort& advTalkWindow();
// The windows' visibility: the face window's alpha and the message window's alpha factor.
void advTalkSetAlpha(float alpha);
// The parts texture the windows are cut from.
void advTalkSetTexture(GptTexture* parts);
// The default position of a type (preset 0).
void advTalkDefaultPosition(std::int32_t type, float* x, float* y);
