// The dungeon popups on layouts made in memory: requests act in the layout's
// next update; the damage pools' reuse; the battle start banner's sound and
// voices by the run; the memory graph's samples.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/GamePresentation.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "support/GameArchiveChild.h"
#include "support/HudLayouts.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/ChrTableWriters.h"
#include "support/PresentationRecorder.h"
#include "support/TiLayoutWriter.h"
#include "support/TuningParamTable.h"

using namespace testsupport;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// A popup's layout with the named parts (plain groups), made on a block in
// memory with the popups' callback for the given record.
struct PopupLayout : LayoutOnWork {
    PopupLayout(std::initializer_list<const char*> parts, DunPopupHead& head)
        : LayoutOnWork(popupPartsPlan(parts), dunPopupLayoutCallback, &head)
    {
    }
    bool hidden(const char* name) const { return tiIsPartHidden(tiFindLayoutPart(layout, name)) != 0; }
};

class DunPopupsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        damagePcPool() = DamagePool{};
        damageEnemyPool() = DamagePool{};
        damageEnemyPool().enemy = 1;
        shown_ = std::make_unique<PresentationRecorder>();
    }
    void TearDown() override { shown_.reset(); }

    std::unique_ptr<PresentationRecorder> shown_;
};

// The game's port shows a hit in the list of the character that lost it and
// at its scale, whoever struck: the party's losses in the enemies' list, the
// hit points of the party and of a life-limited enemy in ten-thousands.
TEST_F(DunPopupsTest, TheGamesPortShowsAHitInTheListAndAtTheScaleOfTheStruckCharacter)
{
    struct Case {
        const char* what;
        int kind, mine, lifeLimit;
        bool enemiesList;
        std::int64_t shown;
    };
    const Case cases[] = {
        {"the player", kChrPlayer, 0, 0, true, 70000},
        {"a support", kChrSupport, 0, 0, true, 70000},
        {"a support that is mine", kChrSupport, 1, 0, false, 7},
        {"an enemy", kChrEnemy, 0, 0, false, 7},
        {"a life-limited enemy", kChrEnemy, 0, 1, false, 70000},
    };
    for (const Case& c : cases) {
        for (const bool skillHit : {false, true}) {
            SetUp();
            CHR_BASE struck;
            struck.SetKind(c.kind);
            struck.SetMine(c.mine);
            struck.SetLifeLimit(c.lifeLimit);
            CHR_BASE striker; // an enemy, even where it strikes an enemy
            striker.SetKind(kChrEnemy);
            if (skillHit)
                gamePresentation().efcPlaySkillHit(7, 0, &striker, &struck, 0);
            else
                gamePresentation().dmgPopupAtChr(&struck, 7, 0);
            const DamagePopup& in = (c.enemiesList ? damageEnemyPool() : damagePcPool()).records[0];
            const DamagePopup& other = (c.enemiesList ? damagePcPool() : damageEnemyPool()).records[0];
            const std::string where = std::string(c.what) + (skillHit ? ", skill hit" : ", number");
            EXPECT_EQ(in.chr, skillHit ? &struck : nullptr) << where << ": only a hit carries its character";
            EXPECT_EQ(in.number, c.shown) << where;
            EXPECT_EQ(other.chr, nullptr) << where;
        }
    }
}

// The great boss's number stands over its cells (a column to the right of
// its own), not at its model's place; another enemy's at its place.
TEST_F(DunPopupsTest, TheGreatBossesNumberStandsOverItsCells)
{
    std::vector<StatusRecordFields> records(3);
    records[2].bossIndex = 1;
    const std::vector<std::uint8_t> status = statusTable(records);
    ASSERT_TRUE(chrLoadStatusRecords(status.data(), status.size()));
    const float eye[3] = {5.0f, 12.0f, -6.0f}, look[3] = {10.0f, 0.0f, 20.0f};
    mapCamApply(eye, look);

    for (const int id : {2, 1}) {
        SetUp();
        CHR_BASE enemy;
        enemy.SetKind(kChrEnemy);
        enemy.SetObjKind(3);
        enemy.SetChrId(id);
        enemy.cellX = 10;
        enemy.cellZ = 20;
        enemy.position[0] = 14.0f;
        enemy.position[2] = 23.0f;
        gamePresentation().dmgPopupAtChr(&enemy, 5, 0);
        float x = 0.0f, y = 0.0f;
        if (id == 2)
            mapCamProject(11.0f, 1.5f, 20.0f, &x, &y);
        else
            mapCamProject(14.0f, 1.5f, 23.0f, &x, &y);
        const DamagePopup& r = damagePcPool().records[0];
        EXPECT_FLOAT_EQ(r.x, x - 960.0f) << id << ": relative to the screen's centre";
        EXPECT_FLOAT_EQ(r.y, y - 540.0f) << id;
    }
    float bx = 0.0f, mx = 0.0f;
    mapCamProject(11.0f, 1.5f, 20.0f, &bx, nullptr);
    mapCamProject(14.0f, 1.5f, 23.0f, &mx, nullptr);
    EXPECT_NE(bx, mx) << "the two places must differ on the screen for the test to mean anything";
}

