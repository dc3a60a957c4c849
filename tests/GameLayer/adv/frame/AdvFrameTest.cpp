// Request events and event scenes in the real frame loop of the booted game
// (frames on a fake clock, keys and the mouse injected through the
// platform's queue): a screen's set-up task runs a request event whose call
// plays an assembled scene, the player's input drives the scene's modes, and
// the card layer's game script waits for a scene of its own.
#include "BootedGame.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "Platform/InputInjection.h"
#include "Platform/SoundDevice.h"
#include "../AdvOpcodeCall.h"
#include "BankSet.h"
#include "GameLayer/adv/AdvBg.h"
#include "GameLayer/adv/AdvBin.h"
#include "GameLayer/adv/AdvChara.h"
#include "GameLayer/adv/AdvChoice.h"
#include "GameLayer/adv/AdvEffect.h"
#include "GameLayer/adv/AdvFade.h"
#include "GameLayer/adv/AdvInfoWindow.h"
#include "GameLayer/adv/AdvLogWindow.h"
#include "GameLayer/adv/AdvManagerTasks.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/adv/AdvResource.h"
#include "GameLayer/adv/AdvSe.h"
#include "GameLayer/adv/AdvSelect2.h"
#include "GameLayer/adv/AdvSound.h"
#include "GameLayer/adv/AdvSpace.h"
#include "GameLayer/adv/AdvStill.h"
#include "GameLayer/adv/AdvTalk.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/GameScript.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/TilLoad.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"
#include "SystemLayer/highend/mgs/Stcm2System.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/TouchPanel.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/sound/Multimedia.h"
#include "SystemLayer/sound/MsaAtomEx.h"
#include "SystemLayer/window/WndSystem.h"
#include "support/AdvSceneFixture.h"
#include "support/CardDataBaseWriter.h"
#include "support/Cl3Writer.h"
#include "support/EffectFixtures.h"
#include "support/KvdWriter.h"
#include "support/Mgp2Writer.h"
#include "support/EvtWriter.h"
#include "support/MaWriter.h"
#include "support/MovieFixtures.h"
#include "support/SystemLayouts.h"
#include "support/TidWriter.h"
#include "FrameCapture.h"
#include "XactWriter.h"

