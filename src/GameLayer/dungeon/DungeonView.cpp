#include "GameLayer/dungeon/DungeonView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/battle/SkillTarget.h"
#include "GameLayer/chr/ChrMapQueries.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DungeonInput.h"
#include "GameLayer/dungeon/DungeonLoop.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/FloorTable.h"
#include "GameLayer/dungeon/GridOverlay.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/dungeon/Minimap.h"
#include "GameLayer/dungeon/PlayerSeams.h"
#include "GameLayer/dungeon/PlayerUpdate.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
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

bool held(std::uint32_t mask)
{
    return VxPad_IsHeld(nullptr, mask) != 0;
}

bool pressed(std::uint32_t mask)
{
    return VxPad_IsTriggered(nullptr, mask) != 0;
}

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
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f)
        wrapped += 360.0f;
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
        if (angle >= yaw && angle <= yaw + 0.1f) {
            view.quickActive = 1;
            view.quickFrame = 0;
            view.quickRow = row;
            view.quickStartYaw = yaw;
            view.quickTargetYaw = yaw + offset;
            SkillTargetContext::Lock();
            return true;
        }
    }
    // No entry at this yaw: no turn starts.
    return false;
}

void quickTurnFrame()
{
    const int state = dunLoopGetState();
    if (!view.quickActive && (state == 28 || state == 50)) {
        const bool idle = playerGetActionState() == kActIdle;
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
    if (mapCamGetMode() != 1)
        return;
    // Without the zoom toggle the floor's own zoom: the floor record as read
    // carries no camera byte, so every floor takes zoom 0.
    int zoom = 0;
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
    const int count = dunPresetCount();
    if (count <= 0)
        return false;
    if (index < 0)
        index = count - 1;
    if (index >= count)
        index = 0;
    view.presetTarget = index;
    view.blendStart[0] = mapCamGetPitch();
    view.blendStart[1] = yawDegrees();
    dunPresetEntry(view.presetRow, index, &view.blendTarget[1], &view.blendTarget[0]);
    view.presetSub = 3;
    view.presetFrames = 0;
    return true;
}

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
            if (angle >= yaw)
                current = i;
        }
        if (current < 0) {
            view.presetSub = 1;
            break;
        }
        view.presetCurrent = current;
        loadPreset(current + view.direction);
        break;
    }
    case 3: {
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
    if (state == 36) {
        SkillTargetContext::Update();
        float x = 0.0f, z = 0.0f;
        SkillTargetContext::GetTargetPos(&x, &z);
        float target[3];
        mapCamGetTarget(target);
        mapCamSetTarget(x, target[1], z);
    }
    if (view.presetSub == 1) {
        view.presetSub = 0;
        return exitState;
    }
    return state;
}

// ---- the great boss's visibility ----

bool cellInBossArea(const CHR_BASE* boss, int x, int z)
{
    return chrCellInPattern(x, z, boss->cellX, boss->cellZ, boss->GetRangeTable(), boss->GetRangeRow(), 4);
}

void bossVisibilityFrame()
{
    const CHR_BASE* boss = chrGetVorlanth();
    if (!boss)
        return;
    bool inside = false;
    if (overlays.bossRangeTest) {
        float saved[3];
        mapCamGetSaved(saved);
        const float size = dunGetCellSize() > 0.0f ? dunGetCellSize() : 1.0f;
        inside = cellInBossArea(boss, static_cast<int>(std::floor(saved[0] / size)),
                                static_cast<int>(std::floor(saved[2] / size)));
    }
    mapObjModelsSetVisible(inside ? 0 : 1);
}

// ---- overlays ----

float cellWorld(int i)
{
    return static_cast<float>(i) * (dunGetCellSize() > 0.0f ? dunGetCellSize() : 1.0f);
}

void drawCell(int kind, int x, int z, float height)
{
    if (x < 0 || z < 0 || x >= kMapSide || z >= kMapSide)
        return;
    overlayKindQuad(kind, cellWorld(x), height, cellWorld(z), dunGetCellSize(), overlayGetAlpha());
}

void drawGoalLine()
{
    for (int z = 0; z < kMapSide; ++z)
        for (int x = 0; x < kMapSide; ++x)
            if (dunTestRouteMark(z, x, 3))
                drawCell(19, x, z, 0.03f);
}

