// Records what game logic presents (effects, sounds, voices, text-log lines,
// message-window frames, the avatar's colour) so a test can state exactly
// what a step showed and played. Constructing one installs it as the game's
// presentation port; destroying it puts the previous port back.
//
//   PresentationRecorder shown;
//   shown.name(&player, "player");
//   player.AddEffect(3, 10, 3, 2);
//   EXPECT_THAT(shown.lines(), ElementsAre("voice speaker 1 21 1000", "effect+ 3 player"));
//
// Line forms:
//   effect+ <id> <chr>          status visual started on the current character
//   effect- <id> <chr>          status visual stopped on the current character
//   effect play <n> <chr>       an effect played on a character
//   effect stop <handle>        an effect group stopped
//   se <n>                      sound effect
//   cue <bank> <cue>            sound cue of a bank
//   voice <source> <who> <cue> <chance>   source: bank, speaker, data, support
//   voice place <speaker> <place>   a speaker's voice of a use place
//   log <text> [<arg>, ...]     a text-log line: system text number and arguments
//   log "<format>" [<arg>, ...] a text-log line of the program's own format
//                               (a system-text argument prints as text<n>)
//   log empty                   an empty text-log line
//   skill effects <skill> <user> <target>   a skill's voice and effects
//   window open | window close <frames>
//   avatar colour <r> <g> <b> <a>
// Characters print as their given name, "none" for none, else "chr#<n>" in
// order of first appearance.
//
// Header-only: it links with the game library of the test program that uses it.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "GameLayer/system/Presentation.h"

namespace testsupport {

class PresentationRecorder : public PresentationPort {
public:
    enum class Kind {
        CurrentChr,
        EffectRegister,
        EffectStop,
        EffectPlay,
        EffectStopHandle,
        SoundEffect,
        SoundCue,
        Voice,
        LogLine,
        WindowOpen,
        WindowClose,
        AvatarColor,
        Show // a hit, popup or appearance, described when recorded
    };
    struct Event {
        Kind kind;
        int a = 0; // effect id, sound, bank, handle, text number, frames
        int b = 0; // cue, voice who
        int c = 0; // voice cue
        int d = 0; // voice chance
        VoiceSource source = VoiceSource::Bank;
        const CHR_BASE* chr = nullptr;
        std::vector<LogArg> args;
        float colour[4] = {0, 0, 0, 0};
        std::string text = {};
    };

    PresentationRecorder();
    ~PresentationRecorder() override;
    PresentationRecorder(const PresentationRecorder&) = delete;
    PresentationRecorder& operator=(const PresentationRecorder&) = delete;

    // The label a character prints as.
    void name(const CHR_BASE* chr, std::string label);

    // Everything presented since construction or the last clear, in order;
    // changes of the current character are kept as events but not as lines.
    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> lines() const;
    // The lines that begin with the prefix ("voice", "log", "effect+").
    std::vector<std::string> lines(std::string_view prefix) const;
    void clear() { events_.clear(); }

    // The effect layer's current character as the game left it.
    const CHR_BASE* currentChr() const { return current_; }