namespace {

using namespace bootedgame;

constexpr int kUsageB = 5;      // pad 0x10: auto
constexpr int kUsageO = 18;     // pad 0x4000: skip
constexpr int kUsageTab = 43;   // pad 0x20: the view button
constexpr const char* kLayoutPath = "vorlanth/TI_GUI/adv_test.CL3";

// Scenes and request events on file.
enum : int {
    kSceneCalled = 100,  // open, 10 frames, a quarter second, a timed shake, decide, close
    kSceneLocked = 101,  // open with skip and auto locked until decide, then a long wait
    kSceneLong = 102,    // open and a long wait
    kSceneScript = 103,  // 20 frames without opening
    kSceneModes = 104,   // open in mode 1, decide, mode 0, two frames, decide, modes 2 then 0, a long wait
    kSceneTalk = 105,    // three characters put on stage, three lines of its talk data, a long wait
    kSceneStage = 106,   // backgrounds, a character, effects and stills; a busy wait, decide, removals
    kSceneChoice = 107,  // a keyed choice, a pointed one and a list choice, each value keying a layer
    kSceneMissing = 999, // no script on file
    kEventCalling = 1,   // calls kSceneCalled between two flags
    kEventMissingScene = 2,
    kFlagBeforeCall = 3001,
    kFlagAfterCall = 3002,
    kFlagAfterMissing = 3003,
};

// Two event cue sheets, each known to the hash files by its bytes: sheet 1's
// cues 0 and 1 and sheet 2's cues 0, 1 and 2 name effects of the bank.
const std::vector<std::uint8_t> kSheetOne = {'s', 'h', 'e', 'e', 't', ' ', '1'};
const std::vector<std::uint8_t> kSheetTwo = {'s', 'h', 'e', 'e', 't', ' ', '2', '!'};
constexpr std::uint32_t kMovieClip = 7;   // "/000007.usm", the museum's second movie
constexpr std::uint32_t kMovieMissing = 8; // no file; the museum's third movie

// The effect names the sheets' cues stand for: sheet 1 cue n is effect n,
// sheet 2 cue n is effect 2 + n.
std::string effectName(int n) { return xactwriter::bankSetCueNames(5).at(static_cast<std::size_t>(n)); }

// ---- the talk scene's characters, talk data and lip clip ----------------------------------------

// Rin (character 1) is animated, in pose 1000101 and later 1000201 (body 2);
// Bo (2) is picture 3; Mia (3) is animated in pose 3000101.
constexpr std::int32_t kRinPose = 1000101, kRinSecondPose = 1000201, kMiaPose = 3000101;
// Rin's first line: two seconds of voice with a clip of A then I; Bo's line a second, Rin's last half a second.
constexpr std::int32_t kVoiceRin = 100008, kVoiceBo = 100005, kVoiceRinLast = 100006;

testsupport::AdvSceneFile talkTable()
{
    return testsupport::advTalkData(kSceneTalk, {
                                                    {10, 1, 0, 0, "Rin", 5, kVoiceRin, "First line."},
                                                    {20, 2, 0, -1, "Bo", -1, kVoiceBo, "Second line."},
                                                    {30, 1, kRinSecondPose, -1, "Rin", 0, kVoiceRinLast, "Third line."},
                                                });
}

// A clip of 150 frames (longer than its two-second voice): A loud for the
// first second, then I at a middle level; the voice ends on I.
std::vector<std::uint8_t> lipClip()
{
    std::string text = "rin;\nfirst;\n60.0;\n00:00:00\nline;\n150;\n";
    char line[64];
    for (int frame = 0; frame < 150; ++frame) {
        const bool a = frame < 60;
        std::snprintf(line, sizeof line, "%02d:%02d:%02d %-3s         %05d\n", 0, frame / 60, frame % 60, a ? "A" : "I",
                      a ? 900 : 500);
        text += line;
    }
    return {text.begin(), text.end()};
}

// An animated character's files: its MA of a body and face 1, each a quad
// of a texture of its own beside it.
void addAnimatedCharacter(GameOptions& options, const char* folder)
{
    testsupport::MaPlan plan;
    const char* const names[] = {"body.png", "000001.png"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        plan.textures.push_back({64, 64});
        plan.textureNames.push_back(names[i]);
        testsupport::MaGroupPlan group;
        group.texture = i;
        group.layers.push_back(testsupport::maGridLayer(1, 1));
        plan.groups.push_back(group);
    }
    const std::string base = folder;
    options.files.push_back({kArchiveMa, base + "/main.MA", testsupport::buildMa(plan)});
    options.files.push_back({kArchiveMa, base + "/body.tid", testsupport::buildArgbTid("body", 64, 64, 0xFF, 0x40, 0x80, 0xC0)});
    options.files.push_back({kArchiveMa, base + "/000001.tid", testsupport::buildArgbTid("face", 64, 64, 0xFF, 0xE0, 0xB0, 0x90)});
}


// ---- the stage scene and the choice scene -------------------------------------------------------

// Stage fixtures: background picture 1; still pictures 13 (12 is missing);
// animated still 5 (an MA of two quads in its folder); KV effects 20 and 21
// (long-lived arrows), 22 a file that is not a package, 23 missing.
constexpr std::uint32_t kBgPicture = 1, kStillMissing = 12, kStillPicture = 13, kStillAnimation = 5;
constexpr std::int32_t kStageChara = 7; // picture character 3 at slot 1 (x 600)
// Keys of the stage scene.
enum : std::int32_t {
    kKeyPictureLayer = 0,
    kKeyColourLayer = 1,
    kKeyRestedLayer = 2, // made once 3005 101 let the script go on
    kKeyFollowing = 0,   // effect 21 following the character
    kKeyTwenty = 1,      // effect 20
    kKeyMissing = 2,     // effect 23
    kKeyForeign = 3,     // effect 22
    kKeyStill = 0,       // picture still 13
    kKeyAnimated = 1,    // animated still 5
};

// A KV effect drawn in the window front: an orange square 120 units wide
// about the effect's place, and an upward red triangle above it.
std::vector<std::uint8_t> screenEffectPackage()
{
    testsupport::KvdWriter w;
    testsupport::KvdRecord& shape = w.record("glow");
    shape.flags = testsupport::kvdStart;
    shape.layerIndex = 3;
    shape.commands.push_back(testsupport::kvdCommand(0, 3, {0, 0, 0}));
    w.resources.push_back({"glow", "fx/glow.mgp", 0, 1});
    testsupport::Mgp2Writer m;
    m.vertices = {{-60, -60, 0}, {60, -60, 0}, {-60, 60, 0}, {60, 60, 0}, {-30, -70, 0}, {30, -70, 0}, {0, -130, 0}};
    for (auto& c : m.polygon({0, 1, 2}).colours)
        c = {0.95f, 0.6f, 0.1f};
    for (auto& c : m.polygon({1, 3, 2}).colours)
        c = {0.95f, 0.6f, 0.1f};
    for (auto& c : m.polygon({4, 5, 6}).colours)
        c = {0.9f, 0.1f, 0.1f};
    m.part(0, 3);
    testsupport::Cl3Writer c;
    const std::uint32_t kv = c.addFile("fx/glow.kvd", w.build());
    c.addLink(kv, c.addFile("fx/glow.mgp", m.build()), 0);
    return c.build();
}

void addStageFiles(GameOptions& options)
{
    options.files.push_back({2, "/EVENT/BG/000001.tid", testsupport::buildArgbTid("bg1", 192, 108, 0xFF, 0x20, 0x60, 0xA0)});
    options.files.push_back(
        {2, "/EVENT/STILL/PICT/000013.tid", testsupport::buildArgbTid("st13", 192, 108, 0xFF, 0xC0, 0x40, 0x40)});
    testsupport::MaPlan plan;
    const char* const names[] = {"body.png", "000001.png"};
    for (std::uint32_t i = 0; i < 2; ++i) {
        plan.textures.push_back({64, 64});
        plan.textureNames.push_back(names[i]);
        testsupport::MaGroupPlan group;
        group.texture = i;
        group.layers.push_back(testsupport::maGridLayer(1, 1));
        plan.groups.push_back(group);
    }
    options.files.push_back({2, "/EVENT/STILL/MA/000005/main.MA", testsupport::buildMa(plan)});
    options.files.push_back(
        {2, "/EVENT/STILL/MA/000005/body.tid", testsupport::buildArgbTid("body", 64, 64, 0xFF, 0x40, 0x80, 0xC0)});
    options.files.push_back(
        {2, "/EVENT/STILL/MA/000005/000001.tid", testsupport::buildArgbTid("face", 64, 64, 0xFF, 0xE0, 0xB0, 0x90)});
    options.files.push_back({2, "/EVENT/EFFECT/0020.CL3", testsupport::effectPackage(100000, true)});
    options.files.push_back({2, "/EVENT/EFFECT/0021.CL3", screenEffectPackage()});
    const char foreign[] = "no package here";
    options.files.push_back({2, "/EVENT/EFFECT/0022.CL3", std::vector<std::uint8_t>(foreign, foreign + sizeof foreign)});
}

using Value = testsupport::AdvSceneScript::Value;

testsupport::AdvSceneScript stageScene()
{
    testsupport::AdvSceneScript::Motion shake; // the backgrounds, 500 and 20 (clamped to the margins), 5 s
    shake.x = 500.0f;
    shake.y = 20.0f;
    shake.frames = 4.0f;
    shake.seconds = 5.0f;
    testsupport::AdvSceneScript s;
    s.open()
        .op(3050, {kKeyPictureLayer, 0, kBgPicture})
        .opWith(3050, {kKeyPictureLayer, 1, 0, 0, 0, 0, 0.5f}) // waits for the picture
        .op(3050, {kKeyColourLayer, 0, 0})
        .opWith(3050, {kKeyColourLayer, 1, 0, 0, 0, 0, 0.25f})
        .op(3100, {kStageChara, 0, 0, 3})
        .op(3100, {kStageChara, 1, 1, 0})
        .op(3150, {kKeyFollowing, 0, 1, 21})
        .op(3150, {kKeyFollowing, 101, kStageChara})
        .op(3150, {kKeyFollowing, 1})
        .op(3150, {kKeyTwenty, 0, 1, 20})
        .op(3150, {kKeyTwenty, 1})
        .op(3150, {kKeyMissing, 0, 1, 23})
        .op(3150, {kKeyForeign, 0, 1, 22})
        .op(3160, {kKeyStill, 0, 0, static_cast<std::int32_t>(kStillPicture), 0})
        .opWith(3160, {kKeyStill, 1, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.25f}) // waits for its load
        .opWith(3160, {kKeyStill, 700, 0, 0, 0, 0, 960.0f, 540.0f, 2.0f, 2.0f, 0.5f})
        .op(3160, {kKeyAnimated, 0, 1, static_cast<std::int32_t>(kStillAnimation), 0})
        .opWith(3160, {kKeyAnimated, 1, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
        .busy(-1, true)
        .op(3050, {kKeyRestedLayer, 0, 0})
        .waitDecide()
        .opWith(3050, {kKeyPictureLayer, -1, 0, 0, 0, 0, 1.0f}) // over a second
        .op(3050, {kKeyPictureLayer, 0, kBgPicture})             // and the key again at once
        .opWith(3160, {kKeyAnimated, -1, 0, 0, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f})
        .opWith(3150, {kKeyTwenty, 201, 0, 0, 0, 0, 0.0f}) // no life left
        .motion(shake)
        .waitFrames(36000)
        .close();
    return s;
}

testsupport::AdvSceneScript choiceScene()
{
    testsupport::AdvSceneScript s;
    s.variable("chosen", -1).variable("pointed", -1).variable("listed", -1);
    s.open();
    s.opWith(3045, {10000, 10001, 5, "Notice", 0, 0, 0.0f, 0.0f});
    s.opWith(3045, {10000, 10001, 5, "Again", 0, 0, 0.0f, 0.0f}); // the live id: nothing
    s.op(3045, {10000, 1, 5, 1});                                 // until a fresh decide
    s.waitFrames(20); // the player turns auto on
    s.op(3045, {20000, 0});
    for (const auto& [text, value] : {std::pair{"Yes", 31}, std::pair{"No", 32}, std::pair{"Maybe", 33}})
        s.opWith(3045, {20000, 10, -1, text, value});
    s.opWith(3045, {20000, 20, "Which one?"});
    s.opWith(3045, {20000, 100, Value::variable("chosen")});
    s.opWith(3050, {Value::variable("chosen"), 0, 0}); // a layer keyed by the value the script got
    s.waitFrames(600); // the player skips it
    s.op(3045, {20000, 0});
    for (const auto& [slot, text, value] : {std::tuple{0, "Left", 41}, std::tuple{1, "Middle", 42}, std::tuple{2, "Right", 43}})
        s.opWith(3045, {20000, 10, slot, text, value});
    s.opWith(3045, {20000, 100, Value::variable("pointed")});
    s.opWith(3050, {Value::variable("pointed"), 0, 0});
    for (int n = 1; n <= 7; ++n) {
        const std::string name = "Option " + std::to_string(n), detail = "Detail " + std::to_string(n);
        s.opWith(3045, {21000, 10, name.c_str(), detail.c_str(), 50 + n});
    }
    s.opWith(3045, {21000, 100, Value::variable("listed")});
    s.opWith(3050, {Value::variable("listed"), 0, 0});
    s.waitFrames(36000).close();
    return s;
}

void configure()
{
    GameOptions& options = gameOptions();
    using testsupport::AdvSceneScript;
    AdvSceneScript called;
    AdvSceneScript::Motion shake;
    shake.flags = 3;
    shake.wait = 1;
    shake.x = 4.0f;
    shake.y = 8.0f;
    shake.frames = 4.0f;
    shake.seconds = 0.2f;
    called.open().waitFrames(10).waitSeconds(0.25f).motion(shake).waitDecide().close();
    AdvSceneScript locked;
    locked.open().locks(kAdvLockSkip | kAdvLockAuto, 1).waitDecide().locks(kAdvLockSkip | kAdvLockAuto, -1).waitFrames(36000).close();
    AdvSceneScript longScene;
    longScene.open().waitFrames(36000).close();
    AdvSceneScript script;
    script.waitFrames(20);
    AdvSceneScript modes;
    modes.open(1).waitDecide().mode(0).waitFrames(2).waitDecide().mode(2).mode(0).waitFrames(36000).close();
    AdvSceneScript talk;
    talk.open()
        .op(3100, {1, 0, 1, kRinPose})
        .op(3100, {2, 0, 0, 3})
        .op(3100, {3, 0, 1, kMiaPose})
        .op(3100, {1, 1, 1, 0})
        .op(3100, {2, 1, 0, 0})
        .op(3100, {3, 1, 2, 0})
        .op(3020, {200, 1, 10, 0})
        .op(3020, {200, 1, 20, 0})
        .op(3020, {200, 1, 30, 0})
        .waitFrames(36000)
        .close();
    for (const testsupport::AdvSceneFile& file :
         {called.file(kSceneCalled), locked.file(kSceneLocked), longScene.file(kSceneLong), script.file(kSceneScript),
          modes.file(kSceneModes), talk.file(kSceneTalk), stageScene().file(kSceneStage),
          choiceScene().file(kSceneChoice), testsupport::advPartsAtlas()})
        options.files.push_back({file.archiveId, file.path, file.data});

    using testsupport::EvtWriter;
    options.files.push_back({2, testsupport::evtPath(0, kEventCalling),
                             EvtWriter()
                                 .op(testsupport::kHvStart)
                                 .op(testsupport::kHvFlagOn, {kFlagBeforeCall})
                                 .op(testsupport::kHvCall, {kSceneCalled})
                                 .op(testsupport::kHvFlagOn, {kFlagAfterCall})
                                 .end()
                                 .build()});
    options.files.push_back({2, testsupport::evtPath(0, kEventMissingScene),
                             EvtWriter()
                                 .op(testsupport::kHvStart)
                                 .op(testsupport::kHvCall, {kSceneMissing})
                                 .op(testsupport::kHvFlagOn, {kFlagAfterMissing})
                                 .end()
                                 .build()});
    // The screen the set-up task opens after its event: one panel.
    TiLayoutPlan layout;
    testsupport::systemlayouts::paint(
        testsupport::systemlayouts::at(layout.part("panel", testsupport::systemlayouts::kRect), 100, 100, 400, 200), 0.2f,
        0.4f, 0.8f);
    options.files.push_back({2, kLayoutPath, testsupport::systemlayouts::container("adv_test.til", layout)});
    options.texts[508] = testsupport::kAdvQuitText;
    options.files.push_back({2, "/EVENT/SE/0001.acb", kSheetOne});
    options.files.push_back({2, "/EVENT/SE/0002.acb", kSheetTwo});
    const xactwriter::HashFiles hashes =
        xactwriter::writeHashFiles({{xactwriter::md5Digest(kSheetOne), 0}, {xactwriter::md5Digest(kSheetTwo), 2}},
                                   {effectName(0), effectName(1), effectName(2), effectName(3), effectName(4)});
    options.files.push_back({0, "SeHashIndex.dat", hashes.index});
    options.files.push_back({0, "SeHashList.dat", hashes.list});
    options.files.push_back({0, "WavNameList.dat", hashes.names});
    options.files.push_back({2, "EVENT/FACE/0005.tid", testsupport::buildArgbTid("0005", 512, 512, 0xFF, 0xF0, 0xD0, 0x20)});
    // Ten seconds of movie: it plays on in real time while the frames of a
    // slow run go by, so that only the skip's fade ends it.
    platform::MovieClipPlan clip = testsupport::toneClip(32, 24);
    clip.frames = 150;
    options.files.push_back({3, "/000007.usm", testsupport::movieClipBytes(clip)});
    // The talk scene's data, characters and Rin's lip clip (in both languages' folders).
    const testsupport::AdvSceneFile talkData = talkTable();
    options.files.push_back({talkData.archiveId, talkData.path, talkData.data});
    addAnimatedCharacter(options, "/MA/S/010001");
    addAnimatedCharacter(options, "/MA/S/010002");
    addAnimatedCharacter(options, "/MA/S/030001");
    options.files.push_back({2, "/EVENT/CHARA/PICT/000003.tid", testsupport::buildArgbTid("0003", 256, 512, 0xFF, 0x30, 0xA0, 0x50)});
    addStageFiles(options);
    options.files.push_back({kArchiveSound, "/VOICE/EVENT/JP_LIP/LIP/100008.lip", lipClip()});
    options.files.push_back({kArchiveSound, "/VOICE/EVENT/EN_LIP/LIP/100008.lip", lipClip()});
    // Silent banks whose voices last ten seconds; voice 100005 lasts one,
    // 100006 half of one and 100008 two.
    options.prepareData = [](const std::filesystem::path& data) {
        xactwriter::BankSetOptions banks;
        banks.silent = true;
        banks.voiceSeconds = 10.0;
        banks.voiceCues = {{100005, 1.0}, {100006, 0.5}, {100008, 2.0}};
        std::string error;
        return xactwriter::writeBankSet(data, banks, &error);
    };
}

// ---- a screen with a set-up task (as the facility screens have) -------------------------------------

struct SetUpScreen {
    int step = 0; // 0 start the event, 1 run it, 2 the layout loads, 3 the layout is up
    TI_LOAD_HANDLE* layout = nullptr;
    int eventEndFrame = -1;
};
SetUpScreen g_screen;
int g_frame = 0;

std::int32_t layoutCallback(TiLayout*, std::int32_t event, void*, std::intptr_t, TiPart*)
{
    if (event == 2)
        g_screen.step = 3;
    if (event == 5)
        g_screen.layout = nullptr;
    return 0;
}

std::int32_t setUpTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return kTaskResultContinue;
    switch (g_screen.step) {
    case 0:
        g_screen.step = reqEveStart(0, kEventCalling) ? 1 : 2;
        return kTaskResultContinue;
    case 1:
        if (reqEveUpdate())
            return kTaskResultContinue;
        g_screen.eventEndFrame = g_frame;
        g_screen.step = 2;
        return kTaskResultContinue;
    default:
        g_screen.layout = tilLoad(kArchiveGame, kLayoutPath, 0, layoutCallback, 0);
        return kTaskResultEnd;
    }
}

class AdvFrame : public BootedGameTest {
protected:
    static void SetUpTestSuite() { configure(); }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready);
        frames(2);
        progReset();
    }
    void TearDown() override
    {
        // A scene left running ends with its test.
        if (ADV_PART* part = advGetPart())
            TaskRoots::manager->killTask(part->task);
        reqEveClose();
        frames(2);
    }
    static void counted(int n)
    {
        for (int i = 0; i < n; ++i) {
            frame();
            ++g_frame;
        }
    }
    static bool sceneInState(std::int8_t state)
    {
        return framesUntil([state] { return advGetPart() != nullptr && advGetPart()->state == state; });
    }
    static void rightClick()
    {
        pointTo(960, 540); // the pointer is seen over the picture only
        int x = 0, y = 0;
        toWindow(960, 540, &x, &y);
        platform::injectMouseButton(platform::kMouseRight, true, x, y);
        frame();
        platform::injectMouseButton(platform::kMouseRight, false, x, y);
        frame();
    }
    static std::uint32_t flags() { return advGetPart() != nullptr ? advGetPart()->sceneFlags : 0; }
};

