// The sample's dungeon on the roads of the whole program: the valley hut's
// trip of three floors from the town and back with its gains, saved and
// continued from the title.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SampleDungeon.h"
#include "SampleRoad.h"

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/SaveFileList.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/BattleMenu.h"
#include "GameLayer/dungeon/DunMenuRequest.h"
#include "GameLayer/dungeon/DungeonHud.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/MapChrSlots.h"
#include "GameLayer/dungeon/PlayerActions.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/dungeon/TurnPhaseCtrl.h"
#include "GameLayer/dungeon/result/DungeonResult.h"
#include "GameLayer/front/GameOver.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/mainMenu/ItemMenu.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/prepareMenu/LoadingScreen.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/PartShift.h"
#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/TextLog.h"
#include "GameLayer/system/VxMessageBox.h"
#include "GameLayer/town/Town.h"
#include "GameLayer/town/ValleyHut.h"
#include "Platform/InputInjection.h"
#include "Platform/RemoteStorage.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/Fade.h"
#include "SystemLayer/window/WndWork.h"
#include "support/HudLayouts.h"
#include "support/TestSupport.h"
#include "support/image/ImageTest.h"

namespace {

using namespace sampleroad;

constexpr int kPartDungeon = 70;
constexpr int kPartTown = 80;
constexpr int kCommandInput = 28; // the dungeon loop's state that takes the player's commands
constexpr int kMenuKey = 12;      // the keyboard's I: the battle menu in the dungeon
constexpr int kAnswerNo = 1;      // the question box's selection on NO

// ---- the player's hands in the dungeon ---------------------------------------------------------
//
// Each frame the player stands idle in the command input, it looks at the
// floor: an enemy beside it is faced (a step toward it only turns the
// player) and struck with the decide key; otherwise it takes one step of
// the shortest way over floor cells to its goal, holding the arrow key
// until the step has begun.

struct Cell {
    int x = -1, z = -1;
    bool operator==(const Cell&) const = default;
};

// The command input takes a command: the player idle in its own phase with
// its turn open.
bool commandInput()
{
    return partGetCurrent() == kPartDungeon && dunLoopGetState() == kCommandInput &&
           playerGetActionState() == kActIdle && TurnPhaseCtrl::IsPhase(1) && chrGetPlayer()->IsTurnActive() == 0;
}

Cell playerCell()
{
    const PC_CHR* player = chrGetPlayer();
    return {player->cellX, player->cellZ};
}

// The arrow key of a step by (dx, dz): +z is down the screen.
int keyOf(int dx, int dz)
{
    if (dx > 0)
        return kRight;
    if (dx < 0)
        return kLeft;
    return dz > 0 ? kDown : kUp;
}

constexpr std::array<std::array<int, 2>, 4> kSides = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}};

// What a way may pass besides the free floor.
enum Through { kThroughNothing = 0, kThroughFoes = 1, kThroughChests = 2, kThroughExits = 4 };

// A floor cell nobody stands on (or the player); through foes or chests too
// when asked. Stairs and exits are gone round (the stairs take the party on,
// the exit asks to leave); a way may still end on one, and cross the exit
// when asked (the generated floor may put it in the only way, and its
// question is then answered no).
bool walkable(int x, int z, int through)
{
    if (x < 0 || z < 0 || x >= kMapSide || z >= kMapSide)
        return false;
    const DunCell* cell = dunGetCellRecord(z, x);
    return cell->terrain == 3 && cell->kind != 2 && (cell->kind != 8 || (through & kThroughExits) != 0) &&
           (cell->occupantKind == 0 || cell->occupantKind == 1 ||
            ((through & kThroughFoes) != 0 && cell->occupantKind == 3) ||
            ((through & kThroughChests) != 0 && cell->occupantKind == 6));
}

// The first step of a shortest way from the player to any goal cell (the
// goal itself may be taken); (0, 0) when there is none.
std::array<int, 2> firstStepTo(const std::vector<Cell>& goals, int through)
{
    const Cell from = playerCell();
    std::vector<int> firstStep(kMapSide * kMapSide, -1);
    std::deque<Cell> open;
    auto index = [](const Cell& c) { return c.z * kMapSide + c.x; };
    firstStep[static_cast<std::size_t>(index(from))] = 4;
    open.push_back(from);
    while (!open.empty()) {
        const Cell at = open.front();
        open.pop_front();
        if (at != from && std::find(goals.begin(), goals.end(), at) != goals.end()) {
            const int side = firstStep[static_cast<std::size_t>(index(at))];
            return kSides[static_cast<std::size_t>(side)];
        }
        for (int side = 0; side < 4; ++side) {
            const Cell next{at.x + kSides[static_cast<std::size_t>(side)][0], at.z + kSides[static_cast<std::size_t>(side)][1]};
            if (next.x < 0 || next.z < 0 || next.x >= kMapSide || next.z >= kMapSide)
                continue;
            const bool goal = std::find(goals.begin(), goals.end(), next) != goals.end();
            if (firstStep[static_cast<std::size_t>(index(next))] >= 0 || (!goal && !walkable(next.x, next.z, through)))
                continue;
            firstStep[static_cast<std::size_t>(index(next))] = at == from ? side : firstStep[static_cast<std::size_t>(index(at))];
            open.push_back(next);
        }
    }
    return {0, 0};
}

// The active map characters of an object kind (3 enemies, 6 chests).
std::vector<Cell> cellsOf(int objKind)
{
    std::vector<Cell> cells;
    for (int slot = 0; slot < kMapChrSlots; ++slot) {
        CHR_BASE* chr = mapGetChrSlot(slot);
        if (chr->IsActive() && chr->GetObjKind() == objKind && chr->GetHp() > 0)
            cells.push_back({chr->cellX, chr->cellZ});
    }
    return cells;
}

std::vector<Cell> cellsWhere(bool (*wanted)(const DunCell&))
{
    std::vector<Cell> cells;
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            if (wanted(*dunGetCellRecord(z, x)))
                cells.push_back({x, z});
    return cells;
}

// The hands on the dungeon's keys, kept between frames.
struct Hands {
    int held = 0;        // the arrow key held down
    int heldFrames = 0;
    Cell heldFrom;
    int strike = 0;      // frames until the decide key strikes what the player faces (0: none)

