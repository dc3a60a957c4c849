/*
 * Plays effect packages in a fixed pool of slots and hands callers group handles that stand for
 * the slots started together. Direct starts play at once, while requests queue an effect's
 * timeline and step through it in Update, which is meant to run once a frame. The slot layer finds
 * a free slot, takes the loaded package and sets up its control; the manager on top records slots
 * in groups and frees both when playback ends. Groups live in a file-wide array shared with the
 * helper functions, so a handle is an index into it.
 */
#include "GameLayer/dungeon/EffectMgr.h"

#include <climits>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/EffectFiles.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/Presentation.h"
#include "SystemLayer/core/TimeFPS.h"

namespace {

// A group with inUse 1 and count 0 is reserved by a request that has not started an effect yet, so
// Update must leave it alone.
EffectGroup g_groups[kEffectGroups];
// Whether an effect has paced the frame loop at 30 frames a second.
bool g_slowed = false;

bool validSlot(int slot) { return slot >= 0 && slot < kEffectSlots; }
bool validGroup(int handle) { return handle >= 0 && handle < kEffectGroups; }

void resetGroup(EffectGroup& group)
{
    group = EffectGroup{};
}

// Paces the frame loop: the frame measured without waiting, the new rate,
// then the wait.
void paceFrames(float fps)
{
    g_timeFPS.wait(false);
    g_timeFPS.setFPS(fps);
    g_timeFPS.wait(true);
}

// Accepts the -1 of a failed takeGroup or a failed start and records nothing, so callers pass both
// results on unchecked.
void recordSlot(int handle, int slot)
{
    if (!validGroup(handle) || slot < 0)
        return;
    EffectGroup& group = g_groups[handle];
    if (group.count >= kEffectGroupSlots)
        return; // a fifth slot plays on, out of the handle's reach
    group.slots[group.count++] = slot;
}

} // namespace

// ---- CEffectKvlMgr ----

CEffectKvlMgr::CEffectKvlMgr() = default;
CEffectKvlMgr::~CEffectKvlMgr() = default;

// Only finds the slot and does not reserve it: a caller that gives up afterwards has nothing to
// undo, because start() sets the active mark.
int CEffectKvlMgr::freeSlot() const
{
    for (int i = 0; i < kEffectSlots; ++i)
        if (slots[i].active == 0)
            return i;
    return -1;
}

// Expects a slot from freeSlot and a non-null package. The control is initialised first, so
// position, scale and speed have to be set after this call, followed by a matrix update.
int CEffectKvlMgr::start(int slot, KvFileWork* work, int index)
{
    EffectSlot& s = slots[slot];
    kvControlInit(&s.control);
    kvlStartDefault(work, &s.control, nullptr);
    s.active = 1;
    s.reserved = 0;
    s.resource = index;
    return slot;
}

int CEffectKvlMgr::StartAt(int index, float x, float y, float z, float rx, float ry, float rz, float scale,
                           float speed)
{
    if (index < 0 || index >= kEffectIndices)
        return -1;
    const int slot = freeSlot();
    if (slot < 0)
        return -1;
    // Resident packages win over non-resident ones. Both lookups give null while their set is
    // still loading, so an early start fails with -1 instead of waiting.
    KvFileWork* work = efcGetResident(index);
    if (work == nullptr)
        work = efcGetNonresident(index);
    if (work == nullptr)
        return -1;
    start(slot, work, index);
    KvLoaderControl& control = slots[slot].control;
    control.position[0] = x;
    control.position[1] = y;
    control.position[2] = z;
    control.rotation[0] = rx;
    control.rotation[1] = ry;
    control.rotation[2] = rz;
    control.scale[0] = control.scale[1] = control.scale[2] = scale;
    control.control.speed = speed;
    kvControlUpdateMatrix(&control, nullptr, false);
    return slot;
}

int CEffectKvlMgr::StartOnChr(int index, const CHR_BASE* character, float scale, float speed)
{
    if (index < 0 || index >= kEffectIndices || character == nullptr)
        return -1;
    const int slot = freeSlot();
    if (slot < 0)
        return -1;
    // Unlike StartAt, this looks among the resident packages only.
    KvFileWork* work = efcGetResident(index);
    if (work == nullptr)
        return -1;
    start(slot, work, index);
    KvLoaderControl& control = slots[slot].control;
    // The position and facing are copied once; the effect does not follow the character
    // afterwards.
    for (int k = 0; k < 3; ++k) {
        control.position[k] = character->position[k];
        control.scale[k] = scale;
    }
    control.rotation[0] = 0.0f;
    control.rotation[1] = character->facing;
    control.rotation[2] = 0.0f;
    control.control.speed = speed;
    kvControlUpdateMatrix(&control, nullptr, false);
    return slot;
}

