/*
 * Turns what happens to a character into effect requests, sounds and HUD popups. Effects on
 * characters end in the effect manager's RequestOnChr, mostly through efcPlayOnChrUnchecked, which
 * picks the scale. Damage numbers end in queueDamage, which hands a hit's effect and sound to the
 * damage pool together with the number. The functions share g_play: the current character, the
 * aura and popup switches, the waiting effects and the boss part handles. Auras start switched
 * off, so efcEnableChrEffects and efcSetCurrentChr must come before efcRegisterOnCurrentChr, and
 * delayed effects advance only when efcUpdateDelayed is called.
 */
#include "GameLayer/dungeon/EffectPlay.h"

#include <algorithm>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/ChrStatusEffects.h"
#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

// Effect ids and sounds the hits use.
constexpr int kPlainHitEffect = 56;
constexpr int kSwingEffect = 36;
constexpr int kHitSound = 69;
constexpr int kMarkFrames = 30;
// Tuning parameters of the counter effect: its effect id and its sound.
constexpr int kCounterEffectParam = 531;
constexpr int kCounterSoundParam = 532;

// The status icons whose auras are grouped: at most three of them at once.
constexpr bool kGroupedIcon[CChrRegEfc::kHandles] = {false, true, false, true, false, true, false, true,
                                                     false, false, false, false, false, false, false};
constexpr int kMostGroupedAuras = 3;

// A waiting effect: `frames` counts the updates since it was queued and `delay` is the count at
// which it plays. The entry is free when `active` is 0.
struct DelayedEffect {
    std::int32_t active = 0;
    std::int32_t frames = 0;
    std::int32_t delay = 0;
    std::int32_t id = 0;
    const CHR_BASE* chr = nullptr;
};

struct EffectPlayState {
    const CHR_BASE* current = nullptr;
    std::int32_t aurasOn = 0;
    std::int32_t popupsOn = 1;
    DelayedEffect delayed[kDelayedEffects];
    std::int32_t bossPartHandles[kBossPartEffects] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// The character pointers in here are not owned. A character must outlive its time as the current
// one and any delayed effect queued on it.
EffectPlayState g_play;

// Dereferences the character, so callers check for null first. The swing, the delayed effects and
// the auras requested again pass 1.0 themselves and do not use this.
float sizeOf(const CHR_BASE* chr) { return chr->GetBodySize() == 1 ? 2.0f : 1.0f; }

// A character's hit delays: {normal attack, skill} of its player-character
// record (player) or its status record (enemy); none for others.
struct HitDelays {
    std::int16_t normal = 0;
    std::int16_t skill = 0;
};

// The buffer starts zeroed, so bytes the copy leaves alone read as a delay of 0.
HitDelays playerDelays(const CHR_BASE* chr)
{
    std::uint8_t record[kPlayerRecordSize] = {};
    chrCopyPlayerRecord(record, chr->GetChrId());
    // Both delays are signed: stored bytes FF FF give -1, not 65535.
    return {static_cast<std::int16_t>(bytes::load_le16(record + 56)),
            static_cast<std::int16_t>(bytes::load_le16(record + 58))};
}

HitDelays statusDelays(const CHR_BASE* chr)
{
    std::uint8_t record[kChrStatusRecordSize] = {};
    chrCopyStatusRecord(record, chr->GetChrId());
    return {static_cast<std::int16_t>(bytes::load_le16(record + 242)),
            static_cast<std::int16_t>(bytes::load_le16(record + 244))};
}

// The hit sound of a plain attack by the player's character id.
int plainAttackSound(int chrId)
{
    static constexpr int kSounds[] = {59, 59, 61, 62, 63, 64, 65, 66, 60, 67, 68, 59}; // ids 0..11
    // The table's entry 0 is never reached, since the range starts at 1. Id 3 gives 62, id 8 gives
    // 60, and id 12 falls back to 69.
    return chrId >= 1 && chrId <= 11 ? kSounds[chrId] : kHitSound;
}

// Where a character's popups stand, before the lift.
void popupPoint(const CHR_BASE* chr, float* x, float* y, float* z)
{
    // Cell numbers serve directly as world coordinates here, so cell (10, 7) gives the point (11,
    // 0, 7). The model's own position is not used.
    if (chrIsVorlanthEnemy(chr)) {
        *x = static_cast<float>(chr->cellX + 1);
        *y = 0.0f;
        *z = static_cast<float>(chr->cellZ);
        return;
    }
    *x = chr->position[0];
    *y = chr->position[1];
    *z = chr->position[2];
}

void popupPlaceOf(const CHR_BASE* chr, float* sx, float* sy)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    popupPoint(chr, &x, &y, &z);
    efcPopupPlace(x, y, z, sx, sy);
}