    // True while the hands are busy with a step or a blow.
    bool busy()
    {
        if (held != 0) {
            ++heldFrames;
            const bool stepped = !(playerCell() == heldFrom) || dunLoopGetState() != kCommandInput;
            if (stepped || heldFrames > 4) {
                platform::injectKey(held, false);
                held = 0;
            }
            return true;
        }
        if (strike > 0) {
            if (--strike == 0)
                press(kReturn);
            return true;
        }
        return false;
    }
    void hold(int key)
    {
        platform::injectKey(key, true);
        held = key;
        heldFrames = 0;
        heldFrom = playerCell();
    }
    // Faces the neighbour at (dx, dz) and strikes it.
    void strikeAt(int dx, int dz)
    {
        hold(keyOf(dx, dz));
        strike = 2;
    }
    // Strikes a neighbour of the kind; false when none is beside the player.
    bool strikeNeighbour(int objKind)
    {
        const Cell at = playerCell();
        for (const Cell& c : cellsOf(objKind))
            if (std::abs(c.x - at.x) + std::abs(c.z - at.z) == 1) {
                strikeAt(c.x - at.x, c.z - at.z);
                return true;
            }
        return false;
    }
    // One step toward the goals; false when there is no way. A foe or a
    // chest that stands in the only way (the generated floor places them at
    // random: one in the mouth of a passage can cut the floor in two) is
    // struck down or open, its trap and all.
    bool stepToward(const std::vector<Cell>& goals)
    {
        std::array<int, 2> step = firstStepTo(goals, kThroughNothing);
        if (step[0] == 0 && step[1] == 0) {
            step = firstStepTo(goals, kThroughFoes);
            if (step[0] == 0 && step[1] == 0)
                step = firstStepTo(goals, kThroughFoes | kThroughChests);
            if (step[0] == 0 && step[1] == 0)
                step = firstStepTo(goals, kThroughFoes | kThroughChests | kThroughExits);
            if (step[0] == 0 && step[1] == 0)
                return false;
            const Cell at = playerCell();
            const Cell next{at.x + step[0], at.z + step[1]};
            const int occupant = dunGetCellRecord(next.z, next.x)->occupantKind;
            if (occupant == 3 || occupant == 6) {
                strikeAt(step[0], step[1]);
                return true;
            }
        }
        hold(keyOf(step[0], step[1]));
        return true;
    }
};

// The floor as text, for a road that stops in the dungeon (a generated
// floor differs from trip to trip): one line a row up to the last floor cell, '#'
// wall, '.' floor, 'P' the player, 'E' an enemy, 'C' a chest, 'S' stairs,
// 'X' the exit, 'i' an item; then the turn order's state and each foe's
// state, its frames in it, its turn flag and its hit points.
std::string floorText()
{
    int lastRow = 0, lastColumn = 0;
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            if (const int terrain = dunGetCellRecord(z, x)->terrain; terrain == 2 || terrain == 3) {
                lastRow = std::min(std::max(lastRow, z + 1), kMapSide - 1);
                lastColumn = std::min(std::max(lastColumn, x + 1), kMapSide - 1);
            }
    std::string text = "floor " + std::to_string(runGetFloorId()) + ":\n";
    for (int z = 0; z <= lastRow; ++z) {
        for (int x = 0; x <= lastColumn; ++x) {
            const DunCell* cell = dunGetCellRecord(z, x);
            char c = cell->terrain == 3 || cell->terrain == 2 ? '.' : '#';
            if (cell->kind == 2)
                c = 'S';
            else if (cell->kind == 8)
                c = 'X';
            if (dunCellObjectActive(z, x) > 0)
                c = 'i';
            if (cell->occupantKind == 1)
                c = 'P';
            else if (cell->occupantKind == 3)
                c = 'E';
            else if (cell->occupantKind == 6)
                c = 'C';
            else if (cell->occupantKind != 0)
                c = static_cast<char>('0' + cell->occupantKind % 10);
            text += c;
        }
        text += '\n';
    }
    const PC_CHR* player = chrGetPlayer();
    text += "player (" + std::to_string(player->cellX) + ", " + std::to_string(player->cellZ) + "), loop state " +
            std::to_string(dunLoopGetState()) + ", action state " + std::to_string(playerGetActionState()) +
            ", phase " + std::to_string(TurnPhaseCtrl::GetPhase()) + ", its turn done " +
            std::to_string(player->IsTurnActive()) + "\n";
    for (int slot = 0; slot < kMapChrSlots; ++slot) {
        CHR_BASE* chr = mapGetChrSlot(slot);
        if (chr->IsActive() && chr->GetObjKind() == 3)
            text += "foe " + std::to_string(chr->GetChrId()) + " at (" + std::to_string(chr->cellX) + ", " +
                    std::to_string(chr->cellZ) + "): state " + std::to_string(chr->GetState()) + " for " +
                    std::to_string(chr->stateTimer) + " frames, its turn done " +
                    std::to_string(chr->IsTurnActive()) + ", hit points " + std::to_string(chr->GetHp()) + "\n";
    }
    return text;
}

// The floor when a dungeon step last went on for long, shown when the road
// stops.
std::string& floorAtLongStep()
{
    static std::string text;
    return text;
}

// A dungeon step: until done() holds, the hands strike enemies beside the
// player, else act toward the goal (act returns false when it has nothing
// to do this frame).
Step dungeonStep(std::string name, std::function<bool()> done, std::function<void(Hands&)> act)
{
    auto hands = std::make_shared<Hands>();
    auto frames = std::make_shared<int>(0);
    return {std::move(name), [=] {
                if (++*frames % 600 == 0 && partGetCurrent() == kPartDungeon)
                    floorAtLongStep() = road().where() + ", after " + std::to_string(*frames) + " frames, " + floorText();
                if (hands->busy())
                    return false;
                if (done())
                    return true;
                // Crossing the exit on the way elsewhere: its question is
                // answered no. The cursor starts on NO, but an arrow the
                // hands still press for their step (held while a net keeps
                // the hero from stepping) may have turned it to YES: Right
                // turns it back first.
                if (questionBoxReady() && partGetCurrent() == kPartDungeon) {
                    const Cell at = playerCell();
                    if (dunGetCellRecord(at.z, at.x)->kind == 8) {
                        press(VxMessageBoxGetWork()->selection == kAnswerNo ? kReturn : kRight);
                        road().settle = 4;
                    }
                    return false;
                }
                if (!commandInput())
                    return false;
                if (hands->strikeNeighbour(3))
                    return false;
                act(*hands);
                return false;
            }};
}

// The message window shows the line (its lines come one by one).
bool messageWindowShows(const char* line)
{
    return std::strstr(textLogState().windowText, line) != nullptr;
}

// The log's entries (its last fifty lines) that hold the text.
int logLinesWith(const char* text)
{
    int count = 0;
    for (const auto& entry : textLogState().log)
        if (std::strstr(entry, text) != nullptr)
            ++count;
    return count;
}

// The items the bag holds.
std::vector<int> bagItems()
{
    std::vector<int> items;
    const ItemBox* bag = itemGetBag();
    for (int i = 0; i < bag->GetLength(); ++i)
        if (const ItemRecord* item = bag->GetItem(i); item != nullptr && item->id != 0)
            items.push_back(item->id);
    return items;
}

// The items the bag holds, each counted as many times as it is held.
int bagCount()
{
    int count = 0;
    const ItemBox* bag = itemGetBag();
    for (int i = 0; i < bag->GetLength(); ++i)
        if (const ItemRecord* item = bag->GetItem(i); item != nullptr && item->id != 0)
            count += bag->GetCount(i);
    return count;
}

