// Battle units in the booted game: a unit's model loads from the pack
// archive, its eight motions load and bind, it stands in the scene, plays
// motions and slides 24 frames; a missing model, a missing animation, an
// animation the model cannot take and a missing ability effect each end
// their wait. The ability effect loads from the game archive when the patch
// archive lacks it. An ability's UNIT effect slot plays on its target's
// cell and on nothing without one.
#include "BootedGame.h"
#include "FrameCapture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "GameLayer/cards/UiPulse.h"
#include "GameLayer/dungeon/PostFx.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/cards/battle/BattleAbility.h"
#include "GameLayer/cards/battle/BattleCamera.h"
#include "GameLayer/cards/battle/BattleCommand.h"
#include "GameLayer/cards/battle/BattleData.h"
#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattlePart.h"
#include "GameLayer/cards/battle/BattlePhase.h"
#include "GameLayer/cards/battle/BattlePictures.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleResultWindows.h"
#include "GameLayer/cards/battle/BattleScreen.h"
#include "GameLayer/cards/battle/BattleSound.h"
#include "GameLayer/cards/battle/BattleStatusWindows.h"
#include "GameLayer/cards/battle/BattleStage.h"
#include "GameLayer/cards/battle/BattleState.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "GameLayer/cards/battle/TryPart.h"
#include "GameLayer/cards/Utility/VxAreaSelect.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "GameLayer/cards/battle/BattleInput.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiList.h"
#include "SystemLayer/window/SysScrollList.h"
#include "GameLayer/system/PartShiftEffect.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardScreenLayouts.h"
#include "support/CardSheets.h"
#include "support/PoolTexture.h"
#include "support/Ism2ModelWriter.h"
#include "support/TidWriter.h"
#include "support/KvEffects.h"

using namespace bootedgame;

namespace {
constexpr int kUsageStart = 5; // the B key: the pad's start button (mask 0x10)
constexpr int kUsageHelp = 12; // the I key: the pad's button of mask 0x8000
}

namespace {

// Card rows and their model numbers: 1002 whole, 1003 without motion 5,
// 1004 without a model, 1005 with motion 3 not an animation at all, 1006
// with a model file that is not a model.
constexpr std::uint32_t kModels[5] = {1002, 1003, 1004, 1005, 1006};

std::vector<std::uint8_t> walk()
{
    Ism2TestAnimation animation;
    animation.groups = {{"root", {{1, 1, 1, {{0, 0, 1, 0, 0}, {30, 1, 1, 0, 0}}}}}};
    return writeIsm2Animation(animation);
}


// The pictures a card face is made of, lent while it lives: the card parts
// sheet (frames, digits, the pulse frame's ring) and the small card back of
// the common work, a patterned number sheet, and one picture (a face over a
// sky, a name strip below) for each fixture card, put in the battle's
// picture cache as if loaded.
struct LentPictures {
    GptTexture* parts = testsupport::poolTextureOf("card parts", 1024, 1024, testsupport::cardSheetPixels(true));
    GptTexture* numbers = testsupport::poolTextureOf("number sheet", 1024, 1024, testsupport::cardSheetPixels(false));
    GptTexture* back = testsupport::poolTextureOf("card back", 256, 512, backPixels());
    GptTexture* keptParts = VxMainGetWork()->textures[kVxCardPartsSlot];
    GptTexture* keptBack = VxMainGetWork()->textures[kVxSmallBackSlot];
    GptTexture* keptBig = VxMainGetWork()->textures[kVxBigBackSlot];
    GptTexture* big = testsupport::poolTextureOf("big picture", 256, 512, testsupport::cardPicturePixels());
    std::vector<GptTexture*> pictures;
    LentPictures()
    {
        VxMainGetWork()->textures[kVxCardPartsSlot] = parts;
        VxMainGetWork()->textures[kVxSmallBackSlot] = back;
        VxMainGetWork()->textures[kVxBigBackSlot] = back;
        BattlePictureCache* cache = batGetPictureCache();
        cache->numberSheet = numbers;
        cache->big = big;
        for (std::uint32_t i = 0; i < 5; ++i) {
            pictures.push_back(testsupport::poolTextureOf("card", 256, 512, testsupport::cardPicturePixels()));
            cache->entries[i] = BattlePictureEntry{100001 + i, dbGetCardRootData(i), pictures.back()};
        }
        cache->count = 5;
    }
    ~LentPictures()
    {
        VxMainGetWork()->textures[kVxCardPartsSlot] = keptParts;
        VxMainGetWork()->textures[kVxSmallBackSlot] = keptBack;
        VxMainGetWork()->textures[kVxBigBackSlot] = keptBig;
        if (BattlePictureCache* cache = batGetPictureCache()) {
            for (BattlePictureEntry& entry : cache->entries)
                entry = BattlePictureEntry{};
            cache->count = 0;
            cache->numberSheet = nullptr;
            cache->big = nullptr;
        }
        for (GptTexture* texture : pictures)
            gptReleaseTexture(texture);
        for (GptTexture* texture : {parts, numbers, back, big})
            gptReleaseTexture(texture);
    }
    LentPictures(const LentPictures&) = delete;
    LentPictures& operator=(const LentPictures&) = delete;
    // A card back: dark red with a light diamond.
    static std::vector<std::uint32_t> backPixels()
    {
        std::vector<std::uint32_t> pixels(256u * 512u);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 256; ++x) {
                const bool diamond = std::abs(x - 128) * 2 + std::abs(y - 256) < 200;
                pixels[static_cast<std::size_t>(y) * 256 + static_cast<std::size_t>(x)] =
                    diamond ? testsupport::sheetTexel(230, 200, 120) : testsupport::sheetTexel(120, 20, 30);
            }
        return pixels;
    }
};

// A rectangle of the capture (640 x 360 pixels) copied into a sheet at (x, y).
void copyInto(testsupport::Image& sheet, const testsupport::Image& shot, int left, int top, int w, int h, int x, int y)
{
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            const std::uint8_t* from = shot.pixel(left + column, top + row);
            std::copy(from, from + 4, sheet.pixel(x + column, y + row));
        }
}

// Three items the battle's item list names.
std::vector<testsupport::ItemPlan> listedItems()
{
    std::vector<testsupport::ItemPlan> items;
    for (std::uint32_t i = 0; i < 3; ++i) {
        testsupport::ItemPlan item;
        item.id = 501 + i;
        item.name = std::string("Potion ") + static_cast<char>('A' + i);
        item.help = std::string("Heals a unit by ") + std::to_string(10 * (i + 1));
        items.push_back(item);
    }
    return items;
}

// Installs a table image built by the fixture's writers.
bool installTable(int table, const std::vector<std::uint8_t>& bytes)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(bytes.size(), "test table"));
    if (image == nullptr)
        return false;
    std::memcpy(image, bytes.data(), bytes.size());
    return dbInstallTableImage(table, image, bytes.size());
}

// The return procedure that marks the stage sub-sequence's end.
std::int32_t stageLoaded(void*) { return 0; }

