#include "GameLayer/dungeon/GamePresentation.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/dungeon/DunPopups.h"
#include "GameLayer/dungeon/EffectSeams.h"
#include "GameLayer/dungeon/GridOccupancy.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

// A number's place: 1.5 above the character's feet, through the map camera;
// over the great boss's cells (a column to the right of its own) rather than
// at its model's place.
void screenPlace(const CHR_BASE* chr, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (chrIsVorlanthEnemy(chr)) {
        mapCamProject(static_cast<float>(chr->cellX + 1), 1.5f, static_cast<float>(chr->cellZ), x, y);
        return;
    }
    mapCamProject(chr->position[0], chr->position[1] + 1.5f, chr->position[2], x, y);
}

// Frames the miss mark stays.
constexpr int kMissFrames = 30;

class GamePort final : public PresentationPort {
public:
    // ---- effects ----
    void efcSetCurrentChr(const CHR_BASE* chr) override { current_ = chr; }
    void efcRegisterOnCurrentChr(int effectId) override
    {
        if (current_ == nullptr || statusVisuals_.count({current_, effectId}) != 0)
            return;
        int slot = startOn(effectId, current_, 1.0f);
        if (slot >= 0)
            statusVisuals_[{current_, effectId}] = slot;
    }
    void efcStopOnCurrentChr(int effectId) override
    {
        auto found = statusVisuals_.find({current_, effectId});
        if (found == statusVisuals_.end())
            return;
        CEffectMgr::Stop(found->second);
        statusVisuals_.erase(found);
    }
    void efcPlayOnChr(int effect, const CHR_BASE* chr) override
    {
        if (chr != nullptr)
            startOn(effect, chr, chrIsLarge(*chr) ? 2.0f : 1.0f);
    }
    void efcStop(int handle) override { CEffectMgr::Stop(handle); }
    // The skill's user effect on the user, its target effect on the target.
    void efcPlaySkillEffects(const CHR_BASE* user, const CHR_BASE* target, int skillId) override
    {
        const SkillRecord record = skillGetRecord(skillId);
        efcPlayOnChr(record.u16(348), user);
        efcPlayOnChr(record.u16(350), target);
    }
    void efcStartOnChr(int effect, const CHR_BASE* chr) override
    {
        if (chr != nullptr)
            startOn(effect, chr, 1.0f);
    }
    void efcRequestOnChr(int effect, const CHR_BASE* chr) override { efcStartOnChr(effect, chr); }
    // The centre of the cell, on the ground.
    void efcStartAtCell(int effect, int x, int z) override
    {
        CEffectMgr::StartAtPos(effect, static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(z) + 0.5f, 0.0f, 0.0f,
                               0.0f, 1.0f, 1.0f);
    }
    void efcRequestAtPos(int effect, float x, float y, float z, float angle, float scale) override
    {
        CEffectMgr::StartAtPos(effect, x, y, z, 0.0f, angle, 0.0f, scale, 1.0f);
    }
    void efcStartAtPos(int effect, float x, float y, float z, float scale) override
    {
        CEffectMgr::StartAtPos(effect, x, y, z, 0.0f, 0.0f, 0.0f, scale, 1.0f);
    }

    // ---- sound ----
    void sndPlaySe(int number) override { ::sndPlaySe(number); }
    void sndPlaySeCue(int bank, int cue) override { ::sndPlaySeCue(bank, cue); }
    void voice(VoiceSource source, int who, int cue, int chance) override
    {
        switch (source) {
        case VoiceSource::Bank: sndPlayVoiceChance(who, cue, chance); break;
        case VoiceSource::Speaker: sndPlaySpeakerVoice(who, cue, chance); break;
        case VoiceSource::CharacterData: sndPlayCharacterDataVoice(who, cue, chance); break;
        case VoiceSource::SupportSpeaker: sndPlayVoiceKind2(who, cue, chance); break;
        }
    }
    void voiceUsePlace(int speaker, int place) override { voiceUsePlacePick(speaker, place); }
    void sndLoadCharacterCueSheet(int chrId) override { ::sndLoadCharacterCueSheet(chrId); }

