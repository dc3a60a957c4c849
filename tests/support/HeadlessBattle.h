// Card battles without a screen, sound or files: the battle task runs in a
// task manager of its own on headless services (loads and effects end at
// once as missing files do, cut-ins end at once, voices are silent, the
// transition is steady, the autosave is done at once, the battle screen's
// draw tasks run the pop-up and number timers), frame
// by frame until the battle ends or a frame cap stops a runaway battle.
//
// The database must hold the battle's tables (cards, opponents, their
// programs) before a battle starts. The report is deterministic for a seed.
#pragma once

#include <cstdint>
#include <string>

namespace testsupport {

struct HeadlessBattleReport {
    bool finished = false; // the battle task ended before the cap
    std::uint32_t resultCode = 0;
    std::uint32_t resultReason = 0;
    std::uint32_t loser = 0;
    std::uint32_t turns = 0;  // completed turn pairs
    std::uint32_t frames = 0;
    // One line per action: "<turn>.<half> p<player> place <card id> <column><row>",
    // "fuse", "pass", "surrender", "item", "decided"; then the result line.
    std::string transcript;
};

struct HeadlessBattleOptions {
    std::uint32_t seed = 1;
    std::uint32_t frameCap = 200000;
    bool transcript = true;
};

// A kind-6 battle of two opponent records (mEnemyRoot rows) from set-up to
// its end.
HeadlessBattleReport runHeadlessNpcBattle(std::uint32_t enemy0, std::uint32_t enemy1,
                                          const HeadlessBattleOptions& options);

// The services and the task manager for battles a caller sets up itself
// (the battle record must exist; shiftBattlePart is called here). Frames
// run until the task ends or the cap; the caller may step frames one by one.
class HeadlessBattleHost {
public:
    explicit HeadlessBattleHost(std::uint32_t seed);
    ~HeadlessBattleHost();
    HeadlessBattleHost(const HeadlessBattleHost&) = delete;
    HeadlessBattleHost& operator=(const HeadlessBattleHost&) = delete;

    bool start();           // creates the battle task
    bool frame();           // one frame; false once the battle task has ended
    bool running() const;   // the battle task lives
    // Frames until the battle ends or cap more frames have run; true when it ended.
    bool runUntilEnd(std::uint32_t cap);
    // Frames until the predicate holds (checked after each frame), at most cap.
    template <typename F> bool runUntil(F done, std::uint32_t cap)
    {
        for (std::uint32_t i = 0; i < cap; ++i) {
            if (!frame())
                return done();
            if (done())
                return true;
        }
        return false;
    }
    const HeadlessBattleReport& report() const { return report_; }
    void recordTranscript(bool on) { transcript_ = on; }

private:
    void snapshot();
    struct Impl;
    Impl* impl_;
    HeadlessBattleReport report_;
    bool transcript_ = true;
};

} // namespace testsupport