bool holds(int item) { return itemGetBag()->FindById(static_cast<std::uint16_t>(item)) >= 0; }
bool gained(int item) { return holds(item) || itemGetStorage()->FindById(static_cast<std::uint16_t>(item)) >= 0; }

// The floor's item objects of the item.
std::vector<Cell> itemCells(int item)
{
    std::vector<Cell> cells;
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            if (dunCellObjectActive(z, x) == item)
                cells.push_back({x, z});
    return cells;
}

// ---- Road 2: the town, the valley hut's trip and back ------------------------------------------
//
// From the town's main menu the valley hut (its first visit grants the hut
// points of a trip) sends the party off: yes to its question (picture
// sample_dungeon_set_out), the loading screen (sample_dungeon_loading),
// floor 1 (fixed; picture sample_dungeon_hall: the player, the blob, the
// chest and the stairs). There the moss blob is struck down (two blows),
// its herb (picture sample_dungeon_drop: the herb floating where the blob
// fell) picked up, the chest struck open and its potion picked up, and the
// stairs lead to floor 2 (fixed; sample_dungeon_passage, once the message
// window has closed), where the thorn blob waits: the hero strikes it until
// it falls (three blows that land: its hide turns some aside, and its own
// plain blows at the hero may miss), uses Mend from the battle menu's skill list
// (pictures sample_dungeon_battle_menu and sample_dungeon_skill_list) and
// picks up its ember stone. The stairs lead on to floor 4 (generated; the
// hero in the middle of the picture, sample_dungeon_generated_hero, where
// the camera looks), where the hero strikes the chest open and meets its
// trap (sample_dungeon_trap); the exit asks to leave (its question,
// sample_dungeon_exit_question): yes, the result screen (its picture, the
// counts of the hero's gains skipped to their end), and the town again,
// with what the bag held at the exit and the gains on the hero. The
// pictures where chance plays (after the fight, the battle menu over it,
// the trap's line) are written for a person to look at (test-images/NAME.png
// in the build folder) and not compared.

// What the trip saw of the blob: struck and still standing after a blow.
struct BlobSeen {
    bool there = false;
    bool wounded = false;
};

// Mend used from the skill list: the hero before and after, and the list.
struct MendSeen {
    std::uint64_t hpBefore = 0, hpAfter = 0, maxHp = 0;
    int mpBefore = -1, mpAfter = -1;
    int category = -1; // the list's category when Mend was chosen
    int lines = 0;     // its lines in the log ("Mend: ...")
};

// The potion used from the bag: the hero before and after.
struct PotionSeen {
    std::uint64_t hpBefore = 0, hpAfter = 0, maxHp = 0;
    bool held = false, heldAfter = true;
};

// The chest's trap on floor 4: its kind, the hero and the bag before and
// after, and the trap's line.
struct TrapSeen {
    int kind = 0;
    std::uint64_t hpBefore = 0, hpAfter = 0;
    int bagBefore = 0, bagAfter = 0; // the items the bag holds
    bool boxLine = false;   // "A trap sprang from the chest!"
    bool poisoned = false;  // status effect 3
    bool caught = false;    // status effect 5
    std::string line;       // the window's text once the trap had ended
};

// What the trip saw on floor 2 and after.
struct TripLog {
    bool thornThere = false;
    std::uint64_t thornHp = 0;
    int blowsStood = 0;          // the thorn blob's hit points fell and it stood
    // The hero's misses as the log tells them, counted once the fight is
    // over; the thorn blob's blows as its attacks resolved them (a foe's
    // miss writes no line: its blow only fails to hurt).
    int heroMissed = -1;
    int thornBlows = 0, thornMissed = 0;
    int thornLandedLines = -1; // "Thorn blob struck Traveller" in the log
    bool thornAttacking = false;
    MendSeen mend;
    PotionSeen potion;
    std::vector<int> bagOnFloor4; // the items the bag held on arriving on floor 4
    TrapSeen trap;
    std::vector<int> bagAtExit;  // the items the bag held at the exit's question
    // The training parameters as the result screen counts them (before the
    // trip, and the gains), and the hero's in the town after it.
    std::array<int, 6> before{}, gains{}, after{};
    bool resultCounted = false;
};

std::array<int, 6> trainingOf(const CHR_BASE& chr)
{
    return {chr.GetStrength(), chr.GetMind(), chr.GetTechnique(), chr.GetCharm(), chr.GetSense(), chr.GetAgility()};
}

CHR_BASE* thornBlob()
{
    for (int slot = 0; slot < kMapChrSlots; ++slot) {
        CHR_BASE* chr = mapGetChrSlot(slot);
        if (chr->IsActive() && chr->GetObjKind() == 3 && chr->GetChrId() == sampledata::kThornBlob && chr->GetHp() > 0)
            return chr;
    }
    return nullptr;
}

// A blow of the thorn blob, counted once while its attack stands resolved
// (its attack state, the battle's entries not yet applied): whether it
// landed or missed.
void countThornBlow(CHR_BASE* blob, TripLog* fight)
{
    constexpr int kAttacking = 4;
    const CBattle& battle = battleGet();
    if (blob == nullptr || blob->GetState() != kAttacking) {
        fight->thornAttacking = false;
        return;
    }
    if (fight->thornAttacking || battle.GetAttacker() != blob || battle.GetHitCount() == 0)
        return;
    fight->thornAttacking = true;
    ++fight->thornBlows;
    if (battle.GetHits().missed[0] != 0)
        ++fight->thornMissed;
}

// The hero steps up to the thorn blob and strikes it down: it stands two
// blows.
Step thornBlobFight(const std::shared_ptr<TripLog>& fight)
{
    auto hands = std::make_shared<Hands>();
    auto frames = std::make_shared<int>(0);
    return {"the thorn blob struck down", [=] {
                if (++*frames % 600 == 0 && partGetCurrent() == kPartDungeon)
                    floorAtLongStep() = road().where() + ", after " + std::to_string(*frames) + " frames, " + floorText();
                CHR_BASE* blob = thornBlob();
                if (blob != nullptr) {
                    if (fight->thornThere && blob->GetHp() < fight->thornHp)
                        ++fight->blowsStood;
                    fight->thornThere = true;
                    fight->thornHp = blob->GetHp();
                }
                countThornBlow(blob, fight.get());
                if (hands->busy())
                    return false;
                if (fight->thornThere && blob == nullptr) {
                    fight->heroMissed = logLinesWith("Traveller missed Thorn blob.");
                    fight->thornLandedLines = logLinesWith("Thorn blob struck Traveller");
                    return true;
                }
                if (!commandInput() || blob == nullptr)
                    return false;
                const Cell at = playerCell();
                if (std::abs(blob->cellX - at.x) + std::abs(blob->cellZ - at.z) != 1)
                    hands->stepToward({{blob->cellX, blob->cellZ}});
                else
                    hands->strikeAt(blob->cellX - at.x, blob->cellZ - at.z);
                return false;
            }};
}

