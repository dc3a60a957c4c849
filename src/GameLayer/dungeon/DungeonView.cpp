/*
 * Moves the dungeon camera and draws the per-frame display over the grid. The loop's handlers for
 * the camera states answer the next loop state, dunViewFrame then advances the camera, and
 * dunUpdateDisplay draws overlays, markers, minimap and icons. Both passes share two file-level
 * records: the overlay switches and the view work, where a turn in progress is kept between
 * frames. The turn tables are read straight from the bytes of the dungeon settings record. The
 * overlay helpers share one pattern: a function walks the cells of an area and calls back for
 * each, and the callback draws or highlights.
 */
#include "GameLayer/dungeon/DungeonView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "GameLayer/AI/EnemyThink.h"
#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/battle/Battle.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/battle/ItemAbilities.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/MapIcons.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/MapModel.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/dungeon/RoomEvents.h"
#include "GameLayer/dungeon/Traps.h"
#include "GameLayer/model/GridPlacement.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/Directions.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"

namespace {

DunOverlayWork overlays;
DunViewWork view;

constexpr float kPi = 3.14159265f;
constexpr std::uint32_t kPadMinimap = 32;
constexpr std::uint32_t kPadLeft = 256;
constexpr std::uint32_t kPadRight = 512;
constexpr std::uint32_t kPadTurn = 0x4000;
constexpr int kQuickTurnFrames = 7;
constexpr int kPresetBlendFrames = 4;
constexpr int kQuickTurnRows = 2;
constexpr int kQuickTurnEntries = 16;
constexpr int kPresetEntries = 12;
constexpr int kPresetRows = 4;
constexpr float kTurnMarkerHeight = 2.0f;
constexpr float kTurnMarkerRadius = 0.3f;
constexpr int kPartBlinkFrames = 8;

bool held(std::uint32_t mask)
{
    return VxPad_IsHeld(nullptr, mask) != 0;
}

bool pressed(std::uint32_t mask)
{
    return VxPad_IsTriggered(nullptr, mask) != 0;
}

// The offset counts bytes into the settings record. Copying the bytes out avoids reading a float
// through a pointer of another type or alignment.
float readFloat(std::size_t offset)
{
    float value = 0.0f;
    std::memcpy(&value, dunGetDungeonSettings() + offset, sizeof value);
    return value;
}

std::int32_t readInt(std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, dunGetDungeonSettings() + offset, sizeof value);
    return value;
}

// Degrees into 0..360; a yaw that reaches 360 is 0.
float wrapDegrees(float degrees)
{
    // fmod keeps the sign of its input, so -90 stays -90 here and becomes 270 by the addition
    // below.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in a float, which would break the
    // range, so it is folded to 0.
    if (wrapped >= 360.0f)
        wrapped = 0.0f;
    return wrapped;
}

float yawDegrees()
{
    return wrapDegrees(mapCamGetYaw() * 180.0f / kPi);
}

void setYawDegrees(float degrees)
{
    mapCamSetYaw(wrapDegrees(degrees) * kPi / 180.0f);
}

// ---- quick turn ----

bool quickTurnStart(int row)
{
    const float yaw = yawDegrees();
    for (int i = 0; i < dunQuickTurnCount(); ++i) {
        float angle = 0.0f, offset = 0.0f;
        dunQuickTurnEntry(row, i, &angle, &offset);
        // The window reaches 0.1 degrees above the yaw: an entry at 90 matches a yaw of 89.95. The
        // first match in the row wins.
        if (angle >= yaw && angle <= yaw + 0.1f) {
            view.quickActive = 1;
            view.quickFrame = 0;
            view.quickRow = row;
            view.quickStartYaw = yaw;
            // The target stays unwrapped so that the blend keeps the offset's direction. From 350
            // with offset 45 it runs to 395, and setYawDegrees turns that into 35.
            view.quickTargetYaw = yaw + offset;
            // Held for the whole turn; quickTurnFrame releases it on the last frame, so a new way
            // of ending the turn must release it too.
            SkillTargetContext::Lock();
            return true;
        }
    }
    // No entry at this yaw: no turn starts.
    return false;
}