// A character's hit state for the popup rules.
struct PopupOwner {
    int kind = 0;
    int mine = 0;
    int lifeLimit = 0;
};

PopupOwner ownerOf(const CHR_BASE* chr)
{
    // Without a character all flags are 0, which lets dmgPopupAtPoint show a number that belongs
    // to nobody.
    if (chr == nullptr)
        return {};
    return {chr->GetKind(), chr->IsMine(), chr->HasLifeLimit()};
}

// One damage number (and the critical mark) at a world point. A hit's
// number also carries its character, effect, sound and enemy-skill flag,
// which play when it shows.
void queueDamage(const PopupOwner& owner, float x, float y, float z, std::int64_t value, int critical, int delay,
                 const CHR_BASE* hitChr = nullptr, int effect = 0, int sound = 0, int enemySkill = 0)
{
    // A hit's effect and sound travel with its number, so while popups are off they are dropped
    // too, not just the digits.
    if (g_play.popupsOn == 0)
        return;
    float sx = 0.0f, sy = 0.0f;
    efcPopupPlace(x, y, z, &sx, &sy);
    if (critical == 1) {
        // The critical mark takes the unconverted value as two 32-bit halves: 5,000,000,000 is
        // passed as low 705,032,704 and high 1. It gets no delay, unlike the number below.
        const auto bits = static_cast<std::uint64_t>(value);
        criticalShow(static_cast<std::int32_t>(bits), static_cast<std::int32_t>(bits >> 32), sx, sy);
    }
    DamagePool& pool = damagePoolForKind(owner.kind, owner.mine);
    // The number drawn can differ from the value passed in, as it also depends on the owner's
    // kind, mine and life-limit flags.
    const std::int64_t shown = damageShownNumberFor(owner.kind, owner.mine, owner.lifeLimit, value);
    if (hitChr != nullptr)
        damageShowOnChr(pool, 0, shown, sx, sy, delay, const_cast<CHR_BASE*>(hitChr), sound, effect, enemySkill);
    else
        damageShow(pool, 0, shown, sx, sy, delay);
}

// The handles live in the character: the current character is changed
// through them.
CHR_BASE* currentChr() { return const_cast<CHR_BASE*>(g_play.current); }

} // namespace

// ---- effects on characters ----

int efcPlayOnChrUnchecked(int id, const CHR_BASE* chr)
{
    // The character must not be null, because sizeOf reads its body size.
    return effectMgr().RequestOnChr(id, chr, sizeOf(chr), 1.0f);
}

int efcPlayOnChr(int id, const CHR_BASE* chr)
{
    if (chr == nullptr || id <= 0)
        return -1;
    return efcPlayOnChrUnchecked(id, chr);
}

int efcPlayItemEffect(const CHR_BASE* chr, int itemId)
{
    // Negative ids are turned away before the cast below, which would make -1 into 4294967295.
    if (chr == nullptr || itemId < 0)
        return -1;
    const int effect = itemGetDefinition(static_cast<std::uint32_t>(itemId)).GetVisualEffect();
    return effect > 0 ? efcPlayOnChrUnchecked(effect, chr) : -1;
}

