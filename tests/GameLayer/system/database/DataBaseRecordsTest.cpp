// Table records: card fields and value, card parameters, pack draws, rule
// texts, museum and item lookups.
#include "DataBaseFixture.h"

#include <string>

#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseWorld.h"
#include "SystemLayer/core/math/MgsRandom.h"

using namespace testsupport;
using dbtest::DataBaseTest;

namespace {
// Null text becomes a marker, so a missing string fails a comparison instead of crashing the test.
std::string recordText(const char* s) { return s != nullptr ? s : "<null>"; }
} // namespace

TEST_F(DataBaseTest, CardFieldsAndTheSaleValue)
{
    Tables t;
    t.cards = {{},
               {.key = 1, .id = 100001, .name = "Ember", .sortName = "EMBER", .race = 1, .level = 2, .rarity = 1,
                .aura = 3, .type = 1, .param = {10, 0, 20, 30, 4, 5, 6, 7}, .skills = {1, 2, 3, 4},
                .abilities = {7, 8, 9}, .bonusKind = 3, .flags = 0x08},
               {.key = 2, .id = 100002, .rarity = 16, .type = 3, .abilities = {7}, .bonusKind = 1},
               {.key = 3, .id = 100003, .rarity = 17}};
    // Words 4 to 7 of the ability row are its four arguments and word 8 its target flags. The card
    // also names abilities 8 and 9, which have no row here.
    t.wordTables[kDbAbilityRoot] = {100, {{0}, {7, 0, 0, 0, 21, 22, 23, 24, 0x401, 5}}};
    install(t);
    const std::uint8_t* card = dbGetCardRootById(100001);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(recordText(dbGetCardRootName(card)), "Ember");
    EXPECT_EQ(recordText(dbGetCardRootSortName(card)), "EMBER");
    EXPECT_EQ(dbGetCardRootRace(card), 1);
    EXPECT_EQ(dbGetCardRootLevel(card), 2);
    EXPECT_EQ(dbGetCardRootAura(card), 3);
    EXPECT_EQ(dbGetCardRootAtk(card), 10);
    EXPECT_EQ(dbGetCardRootInt(card), 20);
    EXPECT_EQ(dbGetCardRootHp(card), 30);
    EXPECT_EQ(dbGetCardRootRange(card), 4);
    EXPECT_EQ(dbGetCardRootMana(card), 7);
    EXPECT_EQ(dbGetCardRootSkillId(card, 3), 4u);
    // A slot past the four skills answers 0 rather than reading into the next field.
    EXPECT_EQ(dbGetCardRootSkillId(card, 4), 0u);
    // The slot searches return the position within the card, so skill 3 in {1, 2, 3, 4} is slot 2.
    // A value the card lacks gives -1.
    EXPECT_EQ(dbFindCardSkillSlot(card, 3), 2);
    EXPECT_EQ(dbFindCardAbilitySlot(card, 9), 2);
    EXPECT_EQ(dbFindCardAbilitySlot(card, 10), -1);
    // The first card's flags are 0x08, which bars it from sale; the second leaves its flags at the
    // default.
    EXPECT_FALSE(dbCardIsSellable(card));
    EXPECT_TRUE(dbCardIsSellable(dbGetCardRootById(100002)));

    const std::uint8_t* ability = dbGetCardAbility(card, 0);
    std::uint32_t a1 = 0, a3 = 0;
    // The first argument is the return value and the other three go out through pointers. A null
    // pointer skips an argument the caller does not want.
    EXPECT_EQ(dbGetAbilityRecordArgs(ability, &a1, nullptr, &a3), 21u);
    EXPECT_EQ(a1, 22u);
    EXPECT_EQ(a3, 24u);
    EXPECT_EQ(dbGetAbilityTargetFlags(ability), 0x401u);
    EXPECT_EQ(dbGetCardAbility(card, 1), nullptr) << "ability 8 has no record";
    // Slot 3 lies beyond the card's three abilities, so this null comes from the range and not
    // from a missing record as on the line before.
    EXPECT_EQ(dbGetCardAbility(card, 3), nullptr);

    // The division by 20 drops the remainder: 15450 / 20 is 772.5 and gives 772, and 310 / 20 is
    // 15.5 and gives 15.
    struct Case {
        std::uint32_t id;
        std::int32_t value;
    };
    // Rarity 1, bonus 3, type 1, three abilities, four skills: (12500+500+150+1500+800)/20.
    // Rarity 16, bonus 1, type 3, one ability: (10+50+50+200)/20. Rarity 17 is worth nothing.
    for (Case c : {Case{100001, 772}, Case{100002, 15}, Case{100003, 0}})
        EXPECT_EQ(dbCardValue(dbGetCardRootById(c.id)), c.value) << c.id;
    EXPECT_EQ(dbCardValue(nullptr), 0);
}