// Starts a turn and advances a running one. A turn that starts here also gets its first step in
// the same call, at its start yaw, so a whole turn takes eight calls, frames 0 to 7.
void quickTurnFrame()
{
    const int state = dunLoopGetState();
    if (!view.quickActive && (state == 28 || state == 50)) {
        const bool idle = playerGetActionState() == kActIdle;
        // The player must be idle with its hold set, and the turn button must be up. If left and
        // right are pressed together, left wins.
        if (idle && chrGetPlayer()->hold != 0 && !held(kPadTurn)) {
            if (pressed(kPadLeft))
                quickTurnStart(1);
            else if (pressed(kPadRight))
                quickTurnStart(0);
        }
    }
    if (!view.quickActive)
        return;
    const float t = static_cast<float>(view.quickFrame) / static_cast<float>(kQuickTurnFrames);
    setYawDegrees(view.quickStartYaw + (view.quickTargetYaw - view.quickStartYaw) * t);
    // Tested after the yaw is set, so that frame 7 (t = 7/7) still lands exactly on the target
    // before the turn ends.
    if (view.quickFrame >= kQuickTurnFrames) {
        view.quickActive = 0;
        SkillTargetContext::Unlock();
        return;
    }
    ++view.quickFrame;
}

// ---- zoom ----

void zoomFrame()
{
    // In other camera modes the zoom and distance are left untouched, and a press of the toggle is
    // not taken.
    if (mapCamGetMode() != 1)
        return;
    // Without the zoom toggle the floor's own zoom: the floor record as read
    // carries no camera byte, so every floor takes zoom 0.
    int zoom = 0;
    // The toggle chooses between zoom 1 and 3. Its value survives while the bit is off, so the
    // last choice returns when the bit is set again.
    if (gameModeTestBit(41)) {
        if (pressed(kPadTurn))
            view.zoomToggle ^= 1;
        zoom = view.zoomToggle ? 3 : 1;
    }
    mapCamSetZoom(zoom);
    mapCamSelectDistance(1);
}

// ---- turn presets ----

bool loadPreset(int index)
{
    // Aims the blend at one preset from wherever the camera stands now. Without presets it returns
    // false and changes nothing.
    const int count = dunPresetCount();
    if (count <= 0)
        return false;
    // Steps past either end wrap round: with 8 presets, -1 becomes 7 and 8 becomes 0.
    if (index < 0)
        index = count - 1;
    if (index >= count)
        index = 0;
    view.presetTarget = index;
    view.blendStart[0] = mapCamGetPitch();
    view.blendStart[1] = yawDegrees();
    // The table gives yaw first and pitch second while the blend arrays hold pitch first, hence
    // the crossed arguments.
    dunPresetEntry(view.presetRow, index, &view.blendTarget[1], &view.blendTarget[0]);
    // Blending begins on the next call of presetStep, which counts its frames from 0.
    view.presetSub = 3;
    view.presetFrames = 0;
    return true;
}

