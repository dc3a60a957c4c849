// What the dungeon game shows and plays, seen from its rules: effects on
// characters, sound effects and voices, text-log lines with the message
// window, and the player avatar's colour. Game logic (characters, battle, AI,
// dungeon) calls these instead of the effect, sound and window layers
// directly, so that the rules run headless and a test can record exactly what
// a step presented. The game's own port forwards to the real layers; before
// the game layer starts nothing is presented.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

class CHR_BASE;

// A system text used as an argument of a line (its wording is data).
struct SystemTextRef {
    int number = 0;
};

// One argument of a text-log line: a number, a text (Shift-JIS) or a system text.
using LogArg = std::variant<std::int64_t, std::string, SystemTextRef>;

// Where a voice cue is taken from.
enum class VoiceSource {
    Bank,          // a numbered cue-sheet bank (sndPlayVoiceChance)
    Speaker,       // the character id's own speaker bank (sndPlaySpeakerVoice)
    CharacterData, // the bank named in the character's status record (sndPlayCharacterDataVoice)
    SupportSpeaker // a support character's speaker bank (sndPlayVoiceKind2)
};

class PresentationPort {
public:
    virtual ~PresentationPort() = default;

    // The effect layer's current character (none clears it): the next
    // register and stop requests act on it.
    virtual void efcSetCurrentChr(const CHR_BASE* chr) {}
    // Starts a status-effect visual on the current character / stops it.
    virtual void efcRegisterOnCurrentChr(int effectId) {}
    virtual void efcStopOnCurrentChr(int effectId) {}
    // Plays an effect on a character (numbers of 0 or less play nothing).
    virtual void efcPlayOnChr(int effect, const CHR_BASE* chr) {}
    // Stops the effect group of a handle returned by the effect manager.
    virtual void efcStop(int handle) {}

    // Sound effect n of bank 1; a cue of a bank.
    virtual void sndPlaySe(int number) {}
    virtual void sndPlaySeCue(int bank, int cue) {}
    // A voice cue with a chance out of 1000; `who` is the bank for
    // VoiceSource::Bank, else a character id.
    virtual void voice(VoiceSource source, int who, int cue, int chance) {}
    // The speaker's voice of a use place (voiceUsePlacePick).
    virtual void voiceUsePlace(int speaker, int place) {}

    // One text-log line: system text `textNumber` formatted with the arguments.
    virtual void textLogLine(int textNumber, const std::vector<LogArg>& args) {}
    // One text-log line from a format of the program's own (not a system text).
    virtual void textLogFormatLine(const char* format, const std::vector<LogArg>& args) {}
    // An empty text-log line.
    virtual void textLogEmptyLine() {}
    virtual void msgWindowOpen() {}
    // Closes the message window after that many frames (0 at once, 999 holds it).
    virtual void msgWindowCloseAfter(int frames) {}

    // The player avatar's colour multiplier.
    virtual void avatarSetColor(float r, float g, float b, float a) {}

    // ---- hits on the dungeon map ----
    // A number popup at a character after `delay` frames (threat damage waits 6).
    virtual void dmgPopupAtChr(const CHR_BASE* chr, std::int64_t value, int delay) {}
    // A skill's voice (the player's only) and its effects on the user and the target.
    virtual void efcPlaySkillEffects(const CHR_BASE* user, const CHR_BASE* target, int skillId) {}
    // The damage popup and hit effect of a skill or a plain attack (skill -1).
    virtual void efcPlaySkillHit(std::int64_t damage, int critical, const CHR_BASE* attacker, const CHR_BASE* target,
                                 int skill) {}
    virtual void missPopup(const CHR_BASE* attacker, const CHR_BASE* target, int skillId) {}
    // Whether damage popups are shown (off while a step's hits are held back).
    virtual void dmgPopupEnable(int on) {}
    // The player's plain-attack swing effect and sound; the counter effect.
    virtual void attackSwing(const CHR_BASE* chr) {}
    virtual void counterEffect(const CHR_BASE* chr) {}
    // An effect started on a character at once / at a cell of the grid.
    virtual void efcStartOnChr(int effect, const CHR_BASE* chr) {}
    virtual void efcStartAtCell(int effect, int x, int z) {}
    // The player avatar rebuilt after an equipment loss; true when the
    // dungeon loop must wait for the rebuild.
    virtual bool avatarRefresh() { return false; }
    // A summoned enemy's appearance on its model, and whether the last one ended.
    virtual void summonAppear(const CHR_BASE* chr) {}
    virtual bool summonAppearDone() { return true; }
    // A map object's model for this frame: it follows the object's position
    // with rotation 0 and scale 1, with a blob shadow; the animation starts
    // again when restart is set (loop: it repeats, else it plays once).
    virtual void mapObjectModelFrame(const CHR_BASE* object, int animation, bool loop, bool restart) {}
    virtual void mapObjectModelRelease(const CHR_BASE* object) {}
    // The sound cue sheet of a character id.
    virtual void sndLoadCharacterCueSheet(int chrId) {}

    // ---- the effect manager's positioned effects ----
    // An effect queued at a world position with a facing angle and scale.
    virtual void efcRequestAtPos(int effect, float x, float y, float z, float angle, float scale) {}
    // An effect queued on a character, following its position and facing.
    virtual void efcRequestOnChr(int effect, const CHR_BASE* chr) {}
    // An effect started at once at a world position.
    virtual void efcStartAtPos(int effect, float x, float y, float z, float scale) {}
    // A line of the dungeon's debug output.
    virtual void debugLine(const char* text) {}
};

// The installed port; with none installed, the standing port.
PresentationPort& presentation();
// Installs a port over the standing one (null takes it away); returns the
// port installed before (null for none).
PresentationPort* presentationInstall(PresentationPort* port);
// The port in force while none is installed: the game's own while the game
// layer runs; null puts back the silent one.
void presentationSetStanding(PresentationPort* port);

// textLogLine with the arguments written inline.
inline void presentLogLine(int textNumber, std::initializer_list<LogArg> args = {})
{
    presentation().textLogLine(textNumber, std::vector<LogArg>(args));
}