TEST_F(AdvFrame, ASetUpTaskRunsItsEventWhoseCallPlaysASceneThenOpensItsLayout)
{
    // The ADV opcodes sit on the game's machine beside the game opcodes.
    const ScriptOpcodeTable& opcodes = stcm2GetSystem()->opcodes;
    EXPECT_NE(opcodes.handlers[1501], nullptr);
    EXPECT_NE(opcodes.handlers[3001], nullptr);
    EXPECT_NE(opcodes.handlers[3171], nullptr);

    g_screen = SetUpScreen{};
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "AdvTestSetUp", 0, 0, setUpTask, nullptr), nullptr);
    ASSERT_TRUE(framesUntil([] { return advIsActive(); })) << "the call starts the scene";
    EXPECT_TRUE(progTestFlag(kFlagBeforeCall));
    EXPECT_FALSE(progTestFlag(kFlagAfterCall));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive)) << "3001 opens the input once the hub is ready";
    ASSERT_TRUE(advHasResource());
    advBacklogPushLine("a line of the scene");

    // 10 frames, a quarter second and the shake's 0.2 seconds pass; then
    // 3005 301 waits for decide.
    counted(90);
    EXPECT_TRUE(advIsActive());
    EXPECT_EQ(g_screen.step, 1) << "the event waits for its scene";
    platform::injectKey(kUsageReturn, true);
    frame();
    platform::injectKey(kUsageReturn, false);
    // 3002 takes its frames; the request goes on in the frame the scene ends.
    int sceneEndFrame = -1;
    bool wentOnWithTheScene = false;
    for (int i = 0; i < 30 && g_screen.eventEndFrame < 0; ++i) {
        counted(1);
        if (!advIsActive() && sceneEndFrame < 0) {
            sceneEndFrame = g_frame;
            wentOnWithTheScene = progTestFlag(kFlagAfterCall);
        }
    }
    EXPECT_TRUE(wentOnWithTheScene) << "the scene's task runs before the screen's: the script went on in the "
                                       "frame the scene ended";
    EXPECT_FALSE(advHasResource()) << "3002 closed the hub";
    EXPECT_EQ(advBacklogRecord(0), nullptr) << "the backlog was cleared before the event went on";
    // g_frame counts the frames run before the current one.
    EXPECT_EQ(g_screen.eventEndFrame, sceneEndFrame) << "the frame after reported the event's end";
    ASSERT_TRUE(framesUntil([] { return g_screen.step == 3; })) << "the layout opens after the event";
    tiCloseLayoutNow(g_screen.layout->layout);
    frames(3);
}

TEST_F(AdvFrame, ASceneWithoutItsScriptEndsAtOnceAndTheEventGoesOn)
{
    ASSERT_TRUE(reqEveStart(0, kEventMissingScene));
    ASSERT_TRUE(framesUntil([] {
        reqEveUpdate();
        return reqEveGetState().waitingForScene != 0;
    }));
    EXPECT_TRUE(advIsActive());
    // The scene's task, made between two frames, runs from the second on: its
    // first run finds no script and ends the scene.
    frames(2);
    EXPECT_FALSE(advIsActive()) << "state 1 finds no script";
    EXPECT_TRUE(reqEveUpdate());
    EXPECT_TRUE(progTestFlag(kFlagAfterMissing));
    EXPECT_FALSE(reqEveUpdate());
}

TEST_F(AdvFrame, AVoicePlayingBeforeASceneStopsOnceItsResourcesAreReady)
{
    ASSERT_NE(mmPlayVOICE(kArchiveSound, "/VOICE/010001.hca", 2, false, 1), nullptr);
    ASSERT_TRUE(framesUntil([] { return mmIsVOICEPlaying(2) != 0; }));
    ASSERT_TRUE(advStartEvent(kSceneScript));
    ASSERT_TRUE(framesUntil([] { return advGetPart() != nullptr && advGetPart()->state >= kAdvPartWaitFiles; }));
    EXPECT_TRUE(framesUntil([] { return mmIsVOICEPlaying(2) == 0; })) << "stopped in state 2";
    EXPECT_TRUE(framesUntil([] { return !advIsActive(); })) << "20 frames without opening: state 5 counts them down";
}

TEST_F(AdvFrame, SkipAndAutoFollowTheirLocksAndALockedToggleEatsItsPress)
{
    ASSERT_TRUE(advStartEvent(kSceneLocked));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
    ASSERT_TRUE(framesUntil([] { return advGetPart()->lockFlags != 0; }));
    press({kUsageB});
    press({kUsageO});
    EXPECT_EQ(flags() & (kAdvSceneAuto | kAdvSceneSkip), 0u) << "locked: the presses change nothing";
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return advGetPart()->lockFlags == 0; }));
    press({kUsageB});
    EXPECT_NE(flags() & kAdvSceneAuto, 0u);
    press({kUsageB});
    EXPECT_EQ(flags() & kAdvSceneAuto, 0u);
    press({kUsageO});
    EXPECT_EQ(reqEveGetState().mark, 1);
    // Skipping ends the long wait: the scene closes and ends.
    EXPECT_TRUE(framesUntil([] { return !advIsActive(); }));
}

TEST_F(AdvFrame, ARightClickHidesTheWindowsAndTheViewButtonWithCancelAsksToQuit)
{
    ASSERT_TRUE(advStartEvent(kSceneLong));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
    rightClick();
    EXPECT_NE(flags() & kAdvSceneWindowsHidden, 0u);
    EXPECT_NE(advGetResource()->flags & kAdvResourcePaused, 0u) << "the managers are paused";
    rightClick();
    EXPECT_EQ(flags() & kAdvSceneWindowsHidden, 0u);

    // The quit prompt: no closes it.
    press({kUsageTab, kUsageBackspace});
    EXPECT_NE(flags() & kAdvSceneQuitPrompt, 0u);
    EXPECT_EQ(flags() & kAdvSceneWindowsHidden, 0u) << "cancel with the view button held does not hide";
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    EXPECT_STREQ(VxMessageBoxGetWork()->message, testsupport::kAdvQuitText);
    frame();
    press({kUsageReturn}); // the default: no
    ASSERT_TRUE(framesUntil([] { return (flags() & kAdvSceneQuitPrompt) == 0; }));
    EXPECT_FALSE(libWinIsQuitRequested());

    // Yes asks the program to quit.
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() == nullptr; }));
    press({kUsageTab, kUsageBackspace});
    ASSERT_TRUE(framesUntil([] { return VxMessageBoxGetWork() != nullptr && VxMessageBoxGetWork()->ready != 0; }));
    frame();
    press({kUsageLeft});
    press({kUsageReturn});
    EXPECT_TRUE(framesUntil([] { return libWinIsQuitRequested(); }));
}