class BattleUnitFrames : public BootedGameTest {
protected:
    static void SetUpTestSuite()
    {
        GameOptions& options = gameOptions();
        if (!options.files.empty())
            return;
        testsupport::Tables t;
        for (std::uint32_t i = 0; i < 5; ++i) {
            testsupport::CardPlan card;
            card.key = i + 1;
            card.id = 100001 + i;
            card.race = 1;
            // Row 4 costs 9 mana, more than the strip's player has.
            card.param = {10, 0, 0, 10, 1, 1, 1, static_cast<std::uint8_t>(i == 4 ? 9 : 1)};
            card.model = kModels[i];
            card.name = std::string("Rival ") + static_cast<char>('A' + i);
            t.cards.push_back(card);
        }
        // An opponent (stage 01_002) whose program deals 40 of the first card.
        testsupport::EnemyPlan enemy;
        enemy.key = 2;
        enemy.name = "Frame rival";
        enemy.area = 1;
        enemy.variant = 2;
        enemy.aiId = 40;
        enemy.ruleBytes = {3, 3, 25, 3};
        t.enemies.push_back(enemy);
        // A second opponent of the same area, for the try part's list.
        enemy.key = 3;
        enemy.name = "Second rival";
        enemy.number = 1;
        t.enemies.push_back(enemy);
        t.worlds = {{}, {.id = 1, .name = "Rival fields"}};
        testsupport::EnemyAIPlan program;
        program.id = 40;
        for (auto& entry : program.deck)
            entry = {100001, 0};
        t.enemyAIs.push_back(program);
        // Two rules the rule windows name: life and starting mana.
        t.ruleItems = {{1, "Life", 3, 0}, {1, "Mana", 4, 4}};
        t.items = listedItems();
        for (int table : {kDbCardRoot, kDbEnemyRoot, kDbEnemyAI, kDbRuleItem, kDbItemRoot, kDbWorldRoot})
            options.files.push_back({2, std::string("DATABASE/") + kDbTableNames[table] + ".gbin", t.table(table)});
        // The stage's first model and both bases; the sheets of the battle screen.
        const std::vector<std::uint8_t> ground = writeIsm2Model(texturedSquare(2.0f, {"ground"}));
        const std::vector<std::uint8_t> base = writeIsm2Model(texturedSquare(1.0f, {"base"}));
        options.files.push_back({2, "MODEL/BG/BATTLE/01_002/MODEL/model01.ism2", ground});
        options.files.push_back({2, "MODEL/BG/BATTLE/01_002/TEXTURE/ground.tid", buildDxt1Tid("ground", 0x07E0)});
        for (const char* folder : {"MODEL/BG/BASE/01_001", "MODEL/BG/BASE/01_002"}) {
            options.files.push_back({2, std::string(folder) + "/MODEL/base.ism2", base});
            options.files.push_back({2, std::string(folder) + "/TEXTURE/base.tid", buildDxt1Tid("base", 0xF81F)});
        }
        options.files.push_back({2, "BattlePart/battle.tid", buildPatternTid("battle", 1024, 1024)});
        options.files.push_back({2, "BattlePart/number.tid", buildDxt1Tid("number", 0xF800)});
        // The try part's backdrop (the default background) and its title plate.
        options.files.push_back({2, "BG_Default/BG_Default.tid", buildPatternTid("backdrop", 512, 256)});
        options.files.push_back({2, "TrainingPart/training.tid", buildPatternTid("title", 512, 64)});
        // The try part's area and opponent lists.
        for (testsupport::CardScreenLayoutFile& file : testsupport::cardScreenLayoutFiles())
            if (file.path == "TI_GUI/AreaSelect.cl3" || file.path == "TI_GUI/EnemySelect.cl3")
                options.files.push_back({file.archive, file.path, file.bytes});
        const std::vector<std::uint8_t> model = writeIsm2Model(texturedSquare(0.5f, {}));
        const std::vector<std::uint8_t> motion = walk();
        for (std::uint32_t number : {1002u, 1003u, 1005u}) {
            char folder[64];
            std::snprintf(folder, sizeof folder, "MODEL/CHARA/UNIT/%02u_%03u", number / 1000, number % 1000);
            options.files.push_back({2, std::string(folder) + "/MODEL/model.ism2", model});
            for (int i = 0; i < 8; ++i) {
                if (number == 1003 && i == 5)
                    continue;
                char path[96];
                std::snprintf(path, sizeof path, "%s/ANIME/%03d.ism2", folder, i);
                options.files.push_back(
                    {2, path, number == 1005 && i == 3 ? bytesOf("words, not an animation") : motion});
            }
        }
        options.files.push_back({2, "MODEL/CHARA/UNIT/01_006/MODEL/model.ism2", bytesOf("words, not a model")});
        options.files.push_back({2, "Effect/0455.CL3", blinkEffectPackage()});
        options.files.push_back({2, "Effect/0401.CL3", blinkEffectPackage()});
    }
    void SetUp() override
    {
        ASSERT_TRUE(game().ready);
        ASSERT_TRUE(batCreateMainData());
    }
    void TearDown() override
    {
        batReleaseEffects();
        batReleaseUnitModels();
        batDeleteMainData();
        // A part that a test left returned to the part beneath, which here
        // starts nothing: the transition's cover that part's start would
        // take away goes, or it would hide every later picture.
        partShiftEffectReset();
    }
    // A unit of player 0 from card row i at (c, r).
    static BattleUnit* unitOf(std::uint32_t row, int c, int r)
    {
        BattleUnit* unit = batGetFreeUnit(batGetField0());
        const BattleCardEntry entry{100001 + row, row, 0};
        if (unit == nullptr || !batSetUnitFromCard(unit, &entry))
            return nullptr;
        batSetUnitCell(unit, c, r, false);
        batSetFieldCell(batGetField0(), c, r, unit);
        return unit;
    }
    // Loads the unit's model and motions as the battle's loading state does, a frame at a time.
    static bool standUp(BattleUnit* unit)
    {
        batLoadUnitModel(unit);
        if (!framesUntil([&] { return batWaitUnitModel(unit); }))
            return false;
        batLoadUnitAnime(unit);
        return framesUntil([&] { return batWaitUnitLoadAnime(unit); });
    }
    // The fixture stage (its first model) and both bases from the stage
    // sub-sequence, loaded a frame at a time.
    static ::testing::AssertionResult loadFixtureStage()
    {
        batStoreStageNumbers(1, 2);
        batStoreBaseModelNumbers(0, 1, 1);
        batStoreBaseModelNumbers(1, 1, 2);
        SysState* state = &batGetPartState()->state;
        batSetNextProc(batGetMainData(), batProcLoadStage);
        batSetReturnProc(batGetMainData(), stageLoaded);
        if (!framesUntil([&] {
                sysStateRun(state, batGetMainData());
                return state->state == stageLoaded;
            }))
            return ::testing::AssertionFailure() << "the stage sub-sequence did not end";
        if ((batGetStageModel(0)->flags & kSys3dComplete) == 0)
            return ::testing::AssertionFailure() << "the stage model is not complete";
        return ::testing::AssertionSuccess();
    }
    // The battle sheet loaded, a frame at a time.
    static bool sheetLoaded()
    {
        return batLoadBattleSheet() && framesUntil([] { return batGetBattleSheet() != nullptr; });
    }
    // The battle screen's OK button (the rule display's, the result's next) is open.
    static bool okButtonOpen()
    {
        return batGetScreenData() != nullptr && batGetScreenData()->okButton.window != nullptr;
    }
    // Part 39 against the fixture's opponent with player 0's deck of 40
    // cards going round the first `kinds` fixture cards, past the rule
    // display's OK button up to player 0's command loop; false when the
    // battle ended first. `rules`, when given, changes the rules set up for
    // the battle before the shift.
    static bool enterCommandLoop(std::uint32_t kinds, void (*rules)() = nullptr)
    {
        batDeleteMainData();
        DeckRecord* deck = dbGetDeckData(0);
        std::memset(deck, 0, sizeof *deck);
        for (int i = 0; i < kDeckEntryCount; ++i)
            deck->entries[i].cardId = 100001 + static_cast<std::uint32_t>(i) % kinds;
        deck->flags = kDeckInUse;
        dbSelectDeck(0);
        if (!setBattleInitPlayerRule(BattleEnemyRecord{dbGetEnemyRootData(0)}))
            return false;
        if (rules != nullptr)
            rules();
        if (!partShift(kPartCardBattle, 0, nullptr))
            return false;
        if (!framesUntil([] { return batGetCurrentProc() == batProcDice || okButtonOpen(); }))
            return false;
        if (okButtonOpen()) {
            pointTo(160, 1020);
            click(160, 1020);
        }
        return framesUntil([] { return batGetCurrentProc() == batProcCommandLoop || batIsBattleOver(); }) &&
               !batIsBattleOver();
    }
    // The same with the five fixture cards, once the strip and the buttons have opened.
    static bool startHumanTurn()
    {
        if (!enterCommandLoop(5))
            return false;
        frames(20); // the strip and the buttons open
        return batGetCurrentProc() == batProcCommandLoop;
    }
    // Ends the battle at once and makes the fixture's main data anew.
    static void haltBattle()
    {
        if (batGetMainData() != nullptr)
            batSetNextProc(batGetMainData(), batProcHalt);
        ASSERT_TRUE(framesUntil([] { return batGetMainData() == nullptr; }));
        frames(20);
        ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
    }
    // The platform's mouse pressed on hand card i, pulled up out of the strip
    // and then carried, frame by frame, to the layout point where() names
    // (it follows the field as it zooms), and let go there.
    template <typename Where> static void mouseDragCard(int i, Where where)
    {
        WndRect strip;
        ASSERT_TRUE(batHandActiveRect(&strip));
        auto at = [](float x, float y, int* wx, int* wy) { toWindow(2.0f * x, 2.0f * y - 4.0f, wx, wy); };
        const float x = strip.left + 128.0f * static_cast<float>(i) + 64.0f;
        int wx = 0, wy = 0;
        at(x, strip.top + 60.0f, &wx, &wy);
        platform::injectMouseInWindow(true);
        platform::injectMouseMotion(wx, wy, 1, 1);
        frame();
        platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
        frame();
        for (float y = strip.top + 40.0f; y >= strip.top - 40.0f; y -= 20.0f) {
            at(x, y, &wx, &wy);
            platform::injectMouseMotion(wx, wy, 1, -20);
            frame();
        }
        for (int n = 0; n < 20; ++n) {
            const auto [tx, ty] = where();
            at(tx, ty, &wx, &wy);
            platform::injectMouseMotion(wx, wy, 1, 1);
            frame();
        }
        platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
        frame();
    }
    // A click with the platform's mouse at layout (x, y): screen (2x, 2y - 4).
    static void clickLayout(float x, float y)
    {
        pointTo(2.0f * x, 2.0f * y - 4.0f);
        click(2.0f * x, 2.0f * y - 4.0f);
    }
    // The next presented frame as the player sees it (640 x 360), with the
    // highlights' pulse at a fixed phase.
    static testsupport::Image capturedFrame()
    {
        const UiPulseClock clock = uiPulseSetClock([]() -> std::uint64_t { return 0; });
        framecapture::CaptureInstalled capture;
        framecapture::g_capture.wanted = true;
        frame();
        uiPulseSetClock(clock);
        return framecapture::g_capture.picture;
    }
    static ::testing::AssertionResult looksAsExpected(const testsupport::Image& shot, const char* name)
    {
        if (shot.width != framecapture::kPictureWidth)
            return ::testing::AssertionFailure() << "no frame was presented";
        return testsupport::matchesExpectedImage(shot, "GameLayer/cards/battle/frame", name, 16);
    }
};