    void efcSetCurrentChr(const CHR_BASE* chr) override;
    void efcRegisterOnCurrentChr(int effectId) override;
    void efcStopOnCurrentChr(int effectId) override;
    void efcPlayOnChr(int effect, const CHR_BASE* chr) override;
    void efcStop(int handle) override;
    void sndPlaySe(int number) override;
    void sndPlaySeCue(int bank, int cue) override;
    void voice(VoiceSource source, int who, int cue, int chance) override;
    void textLogLine(int textNumber, const std::vector<LogArg>& args) override;
    void textLogFormatLine(const char* format, const std::vector<LogArg>& args) override;
    void msgWindowOpen() override;
    void msgWindowCloseAfter(int frames) override;
    void avatarSetColor(float r, float g, float b, float a) override;
    void dmgPopupAtChr(const CHR_BASE* chr, std::int64_t value, int kind) override
    {
        show("popup " + label(chr) + " " + std::to_string(value) + " " + std::to_string(kind));
    }
    void textLogEmptyLine() override { show("log empty"); }
    void voiceUsePlace(int speaker, int place) override
    {
        show("voice place " + std::to_string(speaker) + " " + std::to_string(place));
    }
    void efcPlaySkillEffects(const CHR_BASE* user, const CHR_BASE* target, int skillId) override
    {
        show("skill effects " + std::to_string(skillId) + " " + label(user) + " " + label(target));
    }
    void efcPlaySkillHit(std::int64_t damage, int critical, const CHR_BASE* attacker, const CHR_BASE* target,
                         int effect) override
    {
        show("hit " + std::to_string(damage) + (critical ? " critical " : " ") + label(attacker) + " " + label(target) +
             " " + std::to_string(effect));
    }
    void missPopup(const CHR_BASE* attacker, const CHR_BASE* target, int skillId) override
    {
        show("miss " + label(attacker) + " " + label(target) + " " + std::to_string(skillId));
    }
    void dmgPopupEnable(int on) override { show(on ? "popups on" : "popups off"); }
    void attackSwing(const CHR_BASE* chr) override { show("swing " + label(chr)); }
    void counterEffect(const CHR_BASE* chr) override { show("counter " + label(chr)); }
    void efcStartOnChr(int effect, const CHR_BASE* chr) override
    {
        show("effect start " + std::to_string(effect) + " " + label(chr));
    }
    void efcStartAtCell(int effect, int x, int z) override
    {
        show("effect at " + std::to_string(effect) + " " + std::to_string(x) + "," + std::to_string(z));
    }
    bool avatarRefresh() override
    {
        show("avatar refresh");
        return avatarRebuildAsked;
    }
    void summonAppear(const CHR_BASE* chr) override
    {
        show("appear " + label(chr));
        appearFramesLeft = appearFrames;
    }
    bool summonAppearDone() override { return appearFramesLeft <= 0 || --appearFramesLeft <= 0; }
    void sndLoadCharacterCueSheet(int chrId) override { show("cue sheet " + std::to_string(chrId)); }
    void efcRequestAtPos(int effect, float x, float y, float z, float angle, float scale) override
    {
        show("effect request " + std::to_string(effect) + " at " + number(x) + "," + number(y) + "," + number(z) +
             " angle " + number(angle) + " scale " + number(scale));
    }
    void efcRequestOnChr(int effect, const CHR_BASE* chr) override
    {
        show("effect request " + std::to_string(effect) + " on " + label(chr));
    }
    void efcStartAtPos(int effect, float x, float y, float z, float scale) override
    {
        show("effect start " + std::to_string(effect) + " at " + number(x) + "," + number(y) + "," + number(z) +
             " scale " + number(scale));
    }
    void debugLine(const char* text) override { show(std::string("debug ") + (text ? text : "")); }
    // Model frames print only when their animation starts: "model <chr> anim <n> [once]".
    void mapObjectModelFrame(const CHR_BASE* object, int animation, bool loop, bool restart) override
    {
        if (restart)
            show("model " + label(object) + " anim " + std::to_string(animation) + (loop ? "" : " once"));
    }
    void mapObjectModelRelease(const CHR_BASE* object) override { show("model " + label(object) + " released"); }

    // What avatarRefresh answers; the polls an appearance lasts.
    bool avatarRebuildAsked = false;
    int appearFrames = 0;

private:
    void show(std::string text)
    {
        Event e{};
        e.kind = Kind::Show;
        e.text = std::move(text);
        events_.push_back(std::move(e));
    }
    int appearFramesLeft = 0;

    std::string describe(const Event& event) const;
    std::string label(const CHR_BASE* chr) const;
    // A float with at most two decimals, trailing zeros dropped.
    static std::string number(float v)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", static_cast<double>(v));
        std::string s(text);
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
        return s == "-0" ? "0" : s;
    }

    PresentationPort* previous_;
    const CHR_BASE* current_ = nullptr;
    std::vector<Event> events_;
    std::map<const CHR_BASE*, std::string> names_;
    mutable std::map<const CHR_BASE*, int> unnamed_;
};



inline PresentationRecorder::PresentationRecorder() : previous_(presentationInstall(this)) {}

inline PresentationRecorder::~PresentationRecorder()
{
    presentationInstall(previous_);
}

inline void PresentationRecorder::name(const CHR_BASE* chr, std::string label)
{
    names_[chr] = std::move(label);
}

inline std::string PresentationRecorder::label(const CHR_BASE* chr) const
{
    if (!chr)
        return "none";
    auto named = names_.find(chr);
    if (named != names_.end())
        return named->second;
    auto seen = unnamed_.find(chr);
    int number = seen != unnamed_.end() ? seen->second : (unnamed_[chr] = static_cast<int>(unnamed_.size()));
    return "chr#" + std::to_string(number);
}

namespace presentation_detail {

inline std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

inline const char* sourceName(VoiceSource source)
{
    switch (source) {
    case VoiceSource::Bank:
        return "bank";
    case VoiceSource::Speaker:
        return "speaker";
    case VoiceSource::CharacterData:
        return "data";
    case VoiceSource::SupportSpeaker:
        return "support";
    }
    return "?";
}

} // namespace presentation_detail