TEST_F(AdvFrame, TheScenesModeKeepsThePartTransitionOrEndsIt)
{
    partShiftEffectStartNoCapture(kPartShiftBlack);
    ASSERT_TRUE(partShiftEffectIsHolding());
    ASSERT_TRUE(advStartEvent(kSceneModes));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
    EXPECT_EQ(advGetPart()->mode, 1);
    EXPECT_TRUE(partShiftEffectIsHolding()) << "mode 1 keeps the transition";
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return advGetPart()->mode == 0; }));
    EXPECT_TRUE(partShiftEffectIsHolding()) << "mode 0 after mode 1 keeps it";
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return !partShiftEffectIsHolding(); })) << "mode 0 after mode 2 ends it";
    EXPECT_EQ(advGetPart()->mode, 0);
    press({kUsageO}); // skip ends the long wait
    EXPECT_TRUE(framesUntil([] { return !advIsActive(); }));
    EXPECT_TRUE(framesUntil([] { return partShiftEffectIsOff(); }));
}

TEST_F(AdvFrame, AHubThatEndsBeforeItsFontArrivesInstallsNothingAndReleasesOnce)
{
    const std::uint32_t texturesBefore = gptTexturePoolLists().loaded->count + gptTexturePoolLists().loading->count;
    ASSERT_NE(AdvResource(nullptr), nullptr);
    ASSERT_NE(advGetResource()->fontLoad, nullptr) << "the event font is on its way";
    advCloseResource();
    frames(5);
    EXPECT_FALSE(wndFontInstalled(wndGetFontSlot(kAdvFontSlot))) << "the aborted load installs nothing";
    EXPECT_EQ(gptTexturePoolLists().loaded->count + gptTexturePoolLists().loading->count, texturesBefore)
        << "the parts texture was given back";

    // A hub that lives has the font in its slot once it is ready.
    AdvResource(nullptr);
    ASSERT_TRUE(framesUntil([] { return advResourceReady(); }));
    EXPECT_TRUE(wndFontInstalled(wndGetFontSlot(kAdvFontSlot)));
    EXPECT_NE(advGetResource()->partsTexture[0], nullptr);
    advCloseResource();
    frames(2);
    EXPECT_FALSE(wndFontInstalled(wndGetFontSlot(kAdvFontSlot))) << "the hub's end empties the slot";
}

TEST_F(AdvFrame, TheGameScriptsEventCallPlaysASceneAndWaitsForIt)
{
    ASSERT_TRUE(scrSetAdvScene(kSceneScript));
    ASSERT_TRUE(scrStartMain());
    EXPECT_TRUE(advIsActive());
    int frames = 0;
    while (scrIsRunning() && frames < 200) {
        frame();
        ++frames;
    }
    EXPECT_FALSE(advIsActive());
    EXPECT_GE(frames, 20) << "the scene's 20 frames";
}

TEST_F(AdvFrame, ARestartBeforeTheSceneRunsKeepsItsHub)
{
    ASSERT_TRUE(advStartEvent(kSceneLong));
    // State 1 makes the talk data and the hub (a task made between two frames
    // runs from the second on).
    ASSERT_TRUE(framesUntil([] { return advHasResource(); }));
    Task* hub = advGetResource()->hubTask;
    ASSERT_LT(advGetPart()->state, kAdvPartRun);
    ASSERT_TRUE(advStartEvent(kSceneCalled));
    EXPECT_EQ(advGetPart()->state, kAdvPartOpen);
    EXPECT_EQ(advGetPart()->eventNo, static_cast<std::uint32_t>(kSceneCalled));
    frame();
    EXPECT_EQ(advGetResource()->hubTask, hub) << "the new request finds the hub of the first";
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
}


// ---- sound effects, music and movies --------------------------------------------------------------

// The museum's CG or movie table holding the numbers, records in order,
// with none of its flags set.
void installMuseum(int table, std::initializer_list<std::uint32_t> numbers)
{
    testsupport::Tables tables;
    for (std::uint32_t number : numbers) {
        testsupport::MuseumPlan plan;
        plan.number = number;
        (table == kDbMuseumCg ? tables.museumCg : tables.museumMovie).push_back(plan);
    }
    const std::vector<std::uint8_t> museum = tables.table(table);
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(museum.size(), "test museum"));
    ASSERT_NE(image, nullptr);
    std::copy(museum.begin(), museum.end(), image);
    ASSERT_TRUE(dbInstallTableImage(table, image, museum.size()));
    dbBuildIndexes();
    (table == kDbMuseumCg ? dbGetSaveDataSystem()->cgFlags : dbGetSaveDataSystem()->movieFlags) = 0;
}

class AdvLongScene : public AdvFrame {
protected:
    void SetUp() override
    {
        AdvFrame::SetUp();
        ASSERT_TRUE(advStartEvent(kSceneLong));
        ASSERT_TRUE(sceneInState(kAdvPartInteractive));
        ASSERT_NE(advGetSeManageWork(), nullptr);
    }
    // Opcode 3030 run to its end, once a frame; the calls it took.
    int se(std::vector<advtest::AdvArg> args, int limit = 600)
    {
        call_.instruction(args);
        for (int n = 1; n <= limit; ++n) {
            if (call_.call(3030) == kStcm2Advance)
                return n;
            frame();
        }
        return -1;
    }
    static int entryCount()
    {
        Task* manager = advGetManagerTask(kAdvSlotSe);
        return manager != nullptr ? TaskRoots::manager->getChildCount(manager) : -1;
    }
    static ADV_SE* firstPlayer(std::int32_t id)
    {
        AdvSeEntry* entry = advSeFindEntry(id);
        Task* task = entry != nullptr ? TaskRoots::manager->getChild(entry->task, 0) : nullptr;
        return task != nullptr ? static_cast<ADV_SE*>(TaskRoots::manager->getTaskData(task)) : nullptr;
    }
    // The effect a handle plays: its sheet's cue name.
    static std::string cueName(const mmHandle* handle)
    {
        const char* name = MD_msaAtomExAcb_GetCueName(getWorkStep(handle), mmHandleGetCueId(handle));
        return name != nullptr ? name : "<none>";
    }

    advtest::AdvOpcodeCall call_;
};

TEST_F(AdvLongScene, CueSheetsLoadOnceAndEachPlaysItsOwnCueUntilStopped)
{
    using advtest::NoArg;
    EXPECT_GT(se({10100, 0, 1, NoArg{}, 5}), 1) << "the sheet's load takes frames";
    EXPECT_EQ(se({10100, 0, 1, NoArg{}, 5}), 1) << "a second load of the id is done at once";
    EXPECT_EQ(entryCount(), 1);
    EXPECT_EQ(se({10100, 0, 99, NoArg{}, 5}), 1) << "no file: no entry";
    EXPECT_EQ(entryCount(), 1);
    // Sheet 2 from the script's own data.
    EXPECT_EQ(se({10000, 0, 2, advtest::DataBlock(kSheetTwo), 6}), 1);
    ASSERT_NE(advSeFindEntry(1), nullptr);
    ASSERT_NE(advSeFindEntry(2), nullptr);
    EXPECT_EQ(advSeFindEntry(1)->acbSlot, 255) << "the free slots are taken from the top";
    EXPECT_EQ(advSeFindEntry(2)->acbSlot, 254);
    EXPECT_NE(mmGetAcbSlots()[254].data, nullptr);

    // Each sheet's player plays its entry's id as the cue from its own slot.
    // The mix is held from before the effects start until the script waits
    // for one: on a busy machine the quarter-second effect could otherwise be
    // over before the script reached its wait.
    struct HeldMix {
        HeldMix() { platform::soundDeviceCloseMixGate(); }
        ~HeldMix() { platform::soundDeviceOpenMixGate(); }
    };
    auto held = std::make_unique<HeldMix>();
    EXPECT_EQ(se({20000, 0, 1, 0}), 1);
    EXPECT_EQ(se({20000, 0, 2, 0}), 1);
    ASSERT_TRUE(framesUntil([] {
        return firstPlayer(1) != nullptr && firstPlayer(1)->handle != nullptr && firstPlayer(2) != nullptr &&
               firstPlayer(2)->handle != nullptr;
    }));
    EXPECT_EQ(firstPlayer(1)->handle->bank, 255);
    EXPECT_EQ(cueName(firstPlayer(1)->handle), effectName(1));
    EXPECT_EQ(firstPlayer(2)->handle->bank, 254);
    EXPECT_EQ(cueName(firstPlayer(2)->handle), effectName(4));
    EXPECT_STREQ(TaskRoots::manager->getTaskName(firstPlayer(2)->task), "ADV_SE_2_0");

    // 30000 waits for the quarter-second effect; the player then ends.
    held.reset();
    EXPECT_GT(se({30000, 0, 1}), 1);
    EXPECT_TRUE(framesUntil([] { return firstPlayer(1) == nullptr; }));

    // A fading stop of group 6 fades sheet 2's player out; it ends with its sound.
    EXPECT_EQ(se({20000, 0, 2, 3}), 1);
    ASSERT_TRUE(framesUntil([] { return firstPlayer(2) != nullptr && firstPlayer(2)->state == kAdvSePlaying; }));
    EXPECT_EQ(se({40000, 0, 0, NoArg{}, 6, 1}), 1);
    EXPECT_TRUE(firstPlayer(2)->fading);
    EXPECT_TRUE(framesUntil([] { return firstPlayer(2) == nullptr; }));

    // A stop of every player without fade ends them at once.
    EXPECT_EQ(se({20000, 0, 1, 0}), 1);
    EXPECT_EQ(se({20000, 0, 2, 0}), 1);
    frames(2);
    EXPECT_EQ(se({40000, 0, 0, NoArg{}, -1, 0}), 1);
    EXPECT_EQ(firstPlayer(1), nullptr);
    EXPECT_EQ(firstPlayer(2), nullptr);

    // 50000 ends the entry and empties its slot.
    EXPECT_EQ(se({50000, 0, 2}), 1);
    EXPECT_EQ(advSeFindEntry(2), nullptr);
    EXPECT_FALSE(mmIsAcbLoaded(254));
    // The hub's end removes the rest.
    advCloseResource();
    frame();
    EXPECT_FALSE(mmIsAcbLoaded(255));
}

