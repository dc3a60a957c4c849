// The town's own content: the shop opens on the first visit (the town's
// set-up event marks it open), greets a new traveller with a purse to spend
// there, sells the valley's herbs and potions, and the town's lists, notices
// and shop have their words.
#include "SampleContent.h"
#include "SampleDungeon.h"

#include "support/EvtWriter.h"
#include "support/ItemTableWriter.h"

namespace sampledata {

void addTown(ArchiveFiles& game, std::map<int, std::vector<std::uint8_t>>& rows, std::map<int, std::string>& texts,
             const std::vector<std::uint8_t>& font)
{
    using namespace testsupport;
    // The town's set-up event, run each time the town shows, opens the shop.
    game[evtPath(0, SampleTown::kSetUpEvent)] =
        EvtWriter().op(kHvStart).op(kHvFlagOn, {SampleTown::kShopOpenFlag}).end().build();
    // The shop's own, run each time it opens: on the first visit the keeper
    // gives a new traveller a purse to spend there.
    game[evtPath(0, SampleTown::kShopEvent)] = EvtWriter()
                                                   .op(kHvStart)
                                                   .op(kHvIfOr, {SampleTown::kPurseFlag})
                                                   .op(kHvElse)
                                                   .op(kHvAddMoney, {SampleTown::kPurse})
                                                   .op(kHvFlagOn, {SampleTown::kPurseFlag})
                                                   .op(kHvEndIf)
                                                   .end()
                                                   .build();
    // What the shop sells from the start.
    rows[10] = shopItemLineupFile({{static_cast<std::uint16_t>(kHerb), 0, 1}, {static_cast<std::uint16_t>(kPotion), 0, 2}});

    const std::map<int, std::string> words = {
        // The shop.
        {79, "Back again? Take your time."},
        {80, "Buy: herbs and potions for the road"},
        {81, "Sell: turn what you found into money"},
        {82, "Leave the shop"},
        {822, "Buy: herbs, potions and companions"},
        {823, "Sell: what you found, or a companion"},
        {83, "Buy %s x%s for %s gold?"},
        {84, "Sell %s x%s for %s gold?"},
        {85, "Take %s along for %s gold?"},
        {86, "Part with %s for %s gold?"},
        {87, "You do not have enough money."},
        {230, "Shopkeeper"},
        {840, "Welcome, traveller. Herbs and potions, fresh today."},
        {577, "How many will you buy?"},
        {578, "How many will you sell?"},
        {814, "Shop: not open yet"},
        {815, "Shop: buy and sell"},
        // The town's lists.
        {481, "Strength: train with the sword"},
        {482, "Mind: study the old spells"},
        {483, "Technique: practise the forms"},
        {484, "Charm: meet the townsfolk"},
        {485, "Sense: read the tracks"},
        {486, "Agility: run the hills"},
        {487, "Rest day: train lightly"},
        {488, "Rest: sleep and get your strength back"},
        {489, "Talk: spend time with your partner"},
        {490, "Work: earn money in the town"},
        {491, "Draw: try your luck with a ticket"},
        {492, "Status: your partner's abilities"},
        {493, "Item box: what the storage holds"},
        {494, "Equipment: choose what to wear"},
        {495, "Companions: who comes along"},
        {496, "Galleries: pictures and films"},
        {497, "Dictionaries: presents and monsters"},
        {498, "Sound test: the music of the valley"},
        {499, "Sound test: opens once the valley is cleared"},
        {500, "Foes: what the valley holds"},
        {501, "Pictures: the scenes you have seen"},
        {502, "Films: the films you have seen"},
        {503, "Presents: what your partner likes"},
        {504, "Monsters: the foes you have met"},
        {512, "A new cycle: the party sets out to face the golem."},
        // The day's notices.
        {772, "You feel well again."},
        {773, "The poison has left you."},
        {774, "You can move freely again."},
        {775, "Your head is clear again."},
        {776, "Your strength is back."},
        {777, "You slept well."},
        {778, "A new day begins."},
    };
    for (const auto& [number, text] : words)
        texts[number] = text;
}

} // namespace sampledata
