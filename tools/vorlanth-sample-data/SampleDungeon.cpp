#include "SampleDungeon.h"
#include "SampleContent.h"

#include "support/ChrTableWriters.h"
#include "support/DataTableWriter.h"
#include "support/FloorTableWriter.h"
#include "support/HudLayouts.h"
#include "support/SystemLayouts.h"
#include "support/ItemTableWriter.h"
#include "support/MapCameraWriter.h"
#include "support/MapChips.h"
#include "support/MapFileWriter.h"
#include "support/PixelCanvas.h"
#include "support/TidWriter.h"

namespace sampledata {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kTreasureRow = 1;
constexpr int kNeighbourRangeRow = 3;
constexpr std::uint16_t kHerbIcon = 1; // item_01.tid
constexpr std::uint16_t kPotionIcon = 2;
constexpr std::uint16_t kEmberStoneIcon = 3;

// Floor 1, drawn (row 0 is the lowest z): the party enters on the left
// facing right; the moss blob waits two cells on, the chest beyond it and
// the stairs at the far end, all in the picture the camera takes at the entry.
Bytes fixedFloor()
{
    testsupport::MapFilePlan plan = testsupport::asciiMap({
        "#########",
        "#.......#",
        "#.......#",
        "#.......#",
        "#########",
    });
    testsupport::MapCellPlan& entry = plan.at(2, 1);
    entry.kind = 1;    // the entry: index 0, facing right
    entry.param[0] = 0;
    entry.param[1] = 1;
    testsupport::MapCellPlan& blob = plan.at(2, 3);
    blob.kind = 3;     // an enemy of the status record
    blob.param[0] = kMossBlob;
    testsupport::MapCellPlan& chest = plan.at(2, 5);
    chest.kind = 5;    // a chest of the treasure row
    chest.param[0] = kTreasureRow;
    testsupport::MapCellPlan& stairs = plan.at(2, 7);
    stairs = testsupport::asciiCell('S');
    stairs.param[1] = 0xFFFF; // down to the next floor
    stairs.param[3] = 1;      // drawn as the first kind of stairs
    return testsupport::mapFile(plan);
}

// Floor 2, a long passage: the party enters on the left facing right; the
// thorn blob waits near the far end and comes for the hero; the stairs at
// the end lead down to the generated floor.
Bytes passageFloor()
{
    testsupport::MapFilePlan plan = testsupport::asciiMap({
        "###########",
        "#.........#",
        "#.........#",
        "#.........#",
        "###########",
    });
    testsupport::MapCellPlan& entry = plan.at(2, 1);
    entry.kind = 1;
    entry.param[0] = 0;
    entry.param[1] = 1;
    testsupport::MapCellPlan& blob = plan.at(2, 6);
    blob.kind = 3;
    blob.param[0] = kThornBlob;
    testsupport::MapCellPlan& stairs = plan.at(2, 9);
    stairs = testsupport::asciiCell('S');
    stairs.param[1] = kDungeonGeneratedFloor;
    stairs.param[3] = 2; // drawn as the second kind of stairs
    return testsupport::mapFile(plan);
}

// Floor 3: the party enters on the left, the stone golem waits two cells on.
Bytes bossFloor()
{
    testsupport::MapFilePlan plan = testsupport::asciiMap({
        "#######",
        "#.....#",
        "#.....#",
        "#.....#",
        "#######",
    });
    testsupport::MapCellPlan& entry = plan.at(2, 1);
    entry.kind = 1;
    entry.param[0] = 0;
    entry.param[1] = 1;
    testsupport::MapCellPlan& golem = plan.at(2, 3);
    golem.kind = 3;
    golem.param[0] = kStoneGolem;
    return testsupport::mapFile(plan);
}

Bytes floors()
{
    std::vector<testsupport::FloorRecordPlan> floors(kDungeonGeneratedFloor + 1);
    testsupport::FloorRecordPlan& fixed = floors[kDungeonFixedFloor];
    fixed.id = kDungeonFixedFloor;
    fixed.name = "Mossy hall";
    fixed.look = 1;
    fixed.modelKind = 1;
    fixed.clearColour[0] = 0.10f;
    fixed.clearColour[1] = 0.16f;
    fixed.clearColour[2] = 0.12f;
    testsupport::FloorRecordPlan& passage = floors[kDungeonPassageFloor];
    passage.id = kDungeonPassageFloor;
    passage.name = "Thorn passage";
    passage.look = 1;
    passage.modelKind = 1;
    passage.clearColour[0] = 0.14f;
    passage.clearColour[1] = 0.10f;
    passage.clearColour[2] = 0.16f;
    testsupport::FloorRecordPlan& generated = floors[kDungeonGeneratedFloor];
    generated.id = kDungeonGeneratedFloor;
    generated.name = "Ember hollow";
    generated.look = 1;
    generated.randomFloor = 1;
    generated.rows = 12;
    generated.columns = 12;
    generated.modelKind = 1;
    generated.enemies = {1, 1};
    generated.boxes = {1, 1};
    generated.dropRows = {kTreasureRow};
    generated.clearColour[0] = 0.18f;
    generated.clearColour[1] = 0.10f;
    generated.clearColour[2] = 0.08f;
    testsupport::FloorRecordPlan& boss = floors[kDungeonBossFloor];
    boss.id = kDungeonBossFloor;
    boss.name = "Golem's den";
    boss.look = 1;
    boss.modelKind = 1;
    boss.clearColour[0] = 0.12f;
    boss.clearColour[1] = 0.12f;
    boss.clearColour[2] = 0.16f;
    return testsupport::floorTableFile(floors);
}

Bytes enemies()
{
    std::vector<testsupport::StatusRecordFields> status(kThornBlob + 1);
    testsupport::StatusRecordFields& blob = status[kMossBlob];
    blob.name = "Moss blob";
    blob.model = kMossBlobModel;
    blob.scale = 1;
    blob.shadow = 1;
    blob.hpLow = 50000; // two of the hero's blows
    blob.stats = {1, 1, 1, 1, 1, 1};
    blob.rareItem = kHerb;
    blob.dropRate = 101; // always
    blob.dropAllowed = 1;
    blob.statGains = {3, 1, 2, 1, 2, 1}; // what striking it down teaches, shown by the trip's result
    testsupport::StatusRecordFields& bat = status[kEmberBat];
    bat.name = "Ember bat";
    bat.model = kEmberBatModel;
    bat.scale = 1;
    bat.shadow = 1;
    bat.hpLow = 50000;
    bat.stats = {1, 1, 1, 1, 1, 1};
    testsupport::StatusRecordFields& golem = status[kStoneGolem];
    golem.name = "Stone golem";
    golem.model = kStoneGolemModel;
    golem.scale = 1;
    golem.shadow = 1;
    golem.hpLow = 999999;
    golem.stats = {999, 1, 999, 999, 10, 1};
    // It seeks the player out and strikes a neighbour cell (range table 1, row 3).
    golem.turnValue = 10;
    golem.reach = 8;
    golem.moveAiWord = 3;
    golem.moveAiEngaged = 3;
    golem.rangeTable = 1;
    golem.recordSkillId = kNeighbourRangeRow;
    // Two of the hero's blows leave it standing; the third fells it. Its
    // hide turns a blow from beside it aside now and then, and it seeks the
    // hero out and strikes back: 18 less the hero's DEF of 8, when its blow
    // lands.
    testsupport::StatusRecordFields& thorn = status[kThornBlob];
    thorn.name = "Thorn blob";
    thorn.model = kThornBlobModel;
    thorn.scale = 1;
    thorn.shadow = 1;
    thorn.hpLow = 80000;
    thorn.stats = {18, 1, 1, 1, 1, 1};
    thorn.skills[0] = kThornHide;
    thorn.turnValue = 10;
    thorn.reach = 8;
    thorn.moveAiWord = 3;
    thorn.moveAiEngaged = 3;
    thorn.rangeTable = 1;
    thorn.recordSkillId = kNeighbourRangeRow;
    thorn.rareItem = kEmberStone;
    thorn.dropRate = 101; // always
    thorn.dropAllowed = 1;
    thorn.statGains = {2, 0, 1, 0, 1, 1};
    return testsupport::statusTable(status);
}

// The party's characters (ids 0 to 11) start alike: enough hit points for
// the trip, a blow that fells the sample's enemies, and Mend.
Bytes party()
{
    testsupport::PlayerRecordFields record;
    record.skills[0] = kMend;
    record.hp = 120;
    record.mp = 40;
    record.atk = 12;
    record.def = 8;
    record.intel = 8;
    record.res = 8;
    record.spd = 10;
    record.cap = 10;
    return testsupport::playerRecords(std::vector<testsupport::PlayerRecordFields>(12, record));
}

// The skill table: Mend, the hero's healing (a skill of the recovery list
// that needs no target and heals its user by a fixed amount), and the thorn
// blob's hide (the ability that lowers the hit chance of a blow from a
// neighbour cell by its value in percent).
Bytes skills()
{
    std::vector<testsupport::SkillRecordFields> skills(kThornHide + 1);
    testsupport::SkillRecordFields& mend = skills[kMend];
    mend.name = "Mend";
    mend.level = 1;
    mend.kind = 1;
    mend.subKind = 2; // the recovery list
    mend.menu = 2;
    mend.side = 4;    // its user
    mend.costWord = kMendCost;
    mend.icon = 2; // the cockpit's second skill icon, a green cross
    mend.aimRow168 = 4; // no target to aim at
    mend.effectKind = 3; // a fixed amount of hit points
    mend.values[0] = kMendAmount;
    testsupport::SkillRecordFields& hide = skills[kThornHide];
    hide.name = "Thorny hide";
    hide.kind = 3;
    hide.abilityKey = 35;
    hide.values[0] = 30;
    return testsupport::skillRecords(skills);
}

Bytes items()
{
    std::vector<testsupport::ItemDefinitionFields> items(kCopperRing + 1);
    items[kHerb].name = "Herb";
    items[kHerb].kind = 5;
    items[kHerb].model = kHerbIcon;
    items[kHerb].text = "A bitter leaf that mends small wounds.";
    items[kHerb].price = SampleTown::kHerbPrice;      // the shop's price
    items[kHerb].price2 = SampleTown::kHerbSellPrice; // what the shop pays
    items[kHerb].effectCode = 38;                      // heals
    items[kHerb].effectValues[0] = 30;                 // 30 hit points
    items[kHerb].effectValues[3] = 4;                  // of its user
    items[kPotion].name = "Potion";
    items[kPotion].kind = 4;
    items[kPotion].model = kPotionIcon;
    items[kPotion].text = "A red draught that mends deep wounds.";
    items[kPotion].price = SampleTown::kPotionPrice;
    items[kPotion].price2 = SampleTown::kPotionSellPrice;
    items[kPotion].effectCode = 38;
    items[kPotion].effectValues[0] = 80;
    items[kPotion].effectValues[3] = 4;
    items[kWildflowers].name = "Wildflowers";
    items[kWildflowers].kind = 21; // a present
    items[kWildflowers].text = "A bunch of the valley's wildflowers.";
    items[kWildflowers].price = SampleTown::kWildflowersPrice;
    items[kWildflowers].price2 = SampleTown::kWildflowersSellPrice;
    items[kEmberStone].name = "Ember stone";
    items[kEmberStone].kind = 22;
    items[kEmberStone].model = kEmberStoneIcon;
    items[kCopperRing].name = "Copper ring";
    items[kCopperRing].kind = 27; // worn on either hand
    items[kCopperRing].text = "A plain ring that steadies the hand.";
    items[kCopperRing].atk = SampleTown::kRingAtk;
    items[kCopperRing].spd = SampleTown::kRingSpd;
    items[kCopperRing].price = SampleTown::kRingPrice;
    items[kCopperRing].price2 = SampleTown::kRingSellPrice;
    addWorkshopItems(items);
    return testsupport::itemDefinitionFile(items);
}

// The pictures that float over items lying on the floor (on a clear
// ground): the herb a green leaf on its stalk, the potion a red flask with
// a pale neck and a cork, the ember stone an orange stone with a glowing core.
void addItemIcons(std::map<std::string, std::vector<std::uint8_t>>& files)
{
    using testsupport::rgb;
    testsupport::Canvas herb(32, 32, 0);
    herb.rect(15, 18, 17, 31, rgb(60, 110, 40));
    herb.disc(16, 12, 10, rgb(90, 190, 70));
    herb.rect(15, 4, 17, 20, rgb(60, 140, 50));
    testsupport::Canvas potion(32, 32, 0);
    potion.disc(16, 20, 11, rgb(210, 50, 60));
    potion.rect(12, 4, 20, 12, rgb(220, 225, 235));
    potion.rect(13, 1, 19, 5, rgb(150, 100, 60));
    testsupport::Canvas stone(32, 32, 0);
    stone.disc(16, 17, 12, rgb(200, 90, 40));
    stone.disc(16, 17, 6, rgb(250, 200, 80));
    const std::string folder = "vorlanth/Texture/itemicon/";
    files[folder + "item_01.tid"] = herb.tid("item_01");
    files[folder + "item_02.tid"] = potion.tid("item_02");
    files[folder + "item_03.tid"] = stone.tid("item_03");
}

Bytes treasure()
{
    std::vector<testsupport::TreasureRowFields> rows(kTreasureRow + 1);
    rows[kTreasureRow].chestValue = 1; // one blow opens it
    rows[kTreasureRow].slots[0] = {kPotion, 100.0f};
    return testsupport::treasureFile(rows);
}

// Map model 1, which every floor uses: the chip-built model's floor tiles
// (moss) and every wall chip a grey stone block.
void addMapChips(std::map<std::string, std::vector<std::uint8_t>>& files)
{
    const std::string bg = "halvane/MapModel/BG_01/";
    // The three floor tiles, which the floor picks among at random, look
    // alike: a floor looks the same on every visit.
    for (int i = 1; i <= 3; ++i)
        files[bg + "MODEL/floor_0" + std::to_string(i) + ".ism2"] = testsupport::mapChip(0.5f, true, 0.0f, 1.0f, "moss.tid");
    files[bg + "TEXTURE/moss.tid"] = testsupport::buildArgbTid("moss", 2, 2, 0xFF, 96, 120, 84);
    std::vector<std::string> walls;
    for (const char* side : {"f", "l", "r", "b"})
        for (int n = 1; n <= 4; ++n)
            walls.push_back(std::string("wall_") + side + "_0" + std::to_string(n));
    for (const char* kind : {"out", "in"})
        for (const char* corner : {"fl", "fr", "bl", "br"})
            walls.push_back(std::string("wall_") + kind + "_" + corner + "_01");
    const std::vector<std::uint8_t> block = testsupport::mapChipBlock(1.0f, "stone.tid");
    for (const std::string& wall : walls)
        files[bg + "MODEL/" + wall + ".ism2"] = block;
    files[bg + "TEXTURE/stone.tid"] = testsupport::buildArgbTid("stone", 2, 2, 0xFF, 128, 124, 118);
}

// The loading screen, shown while a floor loads: a night-blue sheet over the
// whole screen from its first frame, its words at the lower right.
Bytes loadingLayout()
{
    using namespace testsupport::systemlayouts;
    testsupport::TiLayoutPlan plan;
    paint(at(plan.part("panel", kRect), 0, 0, 1920, 1080), 0.05f, 0.07f, 0.13f);
    // The words are drawn half as large again by their part's scale.
    testsupport::TiPartPlan& words =
        text(at(plan.part("words", kText), 1480, 940, 300, 60), "Loading...", kWhite, kTextSize);
    openAnimation(words).tracks[2].keys = {testsupport::tiKey(0, 1.5f, 1.5f, 1.0f)};
    return container("loading", plan);
}

} // namespace