int efcPlaySideEffect(const CHR_BASE* chr, int id)
{
    // Only the low 16 bits count: 65592 plays effect 56, while 65535 becomes -1 and plays nothing.
    const int effect = static_cast<std::int16_t>(id);
    return chr != nullptr && effect > 0 ? efcPlayOnChrUnchecked(effect, chr) : -1;
}

int efcPlayTrapEffect(int id, const CHR_BASE* chr)
{
    // A negative id passes this test but is still refused by efcPlayOnChr.
    return chr != nullptr && id != 0 ? efcPlayOnChr(id, chr) : -1;
}

int efcPlayAttackEffect(const CHR_BASE* chr)
{
    if (chr == nullptr)
        return -1;
    int effect = kPlainHitEffect;
    // The weapon comes from the one item bag, not from the character, so it is looked up only for
    // object kind 1. An empty weapon slot keeps effect 56.
    if (chr->GetObjKind() == 1) {
        if (const ItemRecord* weapon = itemGetBag()->FindEquipped(1)) {
            const int kind = itemGetDefinition(weapon->id).GetKind();
            effect = kind == 1 ? 57 : (kind == 2 ? 58 : kPlainHitEffect);
        }
    }
    return efcPlayOnChr(effect, chr);
}

void efcPlayActionEffect(const CHR_BASE* chr)
{
    if (chr == nullptr || chr->GetObjKind() == 2)
        return;
    efcPlayOnChr(kPlainHitEffect, chr);
    presentation().sndPlaySe(0);
}

void efcPlayWeaponSound(const CHR_BASE* chr)
{
    if (chr == nullptr || chr->GetCurrentSkill() != 0 || chr->GetObjKind() != 1)
        return;
    const ItemRecord* weapon = itemGetBag()->FindEquipped(1);
    if (weapon == nullptr) {
        presentation().sndPlaySe(0);
        return;
    }
    effectMgr().RequestOnChr(kSwingEffect, chr, 1.0f, 1.0f);
    const int sound = itemGetDefinition(weapon->id).GetHitSound();
    // Here -1 means no sound. Sound 0 is a real one, so a test for above 0 would silence it.
    if (sound != -1)
        presentation().sndPlaySe(sound);
}

void efcPlaySkillVoice(const CHR_BASE* chr, int skill)
{
    if (chr == nullptr || chr->GetObjKind() != 1)
        return;
    // The bank follows the player's own character id when there is a player. The id of the
    // character passed in is only the fallback.
    const PC_CHR* player = chrGetPlayer();
    const int bank = voiceBankOfSpeaker(player != nullptr ? player->GetChrId() : chr->GetChrId());
    // Negative means the skill has no voice; voice 0 is valid.
    const int voice = skillGetRecord(skill).s16(352);
    if (voice >= 0)
        presentation().voice(VoiceSource::Bank, bank, voice, 1000);
}

void efcPlaySkillStart(const CHR_BASE* attacker, int skill)
{
    efcPlaySkillVoice(attacker, skill);
    // The voice is limited to the player, but the effect plays for any attacker. A record value of
    // 0 is dropped by efcPlayOnChr.
    efcPlayOnChr(skillGetRecord(skill).u16(348), attacker);
}

void efcPlaySkillEffects(const CHR_BASE* attacker, const CHR_BASE* target, int skill)
{
    efcPlaySkillStart(attacker, skill);
    efcPlayOnChr(skillGetRecord(skill).u16(350), target);
}

void efcPlayCounterEffect(const CHR_BASE* chr)
{
    if (chr == nullptr)
        return;
    // The parameters are floats cut to whole numbers, so 0.9 becomes 0 and plays nothing.
    efcPlayOnChr(static_cast<int>(paramGetFloat(kCounterEffectParam)), chr);
    const int sound = static_cast<int>(paramGetFloat(kCounterSoundParam));
    if (sound > 0)
        presentation().sndPlaySe(sound);
}

