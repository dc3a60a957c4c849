// Helpers the battle's rules share: a character's abilities and their
// values, voices by character kind, numbered texts with the message window,
// cells and facings, and the arithmetic conventions (64-bit products,
// saturating truncation).
#pragma once

#include <cstdint>
#include <string>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrMath.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/system/Presentation.h"
#include "GameLayer/system/TuningParams.h"

namespace battle_rules {

// Ability k of a character: the skill it holds with that ability key.
struct Ability {
    bool held = false;
    int skillId = 0;
    SkillRecord record;

    int v() const { return record.value(0); }          // +320
    int w() const { return record.s16(322); }          // +322
    int cap() const { return record.bonusCap(); }      // +342
    int turns() const { return record.s8(162); }       // +162
    int clearKey() const { return record.s16(344); }   // +344
    int effect() const { return record.u16(350); }     // +350
    int rangeRow() const { return record.s8(167); }    // +167
    explicit operator bool() const { return held; }
};

inline Ability ability(const CHR_BASE* chr, int key)
{
    Ability a;
    if (!chr)
        return a;
    std::uint16_t id = chr->FindByAbility(key);
    if (id == 0)
        return a;
    a.held = true;
    a.skillId = id;
    a.record = skillGetRecord(id);
    return a;
}

inline int truncParam(int n)
{
    return truncToInt32(paramGetFloat(n));
}

// A voice of the character by its kind: the player's speaker, a support's
// speaker bank, an enemy's data bank.
inline void characterVoice(const CHR_BASE* chr, int cue, int chance = 1000)
{
    if (!chr)
        return;
    switch (chr->GetKind()) {
    case kChrPlayer:
        presentation().voice(VoiceSource::Speaker, chr->GetChrId(), cue, chance);
        break;
    case kChrSupport:
        presentation().voice(VoiceSource::SupportSpeaker, chr->GetChrId(), cue, chance);
        break;
    case kChrEnemy:
        presentation().voice(VoiceSource::CharacterData, chr->GetChrId(), cue, chance);
        break;
    default:
        break;
    }
}

inline void dataVoice(const CHR_BASE* chr, int cue)
{
    if (chr)
        presentation().voice(VoiceSource::CharacterData, chr->GetChrId(), cue, 1000);
}

inline std::string nameOf(const CHR_BASE* chr)
{
    return chr ? std::string(chr->GetName()) : std::string();
}

// A skill record's name (its text at 0, at most 64 bytes).
std::string skillName(int skillId);

// The amount with "," between groups of three digits.
std::string withCommas(std::int64_t value);

// A text with the message window open for 90 frames.
inline void say(int text, std::initializer_list<LogArg> args = {})
{
    presentLogLine(text, args);
    presentation().msgWindowOpen();
    presentation().msgWindowCloseAfter(90);
}

// The facing of a character among the eight directions.
int facingDir(const CHR_BASE* chr);
// trunc(sqrt(dx * dx + dz * dz)) between two characters' cells.
int cellDistance(const CHR_BASE* a, const CHR_BASE* b);
// The great boss's parent chain followed to its root body.
CHR_BASE* linkRoot(CHR_BASE* chr);
// An enemy map object of a great boss whose id lies between great bosses 1 and 5.
bool isBoss(const CHR_BASE* chr);
// A support with the ghost flag.
inline bool isGhost(const CHR_BASE* chr)
{
    return chr && chr->GetKind() == kChrSupport && chr->IsGhost() != 0;
}
// The angle of the direction of a cell difference.
float angleFromDelta(int dx, int dz);
// Moves a character to a cell: occupancy (as kind), cell and world position.
void moveChrTo(CHR_BASE* chr, int x, int z, int occupantKind);
// a x b, saturating.
std::int64_t mulSat(std::int64_t a, std::int64_t b);

} // namespace battle_rules
