/*
 * Builds the card and ability tables for the ability tests and drives a battle around them. SetUp
 * starts the battle on those tables and opens the pad; a test then installs its own ability
 * records, fills the shared ability work through begin or prepare, and steps the battle code. Card
 * choices are fed in by writing to the global pad, mouse and screen state, which clearChoice and
 * TearDown reset. The remaining helpers turn popups and card lists into values that are easy to
 * compare.
 */
#include "AbilityFixture.h"

#include "GameLayer/cards/battle/BattleEffects.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/SysSelectBox.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/window/Wnd.h"
#include "GameLayer/system/database/DataBase.h"

namespace battletest {

namespace {
testsupport::CardPlan abilityCard(std::uint32_t row, std::uint32_t id, std::uint8_t race, std::uint8_t type,
                                  std::array<std::uint8_t, 8> param)
{
    testsupport::CardPlan c;
    // Keys run one ahead of rows: kSummoner, row 5, gets key 6. The cards are therefore pushed
    // below in the order of the row enum.
    c.key = row + 1;
    c.id = id;
    c.race = c.aura = race;
    c.type = type;
    c.level = 1;
    c.param = param;
    return c;
}
} // namespace

testsupport::Tables abilityTables()
{
    testsupport::Tables t = battleTables();
    testsupport::CardPlan summoner = abilityCard(kSummoner, 400001, 4, 1, {6, 0, 0, 6, 1, 1, 1, 1});
    // The order matters: 60 and 62 share kind 1, so with 5 mana the search passes over 60 (cost
    // 30) and pays for 62 (cost 2).
    summoner.abilities = {60, 61, 62};
    t.cards.push_back(summoner);
    testsupport::CardPlan immune = abilityCard(kImmune, 100004, 1, 1, {8, 0, 0, 8, 1, 1, 1, 1});
    immune.skills = {4, 0, 0, 0};
    t.cards.push_back(immune);
    t.cards.push_back(abilityCard(kMage, 200002, 2, 4, {4, 0, 6, 9, 2, 1, 1, 2}));
    testsupport::AbilityPlan a60 = abilityPlan(290, 5, 0, 0x1, 0);
    a60.key = 60, a60.kind = 1, a60.cost = 30, a60.name = "Costly summon";
    testsupport::AbilityPlan a61 = abilityPlan(288, 1, 0, 0x2, 0);
    a61.key = 61, a61.kind = 2, a61.cost = 1, a61.name = "Last word";
    testsupport::AbilityPlan a62 = abilityPlan(290, 3, 0, 0x1, 0);
    a62.key = 62, a62.kind = 1, a62.cost = 2, a62.name = "Cheap summon";
    t.abilities = {a60, a61, a62};
    return t;
}

testsupport::AbilityPlan abilityPlan(std::uint32_t type, std::int32_t p1, std::int32_t p2, std::uint32_t flags,
                                     std::uint32_t index)
{
    testsupport::AbilityPlan a;
    a.key = 1;
    a.kind = 1;
    a.type = type;
    // The cast keeps the bits of a negative parameter, so -1 is stored as 0xFFFFFFFF.
    a.args = {static_cast<std::uint32_t>(p1), static_cast<std::uint32_t>(p2), 0};
    a.targetFlags = flags;
    a.targetIndex = index;
    return a;
}

void AbilityTest::SetUp()
{
    BattleTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so without this check
    // the battle would start on a half-built fixture.
    if (HasFatalFailure())
        return;
    startBattle();
    ASSERT_GE(VxPad_Init(2), 0);
}

void AbilityTest::TearDown()
{
    // The mouse state outlives the test, so a press left in it would carry over to the next one.
    mouseStateGet() = MouseState{};
    VxPad_Term();
    BattleTest::TearDown();
}

void AbilityTest::setChoice(int code, int position)
{
    VxPadState* pad = VxPad_Get(0);
    BattleScreenData* screen = batGetScreenData();
    if (pad == nullptr || screen == nullptr)
        return;
    switch (code) {
    case kHandChooseCard:
    case kHandChooseCancel:
        screen->handList.selected = static_cast<std::int16_t>(position);
        pad->triggered = code == kHandChooseCard ? vxPadDecideMask : vxPadCancelMask;
        break;
    case kDiscardChooseCard:
    case kDiscardChooseCancel:
        sysSelectBoxSelect(&screen->discardViewer.grid, position);
        // Uses the selection set just above, with whole-number division: selection 7 in 5 columns
        // is row 1, so a cell height of 40 gives a scroll of -40. The columns check also prevents
        // a division by zero.
        if (SysSelectBox& grid = screen->discardViewer.grid; grid.columns > 0) // scrolled to its row
            grid.scroll = grid.drawnScroll = -static_cast<float>(grid.selection / grid.columns * grid.cellHeight);
        pad->triggered = code == kDiscardChooseCard ? vxPadDecideMask : vxPadCancelMask;
        break;
    case kHandChooseOk:
    case kDiscardChooseOk:
        if (screen->okButton.window != nullptr) {
            WndRect r;
            wndGetContentRect(screen->okButton.window, &r);
            pressAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        }
        break;
    default: break;
    }
}

void AbilityTest::clearChoice()
{
    if (VxPadState* pad = VxPad_Get(0))
        pad->triggered = 0;
    release();
}

const std::uint8_t* AbilityTest::setAbilities(const std::vector<testsupport::AbilityPlan>& plans)
{
    const std::vector<std::uint8_t> file = testsupport::abilityTable(plans);
    // The local vector is gone on return, so the table gets a heap copy.
    if (!dbInstallTableImage(kDbAbilityRoot, dbtest::heapCopy(file), file.size()))
        return nullptr;
    return plans.empty() ? nullptr : dbFindAbilityRoot(plans[0].key);
}

AbilityWork* AbilityTest::begin(const std::uint8_t* ability, int side, int c, int r, std::int32_t trigger,
                                BattleUnit* source)
{
    AbilityWork* work = batGetAbilityWork();
    // Clearing comes first because it resets the step and the ability and unmarks earlier targets;
    // done later it would wipe the values set below.
    batAbilityClear(work);
    work->side = side;
    work->trigger = trigger;
    work->source = source;
    work->ability = ability;
    work->column = static_cast<std::int16_t>(c);
    work->row = static_cast<std::int16_t>(r);
    return work;
}

AbilityWork* AbilityTest::prepare(const std::uint8_t* ability, int side, int c, int r, std::int32_t trigger,
                                  BattleUnit* source)
{
    AbilityWork* work = begin(ability, side, c, r, trigger, source);
    work->type = batAbilityWorkParams(work, &work->params[0], &work->params[1], &work->params[2]);
    // Other types skip the count, so their target fields stay as the clear left them.
    if (work->type >= 0 && work->type < kAbilityUnitTypes)
        batAbilityCountTargets(work);
    return work;
}

void AbilityTest::fillField(std::uint32_t row)
{
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 3; ++r)
            ASSERT_NE(c < 4 ? placeUnit(0, row, c, r) : placeUnit(1, row, 6 - c, r), nullptr) << c << "," << r;
}

std::vector<std::array<std::int64_t, 3>> AbilityTest::popupList() const
{
    std::vector<std::array<std::int64_t, 3>> out;
    const BattlePopupPool* pool = batGetPopupPool();
    // The head and tail are list ends without a popup of their own, so neither is copied.
    for (const BattlePopup* p = pool->head.next; p != nullptr && p != &pool->tail; p = p->next)
        out.push_back({p->kind, p->value, p->delay});
    return out;
}

std::string AbilityTest::idsOf(const BattleCardList* list)
{
    std::string out;
    for (int i = 0; i < list->count; ++i)
        out += (i != 0 ? " " : "") + std::to_string(list->cards[i].id);
    return out;
}

} // namespace battletest
