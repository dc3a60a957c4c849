/*
 * Keeps effect calls as plain data in one shared state; nothing is drawn or loaded here. Starting
 * an effect fills the first free slot and logs its id, and the other slot calls change that slot's
 * flags or counters. Preloading scans a command list and notes the effects it would need.
 * effectSeams gives access to the state, and resetEffectSeams puts all of it back to its defaults.
 */
#include "GameLayer/dungeon/EffectSeams.h"

#include <algorithm>

#include "GameLayer/battle/ChrEveData.h"

namespace {

EffectSeamState g_state;

bool validSlot(int slot) { return slot >= 0 && slot < kEffectSlots; }

} // namespace

EffectSeamState& effectSeams() { return g_state; }

void resetEffectSeams() { g_state = EffectSeamState{}; }

int partEffectStart(CHR_BASE* boss, CModel* model, int a, int b, int bossIndex)
{
    const int slot = static_cast<int>(g_state.partEffects.size());
    // Every call is logged, but the returned index falls back to 0 once kPartEffectSlots is
    // reached.
    g_state.partEffects.push_back({boss, model, a, b, bossIndex});
    return slot < kPartEffectSlots ? slot : 0;
}

int CEffectMgr::StartAtPos(int effect, float x, float y, float z, float rx, float ry, float rz, float scale,
                           float speed)
{
    if (effect <= 0)
        return -1;
    for (int i = 0; i < kEffectSlots; ++i) {
        EffectSlot& slot = g_state.slots[i];
        if (slot.used)
            continue;
        // Clears the pause flag and matrix count left by the slot's last effect.
        slot = EffectSlot{};
        slot.used = 1;
        slot.effect = effect;
        slot.playing = 1;
        slot.position[0] = x;
        slot.position[1] = y;
        slot.position[2] = z;
        slot.rotation[0] = rx;
        slot.rotation[1] = ry;
        slot.rotation[2] = rz;
        slot.scale[0] = slot.scale[1] = slot.scale[2] = scale;
        slot.jointSpeed = speed;
        // Logged only when a slot was found, and kept after the slot is stopped.
        g_state.started.push_back(effect);
        return i;
    }
    return -1;
}

void CEffectMgr::Stop(int slot)
{
    if (validSlot(slot)) {
        // The effect id and position stay readable until the slot is taken again.
        g_state.slots[slot].playing = 0;
        g_state.slots[slot].used = 0;
    }
}

bool CEffectMgr::IsPlaying(int slot) { return validSlot(slot) && g_state.slots[slot].playing != 0; }

void CEffectMgr::SetPaused(int slot, bool paused)
{
    if (validSlot(slot))
        g_state.slots[slot].paused = paused ? 1 : 0;
}

void CEffectMgr::RebuildMatrix(int slot)
{
    if (validSlot(slot))
        ++g_state.slots[slot].matrixBuilds;
}

// Never null, but all indexes out of range share the one fallback slot.
EffectSlot* CEffectMgr::GetSlot(int i) { return validSlot(i) ? &g_state.slots[i] : &g_state.fallback; }

void efcPreloadStart(const ChrEveCommand* commands, int count)
{
    ++g_state.preloadStarts;
    g_state.preloadList.clear();
    if (commands == nullptr)
        return;
    int i = 0;
    while (i >= 0 && i < count && commands[i].opcode != 0) {
        const ChrEveCommand& command = commands[i];
        if (command.opcode == 44) {
            const int effect = chrEveInt(command.p[2]);
            const bool resident =
                std::find(g_state.resident.begin(), g_state.resident.end(), effect) != g_state.resident.end();
            // Resident effects, repeats and anything beyond kPreloadEffects are left out.
            if (!resident && !efcPreloadHas(effect) && g_state.preloadList.size() < kPreloadEffects)
                g_state.preloadList.push_back(effect);
        }
        const bool skip = command.opcode == 105 || command.opcode == 106;
        // The step is at least 1, so the scan cannot stall: at index 4, a skip of 3 leads to 7 and
        // a skip of 0 to 5.
        i += skip ? std::max(1, chrEveInt(command.p[0])) : 1;
    }
}

bool efcPreloadFinished() { return g_state.preloadFinished; }

bool efcPreloadHas(int effect)
{
    return std::find(g_state.preloadList.begin(), g_state.preloadList.end(), effect) != g_state.preloadList.end();
}

void efcPreloadRelease()
{
    ++g_state.preloadReleases;
    g_state.preloadList.clear();
}