// ---- status auras ----

void efcSetCurrentChr(const CHR_BASE* chr) { g_play.current = chr; }

// The switch only blocks new auras. efcStopOnCurrentChr ignores it, so running auras can be taken
// down while it is off.
void efcEnableChrEffects(int on) { g_play.aurasOn = on; }

void efcRegisterOnCurrentChr(int statusEffect)
{
    CHR_BASE* chr = currentChr();
    if (chr == nullptr || g_play.aurasOn == 0)
        return;
    const int icon = statusEffectGetIcon(statusEffect);
    if (icon <= 0 || icon >= CChrRegEfc::kHandles)
        return;
    // A handle of 0 or more means the icon's aura is already up, so status effects that share an
    // icon share one aura.
    if ((icon == 11 && chr->GetObjKind() == 3) || chr->handles[icon] >= 0)
        return;
    // With icons 1, 3 and 5 showing, icon 7 is refused. It is not remembered, so it needs a new
    // call once one of the others has stopped.
    if (kGroupedIcon[icon]) {
        int grouped = 0;
        for (int i = 0; i < CChrRegEfc::kHandles; ++i)
            if (kGroupedIcon[i] && chr->handles[i] >= 0)
                ++grouped;
        if (grouped >= kMostGroupedAuras)
            return;
    }
    // The icon number is at once the handle's index and the effect id to play. If the request
    // yields -1, the icon still counts as not shown and can be registered again.
    chr->handles[icon] = efcPlayOnChrUnchecked(icon, chr);
}

void efcStopOnCurrentChr(int statusEffect)
{
    CHR_BASE* chr = currentChr();
    if (chr == nullptr)
        return;
    const int icon = statusEffectGetIcon(statusEffect);
    if (icon < 0 || icon >= CChrRegEfc::kHandles || chr->handles[icon] < 0)
        return;
    effectMgr().Stop(chr->handles[icon]);
    // The handle must be forgotten here: the group is soon free for another effect, and a second
    // stop would then end that one. No count is kept, so one stop ends an aura that several status
    // effects share.
    chr->handles[icon] = -1;
}

void efcRequestAttachedAgain(CHR_BASE* chr)
{
    if (chr == nullptr)
        return;
    for (int icon = 0; icon < CChrRegEfc::kHandles; ++icon) {
        // Only auras that were showing come back. The aura switch and the limit of three are not
        // consulted, since the set cannot grow here.
        if (chr->handles[icon] < 0)
            continue;
        effectMgr().Stop(chr->handles[icon]);
        chr->handles[icon] = effectMgr().RequestOnChr(icon, chr, 1.0f, 1.0f);
    }
}

// ---- the great boss's part effects ----

int efcStartBossPartEffect(const CHR_BASE* boss, int effect)
{
    // A place is free again once its effect's group has been let go: the
    // effect ended, was stopped, or the manager was reset.
    for (int place = 0; place < kBossPartEffects; ++place) {
        std::int32_t& handle = g_play.bossPartHandles[place];
        const EffectGroup* group = effectMgr().GetGroup(handle);
        // An unused place holds -1, for which GetGroup gives null, so it counts as free.
        if (group != nullptr && group->inUse != 0)
            continue;
        // When the start fails the place is still returned, but its handle is -1 and the next call
        // can take it again.
        handle = efcPlayOnChr(effect, boss);
        return place;
    }
    return 0;
}

int efcBossPartEffectHandle(int place)
{
    return place >= 0 && place < kBossPartEffects ? g_play.bossPartHandles[place] : -1;
}

void efcClearBossPartEffects()
{
    // The effects themselves are not stopped. Once the manager is reset the old handles could name
    // other effects' groups, so they must not be kept.
    for (std::int32_t& handle : g_play.bossPartHandles)
        handle = -1;
}

// ---- delayed effects ----

void efcClearDelayed()
{
    for (DelayedEffect& entry : g_play.delayed)
        entry = DelayedEffect{};
}

