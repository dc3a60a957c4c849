// The dungeon's port of the action-sequence player: each call lands in the
// dungeon's own records (the skill-name window, the HUD request, the map
// model, the player's markers, the damage numbers, the guest, the shadow),
// and the port is installed over whatever was there and gives it back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <cctype>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/DungeonEvePort.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/PlayerUpdate.h"

namespace {

// One enemy shared by every case, built on first use. Its kind is set again on each call, but the
// shadow and life-limit values a case changes stay on it, so SetUp has to put them back.
CHR_BASE& enemy()
{
    static CHR_BASE chr;
    chr.SetKind(kChrEnemy);
    return chr;
}

// One row of the table: a port call and the record it must change. The same predicate is read
// before and after the call, so it has to be false in the state that SetUp and the row's own
// preparation leave.
struct PortCase {
    const char* what;
    // May be null when the state from SetUp already differs from the expected result.
    std::function<void()> before;
    std::function<void(ChrEvePort&)> call;
    std::function<bool()> done;
};

class DungeonEvePortTest : public ::testing::TestWithParam<PortCase> {
protected:
    void SetUp() override
    {
        skillNamePopup() = SkillNamePopup{};
        dunMenuRequestClear();
        mapMdlSetKind(0);
        mapMdlShow(0);
        playerWorkReset();
        damagePcPool() = DamagePool{};
        damageEnemyPool() = DamagePool{};
        // Set after the pool is replaced, because the assignment above overwrites the whole
        // object.
        damageEnemyPool().enemy = 1;
        chrGetSupportSlot5()->SetActive(0);
        enemy().SetHasShadow(1);
        enemy().SetLifeLimit(0);
        *chrGetPlayer() = PC_CHR();
        // The assignment above replaced the whole player, so the kind has to be set afterwards.
        chrGetPlayer()->SetKind(kChrPlayer);
        // Pairs with the remove in TearDown; the installed port outlives a single test, so each
        // case has to give it back.
        dunEvePortInstall();
    }
    void TearDown() override
    {
        dunEvePortRemove();
        // The guest case leaves this slot active; clearing it here keeps the guest out of tests
        // that follow in the same process.
        chrGetSupportSlot5()->SetActive(0);
    }
};

TEST_P(DungeonEvePortTest, TheCallChangesTheDungeonsRecord)
{
    const PortCase& c = GetParam();
    if (c.before)
        c.before();
    // Stops the case before the call if the record already holds the result, since the check below
    // would then pass even if the port did nothing.
    ASSERT_FALSE(c.done()) << c.what;
    c.call(chrEvePort());
    EXPECT_TRUE(c.done()) << c.what;
}

// Rows don't depend on each other's order, as SetUp runs before each. Damage rows read record 0,
// the first one filled after SetUp empties both pools. Under the life limit 3 becomes 30000; the
// player's 12 becomes 120000 without one.
const PortCase kCases[] = {
    {"skill name shows", nullptr, [](ChrEvePort& p) { p.showSkillName(); },
     [] { return skillNamePopup().show == 1; }},
    {"HUD slides out", nullptr, [](ChrEvePort& p) { p.hudSlide(false); },
     [] { return dunMenuRequest().hidden == 1 && dunMenuRequest().changed == 1; }},
    {"HUD slides in", [] { dunMenuSlideOut(); }, [](ChrEvePort& p) { p.hudSlide(true); },
     [] { return dunMenuRequest().hidden == 0; }},
    {"map model kind", nullptr, [](ChrEvePort& p) { p.setModelKind(1); }, [] { return mapMdlGetKind() == 1; }},
    {"map model shows", nullptr, [](ChrEvePort& p) { p.showMapModel(true); },
     [] { return mapMdlGetShownA() == 1 && mapMdlGetShownB() == 1; }},
    {"map model hides", [] { mapMdlShow(1); }, [](ChrEvePort& p) { p.showMapModel(false); },
     [] { return mapMdlGetShownA() == 0; }},
    {"marker switch off", nullptr, [](ChrEvePort& p) { p.setMarkerSwitch(0); },
     [] { return playerWork().markerSwitch == 0; }},
    {"status markers hidden", nullptr, [](ChrEvePort& p) { p.showStatusMarkers(false); },
     [] { return playerWork().markerSwitch == 0; }},
    {"status markers shown", [] { playerSetMarkerSwitch(0); }, [](ChrEvePort& p) { p.showStatusMarkers(true); },
     [] { return playerWork().markerSwitch == 1; }},
    {"an enemy's number in the party's pool", nullptr,
     [](ChrEvePort& p) { p.damagePopup(&enemy(), 2.0f, 0.0f, 3.0f, 42, 6); },
     [] {
         // The delay is the last argument of the call, 6, passed through unchanged.
         const DamagePopup& r = damagePcPool().records[0];
         return r.number == 42 && r.head.showRequest == 1 && r.head.delay == 6;
     }},
    {"a life-limited enemy's number times 10000", [] { enemy().SetLifeLimit(1); },
     [](ChrEvePort& p) { p.damagePopup(&enemy(), 0.0f, 0.0f, 0.0f, 3, 6); },
     [] { return damagePcPool().records[0].number == 30000; }},
    {"the player's loss in the enemies' pool times 10000", nullptr,
     [](ChrEvePort& p) { p.damagePopup(chrGetPlayer(), 1.0f, 0.0f, 1.0f, 12, 6); },
     [] { return damageEnemyPool().records[0].number == 120000 && damagePcPool().records[0].number == 0; }},
    {"the guest in support slot 5", nullptr, [](ChrEvePort& p) { p.setUpGuest(); },
     [] { return chrGetSupportSlot5()->IsActive() != 0 && chrGetSupportSlot5()->IsGhost() == 1; }},
    {"shadow off", nullptr, [](ChrEvePort& p) { p.modelShadow(&enemy(), false); },
     [] { return enemy().HasShadow() == 0; }},
};

INSTANTIATE_TEST_SUITE_P(Calls, DungeonEvePortTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PortCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the rest is dropped: "skill name shows" becomes
                             // "skillnameshows". Names must also be unique, so two descriptions
                             // may not differ in spaces or punctuation alone.
                             std::string name;
                             for (const char* c = info.param.what; *c != '\0'; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });

TEST(DungeonEvePortInstall, TheRunsPortGoesOverTheInstalledOneAndGivesItBack)
{
    ChrEvePort recorder;
    chrEvePortInstall(&recorder);
    dunEvePortInstall();
    dunEvePortInstall(); // a second start keeps the first one's saved port
    EXPECT_NE(dynamic_cast<DungeonEvePort*>(&chrEvePort()), nullptr);
    dunEvePortRemove();
    // One remove undoes both installs. Had the second install saved the port it found, this would
    // give back the dungeon's port instead of the recorder.
    EXPECT_EQ(&chrEvePort(), &recorder);
    dunEvePortRemove(); // a stop without a start leaves it
    EXPECT_EQ(&chrEvePort(), &recorder);
    // The recorder is a local object, so it must be uninstalled before the test returns or the
    // global port would point at a dead object.
    chrEvePortInstall(nullptr);
}

} // namespace