TEST_F(AdvLongScene, TheScriptsMusicNumbersOutsideOneTo42StopTheMusic)
{
    for (std::int32_t number : {0, 43}) {
        call_.run(3031, {1, 5});
        ASSERT_TRUE(framesUntil([] { return mmIsBGMPlaying() > 0; }));
        EXPECT_EQ(call_.run(3031, {1, number}), kStcm2Advance);
        EXPECT_TRUE(framesUntil([] { return mmIsBGMPlaying() == 0; })) << number;
    }
}

TEST_F(AdvLongScene, AMovieLocksTheTogglesFadesOutOnDecideAndIsMarkedSeen)
{
    installMuseum(kDbMuseumMovie, {1u, kMovieClip, kMovieMissing});
    ASSERT_EQ(dbFindMuseumMovieIndex(kMovieClip), 1);

    call_.instruction({1, std::int32_t{kMovieClip}, advtest::NoArg{}, 1});
    EXPECT_EQ(call_.call(3034), kStcm2Yield);
    EXPECT_EQ(advGetPart()->lockFlags, 0xFu) << "backlog, hide, auto and skip locked";
    frame();
    EXPECT_EQ(call_.call(3034), kStcm2Yield);
    ASSERT_NE(advGetPart()->movieWindow, nullptr);
    EXPECT_STREQ(wndGetName(advGetPart()->movieWindow), "AdvMovie");
    ASSERT_TRUE(framesUntil([] { return mmIsMOVIEPlaying(-1) > 0; })) << "the clip plays";
    press({kUsageO});
    EXPECT_EQ(flags() & kAdvSceneSkip, 0u) << "the skip toggle is locked during the movie";
    ASSERT_NE(advGetPart()->movieWindow, nullptr) << "the skip button fades the movie out";
    // 0.4 seconds of fade, 24 frames (the press took two of them).
    int frames = 2;
    while (advGetPart()->movieWindow != nullptr && frames < 100) {
        EXPECT_EQ(call_.call(3034), kStcm2Yield);
        frame();
        ++frames;
    }
    EXPECT_GE(frames, 24);
    EXPECT_LE(frames, 27);
    EXPECT_EQ(call_.call(3034), kStcm2Advance);
    EXPECT_EQ(advGetPart()->lockFlags, 0u);
    EXPECT_TRUE(dbGetMovieFlag(1)) << "the museum's record 1 holds movie 7";

    // A missing movie: its window closes at once and the flag is still set.
    call_.instruction({1, std::int32_t{kMovieMissing}, advtest::NoArg{}, 0});
    int calls = 1;
    while (call_.call(3034) != kStcm2Advance && calls < 10) {
        frame();
        ++calls;
    }
    EXPECT_LE(calls, 4);
    EXPECT_TRUE(dbGetMovieFlag(2));
}


// ---- the talk window ------------------------------------------------------------------------------

TEST_F(AdvLongScene, ShowingAStillUnlocksItsGalleryEntryOnceShowCompletesEvenWhenItsPictureIsMissing)
{
    installMuseum(kDbMuseumCg, {1u, 12u});
    ASSERT_EQ(dbFindMuseumCgIndex(12), 1);

    // Picture still 12 has no file in the archive: its load ends with nothing to show.
    EXPECT_EQ(call_.run(3160, {0, 0, 0, 12, 0}), kStcm2Advance);
    EXPECT_FALSE(dbGetCgFlag(1)) << "not before it is shown";
    int calls = 0;
    call_.instruction({0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0.0f});
    while (calls < 600 && call_.call(3160) != kStcm2Advance) {
        ++calls;
        frame();
    }
    EXPECT_LT(calls, 600) << "show completes once the load has ended";
    EXPECT_TRUE(dbGetCgFlag(1)) << "the museum's record 1 holds still 12";
    call_.run(3160, {-1, -1});
    frame();
}

TEST_F(AdvLongScene, TheTalkWindowTypesALineUnderItsNameAndFaceAndShowsTheNextCursorOnceComplete)
{
    AdvTalkPort* talk = advTalk();
    ASSERT_NE(talk, nullptr);
    AdvTalkWork* work = advTalkWork();
    ASSERT_NE(work, nullptr);
    advTalkSetSpeaker(*talk, "A");
    EXPECT_STREQ(work->plate.text, " A ") << "one space before and after";
    talk->setFace(5);
    GptTexture* face = work->face.slots[work->face.current].texture;
    ASSERT_NE(face, nullptr);
    talk->setFace(5);
    EXPECT_EQ(work->face.slots[work->face.current].texture, face) << "the same face is not loaded again";
    advTalkShowLine(*talk, "The road is long and the night is cold.");
    EXPECT_TRUE(talk->textOpen());
    EXPECT_TRUE(talk->typing());
    ASSERT_NE(advBacklogRecord(0), nullptr);
    EXPECT_STREQ(advBacklogRecord(0)->name, "A");
    frames(12);
    ASSERT_TRUE(talk->typing()) << "two frames a letter";
    EXPECT_EQ(wndGetValue(work->faceWnd), 1) << "the face has loaded";
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/adv/frame", "talk_type1_typing", 24));

    // The first decide shows the rest, the next cursor appears; the second ends the line.
    press({kUsageReturn});
    EXPECT_FALSE(talk->typing());
    EXPECT_TRUE(talk->textOpen());
    // The cursor's place pulses with the window system's clock: its picture
    // is looked for where it stands at every phase of the pulse.
    {
        framecapture::CaptureInstalled capture;
        framecapture::g_capture.wanted = true;
        frame();
        const testsupport::Image& picture = framecapture::g_capture.picture;
        ASSERT_EQ(picture.width, framecapture::kPictureWidth);
        const std::uint8_t* cursor = picture.pixel(555, 340);
        EXPECT_GT(cursor[0], 230) << "the next cursor (3260, 1916) at 148 x 224 of the double space";
        EXPECT_GT(cursor[2], 90);
        EXPECT_LT(cursor[2], 150);
        EXPECT_LT(picture.pixel(555, 300)[0], 100) << "above the message window";
    }
    press({kUsageReturn});
    EXPECT_FALSE(talk->textOpen());
    EXPECT_NE(work->msgWnd, nullptr) << "the message window stays";

    // A long name is cut at whole characters: of 70 two-byte letters 63 stay.
    std::string longName;
    for (int i = 0; i < 70; ++i)
        longName += "\x82\xA0";
    advTalkSetSpeaker(*talk, longName.c_str());
    EXPECT_EQ(std::strlen(work->name), 126u);
    EXPECT_EQ(std::string(work->plate.text), " " + longName.substr(0, 126)) << "the space, then whole letters";

    // An empty name removes the plate; a type change removes the windows.
    advTalkSetSpeaker(*talk, "");
    EXPECT_EQ(work->nameWnd, nullptr);
    advTalkShowLine(*talk, "Again.");
    ASSERT_TRUE(talk->textOpen());
    talk->setType(2);
    EXPECT_FALSE(talk->textOpen());
    EXPECT_EQ(work->msgWnd, nullptr);
    EXPECT_FLOAT_EQ(work->y, 43.4f);

    // Type 2 at a character standing at 1000 of 1920.
    ADV_CHARA* chara = insertAdvCharacterManage(7, kAdvCharaPicture, 1);
    ASSERT_NE(chara, nullptr);
    chara->x.set(1000.0f);
    talk->placeAtCharacter(7);
    EXPECT_FLOAT_EQ(work->x, 1000.0f - 476.5f);
    advTalkSetSpeaker(*talk, "Bo");
    advTalkShowLine(*talk, "Over here!");
    talk->completeText();
    frames(3);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/adv/frame", "talk_type2_at_character", 24));
    talk->close();
}

TEST_F(AdvLongScene, AutoEndsALineTheConfiguredSecondsAfterItsTextAndVoice)
{
    AdvTalkPort* talk = advTalk();
    ASSERT_NE(talk, nullptr);
    dbSetConfig5(10);
    advTalkShowLine(*talk, "Wait.");
    ASSERT_NE(mmPlayVOICE(kArchiveSound, "/VOICE/100005.hca", 3, false, 1), nullptr);
    ASSERT_TRUE(talk->addVoice(3));
    press({kUsageReturn}); // the whole text
    ASSERT_FALSE(talk->typing());
    ASSERT_TRUE(framesUntil([] { return mmIsVOICEPlaying(3) != 0; }));
    EXPECT_FALSE(talk->ready()) << "the voice plays";
    ASSERT_TRUE(framesUntil([] { return mmIsVOICEPlaying(3) == 0; })) << "the voice's second";
    int frames = 0;
    while (!talk->ready() && frames < 600) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 240, 2) << "4 seconds at 60 frames a second after the voice";
    dbSetConfig5(0);
    talk->close();
}

// ---- the backlog window ---------------------------------------------------------------------------