// One frame of the turn shared by states 35 and 36. It returns the given state while the turn goes
// on and exitState once it is done. The phase lives in view.presetSub: pick a preset, blend to it,
// then wait for another press or the release of the turn button.
int presetStep(int state, int exitState)
{
    switch (view.presetSub) {
    case 0: {
        view.presetRow = runGetDungeonKind() == 3 ? 2 : 0;
        const float yaw = yawDegrees();
        int current = -1;
        for (int i = 0; i < dunPresetCount() && current < 0; ++i) {
            float angle = 0.0f, pitch = 0.0f;
            dunPresetEntry(view.presetRow, i, &angle, &pitch);
            // Takes the first entry in table order that is not below the yaw: with 0, 45 and 90 in
            // the table, a yaw of 50 picks 90. The stored direction then moves one entry on from
            // there.
            if (angle >= yaw)
                current = i;
        }
        // With an empty table, or no entry at or above the yaw, the step ends in this same call.
        if (current < 0) {
            view.presetSub = 1;
            break;
        }
        view.presetCurrent = current;
        loadPreset(current + view.direction);
        break;
    }
    case 3: {
        // Counted before use, so the four blend frames stand at 1/4, 2/4, 3/4 and 4/4, and the
        // last one reaches the preset exactly.
        ++view.presetFrames;
        const float t = std::min(1.0f, static_cast<float>(view.presetFrames) / kPresetBlendFrames);
        mapCamSetPitch(view.blendStart[0] + (view.blendTarget[0] - view.blendStart[0]) * t);
        float to = view.blendTarget[1];
        setYawDegrees(view.blendStart[1] + (to - view.blendStart[1]) * t);
        if (view.presetFrames >= kPresetBlendFrames) {
            view.presetCurrent = view.presetTarget;
            view.presetSub = 2;
        }
        break;
    }
    // Presses are looked at before the release, so a press in the frame where the turn button goes
    // up still starts one more blend.
    case 2:
        if (pressed(kPadRight))
            loadPreset(view.presetCurrent + 1);
        else if (pressed(kPadLeft))
            loadPreset(view.presetCurrent - 1);
        else if (!held(kPadTurn))
            view.presetSub = 1;
        break;
    default:
        break;
    }
    // While aiming, the look-at point follows the skill target across the floor and keeps its own
    // height. This runs on the finishing frame as well.
    if (state == 36) {
        SkillTargetContext::Update();
        float x = 0.0f, z = 0.0f;
        SkillTargetContext::GetTargetPos(&x, &z);
        float target[3];
        mapCamGetTarget(target);
        mapCamSetTarget(x, target[1], z);
    }
    if (view.presetSub == 1) {
        // Back to phase 0, so that the next entry into either state picks its preset afresh.
        view.presetSub = 0;
        return exitState;
    }
    return state;
}

// ---- the great boss's visibility ----

bool cellInBossArea(const CHR_BASE* boss, int x, int z)
{
    // Tests the cell against the boss's range row laid from its own cell, in column 4 whatever way
    // the boss faces.
    return chrCellInPattern(x, z, boss->cellX, boss->cellZ, boss->GetRangeTable(), boss->GetRangeRow(), 4);
}

void bossVisibilityFrame()
{
    const CHR_BASE* boss = chrGetVorlanth();
    if (!boss)
        return;
    // With the range test off this stays false, and the models are shown.
    bool inside = false;
    if (overlays.bossRangeTest) {
        float saved[3];
        mapCamGetSaved(saved);
        // A cell size that is not positive is replaced by 1, which keeps the divisions below
        // defined.
        const float size = dunGetCellSize() > 0.0f ? dunGetCellSize() : 1.0f;
        // floor rather than a plain cast, because a cast rounds towards zero: with size 2, a
        // position of -1 is cell -1, where a cast would give cell 0.
        inside = cellInBossArea(boss, static_cast<int>(std::floor(saved[0] / size)),
                                static_cast<int>(std::floor(saved[2] / size)));
    }
    mapObjModelsSetVisible(inside ? 0 : 1);
}

// ---- overlays ----

void drawCell(int kind, int x, int z, float height)
{
    gridOverlayDrawCell(kind, x, height, z, dunGetCellSize());
}

void drawGoalLine()
{
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            if (dunTestRouteMark(z, x, 3))
                drawCell(19, x, z, 0.03f);
}

// Every cell of a character's attack area: its range row in column 4, laid
// from its cell.
template <typename Each>
void forAttackArea(const CHR_BASE& chr, int ox, int oz, Each each)
{
    enemyForEachRowCell(chr.GetRangeTable(), chr.GetRangeRow(), 4, ox, oz, each);
}