// The stage and both bases without the post-effect chain, seen at the reset
// view, at the default view, and one frame into a 40-frame eased move from
// the one to the other.
TEST_F(BattleUnitFrames, TheStageAndBasesAtTheResetAndDefaultViews)
{
    framecapture::CaptureInstalled capture;
    batSetPostEffect(false);
    ASSERT_TRUE(loadFixtureStage());
    const char* const names[3] = {"battle_stage_reset", "battle_stage_default", "battle_stage_move"};
    for (int view = 0; view < 3; ++view) {
        batResetCamera();
        if (view == 1)
            batCameraDefault(0);
        if (view == 2) {
            batCameraDefault(40);
            batUpdateCamera();
        }
        framecapture::g_capture.wanted = true;
        frame();
        ASSERT_EQ(framecapture::g_capture.picture.width, framecapture::kPictureWidth);
        EXPECT_TRUE(testsupport::matchesExpectedImage(framecapture::g_capture.picture, "GameLayer/cards/battle/frame",
                                                      names[view], 16));
    }
    batReleaseStageModels();
}

// The battle's 3D view draws the stage through the post-effect chain at the
// chain's own levels, whatever another scene left set: first the battle's
// view, then another scene (a dungeon floor whose table record turns the
// chain on at an exposure and threshold of its own, drawn for some frames,
// where the stage blooms otherwise), then the battle's view again.
TEST_F(BattleUnitFrames, TheBattlesViewBloomsAtItsOwnLevelsAfterAnotherSceneSetOthers)
{
    framecapture::CaptureInstalled capture;
    auto shot = [] {
        framecapture::g_capture.wanted = true;
        frame();
        return framecapture::g_capture.picture;
    };
    ASSERT_TRUE(loadFixtureStage());
    batResetCamera();
    batCameraDefault(0);
    batSetPostEffect(true);
    frames(2);
    const testsupport::Image first = shot();
    ASSERT_EQ(first.width, framecapture::kPictureWidth);
    EXPECT_TRUE(testsupport::matchesExpectedImage(first, "GameLayer/cards/battle/frame", "battle_stage_bloom", 16));

    postFxSetEnabled(1);
    postFxSetParams(3.0f, 0.3f);
    frames(2);
    const testsupport::Image other = shot();
    ASSERT_EQ(other.width, first.width);
    int apart = 0;
    for (std::size_t i = 0; i < other.rgba.size(); ++i)
        apart += std::abs(static_cast<int>(other.rgba[i]) - static_cast<int>(first.rgba[i])) > 16;
    EXPECT_GT(apart, 1000) << "the other scene's levels draw another picture";

    // The battle's 3D view again (the screen to 3D of a command phase's end).
    batScreenTo3D();
    frames(2);
    EXPECT_TRUE(testsupport::matchesExpectedImage(shot(), "GameLayer/cards/battle/frame", "battle_stage_bloom", 16))
        << "after the other scene";
    batSetPostEffect(false);
    batReleaseStageModels();
}

// The field grid in the booted game's solid-background pass: the cell frames
// from the (solid) fixture battle sheet, player 0's units on blue backings
// and the opponent's on red, at the normal view and five frames into the
// zoom, where the origin has eased to 8.375; layout (x, y) shows at screen
// (2x, 2y - 4). The units' pictures are missing, so no faces are drawn.
TEST_F(BattleUnitFrames, TheFieldGridAtTheNormalViewAndFiveFramesIntoTheZoom)
{
    ASSERT_TRUE(sheetLoaded());
    for (const auto& [c, r] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{2, 2}})
        ASSERT_NE(unitOf(2, c, r), nullptr);
    BattleUnit* rival = batGetFreeUnit(batGetField1());
    const BattleCardEntry entry{100003, 2, 0};
    ASSERT_TRUE(batSetUnitFromCard(rival, &entry));
    rival->flags |= kUnitOfPlayer1;
    batSetUnitCell(rival, 1, 0, false);
    batSetFieldCell(batGetField1(), 1, 0, rival); // combined column 5
    batCreateDrawFieldTask();
    batShowFieldNormal();
    frames(4);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/cards/battle/frame", "battle_field_normal", 16));
    batShowFieldZoomed();
    frames(4);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/cards/battle/frame", "battle_field_zoomed", 16));
    EXPECT_FLOAT_EQ(batGetFieldView()->drawnX, 8.375f);
    batKillDrawFieldTask();
    batReleasePictureCache();
}

// The rule choice: the kind-1 comment and two buttons named by the rule
// item, arriving one after another and centred on the layout's middle (the
// second one lit; the fixture's one-colour skin draws its frame like the
// plate); then the chosen rules side by side, player 0's on the left
// quarter and player 1's on the right one, each rule item on its own line.
TEST_F(BattleUnitFrames, TheRuleChoiceAndTheChosenRulesOfSidesZeroAndTwo)
{
    ASSERT_TRUE(sheetLoaded());
    BattleRule rules[2] = {batPlayerDefaultRule(), batPlayerDefaultRule()};
    rules[0].bytes[0] = 9;
    rules[1].bytes[0] = 4;
    batStoreRule(batGetPlayerData(0), &rules[0]);
    batStoreRule(batGetPlayerData(1), &rules[1]);
    EnemyRuleChoice choice{};
    choice.kind = 1;
    choice.ruleItem = 0;
    choice.values[0] = 5;
    choice.values[1] = -1;
    choice.values[2] = 9;
    choice.bonuses[0] = 0.5f;
    choice.bonuses[2] = 1.25f;
    batOpenRuleChoice("Choose the rule of this battle", &choice, 2, 1);
    frames(24);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/cards/battle/frame", "battle_rule_choice", 16));
    batCloseRuleChoice();
    batOpenRuleResult(0, 0);
    batOpenRuleResult(1, 2);
    frames(24);
    EXPECT_TRUE(
        framecapture::nextFrameMatches([] { frame(); }, "GameLayer/cards/battle/frame", "battle_rule_results", 16));
    batCloseRuleResults();
    frames(20);
    batReleasePictureCache();
}

// The result of a try battle with eight card rewards: title, rank and its
// title, money and points (the solid fixture sheet shows their plates and
// digits as blocks), the list back with its scroll bar, and the rows
// scrolled by two and a half rows, the top one fading out of the list.
TEST_F(BattleUnitFrames, TheResultWithEightRewardsScrolled)
{
    ASSERT_TRUE(sheetLoaded());
    batSetBattleKind(kBattleKindTry, nullptr);
    BattleResultData* result = batGetResultData();
    result->rank = 2;
    result->money = BattleRewardRecord{1, 120, 1.25f, 150};
    result->points = BattleRewardRecord{2, 40, 1.5f, 60};
    for (std::uint32_t i = 0; i < 8; ++i)
        result->rewards[i] = BattleReward{5, 100001 + i % 5, 0, i + 1};
    result->rewardCount = 8;
    batOpenResultWindows();
    frames(30);
    const BattleResultWindowsView* view = batGetResultWindows();
    ASSERT_NE(view->listBack, nullptr);
    const_cast<SysScrollList*>(view->list)->scroll = -84.0f - 21.0f;
    for (int i = 0; i < 12; ++i) {
        batUpdateResultList();
        frame();
    }
    EXPECT_TRUE(
        framecapture::nextFrameMatches([] { frame(); }, "GameLayer/cards/battle/frame", "battle_result_rewards", 16));
    batCloseResultWindows();
    frames(30);
    batReleasePictureCache();
}

// The money and points windows draw their figures over their plates: with a
// sheet whose plates are red and whose result digits are green, the money's
// amount shows green where it stands on its plate.
TEST_F(BattleUnitFrames, TheResultsFiguresStandOverTheirPlates)
{
    std::vector<std::uint32_t> pixels(1024u * 1024u, 0xFF0000C0u); // red (0xAABBGGRR)
    for (std::uint32_t y = 624; y < 656; ++y)
        for (std::uint32_t x = 512; x < 512 + 14 * 24; ++x)
            pixels[y * 1024 + x] = 0xFF00C000u; // green digit cells
    GptTexture* sheet = testsupport::poolTextureOf("two-colour battle sheet", 1024, 1024, pixels);
    BattlePictureCache* cache = batGetPictureCache();
    ASSERT_NE(cache, nullptr);
    GptTexture* const kept = cache->battleSheet;
    cache->battleSheet = sheet;
    batSetBattleKind(kBattleKindTry, nullptr);
    batGetResultData()->money = BattleRewardRecord{1, 120, 1.25f, 150};
    batGetResultData()->rewardCount = 0;
    batOpenResultWindows();
    frames(30);
    const testsupport::Image shot = capturedFrame();
    batCloseResultWindows();
    frames(30);
    cache->battleSheet = kept;
    gptReleaseTexture(sheet);
    ASSERT_EQ(shot.width, framecapture::kPictureWidth) << "no frame was presented";
    // The amount "150" ends at layout x 24 + 657, its digits from y 90 to 122:
    // in the picture (a third of 1920 x 1080) about x 410-454, y 60-81.
    int green = 0;
    for (int y = 62; y < 80; ++y)
        for (int x = 410; x < 454; ++x) {
            const std::uint8_t* p = shot.pixel(x, y);
            green += p[1] > 120 && p[0] < 80 ? 1 : 0;
        }
    EXPECT_GT(green, 100) << "the money's amount is hidden under its plate";
}