// Mend through the keys: I opens the battle menu, Right turns its ring to
// the skills and Return takes them; the skill list slides in, Right turns
// to its recovery tab (picture sample_dungeon_skill_list) and Return uses
// Mend: its magic points are spent and the hero's wounds mend.
std::vector<Step> mendSteps(const std::shared_ptr<TripLog>& trip)
{
    auto frames = std::make_shared<int>(0);
    return {
        {"the battle menu",
         [=] {
             if (battleMenuWork() != nullptr)
                 return true;
             if (commandInput() && fadeIsIdle(kFadeScreenSlot) && (*frames)++ % 30 == 0) {
                 PC_CHR* player = chrGetPlayer();
                 trip->mend.hpBefore = player->GetHp();
                 trip->mend.maxHp = player->GetMaxHp();
                 trip->mend.mpBefore = player->GetMp();
                 press(kMenuKey);
             }
             return false;
         }},
        {"its skills entry",
         [=] {
             const BattleMenuWork* menu = battleMenuWork();
             if (menu == nullptr || menu->layout == nullptr || popupAnimIsBusy(&menu->anim) ||
                 menu->subState != kBattleMenuMain || menu->rotating != kBattleMenuRotateNone)
                 return false;
             if (menu->cursor.row != kBattleMenuSkills) {
                 if ((*frames)++ % 10 == 0)
                     press(kRight);
                 return false;
             }
             road().settle = 10;
             return true;
         }},
        {"a picture of the battle menu",
         [] {
             snap("sample_dungeon_battle_menu");
             return true;
         }},
        {"the skills taken",
         [] {
             press(kReturn);
             return true;
         }},
        {"the skill list, on its recovery tab",
         [=] {
             const DungeonHudWork* hud = dungeonHudWork();
             if (hud == nullptr || dunMenuRequest().state != 4)
                 return false;
             if (hud->category != kHudRecovery) {
                 if ((*frames)++ % 10 == 0)
                     press(kRight);
                 return false;
             }
             road().settle = 20; // the list's slide
             return true;
         }},
        {"a picture of the skill list",
         [] {
             snap("sample_dungeon_skill_list");
             return true;
         }},
        {"Mend used",
         [=] {
             trip->mend.category = dungeonHudWork()->category;
             press(kReturn);
             return true;
         }},
        {"its wounds mended",
         [=] {
             if (++*frames % 300 == 0) {
                 const auto& log = textLogState().log;
                 floorAtLongStep() = road().where() + ": loop state " + std::to_string(dunLoopGetState()) +
                                     ", the HUD's request " + std::to_string(dunMenuRequest().state) + ", action " +
                                     std::to_string(playerGetActionState()) + ", MP " +
                                     std::to_string(chrGetPlayer()->GetMp()) + ", the log's last lines: " + log[47] +
                                     " / " + log[48] + " / " + log[49];
             }
             if (!commandInput() || logLinesWith("Mend:") == 0)
                 return false;
             PC_CHR* player = chrGetPlayer();
             trip->mend.hpAfter = player->GetHp();
             trip->mend.mpAfter = player->GetMp();
             trip->mend.lines = logLinesWith("Mend:");
             return true;
         }},
    };
}

