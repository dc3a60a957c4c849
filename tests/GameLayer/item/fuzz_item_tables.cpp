// Feeds arbitrary sub-files to the item, group, growth and town-event
// handlers (and the skill table the learning index reads), then runs the lookups, the record rules, a box, the weighted
// draws, training steps, the learning chains and the event picker over
// whatever was taken.
//
// Input: a sequence of chunks, each u8 sub-file number, u16 length (little-
// endian), then that many bytes (cut short at the end of the input).
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Growth.h"
#include "GameLayer/chr/TownEvent.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemGroupTables.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemProgress.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/math/MgsRandom.h"

namespace {

// The skill table points into its block, which must outlive it.
std::vector<std::uint8_t>& skillBlock()
{
    // Being static, the block lasts to the end of the process, so the table's pointers into it
    // stay good after feed returns.
    static std::vector<std::uint8_t> block;
    return block;
}

// Hands one chunk to the loader for its sub-file number. Other numbers are ignored, and so is
// whatever a loader reports, since the exercises must cope with refused tables as well as loaded
// ones.
void feed(int subFile, const std::uint8_t* data, std::int32_t length)
{
    switch (subFile) {
    case 20:
        // The chunk is freed at the end of its loop turn, hence the copy. The assign may move the
        // storage and leave the table pointing at old memory, so Load must follow at once.
        skillBlock().assign(data, data + length);
        skillTable().Load(skillBlock().data(), skillBlock().size());
        break;
    case 0: itemLoadDefinitions(data, length); break;
    case 1: itemLoadAbilities(data, length); break;
    case 2: itemLoadAbilitySkills(data, length); break;
    case 7: groupLoadTreasureTable(data, length); break;
    case 8: groupLoadItemGroups(data, length); break;
    case 9: groupLoadEnemyLists(data, length); break;
    case 14: growthLoadMenus(data, length); break;
    case 15: growthLoadRows(data, length); break;
    case 27: growthLoadLearnA(data, length); break;
    case 33: itemLoadPresents(data, length); break;
    case 34: townEventLoad(data, length); break;
    case 40: growthLoadLearnB(data, length); break;
    default: break;
    }
}

void exerciseItems(const std::uint8_t* data, std::size_t size)
{
    volatile std::uint32_t sink = 0;
    ItemRecord records[8];
    // Eight places for as many as 64 adds, so the box can be asked to take more than it holds.
    std::uint16_t counts[8];
    ItemBox box;
    box.Init(records, 8, counts);
    int definitions = itemGetDefinitionCount();
    // Goes two ids past the definition count to look up items that have no definition; with an
    // empty table ids 0 and 1 are still tried.
    for (int id = 0; id < definitions + 2 && id < 64; ++id) {
        ItemRecord item;
        item.Create(static_cast<std::uint16_t>(id), true);
        for (std::size_t i = 0; i < 8 && i < size; ++i) {
            // Gives ability numbers from 0 to 1099: a byte of 200 makes 1400, which comes down to
            // 300. The slot beside it runs from 0 to 9.
            std::uint16_t ability = static_cast<std::uint16_t>(data[i] * 7 % 1100);
            item.SetAbility(data[i] % 10, ability);
        }
        // Runs from -9 to 9, so negative slot counts come up too: a size of 0 gives -9 and a size
        // of 18 gives 9.
        item.extraSlots = static_cast<std::int16_t>(size % 19) - 9;
        // The cast wraps, which brings in negative levels: id 3 gives 111, id 4 gives 148 and so
        // -108.
        item.level = static_cast<std::int8_t>(id * 37);
        item.PackAbilities();
        char name[80];
        item.FormatName(name, sizeof name);
        sink = sink + name[0] + item.GetPrice() + item.GetPrice2() + item.GetAtk() + item.GetInt() + item.GetDef() +
               item.GetRes() + item.GetSpd() + item.GetCap() + static_cast<std::uint32_t>(item.FindFreeSlot(id % 9));
        item.SetDamaged(true);
        item.Unequip(id & 1);
        box.Add(item, true, 1 + id % 3);
        sink = sink + item.Equals(records[0]) + itemAbilitySkill(static_cast<std::uint16_t>(id)).skill +
               itemPresentValue(static_cast<std::uint16_t>(id), id % 11) +
               static_cast<std::uint32_t>(itemPresentLong(static_cast<std::uint16_t>(id), id % 5));
    }
    box.Sort();
    box.LoseItems(size & 1, true);
    box.Compact();
}

// The sinks only keep the calls from being dropped: they add in unsigned
// arithmetic (any value wraps), and a chance counts by its bits (a table's
// float need not fit any integer).
void exerciseGroups()
{
    volatile std::uint64_t sink = 0;
    for (int row = -1; row <= 200; row += 7)
        for (int slot = -1; slot <= 9; ++slot)
            sink = sink + groupGetTreasureItem(row, slot) + std::bit_cast<std::uint32_t>(groupGetTreasureChance(row, slot)) +
                   groupGetChestKind(row) + groupGetChestValue(row);
    // A fixed seed makes the draws depend on the loaded tables alone, so that an input repeats
    // exactly.
    mgsRandTestSeed(1);
    for (int group = -1; group <= 150; ++group) {
        std::int32_t money = 0;
        sink = sink + groupChooseItem(group, &money) + money + groupGetPairItem(group, group) +
               groupGetMoneyMin(group) + groupGetMoneyMax(group);
    }
    mgsRandTestReset();
    for (int floor = -1; floor <= 451; floor += 3)
        for (int i = -1; i <= 12; ++i)
            sink = sink + groupGetEnemyCount(floor) + groupGetEnemyId(floor, i);
}

void exerciseGrowth(const std::uint8_t* data, std::size_t size)
{
    volatile std::uint64_t sink = 0;
    // This is the shared player record, so it is emptied first and nothing from the last input
    // stays in it.
    PC_CHR& player = *chrGetPlayer();
    player = PC_CHR{};
    player.SetKind(1);
    player.SetChrId(1 + static_cast<int>(size % 12));
    player.SetCapacity(CHR_SKILL::kMaxEntries);
    player.baseMaxHp = 9990;
    player.baseMaxMp = 50;
    player.atk = player.intel = player.def = player.res = player.spd = player.cap = 990;
    for (int i = 0; i < 6; ++i)
        player.training[i] = 500;
    mgsRandTestSeed(static_cast<std::uint32_t>(size));
    // The snapshot is handed the player, so it has to come after the fields above are filled and
    // before the training steps.
    growthSnapshot(chrGetPlayer(), true, true);
    for (std::size_t i = 0; i < size && i < 64; ++i) {
        // One byte picks both the kind, 0 to 8, and the direction by its top bit: 0x85 is 133,
        // which untrains kind 7, while 5 trains kind 5.
        int kind = data[i] % 9;
        if (data[i] & 0x80)
            growthUntrain(kind);
        else
            growthTrain(kind);
        sink = sink + growthGetValue(kind, i & 1) + growthCanTrain(kind, data[i], true);
    }
    for (int row = -1; row < 40; ++row) {
        sink = sink + growthLearnStatus(row) + growthPrereqQueued(row);
        // Row 21 is learned and unlearned in the same turn, while row 7 is unlearned without a
        // learn call for it. Row -1 gets only the two queries, as its remainders are -1.
        if (row % 3 == 0)
            growthLearn(row);
        if (row % 7 == 0)
            growthUnlearn(row);
    }
    for (int category = 0; category < 256; category += 5)
        for (int i = 0; i < growthKeyCount(category) && i < 8; ++i)
            sink = sink + growthNextLevel(category, i) + growthNextLevelStatus(category, i) +
                   growthNextLevelAfterFirst(category, i) + growthNextLevelOrLast(category, i) +
                   growthIsKeyComplete(category, i) + growthIsKeyQueued(category, i) +
                   growthCurrentLevel(category, i);
    growthCommitSkills(chrGetPlayer());
    growthCommitParams(chrGetPlayer());
    // For menu -1 the mask gives 3 but the remainder gives -1, so a negative argument is passed on
    // as well.
    for (int menu = -1; menu < 12; ++menu)
        growthDailyTraining(menu, menu & 3, 1.5f, menu % 4, 10);
    mgsRandTestReset();
}

void exerciseTownEvents(std::size_t size)
{
    mgsRandTestSeed(static_cast<std::uint32_t>(size) + 1);
    // The lists are built here because the event table is loaded by now, and before the first
    // choice is made.
    townEventBuildLists();
    townEventReset();
    townEventSetChance(100);
    for (int turn = 0; turn < 24; ++turn) {
        if (townEventChoose(turn % 5))
            townEventFinish();
        // Queues numbers from -3 up to 204, so the first one is negative.
        townEventQueue(turn * 9 - 3);
        volatile int floor = townEventFloor(84 + turn % 7, turn);
        (void)floor;
    }
    // Called whether or not an event was chosen in the last turn.
    townEventFinish();
    mgsRandTestReset();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Every input starts from empty tables and records.
    progReset();
    itemResetTables();
    growthClearMenus();
    growthClearRows();
    growthClearLearnA();
    growthClearLearnB();
    growthGetState() = GrowthState{};
    // A static byte gives the empty table an address that stays valid, and takes it off the block
    // kept from the input before.
    static const std::uint8_t none = 0;
    skillTable().Load(&none, 0);
    std::size_t at = 0;
    // The position never passes size, as each length is cut to what is left, so the subtraction
    // cannot wrap. One or two bytes left at the end are ignored.
    while (size - at >= 3) {
        int subFile = data[at];
        std::size_t length = static_cast<std::size_t>(data[at + 1] | (data[at + 2] << 8));
        at += 3;
        if (length > size - at)
            length = size - at;
        // A copy of exactly the chunk, so that any read past it is caught.
        std::vector<std::uint8_t> chunk(data + at, data + at + length);
        feed(subFile, chunk.data(), static_cast<std::int32_t>(length));
        at += length;
    }
    // The exercises run only after every chunk is fed, and they use the raw input again to pick
    // their arguments.
    exerciseItems(data, size);
    exerciseGroups();
    exerciseGrowth(data, size);
    exerciseTownEvents(size);
    return 0;
}