// The turn's windows from the patterned sheet, each part showing the
// square it is cut from: the command windows (the hand strip along the
// bottom, the players' panels down both sides with their icons, the turn
// end, discard, sort, item and detail buttons, the time window) and the
// info window with player 0's mana change of +3; then the same windows
// eight frames into closing, the panels stretched mid-way through their
// animations.
TEST_F(BattleUnitFrames, TheTurnsWindowsAndTheInfoWindowOpenAndClosing)
{
    ASSERT_TRUE(sheetLoaded());
    dbSetSystemFlagOn(211); // the item button
    dbSetSystemFlagOn(212); // the detail toggle
    batStartTurnTimer();
    batOpenCommandWindows();
    batOpenInfoWindow();
    batShowManaChange(0, 3);
    frames(30);
    EXPECT_TRUE(framecapture::nextFrameMatches([] { frame(); }, "GameLayer/cards/battle/frame", "battle_turn_windows", 16));
    batCloseCommandWindows();
    batCloseInfoWindow();
    frames(7);
    EXPECT_TRUE(
        framecapture::nextFrameMatches([] { frame(); }, "GameLayer/cards/battle/frame", "battle_turn_windows_closing", 16));
    frames(30);
    batReleaseStatusWindows();
    batReleasePictureCache();
}

// The field as the player sees it mid-battle, the card faces made of the
// lent pictures: player 0's units on blue backings, the opponent's on red;
// the opponent's unit in column 5 holds skill 8 and shows its back, the
// others their faces with their current values. Target marks are on for
// cells (1, 1) and column 5's, so every other face is dimmed and the two
// marked ones have yellow-green frames; the cursor pulses at (2, 1). Above,
// the info window with both players' aura chains (player 0's of one card,
// player 1's of two and more); below the grid the banner of turn 5.
TEST_F(BattleUnitFrames, TheFieldsFacesFaceDownDimmedAndCursorWithChainsAndTheBanner)
{
    ASSERT_TRUE(sheetLoaded());
    const LentPictures lent;
    const std::pair<int, int> own[4] = {{0, 0}, {1, 1}, {2, 2}, {0, 2}};
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(unitOf(static_cast<std::uint32_t>(i), own[i].first, own[i].second), nullptr);
    // The opponent's units in its own orientation: (0, 0) is column 6 here.
    const std::pair<int, int> theirs[3] = {{0, 0}, {1, 1}, {2, 0}};
    for (int i = 0; i < 3; ++i) {
        BattleUnit* rival = batGetFreeUnit(batGetField1());
        const BattleCardEntry entry{100002 + static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i + 1), 0};
        ASSERT_TRUE(batSetUnitFromCard(rival, &entry));
        rival->flags |= kUnitOfPlayer1;
        batSetUnitCell(rival, theirs[i].first, theirs[i].second, false);
        batSetFieldCell(batGetField1(), theirs[i].first, theirs[i].second, rival);
        if (i == 1) {
            ASSERT_TRUE(batAddUnitSkill(rival, 8, 9999));
        }
    }
    batGetStatus0()->lastAura = 2;
    batGetStatus0()->auraChain = 1;
    batGetStatus1()->lastAura = 3;
    batGetStatus1()->auraChain = 2;
    batCreateDrawFieldTask();
    batCreateDrawCardTask();
    batShowFieldNormal();
    BattleFieldView* view = batGetFieldView();
    view->flags |= kFieldViewTargetMarks | kFieldViewCursor;
    view->targetMarks[1 * kBattleRows + 1] = 1;
    view->targetMarks[5 * kBattleRows + 1] = 1;
    view->cursorColumn = 2;
    view->cursorRow = 1;
    batOpenInfoWindow();
    for (int i = 0; i < 8; ++i) // turn 4, shown as 5
        batSwitchTurnPlayer();
    ASSERT_EQ(batGetTurnNumber(), 4u);
    batSetTurnBanner(true);
    frames(24);
    EXPECT_TRUE(looksAsExpected(capturedFrame(), "battle_field_faces"));
    batSetTurnBanner(false);
    batCloseInfoWindow();
    frames(20);
    batReleaseDrawTasks();
    batReleaseStatusWindows();
    batReleasePictureCache();
}

// The turn's strip with eight cards in the hand, the face of card 4, which
// needs more mana than player 0 has, greyed; scrolled by half a card, its scroll
// bar's thumb moved right by as much, card 0 lifted out of the strip and card 2
// falling back in (four frames of its insert left, the cards right of it
// closing up). Card 3 is carried over the field at the cursor (2, 1) with
// its place tag; its ability (own and opponent's units, index 17) marks the
// 3 x 3 cells round the cursor in yellow and the cursor cell's larger frame.
TEST_F(BattleUnitFrames, TheHandStripScrolledWithAnInsertFallAndACarriedCardWithItsTagAndMarks)
{
    testsupport::AbilityPlan plan;
    plan.key = 17;
    plan.kind = 1;
    plan.type = 1;
    plan.targetFlags = kAbilityTargetCell | kAbilityTargetOwn | kAbilityTargetOpponent;
    plan.targetIndex = 17;
    const std::vector<std::uint8_t> table = testsupport::abilityTable({plan});
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(table.size(), "test abilities"));
    std::memcpy(image, table.data(), table.size());
    ASSERT_TRUE(dbInstallTableImage(kDbAbilityRoot, image, table.size()));
    ASSERT_TRUE(sheetLoaded());
    const LentPictures lent;
    for (std::uint32_t i = 0; i < 8; ++i) {
        const BattleCardEntry entry{100001 + i % 5, i % 5, 0};
        ASSERT_TRUE(batAddCard(batGetHand0(), &entry));
    }
    batGetStatus0()->mana = 5; // row 4 (hand card 4) costs 9
    dbSetSystemFlagOn(211); // the item button
    dbSetSystemFlagOn(212); // the detail toggle
    batCreateDrawFieldTask();
    batCreateDrawCardTask();
    batStartTurnTimer();
    batOpenCommandWindows();
    frames(30);
    BattleHandList* hand = batGetHandList();
    hand->scroll = -64.0f;
    hand->selected = 0;
    hand->lift = 16.0f;
    frames(10);
    BattleFieldView* view = batGetFieldView();
    view->cursorColumn = 2;
    view->cursorRow = 1;
    view->cellMark = 1;
    hand->dragged = 3;
    hand->flags |= kHandListDragging;
    hand->draggedAbility = dbFindAbilityRoot(17);
    ASSERT_NE(hand->draggedAbility, nullptr);
    hand->dragX = view->drawnX + 2.5f * view->drawnCell;
    hand->dragY = view->drawnY + 1.5f * view->drawnCell;
    hand->dragOffsetX = -64.0f;
    hand->dragOffsetY = -90.0f;
    hand->insertIndex = 2;
    hand->insertCounter = 4;
    EXPECT_TRUE(looksAsExpected(capturedFrame(), "battle_hand_strip_drag"));
    EXPECT_EQ(hand->insertCounter, 3) << "the fall runs a frame at a time";
    hand->flags &= ~kHandListDragging;
    hand->dragged = -1;
    batCloseCommandWindows();
    frames(30);
    batReleaseDrawTasks();
    batReleaseStatusWindows();
    batReleasePictureCache();
}

// One sheet of the field band (layout rows 31 to 361) in three moments and
// the card pop-up in two. A card carried to the cursor whose ability marks,
// by target index: 1 with the cursor in column 6, the cell right of it,
// beyond the grid (own units only: light blue; the place tag); 8 at (3, 1),
// the columns either side (the opponent's only: red; the fusion tag); 20,
// the whole field (neither: black; no tag). Below, the pop-up of card row
// 0 on the big picture six frames after it opened, still 108 units above
// its rest at the screen's centre and three-quarters faded in, and eight frames
// into a shrinking close, half its size about the centre and half faded.
TEST_F(BattleUnitFrames, TheMarksOfIndices1_8And20AndThePopupOpeningAndShrinking)
{
    std::vector<testsupport::AbilityPlan> plans;
    const std::uint32_t marks[3][2] = {{1, kAbilityTargetOwn}, {8, kAbilityTargetOpponent}, {20, 0}};
    for (const auto& [index, side] : marks) {
        testsupport::AbilityPlan plan;
        plan.key = index;
        plan.kind = 1;
        plan.type = 1;
        plan.targetFlags = kAbilityTargetCell | side;
        plan.targetIndex = index;
        plans.push_back(plan);
    }
    const std::vector<std::uint8_t> table = testsupport::abilityTable(plans);
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(table.size(), "test abilities"));
    std::memcpy(image, table.data(), table.size());
    ASSERT_TRUE(dbInstallTableImage(kDbAbilityRoot, image, table.size()));
    ASSERT_TRUE(sheetLoaded());
    const LentPictures lent;
    for (std::uint32_t i = 0; i < 3; ++i) {
        const BattleCardEntry entry{100001 + i, i, 0};
        ASSERT_TRUE(batAddCard(batGetHand0(), &entry));
    }
    batCreateDrawFieldTask();
    batCreateDrawCardTask();
    batShowFieldNormal();
    frames(8);
    constexpr int kBandTop = 20, kBandHeight = 220;
    testsupport::Image sheet(framecapture::kPictureWidth, 4 * kBandHeight);
    BattleFieldView* view = batGetFieldView();
    BattleHandList* hand = batGetHandList();
    const int cursors[3][2] = {{6, 1}, {3, 1}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        view->cursorColumn = static_cast<std::int16_t>(cursors[i][0]);
        view->cursorRow = static_cast<std::int16_t>(cursors[i][1]);
        view->cellMark = static_cast<std::uint32_t>(2 - i);
        hand->dragged = static_cast<std::int16_t>(i);
        hand->flags |= kHandListDragging;
        hand->draggedAbility = dbFindAbilityRoot(marks[i][0]);
        ASSERT_NE(hand->draggedAbility, nullptr);
        hand->dragX = view->drawnX + (static_cast<float>(cursors[i][0]) + 0.5f) * view->drawnCell;
        hand->dragY = view->drawnY + (static_cast<float>(cursors[i][1]) + 0.5f) * view->drawnCell;
        hand->dragOffsetX = -64.0f;
        hand->dragOffsetY = -90.0f;
        const testsupport::Image shot = capturedFrame();
        ASSERT_EQ(shot.width, framecapture::kPictureWidth) << "no frame was presented";
        copyInto(sheet, shot, 0, kBandTop, framecapture::kPictureWidth, kBandHeight, 0, i * kBandHeight);
    }
    hand->flags &= ~kHandListDragging;
    hand->dragged = -1;
    batKillDrawFieldTask();
    // The pop-up: the screen's centre is layout (480, 272).
    BattlePlayEvent* event = batGetPlayEvent();
    event->card = dbGetCardRootData(0);
    const std::uint16_t flags[2] = {kPlayEventShown, kPlayEventShown | kPlayEventClosing | kPlayEventShrink};
    const float timers[2] = {5.0f, 7.0f};
    for (int i = 0; i < 2; ++i) {
        event->flags = flags[i];
        event->timer = timers[i];
        const testsupport::Image shot = capturedFrame();
        ASSERT_EQ(shot.width, framecapture::kPictureWidth) << "no frame was presented";
        EXPECT_FLOAT_EQ(event->timer, timers[i] + 1.0f);
        copyInto(sheet, shot, 160, 0, 320, kBandHeight, 320 * i, 3 * kBandHeight);
    }
    event->flags = 0;
    EXPECT_TRUE(testsupport::matchesExpectedImage(sheet, "GameLayer/cards/battle/frame", "battle_marks_popup", 16));
    batReleaseDrawTasks();
    batReleasePictureCache();
}