// Every cell of the area a character's action lays: area mode 0 from the
// action's target cell, 1 from the character's own (part) cell, each with
// the action's row; other modes from its own cell with its range row. A
// great boss lays it against its facing; programs 18, 19 and 21 in their
// fixed direction.
template <typename Each>
void forActionArea(const CHR_BASE& chr, Each each)
{
    const int mode = chr.GetAreaMode();
    const int row = mode == 0 || mode == 1 ? chr.GetSkillId() : chr.GetRangeRow();
    int x = 0, z = 0;
    // The qualified name calls CChrAtk's own GetTarget, without dispatch to an override and past
    // any function of that name in a derived class.
    if (mode == 0)
        chr.CChrAtk::GetTarget(&x, &z);
    else
        chr.GetPartCell(&x, &z);
    int direction = chrIsVorlanthEnemy(&chr) ? dirOppositeFacing(chr.facing) : dirFromAngle(chr.facing);
    const int program = chr.GetAiProgram();
    if (program == 18 || program == 19 || program == 21)
        direction = chr.GetFixedDir();
    enemyForEachRowCell(chr.GetRangeTable(), row, direction, x, z, each);
}

// Accepts null, so the callers can pass an empty slot or a missing attacker directly.
bool onMap(const CHR_BASE* chr)
{
    return chr != nullptr && chr->IsActive() != 0;
}

bool isMapEnemy(const CHR_BASE* chr)
{
    return onMap(chr) && chr->GetObjKind() == kChrEnemy;
}

void drawBossMarkers()
{
    const CHR_BASE* boss = chrGetVorlanth();
    if (!boss || boss->GetActionTurnCount() <= 0)
        return;
    // The ring around the 2 by 2 block whose lowest corner is the boss's cell: for a boss at (10,
    // 10) the block ends at (11, 11) and the ring covers 9 to 12 both ways.
    static constexpr int kAround[12][2] = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {2, 0},
                                           {-1, 1},  {2, 1},  {-1, 2}, {0, 2},  {1, 2},  {2, 2}};
    for (const auto& offset : kAround) {
        const int x = boss->cellX + offset[0];
        const int z = boss->cellZ + offset[1];
        drawCell(11, x, z, 0.04f);
        minimapMark(x, z);
    }
}

// The order of a part: its turn ratio against the player, 0..4; 0 while
// its wait is not positive or it stands in state 5.
int attackOrderOf(const CHR_BASE& part)
{
    if (chrGetAiRangeValue(&part) <= 0 || part.GetState() == 5)
        return 0;
    // The upper limit of 4 also keeps the order inside the five entries of kOrderKinds.
    return std::clamp(chrGetTurnRatio(&part, chrGetPlayer()), 0, 4);
}

// One queued part: its attack area in the overlay of its order, a little
// higher the lower the order.
void drawOrderedArea(ChrBucketEntry* entry, std::int32_t order)
{
    static constexpr int kOrderKinds[5] = {19, 19, 18, 17, 16};
    // Order 0 lies at 0.04 and order 4 at 0.036, so overlapping areas do not share one plane.
    // Orders 0 and 1 use the same overlay, 19.
    const float height = 0.03f + static_cast<float>(10 - order) * 0.001f;
    forActionArea(*entry->character, [&](int x, int z) { drawCell(kOrderKinds[order], x, z, height); });
}

// The great boss's acting parts (or the battle's current attacker alone),
// queued by their order in the bucketed list: the highest order is drawn
// first.
void drawAttackOrder(bool attackerOnly)
{
    // The list is reset and given its callback before anything is added. The areas are drawn by
    // the walk at the end, which hands the entries to drawOrderedArea.
    chrBucketReset();
    chrBucketSetCallback(drawOrderedArea);
    auto add = [](CHR_BASE* part) {
        if (!onMap(part))
            return;
        // A part in action phase 0 is left out unless game-mode bit 35 is set.
        if (part->GetActionPhase() == 0 && !gameModeTestBit(35))
            return;
        const int order = attackOrderOf(*part);
        chrBucketAdd(order, part, order);
    };
    if (attackerOnly) {
        // There may be no attacker; the null check inside add covers that case.
        add(battleGet().GetAttacker());
    } else if (CHR_BASE* boss = chrGetVorlanth()) {
        // Follows the chain of parts from its root and stops early when the list holds
        // kChrBucketEntries entries.
        for (CHR_BASE* part = chrGetLinkRoot(boss); part != nullptr && chrBucketList().total < kChrBucketEntries;
             part = part->GetNextPart())
            add(part);
    }
    chrBucketWalk();
}