class AdvBacklogScene : public AdvLongScene {
protected:
    void SetUp() override
    {
        AdvLongScene::SetUp();
        advClearBacklog();
        // Three lines, newest last; the first and the third have voice 100005 (a second).
        advCurrentLineAddVoice(100005);
        advCurrentLineSetName("Ann");
        advBacklogPushLine("The first line.");
        advCurrentLineSetName("Bo");
        advBacklogPushLine("The second line.");
        advCurrentLineAddVoice(100005);
        advCurrentLineSetName("Ann");
        advBacklogPushLine("The third line.");
        advCurrentLineClear();
    }
    static AdvSystemWork& system() { return *advGetSystemWork(); }
    static int rowsWithWindows()
    {
        int count = 0;
        for (const AdvLogRow& row : system().log.rows)
            count += row.body != nullptr ? 1 : 0;
        return count;
    }
    // A turn of the wheel the pointer reports (256 units a notch of the game's count).
    static void wheel(int steps)
    {
        platform::injectMouseWheel(steps);
        frame();
    }
};

TEST_F(AdvBacklogScene, TheWheelOpensTheLinesNewestBelowAndTheCursorBringsOlderOnes)
{
    pointTo(960, 540);
    wheel(3);
    ASSERT_TRUE(framesUntil([] { return advLogIsOpen(system()); }));
    EXPECT_NE(flags() & kAdvSceneBacklogOpen, 0u);
    EXPECT_NE(system().log.padHandler, nullptr);
    // The dimmed screen covers the whole screen, whatever the stack held.
    float x = -1.0f, y = -1.0f, w = 0.0f, h = 0.0f;
    wndGetPos(system().backlogWindow, &x, &y);
    wndGetSize(system().backlogWindow, &w, &h);
    EXPECT_EQ((std::vector<float>{x, y, w, h}), (std::vector<float>{0.0f, 0.0f, kAdvSpaceWidth, kAdvSpaceHeight}));
    EXPECT_EQ(rowsWithWindows(), 2) << "rows at 540 and -68; -676 is above the view";
    EXPECT_FLOAT_EQ(system().log.rows[1].y.current, 540.0f - 608.0f);
    EXPECT_EQ(system().log.rows[2].body, nullptr);

    press({kUsageUp});
    EXPECT_EQ(system().log.selected, 1);
    EXPECT_EQ(rowsWithWindows(), 3) << "the third row comes in from above";
    press({kUsageUp});
    EXPECT_EQ(system().log.selected, 2);
    press({kUsageUp});
    EXPECT_EQ(system().log.selected, 2) << "no older line";
    press({kUsageDown});
    EXPECT_EQ(system().log.selected, 1);
    frames(20); // the rows arrive
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/adv/frame", "backlog_selected_row", 24));

    // A drag of 400 from the newest line selects the next older one, 208 short of it.
    press({kUsageDown});
    ASSERT_EQ(system().log.selected, 0);
    advLogDrag(system(), 100.0f);
    advLogDrag(system(), 500.0f);
    EXPECT_EQ(system().log.selected, 1);
    EXPECT_FLOAT_EQ(system().log.scroll, -208.0f);

    // The back button closes it and takes the pad handler with it.
    click(100, 1000);
    EXPECT_FALSE(advLogIsOpen(system()));
    EXPECT_EQ(system().log.padHandler, nullptr);
    EXPECT_EQ(rowsWithWindows(), 0);
    EXPECT_EQ(flags() & kAdvSceneBacklogOpen, 0u);
}

TEST_F(AdvBacklogScene, AReplayPlaysTheLinesVoicesAndASecondWaitsForTheFirstToStop)
{
    pointTo(960, 540);
    wheel(3);
    ASSERT_TRUE(framesUntil([] { return advLogIsOpen(system()); }));
    const AdvBacklogRecord& newest = system().backlog.records[0];
    press({kUsageO}); // replay the selected (newest) line
    ASSERT_TRUE(framesUntil([&newest] { return newest.voices[0].reserved >= 0; }));
    const std::int32_t first = newest.voices[0].reserved;
    ASSERT_TRUE(framesUntil([first] { return mmIsVOICEPlaying(first) != 0; }));
    // The second line has no voice: nothing to replay; the third has one.
    press({kUsageUp});
    press({kUsageUp});
    const AdvBacklogRecord& oldest = system().backlog.records[2];
    platform::injectKey(kUsageO, true);
    frame();
    platform::injectKey(kUsageO, false);
    bool startedWhileTheFirstPlayed = false;
    ASSERT_TRUE(framesUntil([&] {
        if (oldest.voices[0].reserved >= 0 && mmIsVOICEPlaying(first) != 0 && first != oldest.voices[0].reserved)
            startedWhileTheFirstPlayed = true;
        return oldest.voices[0].reserved >= 0;
    }));
    EXPECT_FALSE(startedWhileTheFirstPlayed);
    press({kUsageBackspace});
    EXPECT_FALSE(advLogIsOpen(system()));
    EXPECT_EQ(oldest.voices[0].reserved, -1) << "closing forgets the replay channels";
}

// ---- talk data played in an assembled scene ---------------------------------------------------------

class AdvTalkScene : public AdvFrame {
protected:
    void TearDown() override
    {
        dbSetConfig5(0);
        AdvFrame::TearDown();
    }
    static bool lineShown(const char* text)
    {
        AdvTalkWork* work = advTalkWork();
        AdvTalkPort* talk = advTalk();
        return work != nullptr && talk != nullptr && talk->textOpen() && std::strcmp(work->message.text, text) == 0;
    }
    static bool pushed(const char* text)
    {
        const AdvBacklogRecord* record = advBacklogRecord(0);
        return record != nullptr && std::strcmp(record->text, text) == 0;
    }
    static std::int32_t animationOf(const ADV_CHARA* chara)
    {
        return chara != nullptr && chara->player.instance != nullptr ? maGetAnimation(chara->player.instance) : -1;
    }
    // Decide until the line's text window closes.
    static void endLine()
    {
        for (int i = 0; i < 3 && advTalk() != nullptr && advTalk()->textOpen(); ++i)
            press({kUsageReturn});
        EXPECT_FALSE(advTalk() != nullptr && advTalk()->textOpen());
    }
};