// Side by side: player 0's discard pile of 30 cards in the viewer's choice
// mode, scrolled to its sixth and seventh rows (positions 20 to 27), where
// the chosen positions 20, 22, 25 and 27 have green frames: positions past
// the 21st are marked as well as those before; the cursor card 25 has the
// pulsing frame. Then the item list of five slots, items A to C and two
// empty ones, the cursor on item B, whose help text the information window
// shows, and the OK button.
TEST_F(BattleUnitFrames, TheDiscardViewerWithChoiceMarksPast21AndTheItemList)
{
    ASSERT_TRUE(sheetLoaded());
    const LentPictures lent;
    for (std::uint32_t i = 0; i < 30; ++i) {
        const BattleCardEntry entry{100001 + i % 5, i % 5, 0};
        ASSERT_TRUE(batAddCard(batGetDiscard0(), &entry));
    }
    testsupport::Image sheet(2 * framecapture::kPictureWidth, framecapture::kPictureHeight);
    batOpenDiscardViewer(0, kDiscardViewerChoice);
    BattleDiscardViewer& viewer = batGetScreenData()->discardViewer;
    for (int position : {20, 22, 25, 27})
        viewer.marks[position] = 1;
    sysSelectBoxSelect(&viewer.grid, 1);
    for (int row = 0; row < 6; ++row)
        ASSERT_TRUE(sysSelectBoxDown(&viewer.grid));
    ASSERT_EQ(sysSelectBoxGetSelection(&viewer.grid), 25);
    frames(30);
    const testsupport::Image pile = capturedFrame();
    ASSERT_EQ(pile.width, framecapture::kPictureWidth) << "no frame was presented";
    copyInto(sheet, pile, 0, 0, framecapture::kPictureWidth, framecapture::kPictureHeight, 0, 0);
    batCloseDiscardViewer();
    frames(20);

    ItemSet* set = dbGetItemSet();
    ASSERT_NE(set, nullptr);
    const ItemSet kept = *set;
    *set = ItemSet{};
    set->limit = 5;
    for (std::uint32_t i = 0; i < 3; ++i)
        set->items[i] = 501 + i;
    set->count = 3;
    batOpenItemList();
    BattleItemBlock& items = batGetScreenData()->items;
    ASSERT_EQ(items.rowCount, 5);
    items.list.cursor = 1;
    batShowItemInfo();
    for (int i = 0; i < 30; ++i) {
        batUpdateItemList();
        frame();
    }
    const testsupport::Image list = capturedFrame();
    ASSERT_EQ(list.width, framecapture::kPictureWidth) << "no frame was presented";
    copyInto(sheet, list, 0, 0, framecapture::kPictureWidth, framecapture::kPictureHeight,
             framecapture::kPictureWidth, 0);
    batCloseItemList();
    *set = kept;
    frames(20);
    EXPECT_TRUE(testsupport::matchesExpectedImage(sheet, "GameLayer/cards/battle/frame", "battle_discard_items", 16));
    batReleasePictureCache();
}

// The number popups over the units at the default view, drawn on five
// frames since they were added, each rising from its unit (columns 0, 2
// and 5 of the far row, then of the near row): damage 35 (kind 1), Atk
// changed by 0 (kind 5: the down sign and 0) and by 12 (the up sign), the
// values reset (kind 19), Atk and HP swapped (kind 20) and skill 3 gained
// (kind 21, from the card parts sheet).
TEST_F(BattleUnitFrames, TheNumberPopupsOfKinds1_5_19_20And21)
{
    const LentPictures lent;
    // Columns 0, 2 and 5 of rows 0 and 2; the opponent's (1, r) is column 5.
    const std::pair<int, int> cells[6] = {{0, 0}, {2, 0}, {1, 0}, {0, 2}, {2, 2}, {1, 2}};
    BattleUnit* units[6] = {};
    for (int i = 0; i < 6; ++i) {
        if (i % 3 != 2) {
            units[i] = unitOf(static_cast<std::uint32_t>(i % 4), cells[i].first, cells[i].second);
        } else {
            units[i] = batGetFreeUnit(batGetField1());
            const BattleCardEntry entry{100002, 1, 0};
            ASSERT_TRUE(batSetUnitFromCard(units[i], &entry));
            units[i]->flags |= kUnitOfPlayer1;
            batSetUnitCell(units[i], cells[i].first, cells[i].second, false);
            batSetFieldCell(batGetField1(), cells[i].first, cells[i].second, units[i]);
        }
        ASSERT_NE(units[i], nullptr);
    }
    batCreateDrawParamTask();
    batResetCamera();
    batCameraDefault(0);
    batUpdateCamera();
    const struct {
        std::uint32_t kind;
        std::int32_t value;
    } popups[6] = {{1, 35}, {5, 0}, {5, 12}, {19, 0}, {20, 0}, {21, 3}};
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(batAddPopup(units[i], popups[i].kind, popups[i].value, 0));
    for (int i = 0; i < 5; ++i) {
        batUpdateCamera();
        frame();
    }
    batUpdateCamera();
    EXPECT_TRUE(looksAsExpected(capturedFrame(), "battle_number_popups"));
    EXPECT_EQ(batGetPopupPool()->head.next->age, 5u);
    batKillDrawParamTask();
    batInitPopupPool();
}

// The practice room (part 12) in the real loop: once shifted to and faded
// in, its backdrop (the default background over the whole layout) with the
// title plate in the top-left corner. Its area list cannot open here, so
// it then leaves.
TEST_F(BattleUnitFrames, TheTryPartsBackdropAndTitle)
{
    batDeleteMainData();
    ASSERT_TRUE(partShift(kPartTryBattle, 0, nullptr));
    ASSERT_TRUE(framesUntil([] { return tryGetStateNumber() >= 6 || tryGetWork() == nullptr; }));
    ASSERT_NE(tryGetWork(), nullptr);
    EXPECT_TRUE(looksAsExpected(capturedFrame(), "battle_try_backdrop"));
    // The area list opens over it; cancelled, the part ends.
    ASSERT_TRUE(framesUntil([] {
        return tryGetStateNumber() == 8 && tryGetWork()->areaSelect.layout != nullptr &&
               tiGetLayoutState(tryGetWork()->areaSelect.layout) == kTiLayoutOpen;
    }));
    const testsupport::ScreenPoint cancel = testsupport::cardScreenButton(testsupport::button::kCancel);
    pointTo(cancel.x, cancel.y);
    click(cancel.x, cancel.y);
    ASSERT_TRUE(framesUntil([] { return tryGetWork() == nullptr; }));
    EXPECT_NE(partGetCurrent(), kPartTryBattle) << "returned to the part beneath";
    ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
}