// The areas of summoned characters: a summon's leader with overlay 5, a
// follower with 8 (7 when it is no enemy).
void drawSpawnAreas()
{
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        // An empty or inactive slot counts as spawn kind 0, so the test below skips it before the
        // pointer is used again.
        const int spawn = onMap(chr) ? chr->GetSpawnKind() : 0;
        if (spawn != 1 && spawn != 2)
            continue;
        const int kind = spawn == 1 ? 5 : chr->GetKind() == kChrEnemy ? 8 : 7;
        // Each overlay gets its own height (5 at 0.035, 7 at 0.037, 8 at 0.038), so that crossing
        // areas stay apart.
        const float height = 0.03f + static_cast<float>(kind) * 0.001f;
        forActionArea(*chr, [&](int x, int z) { drawCell(kind, x, z, height); });
    }
}

// The attack areas of the enemies whose status record marks them as
// dangerous; a great boss's only while the boss range test is on.
void drawDangerAreas()
{
    if (gameModeTestBit(51))
        return;
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* chr = mapGetChrSlot(i);
        // Characters linked to another one are passed over here.
        if (!isMapEnemy(chr) || chr->GetStatusByte233() == 0 || chr->GetLinkedChr() != nullptr)
            continue;
        if (chrIsVorlanth(chr->GetChrId()) && !overlays.bossRangeTest)
            continue;
        forAttackArea(*chr, chr->cellX, chr->cellZ, [&](int x, int z) { drawCell(4, x, z, 0.102f); });
    }
}

// The goal and order displays each replace the normal overlays, and the goal line wins if both are
// set. The normal path draws the range overlay first, then, from state 22 on, the route, boss,
// attack, summon and danger areas.
void drawOverlays(int state)
{
    if (!overlays.master)
        return;
    overlayStepFrame();
    overlayPulse();
    if (overlays.goalDisplay) {
        drawGoalLine();
        return;
    }
    if (overlays.orderDisplay) {
        drawAttackOrder(true);
        return;
    }
    GridOverlay& grid = overlayGet();
    // The conditional binds more loosely than ||, so the whole chain decides between 1 and 0.
    // States 33, 36 and 50 show the range even when dunRangeOverlayWanted says no.
    grid.shown = dunRangeOverlayWanted() || state == 33 || state == 36 || state == 50 ? 1 : 0;
    const PC_CHR* player = chrGetPlayer();
    if (grid.shown) {
        if (state == 50 || state == 36) {
            overlaySkillRange(player->cellX, player->cellZ, dunGetCellSize());
        } else if (state == 33) {
            // In free look the range is laid from the camera's look-at point instead of the
            // player, with -1 in place of a facing.
            float target[3];
            mapCamGetTarget(target);
            overlayMoveRange(dunGetMap(), target[0], target[2], -1, 1);
        } else {
            // The facing is rounded to the nearest of eight 45-degree steps, and the mask wraps
            // it: -45 degrees gives -1, which becomes 7, and a full turn gives 8, which becomes 0.
            overlayMoveRange(dunGetMap(), player->position[0], player->position[2],
                             static_cast<int>(std::lround(player->facing / (kPi / 4.0f))) & 7, 1);
        }
    }
    if (state < 22)
        return;
    dunGoalRouteDraw();
    drawBossMarkers();
    drawAttackOrder(false);
    drawSpawnAreas();
    drawDangerAreas();
}

// The player's turns before an enemy acts: its wait over the player's step,
// rounded up, at most 4.
int turnsBeforeActing(const CHR_BASE& enemy)
{
    const int wait = enemy.GetTurnValue();
    if (wait <= 0)
        return 0;
    // The step is at least 1, which protects the division. A wait of 250 with a step of 100 gives
    // (250 + 99) / 100 = 3 turns.
    const int step = std::max(chrGetPlayer()->mode, 1);
    return std::min((wait + step - 1) / step, 4);
}

