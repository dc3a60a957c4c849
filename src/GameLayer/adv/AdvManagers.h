// What the scene core asks of the hub's managers, in one interface: whether
// any is busy, pause and resume, the skip mode, the windows' visibility,
// whether a window waits for the player, the talk window, the layer motions
// and the few commands the opcodes of the core give them.
//
// The interface's defaults answer from the hub's managers (sound effects,
// backgrounds, characters, stills, effects, the talk, info, choice and
// backlog windows, the icons). Tests install recording managers
// (advSetManagers).
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvRamp.h"

struct GptTexture;
struct Task;
class TaskManager;

// The talk window of the "AdvTalk" manager: the message window with its
// text window, the name plate, the face picture, the line's voice entries
// and its two end-of-line waits.
class AdvTalkPort {
public:
    virtual ~AdvTalkPort() = default;

    // All windows, the name text and the line's voices; the core clears the current line.
    virtual void close() {}
    // An empty name removes the name plate.
    virtual void setName(const char* name) {}
    virtual void removeName() {}
    // Shows a line's text keeping the name (the core pushes the backlog record).
    virtual void showText(const char* text) {}
    // All letters at once and the window's ramps at their targets.
    virtual void completeText() {}
    // The text window exists and is open.
    virtual bool textOpen() { return false; }
    // The text window exists, is open and still types letters (or has no text item yet).
    virtual bool typing() { return false; }
    // Letter speed 0: the rest of the text at once.
    virtual void showRest() {}
    // The text item is cleared and the text window destroyed; the message window stays.
    virtual void endLine() {}
    // The line's end-of-line waits advance one frame (only while the text is
    // whole and none of the line's voices plays).
    virtual void tickWaits() {}
    // The text is whole, no voice of the line plays and both waits have run out.
    virtual bool ready() { return false; }
    // The long (3-second) wait of the line ends at once.
    virtual void clearLongWait() {}
    // Stops every voice channel of the line at once and frees its entries.
    virtual void stopVoices() {}
    // Forgets the line's voice entries.
    virtual void clearVoices() {}
    // A voice channel started for the line; false when all six entries are taken.
    virtual bool addVoice(std::int32_t channel) { return false; }
    virtual void removeFace() {}
    // A picture above 0 that is not the one shown.
    virtual void setFace(std::int32_t face) {}
    // 1 the main window, 2 the small one; a change destroys the windows.
    virtual void setType(std::int32_t type) {}
    virtual void setX(float x) {}
    virtual void setY(float y) {}
    virtual void setPreset(std::int32_t preset) {}
    virtual void placeAtCharacter(std::int32_t key) {}
};

// The kinds of layer a motion moves (opcode 3171's sub-command).
enum AdvMotionKind : std::int32_t {
    kAdvMotionBackground = 100,
    kAdvMotionCharacter = 200,
    kAdvMotionStill = 300,
};

// One layer a motion can move: its two channels and the limits of their
// amplitudes (a background's margins; a character's channel limits, applied
// when above 0); a still also gives its flags (bit 0x2 loops the motion).
struct AdvMotionTarget {
    AdvMotion* motion;
    float limitA;
    float limitB;
    std::uint32_t* flags;
};

// Bits the managers report to the busy mask of opcode 3005 sub-command 101.
enum AdvBusyBits : std::uint32_t {
    kAdvBusyBackground = 0x1,
    kAdvBusyCharacter = 0x2,
    kAdvBusyEffect = 0x4,
    kAdvBusyStill = 0x8,
    kAdvBusyHub = 0x10,
    kAdvBusyFade = 0x20,
};

class AdvManagers {
public:
    virtual ~AdvManagers() = default;

    // The bits of kAdvBusyBackground .. kAdvBusyStill within the mask whose manager is busy.
    virtual std::uint32_t busy(std::uint32_t mask);
    // Background and still managers stopped, characters inactive, effects
    // frozen, sound effects and info windows paused (the hub's own bit and the
    // fade are the core's).
    virtual void pause();
    virtual void resume();
    // Each frame of the input: skipping sets the fast bits of backgrounds,
    // stills and characters; not skipping clears those of backgrounds and stills.
    virtual void setSkip(bool skipping);
    // The mode reset: the characters' fast bit and the mode indicator.
    virtual void clearCharacterSkip();
    // -1 none, 0 hidden windows, 1 skip, 2 auto.
    virtual void setIndicator(std::int32_t kind);
    // Talk, text, choice and info windows at alpha 0 when hideScene or
    // hideWindows; the characters' draw tasks and the effects hidden with hideScene.
    virtual void setVisibility(bool hideScene, bool hideWindows);
    // A choice window open and undecided, the list choice busy, or an info
    // window waiting for its key.
    virtual bool windowPending();
    // Releases every lip-sync item of "AdvLipsync-Work" (a line's voices are
    // stopped). The manager holds no items of its own: each animated
    // character keeps its mouth, which closes when its voice is stopped.
    virtual void releaseLipSync() {}
    // One frame of the backlog window; false once it has closed.
    virtual bool runBacklogWindow();
    // Destroys the backlog window if it is open.
    virtual void closeBacklogWindow();
    // Opcode 3002: every effect removed (KV effects get run flags 1, 1 first),
    // every background layer removed at once.
    virtual void removeEffects();
    virtual void removeBackgrounds();
    // The hub became ready: the icons take the parts texture, the talk window its first style.
    virtual void hubReady(GptTexture* partsTexture);
    // The hub ends: the choice block's windows, the list window and the resident info record.
    virtual void hubEnding() {}
    // The layers of a kind a motion moves: backgrounds all (key unused), the
    // character with the key, the still with key 0. Up to capacity targets;
    // the count, or -1 when that manager does not exist.
    virtual int motionTargets(AdvMotionKind kind, std::int32_t key, AdvMotionTarget* out, int capacity);
    // The talk window while the "AdvTalk" task exists.
    virtual AdvTalkPort* talk();
};

// The managers in force: the installed ones, else the hub's own.
AdvManagers& advManagers();
// Installs managers (null restores the hub's own); returns the previous ones.
AdvManagers* advSetManagers(AdvManagers* managers);

// The talk window of the scene: null without the "AdvTalk" task.
AdvTalkPort* advTalk();

// A line as opcode 3040 and the talk player show it: the speaker's name on
// the plate and in the current line (empty removes both); the text shown
// and pushed to the backlog with the current line's name and voices, whole
// at once while skipping; and its end, once the player has closed it: its
// voices and the current line go (1), else 0.
void advTalkSetSpeaker(AdvTalkPort& talk, const char* name);
void advTalkShowLine(AdvTalkPort& talk, const char* text);
int advTalkLineClosed(AdvTalkPort& talk);

// The manager tasks' callbacks, in creation order (see AdvResource.h).
struct AdvManagerPlan {
    const char* name;
    int slot; // AdvManagerSlot
    std::int32_t (*callback)(TaskManager* manager, std::int32_t phase, Task* task);
};
inline constexpr int kAdvManagerPlanCount = 10;
extern const AdvManagerPlan kAdvManagerPlan[kAdvManagerPlanCount];