// Part 12 in the real loop with both lists' layouts: the area chosen by a
// click, the second opponent of its list by a click, the battle fought and
// given up; back in part 12 the opponent list opens at once on the same area
// with the same opponent under the cursor, and Return takes it again. An
// opponent without a record (the choice replaced on its way out) starts no
// battle: part 39 hands straight back to the same list. Cancelling it goes
// back to the area list with the area lit; cancelling that leaves the part.
TEST_F(BattleUnitFrames, TheTryPartRunsAreaOpponentBattleAndBackToTheSameOpponent)
{
    batDeleteMainData();
    DeckRecord* deck = dbGetDeckData(0);
    std::memset(deck, 0, sizeof *deck);
    for (std::size_t i = 0; i < 40; ++i)
        deck->entries[i].cardId = 100001 + static_cast<std::uint32_t>(i % 5);
    deck->flags = kDeckInUse;
    dbSelectDeck(0);
    for (std::uint32_t number : {0u, 1u}) // both opponents beaten
        dbSetSystemFlagOn(kDbBeatenEnemyFlag + number);
    // The boot's own parts end at the pre-title, which waits: the try part
    // goes on top of it (run alone, this test starts before they got there).
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartPreTitle; }));
    auto listOpen = [](int state) {
        return [state] {
            TryWork* w = tryGetWork();
            if (w == nullptr || tryGetStateNumber() != state)
                return false;
            TiLayout* layout = state == 8 ? w->areaSelect.layout : w->enemySelect.layout;
            return layout != nullptr && tiGetLayoutState(layout) == kTiLayoutOpen;
        };
    };
    auto keyAtCursor = [] {
        const auto* row = static_cast<const VxAreaListItem*>(tiListGetCursorData(tryGetWork()->enemySelect.list));
        return row != nullptr ? row->index : -1;
    };
    auto clickAt = [](testsupport::ScreenPoint p) {
        pointTo(p.x, p.y);
        click(p.x, p.y);
    };
    auto giveUpAndReturn = [] {
        auto buttonOpen = [] { return batGetScreenData() != nullptr && batGetScreenData()->okButton.window != nullptr; };
        ASSERT_TRUE(framesUntil([&] { return batGetCurrentProc() == batProcDice || buttonOpen(); }));
        EXPECT_EQ(batGetBattleKind(), kBattleKindTry);
        if (buttonOpen()) {
            pointTo(160, 1020);
            click(160, 1020);
        }
        ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcCommandLoop || batIsBattleOver(); }));
        if (!batIsBattleOver()) {
            BootedGameTest::frames(20);
            press({kUsageStart});
            BootedGameTest::frames(12);
            press({kUsageLeft});
            press({kUsageReturn});
        }
        ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcResultWait; }));
        ASSERT_TRUE(framesUntil(buttonOpen));
        pointTo(1760, 1020);
        click(1760, 1020);
        ASSERT_TRUE(framesUntil([] { return batGetMainData() == nullptr; }));
    };

    ASSERT_TRUE(partShift(kPartTryBattle, 0, nullptr));
    ASSERT_TRUE(framesUntil(listOpen(8))) << "the area list";
    clickAt(testsupport::cardScreenRow(0));
    ASSERT_TRUE(framesUntil(listOpen(9))) << "the opponent list";
    EXPECT_EQ(tryGetWork()->enemySelect.area, 1u);
    clickAt(testsupport::cardScreenRow(1));
    ASSERT_TRUE(framesUntil([] { return partGetCurrent() == kPartCardBattle; }));
    EXPECT_EQ(tryGetMemory()->opponent, 1u);
    giveUpAndReturn();
    if (HasFatalFailure())
        return;

    ASSERT_TRUE(framesUntil(listOpen(9))) << "back at the opponent list";
    EXPECT_EQ(partGetCurrent(), kPartTryBattle);
    EXPECT_EQ(tryGetWork()->enemySelect.area, 1u);
    EXPECT_EQ(tryGetWork()->enemySelect.initialKey, 1);
    EXPECT_EQ(keyAtCursor(), 1) << "the same opponent under the cursor";

    // Return takes it again; on its way out the choice names no record.
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return tryGetStateNumber() >= 10; }));
    EXPECT_EQ(tryGetWork()->opponent, 1u);
    tryGetWork()->opponent = 999;
    tryGetMemory()->opponent = 999;
    ASSERT_TRUE(framesUntil(listOpen(9))) << "part 39 handed straight back";
    EXPECT_EQ(batGetMainData(), nullptr) << "no battle was set up";
    EXPECT_EQ(tryGetWork()->enemySelect.area, 1u);
    EXPECT_EQ(tryGetWork()->enemySelect.initialKey, 999);

    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_TRUE(framesUntil(listOpen(8))) << "back to the area list";
    EXPECT_EQ(tryGetWork()->areaSelect.initialKey, 1);
    clickAt(testsupport::cardScreenButton(testsupport::button::kCancel));
    ASSERT_TRUE(framesUntil([] { return tryGetWork() == nullptr; }));
    EXPECT_EQ(tryGetMemory(), nullptr) << "leaving frees the try memory";
    EXPECT_EQ(partGetCurrent(), kPartPreTitle) << "back to the part beneath";
    for (std::uint32_t number : {0u, 1u})
        dbSetSystemFlagOff(kDbBeatenEnemyFlag + number);
    ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
}

TEST_F(BattleUnitFrames, AUnitLoadsBindsStandsPlaysAndSlides)
{
    BattleUnit* unit = unitOf(0, 1, 1);
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(standUp(unit));
    BattleUnitModel* slot = unit->model;
    ASSERT_NE(slot, nullptr);
    EXPECT_NE(slot->flags & kModelLoaded, 0u);
    EXPECT_NE(slot->flags & kModelInScene, 0u);
    EXPECT_EQ(slot->requestedMask, 0xFF);
    EXPECT_EQ(slot->boundMask, 0xFF);
    EXPECT_EQ(ism2ObjGetAnimationBankCount(slot->model.obj), 8u);
    for (std::uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(slot->anime[i].flags & kSys3dComplete, kSys3dComplete) << i;
    EXPECT_EQ(slot->currentAnime, kMotionAppear) << "placed with its appearance";

    batPlayUnitMotion(unit, kMotionAttack);
    EXPECT_EQ(slot->currentAnime, kMotionAttack);
    frames(2);

    // A slide to the next column takes 24 frames of 16 ms and ends idle.
    batStartUnitSlide(unit, 2, 1);
    int frameCount = 0;
    bool sliding = true;
    while (sliding && frameCount < 100) {
        frame();
        sliding = batStepUnitSlides();
        ++frameCount;
    }
    EXPECT_EQ(frameCount, 24);
    EXPECT_EQ(unit->state & kUnitSliding, 0u);
    EXPECT_EQ(slot->currentAnime, kMotionIdle);

    batReleaseUnitModels();
    EXPECT_EQ(slot->flags, 0u);
    EXPECT_EQ(slot->model.obj, nullptr);
}

TEST_F(BattleUnitFrames, MissingDataEndsEveryWait)
{
    // No model file: the unit goes on without a model, and its slot stays free.
    BattleUnit* bare = unitOf(2, 0, 0);
    ASSERT_NE(bare, nullptr);
    ASSERT_TRUE(standUp(bare));
    EXPECT_EQ(bare->model, nullptr);
    batPlayUnitMotion(bare, kMotionAttack); // nothing to play
    batPlaceUnitModel(bare);
    for (const BattleUnitModel& slot : batGetMainData()->models)
        EXPECT_EQ(slot.flags, 0u);

    // A model file that is not a model: its load ends failed, the unit stands without it.
    BattleUnit* broken = unitOf(4, 0, 1);
    ASSERT_TRUE(standUp(broken));
    ASSERT_NE(broken->model, nullptr);
    EXPECT_NE(broken->model->flags & kModelUnusable, 0u);
    EXPECT_EQ(broken->model->flags & kModelInScene, 0u);
    batPlayUnitMotion(broken, kMotionAttack);
    EXPECT_EQ(broken->model->currentAnime, 0u);

    // A motion file missing: its load never starts, the other seven bind.
    BattleUnit* sixLegs = unitOf(1, 1, 0);
    ASSERT_TRUE(standUp(sixLegs));
    EXPECT_EQ(sixLegs->model->requestedMask, 0xDF);
    EXPECT_NE(sixLegs->model->flags & kModelInScene, 0u);

    // A motion file the bank refuses: given up, the unit stands.
    BattleUnit* odd = unitOf(3, 2, 0);
    ASSERT_TRUE(standUp(odd));
    EXPECT_EQ(odd->model->requestedMask, 0xFF);
    EXPECT_NE(odd->model->flags & kModelInScene, 0u);

    // The ability effect: kind 0 from the game archive (the patch archive
    // has none), played to its end; kind 1 has no file anywhere.
    ASSERT_TRUE(batLoadAbilityEffect(0));
    ASSERT_TRUE(framesUntil([] { return batStartAbilityEffect(); }));
    ASSERT_TRUE(framesUntil([] { return batReleaseAbilityEffectIfDone(); }));
    EXPECT_FALSE(batLoadAbilityEffect(1));
    EXPECT_TRUE(batStartAbilityEffect()) << "a failed load has nothing to wait for";
    EXPECT_TRUE(batReleaseAbilityEffectIfDone());
}

TEST_F(BattleUnitFrames, AUnitEffectSlotPlaysOnItsTargetsCellOnly)
{
    // Type 1 (Atk + 1) on the source cell's own unit, its first slot a UNIT
    // effect (file 0401, sound 2000: never played).
    testsupport::AbilityPlan plan;
    plan.key = 1;
    plan.kind = 1;
    plan.type = 1;
    plan.args = {1, 0, 0};
    plan.targetFlags = 0x1;
    plan.targetIndex = 2;
    plan.effects[0] = {2, 401, 2000};
    const std::vector<std::uint8_t> table = testsupport::abilityTable({plan});
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(table.size(), "test abilities"));
    std::memcpy(image, table.data(), table.size());
    ASSERT_TRUE(dbInstallTableImage(kDbAbilityRoot, image, table.size()));
    BattleUnit* unit = unitOf(2, 1, 1);
    ASSERT_NE(unit, nullptr);
    const int cell = batCellEffectIndex(unit);
    SysState state{};
    for (int column : {1, 0}) {
        SCOPED_TRACE(column == 1 ? "the unit's own cell" : "an empty cell");
        AbilityWork* work = batGetAbilityWork();
        batAbilityClear(work);
        work->side = 0;
        work->trigger = kAbilityItem; // no source unit
        work->ability = dbFindAbilityRoot(1);
        work->column = static_cast<std::int16_t>(column);
        work->row = static_cast<std::int16_t>(column);
        sysStateSet(&state, nullptr);
        ASSERT_TRUE(framesUntil([&] {
            batUpdateCamera(); // as the battle task does
            return batAbilityRun(&state) || work->step == 11;
        }));
        ASSERT_EQ(work->step, 11);
        const SysEffect* sub = batGetAbilitySubEffect(0);
        ASSERT_NE(sub->work, nullptr) << "the slot's effect loaded";
        EXPECT_EQ(batIsAbilitySubEffectPlaying(0), column == 1);
        EXPECT_EQ(batGetEffectData()->cells[cell].work == sub->work, column == 1);
        ASSERT_TRUE(framesUntil([&] {
            batUpdateCamera();
            return batAbilityRun(&state);
        }));
        batAbilityRelease();
        EXPECT_EQ(batGetEffectData()->cells[cell].work, nullptr) << "released with the slot";
    }
    EXPECT_EQ(batGetUnitAtk(unit), 11);
}

} // namespace