TEST_F(DataBaseTest, TransformFieldsAbilityTextsAndCardTexts)
{
    Tables t;
    // The card holds indexes into the text and voice tables, not the texts themselves, so reading
    // a description takes a second lookup.
    t.cards = {{}, {.key = 1, .id = 100001, .transformTarget = 100002, .bonusValues = {0, 0, 4, 0, 9},
                    .transformCost = 300, .voiceIndex = 1, .textIndex = 1}};
    t.abilities = {{.key = 0},
                   {.key = 7, .name = "Blaze", .kind = 2, .cost = 3, .type = 21, .targetFlags = 0x400,
                    .targetIndex = 18, .text = "Burns a row"}};
    t.cardTexts = {{}, {.key = 1, .description = "A spark", .illustrator = "Ink"}};
    t.cardVoices = {{}, {.key = 1, .voice = 12, .actor = "Voice"}};
    install(t);
    const std::uint8_t* card = dbGetCardRootData(1);
    EXPECT_EQ(dbGetCardRootTransformTarget(card), 100002u);
    EXPECT_EQ(dbGetCardRootTransformCost(card), 300u);
    EXPECT_EQ(dbGetCardRootFiveValue(card, 4), 9u);
    // The sum covers all five values: 0 + 0 + 4 + 0 + 9 is 13.
    EXPECT_EQ(dbSumFiveValues(card), 13u);
    // Abilities are found by key, not by position: key 7 is the second record.
    const std::uint8_t* ability = dbFindAbilityRoot(7);
    EXPECT_EQ(recordText(dbGetAbilityName(ability)), "Blaze");
    EXPECT_EQ(dbGetAbilityKind(ability), 2u);
    EXPECT_EQ(dbGetAbilityCost(ability), 3u);
    EXPECT_EQ(recordText(dbGetAbilityText(ability)), "Burns a row");
    EXPECT_EQ(dbGetAbilityTargetIndex(ability), 18u);
    // Record 0 is found by its key, so the null comes from its missing name and not from a failed
    // lookup. Code that prints names must allow for it.
    EXPECT_EQ(dbGetAbilityName(dbFindAbilityRoot(0)), nullptr) << "no name";
    const std::uint8_t* text = dbGetCardTextData(dbGetCardRootTextIndex(card));
    EXPECT_EQ(recordText(dbGetCardTextDescription(text)), "A spark");
    EXPECT_EQ(recordText(dbGetCardTextIllustrator(text)), "Ink");
    EXPECT_EQ(recordText(dbGetCardVoiceActor(dbGetCardVoiceData(1))), "Voice");
    EXPECT_EQ(dbGetCardVoiceActor(nullptr), nullptr);
}

