/*
 * Reloads the models of listed map characters, one at a time per slot, spread over frames.
 * battleActSlotSet fills a list entry and starts the slot, and battleActSlotsUpdate then moves
 * each slot through its states: find the next character, request its model, wait for the load,
 * finish. Callers follow the progress by polling for idle or done. Done is raised only when the
 * slot was asked to put its characters back to rest, so other users should wait for idle.
 */
#include "GameLayer/system/BattleActSlots.h"

#include "GameLayer/AI/EnemyUpdate.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonPart.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/dungeon/MapModels.h"
#include "GameLayer/model/ModelPools.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"

namespace {

constexpr int kSlots = 5;
BattleActSlot g_slots[kSlots];

// The next listed character slot from the cursor on that has its map
// character (a place without one is passed over); -1 when none is left.
int nextListed(BattleActSlot& slot)
{
    for (int k = slot.cursor; k < BattleActSlot::kChrSlots; ++k)
        if (slot.chrSlots[k] != -1 && mapGetChrSlot(slot.chrSlots[k]) != nullptr)
            return k;
    return -1;
}

// A reloaded character back at rest: its model in the scene at its place,
// playing motion 0.
void putToRest(CHR_BASE* chr)
{
    // The character may have no model, or a model without an object yet; the motion and effect
    // calls at the end run in either case.
    CModel* model = chrGetModel(chr);
    if (model != nullptr) {
        model->detach();
        model->attach(nullptr, nullptr);
        Sys3dModel* work = model->getModelWork();
        sys3dSetModelPosition(work, chr->position[0], chr->position[1], chr->position[2]);
        sys3dSetModelRotationDegrees(work, 0, 0, 0);
        sys3dSetModelScale(work, 1, 1, 1);
        if (model->hasObject()) {
            ism2ObjPlayAnimation(model->object(), 0, kIsm2LoopRepeat, 0, kIsm2PlayReplace, 0);
            ism2ObjSetAnimationSpeed(model->object(), chrGetMotionSpeed(chr, 0));
        }
    }
    chr->SetMotion(0);
    efcRequestAttachedAgain(chr);
}

void step(BattleActSlot& slot)
{
    // State 1 runs straight on into state 2, so the first load is requested in the same frame the
    // slot starts.
    if (slot.state == 1) {
        slot.cursor = 0;
        slot.state = 2;
    }
    if (slot.state == 2) {
        const int k = slot.cursor < BattleActSlot::kChrSlots ? nextListed(slot) : -1;
        if (k < 0) {
            slot.state = 4;
            return;
        } else {
            CHR_BASE* chr = mapGetChrSlot(slot.chrSlots[k]);
            if (CModel* model = chrGetModel(chr))
                model->init();
            dunLoadChrModel(chr);
            // The cursor moves to the entry being loaded, so the increment in state 3 continues
            // just past it. With a list of -1, 7, 3 the cursor stops at 1 for character slot 7,
            // then goes on from 2.
            slot.cursor = k;
            slot.state = 3;
            return;
        }
    }
    if (slot.state == 3) {
        if (!mapObjectModelLoaded())
            return;
        ++slot.cursor;
        slot.state = slot.cursor >= BattleActSlot::kChrSlots ? 4 : 2;
        return;
    }
    if (slot.state == 4) {
        if (slot.resetAfter == 1) {
            for (std::int32_t& listed : slot.chrSlots) {
                if (listed == -1)
                    continue;
                if (CHR_BASE* chr = mapGetChrSlot(listed))
                    putToRest(chr);
                // Entries are emptied only on this path; without the reset they stay listed and
                // are reloaded when the slot is started again.
                listed = -1;
            }
            slot.done = 1;
        }
        slot.state = 0;
    }
}

} // namespace

BattleActSlot* battleActSlotGet(int i) { return &g_slots[i >= 0 && i < kSlots ? i : 0]; }

// Finding a slot does not reserve it: it stays idle until battleActSlotSet is called, so two
// searches in a row return the same one.
int battleActSlotFindFree()
{
    for (int i = 1; i < kSlots; ++i)
        if (g_slots[i].state == 0)
            return i;
    return -1;
}

// Each call restarts the slot but keeps the other entries, so several calls before the next update
// build one list. The resetAfter of the last call applies to the whole list.
bool battleActSlotSet(BattleActSlot* slot, int i, std::int32_t chrSlot, std::int32_t resetAfter)
{
    if (slot == nullptr || i < 0 || i > 18)
        return false;
    slot->chrSlots[i] = chrSlot;
    slot->resetAfter = resetAfter;
    slot->state = 1;
    slot->done = 0;
    return true;
}

bool battleActSlotIsIdle(const BattleActSlot* slot) { return slot != nullptr && slot->state == 0; }
bool battleActSlotIsDone(const BattleActSlot* slot) { return slot != nullptr && slot->done != 0; }

void battleActSlotsClear()
{
    for (BattleActSlot& slot : g_slots)
        slot = BattleActSlot{};
}

void battleActSlotsUpdate()
{
    for (BattleActSlot& slot : g_slots)
        step(slot);
}