TEST_F(AdvTalkScene, ThreeLinesShowTheirSpeakersFacesAndVoicesMoveTheMouthAndGoToTheBacklog)
{
    advClearBacklog();
    ASSERT_TRUE(advStartEvent(kSceneTalk));
    // The three characters the script inserts in one frame load one after another.
    std::vector<std::int32_t> loadOrder;
    int mostLoading = 0;
    ASSERT_TRUE(framesUntil([&] {
        int loading = 0;
        for (int n = 0; n < advCharaCount(); ++n) {
            const ADV_CHARA* chara = advCharaAt(n);
            if (chara->phase >= kAdvCharaStartLoading && chara->phase <= kAdvCharaFadingIn)
                ++loading;
            if (chara->phase != kAdvCharaCreated &&
                std::find(loadOrder.begin(), loadOrder.end(), chara->id) == loadOrder.end())
                loadOrder.push_back(chara->id);
        }
        mostLoading = std::max(mostLoading, loading);
        return lineShown("First line.");
    }));
    EXPECT_EQ(loadOrder, (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(mostLoading, 1);
    ADV_CHARA* rin = advCharaFind(1);
    ASSERT_NE(rin, nullptr);
    EXPECT_EQ(rin->animState, kAdvAnimRunning);
    EXPECT_EQ(advCharaFind(2)->picture.state, kAdvPictShown);
    EXPECT_EQ(advCharaFind(3)->animState, kAdvAnimRunning);

    // Line 1: Rin's name and face; her voice is prepared on her mouth.
    AdvTalkWork& work = *advTalkWork();
    EXPECT_STREQ(work.name, "Rin");
    EXPECT_EQ(work.faceNo, 5);
    EXPECT_NE(rin->mouth.voice, nullptr);
    EXPECT_TRUE(advTalk()->typing());
    // The clip opens her mouth (A), half opens it (I); it closes when the voice ends.
    // The mouth follows the voice's play time, a wall clock, and on a busy
    // machine one frame can outlast the first vowel's second: each frame's
    // mouth is held to the vowel of the play times that frame spanned (read
    // before and after it), and the shapes seen must come in the clip's order.
    constexpr std::int32_t kMouthA = 4, kMouthI = 3;
    // The mouth reads the clip 100 ms ahead of the voice: A ends at 900 ms of play time, the clip at 2400.
    constexpr std::uint32_t kFirstVowelEnds = 900, kClipEnds = 2400, kMargin = 20;
    std::vector<std::int32_t> mouth;
    bool wasPlaying = false;
    std::uint32_t playedBefore = 0;
    int framesWithinA = 0, framesWithinI = 0;
    const auto sample = [&] {
        const std::int32_t animation = animationOf(rin);
        if (animation != kAdvCharaBlink && (mouth.empty() || mouth.back() != animation))
            mouth.push_back(animation);
        const bool playing = rin->mouth.state == kAdvMouthPlaying;
        const std::uint32_t played = playing ? mmHandleGetTime(rin->mouth.voice) : 0;
        if (playing) {
            const std::uint32_t from = wasPlaying ? playedBefore : 0;
            if (played + kMargin < kFirstVowelEnds) {
                ++framesWithinA;
                EXPECT_EQ(animation, kMouthA) << "a frame between " << from << " and " << played << " ms";
            } else if (from > kFirstVowelEnds + kMargin && played + kMargin < kClipEnds) {
                ++framesWithinI;
                EXPECT_EQ(animation, kMouthI) << "a frame between " << from << " and " << played << " ms";
            }
        }
        wasPlaying = playing;
        playedBefore = played;
        return rin->mouth.state == kAdvMouthIdle;
    };
    sample();
    platform::injectKey(kUsageReturn, true);
    frame();
    sample();
    platform::injectKey(kUsageReturn, false);
    frame();
    sample();
    EXPECT_FALSE(advTalk()->typing()) << "the first press shows the rest of the text";
    EXPECT_TRUE(advTalk()->textOpen());
    ASSERT_TRUE(framesUntil(sample));
    if (!mouth.empty() && mouth.front() == kAdvCharaMouthClosed)
        mouth.erase(mouth.begin()); // closed while the voice is prepared
    // A vowel that no frame fell wholly within may have been passed over.
    std::vector<std::int32_t> expectedMouth;
    if (framesWithinA > 0 || std::find(mouth.begin(), mouth.end(), kMouthA) != mouth.end())
        expectedMouth.push_back(kMouthA);
    if (framesWithinI > 0 || std::find(mouth.begin(), mouth.end(), kMouthI) != mouth.end())
        expectedMouth.push_back(kMouthI);
    expectedMouth.push_back(kAdvCharaMouthClosed);
    EXPECT_EQ(mouth, expectedMouth) << framesWithinA << " frames within A, " << framesWithinI << " within I";
    EXPECT_EQ(animationOf(rin), kAdvCharaMouthClosed);
    EXPECT_TRUE(advTalk()->textOpen()) << "the line waits for the player";
    endLine();

    // Line 2: Bo's picture; his voice plays plainly and the face stays.
    ASSERT_TRUE(framesUntil([] { return lineShown("Second line."); }));
    EXPECT_STREQ(work.name, "Bo");
    EXPECT_EQ(work.faceNo, 5) << "face -1 keeps the face";
    EXPECT_TRUE(framesUntil([] { return mmIsVOICEPlaying(-1) > 0; }));
    Task* rinDraw = advCharaFind(1)->drawTask;
    ASSERT_NE(rinDraw, nullptr);
    endLine();

    // Line 3: Rin's new body takes over her draw task (the line keeps the draw order).
    ASSERT_TRUE(framesUntil([] { return lineShown("Third line."); }));
    const ADV_CHARA* newRin = advCharaFind(1);
    ASSERT_NE(newRin, nullptr);
    EXPECT_EQ(newRin->poseCode, kRinSecondPose);
    EXPECT_EQ(newRin->drawTask, rinDraw);
    EXPECT_EQ(advCharaCount(), 3) << "the old pose has ended";
    EXPECT_EQ(work.faceNo, 0) << "face 0 removes the face";
    endLine();

    // The backlog holds the three lines with their speakers and voices, newest first.
    const struct {
        const char* text;
        const char* name;
        std::int32_t voice;
    } expected[] = {{"Third line.", "Rin", kVoiceRinLast}, {"Second line.", "Bo", kVoiceBo}, {"First line.", "Rin", kVoiceRin}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const AdvBacklogRecord* record = advBacklogRecord(i);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->text, expected[i].text);
        EXPECT_STREQ(record->name, expected[i].name);
        EXPECT_EQ(record->voices[0].voiceNo, expected[i].voice);
    }
}

TEST_F(AdvTalkScene, AutoEndsALineFourSecondsAfterItsVoiceAndSkipStartsNoVoice)
{
    advClearBacklog();
    dbSetConfig5(10);
    ASSERT_TRUE(advStartEvent(kSceneTalk));
    ASSERT_TRUE(sceneInState(kAdvPartInteractive));
    press({kUsageB});
    ASSERT_NE(flags() & kAdvSceneAuto, 0u);
    ASSERT_TRUE(framesUntil([] { return lineShown("First line."); }));
    const ADV_CHARA* rin = advCharaFind(1);
    ASSERT_NE(rin, nullptr);
    ASSERT_TRUE(framesUntil([rin] { return !advTalk()->typing() && rin->mouth.state == kAdvMouthIdle; }))
        << "the text typed and the voice's two seconds";
    int frames = 0;
    while (advTalk()->textOpen() && frames < 600) {
        frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 240, 3) << "4 seconds at 60 frames a second";

    // Skip during line 2 ends it and stops its voice; line 3 starts none.
    ASSERT_TRUE(framesUntil([] { return lineShown("Second line."); }));
    press({kUsageO});
    ASSERT_NE(flags() & kAdvSceneSkip, 0u);
    // Skipping also skips the scene's last wait: the scene ends soon after.
    bool voiced = false;
    int shownFrames = 0;
    std::int32_t rinPose = 0;
    ASSERT_TRUE(framesUntil([&] {
        if (pushed("Third line.")) {
            const ADV_CHARA* chara = advCharaFind(1);
            voiced = voiced || mmIsVOICEPlaying(-1) > 0 || (chara != nullptr && chara->mouth.voice != nullptr);
            if (chara != nullptr)
                rinPose = chara->poseCode;
            ++shownFrames;
        }
        AdvTalkPort* talk = advTalk();
        return pushed("Third line.") && (talk == nullptr || !talk->textOpen());
    }));
    EXPECT_FALSE(voiced);
    EXPECT_LE(shownFrames, 4) << "a skipped line ends about two frames after it is shown";
    EXPECT_EQ(rinPose, kRinSecondPose);
    EXPECT_EQ(advBacklogRecord(0)->voices[0].voiceNo, kVoiceRinLast) << "the line's voice is kept for the backlog";
}

// ---- the stage: backgrounds, effects and stills --------------------------------------------------

class AdvStageScene : public AdvFrame {
protected:
    void TearDown() override
    {
        frameObserver() = nullptr; // one left by a failed check
        VxPad_SetVibration(0, 0.0f, 0.0f);
        AdvFrame::TearDown();
    }
    // Every layer of the background manager, in task order (keys of removed ones are -1).
    static std::vector<AdvBgLayer*> layers()
    {
        std::vector<AdvBgLayer*> all;
        advForEachRecord<AdvBgLayer>(kAdvSlotBg, [&all](AdvBgLayer& layer) { all.push_back(&layer); });
        return all;
    }
    static std::vector<AdvStillWork*> stills()
    {
        std::vector<AdvStillWork*> all;
        advForEachRecord<AdvStillWork>(kAdvSlotStill, [&all](AdvStillWork& still) { all.push_back(&still); });
        return all;
    }
    static bool anyBusy()
    {
        return advManagers().busy(kAdvBusyBackground | kAdvBusyCharacter | kAdvBusyEffect | kAdvBusyStill) != 0;
    }
};

TEST_F(AdvStageScene, AScriptedStageLoadsFadesInPlacesItsEffectsAndStillsAndRemovesThemOverTime)
{
    installMuseum(kDbMuseumCg, {1u, kStillMissing, kStillPicture});
    ASSERT_EQ(dbFindMuseumCgIndex(kStillPicture), 2);
    ASSERT_TRUE(advStartEvent(kSceneStage));

    // Command 1 right after 0 holds the script until the picture has loaded:
    // no fade starts and the next layer is not made meanwhile.
    ASSERT_TRUE(framesUntil([] { return advBgFind(kKeyPictureLayer) != nullptr; }));
    int loadingFrames = 0;
    while (advBgFind(kKeyPictureLayer)->state != kAdvBgShown && loadingFrames < 600) {
        EXPECT_EQ(advBgFind(kKeyPictureLayer)->opacity.target, 0.0f);
        EXPECT_EQ(advBgFind(kKeyColourLayer), nullptr) << "the script waits at command 1";
        frame();
        ++loadingFrames;
    }
    EXPECT_GE(loadingFrames, 1) << "the picture takes frames to load";
    ASSERT_TRUE(gptTextureIsDrawable(advBgFind(kKeyPictureLayer)->texture));
    ASSERT_TRUE(framesUntil([] { return advBgFind(kKeyColourLayer) != nullptr; }));
    EXPECT_EQ(advBgFind(kKeyPictureLayer)->opacity.target, 1.0f) << "the fade started once the picture was there";

    // The CG flag is set once show completes, not before, and 3005 101 with
    // wait holds the script until no manager is busy.
    bool flagBeforeShow = false, stillLoadedBeforeFlag = false;
    int busyFrames = 0, lastBusy = -1, rested = -1;
    for (int n = 0; n < 1200 && rested < 0; ++n) {
        frame();
        const AdvStillWork* still = advStillFind(kKeyStill);
        const bool shown = still != nullptr && still->ramps[kAdvStillOpacity].target == 1.0f;
        if (!shown && dbGetCgFlag(2))
            flagBeforeShow = true;
        if (shown && still->pictureState == kAdvStillPictShown && !stillLoadedBeforeFlag)
            stillLoadedBeforeFlag = true;
        if (advBgFind(kKeyRestedLayer) != nullptr)
            rested = n;
        else if (anyBusy()) {
            ++busyFrames;
            lastBusy = n;
        }
    }
    ASSERT_GE(rested, 0) << "the managers came to rest";
    EXPECT_FALSE(flagBeforeShow);
    EXPECT_TRUE(stillLoadedBeforeFlag);
    EXPECT_TRUE(dbGetCgFlag(2)) << "record 2 holds still 13";
    EXPECT_FALSE(dbGetCgFlag(1)) << "still 12 was never shown";
    EXPECT_GE(busyFrames, 25) << "the half-second fades and zoom";
    EXPECT_LE(rested - lastBusy, 2) << "the script went on within a frame of the last busy one";
    EXPECT_FALSE(anyBusy());

    // The picture layer over the colour layer, both shown.
    ASSERT_EQ(layers().size(), 3u);
    EXPECT_EQ(layers()[0]->picture, kBgPicture);
    EXPECT_FLOAT_EQ(layers()[0]->opacity.current, 1.0f);
    EXPECT_NEAR(layers()[0]->marginX, 192.0f * 0.05f, 1e-3f) << "(size x 1.1 - size) / 2";
    EXPECT_EQ(layers()[1]->picture, 0u);
    EXPECT_FLOAT_EQ(layers()[1]->sprite.width, 3840.0f) << "a colour layer covers the double space";

    // Effect 21 follows the picture character at slot 1: (600 - 960 + 750, 0 + 325), shown at scale 2;
    // effect 20 keeps its own scale; the missing file and the file that is no package ended.
    const AdvEffect* following = advEffectFind(kKeyFollowing);
    ASSERT_NE(following, nullptr);
    EXPECT_EQ(following->kvState, kAdvEffectRunning);
    EXPECT_FLOAT_EQ(following->placement.base[0], 390.0f);
    EXPECT_FLOAT_EQ(following->placement.base[1], 325.0f);
    EXPECT_FLOAT_EQ(following->control.scale[0], 2.0f);
    const AdvEffect* twenty = advEffectFind(kKeyTwenty);
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(twenty->kvState, kAdvEffectRunning);
    EXPECT_FLOAT_EQ(twenty->control.scale[0], 1.0f) << "number 20 keeps its KV scale";
    EXPECT_EQ(advEffectFind(kKeyMissing), nullptr) << "no file";
    EXPECT_EQ(advEffectFind(kKeyForeign), nullptr) << "a load that failed ends the effect";

    // Zoomed about (960, 540): that point of the picture stays where it was (position 0, anchor 0, scale 1).
    const AdvStillWork* still = advStillFind(kKeyStill);
    ASSERT_NE(still, nullptr);
    for (int axis = 0; axis < 2; ++axis) {
        const float point = axis == 0 ? 960.0f : 540.0f;
        const float onScreen = still->ramps[kAdvStillPosX + axis].current +
                               (point - still->ramps[kAdvStillAnchorX + axis].current) *
                                   still->ramps[kAdvStillScaleX + axis].current;
        EXPECT_FLOAT_EQ(onScreen, point) << axis;
        EXPECT_FLOAT_EQ(still->ramps[kAdvStillScaleX + axis].current, 2.0f);
    }
    AdvStillWork* animated = advStillFind(kKeyAnimated);
    ASSERT_NE(animated, nullptr);
    ASSERT_EQ(animated->animState, kAdvStillAnimShown);
    EXPECT_NE(animated->animFlags & kAdvStillReady, 0u);
    EXPECT_NE(animated->player.instance, nullptr);

    // Decide: the picture layer fades out over a second under its successor;
    // the animated still keeps its animation until its own second ends; an
    // effect without life ends in the next frame; the backgrounds shake
    // within their margins and the pad rumbles for 180 frames of the five
    // seconds (its vibration is looked at and cleared after every frame).
    int rumbled = 0, shakenFrames = 0;
    bool withinMargins = true;
    frameObserver() = [&] {
        VxPadState* pad = VxPad_Get(0);
        rumbled += pad->vibrationStrength > 0.0f ? 1 : 0;
        pad->vibrationStrength = 0.0f;
        shakenFrames += advBgShaking() ? 1 : 0;
        for (const AdvBgLayer* layer : layers())
            withinMargins = withinMargins && std::abs(layer->motion.a.output) <= layer->marginX &&
                            std::abs(layer->motion.b.output) <= layer->marginY;
    };
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return advBgFind(kKeyPictureLayer) != nullptr && layers().size() == 4; }));
    EXPECT_EQ(layers()[0]->key, -1);
    EXPECT_EQ(layers()[0]->state, kAdvBgRemoving);
    EXPECT_EQ(advBgFind(kKeyPictureLayer), layers()[3]) << "the key is made again at once";
    EXPECT_EQ(advEffectFind(kKeyTwenty), nullptr);
    ASSERT_EQ(stills().size(), 2u);
    EXPECT_EQ(animated->key, -1);
    int fading = 0;
    while (stills().size() == 2 && fading < 120) {
        EXPECT_NE(animated->player.instance, nullptr) << fading;
        EXPECT_NE(animated->animFlags & kAdvStillReady, 0u) << fading;
        frame();
        ++fading;
    }
    EXPECT_NEAR(fading, 60, 4) << "a second of fade";
    EXPECT_EQ(layers().size(), 3u) << "the old picture layer ended with it";
    EXPECT_EQ(layers()[0]->key, kKeyColourLayer);
    // What stays: the white colour layer, picture character 3 at slot 1
    // (x 600) and effect 21 following it, drawn at twice its size: its
    // 120-unit square about (390, 325) of the screen, its triangle above.
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/adv/frame", "stage_effect_on_character", 24));

    while (shakenFrames < 200 && advBgShaking())
        frame();
    frameObserver() = nullptr;
    EXPECT_GE(shakenFrames, 200);
    EXPECT_TRUE(withinMargins);
    EXPECT_EQ(rumbled, 180) << "at most 180 frames' worth";
}