// The parameter functions work on a plain struct, so no fixture or database core is needed.
TEST(CardParam, SettersAndAddersClampToEachByte)
{
    CardParam p{};
    cardParamSetAtk(&p, 50);
    // The sum is worked out before clamping: 50 - 200 is -150, which is raised to the lower bound
    // of 1. Attack and range stop at 1, while intelligence may reach 0, as the checks below show.
    cardParamAddAtk(&p, -200);
    EXPECT_EQ(p.atk, 1);
    cardParamSetMana(&p, 25);
    EXPECT_EQ(p.mana, 20);
    cardParamSetByte5(&p, 6);
    // 6 + 3 is 9 and is held at the upper bound of 7.
    cardParamAddByte5(&p, 3);
    EXPECT_EQ(p.byte5, 7);
    cardParamAddHp(&p, 150);
    EXPECT_EQ(p.hp, 99);
    cardParamSetInt(&p, -1);
    EXPECT_EQ(p.intel, 0);
    cardParamSetRange(&p, 0);
    EXPECT_EQ(p.range, 1);
    // Storing the raw sum in a byte would leave 0xFF, so the clamp has to come before the value is
    // narrowed.
    cardParamAddByte6(&p, INT32_MAX);
    EXPECT_EQ(p.byte6, 7);
    EXPECT_TRUE(cardParamHasByte5(&p));
    cardParamClear(&p);
    // Byte5 was 7 before the clear, so this shows that the call really emptied it.
    EXPECT_FALSE(cardParamHasByte5(&p));
}

TEST_F(DataBaseTest, PackDrawsFollowTheRatesOfCardsThatExist)
{
    Tables t;
    // Card 999999, which pack 2 offers, is left out of this table on purpose.
    t.cards = {{}, {.key = 1, .id = 100012}, {.key = 2, .id = 100015}, {.key = 3, .id = 100020}};
    t.packs = {{},
               // Card 0 and a rate of 0 never win.
               {.id = 1, .draws = 3, .seriesNumber = 4, .pairs = {{0, 50}, {100012, 0}, {100015, 30}}},
               {.id = 2, .draws = 1, .seriesNumber = 4, .pairs = {{100012, 10}, {999999, 90}, {100020, 30}}},
               {.id = 3, .draws = 1, .seriesNumber = 6, .pairs = {{100012, 0}}},
               {.id = 4, .draws = 2, .seriesNumber = 7, .kind1 = {100015}, .kind2 = {100015, 100020}}};
    install(t);
    const std::uint8_t* first = dbGetCardPacRootData(1);
    mgsRandTestSeed(1);
    // Whatever the generator gives, just one pair of this pack can win. The loop runs over the
    // three valid draw numbers 0 to 2.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(dbGetCardPacRootCardID(first, i % 3), 100015u);
    EXPECT_EQ(dbGetCardPacRootCardID(first, 3), 0u) << "n equal to the draw count";

    // Pack 2: the unknown card is left out, so draws 0..9 give 100012 and 10..39 give 100020.
    const std::uint8_t* second = dbGetCardPacRootData(2);
    struct Draw {
        int raw; // the generator's value; the draw is raw mod 40
        std::uint32_t card;
    };
    for (Draw d : {Draw{0, 100012}, Draw{9, 100012}, Draw{10, 100020}, Draw{39, 100020}, Draw{49, 100012}}) {
        // One queued value replaces the generator's next result, which makes the draw exact. Raw
        // 49 shows the wrap: 49 mod 40 is 9, still inside the first card's range of 10.
        mgsRandTestQueue(&d.raw, 1);
        EXPECT_EQ(dbGetCardPacRootCardID(second, 0), d.card) << d.raw;
    }
    // The generator is put back so that the queued values do not carry over into later draws.
    mgsRandTestReset();
    // With no rate left there is no total to draw from, so the answer is card 0, meaning none.
    EXPECT_EQ(dbGetCardPacRootCardID(dbGetCardPacRootData(3), 0), 0u) << "rates summing to 0";

    const std::uint8_t* fourth = dbGetCardPacRootData(4);
    // Card 100015 is in both kind lists and gets 2, while a card in neither gets 0.
    EXPECT_EQ(dbGetPackCardKind(fourth, dbGetCardRootById(100015)), 2) << "the second list wins";
    EXPECT_EQ(dbGetPackCardKind(fourth, dbGetCardRootById(100012)), 0);
    // Packs 1 and 2 share series 4, which counts once.
    EXPECT_EQ(dbCountPackSeries(), 3) << "series 4, 6, 7 among records 1..4";
}