int efcAddDelayed(int id, const CHR_BASE* chr, int delay)
{
    for (DelayedEffect& entry : g_play.delayed) {
        if (entry.active != 0)
            continue;
        // The whole entry is replaced, so the frame count of its last use does not carry over.
        entry = DelayedEffect{1, 0, delay, id, chr};
        return delay;
    }
    return kDelayedEffects;
}

void efcUpdateDelayed()
{
    for (DelayedEffect& entry : g_play.delayed) {
        if (entry.active == 0)
            continue;
        // The test comes before the count goes up: a delay of 0 plays at the first update after
        // queuing, a delay of 3 at the fourth. The character is passed on unchecked.
        if (entry.frames >= entry.delay) {
            effectMgr().RequestOnChr(entry.id, entry.chr, 1.0f, 1.0f);
            entry.active = 0;
        }
        ++entry.frames;
    }
}

// ---- hits and popups ----

void dmgPopupEnable(int on) { g_play.popupsOn = on; }
int dmgPopupEnabled() { return g_play.popupsOn; }

void efcPopupPlace(float x, float y, float z, float* sx, float* sy)
{
    float px = 0.0f, py = 0.0f;
    // Half of a 1920 x 1080 screen is then taken off: a projected (1160, 440) becomes (200, -100).
    mapCamProject(x, y + 1.5f, z, &px, &py);
    *sx = px - 960.0f;
    *sy = py - 540.0f;
}

// Picks the effect and who carries the number, then the sound and delay, then queues all of it as
// one popup. A negative skill means a plain attack. The delay is returned even when no popup could
// be queued, so callers can time other things by it.
int efcPlaySkillHit(std::int64_t value, int critical, const CHR_BASE* attacker, const CHR_BASE* target, int skill,
                    int mode, int withDelay)
{
    // 1. The effect and the character the number stands over.
    int effect = 0;
    const CHR_BASE* popupChr = target;
    if (skill < 0) {
        if (target != nullptr && !chrIsVorlanthEnemy(target))
            effect = kPlainHitEffect;
    } else {
        // The voice starts now; it does not wait for the hit delay as the effect and sound do.
        efcPlaySkillVoice(attacker, skill);
        const SkillRecord record = skillGetRecord(skill);
        const int attackerEffect = record.u16(348);
        const int targetEffect = record.u16(350);
        // For these skills the number and effect go to the attacker instead of the target. With no
        // attacker there is then no popup at all.
        if (attackerEffect != 0 && record.u8(166) == 4) {
            effect = attackerEffect;
            popupChr = attacker;
        } else if (target != nullptr) {
            bool none = false;
            if (chrIsVorlanthEnemy(target)) {
                const SUP_CHR* guest = chrGetSupport(5);
                const bool atGuest = attacker != nullptr && guest != nullptr &&
                                     static_cast<int>(attacker->position[0]) == static_cast<int>(guest->position[0]) &&
                                     static_cast<int>(attacker->position[2]) == static_cast<int>(guest->position[2]);
                // On this enemy the target effect shows only when it is not 56 and the attacker is
                // of object kind 2 and stands apart from support 5. Positions are compared as
                // whole numbers, so 4.2 and 4.9 count as the same place.
                none = targetEffect == kPlainHitEffect || attacker == nullptr || attacker->GetObjKind() != 2 || atGuest;
            }
            // This option hides only the effect of skills in menu 2; their number and sound
            // remain.
            if (!none && !(progGetOption(6) == 1 && record.menu() == 2))
                effect = targetEffect;
        }
    }

    // 2. The hit sound and the delay.
    int sound = kHitSound;
    int delay = 0;
    int enemySkill = 0;
    // A target's skill delay of 12 gives 22 here. A target of kind 3 uses its normal delay even
    // against a skill, and other kinds get 0 without the extra 10.
    if (mode == 1) {
        if (target != nullptr && target->GetKind() == 1) {
            const HitDelays d = playerDelays(target);
            delay = (skill >= 0 ? d.skill : d.normal) + 10;
        } else if (target != nullptr && target->GetKind() == 3) {
            delay = statusDelays(target).normal + 10;
        }
    } else if (attacker != nullptr && attacker->GetKind() == 1) {
        const HitDelays d = playerDelays(attacker);
        delay = skill >= 0 ? d.skill : d.normal;
        // Only plain attacks vary the sound by character; skills keep 69.
        if (skill < 0)
            sound = plainAttackSound(attacker->GetChrId());
    } else if (attacker != nullptr && attacker->GetKind() == 3) {
        const HitDelays d = statusDelays(attacker);
        delay = skill >= 0 ? d.skill : d.normal;
        enemySkill = skill >= 0 ? 1 : 0;
    }
    // Cleared last, so the sound and the enemy-skill flag chosen above still apply to a hit shown
    // at once.
    if (withDelay == 0)
        delay = 0;

    // 3. The number, carrying what plays when it shows.
    if (popupChr != nullptr) {
        float x = 0.0f, y = 0.0f, z = 0.0f;
        popupPoint(popupChr, &x, &y, &z);
        queueDamage(ownerOf(popupChr), x, y, z, value, critical, delay, popupChr, effect, sound, enemySkill);
    }
    return delay;
}

