// The small layouts that float over the dungeon view: the damage numbers of
// the player's side and of enemies (a pool of 20 layouts each), the
// "critical", "miss" and "1more" marks, the skill-name window, and the battle
// start banner of a floor's first frames; and the debug memory graph.
//
// Each popup is one static record whose layout is loaded once. Requests only
// set bytes in the record; the layout acts on them in its next update event
// (hide is part message 6, show is message 7). Callers may pass a done record:
// its first byte is 1 while the popup lives and its third byte becomes 1 when
// it has closed; an open is refused while that record is busy.
//
// Main thread only.
#pragma once

#include "SystemLayer/core/WaitLimit.h"

#include <cstdint>

class CHR_BASE;
struct TI_LOAD_HANDLE;
struct TiLayout;

struct DunPopupDone {
    std::uint8_t alive = 0;
    std::uint8_t reserved = 0;
    std::uint8_t closed = 0;
    std::uint8_t pad = 0;
};

struct DunPopupHead {
    DunPopupDone* done = nullptr;
    std::uint8_t showRequest = 0;
    std::uint8_t delayedRequest = 0;
    std::int32_t delay = 0;
    std::uint8_t closeRequest = 0;
    TI_LOAD_HANDLE* handle = nullptr;
    TiLayout* layout = nullptr; // once built, until destroyed
};

struct CriticalPopup {
    DunPopupHead head;
    std::int32_t values[2] = {};
    float x = 0.0f, y = 0.0f;
};

struct DamagePopup {
    DunPopupHead head;
    std::uint8_t hideRequest = 0; // the second delayed request: hide after the number showed
    std::int32_t hideDelay = 0;
    std::int64_t number = 0;
    float x = 0.0f, y = 0.0f;
    std::uint8_t textPattern = 0; // 0 and 1 select patterns 1 and 0 of "text"; others none
    CHR_BASE* chr = nullptr;
    std::int32_t sound = 0;
    std::int32_t effect = 0;
    std::uint8_t effectPlayed = 0;
    std::uint8_t effectNow = 0;
};

inline constexpr int kDamagePoolSize = 20;

struct DamagePool {
    DamagePopup records[kDamagePoolSize];
    std::int32_t next = 0;
    std::uint8_t enemy = 0;
};

struct MissPopup {
    DunPopupHead head;
    std::int32_t countdown = 0;
    std::int32_t value = 0;
    float x = 0.0f, y = 0.0f;
};

struct ExtraMovePopup {
    DunPopupHead head;
    std::int32_t value = 0;
    float x = 0.0f, y = 0.0f;
};

struct SkillNamePopup {
    DunPopupHead head;
    std::uint8_t show = 0;
    std::int32_t skillId = -1;
};

CriticalPopup& criticalPopup();
DamagePool& damagePcPool();
DamagePool& damageEnemyPool();
MissPopup& missPopup();
ExtraMovePopup& extraMovePopup();
SkillNamePopup& skillNamePopup();

// ---- opening (false: refused while the done record is busy, or the load could not start) ----
bool criticalOpen(DunPopupDone* done = nullptr);
bool damagePcOpen(DunPopupDone* done = nullptr);
bool damageEnemyOpen(DunPopupDone* done = nullptr);
bool missOpen(DunPopupDone* done = nullptr);
bool extraMoveOpen(DunPopupDone* done = nullptr);
bool skillNameOpen(DunPopupDone* done = nullptr);

// ---- requests ----
void criticalShow(int value0, int value1, float x, float y);
void criticalHideAfter(int delay);
void criticalClose();
// The next record of the pool (wrapping after 20): the number shown after `delay` frames.
void damageShow(DamagePool& pool, int textPattern, std::int64_t number, float x, float y, int delay);
// The same for a character: the record already showing that character's number
// is reused, otherwise the next one; its sound and effect play with the number.
// Where a character's damage number goes and what it shows: the losses of
// the party (the player, a support that is not mine) go to the enemies'
// list, every other number to the party's. The party's hit points and those
// of a life-limited enemy count in ten-thousands, so their numbers are shown
// times 10000.
DamagePool& damagePoolFor(const CHR_BASE* chr);
std::int64_t damageShownNumber(const CHR_BASE* chr, std::int64_t value);
// The same rules from a character kind (1 player, 2 support, 3 enemy) and
// its mine and life-limit flags.
DamagePool& damagePoolForKind(int kind, int mine);
std::int64_t damageShownNumberFor(int kind, int mine, int lifeLimit, std::int64_t value);
void damageShowOnChr(DamagePool& pool, int textPattern, std::int64_t number, float x, float y, int delay,
                     CHR_BASE* chr, int sound, int effect, int effectNow);
void damageCloseAll(DamagePool& pool);
void missShow(int count, int value);
void missHideAfter(int delay);
void missSetPosition(float x, float y);
void missClose();
void extraMoveShow(int value);
void extraMoveHideAfter(int delay);
void extraMoveSetPosition(float x, float y);
void extraMoveClose();
// The window shows while its action sequence plays: its show byte is cleared
// once the sequence player reports the sequence ended.
void skillNameShow(int on);
void skillNameSetId(int skillId);
void skillNameClose();

// The dungeon part's end: every popup layout ends at once; one still loading
// ends as soon as it is built.
void dunPopupsCloseAll();

// The layout callback every popup record uses (the user value is the record's head).
std::int32_t dunPopupLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                    struct TiPart* part);

// ---- the battle start banner ----
// Clears the closed flag and opens the banner with its sound and the player's
// voice; nothing while the previous banner still lives.
void dunBattleStartBanner(int value);
// The closed flag; a banner that has not appeared within kWaitLimitFrames
// polls is given up, reported and counts as closed.
bool dunBannerClosed();
// The player's voice place of the banner for the current run (-1: none).
int dunBannerVoicePlace();

// ---- the debug memory graph ----
inline constexpr int kMemGraphPairs = 7;
inline constexpr int kMemGraphSamples = 100;

struct MemGraphSample {
    std::int32_t used[kMemGraphPairs];
    std::int32_t free[kMemGraphPairs];
    float colour[3];
};
struct MemGraph {
    MemGraphSample samples[kMemGraphSamples];
    std::int32_t count = 0;
};
// Fills the seven (used, free) pairs of a sample.
using MemGraphSource = void (*)(std::int32_t used[kMemGraphPairs], std::int32_t free[kMemGraphPairs]);

MemGraph& memGraph();
MemGraphSource memGraphSetSource(MemGraphSource source); // null: the game heaps; returns the previous one
void memGraphClear();
// Takes and prints a sample ("%d, use %12d, free %12d\n" per pair); nothing past 100 samples.
void memGraphSample(float r, float g, float b);
// Seven grey bars at (40, 400 + 20i) and the samples' used shares over them, into the current 2D pass.
void memGraphDraw();
