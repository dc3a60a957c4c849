/*
 * Turns the presentation calls of the game rules into calls on the effect, sound, text log, popup
 * and model layers. Most methods pass straight through, adding fixed arguments where the port's
 * signature has fewer. The work done here is choosing a voice helper, turning log arguments into
 * text, and placing a map object's model for a frame. Callers reach it through gamePresentation,
 * which hands out one shared object without any state of its own.
 */
#include "GameLayer/dungeon/GamePresentation.h"

#include <string>
#include <vector>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/dungeon/BlobShadows.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/EffectPlay.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/model/Model.h"
#include "GameLayer/model/ModelPools.h"
#include "GameLayer/system/TextData.h"
#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/Ism2Animation.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/sound/SoundHelpers.h"

namespace {

class GamePort final : public PresentationPort {
public:
    // ---- effects ----
    void efcSetCurrentChr(const CHR_BASE* chr) override { ::efcSetCurrentChr(chr); }
    // The leading :: picks the global function of the same name; without it the method would call
    // itself without end.
    void efcRegisterOnCurrentChr(int effectId) override { ::efcRegisterOnCurrentChr(effectId); }
    void efcStopOnCurrentChr(int effectId) override { ::efcStopOnCurrentChr(effectId); }
    void efcPlayOnChr(int effect, const CHR_BASE* chr) override { ::efcPlayOnChr(effect, chr); }
    void efcStop(int handle) override { effectMgr().Stop(handle); }
    void efcPlaySkillEffects(const CHR_BASE* user, const CHR_BASE* target, int skillId) override
    {
        ::efcPlaySkillEffects(user, target, skillId);
    }
    void efcStartOnChr(int effect, const CHR_BASE* chr) override { effectMgr().StartOnChr(effect, chr, 1.0f, 1.0f); }
    void efcRequestOnChr(int effect, const CHR_BASE* chr) override
    {
        effectMgr().RequestOnChr(effect, chr, 1.0f, 1.0f);
    }
    // The centre of the cell, on the ground.
    void efcStartAtCell(int effect, int x, int z) override
    {
        // Cells are one unit wide, so cell (3, 7) starts the effect at (3.5, 0, 7.5).
        effectMgr().StartAtPos(effect, static_cast<float>(x) + 0.5f, 0.0f, static_cast<float>(z) + 0.5f, 0.0f, 0.0f,
                               0.0f, 1.0f, 1.0f);
    }
    void efcRequestAtPos(int effect, float x, float y, float z, float angle, float scale) override
    {
        effectMgr().RequestAtPos(effect, x, y, z, angle, scale, 1.0f);
    }
    void efcStartAtPos(int effect, float x, float y, float z, float scale) override
    {
        // Callers choose the position and scale; the three zeros and the last 1.0 are the same for
        // every call.
        effectMgr().StartAtPos(effect, x, y, z, 0.0f, 0.0f, 0.0f, scale, 1.0f);
    }
    void attackSwing(const CHR_BASE* chr) override { efcPlayWeaponSound(chr); }
    void counterEffect(const CHR_BASE* chr) override { efcPlayCounterEffect(chr); }
    // A summoned enemy shows as it is made: the game has no appearance
    // effect for it, so the port's own answer stands (nothing plays, and
    // the appearance is over at once).

    // ---- sound ----
    void sndPlaySe(int number) override { ::sndPlaySe(number); }
    void sndPlaySeCue(int bank, int cue) override { ::sndPlaySeCue(bank, cue); }
    void voice(VoiceSource source, int who, int cue, int chance) override
    {
        // The source decides which helper receives who, so the same number can mean different
        // things. A source without a case here plays nothing.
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
            // A missing pattern drops the whole line and leaves a diagnostic, whereas a missing
            // system text among the arguments only leaves its place empty.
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
    void dmgPopupAtChr(const CHR_BASE* chr, std::int64_t value, int delay) override
    {
        ::dmgPopupAtChr(chr, value, 0, delay);
    }
    void efcPlaySkillHit(std::int64_t damage, int critical, const CHR_BASE* attacker, const CHR_BASE* target,
                         int skill) override
    {
        ::efcPlaySkillHit(damage, critical, attacker, target, skill, 0, 1);
    }
    void missPopup(const CHR_BASE* attacker, const CHR_BASE* target, int skillId) override
    {
        efcPlayMiss(attacker, target, skillId);
    }
    void dmgPopupEnable(int on) override { ::dmgPopupEnable(on); }

    void debugLine(const char* text) override
    {
        // The text goes in as an argument and not as the format, so a percent sign in it is
        // printed as it stands.
        if (text != nullptr)
            diagPrint("%s\n", text);
    }

    // ---- the treasure boxes' models ----
    // The model follows the box unturned at scale 1 with a shadow of a cell
    // under it; its animation starts again only when the box asks.
    void mapObjectModelFrame(const CHR_BASE* object, int animation, bool loop, bool restart) override
    {
        // Without a loaded model the call ends here, so no shadow is added either.
        CModel* model = chrGetModel(object);
        if (model == nullptr || !model->hasObject())
            return;
        Sys3dModel* work = model->getModelWork();
        sys3dSetModelPosition(work, object->position[0], object->position[1], object->position[2]);
        sys3dSetModelRotationDegrees(work, 0.0f, 0.0f, 0.0f);
        sys3dSetModelScale(work, 1.0f, 1.0f, 1.0f);
        // The shadow's height is fixed at 0 and does not follow position[1], so it stays on the
        // ground under a raised object.
        mapAddBlobShadow(object->position[0], 0.0f, object->position[2], 1.0f, 1.0f, 0);
        // This runs for each frame, so playing without the restart test would hold the animation
        // at its beginning. The sign is tested before the cast, and a number outside the model's
        // banks leaves the current animation alone.
        if (restart && animation >= 0 &&
            static_cast<std::uint32_t>(animation) < ism2ObjGetAnimationBankCount(model->object()))
            ism2ObjPlayAnimation(model->object(), static_cast<std::uint32_t>(animation),
                                 loop ? kIsm2LoopRepeat : kIsm2LoopOnce, 0, kIsm2PlayReplace, 0);
    }
    void mapObjectModelRelease(const CHR_BASE* object) override
    {
        if (CModel* model = chrGetModel(object))
            model->release();
    }

    // Silent until its service exists: the avatar's rebuild after an
    // equipment loss.

private:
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
                // The remaining kind of argument is a reference to a system text. An unknown
                // number becomes an empty string, so the arguments after it keep their positions.
                const char* system = getTextDataString(std::get<SystemTextRef>(arg).number);
                texts.emplace_back(system != nullptr ? system : "");
            }
        }
        // The pointers are collected once all strings are in place, because a growing vector would
        // move them and leave earlier c_str results dangling. They hold until this function
        // returns. The arguments 25 and "Sword" arrive as "25" and "Sword".
        std::vector<const char*> pointers;
        pointers.reserve(texts.size());
        for (const std::string& text : texts)
            pointers.push_back(text.c_str());
        textLogPrintList(pattern, pointers.data(), pointers.size());
    }
};

} // namespace

PresentationPort& gamePresentation()
{
    // Built on the first call and kept until the program ends, so the reference stays valid for
    // whoever installs it.
    static GamePort port;
    return port;
}
