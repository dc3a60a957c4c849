// The dungeon's effect manager: the visual effects of hits, skills, status
// auras, traps and action sequences. An effect's picture is a KV package
// played through a KV control; the manager keeps 400 playing effects
// (slots), 256 queued requests that play a short timeline of the effect data
// table (start effects, play sounds, end) and 256 groups, whose index is the
// handle callers get back to move or stop what they started.
//
// One manager for the whole program. The dungeon's character update runs
// its Update once a frame; the dungeon's stop resets it. Free entries are
// found by a scan from index 0; nothing is allocated while effects play.
// Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/highend/loader/KvLoader.h"

class CHR_BASE;

inline constexpr int kEffectSlots = 400;
inline constexpr int kEffectRequests = 256;
inline constexpr int kEffectGroups = 256;
inline constexpr int kEffectGroupSlots = 4;
// Starting this effect index paces the frame loop at 30 frames a second
// until the action sequence ends or the manager is reset.
inline constexpr int kEffectSlowIndex = 257;

struct EffectSlot {
    KvLoaderControl control{};
    std::int32_t active = 0;
    std::int32_t reserved = 0;
    std::int32_t resource = 0;
};

struct EffectRequest {
    std::int32_t frame = 0;
    std::int32_t effectId = 0;
    std::int32_t step = 0;
    std::int32_t active = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float rotation = 0.0f;
    float scale = 1.0f;
    std::int32_t slot = -1;
    const CHR_BASE* character = nullptr; // kept, not read
    std::int32_t group = -1;
};

struct EffectGroup {
    std::int32_t slots[kEffectGroupSlots] = {-1, -1, -1, -1};
    std::int32_t inUse = 0;
    std::int32_t count = 0; // slots recorded, not lowered as they finish
};

// The playing part.
class CEffectKvlMgr {
public:
    CEffectKvlMgr();
    virtual ~CEffectKvlMgr();

    // Starts effect index at once in the first free slot: its resident
    // package, else its loaded non-resident one. The slot, or -1 for an
    // index outside 0..399, no package or no free slot.
    int StartAt(int index, float x, float y, float z, float rx, float ry, float rz, float scale, float speed);
    // The same at the character's place and facing, from resident packages only.
    int StartOnChr(int index, const CHR_BASE* character, float scale, float speed);
    // Stops a slot's effect with its sounds (slots outside 0..399 ignored).
    void StopSlot(int slot);
    bool IsPlaying(int slot) const;
    // Whether the resident effects have been loaded.
    bool IsLoaded() const;

    EffectSlot slots[kEffectSlots];
    EffectSlot fallback;

private:
    int start(int slot, KvFileWork* work, int index);
    int freeSlot() const;
};

// The request part.
class CEffectCtrlMgr {
public:
    EffectRequest requests[kEffectRequests];
};

class CEffectMgr : public CEffectKvlMgr, public CEffectCtrlMgr {
public:
    ~CEffectMgr() override;

    // Queues the timeline of an effect id at a place, played from the next
    // Update. The handle of the group its effects join; -1 when no request
    // is free, or when no group is free (the timeline then plays without
    // one). `extra` is not kept.
    int RequestAtPos(int effectId, float x, float y, float z, float rotation, float scale, float extra);
    // The same at the character's place and facing when asked.
    int RequestOnChr(int effectId, const CHR_BASE* character, float scale, float extra);
    // Starts effect index at once and records its slot in a new group; the
    // handle (-1 when the start failed, taking no group, or no group is
    // free). `slot`, when given, receives the slot (-1 when none).
    int StartAtPos(int index, float x, float y, float z, float rx, float ry, float rz, float scale, float speed,
                   int* slot = nullptr);
    int StartOnChr(int index, const CHR_BASE* character, float scale, float speed, int* slot = nullptr);
    // Stops every slot of the group at once and ends the requests that
    // would start more in it; the group is free by the next Update.
    void Stop(int handle);
    // Moves, turns about the vertical axis, scales and paces every slot of
    // the group; false for a handle outside 0..255.
    bool SetGroupTransform(int handle, float x, float y, float z, float rotation, float scale, float speed);
    // Once a frame: requests, then finished slots, then groups.
    void Update();
    // Stops every slot, ends every request, frees every group, and paces the
    // frame loop at 60 again when an effect had slowed it.
    void Reset();
    // Slot i, or the fallback slot outside 0..399.
    EffectSlot* GetSlot(int i);
    // Group `handle`, or null outside 0..255.
    const EffectGroup* GetGroup(int handle) const;

private:
    int takeGroup();
    int takeRequest(int effectId, float x, float y, float z, float rotation, float scale, const CHR_BASE* character);
    void runRequest(EffectRequest& request);
};

CEffectMgr& effectMgr();