// A flat diamond turned by the marker angle, centred above an enemy, in the
// overlay colour of its number.
void drawTurnMarker(const CHR_BASE& enemy, int turns)
{
    const OverlayColour& c = overlayGet().colours[std::clamp(turns, 0, kOverlayColours - 1)];
    const float cx = enemy.position[0], cy = enemy.position[1] + kTurnMarkerHeight, cz = enemy.position[2];
    const float r = kTurnMarkerRadius;
    GptVertex v[4];
    for (int i = 0; i < 4; ++i) {
        const float a = overlays.markerAngle + static_cast<float>(i) * kPi / 2.0f;
        v[i] = {cx + r * std::cos(a), cy, cz + r * std::sin(a), 1, c.r, c.g, c.b, 1.0f, 0, 0};
    }
    // The 2 is the number of triangles: a fan of four corners makes two.
    gptDrawPrim(kGptTriangleFan, v, 2, nullptr);
}

// The cells the player would hit now: the skill's hit cells while it aims
// (state 50), else the front cell, the weapon's extra cells and, with
// ability 4, the cell two ahead.
template <typename Each>
void forPlayerHitCells(int state, Each each)
{
    if (state == 50) {
        for (int i = 0; i < SkillTargetContext::GetHitCount(); ++i)
            each(SkillTargetContext::GetHitX(i), SkillTargetContext::GetHitZ(i));
        return;
    }
    PC_CHR* player = chrGetPlayer();
    const int d = dirFromAngle(player->facing);
    each(player->cellX + dirGetDx(d), player->cellZ + dirGetDy(d));
    ItemAttackCell cells[kItemAttackCells];
    int count = 0;
    itemWeaponAttackCells(player, cells, &player->GetWeapon(), &count);
    // The count is checked against the array size as well, so a larger count cannot read past the
    // cells.
    for (int i = 0; i < count && i < kItemAttackCells; ++i)
        each(cells[i].x, cells[i].z);
    if (itemHoldsAbility(&player->GetWeapon(), 4))
        each(player->cellX + 2 * dirGetDx(d), player->cellZ + 2 * dirGetDy(d));
}

void rangeMarkersFrame(int state)
{
    if (!overlays.rangeMarkers)
        return;
    // 12 degrees a call, a full turn in 30 calls; fmod keeps the angle from growing without end.
    overlays.markerAngle = std::fmod(overlays.markerAngle + 12.0f * kPi / 180.0f, 2.0f * kPi);
    for (int i = 0; i < kMapChrSlots; ++i) {
        const CHR_BASE* enemy = mapGetChrSlot(i);
        if (!isMapEnemy(enemy) || chrGetStatusByte272(*enemy) == 0)
            continue;
        const int action = enemy->GetState();
        // Enemies in states other than 0 and 5 to 7 get no marker.
        if (action == 0 || (action >= 5 && action <= 7))
            drawTurnMarker(*enemy, turnsBeforeActing(*enemy));
    }
    // Ordinary enemies on those cells light up; the great boss's parts
    // standing there blink instead.
    const bool blinkOn = (overlayGet().frame / kPartBlinkFrames) % 2 == 0;
    // The blink has a period of 16 overlay frames: the boss's parts are lit in frames 0 to 7 and
    // left alone in 8 to 15.
    forPlayerHitCells(state, [&](int x, int z) {
        // Facing outwards on the map's edge gives cells beyond it, such as x = -1; they are
        // dropped before the search through the slots.
        if (x < 0 || z < 0 || x >= kMapSide || z >= kMapSide)
            return;
        for (int i = 0; i < kMapChrSlots; ++i) {
            CHR_BASE* chr = mapGetChrSlot(i);
            if (!isMapEnemy(chr))
                continue;
            int px = 0, pz = 0;
            // Compared by part cell, because a part of the great boss can stand elsewhere than its
            // character's cell.
            chr->GetPartCell(&px, &pz);
            if (px != x || pz != z)
                continue;
            if (!chrIsVorlanthEnemy(chr) || blinkOn)
                chr->SetHighlight(1);
        }
    });
}