void dmgPopupAtChr(const CHR_BASE* chr, std::int64_t value, int critical, int delay)
{
    dmgPopupAtChrOffset(chr, 0.0f, 0.0f, 0.0f, value, critical, delay);
}

void dmgPopupAtChrOffset(const CHR_BASE* chr, float dx, float dy, float dz, std::int64_t value, int critical,
                         int delay)
{
    if (chr == nullptr)
        return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    popupPoint(chr, &x, &y, &z);
    // The offset is added in world space before projection, so its size on screen depends on the
    // camera. No hit character is passed, so no effect or sound comes with the number.
    queueDamage(ownerOf(chr), x + dx, y + dy, z + dz, value, critical, delay);
}

void dmgPopupAtPoint(const CHR_BASE* chr, float x, float y, float z, std::int64_t value, int critical, int delay)
{
    queueDamage(ownerOf(chr), x, y, z, value, critical, delay);
}

void dmgPopupAtPos(float x, float z, int kind, int mine, int lifeLimit, std::int64_t value, int critical, int delay)
{
    queueDamage({kind, mine, lifeLimit}, x, 0.0f, z, value, critical, delay);
}

void efcPlayMiss(const CHR_BASE* attacker, const CHR_BASE* target, int skill)
{
    if (target == nullptr)
        return;
    int delay = 0;
    if (attacker != nullptr && (attacker->GetKind() == 1 || attacker->GetKind() == 3)) {
        const HitDelays d = attacker->GetKind() == 1 ? playerDelays(attacker) : statusDelays(attacker);
        delay = skill >= 0 ? d.skill : d.normal;
    }
    // Record delays are signed and can be below 0. The inner max keeps the upper bound from
    // falling under the lower one, which std::clamp does not allow.
    delay = std::clamp(delay, 0, std::max(0, chrGetStatusMaxWord()));
    float sx = 0.0f, sy = 0.0f;
    popupPlaceOf(target, &sx, &sy);
    missSetPosition(sx, sy);
    missShow(delay, 0);
    // Both times count from now: a delay of 20 shows the mark at 20 and hides it at 50.
    missHideAfter(delay + kMarkFrames);
}

void efcShowOneMore(const CHR_BASE* chr)
{
    if (chr == nullptr)
        return;
    float sx = 0.0f, sy = 0.0f;
    // Uses the same point as the damage numbers but does not look at the popup switch.
    popupPlaceOf(chr, &sx, &sy);
    extraMoveSetPosition(sx, sy);
    extraMoveShow(0);
    extraMoveHideAfter(kMarkFrames);
}