void CEffectKvlMgr::StopSlot(int slot)
{
    if (!validSlot(slot) || slots[slot].active != 1)
        return;
    kvControlStop(&slots[slot].control, true);
    slots[slot].active = 0;
}

bool CEffectKvlMgr::IsPlaying(int slot) const
{
    return validSlot(slot) && slots[slot].active != 0 && kvControlIsPlaying(&slots[slot].control);
}

bool CEffectKvlMgr::IsLoaded() const { return efcIsLoaded(); }

// ---- CEffectMgr ----

CEffectMgr::~CEffectMgr() = default;

int CEffectMgr::takeGroup()
{
    for (int i = 0; i < kEffectGroups; ++i) {
        if (g_groups[i].inUse != 0)
            continue;
        resetGroup(g_groups[i]);
        g_groups[i].inUse = 1;
        return i;
    }
    return -1;
}

// The group is taken before a request place is known. With no free group the request is still
// queued with group -1: its effects play, but the caller gets -1 and has no handle to stop them.
int CEffectMgr::takeRequest(int effectId, float x, float y, float z, float rotation, float scale,
                            const CHR_BASE* character)
{
    const int group = takeGroup();
    for (EffectRequest& request : requests) {
        if (request.active != 0)
            continue;
        request = EffectRequest{0, effectId, 0, 1, x, y, z, rotation, scale, -1, character, group};
        return group;
    }
    // Every request place is busy, so the group reserved above is given back; Update skips groups
    // with count 0 and would never free it.
    if (group >= 0)
        resetGroup(g_groups[group]);
    return -1;
}

// The last float is ignored: effects started by a request play at speed 1.
int CEffectMgr::RequestAtPos(int effectId, float x, float y, float z, float rotation, float scale, float)
{
    return takeRequest(effectId, x, y, z, rotation, scale, nullptr);
}

int CEffectMgr::RequestOnChr(int effectId, const CHR_BASE* character, float scale, float)
{
    if (character == nullptr)
        return -1;
    return takeRequest(effectId, character->position[0], character->position[1], character->position[2],
                       character->facing, scale, character);
}

int CEffectMgr::StartAtPos(int index, float x, float y, float z, float rx, float ry, float rz, float scale,
                           float speed, int* slot)
{
    const int started = StartAt(index, x, y, z, rx, ry, rz, scale, speed);
    if (slot != nullptr)
        *slot = started;
    // Pacing depends on the index alone, whether or not a slot was started, and lasts until Reset
    // returns to 60.
    if (index == kEffectSlowIndex) {
        paceFrames(30.0f);
        g_slowed = true;
    }
    if (started < 0)
        return -1;
    const int handle = takeGroup();
    recordSlot(handle, started);
    return handle;
}

int CEffectMgr::StartOnChr(int index, const CHR_BASE* character, float scale, float speed, int* slot)
{
    const int started = CEffectKvlMgr::StartOnChr(index, character, scale, speed);
    if (slot != nullptr)
        *slot = started;
    if (started < 0)
        return -1;
    const int handle = takeGroup();
    recordSlot(handle, started);
    return handle;
}

void CEffectMgr::Stop(int handle)
{
    if (!validGroup(handle))
        return;
    EffectGroup& group = g_groups[handle];
    for (int k = 0; k < group.count && k < kEffectGroupSlots; ++k) {
        StopSlot(group.slots[k]);
        // Cleared so that a slot reused before the next Update is not taken for this group's own.
        group.slots[k] = -1;
    }
    // A request still waiting for a later start step would start new
    // effects in the released handle: it ends with the group.
    for (EffectRequest& request : requests)
        if (request.active != 0 && request.group == handle)
            request.active = 0;
    // A group that recorded slots keeps its count here and is freed by the next Update, which
    // finds all its entries at -1.
    if (group.count <= 0)
        resetGroup(group);
}