    // ---- the text log ----
    void textLogLine(int textNumber, const std::vector<LogArg>& args) override
    {
        const char* text = getTextDataString(textNumber);
        if (text == nullptr) {
            diagPrint("text log: system text %d is not in the table\n", textNumber);
            return;
        }
        logLine(text, args);
    }
    void textLogFormatLine(const char* format, const std::vector<LogArg>& args) override
    {
        if (format != nullptr)
            logLine(format, args);
    }
    void textLogEmptyLine() override { textLogPrintList("", nullptr, 0); }
    void msgWindowOpen() override { ::msgWindowOpen(); }
    void msgWindowCloseAfter(int frames) override { ::msgWindowCloseAfter(frames); }

    void avatarSetColor(float r, float g, float b, float a) override { getPlayerAvatar()->setColor(r, g, b, a); }

    // ---- hits on the map ----
    void dmgPopupAtChr(const CHR_BASE* chr, std::int64_t value, int kind) override
    {
        if (!popupsOn_ || chr == nullptr)
            return;
        float x = 0.0f, y = 0.0f;
        screenPlace(chr, &x, &y);
        // Kind 0 and 1 choose the line under the number; others show none.
        damageShowOnChr(damagePoolFor(chr), kind, damageShownNumber(chr, value), x, y, 0, const_cast<CHR_BASE*>(chr),
                        0, 0, 0);
    }
    void efcPlaySkillHit(std::int64_t damage, int critical, const CHR_BASE* attacker, const CHR_BASE* target,
                         int effect) override
    {
        if (!popupsOn_ || target == nullptr)
            return;
        float x = 0.0f, y = 0.0f;
        screenPlace(target, &x, &y);
        damageShowOnChr(damagePoolFor(target), 0, damageShownNumber(target, damage), x, y, 0,
                        const_cast<CHR_BASE*>(target), 0, effect > 0 ? effect : 0, 0);
        if (critical != 0)
            criticalShow(critical, 0, x, y);
    }
    void missPopup(const CHR_BASE* attacker, const CHR_BASE* target, int skillId) override
    {
        if (target == nullptr)
            return;
        float x = 0.0f, y = 0.0f;
        screenPlace(target, &x, &y);
        missSetPosition(x, y);
        missShow(0, 0);
        missHideAfter(kMissFrames);
    }
    void dmgPopupEnable(int on) override { popupsOn_ = on != 0; }

    void debugLine(const char* text) override
    {
        if (text != nullptr)
            diagPrint("%s\n", text);
    }

    // Silent until their services exist: the plain-attack swing effect and
    // sound, the counter effect, the player's skill voice, the avatar's
    // rebuild after an equipment loss, a summoned enemy's appearance, and the
    // map objects' models.

private:
    int startOn(int effect, const CHR_BASE* chr, float scale)
    {
        return CEffectMgr::StartAtPos(effect, chr->position[0], chr->position[1], chr->position[2], 0.0f, chr->facing,
                                      0.0f, scale, 1.0f);
    }

    // Each argument as text, handed to the text log's own formatter.
    static void logLine(const char* pattern, const std::vector<LogArg>& args)
    {
        std::vector<std::string> texts;
        texts.reserve(args.size());
        for (const LogArg& arg : args) {
            if (const auto* number = std::get_if<std::int64_t>(&arg))
                texts.push_back(std::to_string(*number));
            else if (const auto* text = std::get_if<std::string>(&arg))
                texts.push_back(*text);
            else {
                const char* system = getTextDataString(std::get<SystemTextRef>(arg).number);
                texts.emplace_back(system != nullptr ? system : "");
            }
        }
        std::vector<const char*> pointers;
        pointers.reserve(texts.size());
        for (const std::string& text : texts)
            pointers.push_back(text.c_str());
        textLogPrintList(pattern, pointers.data(), pointers.size());
    }

    const CHR_BASE* current_ = nullptr;
    std::map<std::pair<const CHR_BASE*, int>, int> statusVisuals_;
    bool popupsOn_ = true;
};

} // namespace

PresentationPort& gamePresentation()
{
    static GamePort port;
    return port;
}