inline std::string PresentationRecorder::describe(const Event& e) const
{
    switch (e.kind) {
    case Kind::CurrentChr:
        return "current " + label(e.chr);
    case Kind::EffectRegister:
        return "effect+ " + std::to_string(e.a) + " " + label(e.chr);
    case Kind::EffectStop:
        return "effect- " + std::to_string(e.a) + " " + label(e.chr);
    case Kind::EffectPlay:
        return "effect play " + std::to_string(e.a) + " " + label(e.chr);
    case Kind::EffectStopHandle:
        return "effect stop " + std::to_string(e.a);
    case Kind::SoundEffect:
        return "se " + std::to_string(e.a);
    case Kind::SoundCue:
        return "cue " + std::to_string(e.a) + " " + std::to_string(e.b);
    case Kind::Voice:
        return std::string("voice ") + presentation_detail::sourceName(e.source) + " " + std::to_string(e.b) + " " + std::to_string(e.c) +
               " " + std::to_string(e.d);
    case Kind::LogLine: {
        std::string line = e.text.empty() ? "log " + std::to_string(e.a) : "log \"" + e.text + "\"";
        for (std::size_t i = 0; i < e.args.size(); ++i) {
            line += i == 0 ? " " : ", ";
            if (const auto* n = std::get_if<std::int64_t>(&e.args[i]))
                line += std::to_string(*n);
            else if (const auto* ref = std::get_if<SystemTextRef>(&e.args[i]))
                line += "text" + std::to_string(ref->number);
            else
                line += std::get<std::string>(e.args[i]);
        }
        return line;
    }
    case Kind::WindowOpen:
        return "window open";
    case Kind::WindowClose:
        return "window close " + std::to_string(e.a);
    case Kind::Show:
        return e.text;
    case Kind::AvatarColor:
        return "avatar colour " + presentation_detail::number(e.colour[0]) + " " + presentation_detail::number(e.colour[1]) + " " + presentation_detail::number(e.colour[2]) + " " +
               presentation_detail::number(e.colour[3]);
    }
    return "?";
}

inline std::vector<std::string> PresentationRecorder::lines() const
{
    return lines("");
}

inline std::vector<std::string> PresentationRecorder::lines(std::string_view prefix) const
{
    std::vector<std::string> out;
    for (const Event& event : events_) {
        if (event.kind == Kind::CurrentChr)
            continue;
        std::string line = describe(event);
        if (line.compare(0, prefix.size(), prefix) == 0)
            out.push_back(std::move(line));
    }
    return out;
}

inline void PresentationRecorder::efcSetCurrentChr(const CHR_BASE* chr)
{
    current_ = chr;
    events_.push_back({Kind::CurrentChr, 0, 0, 0, 0, VoiceSource::Bank, chr, {}, {}});
}

inline void PresentationRecorder::efcRegisterOnCurrentChr(int effectId)
{
    events_.push_back({Kind::EffectRegister, effectId, 0, 0, 0, VoiceSource::Bank, current_, {}, {}});
}

inline void PresentationRecorder::efcStopOnCurrentChr(int effectId)
{
    events_.push_back({Kind::EffectStop, effectId, 0, 0, 0, VoiceSource::Bank, current_, {}, {}});
}

inline void PresentationRecorder::efcPlayOnChr(int effect, const CHR_BASE* chr)
{
    events_.push_back({Kind::EffectPlay, effect, 0, 0, 0, VoiceSource::Bank, chr, {}, {}});
}

inline void PresentationRecorder::efcStop(int handle)
{
    events_.push_back({Kind::EffectStopHandle, handle, 0, 0, 0, VoiceSource::Bank, nullptr, {}, {}});
}

inline void PresentationRecorder::sndPlaySe(int n)
{
    events_.push_back({Kind::SoundEffect, n, 0, 0, 0, VoiceSource::Bank, nullptr, {}, {}});
}

inline void PresentationRecorder::sndPlaySeCue(int bank, int cue)
{
    events_.push_back({Kind::SoundCue, bank, cue, 0, 0, VoiceSource::Bank, nullptr, {}, {}});
}

inline void PresentationRecorder::voice(VoiceSource source, int who, int cue, int chance)
{
    events_.push_back({Kind::Voice, 0, who, cue, chance, source, nullptr, {}, {}});
}

inline void PresentationRecorder::textLogLine(int textNumber, const std::vector<LogArg>& args)
{
    events_.push_back({Kind::LogLine, textNumber, 0, 0, 0, VoiceSource::Bank, nullptr, args, {}});
}

inline void PresentationRecorder::textLogFormatLine(const char* format, const std::vector<LogArg>& args)
{
    events_.push_back({Kind::LogLine, 0, 0, 0, 0, VoiceSource::Bank, nullptr, args, {}, format ? format : ""});
}

inline void PresentationRecorder::msgWindowOpen()
{
    events_.push_back({Kind::WindowOpen, 0, 0, 0, 0, VoiceSource::Bank, nullptr, {}, {}});
}

inline void PresentationRecorder::msgWindowCloseAfter(int frames)
{
    events_.push_back({Kind::WindowClose, frames, 0, 0, 0, VoiceSource::Bank, nullptr, {}, {}});
}

inline void PresentationRecorder::avatarSetColor(float r, float g, float b, float a)
{
    events_.push_back({Kind::AvatarColor, 0, 0, 0, 0, VoiceSource::Bank, nullptr, {}, {r, g, b, a}});
}

} // namespace testsupport