void addDungeon(std::map<std::string, std::vector<std::uint8_t>>& files, std::map<int, std::vector<std::uint8_t>>& rows,
                std::map<int, float>& params, std::map<int, std::string>& texts)
{
    files.merge(testsupport::dungeonLayoutFiles());
    files["vorlanth/TI_GUI/loading.CL3"] = loadingLayout();
    addMapChips(files);
    addItemIcons(files);
    addModels(files, rows);
    files["vorlanth/MapData/map001.dat"] = fixedFloor();
    files["vorlanth/MapData/map002.dat"] = passageFloor();
    files["vorlanth/MapData/map003.dat"] = bossFloor();

    rows[0] = items();
    rows[3] = enemies();
    rows[4] = floors();
    testsupport::FloorProgressPlan progress;
    progress.kind3 = {kDungeonFixedFloor}; // the valley hut's trips start on floor 1
    progress.grid[0][0] = 1;                // the boss trip of stage 0, step 0: floor 3
    progress.cellStartKind2[1] = kDungeonBossFloor;
    rows[6] = testsupport::floorProgressFile(progress);
    rows[7] = treasure();
    // Enemy lists by floor (row 0 is floor 1): floor 4 draws its ember bat.
    rows[9] = testsupport::enemyListFile({{0, {}}, {0, {}}, {0, {}}, {1, {kEmberBat}}});
    rows[18] = party();
    rows[20] = skills();
    // Every playable character (ids 1 to 11) is the traveller, by name too:
    // the log's lines name the player. The partners the character choice
    // does not put forward first, and the shopkeeper (8), whose name the
    // shop shows over his greeting, have their own: they help the player
    // train and the training's result names them.
    std::vector<std::string> names(12, "Traveller");
    names[0].clear();
    names[2] = "Mira";
    names[4] = "Tobin";
    names[5] = "Bram";
    names[6] = "Corin";
    names[7] = "Wren";
    names[8] = "Oswin";
    names[9] = "Ilse";
    names[10] = "Pell";
    rows[19] = testsupport::nameRecords(names);
    // Range table 1, row 3: the eight neighbour cells, in every direction.
    std::vector<testsupport::RangeRowCells> ranges(kNeighbourRangeRow + 1);
    ranges[kNeighbourRangeRow] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    rows[21] = testsupport::rangeTableRegData(1, ranges);
    rows[35] = testsupport::dungeonSettingsWithCamera(testsupport::plainCameraEntries());

    params[164] = 9999999.0f; // the most damage of a blow
    // The hero's blow, without a weapon: 10 x ((8 + ATK) x ATK / 10) x 200
    // less the foe's DEF x 100: 29,900 from a new hero to the sample's foes,
    // whose 50,000 hit points stand one blow and fall to the second.
    params[49] = 10.0f;
    params[53] = 200.0f;
    params[284] = 8.0f;
    params[207] = 300.0f;  // a valley trip's turns
    params[249] = 100.0f;  // hit points and statistics up to their base
    params[211] = 1000.0f; // a chest placed at random always holds a trap
    // An enemy's blow at the player lands with the chance 88 (from the
    // front), 89 (the side) or 90 (the back) - 100 + its SPD / (the player's
    // SPD / 91) x 100, within 10 to 95: the thorn blob (SPD 1) lands 70, 80
    // or 90 blows in a hundred on the new hero (SPD 10), the golem (SPD 10)
    // 95.
    params[88] = 70.0f;
    params[89] = 80.0f;
    params[90] = 90.0f;
    params[91] = 10.0f;
    params[95] = 1.0f;   // an enemy's blow: its attack, less the defence
    params[285] = 150.0f; // a critical blow's share of the damage
    // The hero's chance of a critical blow: SPD / 100 + CAP / 100 + (weapon
    // level + 1) / 100, taken as a whole number: none, so that every trip
    // deals the same blows.
    for (int n : {55, 56, 57})
        params[n] = 100.0f;

    const std::map<int, std::string> words = {
        // A fight's lines in the log.
        {268, "%s missed %s."},
        {269, "%s took no damage."},
        {271, "A critical blow!"},
        {277, "%s struck %s: %s damage."},
        {278, "%s struck %s: %s damage."},
        {279, "%d blows in a row."},
        {274, "The chest held %s."},
        {296, "Picked up %s."},
        {331, "The chest was empty."},
        // An item used: "Hero used the Potion!", and what it did.
        {4, "used"},
        {3, "the"},
        {368, ""},
        {369, ""},
        {7, "The wounds mend."},
        {8, "The wounds close."},
        {332, "A trap sprang from the chest!"},
        // The trap's doings, by its kind, or its miss.
        {178, "Needles! %s damage, and poison."},
        {179, "A net falls: the hero is caught."},
        {182, "A blast! %s damage."},
        {183, "Rust eats at the weapon."},
        {186, "Thrown against the wall: %s damage."},
        {187, "A hand snatched the %s from the bag."},
        {188, "A hand groped in the bag and found nothing."},
        {189, "It blew up and burnt the %s."},
        {190, "It blew up, and nothing was lost."},
        {191, "The trap missed."},
        // The ends of the traps' poison and net.
        {91, "The poison has left %s."},
        {92, "%s is free of the net."},
        // Skills: one used, what it mended, what it reached.
        {143, "%s: %s HP mended."},
        {144, "%s: the last wounds close."},
        {145, "%s: there is no wound to mend."},
        {653, "%s was used."},
        {767, "MP %s"},
        // The valley hut.
        {675, "Hut keeper"},
        {676, "Hut points pay for trips into the valley."},
        {677, "Set out into the valley, or go back to the town."},
        {678, "Set out for the valley?\nHut points: %s now, %s after."},
        {680, "Train more to earn the hut points for a trip."},
        {682, "Set out"},
        {683, "Set out for the valley now?"},
        {511, "The time is up: the party sets out to face the golem."},
        {760, "Save the clear data?"},
        {761, "Go on without saving?"},
        {762, "Return to the title?"},
    };
    for (const auto& [number, text] : words)
        texts[number] = text;
}

} // namespace sampledata
