// The parts of the sample data that each road adds to the folder's archives,
// one source file each, so that the folder's writer only gathers them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "BankSet.h"

namespace testsupport {
struct ItemDefinitionFields;
}

namespace sampledata {

// The files of one archive by their paths.
using ArchiveFiles = std::map<std::string, std::vector<std::uint8_t>>;

// Where a text part of one line stands so that its words sit in the middle
// of a bar `height` high: a line of font size s is drawn 2 s high from
// s / 2 - 15 below the part's top, and the sample font's ink, tails of g, p
// and y included, takes the rows 2 to 21 of its 22.
inline float lineTop(float height, std::int32_t size)
{
    return static_cast<float>(static_cast<int>(height / 2.0f - 15.0f - 0.545f * static_cast<float>(size) + 0.5f));
}

// The town library's welcome (SampleEvent.cpp): choosing the library in the
// town's main menu runs its request event (T008), which the first time
// calls event scene 8 and adds money after it. The scene sets a background
// of shelves, the librarian speaks a voiced line, and a choice asks what the
// player came for: the books lead to a line and the same question again,
// the pictures to a still of the valley and the scene's end.
struct SampleEvent {
    static constexpr int kTownEntry = 8;         // the town main menu's library
    static constexpr int kScene = 8;
    static constexpr int kSeenFlag = 3010;       // progress flag: the welcome was played
    static constexpr int kMoney = 500;           // given after the scene
    static constexpr int kVoice = 100005;        // the librarian's voiced line
    static constexpr double kVoiceSeconds = 1.0;
    static constexpr int kBooks = 31, kPictures = 32; // the choice's values
    static constexpr int kLineWelcome = 10, kLineBooks = 20, kLinePicture = 30;
};
void addEventScene(ArchiveFiles& game, ArchiveFiles& script);
// The event scenes' talk window, name plate and next-line cursor, their
// mode marks and the backlog's pieces in words of the font (SampleTalk.cpp),
// read in both games' scenes.
void addTalkWindow(ArchiveFiles& game, const std::vector<std::uint8_t>& font);
// The card layer's title (SampleCards.cpp): its backdrop of fanned cards,
// its sheet with the prompt and copyright line in words of the font, its
// effects and the two notices of a first start.
void addCardTitle(ArchiveFiles& game, const std::vector<std::uint8_t>& font);
// The valley trip's result screen with words (SampleResult.cpp): its title,
// the six training values by name with their gains and totals, the money
// found and held, all in the sample font; it replaces the dungeon's plain one.
void addResultScreen(ArchiveFiles& game, const std::vector<std::uint8_t>& font);
// The valley trips' cockpit HUD with words (SampleCockpit.cpp): the hero's
// HP and MP by name over framed bars, the turn count and the money by name,
// the guide's keys, in the sample font; and the battle menu, a ring of word
// plates with a caption and its keys. They replace the dungeon's plain ones.
void addCockpit(ArchiveFiles& game, const std::vector<std::uint8_t>& font);

// The settings screens with words (SampleOptions.cpp): the options screen
// and the add-on list that the title's "Settings" and "Add-on" open (the
// town's settings too), and the texts they show.
void addSettingsScreens(ArchiveFiles& game, const std::vector<std::uint8_t>& font, std::map<int, std::string>& texts);

// The window skin sheet of both games (SampleSkin.cpp): every window's
// frame, the card layer's panels, plates, gauges and button faces with their
// words, and the save mark.
void addWindowSkin(ArchiveFiles& game, const std::vector<std::uint8_t>& font);

// The card game (SampleCardGame.cpp): ten starter cards, the valley's world
// map of three points, and at its first point a scene that hands the player
// three of each starter card and a battle item and opens the map's deck
// button; the card screens' layouts and the deck screen's words.
struct SampleCardGame {
    static constexpr std::uint32_t kStarterKinds = 10;
    static constexpr std::int32_t kStarterCopies = 3;
    static constexpr std::uint32_t kHomePoint = 101;
    static constexpr std::uint32_t kStarterEvent = 901;
    static constexpr std::uint32_t kStarterScene = 9;
    static constexpr std::int32_t kLineStarter = 10;
    static constexpr std::int32_t kDeckButtonFlag = 206; // system flag: the world map's deck button
    static constexpr std::int32_t kMenuFlag = 219;       // system flag: the world map's system menu
    static constexpr std::int32_t kSaveEntryFlag = 220;  // system flag: its save entry
    static constexpr std::uint32_t kDuelPoint = 103;      // the Duel Stone, where the ferryman waits
    static constexpr std::uint32_t kDuelEvent = 902;
    static constexpr std::uint32_t kFerrymanProgram = 40;
    static constexpr std::uint32_t kFerrymanCards = 30;
    static constexpr std::int8_t kFerrymanLife = 2;
    static constexpr std::uint32_t kEmberCall = 1; // the ability of the Ember Fox and the Lantern Boy
    // The battle item the starter scene gives, two of it: Spring Water,
    // whose ability (kSpringGift) brings its user kSpringMana mana at once.
    // The scene opens the base map's item room (system flag 200), where it
    // is set among the items carried into duels, and lets items be used in
    // duels (system flag 211: without it the duel offers no item button).
    static constexpr std::uint32_t kSpringWater = 7001;
    static constexpr std::int32_t kSpringWaterCount = 2;
    static constexpr std::uint32_t kSpringGift = 2;
    static constexpr std::int32_t kSpringMana = 3;
    static constexpr std::int32_t kItemRoomFlag = 200;
    static constexpr std::int32_t kDuelItemsFlag = 211;
    // Starter card n (0-based): race 1 or 2 times 100000 plus n + 1.
    static std::uint32_t starterCard(std::uint32_t n);
};
void addCardGame(ArchiveFiles& game, ArchiveFiles& script, const std::vector<std::uint8_t>& font);
// The deck choice with words (SampleDeckChoice.cpp): its header, the
// columns' names, framed rows with the sample font's digits, a "Back" button
// and the keys; it replaces the tests' plain one.
void addDeckChoice(ArchiveFiles& game, const std::vector<std::uint8_t>& font);
// The item room with words (SampleItemRoom.cpp): its four rows, the items
// carried into duels and the stones held; the battle item set with the help
// of the item in each slot; the item choice with the items held, their counts
// and their help, "Remove" and "Back" buttons and the keys. They replace the
// tests' plain ones.
void addItemRoom(ArchiveFiles& game, const std::vector<std::uint8_t>& font);
// The banners that end a duel (SampleDuelEnd.cpp): "Victory!", "Defeat" and
// "Draw" on a framed plate with an emblem, each the effect the duel's end
// plays for its outcome before the result screen.
void addDuelEndBanners(ArchiveFiles& game, const std::vector<std::uint8_t>& font);

// The card layer's common pictures (SampleCardFaces.cpp): the card parts
// sheet the faces are built from, the card backs, the shine pairs, the card
// screens' default background, the deck screen's sheet in words and the
// duel's battle and number sheets; and the
// starter cards' pictures, small (128 x 256) and big (256 x 512), each with
// its name in the strip the face shows down its left edge.
struct SampleCardLook {
    const char* name;
    std::uint32_t sky;   // 0xAABBGGRR
    std::uint8_t aura;   // 1-4
    std::uint32_t mark;  // places the emblem's eye
};
void addCardFaces(ArchiveFiles& game, const std::vector<std::uint8_t>& font);
std::vector<std::uint8_t> smallCardPicture(const std::vector<std::uint8_t>& font, const SampleCardLook& look);
std::vector<std::uint8_t> bigCardPicture(const std::vector<std::uint8_t>& font, const SampleCardLook& look);

// The card shop (SampleCardShop.cpp): the base map with the card shop as its
// one entry, the shop and its card pack list with one pack of one series on
// sale, and the shop's words. The starter scene opens them and gives the
// money for two packs.
struct SampleCardShop {
    static constexpr std::uint32_t kPack = 1;
    static constexpr std::uint32_t kPackPrice = 200;
    static constexpr std::uint32_t kPackPicture = 1; // "/CardPackage/0001.tid"
    static constexpr std::int32_t kStarterMoney = 500; // the starter scene's gift: money for two packs
    // System flags: the base map's card shop entry, its back button, the shop's buy entry.
    static constexpr std::int32_t kOpenedFlags[] = {202, 204, 227};
};
void addCardShop(ArchiveFiles& game, const std::vector<std::uint8_t>& font);

// The town's own content (SampleTown.cpp): the main menu's panels with
// words and pictures (the time left, the money, the traveller's values, the
// keys), its backdrop and the traveller's picture, words on the icons of its
// lists; the shop, the number popup and the item screen with words and
// pictures; the set-up event that opens the shop, the shop's event that gives
// a new traveller a purse on the first visit, the shop's lineup with the
// wildflowers, a present every character likes, and the words of the town's
// lists, notices, shop and item screen.
struct SampleTown {
    static constexpr int kSetUpEvent = 30;   // run at every set-up of the town
    static constexpr int kShopOpenFlag = 15; // progress flag: the shop is open
    static constexpr int kShopEvent = 6;     // run as the shop opens
    static constexpr int kPurseFlag = 3020;  // progress flag: the purse was given
    static constexpr int kHelpFlag = 3021;   // progress flag: the help's topics are open
    static constexpr int kHelpEvents = 1200; // the help's topic n reads event 1200 + n (none: it ends at once)
    static constexpr int kPurse = 300;       // money given on the first visit
    static constexpr int kHerbPrice = 30, kHerbSellPrice = 15;     // the shop's prices
    static constexpr int kPotionPrice = 60, kPotionSellPrice = 30;
    static constexpr int kWildflowersPrice = 40, kWildflowersSellPrice = 20;
    static constexpr int kRingPrice = 80, kRingSellPrice = 40;
    static constexpr int kRingAtk = 3, kRingSpd = 2; // what the copper ring adds to its wearer
    static constexpr int kLikedHeart = 5;  // a liked present's heart
    static constexpr int kLikedOmoi = 5;   // and omoi points
};
void addTown(ArchiveFiles& game, std::map<int, std::vector<std::uint8_t>>& rows, std::map<int, float>& params,
             std::map<int, std::string>& texts, const std::vector<std::uint8_t>& font);
// The town's workshops (SampleWorkshops.cpp): the training result with the
// gains by name, the training menus (each row raises its value), the gacha's
// draw window, guide and prize with the prizes' pictures and table, the
// blacksmith at his forge, the ember stone as a material the shop sells, and
// their words.
struct SampleWorkshops {
    static constexpr int kTrainingGain = 5;      // a training row's value, before the outcome's rank
    static constexpr int kTrainingTiredness = 20; // the stamina a training uses up
    static constexpr int kTrainingOmoi = 10;     // omoi of a training that went well
    static constexpr int kStrengthenPrice = 50;  // gold for a weapon's first level (times the level after)
    static constexpr int kEmberStonePrice = 40;  // the shop's price of the ember stone, a material
    static constexpr int kEmberEdge = 32;        // the ability the ember stone carries: ATK + kEmberEdgeAtk
    static constexpr int kEmberEdgeAtk = 3;
};
void addWorkshops(ArchiveFiles& game, std::map<int, std::vector<std::uint8_t>>& rows, std::map<int, float>& params,
                  std::map<int, std::string>& texts, const std::vector<std::uint8_t>& font);
// What the town plays of its days, in place of the plain animations: each
// training of the list on a plate of its own (its emblem at work, its name
// and words), then the cut-in of its grade (training/training_NN.CL3,
// training/cutin/training_cut_CCGG.CL3), the daybreak's rising sun with
// the words of a new day (daybreak.CL3), a rest, a day's work and the talks
// (rest.CL3, order.CL3, communication/commune_CCTT.CL3), the gacha's machine
// and capsules (gacha/), the reactions to presents (reaction/) and the
// training result's flash (flash.CL3).
void addTownShows(ArchiveFiles& game, const std::vector<std::uint8_t>& font);
// The workshops' items: the weapons the characters carry (the game makes the
// player's of the item whose number is the character's, 1 to 11) with their
// names, their kind, a slot and the blacksmith's price; they add no ATK of
// their own (the valley's blows are tuned to the bare hero), the blacksmith's
// levels and the ember stone's edge do. The ember stone's words and prices.
void addWorkshopItems(std::vector<testsupport::ItemDefinitionFields>& items);
// A character's portrait for the character choice (SampleTown.cpp): the
// town's picture of the character on a framed card, 280 x 400.
std::vector<std::uint8_t> characterPortrait(int character);
// The character choice with words and pictures (SampleCharacterSelect.cpp):
// the partners' names, their portraits turning between gold arrows, the
// profile and the keys; it replaces the tests' plain one.
void addCharacterSelect(ArchiveFiles& game, const std::vector<std::uint8_t>& font);

// The voice cues the sound banks need for the library's scene.
std::vector<xactwriter::VoiceCue> eventVoiceCues();

} // namespace sampledata
