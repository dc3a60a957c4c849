// Managers that record what the scene core asks of them: the calls in order,
// the busy bits and pending windows a test sets, a talk window whose text
// window opens with a line and closes when the test or the player ends it,
// a backlog window that stays open for a number of frames, and layers with
// motion channels.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "GameLayer/adv/AdvManagers.h"

namespace advtest {

// Commands append a line to calls, while the queries and tickWaits leave no trace, so a test can
// compare the order of commands however often the state is polled.
class RecordingTalk : public AdvTalkPort {
public:
    std::vector<std::string> calls;
    bool open = false;   // the text window
    // Set by the test alone: showText does not raise it, and completeText and showRest lower it.
    bool typing_ = false; // letters still being typed
    // Nothing in this class changes it; the test decides when a line may end.
    bool ready_ = false;
    std::string name, text;

    // Forgets the name as well as closing the text window, whereas endLine keeps the name. Both
    // leave the last text readable.
    void close() override
    {
        log("close");
        open = false;
        name.clear();
    }
    // The name must not be null, because a std::string is built from it; taking a name away goes
    // through removeName.
    void setName(const char* n) override
    {
        log("name " + std::string(n));
        name = n;
    }
    void removeName() override
    {
        log("remove name");
        name.clear();
    }
    void showText(const char* t) override
    {
        log("text " + std::string(t));
        text = t;
        open = true;
    }
    void completeText() override
    {
        log("complete");
        typing_ = false;
    }
    bool textOpen() override { return open; }
    bool typing() override { return typing_; }
    // Has the same effect as completeText but logs "rest" instead of "complete", so a test can
    // tell which of the two was called.
    void showRest() override
    {
        log("rest");
        typing_ = false;
    }
    void endLine() override
    {
        log("end line");
        open = false;
    }
    void tickWaits() override {}
    bool ready() override { return ready_; }
    void clearLongWait() override { log("clear long wait"); }
    void stopVoices() override { log("stop voices"); }
    void clearVoices() override { log("clear voices"); }
    void removeFace() override { log("remove face"); }
    void setFace(std::int32_t face) override { log("face " + std::to_string(face)); }
    void setType(std::int32_t type) override { log("type " + std::to_string(type)); }
    // The cast drops the fraction towards zero: 523.5 is logged as "x 523".
    void setX(float x) override { log("x " + std::to_string(static_cast<int>(x))); }
    void setY(float y) override { log("y " + std::to_string(static_cast<int>(y))); }
    void setPreset(std::int32_t p) override { log("preset " + std::to_string(p)); }
    void placeAtCharacter(std::int32_t k) override { log("at " + std::to_string(k)); }

private:
    void log(const std::string& line) { calls.push_back(line); }
};

// A layer a motion moves.
struct RecordedLayer {
    std::int32_t key = 0;
    AdvMotion motion{};
    float limitA = 0, limitB = 0;
    std::uint32_t flags = 0;
};

// Installs itself on construction and puts the former managers back on destruction, so nested
// instances must be destroyed in reverse order.
class RecordingManagers : public AdvManagers {
public:
    std::vector<std::string> calls;
    std::uint32_t busyBits = 0;
    bool pending = false;
    int backlogFrames = 0; // frames the backlog window stays open
    bool talkWindow = true;
    RecordingTalk talkPort;
    // motionTargets hands out pointers into these vectors; adding or removing layers while such
    // pointers are in use can leave them dangling.
    std::vector<RecordedLayer> backgrounds, characters, stills;
    bool hasBackgrounds = true;

    // previous_ is declared last, so every other member is initialised before this object becomes
    // the installed one.
    RecordingManagers() : previous_(advSetManagers(this)) {}
    ~RecordingManagers() override { advSetManagers(previous_); }

    std::uint32_t busy(std::uint32_t mask) override { return busyBits & mask; }
    void pause() override { log("pause"); }
    void resume() override { log("resume"); }
    // Counts the calls that ask for skipping; a call with false neither lowers the count nor is
    // logged.
    void setSkip(bool skipping) override { skipFrames += skipping ? 1 : 0; }
    void clearCharacterSkip() override {}
    void setIndicator(std::int32_t kind) override { indicator = kind; }
    void setVisibility(bool hideScene, bool hideWindows) override
    {
        log(std::string("visibility ") + (hideScene ? "scene hidden" : "scene shown") + ", " +
            (hideWindows ? "windows hidden" : "windows shown"));
    }
    bool windowPending() override { return pending; }
    void releaseLipSync() override {}
    bool runBacklogWindow() override
    {
        log("backlog frame");
        // The value is tested before it is lowered: with 2 the calls return true, true, false and
        // the counter ends at -1. A test that opens the window again must set it anew.
        return backlogFrames-- > 0;
    }
    void closeBacklogWindow() override { log("close backlog"); }
    void removeEffects() override { log("remove effects"); }
    void removeBackgrounds() override { log("remove backgrounds"); }
    void hubReady(GptTexture*) override { log("hub ready"); }
    void hubEnding() override { log("hub ending"); }
    int motionTargets(AdvMotionKind kind, std::int32_t key, AdvMotionTarget* out, int capacity) override
    {
        // Any kind other than background or character falls through to the stills.
        std::vector<RecordedLayer>* layers = kind == kAdvMotionBackground  ? &backgrounds
                                             : kind == kAdvMotionCharacter ? &characters
                                                                           : &stills;
        // -1 stands for no background manager at all, as distinct from 0 for a manager without
        // matching layers.
        if (kind == kAdvMotionBackground && !hasBackgrounds)
            return -1;
        int count = 0;
        for (RecordedLayer& layer : *layers) {
            // Checked before each write, so out is never overrun; layers beyond the capacity are
            // dropped without notice.
            if (count >= capacity)
                break;
            // The key is ignored for backgrounds, so all of them are targets. For characters keyed
            // 1, 2, 1, a request for key 1 yields two.
            if (kind != kAdvMotionBackground && layer.key != key)
                continue;
            // Motion and flags are passed by address, so the caller's changes show in the recorded
            // layer; the limits are copies.
            out[count++] = {&layer.motion, layer.limitA, layer.limitB, &layer.flags};
        }
        return count;
    }
    AdvTalkPort* talk() override { return talkWindow ? &talkPort : nullptr; }

    std::int32_t indicator = -1;
    int skipFrames = 0;

    // The calls recorded that start with a prefix.
    std::vector<std::string> callsOf(const std::string& prefix) const
    {
        // Searches this object's own calls only; the talk port keeps a separate list. An empty
        // prefix returns every call.
        std::vector<std::string> found;
        for (const std::string& call : calls)
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

private:
    void log(const std::string& line) { calls.push_back(line); }
    AdvManagers* previous_;
};

} // namespace advtest