// The potion from the bag: I opens the battle menu again, Right turns its
// ring to the items and Return opens the battle item set (picture
// sample_dungeon_items), where Down goes to the potion, Return takes it (its
// use and throwing away, sample_dungeon_item_use) and Return again uses it: the bag
// keeps one potion fewer and the wounds mend.
std::vector<Step> potionSteps(const std::shared_ptr<TripLog>& trip)
{
    auto frames = std::make_shared<int>(0);
    return {
        {"the battle menu, again",
         [=] {
             if (battleMenuWork() != nullptr)
                 return true;
             if (commandInput() && fadeIsIdle(kFadeScreenSlot) && (*frames)++ % 30 == 0) {
                 PC_CHR* player = chrGetPlayer();
                 trip->potion.hpBefore = player->GetHp();
                 trip->potion.maxHp = player->GetMaxHp();
                 trip->potion.held = holds(sampledata::kPotion);
                 press(kMenuKey);
             }
             return false;
         }},
        {"its items entry",
         [=] {
             const BattleMenuWork* menu = battleMenuWork();
             if (menu == nullptr || menu->layout == nullptr || popupAnimIsBusy(&menu->anim) ||
                 menu->subState != kBattleMenuMain || menu->rotating != kBattleMenuRotateNone)
                 return false;
             if (menu->cursor.row != kBattleMenuItems) {
                 if ((*frames)++ % 10 == 0)
                     press(kRight);
                 return false;
             }
             press(kReturn);
             return true;
         }},
        {"the potion's row",
         [=] {
             const ItemMenuWork* items = itemMenuGetWork();
             if (items == nullptr || items->layout == nullptr || popupAnimIsBusy(&items->anim) ||
                 items->state != kItemMenuList)
                 return false;
             const int at = items->listCursor.top + items->listCursor.row;
             const ItemRecord* item = items->bag != nullptr ? items->bag->GetItem(at) : nullptr;
             if (item == nullptr || item->id != sampledata::kPotion) {
                 if ((*frames)++ % 10 == 0)
                     press(kDown);
                 return false;
             }
             road().settle = 10;
             return true;
         }},
        {"a picture of the items",
         [] {
             snap("sample_dungeon_items");
             return true;
         }},
        {"the potion taken",
         [] {
             press(kReturn);
             return true;
         }},
        {"its actions",
         [] {
             const ItemMenuWork* items = itemMenuGetWork();
             if (items == nullptr || items->state != kItemMenuAction || popupAnimIsBusy(&items->anim) ||
                 items->actionCursor.top + items->actionCursor.row != kItemMenuUse)
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of its actions", [] { snap("sample_dungeon_item_use"); return true; }},
        {"its use", [] { press(kReturn); return true; }},
        {"the potion used",
         [=] {
             if (!commandInput() || logLinesWith("Traveller used the Potion!") == 0)
                 return false;
             trip->potion.hpAfter = chrGetPlayer()->GetHp();
             trip->potion.heldAfter = holds(sampledata::kPotion);
             return true;
         }},
    };
}

// The sample's trap lines by the trap's kind: the line of what it did, and
// the lines it shows when it did nothing (missed, or found nothing to take).
struct TrapLines {
    int kind;
    const char* done;
    std::vector<const char*> idle;
};
const std::vector<TrapLines>& trapLines()
{
    static const std::vector<TrapLines> lines = {
        {1, "Needles!", {"The trap missed."}},
        {2, "A net falls", {"The trap missed."}},
        {3, "A blast!", {"The trap missed."}},
        {4, "Rust eats at the weapon.", {"The trap missed."}},
        {5, "Thrown against the wall", {"The trap missed."}},
        {6, "A hand snatched", {"A hand groped in the bag and found nothing."}},
        {7, "It blew up and burnt", {"It blew up, and nothing was lost.", "The trap missed."}},
    };
    return lines;
}

bool isATrapLine(const char* text)
{
    for (const TrapLines& kind : trapLines()) {
        if (std::strstr(text, kind.done) != nullptr)
            return true;
        for (const char* idle : kind.idle)
            if (std::strstr(text, idle) != nullptr)
                return true;
    }
    return false;
}

// The chest on floor 4 struck open: its trap springs (the sample's chests
// placed at random always hold one, of a kind drawn at random) and its line
// shows (picture sample_dungeon_trap, written for a person to look at).
std::vector<Step> trapSteps(const std::shared_ptr<TripLog>& trip)
{
    auto frames = std::make_shared<int>(0);
    return {
        dungeonStep("the chest struck open", [] { return trapGet().running != 0; },
                    [=](Hands& hands) {
                        trip->trap.hpBefore = chrGetPlayer()->GetHp();
                        trip->trap.bagBefore = bagCount();
                        if (!hands.strikeNeighbour(6))
                            hands.stepToward(cellsOf(6));
                    }),
        {"its trap's line",
         [=] {
             const TrapState& trap = trapGet();
             if (trap.running != 0 || !commandInput())
                 return false;
             const auto& log = textLogState().log;
             const auto line = std::find_if(std::rbegin(log), std::rend(log), [](const auto& entry) { return isATrapLine(entry); });
             if (line == std::rend(log))
                 return false;
             trip->trap.kind = trap.kind;
             trip->trap.line = *line;
             PC_CHR* player = chrGetPlayer();
             trip->trap.hpAfter = player->GetHp();
             trip->trap.bagAfter = bagCount();
             trip->trap.poisoned = player->HasEffect(3);
             trip->trap.caught = player->HasEffect(5);
             trip->trap.boxLine = logLinesWith("A trap sprang from the chest!") > 0;
             return true;
         }},
        // The window shows the log's lines one by one, a while each.
        {"the window at the trap's line",
         [=] {
             if (!messageWindowShows(trip->trap.line.c_str()) && (*frames)++ < 1200)
                 return false;
             std::printf("the trap's line (kind %d) shown after %d frames: %s\n", trip->trap.kind, *frames,
                         trip->trap.line.c_str());
             road().settle = 10;
             return true;
         }},
        {"a picture of the trap's line",
         [] {
             snap("sample_dungeon_trap");
             return true;
         }},
    };
}

std::vector<Step> dungeonTrip(const std::shared_ptr<BlobSeen>& blob, const std::shared_ptr<TripLog>& fight)
{
    std::vector<Step> steps = {
        {"the town's valley hut", [] { return townIn(kTownStateMainMenu) && townListTo(kTownListMain, kTownHutEntry); }},
        {"the hut's menu",
         [] {
             const ValleyHutWork* hut = valleyHutGetWork();
             if (hut == nullptr || hut->state != kValleyHutMenu || hut->frames < 10)
                 return false;
             press(kReturn);
             return true;
         }},
        {"the set-out question",
         [] {
             if (!questionBoxReady())
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of the set-out question",
         [] {
             snap("sample_dungeon_set_out");
             return true;
         }},
        {"yes, set out", AnswerYes{}},
        {"the loading screen",
         [] {
             const LoadingWork* loading = loadingScreenGetWork();
             if (loading == nullptr || loading->layout == nullptr ||
                 tiGetLayoutState(loading->layout) != kTiLayoutOpen)
                 return false;
             snap("sample_dungeon_loading");
             return true;
         }},
        {"onto floor 1",
         [] {
             if (!commandInput() || runGetFloorId() != sampledata::kDungeonFixedFloor || !fadeIsIdle(kFadeScreenSlot))
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of the hall",
         [] {
             snap("sample_dungeon_hall");
             return true;
         }},
        dungeonStep(
            "the moss blob struck down",
            [=] {
                bool there = false;
                for (int slot = 0; slot < kMapChrSlots; ++slot) {
                    CHR_BASE* chr = mapGetChrSlot(slot);
                    if (chr->IsActive() && chr->GetObjKind() == 3 && chr->GetHp() > 0) {
                        there = true;
                        blob->wounded = blob->wounded || chr->GetHp() < chr->GetMaxHp();
                    }
                }
                blob->there = blob->there || there;
                return blob->there && !there;
            },
            [](Hands& hands) { hands.stepToward(cellsOf(3)); }),
        // The herb floats over its cell beside the player once the blob has
        // gone; the picture is taken at the same point of its bob in every run.
        {"the herb at the top of its bob",
         [] {
             for (int i = 0; i < kMapChrSlots; ++i)
                 if (mapGetChrSlot(i)->IsActive() && mapGetChrSlot(i)->GetChrId() == sampledata::kMossBlob)
                     return false;
             return commandInput() && !itemCells(sampledata::kHerb).empty() && itemIconsHeight() >= 0.4499f;
         }},
        {"a picture of the drop",
         [] {
             snap("sample_dungeon_drop");
             return true;
         }},
        dungeonStep("its herb picked up", [] { return holds(sampledata::kHerb); },
                    [](Hands& hands) { hands.stepToward(itemCells(sampledata::kHerb)); }),
        dungeonStep("the chest struck open", [] { return cellsOf(6).empty(); },
                    [](Hands& hands) {
                        if (!hands.strikeNeighbour(6))
                            hands.stepToward(cellsOf(6));
                    }),
        dungeonStep("its potion picked up", [] { return holds(sampledata::kPotion); },
                    [](Hands& hands) { hands.stepToward(itemCells(sampledata::kPotion)); }),
        {"the log settles",
         [] {
             if (!commandInput() || !fadeIsIdle(kFadeScreenSlot) || !messageWindowShows("Picked up Potion."))
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of the log",
         [] {
             snap("sample_dungeon_gains");
             return true;
         }},
        dungeonStep("the stairs, to floor 2",
                    [] { return runGetFloorId() == sampledata::kDungeonPassageFloor && commandInput(); },
                    [](Hands& hands) {
                        hands.stepToward(cellsWhere([](const DunCell& c) { return c.kind == 2; }));
                    }),
        // The message window's last lines from floor 1 run out by frames,
        // and the floor's load takes as many frames as the machine needs:
        // the picture waits for the window to close.
        {"floor 2 settles",
         [] {
             if (!commandInput() || !fadeIsIdle(kFadeScreenSlot) || textLogState().windowShown != 0)
                 return false;
             road().settle = 10;
             return true;
         }},
        {"a picture of the passage",
         [] {
             snap("sample_dungeon_passage");
             return true;
         }},
        thornBlobFight(fight),
        {"a picture after the fight",
         [] {
             if (!commandInput())
                 return false;
             snap("sample_dungeon_fought");
             return true;
         }},
    };
    for (Step& step : mendSteps(fight))
        steps.push_back(std::move(step));
    for (Step& step : potionSteps(fight))
        steps.push_back(std::move(step));
    std::vector<Step> more = {
        dungeonStep("its ember stone picked up", [] { return holds(sampledata::kEmberStone); },
                    [](Hands& hands) { hands.stepToward(itemCells(sampledata::kEmberStone)); }),
        dungeonStep("the stairs, to floor 4",
                    [] { return runGetFloorId() == sampledata::kDungeonGeneratedFloor && commandInput(); },
                    [](Hands& hands) {
                        hands.stepToward(cellsWhere([](const DunCell& c) { return c.kind == 2; }));
                    }),
        {"floor 4 settles",
         [=] {
             if (!commandInput() || !fadeIsIdle(kFadeScreenSlot))
                 return false;
             fight->bagOnFloor4 = bagItems();
             road().settle = 10;
             return true;
         }},
        // The floor is drawn anew on every trip; the hero stands at the
        // middle, where the camera looks.
        {"a picture of the hero on floor 4",
         [] {
             snap("sample_dungeon_generated_hero");
             return true;
         }},
    };
    for (Step& step : trapSteps(fight))
        more.push_back(std::move(step));
    std::vector<Step> rest = {
        dungeonStep("the exit", [] { return questionBoxReady(); },
                    [](Hands& hands) {
                        // Crossed on the way to the chest (its question answered
                        // no): off the exit, and onto it again.
                        const Cell at = playerCell();
                        if (dunGetCellRecord(at.z, at.x)->kind == 8) {
                            std::vector<Cell> off;
                            for (const auto& side : kSides)
                                if (walkable(at.x + side[0], at.z + side[1], kThroughNothing))
                                    off.push_back({at.x + side[0], at.z + side[1]});
                            hands.stepToward(off);
                            return;
                        }
                        hands.stepToward(cellsWhere([](const DunCell& c) { return c.kind == 8; }));
                    }),
        {"the exit's question settles",
         [=] {
             const ItemBox* bag = itemGetBag();
             for (int i = 0; i < bag->GetLength(); ++i)
                 if (const ItemRecord* item = bag->GetItem(i); item != nullptr && item->id != 0)
                     fight->bagAtExit.push_back(item->id);
             road().settle = 10;
             return true;
         }},
        {"a picture of the exit's question",
         [] {
             snap("sample_dungeon_exit_question");
             return true;
         }},
        {"yes, leave", AnswerYes{}},
        {"the result screen",
         [] {
             const DungeonResultWork* result = dungeonResultGetWork();
             return result != nullptr && result->layout != nullptr;
         }},
        // Decide skips the counting: the gains and the money show in full.
        {"its counts skipped", [] { press(kReturn); return true; }},
        {"the counts at their end, the screen open",
         [=] {
             const DungeonResultWork* result = dungeonResultGetWork();
             if (result == nullptr || result->state != 4 || tiGetLayoutState(result->layout) != kTiLayoutOpen)
                 return false;
             for (std::size_t i = 0; i < 6; ++i) {
                 fight->before[i] = result->before[i];
                 fight->gains[i] = result->gains[i];
             }
             fight->resultCounted = true;
             road().settle = 2;
             return true;
         }},
        {"a picture of the result",
         [] {
             snap("sample_dungeon_result");
             return true;
         }},
        {"back in the town", decideUntil([] { return townIn(kTownStateMainMenu); })},
        {"the hero's training in the town",
         [=] {
             fight->after = trainingOf(*chrGetPlayer());
             return true;
         }},
    };
    for (std::vector<Step>* part : {&more, &rest})
        for (Step& step : *part)
            steps.push_back(std::move(step));
    return steps;
}

// ---- Road 4 after road 2: the trip's save, back to the title, continued --------------------------
//
// The town's system list saves the game (the save list's first slot; a
// picture of the list, its frames drawn from the window skin). The
// trip's gains are then taken from the party by the test, so that
// only the load can bring them back; the system list goes back to the
// title, whose cursor starts on "Continue", and the load enters the town
// again through its entry, the trip's gains with it.

std::vector<Step> saveQuitAndContinue()
{
    auto sawSave = std::make_shared<bool>(false);
    auto listFrames = std::make_shared<int>(0);
    std::vector<Step> steps = {
        {"the town's system entry", [] { return townListTo(kTownListMain, kTownSystemEntry); }},
        {"the system list's save",
         [] { return townIn(kTownStateSystemList) && townListTo(kTownListSystem, kTownSaveEntry); }},
        {"the save list, opened",
         [=] {
             if (fileListGetWindow(kFileListList) == nullptr) {
                 if (!townIn(kTownStateSave) && (*listFrames)++ % 20 == 0)
                     press(kReturn);
                 return false;
             }
             road().settle = 20; // its windows' opening
             return true;
         }},
        {"the cursor bar at full light",
         [] {
             // The bar's pulse at its top, where a frame more or less hardly
             // changes it.
             wndWork()->cursorPhase = 1.5707964f;
             return true;
         }},
        {"a picture of the save list",
         [] {
             snap("sample_town_save_list");
             return true;
         }},
        {"the save, back in the system list", decideUntil([=] {
             if (townIn(kTownStateSave))
                 *sawSave = true;
             return *sawSave && townIn(kTownStateSystemList);
         })},
        {"the trip's gains taken away",
         [] {
             itemGetBag()->Clear();
             itemGetStorage()->Clear();
             return true;
         }}};
    for (Step& step : systemListBackToTheTitleMenu())
        steps.push_back(std::move(step));
    std::vector<Step> continued = {
        {"a picture of the menu on Continue",
         [] {
             if (titleCursor() != 1)
                 return false;
             snap("sample_title_menu_on_continue");
             return true;
         }},
        {"Continue", [] { press(kReturn); return true; }},
        {"the load, into the town", decideUntil([] { return townIn(kTownStateMainMenu); })},
        {"the end",
         [] {
             libWinRequestQuit();
             return true;
         }},
    };
    for (Step& step : continued)
        steps.push_back(std::move(step));
    return steps;
}

// ---- Road 6: the time is up, the golem fells the party, the game is over ------------------------
//
// The test moves the calendar to the last day of the time and has the other
// characters fall in earlier cycles (their flags cleared: the game is over
// only once every character has fallen). From the town's main menu the rest
// list's rest ends the day; at daybreak the time is up: the town sends the
// party on its last trip, the prepare menu sets out, and in the golem's den
// the stone golem fells the party. The game-over screen ("Game over";
// picture sample_game_over) leads to the final save, whose questions are
// answered yes (it saves into the save list's first slot), and to the title,
// whose "Exit" ends the program.

constexpr int kRestListRest = 1;

bool playerFallen() { return chrGetPlayer()->GetHp() == 0; }

// The golem's den: the player steps up beside the golem and strikes it on
// every turn of its own; the golem's blows land in between.
Step golemStep()
{
    auto hands = std::make_shared<Hands>();
    return {"the golem fells the party", [=] {
                if (hands->busy())
                    return false;
                if (partGetCurrent() != kPartDungeon || playerFallen())
                    return true;
                if (!commandInput())
                    return false;
                if (!hands->strikeNeighbour(3))
                    hands->stepToward(cellsOf(3));
                return false;
            }};
}

// The final save's slot file as it stood before the final save.
struct SlotBefore {
    bool existed = false;
    std::filesystem::file_time_type written{};
};

std::filesystem::path firstSlotFile() { return platform::remoteStorageFolder() / "SaveData_0001.sav"; }

std::vector<Step> timeUpToGameOver(const std::shared_ptr<SlotBefore>& before)
{
    return {
        {"the last day of the time, the others fallen",
         [] {
             if (!townIn(kTownStateMainMenu))
                 return false;
             progSetCycle(0);
             progSetDay(1);
             for (int id = 1; id <= 11; ++id)
                 if (id != chrGetPlayer()->GetChrId())
                     progSetCharaFlag(id, 0);
             return true;
         }},
        {"the town's rest list", [] { return townIn(kTownStateMainMenu) && townListTo(kTownListMain, kTownRestEntry); }},
        {"its rest", [] { return townIn(kTownStateRestList) && townListTo(kTownListRest, kRestListRest); }},
        {"the day ends, the time is up, the last trip sets out",
         decideUntil([] { return commandInput() && runGetFloorId() == sampledata::kDungeonBossFloor; })},
        golemStep(),
        {"the game-over screen", decideUntil([] {
             const GameOverWork* over = gameOverGetWork();
             return over != nullptr && over->step.state == kGameOverWait && over->layout != nullptr &&
                    over->stillFrames >= 20;
         })},
        {"a picture of the game over",
         [=] {
             snap("sample_game_over");
             std::error_code error;
             before->existed = std::filesystem::exists(firstSlotFile(), error);
             if (before->existed)
                 before->written = std::filesystem::last_write_time(firstSlotFile(), error);
             return true;
         }},
        {"the final save, to the title", decideUntil(titleWaitsForAKey)},
        {"the title's menu",
         [] {
             press(kReturn);
             return true;
         }},
        {"its menu", titleMenuShows},
        {"down to Exit",
         [] {
             if (titleCursor() == kTitleExitRow)
                 return true;
             press(kDown);
             return false;
         }},
        {"Exit", [] { press(kReturn); return true; }},
    };
}

TEST(SampleRoad, WhenTheTimeIsUpTheGolemFellsThePartyAndTheGameIsOverBackToTheTitle)
{
    auto before = std::make_shared<SlotBefore>();
    std::vector<Step> steps = newGameIntoTown(false);
    for (Step& step : timeUpToGameOver(before))
        steps.push_back(std::move(step));
    testsupport::TempDir root;
    int exitCode = -1;
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), std::move(steps), &exitCode));
    const std::vector<int>& parts = road().parts;
    EXPECT_EQ(exitCode, 0);
    // The last trip: the prepare menu (81), the loading screen, the dungeon's
    // front part, the dungeon, its back part, the game over (75), the final
    // save (86), the pre-title part and the title.
    const std::vector<int> over = {kPartTown, 81, 83, 71, kPartDungeon, 72, 75, 86, kPartPreTitle, kPartTitle};
    EXPECT_NE(std::search(parts.begin(), parts.end(), over.begin(), over.end()), parts.end()) << road().partList();
    expectPictures(32);
    // The final save wrote the save list's first slot, its pair with it.
    const std::filesystem::path storage = platform::remoteStorageFolder();
    ASSERT_TRUE(std::filesystem::exists(firstSlotFile())) << storage;
    EXPECT_TRUE(!before->existed || std::filesystem::last_write_time(firstSlotFile()) != before->written)
        << "the final save wrote the slot";
    EXPECT_TRUE(std::filesystem::exists(storage / "SaveData_0001.savslot")) << storage;
}

// The items of the list that are neither in the bag nor in the storage.
std::vector<int> missingOf(const std::vector<int>& items)
{
    std::vector<int> missing;
    for (int item : items)
        if (!gained(item))
            missing.push_back(item);
    return missing;
}

struct TripSeen {
    std::vector<int> missingInTown = {-1};     // of the bag at the exit; -1 until looked at
    std::vector<int> missingAfterLoad = {-1};
    std::vector<std::string> hudPartsMissing; // "none checked" until the HUD is up
};

// The parts of the tests' cockpit (every part the HUD fills) that the HUD's
// live layout lacks at the same path, their paths joined by '/'.
std::vector<std::string> cockpitPartsMissing()
{
    const DungeonHudWork* hud = dungeonHudWork();
    if (hud == nullptr || hud->layout == nullptr)
        return {"the HUD's layout"};
    const testsupport::TiLayoutPlan plan = testsupport::cockpitLayoutPlan(false);
    std::vector<std::string> missing;
    for (std::size_t i = 0; i < plan.parts.size(); ++i) {
        std::vector<std::string> path;
        for (int p = static_cast<int>(i); p != -1; p = plan.parts[static_cast<std::size_t>(p)].parent)
            path.insert(path.begin(), plan.parts[static_cast<std::size_t>(p)].name);
        TiPart* found = tiFindLayoutPart(hud->layout, path[0].c_str());
        std::string joined = path[0];
        for (std::size_t k = 1; k < path.size(); ++k) {
            found = found != nullptr ? tiFindPart(found, path[k].c_str()) : nullptr;
            joined += "/" + path[k];
        }
        if (found == nullptr)
            missing.push_back(joined);
    }
    return missing;
}

// Keeps the part (x, y, width, height) of a picture taken: the part every
// run draws alike.
void keepPart(const std::string& name, int x, int y, int width, int height)
{
    auto found = road().pictures.find(name);
    if (found == road().pictures.end() || found->second.width != framecapture::kPictureWidth)
        return;
    testsupport::Image part(width, height);
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            std::copy_n(found->second.pixel(x + column, y + row), 4, part.pixel(column, row));
    found->second = std::move(part);
}

TEST(SampleRoad, AValleyTripFromTheTownIsSavedAndContinuedFromTheTitle)
{
    auto seen = std::make_shared<TripSeen>();
    auto blob = std::make_shared<BlobSeen>();
    auto fight = std::make_shared<TripLog>();
    std::vector<Step> steps = newGameIntoTown(false);
    seen->hudPartsMissing = {"none checked"};
    for (Step& step : dungeonTrip(blob, fight)) {
        const bool hall = step.name == "a picture of the hall";
        steps.push_back(std::move(step));
        if (hall)
            steps.push_back({"the cockpit's parts", [=] {
                                 seen->hudPartsMissing = cockpitPartsMissing();
                                 return true;
                             }});
    }
    steps.push_back({"the gains in the town", [=] {
                         seen->missingInTown = missingOf(fight->bagAtExit);
                         return true;
                     }});
    for (Step& step : saveQuitAndContinue()) {
        if (step.name == "the end")
            steps.push_back({"the gains after the load", [=] {
                                 seen->missingAfterLoad = missingOf(fight->bagAtExit);
                                 return true;
                             }});
        steps.push_back(std::move(step));
    }

    testsupport::TempDir root;
    int exitCode = -1;
    floorAtLongStep().clear();
    ASSERT_NO_FATAL_FAILURE(playSampleGame(root.path(), std::move(steps), &exitCode));
    if (road().timedOut)
        ADD_FAILURE() << floorAtLongStep();

    const std::vector<int>& parts = road().parts;
    EXPECT_EQ(exitCode, 0);
    // The trip: the town, the loading screen (83), the dungeon's front part
    // (71), the dungeon (70), its back part (72) and the town again.
    const std::vector<int> trip = {kPartTown, 83, 71, kPartDungeon, 72, kPartTown};
    EXPECT_NE(std::search(parts.begin(), parts.end(), trip.begin(), trip.end()), parts.end()) << road().partList();
    // The trip: the moss blob stood a blow, the thorn blob two; the bag held
    // the finds (the herb, the ember stone; the potion was used) on arriving
    // on floor 4, and everything it held at the exit came home.
    EXPECT_GE(fight->blowsStood, 2) << "the thorn blob stood two blows";
    const auto found = [&](int item) {
        return std::find(fight->bagOnFloor4.begin(), fight->bagOnFloor4.end(), item) != fight->bagOnFloor4.end() ? 1 : 0;
    };
    EXPECT_EQ(found(sampledata::kHerb) + found(sampledata::kEmberStone), 2) << "the finds in the bag on floor 4";
    // The potion from the bag: used up, and 80 hit points mended up to the
    // most.
    EXPECT_TRUE(fight->potion.held);
    EXPECT_FALSE(fight->potion.heldAfter) << "the potion was used up";
    EXPECT_EQ(fight->potion.hpAfter, std::min<std::uint64_t>(fight->potion.hpBefore + 80, fight->potion.maxHp))
        << "the potion's hit points, from " << fight->potion.hpBefore;
    EXPECT_EQ(seen->missingInTown, std::vector<int>{}) << "the bag's items at the exit came home";
    EXPECT_TRUE(blob->wounded) << "the blob stood a blow before the next felled it";
    // Both sides' blows may miss (the draws are the clock's, so only
    // printed): the hero's at the thorn blob by its hide, the blob's plain
    // blows at the hero by their hit chance from the front, side or back.
    // Each of its blows that landed is told in the log.
    EXPECT_GE(fight->heroMissed, 0) << "the fight's lines were counted";
    EXPECT_GE(fight->thornBlows, 1) << "the thorn blob struck back";
    EXPECT_EQ(fight->thornLandedLines, fight->thornBlows - fight->thornMissed) << "its landed blows' lines";
    std::printf("the thorn blob's fight: the hero missed %d times; the thorn blob struck %d times, %d missed\n",
                fight->heroMissed, fight->thornBlows, fight->thornMissed);
    // Mend, from the skill list's recovery tab: 8 magic points spent, and
    // 40 hit points mended, up to the most.
    const MendSeen& mend = fight->mend;
    EXPECT_EQ(mend.category, kHudRecovery);
    EXPECT_EQ(mend.mpAfter, mend.mpBefore - sampledata::kMendCost) << "Mend's magic points spent";
    EXPECT_EQ(mend.hpAfter, std::min<std::uint64_t>(mend.hpBefore + sampledata::kMendAmount, mend.maxHp))
        << "Mend's hit points mended, from " << mend.hpBefore;
    EXPECT_GE(mend.lines, 1) << "the log tells what Mend did";
    // The chest's trap sprang and its line tells what it did: a kind that
    // did something left its mark on the hero or the bag; a trap that did
    // nothing left both as they were.
    const TrapSeen& trap = fight->trap;
    EXPECT_TRUE(trap.boxLine) << "the chest's line";
    ASSERT_GE(trap.kind, 1);
    ASSERT_LE(trap.kind, 7);
    const TrapLines& lines = trapLines()[static_cast<std::size_t>(trap.kind - 1)];
    const bool did = trap.line.find(lines.done) != std::string::npos;
    const bool idle = std::any_of(lines.idle.begin(), lines.idle.end(),
                                  [&](const char* line) { return trap.line.find(line) != std::string::npos; });
    EXPECT_TRUE(did || idle) << "trap kind " << trap.kind << ", line: " << trap.line;
    if (did) {
        const bool hurt = trap.hpAfter < trap.hpBefore || trap.hpBefore < 20; // below 20 the wall takes nothing
        switch (trap.kind) {
        case 1: EXPECT_TRUE(trap.poisoned && hurt) << "needles"; break;
        case 2: EXPECT_TRUE(trap.caught) << "a net"; break;
        case 3:
        case 5: EXPECT_TRUE(hurt) << "kind " << trap.kind; break;
        case 6:
        case 7: EXPECT_EQ(trap.bagAfter, trap.bagBefore - 1) << "kind " << trap.kind << " took an item"; break;
        default: break; // a weapon's level
        }
    } else {
        EXPECT_EQ(trap.hpAfter, trap.hpBefore) << "trap kind " << trap.kind;
        EXPECT_EQ(trap.bagAfter, trap.bagBefore) << "trap kind " << trap.kind;
    }
    lookOnly({"sample_dungeon_trap", "sample_dungeon_battle_menu", "sample_dungeon_items", "sample_dungeon_item_use"});
    // The hero grew on the trip: the result counted the foes' gains onto its
    // six training parameters, which the town finds raised by them.
    ASSERT_TRUE(fight->resultCounted);
    int gained = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(fight->after[i], fight->before[i] + fight->gains[i]) << "training parameter " << i;
        gained += fight->gains[i];
    }
    EXPECT_GT(gained, 0) << "the trip's gains";
    // The sample's cockpit keeps every part the HUD fills.
    EXPECT_EQ(seen->hudPartsMissing, std::vector<std::string>{});
    // The second visit of the title continues (the game set-up and the load,
    // 66) into the town through the town entry, without the new game's road.
    const std::vector<int> continued = {kPartPreTitle, kPartTitle, 62, 66, kPartTownEntry, 88, kPartTown};
    EXPECT_NE(std::search(parts.begin(), parts.end(), continued.begin(), continued.end()), parts.end())
        << road().partList();
    EXPECT_EQ(std::count(parts.begin(), parts.end(), kPartCharacterSelect), 1) << road().partList();
    EXPECT_EQ(seen->missingAfterLoad, std::vector<int>{}) << "the load brought the saved gains back";
    // The generated floor differs from trip to trip: its pictures keep the
    // hero on its cell in the middle (from its face down: the ground behind
    // its head is whatever cell lies behind it), and the question box over
    // the floor.
    keepPart("sample_dungeon_generated_hero", 302, 169, 36, 33);
    // The skill list's panel (the HUD beside it shows the hit points the
    // fight left).
    keepPart("sample_dungeon_skill_list", 395, 67, 233, 195);
    keepPart("sample_dungeon_exit_question", 150, 123, 340, 120);
    lookOnly({"sample_dungeon_fought"});
    expectPictures(32);
    // The save pair of slot 1, the save list's first slot.
    const std::filesystem::path storage = platform::remoteStorageFolder();
    EXPECT_TRUE(std::filesystem::exists(storage / "SaveData_0001.sav")) << storage;
    EXPECT_TRUE(std::filesystem::exists(storage / "SaveData_0001.savslot")) << storage;
}

} // namespace