bool minimapShownIn(int state, int previousState)
{
    switch (state) {
    case 25:
    case 26:
    case 28:
    case 33:
    case 34:
    case 39:
    case 43:
        return true;
    // State 29 shows the minimap unless the frame began in state 57.
    case 29:
        return previousState != 57;
    default:
        return false;
    }
}

void minimapFrame(int previousState)
{
    const int state = dunLoopGetState();
    Minimap& minimap = minimapGet();
    const bool normal = minimapShownIn(state, previousState);
    // The view mode can be flipped only while the state shows the minimap; presses in other states
    // are ignored here.
    if (normal && pressed(kPadMinimap))
        view.minimapViewMode ^= 1;
    minimap.visible = normal && mapMdlGetKind() != 0 ? 1 : 0;
    // A floor's build stops the tracking until its characters stand on the
    // new grid; from the run's first frame on it takes every update.
    minimap.tracking = 1;
    // In free look the minimap follows the camera's look-at point, so it shows the place being
    // viewed rather than the player's.
    if (state == 33) {
        float target[3];
        mapCamGetTarget(target);
        const float size = dunGetCellSize() > 0.0f ? dunGetCellSize() : 1.0f;
        minimapTrack(static_cast<int>(target[0] / size), static_cast<int>(target[2] / size));
    } else {
        const PC_CHR* player = chrGetPlayer();
        minimapTrack(player->cellX, player->cellZ);
    }
}

// A test aid: with game-mode bit 42, mask 32 plays skill sequence 1000 on
// the player.
void debugSequenceFrame()
{
    // Static because the request is polled over later frames and has to outlive the call that
    // starts it.
    static ChrEveRequest request;
    switch (view.debugSequence) {
    case 0: {
        if (!gameModeTestBit(42) || !pressed(kPadMinimap))
            break;
        char name[128];
        if (!chrEveSkillFileName(name, sizeof name, 1000, 1))
            break;
        // Clears the result of an earlier run, since a done flag left set would end the new one at
        // its first poll.
        request = ChrEveRequest{};
        chrEveSeqRequest(&request, name, chrGetPlayer(), 0);
        view.debugSequence = 1;
        break;
    }
    case 1:
    case 2:
        chrEveSeqPoll(&request);
        // A finished request returns to idle, request state 2 counts as playing, and anything else
        // still counts as loading.
        view.debugSequence = request.done != 0 ? 0 : request.state == 2 ? 2 : 1;
        break;
    default:
        view.debugSequence = 0;
        break;
    }
}

} // namespace

DunOverlayWork& dunOverlayWork()
{
    return overlays;
}

DunViewWork& dunViewWork()
{
    return view;
}

void dunViewReset()
{
    overlays = DunOverlayWork{};
    view = DunViewWork{};
}

void dunSetAreaLight(int on)
{
    view.areaLight = on;
}

// Leaves rangeMarkers and the marker angle as they are.
void dunOverlaySwitchesSetAll()
{
    overlays.master = 1;
    overlays.orderDisplay = 0;
    overlays.goalDisplay = 0;
    overlays.bossRangeTest = 1;
}

void dunOverlaySetMaster(int on)
{
    overlays.master = on;
}

// ---- camera tables ----

int dunQuickTurnCount()
{
    // The count in the record is limited to the row length, so a loop over it stays inside the
    // row.
    return std::clamp(readInt(0), 0, kQuickTurnEntries);
}

void dunQuickTurnEntry(int row, int i, float* angle, float* offset)
{
    row = std::clamp(row, 0, kQuickTurnRows - 1);
    i = std::clamp(i, 0, kQuickTurnEntries - 1);
    // Each entry takes 8 bytes: row 1, entry 2 is at 8 + 18 * 8 = 152. The two rows end at byte
    // 264, where the preset count begins.
    const std::size_t at = 8 + static_cast<std::size_t>(row * kQuickTurnEntries + i) * 8;
    *angle = readFloat(at);
    *offset = readFloat(at + 4);
}

int dunPresetCount()
{
    return std::clamp(readInt(264), 0, kPresetEntries);
}