TEST_F(DunPopupsTest, ThePoolTakesItsRecordsInTurnAndReusesACharactersRecord)
{
    DamagePool& pool = damagePcPool();
    for (int i = 0; i < kDamagePoolSize; ++i)
        damageShow(pool, 0, 100 + i, 0, 0, 0);
    EXPECT_EQ(pool.next, 0);
    damageShow(pool, 0, 999, 0, 0, 0); // the 21st request takes the first record again
    EXPECT_EQ(pool.records[0].number, 999);
    EXPECT_EQ(pool.records[1].number, 101);

    CHR_BASE a, b;
    damageShowOnChr(pool, 0, 5, 0, 0, 3, &a, 0, 0, 0); // record 1
    damageShowOnChr(pool, 0, 6, 0, 0, 3, &b, 0, 0, 0); // record 2
    damageShowOnChr(pool, 1, 7, 0, 0, 3, &a, 0, 0, 0); // a's number is still showing: record 1 again
    EXPECT_EQ(pool.records[1].number, 7);
    EXPECT_EQ(pool.records[1].textPattern, 1);
    EXPECT_EQ(pool.records[2].number, 6);
    EXPECT_EQ(pool.next, 3);
    pool.records[1].head.showRequest = 0; // a's number has gone
    damageShowOnChr(pool, 0, 8, 0, 0, 3, &a, 0, 0, 0);
    EXPECT_EQ(pool.records[3].number, 8);
}

TEST_F(DunPopupsTest, ADamageNumberShowsAfterItsDelayWithItsSoundAndEffect)
{
    DamagePopup& record = damageEnemyPool().records[0];
    PopupLayout popup({"damage", "text"}, record.head);
    ASSERT_NE(popup.layout, nullptr);
    EXPECT_TRUE(popup.hidden("damage"));
    EXPECT_TRUE(popup.hidden("text"));

    CHR_BASE enemy;
    shown_->name(&enemy, "enemy");
    enemy.AddToDamageTotal(40);
    damageShowOnChr(damageEnemyPool(), 0, 1234, 300, 200, 2, &enemy, 12, 7, 0);
    popup.frame();
    EXPECT_TRUE(popup.hidden("damage")); // one frame of the delay left
    EXPECT_THAT(shown_->lines(), IsEmpty());
    popup.frame();
    EXPECT_FALSE(popup.hidden("damage"));
    EXPECT_FALSE(popup.hidden("text"));
    EXPECT_THAT(shown_->lines(), ElementsAre("se 12", "effect play 7 enemy"));
    EXPECT_EQ(enemy.damageTotal, 0);
    EXPECT_EQ(enemy.damageWork[1], 1);
    float position[3] = {};
    tiGetPartWorldPosition(tiFindLayoutPart(popup.layout, "damage"), position);
    EXPECT_FLOAT_EQ(position[0], 280.0f);
    EXPECT_FLOAT_EQ(position[1], 220.0f);

    // The same enemy hit again: the enemy pool plays a record's effect once.
    shown_->clear();
    damageShowOnChr(damageEnemyPool(), 0, 50, 300, 200, 0, &enemy, 12, 7, 0);
    popup.frame();
    EXPECT_THAT(shown_->lines(), ElementsAre("se 12"));
    // The number hides again once its animation has run.
    popup.frame();
    popup.frame();
    EXPECT_TRUE(popup.hidden("damage"));
}