// Every cell of a character's attack area (range row, column 4) around its cell.
template <typename Each>
void forAttackArea(const CHR_BASE& chr, int ox, int oz, Each each)
{
    for (int z = std::max(0, oz - 12); z <= std::min(kMapSide - 1, oz + 12); ++z)
        for (int x = std::max(0, ox - 12); x <= std::min(kMapSide - 1, ox + 12); ++x)
            if (chrCellInPattern(x, z, ox, oz, chr.GetRangeTable(), chr.GetRangeRow(), 4))
                each(x, z);
}

void drawBossMarkers()
{
    const CHR_BASE* boss = chrGetVorlanth();
    if (!boss || boss->GetActionTurnCount() <= 0)
        return;
    static constexpr int kAround[12][2] = {{-1, -1}, {0, -1}, {1, -1}, {2, -1}, {-1, 0}, {2, 0},
                                           {-1, 1},  {2, 1},  {-1, 2}, {0, 2},  {1, 2},  {2, 2}};
    for (const auto& offset : kAround) {
        const int x = boss->cellX + offset[0];
        const int z = boss->cellZ + offset[1];
        drawCell(11, x, z, 0.04f);
        minimapMark(x, z);
    }
}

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
    if (overlays.orderDisplay)
        return; // the attack order alone: drawn by the battle's order display
    GridOverlay& grid = overlayGet();
    grid.shown = dunRangeOverlayWanted() || state == 33 || state == 36 || state == 50 ? 1 : 0;
    const PC_CHR* player = chrGetPlayer();
    if (grid.shown) {
        if (state == 50 || state == 36) {
            overlaySkillRange(player->cellX, player->cellZ, dunGetCellSize());
        } else if (state == 33) {
            float target[3];
            mapCamGetTarget(target);
            overlayMoveRange(dunGetMap(), target[0], target[2], -1, 1);
        } else {
            overlayMoveRange(dunGetMap(), player->position[0], player->position[2],
                             static_cast<int>(std::lround(player->facing / (kPi / 4.0f))) & 7, 1);
        }
    }
    if (state < 22)
        return;
    if (bossAreaReachesGoal() != 0)
        drawGoalLine();
    drawBossMarkers();
}

void rangeMarkersFrame()
{
    if (!overlays.rangeMarkers)
        return;
    overlays.markerAngle = std::fmod(overlays.markerAngle + 12.0f * kPi / 180.0f, 2.0f * kPi);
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
    if (normal && pressed(kPadMinimap))
        view.minimapViewMode ^= 1;
    minimap.visible = normal && playerseam::seams().mapModelKind != 0 ? 1 : 0;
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
    return std::clamp(readInt(0), 0, kQuickTurnEntries);
}

void dunQuickTurnEntry(int row, int i, float* angle, float* offset)
{
    row = std::clamp(row, 0, kQuickTurnRows - 1);
    i = std::clamp(i, 0, kQuickTurnEntries - 1);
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
    unsigned bits = 0;
    const float sx = VxPad_GetStick(pad, 1, 0), sy = VxPad_GetStick(pad, 1, 1);
    if (sy < -0.5f) bits |= 1;
    if (sy > 0.5f) bits |= 2;
    if (sx < -0.5f) bits |= 4;
    if (sx > 0.5f) bits |= 8;
    int dx = 0, dz = 0;
    padDirectionStep(bits, &dx, &dz);
    const float size = dunGetCellSize() > 0.0f ? dunGetCellSize() : 1.0f;
    float target[3];
    mapCamGetTarget(target);
    target[0] += static_cast<float>(dx) * size * 0.15f;
    target[2] += static_cast<float>(dz) * size * 0.15f;
    const PC_CHR* player = chrGetPlayer();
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
    view.direction = direction < 0 ? -1 : 1;
}

bool dunRangeOverlayWanted()
{
    const int state = dunLoopGetState();
    if (state == 30 || (state >= 58 && state <= 60) || (state >= 47 && state <= 49))
        return false;
    if (progGetOption(5) != 0 && state > 24)
        return true;
    return held(kPadTurn) && dunGetEscapeMove() == 0 && !chrGetPlayer()->IsDashing();
}

// ---- the frame ----

void dunViewFrame()
{
    chrEveUpdate(chrEveGetPlayer());
    if (dunLoopGetState() <= 20)
        return;
    quickTurnFrame();
    zoomFrame();
    mapCamGet()->update();
    bossVisibilityFrame();
}

void dunUpdateDisplay(int previousState)
{
    drawOverlays(dunLoopGetState());
    rangeMarkersFrame();
    minimapFrame(previousState);
}
