// What the action-sequence tests share: a port that records what the player
// asked of the sound layer, the HUD and the character models; the archives
// the loader reads; and a small frame driver standing in for the dungeon
// loop's frame (the file layer's pump, the requester's poll, then the view
// frame that runs the sequence player once and updates the map camera).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "GameLayer/battle/ChrEveActors.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "Platform/Clock.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/BootArchives.h"
#include "support/ChrEveWriter.h"
#include "support/TestSupport.h"

namespace chrevetest {

struct ModelCall {
    const CHR_BASE* chr;
    std::string what;
    float a, b, c;
};

class RecordingPort : public ChrEvePort {
public:
    std::vector<int> banksLoaded, banksUnloaded, effects;
    std::vector<std::pair<int, int>> cues;
    float volume = 1.0f;
    int resyncs = 0;
    std::vector<int> markerSwitches;
    std::vector<int> modelKinds;
    std::vector<ModelCall> modelCalls;
    std::vector<std::pair<const CHR_BASE*, std::int64_t>> popups;
    bool keepCamera = false;

    void loadBank(int bank) override { banksLoaded.push_back(bank); }
    void unloadBank(int bank) override { banksUnloaded.push_back(bank); }
    float seVolume() override { return volume; }
    void setSeVolume(float v) override { volume = v; }
    void playSe(int number) override { effects.push_back(number); }
    void playCue(int bank, int cue) override { cues.emplace_back(bank, cue); }
    void resyncFrameTimer() override { ++resyncs; }
    void setModelKind(int kind) override { modelKinds.push_back(kind); }
    void setMarkerSwitch(int value) override { markerSwitches.push_back(value); }
    bool loopKeepsCamera() override { return keepCamera; }
    void damagePopup(const CHR_BASE* chr, float, float, float, std::int64_t value, int) override
    {
        popups.emplace_back(chr, value);
    }
    void modelPosition(CHR_BASE* chr, float x, float y, float z) override { record(chr, "position", x, y, z); }
    void modelRotation(CHR_BASE* chr, float x, float y, float z) override { record(chr, "rotation", x, y, z); }
    void modelScale(CHR_BASE* chr, float x, float y, float z) override { record(chr, "scale", x, y, z); }
    void modelColour(CHR_BASE* chr, float r, float g, float b, float) override { record(chr, "colour", r, g, b); }
    void modelDrawType(CHR_BASE* chr, int type) override { record(chr, "drawType", static_cast<float>(type), 0, 0); }
    void modelPlayMotion(CHR_BASE* chr, int motion, int playValue) override
    {
        record(chr, "motion", static_cast<float>(motion), static_cast<float>(playValue), 0);
    }
    void modelAnimationSpeed(CHR_BASE* chr, float speed) override { record(chr, "speed", speed, 0, 0); }
    void modelAnimationFrame(CHR_BASE* chr, float seconds) override { record(chr, "frame", seconds, 0, 0); }
    void modelAnimationPaused(CHR_BASE* chr, bool paused) override { record(chr, "paused", paused ? 1.0f : 0.0f, 0, 0); }
    int modelVisible(CHR_BASE*) override { return 1; }
    void modelSetVisible(CHR_BASE* chr, int visible) override
    {
        record(chr, "visible", static_cast<float>(visible), 0, 0);
    }

    int count(const std::string& what) const
    {
        int n = 0;
        for (const ModelCall& call : modelCalls)
            n += call.what == what ? 1 : 0;
        return n;
    }

private:
    void record(const CHR_BASE* chr, const char* what, float a, float b, float c)
    {
        modelCalls.push_back({chr, what, a, b, c});
    }
};

// The sequence files of the loader tests, in GAME (2) and PATCH (5), mounted
// once per test program. The folder stays for the program's life.
struct SequenceArchives {
    testsupport::TempDir dir;
    bool mounted = false;
};

inline std::string inFolder(const std::string& name) { return "vorlanth/ChrEventData/" + name; }

inline SequenceArchives& mountSequenceArchives(const std::vector<testsupport::ArchiveFile>& files)
{
    static SequenceArchives archives;
    static bool tried = false;
    if (!tried) {
        tried = true;
        GameMemory::init();
        FsoInitParams params{172, 0, 155, 0};
        archives.mounted =
            testsupport::writeBootArchives(archives.dir.path(), files) && fsoInit(&params, 0) &&
            fsoEntryArchive(kArchiveGame, (archives.dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0) &&
            fsoEntryArchive(kArchivePatch, (archives.dir.path() / "PATCH.cpk").string().c_str(), nullptr, 0, 0);
    }
    return archives;
}

// One display frame of the dungeon as far as sequences go: the file layer's
// pump, the requester's poll, the view frame (the sequence player, then the
// map camera).
inline void dungeonFrame(ChrEveRequest* request = nullptr)
{
    fsoPump();
    if (request != nullptr)
        chrEveSeqPoll(request);
    chrEveUpdate(chrEveGetPlayer());
    mapCamGet()->update();
}

// Frames until the condition holds; false after the limit.
template <typename Condition>
bool framesUntil(Condition condition, int limit = 20000, ChrEveRequest* request = nullptr)
{
    for (int i = 0; i < limit; ++i) {
        if (condition())
            return true;
        dungeonFrame(request);
        if (i % 8 == 7)
            platform::sleepMicroseconds(200);
    }
    return condition();
}

// Starts commands on the player for a character, as a requester would.
// The commands stay in place while they play, as in the resident buffer.
inline void startSequence(const std::vector<ChrEveCommand>& commands, CHR_BASE* chr = nullptr, int mode = 0)
{
    static std::vector<ChrEveCommand> held;
    held = commands;
    chrEveStart(chrEveGetPlayer(), held.data(), static_cast<int>(held.size()), chr, mode);
}

inline ChrEveCommand command(std::int32_t frame, std::uint32_t opcode, std::initializer_list<float> p = {})
{
    ChrEveCommand c;
    c.frame = frame;
    c.opcode = opcode;
    int i = 0;
    for (float v : p)
        if (i < 8)
            c.p[i++] = v;
    return c;
}

// A clean player, camera, effects and port for each test.
class SequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        effectMgr().Reset();
        chrEvePortInstall(&port);
        chrEveReset(chrEveGetPlayer());
        chrEveGetRun() = ChrEveRun{};
        *mapCamGet() = CMapCamEx{};
        chrEveSetStartTimeout(0);
    }
    void TearDown() override
    {
        chrEvePortInstall(nullptr);
        efcShutdown();
    }

    RecordingPort port;
};

} // namespace chrevetest