TEST_F(DataBaseTest, RuleTextsJoinTheEnabledItemsPieces)
{
    Tables t;
    t.worlds = {{}, {.id = 1, .name = "Sunfield"}};
    // Each item contributes a piece when it is enabled and the rule has a value for its kind.
    // "Hidden" has the same kind as "Life" but flags of 0, so only "Life" may appear.
    t.ruleItems = {{.name = "Field", .kind = 1},
                   {.name = "Time", .kind = 2},
                   {.flags = 0, .name = "Hidden", .kind = 3},
                   {.name = "Life", .kind = 3},
                   {.name = "Cap", .kind = 7},
                   {.name = "Swap", .kind = 9},
                   {.name = "Fog", .kind = 13}};
    // These battle texts are the building blocks of the output: 224 is the seconds suffix, 225 the
    // text for off, 226 the points suffix, and 227 and 228 are the two switch states.
    t.strings[kDbStrBattle] = {{224, "s"}, {225, " off"}, {226, " pts"}, {227, "On"}, {228, "Off"}};
    install(t);
    BattleRule rule{};
    // Values are set by rule kind, not by item index, and the text later matches them to items
    // through the same kind.
    dbSetRuleValue(&rule, 2, 90);
    dbSetRuleValue(&rule, 3, 4);
    dbSetRuleValue(&rule, 7, -2); // cleared again
    dbSetRuleValue(&rule, 9, 1);
    dbSetRuleValue(&rule, 13, 1); // bit 4: the kind-13 piece
    // 0x19 is bits 0, 3 and 4.
    EXPECT_EQ(rule.flags, 0x19u);
    char out[256];
    ASSERT_TRUE(dbRuleText(out, 1, &rule, sizeof(out)));
    // The pieces follow the order of the items table and are joined by "#n". "Cap" is missing
    // because a negative value cleared its kind, and the world's name comes from the world table
    // through the second argument.
    EXPECT_STREQ(out, "Field Sunfield#nTime 90s#nLife 4#nSwap #nFog");
    dbSetRuleValue(&rule, 2, 0);
    ASSERT_TRUE(dbRuleText(out, 0, &rule, sizeof(out)));
    EXPECT_STREQ(out, "Time off#nLife 4#nSwap #nFog") << "no world, no time limit";
    // Eight bytes keep seven characters and the terminator, so the text is cut but still ends
    // properly. The return value is not checked here.
    char small[8];
    dbRuleText(small, 0, &rule, sizeof(small));
    EXPECT_STREQ(small, "Time of");

    // The display kind picks the form of the value: 3 is seconds, with 0 shown as off, 4 is
    // points, 5 is a switch and 0 is the bare number. The bracket repeats the item's own name with
    // the factor.
    struct Bonus {
        std::uint32_t display;
        std::int32_t value;
        const char* expected;
    };
    for (Bonus b : {Bonus{3, 5, "Bonus5s (Bonus+0.25)"}, Bonus{3, 0, "Bonus off (Bonus+0.25)"},
                    Bonus{4, 5, "Bonus 5 pts (Bonus+0.25)"}, Bonus{5, 1, "Bonus On (Bonus+0.25)"},
                    Bonus{5, 0, "Bonus Off (Bonus+0.25)"}, Bonus{0, 7, "Bonus 7 (Bonus+0.25)"}}) {
        // Every case installs a fresh set with a single item at index 0. The battle texts are
        // passed along because the suffixes are read from them.
        Tables item;
        item.ruleItems = {{.name = "Bonus", .displayKind = b.display}};
        item.strings = t.strings;
        install(item);
        ASSERT_TRUE(dbRuleBonusText(dbGetRuleItemData(0), b.value, 0.25f, out, sizeof(out)));
        EXPECT_STREQ(out, b.expected);
    }
}