void dunPresetEntry(int row, int i, float* yaw, float* pitch)
{
    row = std::clamp(row, 0, kPresetRows - 1);
    i = std::clamp(i, 0, kPresetEntries - 1);
    // Row 2, entry 3 is at 268 + 27 * 8 = 484.
    const std::size_t at = 268 + static_cast<std::size_t>(row * kPresetEntries + i) * 8;
    *yaw = readFloat(at);
    *pitch = readFloat(at + 4);
}

// ---- view states ----

int dunFreeCamera()
{
    if (pressed(controlSchemeButtonB())) {
        presentation().sndPlaySe(3);
        return 28;
    }
    const VxPadState* pad = VxPad_Get(0);
    int dx = 0, dz = 0;
    padDirectionStep(static_cast<unsigned>(stickDirectionBits(1)), &dx, &dz);
    const float size = dunGetCellSize() > 0.0f ? dunGetCellSize() : 1.0f;
    float target[3];
    mapCamGetTarget(target);
    // 15 percent of a cell per frame: 0.3 for a cell size of 2.
    target[0] += static_cast<float>(dx) * size * 0.15f;
    target[2] += static_cast<float>(dz) * size * 0.15f;
    const PC_CHR* player = chrGetPlayer();
    // Game-mode bit 3 lifts the bound around the player and lets the stick change the look-at
    // height, ignoring deflections up to 0.5.
    if (!gameModeTestBit(3)) {
        // The look-at point stays within a cell and a half of the player.
        const float bound = size + 0.5f;
        target[0] = std::clamp(target[0], player->position[0] - bound, player->position[0] + bound);
        target[2] = std::clamp(target[2], player->position[2] - bound, player->position[2] + bound);
    } else {
        const float vertical = VxPad_GetStick(pad, 0, 1);
        if (std::fabs(vertical) > 0.5f)
            target[1] -= vertical * 0.12f;
    }
    mapCamSetTarget(target[0], target[1], target[2]);
    return 33;
}

int dunWaitQuickTurn()
{
    // Only waits: quickTurnFrame advances the turn and clears the flag, and the next call here
    // then answers 28.
    return view.quickActive ? 34 : 28;
}

int dunTurnPresetStep()
{
    return presetStep(35, 28);
}

int dunTurnPresetStepInSkill()
{
    return presetStep(36, 50);
}

void dunSetTurnDirection(int direction)
{
    // Zero counts as +1.
    view.direction = direction < 0 ? -1 : 1;
}

bool dunRangeOverlayWanted()
{
    const int state = dunLoopGetState();
    // These states hide the range before the option and the button are looked at, so neither can
    // bring it back.
    if (state == 30 || (state >= 58 && state <= 60) || (state >= 47 && state <= 49))
        return false;
    if (progGetOption(5) != 0 && state > 24)
        return true;
    // Without the option the button must be held, with no escape move set and the player not
    // dashing.
    return padButton4000Held() && dunGetEscapeMove() == 0 && !chrGetPlayer()->IsDashing();
}

// ---- the frame ----

void dunViewFrame()
{
    debugSequenceFrame();
    chrEveUpdate(chrEveGetPlayer());
    // The sequence work above runs in every state; the camera work starts at state 21.
    if (dunLoopGetState() <= 20)
        return;
    // The quick turn and the zoom write their values before the camera's update, so that it works
    // with this frame's yaw and distance. The boss test comes last and reads the camera after that
    // update.
    quickTurnFrame();
    zoomFrame();
    mapCamGet()->update();
    mapViewFrame();
    bossVisibilityFrame();
}

void dunUpdateDisplay(int previousState)
{
    // The overlays and markers go by the state as it is now; previousState serves the minimap's
    // rule for state 29.
    drawOverlays(dunLoopGetState());
    rangeMarkersFrame(dunLoopGetState());
    // The items lying on the floor bob over shadows of their own: drawn
    // before the frame's shadows, which then take theirs too.
    itemIconsTick();
    itemIconsDraw();
    blobShadowsDraw();
    dunSpeedNoticeStep();
    minimapFrame(previousState);
    iconFade();
    iconUpdate();
    if (gameModeTestBit(39))
        memGraphDraw();
}
