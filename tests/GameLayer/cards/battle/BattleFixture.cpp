/*
 * Builds the card, enemy and word tables of the tests, puts a clock the test controls, a seeded
 * random generator and new window memory behind the battle code, and takes them away again after
 * each test. SetUp loads the tables first and then replaces the services; after that startBattle
 * creates the battle record and fills both players, and placeUnit puts units on their fields. The
 * clock values, the window memory and the mouse state are globals, so they are set anew for each
 * test. Within startBattle the rules have to be stored before the statuses are initialised,
 * because life and mana come from them.
 */
#include "BattleFixture.h"

#include <memory>

#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattlePlay.h"
#include "GameLayer/cards/battle/BattleUnit.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/core/math/MgsRandom.h"
#include "SystemLayer/window/LayoutSpace.h"
#include "SystemLayer/window/WndWork.h"
#include "support/WindowMemory.h"

namespace battletest {

std::uint64_t TestClock::now = 0;
float TestClock::factor = 1.0f;

namespace {
std::uint64_t testClockTime() { return TestClock::now; }
float testClockFactor() { return TestClock::factor; }
// The battle is given the address of this object, so it has static storage. Both functions read
// TestClock when called, so a test can change the time or the factor in the middle of a battle.
const BattleClockSource kTestClock{testClockTime, testClockFactor};

// The window system the battle screen opens its windows in, new for each
// test (no fonts, no device: windows, buttons and their animations without pixels).
std::unique_ptr<testsupport::WindowMemory> g_battleWindows;

// Type 1 and level 1 are defaults that the caller overwrites where a card differs. The key is the
// row plus 1, so row 0 has key 1.
testsupport::CardPlan cardPlan(std::uint32_t row, std::uint32_t id, std::uint8_t race, std::uint8_t aura,
                               std::array<std::uint8_t, 8> param)
{
    testsupport::CardPlan c;
    c.key = row + 1;
    c.id = id;
    c.race = race;
    c.aura = aura;
    c.type = 1;
    c.level = 1;
    c.param = param;
    return c;
}
} // namespace

testsupport::Tables battleTables()
{
    testsupport::Tables t;
    // The order of these pushes is the row order and must match the enumerators in the header. In
    // this row 10 is Atk, 5 is Int, the second 10 is Hp and the final 2 is the mana cost.
    t.cards.push_back(cardPlan(kFire1, 100001, 1, 1, {10, 0, 5, 10, 1, 1, 1, 2}));
    testsupport::CardPlan fire2 = cardPlan(kFire2, 100002, 1, 1, {20, 0, 8, 20, 2, 1, 1, 3});
    fire2.type = 3;
    fire2.level = 2;
    fire2.skills = {5, 0, 0, 0};
    t.cards.push_back(fire2);
    t.cards.push_back(cardPlan(kWater, 200001, 2, 2, {5, 0, 0, 5, 1, 1, 2, 1}));
    t.cards.push_back(cardPlan(kFire3, 100003, 1, 1, {1, 0, 0, 1, 1, 1, 1, 0}));
    testsupport::CardPlan costly = cardPlan(kCostly, 300001, 3, 3, {50, 0, 0, 50, 1, 1, 1, 20});
    costly.level = 3;
    t.cards.push_back(costly);

    testsupport::EnemyPlan enemy;
    enemy.key = 2; // even: a battle against it marks no system flag
    enemy.name = "Rival";
    enemy.area = 5;
    enemy.number = 7;
    enemy.chara = 12;
    enemy.aiId = 40;
    enemy.ruleNumber = 9;
    // Life 4, starting mana 2 and maximum mana 30 come first; tests compare against the 4 to see
    // whose rule is in force.
    enemy.ruleBytes = {4, 2, 30, 5};
    enemy.moneyBase = 1000;
    enemy.pointsBase = 200;
    t.enemies.push_back(enemy);

    // The opponent's program: key 40, its deck of 40 entries at word 121.
    std::vector<std::uint32_t> ai(201, 0);
    ai[0] = 40;
    // Each entry takes two words, a card id and an index. The last one, i = 39, fills words 199
    // and 200, which gives the 201 words and, at 4 bytes each, the record size of 804.
    for (std::uint32_t i = 0; i < 40; ++i) {
        ai[121 + 2 * i] = 100001 + i;
        ai[122 + 2 * i] = i;
    }
    t.wordTables[15] = testsupport::WordTable{804, {ai}};
    return t;
}

BattleCardEntry entryOf(std::uint32_t row)
{
    // These ids repeat the ones in battleTables and must change with them. A row past them is
    // looked up in the database, which has to be loaded by then.
    const std::uint32_t ids[kCardRows] = {100001, 100002, 200001, 100003, 300001};
    const std::uint32_t id = row < kCardRows ? ids[row] : dbGetCardRootId(dbGetCardRootData(row));
    return BattleCardEntry{id, row, row + 100};
}

void BattleTest::SetUp()
{
    DataBaseTest::SetUp();
    // A failed ASSERT in the base class returns from that function alone, so the failure has to be
    // asked for here before the tables are used.
    if (HasFatalFailure())
        return;
    // tables() is virtual, so a derived fixture can add cards or enemies without repeating this
    // set-up.
    setUpWith(tables());
    mgsRandTestSeed(69);
    TestClock::now = 5000000;
    TestClock::factor = 1.0f;
    previousClock_ = batSetClockSource(&kTestClock);
    wndResetForTests();
    g_battleWindows = std::make_unique<testsupport::WindowMemory>(2u << 20);
    ASSERT_TRUE(g_battleWindows->create("battleCacheHeap", "battleFileHeap"));
    ASSERT_TRUE(g_battleWindows->startWindowSystem());
    mouseStateGet() = MouseState{};
}

void BattleTest::TearDown()
{
    // The battle goes first, while its windows and clock still exist. The window system is then
    // reset before the memory it lives in is released, and the former clock comes back once no
    // battle is left to read the test's one.
    batDeleteMainData();
    wndResetForTests();
    g_battleWindows.reset();
    mouseStateGet() = MouseState{};
    batSetClockSource(previousClock_);
    mgsRandTestReset();
    DataBaseTest::TearDown();
}

void BattleTest::windowFrame()
{
    wndSendFrameMessage();
    wndUpdateAll(60.0f);
    wndDrawAll(60.0f);
}

// The position is in layout units and is converted because the mouse state holds screen units. The
// button stays down over any number of frames until release(), which leaves the position as it is.
void BattleTest::pressAt(float x, float y)
{
    MouseState& mouse = mouseStateGet();
    mouse.x = layoutToScreenX(x);
    mouse.y = layoutToScreenY(y);
    mouse.pressed[0] = 1;
}

void BattleTest::release() { mouseStateGet().pressed[0] = 0; }

void BattleTest::startBattle(std::uint32_t kind)
{
    ASSERT_TRUE(batCreateMainData());
    batSetBattleKind(kind, nullptr);
    BattlePlayerData* p0 = batGetPlayerData(0);
    BattlePlayerData* p1 = batGetPlayerData(1);
    batSetController(p0, kBattleHuman);
    batSetController(p1, kBattleNpc);
    batSetPlayerCharacter(p0, 1);
    batSetPlayerName(p0, "Player");
    const BattleRule own = batPlayerDefaultRule();
    batStoreRule(p0, &own);
    const std::uint8_t* enemy = dbGetEnemyRootData(0);
    ASSERT_NE(enemy, nullptr);
    BattleRule rule;
    ASSERT_TRUE(dbGetEnemyRootRule(enemy, &rule));
    batStoreRule(p1, &rule);
    batSetRuleRecord(p1, enemy);
    batSetPlayerCharacter(p1, static_cast<std::uint8_t>(dbGetEnemyRootChara(enemy)));
    batSetPlayerName(p1, dbGetEnemyRootName(enemy));
    // batInitStatus reads life and mana from the stored rule, so it has to follow both
    // batStoreRule calls; before them it would start from whatever the rule held.
    batInitStatus(batGetStatus0(), 0);
    batInitStatus(batGetStatus1(), 1);
    batInitPopupPool();
    batClearNpcWork();
    batSetCurrentPlayer(0);
    // -1 means that no card is being dragged; 0 would be the index of the first card in the hand.
    batGetHandList()->dragged = -1;
}

// Columns count from the player's own side, so column 1 of player 1 is column 5 of the combined
// grid. The result is null when the field has no free unit or the card cannot be set. The unit's
// cell and the field's cell are written together, since other code looks a unit up from either
// side.
BattleUnit* BattleTest::placeUnit(int p, std::uint32_t row, int c, int r)
{
    BattleField* field = batGetFieldOf(p);
    BattleUnit* unit = batGetFreeUnit(field);
    if (unit == nullptr)
        return nullptr;
    const BattleCardEntry entry = entryOf(row);
    if (!batSetUnitFromCard(unit, &entry))
        return nullptr;
    batSetUnitCell(unit, c, r, false);
    batSetUnitSide(unit, p);
    batSetFieldCell(field, c, r, unit);
    return unit;
}

} // namespace battletest