// Moves only effects already playing; later steps of a waiting request still start at the place
// stored in the request. A valid handle gives true even when nothing was moved.
bool CEffectMgr::SetGroupTransform(int handle, float x, float y, float z, float rotation, float scale, float speed)
{
    if (!validGroup(handle))
        return false;
    const EffectGroup& group = g_groups[handle];
    for (int k = 0; k < group.count && k < kEffectGroupSlots; ++k) {
        const int slot = group.slots[k];
        if (!validSlot(slot) || slots[slot].active == 0)
            continue;
        KvLoaderControl& control = slots[slot].control;
        control.position[0] = x;
        control.position[1] = y;
        control.position[2] = z;
        control.rotation[0] = 0.0f;
        control.rotation[1] = rotation;
        control.rotation[2] = 0.0f;
        control.scale[0] = control.scale[1] = control.scale[2] = scale;
        control.control.speed = speed;
        kvControlUpdateMatrix(&control, nullptr, false);
    }
    return true;
}

// Runs every step that is due, so several can run in one call. With steps at frames 0, 0 and 30,
// the first Update runs two and the 31st runs the third, as the frame is counted up after each
// run. An id without a row, or a table not loaded yet, reads the empty row, whose kind 0 at frame
// 0 ends the request at once.
void CEffectMgr::runRequest(EffectRequest& request)
{
    const EffectDataRow& row = efcGetDataRow(request.effectId);
    while (request.active != 0 && request.step >= 0 && request.step < kEffectSteps) {
        const EffectStep& step = row.steps[request.step];
        if (step.frame > request.frame)
            break;
        switch (step.kind) {
        case 0:
            request.active = 0;
            // Without recorded slots Update would never free the group, so it is released here;
            // otherwise it lives until its effects end.
            if (validGroup(request.group) && g_groups[request.group].count <= 0)
                g_groups[request.group].inUse = 0;
            break;
        case 1:
            request.slot = StartAt(step.value, request.x, request.y, request.z, 0.0f, request.rotation, 0.0f,
                                   request.scale, 1.0f);
            recordSlot(request.group, request.slot);
            break;
        // With the bomb flag set the sound is dropped, not delayed: the step still counts as done.
        case 2:
            if (runGetBombFlag() == 0)
                presentation().sndPlaySe(step.value);
            break;
        case 3:
            return; // held on this step until something ends the request
        default:
            break;
        }
        if (request.active == 0)
            return;
        // A timeline that uses all five steps needs no end step.
        if (++request.step >= kEffectSteps)
            request.active = 0;
    }
}

void CEffectMgr::Update()
{
    for (EffectRequest& request : requests) {
        if (request.active == 0)
            continue;
        runRequest(request);
        // A held request keeps counting, so the counter stops at INT_MAX instead of overflowing.
        if (request.frame < INT_MAX)
            ++request.frame;
    }
    // Finished slots are freed after the requests have run and before the groups are checked.
    // Groups thus drop them in the same call, before a later start can reuse the slot.
    for (EffectSlot& slot : slots)
        if (slot.active == 1 && !kvControlIsPlaying(&slot.control))
            slot.active = 0;
    for (EffectGroup& group : g_groups) {
        if (group.count <= 0)
            continue;
        bool playing = false;
        for (int k = 0; k < group.count && k < kEffectGroupSlots; ++k) {
            if (group.slots[k] == -1 || !IsPlaying(group.slots[k]))
                group.slots[k] = -1;
            else
                playing = true;
        }
        if (!playing)
            resetGroup(group);
    }
}

void CEffectMgr::Reset()
{
    for (int i = 0; i < kEffectSlots; ++i)
        StopSlot(i);
    for (EffectRequest& request : requests)
        request.active = 0;
    for (EffectGroup& group : g_groups)
        resetGroup(group);
    if (g_slowed) {
        g_slowed = false;
        paceFrames(60.0f);
    }
}

// An index out of range gives the shared fallback slot, never null, whereas GetGroup gives null.
EffectSlot* CEffectMgr::GetSlot(int i) { return validSlot(i) ? &slots[i] : &fallback; }

const EffectGroup* CEffectMgr::GetGroup(int handle) const { return validGroup(handle) ? &g_groups[handle] : nullptr; }

CEffectMgr& effectMgr()
{
    static CEffectMgr manager;
    return manager;
}