TEST_F(DunPopupsTest, AnEnemyEffectNowPlaysAtTheRequest)
{
    CHR_BASE enemy;
    shown_->name(&enemy, "enemy");
    damageShowOnChr(damageEnemyPool(), 0, 9, 0, 0, 10, &enemy, 0, 5, 1);
    EXPECT_THAT(shown_->lines(), ElementsAre("effect play 5 enemy"));
    damageShowOnChr(damagePcPool(), 0, 9, 0, 0, 10, &enemy, 0, 5, 1); // the player's side waits for the number
    EXPECT_THAT(shown_->lines(), ElementsAre("effect play 5 enemy"));
}

TEST_F(DunPopupsTest, MissAndExtraMoveMarks)
{
    missPopup() = MissPopup{};
    PopupLayout miss({"miss"}, missPopup().head);
    missSetPosition(10, 20);
    missShow(2, 0);
    miss.frame();
    miss.frame();
    EXPECT_TRUE(miss.hidden("miss")); // kept hidden while the countdown runs
    miss.frame();
    EXPECT_FALSE(miss.hidden("miss"));
    float position[3] = {};
    tiGetPartWorldPosition(tiFindLayoutPart(miss.layout, "miss"), position);
    EXPECT_FLOAT_EQ(position[0], 470.0f);
    EXPECT_FLOAT_EQ(position[1], 352.0f);
    missHideAfter(1);
    miss.frame();
    EXPECT_TRUE(miss.hidden("miss"));

    extraMovePopup() = ExtraMovePopup{};
    PopupLayout more({"1more"}, extraMovePopup().head);
    extraMoveShow(0);
    more.frame();
    EXPECT_FALSE(more.hidden("1more"));
    extraMoveHideAfter(2);
    more.frame();
    EXPECT_FALSE(more.hidden("1more"));
    more.frame();
    EXPECT_TRUE(more.hidden("1more"));
}

TEST_F(DunPopupsTest, TheSkillNameWindowShowsWhileItsSequencePlays)
{
    skillNamePopup() = SkillNamePopup{};
    PopupLayout window({"win", "text"}, skillNamePopup().head);
    EXPECT_TRUE(window.hidden("win"));
    ChrEvePlayer& player = *chrEveGetPlayer();
    player.ended = 0; // a sequence plays
    skillNameShow(1);
    window.frame();
    EXPECT_FALSE(window.hidden("win"));
    EXPECT_FALSE(window.hidden("text"));
    window.frame();
    EXPECT_FALSE(window.hidden("win"));
    player.ended = 1;
    window.frame();
    EXPECT_TRUE(window.hidden("win"));
    EXPECT_TRUE(window.hidden("text"));
    EXPECT_EQ(skillNamePopup().show, 0);
}

TEST_F(DunPopupsTest, TheDoneRecordFollowsThePopupsLife)
{
    DunPopupDone done;
    criticalPopup() = CriticalPopup{};
    criticalPopup().head.done = &done;
    {
        PopupLayout critical({"Block0"}, criticalPopup().head);
        EXPECT_EQ(done.alive, 1);
        EXPECT_FALSE(criticalOpen(&done)); // busy: refused
        criticalShow(1, 2, 0, 0);
        critical.frame();
        EXPECT_FALSE(critical.hidden("Block0"));
    }
    EXPECT_EQ(done.alive, 0);
    EXPECT_EQ(done.closed, 1);
}

TEST_F(DunPopupsTest, AtTheDungeonPartsEndEveryPopupEnds)
{
    criticalPopup() = CriticalPopup{};
    missPopup() = MissPopup{};
    PopupLayout critical({"Block0"}, criticalPopup().head);
    PopupLayout damage({"damage", "text"}, damageEnemyPool().records[7].head);
    PopupLayout miss({"miss"}, missPopup().head);
    dunPopupsCloseAll();
    for (const PopupLayout* popup : {&critical, &damage, &miss})
        EXPECT_EQ(tiGetLayoutState(popup->layout), kTiLayoutClosed);
    // A record whose layout is still loading ends when it is built.
    EXPECT_EQ(extraMovePopup().head.closeRequest, 1);
    EXPECT_EQ(damagePcPool().records[0].head.closeRequest, 1);
}