namespace {

// Part 39 in the real loop: set up against the opponent, shifted to, it
// loads the stage, its bases, the effects and both sheets, plays until the
// player gives up (the start key, then yes in the box), shows the result
// until its next button is clicked and hands back.
TEST_F(BattleUnitFrames, Part39LoadsItsStageAndSheetsAndEndsInPartReturn)
{
    batDeleteMainData();
    ASSERT_TRUE(setBattleInitPlayerRule(BattleEnemyRecord{dbGetEnemyRootData(0)}));
    ASSERT_TRUE(partShift(kPartCardBattle, 0, nullptr));
    EXPECT_EQ(partGetCurrent(), kPartCardBattle);
    int frames = 0;
    // The rule display waits for its OK button (layout 0, 480, 160 x 64): a
    // click at its centre on the screen.
    ASSERT_TRUE(framesUntil([&] { return ++frames, batGetCurrentProc() == batProcDice || okButtonOpen(); }));
    if (okButtonOpen()) {
        pointTo(160, 1020);
        click(160, 1020);
    }
    ASSERT_TRUE(framesUntil([&] { return ++frames, batGetCurrentProc() == batProcDice; }));
    EXPECT_NE(batGetStageModel(0)->flags & kSys3dComplete, 0u) << "model01 loaded";
    EXPECT_EQ(batGetStageModel(1)->flags & kSys3dComplete, 0u) << "model02 is missing and was passed over";
    EXPECT_NE(batGetBaseModel(0)->flags & kSys3dComplete, 0u);
    EXPECT_NE(batGetBaseModel(1)->flags & kSys3dComplete, 0u);
    EXPECT_NE(batGetBattleSheet(), nullptr);
    EXPECT_NE(batGetNumberSheet(), nullptr);
    // The player's empty deck may end the battle first, when the opponent begins.
    ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcCommandLoop || batIsBattleOver(); }));
    if (!batIsBattleOver()) {
        press({kUsageStart});
        BootedGameTest::frames(12); // the box slides in and makes its buttons
        press({kUsageLeft});
        press({kUsageReturn});
    }
    ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcResultWait; }));
    ASSERT_TRUE(okButtonOpen()) << "the result's next button (layout 800, 480)";
    pointTo(1760, 1020);
    click(1760, 1020);
    ASSERT_TRUE(framesUntil([&] { return ++frames, batGetMainData() == nullptr; }));
    std::printf("part 39 ran %d frames\n", frames);
    EXPECT_NE(partGetCurrent(), kPartCardBattle) << "returned to the part beneath";
    ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
}

// The human turn in the real loop, the mouse moved and pressed through the
// platform's events: hand card 0 pressed in the strip (layout (x, y) is
// screen (2x, 2y - 4)), pulled up out of it, carried over the zoomed field to
// the empty cell (1, 1) and let go there is placed; then the start key and
// yes in the box give up, and the end text is 10.
TEST_F(BattleUnitFrames, AMouseDragPlacesAHandCardAndTheStartKeyGivesUp)
{
    ASSERT_TRUE(enterCommandLoop(1));
    BootedGameTest::frames(20); // the strip and the buttons open
    batGetStatus0()->mana = 10;
    const int count = batGetCardCount(batGetHand0());
    ASSERT_GT(count, 0);
    WndRect strip;
    ASSERT_TRUE(batHandActiveRect(&strip));
    auto at = [](float x, float y, int* wx, int* wy) { toWindow(2.0f * x, 2.0f * y - 4.0f, wx, wy); };
    int wx = 0, wy = 0;
    at(strip.left + 64.0f, strip.top + 60.0f, &wx, &wy);
    platform::injectMouseInWindow(true);
    platform::injectMouseMotion(wx, wy, 1, 1);
    frame();
    platform::injectMouseButton(platform::kMouseLeft, true, wx, wy);
    frame();
    for (float y = strip.top + 40.0f; y >= strip.top - 40.0f; y -= 20.0f) {
        at(strip.left + 64.0f, y, &wx, &wy);
        platform::injectMouseMotion(wx, wy, 1, -20);
        frame();
    }
    EXPECT_NE(batGetCurrentProc(), batProcCommandLoop) << "the card is carried";
    for (int i = 0; i < 20; ++i) {
        const BattleFieldView* view = batGetFieldView();
        at(view->drawnX + 1.5f * view->drawnCell, view->drawnY + 1.5f * view->drawnCell, &wx, &wy);
        platform::injectMouseMotion(wx, wy, 1, 1);
        frame();
    }
    platform::injectMouseButton(platform::kMouseLeft, false, wx, wy);
    ASSERT_TRUE(framesUntil([] { return batGetPlayEvent()->kind == kPlayEventPlaced; }));
    EXPECT_NE(batGetOwnCellUnit(batGetField0(), 1, 1), nullptr);
    EXPECT_EQ(batGetCardCount(batGetHand0()), count - 1);

    ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcCommandLoop || batIsBattleOver(); }));
    if (!batIsBattleOver()) {
        press({kUsageStart});
        BootedGameTest::frames(12);
        press({kUsageLeft});
        press({kUsageReturn});
        ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcResultWait; }));
        EXPECT_EQ(batGetResultReason(), 1u) << "given up";
        EXPECT_EQ(batEndTextNumber(), 10);
    }
    ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcResultWait || batGetMainData() == nullptr; }));
    if (okButtonOpen()) {
        pointTo(1760, 1020);
        click(1760, 1020);
    }
    ASSERT_TRUE(framesUntil([] { return batGetMainData() == nullptr; }));
    ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
}

// The pad's keys in the real loop: Return takes the selected card to the
// field cursor, Right moves the cursor and Return places the card there.
TEST_F(BattleUnitFrames, ThePadTakesACardToTheCursorAndPlacesIt)
{
    ASSERT_TRUE(enterCommandLoop(3));
    BootedGameTest::frames(20);

    batGetStatus0()->mana = 10;
    const int count = batGetCardCount(batGetHand0());
    batGetFieldView()->cursorColumn = 0;
    batGetFieldView()->cursorRow = 1;
    press({kUsageReturn});
    EXPECT_NE(batGetCurrentProc(), batProcCommandLoop) << "the card at the field cursor";
    press({kUsageRight});
    EXPECT_EQ(batGetFieldView()->cursorColumn, 1);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return batGetPlayEvent()->kind == kPlayEventPlaced; }));
    EXPECT_NE(batGetOwnCellUnit(batGetField0(), 1, 1), nullptr);
    EXPECT_EQ(batGetCardCount(batGetHand0()), count - 1);

    batSetNextProc(batGetMainData(), batProcHalt);
    ASSERT_TRUE(framesUntil([] { return batGetMainData() == nullptr; }));
    ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
}

// The turn timer in the real loop: under a two-second limit the start key
// opens the surrender box, and when the time runs out with the box open the
// box goes and the turn ends; the battle goes on.
TEST_F(BattleUnitFrames, TimeRunningOutWithTheSurrenderBoxOpenEndsTheTurn)
{
    ASSERT_TRUE(enterCommandLoop(1, [] {
        batGetRule0()->flags |= 0x1; // a two-second turn limit
        batGetRule0()->value8 = 2;
    }));
    press({kUsageStart});
    EXPECT_NE(batGetCurrentProc(), batProcCommandLoop) << "the surrender box is open";
    ASSERT_TRUE(framesUntil([] { return batGetPlayEvent()->kind == kPlayEventTurnEnd; }));
    EXPECT_FALSE(batIsBattleOver()) << "the battle goes on";
    batSetNextProc(batGetMainData(), batProcHalt);
    ASSERT_TRUE(framesUntil([] { return batGetMainData() == nullptr; }));
    BootedGameTest::frames(20);
    ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
}

// The opponent's discard pile in the real loop: its button clicked with the
// platform's mouse opens the viewer and the OK button, the help key (I)
// opens the cursor card's help (without its layout it closes at once and the
// viewer stays), and the cancel key (Backspace) closes the viewer.
TEST_F(BattleUnitFrames, TheOpponentsDiscardPileOpensByItsButtonAndClosesByCancel)
{
    ASSERT_TRUE(enterCommandLoop(1));
    BootedGameTest::frames(20);
    const BattleCardEntry card{100001, 0, 0};
    for (int i = 0; i < 3; ++i)
        batAddCard(batGetDiscard1(), &card);
    BattleScreenData* screen = batGetScreenData();
    WndRect r;
    ASSERT_NE(screen->discardButtons[1].window, nullptr);
    wndGetContentRect(screen->discardButtons[1].window, &r);
    pointTo(r.left + r.right, r.top + r.bottom - 4.0f);
    click(r.left + r.right, r.top + r.bottom - 4.0f);
    ASSERT_NE(screen->discardViewer.grid.window, nullptr);
    EXPECT_EQ(screen->discardViewer.player, 1u);
    EXPECT_NE(screen->okButton.window, nullptr);
    press({kUsageHelp});
    BootedGameTest::frames(5);
    EXPECT_NE(screen->discardViewer.grid.window, nullptr) << "back at the viewer";
    EXPECT_NE(batGetCurrentProc(), batProcCommandLoop);
    press({kUsageBackspace});
    BootedGameTest::frames(2);
    EXPECT_EQ(screen->discardViewer.grid.window, nullptr);
    EXPECT_EQ(batGetCurrentProc(), batProcCommandLoop);
    batSetNextProc(batGetMainData(), batProcHalt);
    ASSERT_TRUE(framesUntil([] { return batGetMainData() == nullptr; }));
    BootedGameTest::frames(20);
    ASSERT_TRUE(batCreateMainData()); // for the fixture's tear-down
}