TEST_F(DataBaseTest, MuseumNumbersItemsAndSmallTables)
{
    Tables t;
    // The search goes by number and returns the index: 501 is record 1, and an absent number gives
    // -1.
    t.museumCg = {{.key = 1, .number = 500}, {.key = 2, .number = 501, .name = "Dawn"}};
    t.items = {{}, {.id = 38, .name = "Stone", .flags = 0, .price = 95, .kind = 4, .args = {0, 7}, .help = "Helps"},
               {.id = 39, .flags = 1, .price = 95, .kind = 4, .args = {1, 7}}};
    // The one ability has key 7, the second argument of both items below, so only their first
    // argument decides whether an ability is found.
    t.wordTables[kDbAbilityRoot] = {100, {{7}}};
    t.wordTables[kDbVersionData] = {4, {{123}}};
    t.wordTables[kDbSoundTest] = {12, {{1, 6}}};
    install(t);
    EXPECT_EQ(dbFindMuseumCgIndex(501), 1);
    EXPECT_EQ(dbFindMuseumCgIndex(502), -1);
    EXPECT_EQ(recordText(dbGetMuseumCgName(1)), "Dawn");
    EXPECT_EQ(dbGetVersionNumber(), 123u);

    const std::uint8_t* stone = dbGetItemRootById(38);
    // The sale value is a tenth of the price with the remainder dropped, so 95 gives 9. Item 39
    // has the same price, but its flags of 1 suppress the value.
    EXPECT_EQ(dbGetItemSaleValue(stone), 9u);
    EXPECT_EQ(dbGetItemSaleValue(dbGetItemRootById(39)), 0u) << "no sale value";
    EXPECT_NE(dbGetItemAbility(stone), nullptr);
    EXPECT_EQ(dbGetItemAbility(dbGetItemRootById(39)), nullptr) << "first argument not 0";
    EXPECT_EQ(recordText(dbGetItemRootHelp(stone)), "Helps");
    EXPECT_EQ(dbGetItemRootById(40), nullptr);

    EXPECT_FALSE(dbGetSoundTestUnlocked(dbGetSoundTestData(0)));
    // The sound's second word is 6, the number of the system flag that unlocks it, so the same
    // record changes its answer once that flag is on.
    dbSetSystemFlagOn(6);
    EXPECT_TRUE(dbGetSoundTestUnlocked(dbGetSoundTestData(0)));

    EXPECT_EQ(recordText(dbNameOrDefault("")), "<null>") << "battle text 221 is not loaded";
    // At most 18 characters are copied, and the terminator makes 19, which fits this buffer of 20.
    char name[20];
    dbCopyName18(name, "a name of twenty-four");
    EXPECT_EQ(std::string(name), "a name of twenty-f");
}

TEST_F(DataBaseTest, CgAndMovieFlagsByNumberSetOnlyIndices1To31)
{
    // The 33 pictures numbered 1000 to 1032 provide both forbidden edges, indexes 0 and 32, around
    // the usable range.
    Tables t;
    for (std::uint32_t i = 0; i < 33; ++i)
        t.museumCg.push_back({.key = i, .number = 1000 + i});
    t.museumMovie = {{.number = 7}, {.number = 8}};
    install(t);
    EXPECT_FALSE(dbSetCgFlagOnById(1000)) << "record 0";
    EXPECT_FALSE(dbSetCgFlagOnById(1032)) << "record 32";
    EXPECT_FALSE(dbSetCgFlagOnById(5)) << "absent";
    // All three refused calls must leave the flag word as it was; the fixture's fresh core starts
    // it at 0.
    EXPECT_EQ(dbGetSaveDataSystem()->cgFlags, 0u);
    // Number 1031 is index 31, the highest bit of a 32-bit word.
    EXPECT_TRUE(dbSetCgFlagOnById(1031));
    EXPECT_TRUE(dbGetCgFlag(31));
    EXPECT_TRUE(dbSetMovieFlagOnById(8));
    // Number 8 is movie index 1, so the bit set is 1 << 1, which is 0x2.
    EXPECT_EQ(dbGetSaveDataSystem()->movieFlags, 0x2u);
}