// ---- info and choice windows ---------------------------------------------------------------------

class AdvChoiceScene : public AdvFrame {
protected:
    static AdvSelectWork& choice() { return advGetResource()->choice; }
    static bool choiceOpen() { return advHasResource() && wndIsOpen(choice().list); }
    static bool layerKeyed(std::int32_t key) { return advBgFind(key) != nullptr; }
    // A tap on list option n as the front panel reports it: a press for a
    // frame (moved by `slide` units in the second frame when given), then none.
    static void tap(int n, float slide = 0.0f)
    {
        AdvSelect2Item* item = advSelect2Work()->first;
        for (int i = 1; i < n; ++i)
            item = item->next;
        ASSERT_NE(item->itemWindow, nullptr);
        WndRect rect{};
        wndGetContentRect(item->itemWindow, &rect);
        const float x = rect.left + rect.right, y = rect.top + rect.bottom; // the middle, in 1920 x 1080 units
        TouchReportRecord record{0, 1.0f, x / 1920.0f, y / 1080.0f};
        VxPad_DispatchMessage(5, 0, 0, reinterpret_cast<std::uintptr_t>(&record));
        frame();
        if (slide != 0.0f) {
            record.x = (x + slide) / 1920.0f;
            VxPad_DispatchMessage(5, 0, 0, reinterpret_cast<std::uintptr_t>(&record));
            frame();
        }
        frames(2);
    }
};

TEST_F(AdvChoiceScene, AnInfoTakesOnlyAFreshDecideAndChoicesEndAutoAndSkipAndGiveTheScriptTheValueChosen)
{
    mgsRandTestSeed(59);
    ASSERT_TRUE(advStartEvent(kSceneChoice));
    // Decide held from before the info window opens is not its dismissal.
    platform::injectKey(kUsageReturn, true);
    ASSERT_TRUE(framesUntil([] { return advInfoFind(5) != nullptr && wndIsOpen(advInfoFind(5)->window); }));
    frames(5);
    EXPECT_TRUE(wndIsOpen(advInfoFind(5)->window));
    EXPECT_STREQ(advInfoFind(5)->text, "Notice") << "the second 10001 left the window as it was";
    EXPECT_EQ(TaskRoots::manager->getChildCount(advGetManagerTask(kAdvSlotInfo)), 1);
    platform::injectKey(kUsageReturn, false);
    frame();
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return advInfoFind(5) == nullptr; }));
    frame();
    press({kUsageB});
    ASSERT_NE(flags() & kAdvSceneAuto, 0u);

    // Three options at random slots take three distinct ones.
    ASSERT_TRUE(framesUntil(choiceOpen));
    EXPECT_EQ(flags() & kAdvSceneAuto, 0u) << "opening ends auto";
    std::vector<std::int32_t> values;
    std::int32_t firstValue = -1;
    for (const AdvSelectOption& option : choice().options)
        if (option.text[0] != '\0') {
            values.push_back(option.value);
            if (firstValue < 0)
                firstValue = option.value;
        }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(values, (std::vector<std::int32_t>{31, 32, 33}));
    frames(2);
    press({kUsageReturn});
    EXPECT_TRUE(choiceOpen()) << "decide before up or down chooses nothing";
    EXPECT_EQ(choice().chosenIndex, -1);
    press({kUsageUp});
    EXPECT_EQ(choice().chosenIndex, 0);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([firstValue] { return layerKeyed(firstValue); }))
        << "the script's variable holds the first row's value " << firstValue;

    // The pointer over the middle bar moves the cursor there; a click chooses it.
    frames(2);
    press({kUsageO});
    ASSERT_TRUE(framesUntil([] { return choiceOpen() && choice().options[1].content != nullptr; }));
    EXPECT_EQ(flags() & kAdvSceneSkip, 0u) << "opening ends skip";
    frames(12); // the bars ease into place
    float x = 0, y = 0, w = 0, h = 0;
    wndGetPos(choice().options[1].content, &x, &y);
    wndGetSize(choice().options[1].content, &w, &h);
    // The bar's middle lies 13 below the window's top (in half units).
    pointTo(x * 2.0f + w, y * 2.0f + 26.0f);
    frame(); // the motion reaches the pointer's state
    EXPECT_EQ(wndListGetSelection(choice().list), 1) << "hovering the middle bar";
    EXPECT_TRUE(choiceOpen());
    click(x * 2.0f + w, y * 2.0f + 26.0f);
    ASSERT_TRUE(framesUntil([] { return layerKeyed(42); }));

    // The list choice: seven options in five rows; a touch that moves 17
    // units is no tap; the pointer's motion makes the cursor row current;
    // two taps on a row choose it.
    ASSERT_TRUE(framesUntil([] { return advSelect2Work() != nullptr && advSelect2Work()->count == 7; }));
    frames(4);
    int rows = 0;
    for (AdvSelect2Item* item = advSelect2Work()->first; item != nullptr; item = item->next)
        rows += item->itemWindow != nullptr ? 1 : 0;
    EXPECT_EQ(rows, 5);
    tap(3, 17.0f);
    EXPECT_LT(advSelect2Work()->current, 1) << "a moved touch is no tap";
    pointTo(900.0f, 300.0f);
    frame();
    EXPECT_EQ(advSelect2Work()->current, 1) << "the pointer moving over the panel makes the cursor row current";
    tap(3);
    EXPECT_EQ(advSelect2Work()->current, 3);
    frames(12); // the row slides aside
    tap(3);
    ASSERT_TRUE(framesUntil([] { return layerKeyed(53); }));
}

} // namespace