// The sort button clicked with the platform's mouse: the hand sorted by
// the key (mana) downward, the order turned round and the key kept in the
// profile; clicked again, upward. The fixture's first card is the table's
// first row, which follows the sorted cards; every card stays in the hand.
TEST_F(BattleUnitFrames, TheSortButtonClickedTwiceSortsTheHandBothWaysAndTheProfileKeepsTheKey)
{
    ASSERT_TRUE(startHumanTurn());
    BattleScreenData* screen = batGetScreenData();
    screen->handSortKey = 2; // mana
    screen->handSortOrder = 0;
    BattleCardList* hand = batGetHand0();
    ASSERT_GT(hand->count, 2);
    // A hand holding a card of row 0 (cost 1) and of row 4 (cost 9) among the others.
    hand->cards[0] = BattleCardEntry{100001, 0, 0};
    hand->cards[1] = BattleCardEntry{100005, 4, 0};
    auto cards = [hand] {
        std::vector<std::uint32_t> out;
        for (int i = 0; i < hand->count; ++i)
            out.push_back(hand->cards[i].id);
        return out;
    };
    auto sortedSet = [](std::vector<std::uint32_t> v) { return std::sort(v.begin(), v.end()), v; };
    // The mana of the sorted run, and whether row 0's cards all follow it.
    auto run = [hand](bool* rowZeroLast) {
        std::vector<int> out;
        *rowZeroLast = true;
        for (int i = 0; i < hand->count; ++i) {
            if (hand->cards[i].index != 0)
                out.push_back(dbGetCardRootMana(dbGetCardRootData(hand->cards[i].index)));
            else if (i < hand->count - 1 && hand->cards[i + 1].index != 0)
                *rowZeroLast = false;
        }
        return out;
    };
    const std::vector<std::uint32_t> before = sortedSet(cards());
    ASSERT_NE(screen->sortButton.window, nullptr);
    WndRect r;
    wndGetContentRect(screen->sortButton.window, &r);
    bool rowZeroLast = false;
    clickLayout((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const std::vector<int> first = run(&rowZeroLast);
    EXPECT_TRUE(std::is_sorted(first.rbegin(), first.rend())) << "order 0 runs downward";
    EXPECT_EQ(first.front(), 9);
    EXPECT_TRUE(rowZeroLast);
    EXPECT_EQ(sortedSet(cards()), before) << "no card lost or doubled";
    EXPECT_EQ(screen->handSortOrder, 1);
    EXPECT_EQ(dbProfileGetHandSort(), 2);
    clickLayout((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const std::vector<int> second = run(&rowZeroLast);
    EXPECT_TRUE(std::is_sorted(second.begin(), second.end())) << "then upward";
    EXPECT_EQ(second.back(), 9);
    EXPECT_TRUE(rowZeroLast);
    EXPECT_EQ(sortedSet(cards()), before);
    EXPECT_EQ(screen->handSortOrder, 0);
    EXPECT_EQ(dbProfileGetHandSort(), 2);
    EXPECT_EQ(batGetCurrentProc(), batProcCommandLoop);
    haltBattle();
}

// An item in the real loop, against state earlier tests leave: the test
// installs the ability its item names (75: a cell holding one of player 0's
// units, index 5) itself, as other tests replace the ability table. The
// item button clicked with the platform's mouse opens the list; Return
// takes the item, whose cell choice marks the cells; Return on an unmarked
// cell is refused, Right and Return on the marked one with yes in the box
// use the item there, and the only one owned is gone.
TEST_F(BattleUnitFrames, AnItemWithACellTargetIsUsedOnTheMarkedCellChosen)
{
    testsupport::AbilityPlan aimed;
    aimed.key = 75;
    aimed.kind = kAbilityItem;
    aimed.type = 50;
    aimed.targetFlags = kAbilityTargetCell | kAbilityTargetOwn;
    aimed.targetIndex = 5;
    ASSERT_TRUE(installTable(kDbAbilityRoot, testsupport::abilityTable({aimed})));
    testsupport::Tables t;
    t.items = listedItems();
    testsupport::ItemPlan stone;
    stone.id = 901;
    stone.name = "Aimed stone";
    stone.kind = 4;
    stone.args = {0, 75, 0, 0};
    t.items.push_back(stone);
    ASSERT_TRUE(installTable(kDbItemRoot, t.table(kDbItemRoot)));
    ASSERT_TRUE(dbAddOwnedCount(901, 1));
    ItemSet* set = dbGetItemSet();
    ASSERT_NE(set, nullptr);
    const ItemSet kept = *set;
    *set = ItemSet{};
    set->limit = 3;
    ASSERT_EQ(dbItemSetPut(set, 0, 901), kItemSetOk);
    dbSetSystemFlagOn(211); // the item button
    ASSERT_TRUE(startHumanTurn());
    ASSERT_NE(unitOf(2, 1, 1), nullptr);
    BattleScreenData* screen = batGetScreenData();
    ASSERT_NE(screen->items.button.window, nullptr);
    WndRect r;
    wndGetContentRect(screen->items.button.window, &r);
    clickLayout((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_NE(screen->items.rows[0], nullptr) << "the item list is open";
    frames(10);
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return (batGetFieldView()->flags & kFieldViewTargetMarks) != 0; }));
    EXPECT_NE(batGetFieldView()->targetMarks[1 * kBattleRows + 1] & 0x1, 0) << "the own unit's cell";
    batGetFieldView()->cursorColumn = 0;
    batGetFieldView()->cursorRow = 1;
    press({kUsageReturn});
    EXPECT_NE(batGetFieldView()->flags & kFieldViewTargetMarks, 0u) << "an unmarked cell is refused";
    press({kUsageRight});
    ASSERT_EQ(batGetFieldView()->cursorColumn, 1);
    press({kUsageReturn});
    frames(12); // the box slides in and makes its buttons
    press({kUsageLeft});
    press({kUsageReturn});
    ASSERT_TRUE(framesUntil([] { return batGetPlayEvent()->kind == kPlayEventItem; }));
    EXPECT_EQ(batGetPlayEvent()->value, 901u);
    EXPECT_EQ(batGetPlayEvent()->a, 1);
    EXPECT_EQ(batGetPlayEvent()->b, 1);
    EXPECT_FALSE(dbIsOwned(901)) << "the only one was used";
    haltBattle();
    *set = kept;
    testsupport::Tables fixture;
    fixture.items = listedItems();
    ASSERT_TRUE(installTable(kDbItemRoot, fixture.table(kDbItemRoot)));
}

// Hand card 0 carried with the platform's mouse: with no mana it is not
// lifted out of the strip and stays; with mana, let go under the grid it
// goes back to the hand and the strip returns; let go on an own unit of
// the same card it fuses with that unit.
TEST_F(BattleUnitFrames, TheMouseCannotLiftAnUnaffordableCardDropsOffTheFieldAndFusesOnAnOwnUnit)
{
    ASSERT_TRUE(startHumanTurn());
    const int count = batGetCardCount(batGetHand0());
    ASSERT_GT(count, 0);
    batGetStatus0()->mana = 0;
    mouseDragCard(0, [] { return std::pair{480.0f, 200.0f}; });
    frames(2);
    EXPECT_EQ(batGetCurrentProc(), batProcCommandLoop);
    EXPECT_EQ(batGetHandList()->dragged, -1) << "not lifted";
    EXPECT_EQ(batGetCardCount(batGetHand0()), count);

    batGetStatus0()->mana = 10;
    mouseDragCard(0, [] {
        const BattleFieldView* view = batGetFieldView();
        return std::pair{480.0f, std::min(543.0f, view->drawnY + 3.0f * view->drawnCell + 30.0f)}; // under the grid
    });
    ASSERT_TRUE(framesUntil([] { return batGetCurrentProc() == batProcCommandLoop; }));
    EXPECT_EQ(batGetCardCount(batGetHand0()), count) << "the card went back";
    frames(20); // the strip comes back
    EXPECT_NE(batGetHandList()->window, nullptr);

    const BattleCardEntry* card = batGetCardAt(batGetHand0(), 0);
    ASSERT_NE(card, nullptr);
    BattleUnit* own = unitOf(card->index, 2, 1);
    ASSERT_NE(own, nullptr);
    mouseDragCard(0, [] {
        const BattleFieldView* view = batGetFieldView();
        return std::pair{view->drawnX + 2.5f * view->drawnCell, view->drawnY + 1.5f * view->drawnCell};
    });
    ASSERT_TRUE(framesUntil([] { return batGetPlayEvent()->kind == kPlayEventFused; }));
    EXPECT_EQ(batGetPlayEvent()->unit, own);
    EXPECT_EQ(batGetCardCount(batGetHand0()), count - 1);
    haltBattle();
}

} // namespace
