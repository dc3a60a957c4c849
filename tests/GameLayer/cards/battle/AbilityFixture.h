// A running battle for ability tests: the battle fixture's cards and
// opponent plus cards that carry abilities, ability records a test installs
// in place of the table's, and the pad for the choices.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "BattleFixture.h"
#include "GameLayer/cards/battle/BattleHandStrip.h"
#include "GameLayer/cards/battle/BattleAbility.h"

namespace battletest {

// Card rows past the battle fixture's.
enum : std::uint32_t {
    kSummoner = 5, // race 4, aura 4, type 1, mana 1; abilities 60, 61, 62 (see abilityTables)
    kImmune = 6,   // race 1, aura 1, skill 4 (ability immunity)
    kMage = 7,     // race 2, aura 2, type 4, Int 6
    kAbilityCardRows = 8,
};

// battleTables with the rows above and abilities 60 (summon, cost 30), 61
// (destruction, cost 1), 62 (summon, cost 2).
testsupport::Tables abilityTables();

// An ability record's plan: type, parameters, target flags and index.
testsupport::AbilityPlan abilityPlan(std::uint32_t type, std::int32_t p1 = 0, std::int32_t p2 = 0,
                                     std::uint32_t flags = 0x3, std::uint32_t index = 20);

class AbilityTest : public BattleTest {
protected:
    testsupport::Tables tables() const override { return abilityTables(); }
    void SetUp() override;
    void TearDown() override;
    // Installs these records as the whole ability table (pointers to earlier
    // records go with it); the first record.
    const std::uint8_t* setAbilities(const std::vector<testsupport::AbilityPlan>& plans);
    const std::uint8_t* setAbility(const testsupport::AbilityPlan& plan) { return setAbilities({plan}); }
    // The work cleared and given the ability, its side, trigger, source unit and cell.
    AbilityWork* begin(const std::uint8_t* ability, int side, int c, int r, std::int32_t trigger = kAbilitySummon,
                       BattleUnit* source = nullptr);
    // The work of an ability of side at (c, r) as step 2 leaves it: type and
    // parameters copied, targets counted and marked for unit types.
    AbilityWork* prepare(const std::uint8_t* ability, int side, int c, int r, std::int32_t trigger = kAbilitySummon,
                         BattleUnit* source = nullptr);
    // Both fields full: player 0's units on combined columns 0..3, player
    // 1's on its own columns 0..2, all from card row.
    void fillField(std::uint32_t row = kFire1);
    // The popups in the pool's order as (kind, value, delay).
    std::vector<std::array<std::int64_t, 3>> popupList() const;
    // A player's card list as its card ids, "a b c".
    static std::string idsOf(const BattleCardList* list);
    // Runs poll once with the player's answer to a card choice on the pad
    // and the pointer: a card code (hand 14, discard 2) decides on the card
    // at position, a cancel code (15, 3) cancels there, an OK code (16, 5)
    // clicks the OK button. The input is gone again afterwards.
    template <typename F> static auto withChoice(int code, int position, F poll)
    {
        setChoice(code, position);
        auto result = poll();
        clearChoice();
        return result;
    }
    static void setChoice(int code, int position);
    static void clearChoice();
};

} // namespace battletest
