// The sample's dungeon: the valley hut's trip of three small floors. Floor 1
// is a fixed map (the entry, a moss blob that drops a herb, a chest with a
// potion, the stairs); floor 2 is a fixed passage with a thorn blob (it
// stands two of the hero's blows and falls to the third, leaving an ember
// stone; its thorny hide turns some blows aside and it strikes back, its
// plain blows missing now and then) and the stairs at its far end; floor 4 is generated
// (its rooms, its exit, an ember bat and a trapped chest placed at random).
// The hero knows one skill, Mend, which heals it for magic points. The
// player, the enemies, the chests, the stairs and the exit are figures of a
// few coloured boxes; the moss blob and
// the ember bat stand one of the hero's blows and fall to the second. The
// loading screen is a dark sheet with its words; the popups are the tests'
// plain layouts.
//
// When the time is up, the town sends the party on its boss trip to floor 3,
// the golem's den (a fixed map), where a stone golem no blow of the party
// harms fells it: the game is over.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sampledata {

// Ids of the sample's dungeon, for the roads that play it.
inline constexpr int kDungeonFixedFloor = 1;
inline constexpr int kDungeonPassageFloor = 2;
inline constexpr int kDungeonBossFloor = 3;
inline constexpr int kDungeonGeneratedFloor = 4;
inline constexpr int kMossBlob = 2;   // status record, floor 1
inline constexpr int kEmberBat = 3;   // status record, floor 4
inline constexpr int kStoneGolem = 4; // status record, floor 3
inline constexpr int kThornBlob = 5;  // status record, floor 2
inline constexpr int kMossBlobModel = 1;   // their model compositions
inline constexpr int kEmberBatModel = 2;
inline constexpr int kStoneGolemModel = 3;
inline constexpr int kThornBlobModel = 9; // after the floor objects' 4 to 8
inline constexpr int kHerb = 21;      // the moss blob's drop
inline constexpr int kPotion = 22;    // the chest's item
inline constexpr int kWildflowers = 23; // a present, sold in the town's shop
inline constexpr int kEmberStone = 24; // the thorn blob's drop
inline constexpr int kCopperRing = 25;  // an accessory for either hand, sold in the town's shop
inline constexpr int kMend = 1;        // the hero's skill: mends its own wounds for magic points
inline constexpr int kMendCost = 8;    // its magic points
inline constexpr int kMendAmount = 40; // the hit points it mends
inline constexpr int kThornHide = 2;   // the thorn blob's hide: blows from beside it may glance off

// The dungeon's GAME archive files (maps, layouts) added to files (what is
// there stays), its master table rows to rows, its tuning parameters to
// params and its system texts to texts.
void addDungeon(std::map<std::string, std::vector<std::uint8_t>>& files,
                std::map<int, std::vector<std::uint8_t>>& rows, std::map<int, float>& params,
                std::map<int, std::string>& texts);

// The figures' model files (the player's avatar, the enemies, the chests
// and panels) added to files, their composition tables to rows.
void addModels(std::map<std::string, std::vector<std::uint8_t>>& files, std::map<int, std::vector<std::uint8_t>>& rows);

} // namespace sampledata