TEST_F(DunPopupsTest, TheBannerSpeaksByTheRun)
{
    ASSERT_TRUE(loadTuningParams({{232, 50}}));
    struct Case {
        int kind, clears, flag64, heart;
        std::vector<std::string> lines;
    } const cases[] = {
        {1, 2, 0, 10, {"se 49", "voice place 4 72"}},
        {1, 2, 0, 50, {"se 49", "voice place 4 73"}},
        {1, 1, 1, 80, {"se 49", "voice place 4 74"}},
        {1, 0, 0, 49, {"se 49", "voice place 4 70"}},
        {1, 0, 0, 50, {"se 49", "voice place 4 71"}},
        {2, 5, 1, 50, {"voice place 4 76"}},
        {5, 0, 0, 0, {"voice place 4 75"}},
        {4, 0, 0, 0, {"voice place 4 77"}},
        {3, 3, 1, 90, {}}, // the town's trips say nothing
    };
    chrGetPlayer()->SetChrId(4); // the speaker of the voices
    for (const Case& c : cases) {
        runSetDungeonKind(c.kind);
        progSetClearCount(c.clears);
        if (c.flag64 != 0)
            progSetFlag(64);
        else
            progClearFlag(64);
        chrGetPlayer()->SetHeart(c.heart);
        shown_->clear();
        // No file layer here: the layout cannot load and the banner is over at once.
        dunBattleStartBanner(0);
        EXPECT_EQ(shown_->lines(), c.lines) << c.kind << " " << c.clears << " " << c.heart;
        EXPECT_TRUE(dunBannerClosed());
    }
    ASSERT_TRUE(loadTuningParams({}));
    progClearFlag(64);
    progSetClearCount(0);
    runSetDungeonKind(0);
    chrGetPlayer()->SetChrId(0);
}

std::vector<std::string> g_reports;

// Opens the banner with a GAME archive holding its container and a task tree
// whose frames never run, so that the load is queued and its layout never
// built; polls until it counts as closed and prints the poll and the reports.
void bannerThatNeverArrives()
{
    mountGameArchiveOrExit({{kArchiveGame, "vorlanth/TI_GUI/battle_start.CL3", {1, 2, 3, 4}}});
    if (TaskRoots::manager == nullptr && TaskRoots::init() != 0) {
        std::fprintf(stderr, "no task tree\n");
        std::exit(1);
    }
    diagSetSink([](const char* text) { g_reports.emplace_back(text); });
    dunBattleStartBanner(0);
    int polls = 1;
    while (!dunBannerClosed() && polls < 2 * kWaitLimitFrames)
        ++polls;
    const bool staysClosed = dunBannerClosed();
    std::fprintf(stderr, "closed at poll %d%s;", polls, staysClosed ? "" : " then open again");
    for (const std::string& report : g_reports)
        std::fprintf(stderr, " report: %s", report.c_str());
    std::exit(0);
}

TEST_F(DunPopupsTest, ABannerWhoseLayoutNeverArrivesCountsAsClosedAfterItsTimeOut)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(bannerThatNeverArrives(), ::testing::ExitedWithCode(0),
                "^closed at poll 600; report: dunBattleStartBanner : the banner did not appear within 600 frames\n$");
}

std::int32_t g_graphUsed[kMemGraphPairs];

void fakeHeaps(std::int32_t used[kMemGraphPairs], std::int32_t free[kMemGraphPairs])
{
    for (int i = 0; i < kMemGraphPairs; ++i) {
        used[i] = g_graphUsed[i];
        free[i] = 100 - g_graphUsed[i];
    }
}

TEST(MemGraph, KeepsAtMostAHundredSamples)
{
    MemGraphSource previous = memGraphSetSource(fakeHeaps);
    memGraphClear();
    for (int i = 0; i < kMemGraphPairs; ++i)
        g_graphUsed[i] = 10 * i;
    memGraphSample(1, 1, 1);
    EXPECT_EQ(memGraph().count, 1);
    EXPECT_EQ(memGraph().samples[0].used[3], 30);
    EXPECT_EQ(memGraph().samples[0].free[3], 70);
    for (int i = 0; i < 120; ++i)
        memGraphSample(1, 0, 0);
    EXPECT_EQ(memGraph().count, kMemGraphSamples);
    memGraphClear();
    EXPECT_EQ(memGraph().count, 0);
    memGraphSetSource(previous);
}

} // namespace
