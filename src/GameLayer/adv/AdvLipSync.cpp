/*
 * Builds the paths of voice and lip-sync files, parses a lip-sync text into a clip and tells what
 * the mouth does at a given play time. lipClipCreate pulls lines through LipLines in file order,
 * six header lines and then the frames, and cuts fixed columns out of them. The two getters share
 * frameAt, so the vowel and level for one time come from the same frame, and advMouthFromFrame
 * turns such a pair into a shape and an openness. The caller owns the clip until lipClipDestroy
 * frees it with its frames.
 */
#include "GameLayer/adv/AdvLipSync.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "GameLayer/system/TextLog.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

constexpr std::uint32_t kAlwaysJapaneseFirst = 100000;
constexpr std::uint32_t kAlwaysJapaneseLast = 109999;
constexpr int kHeaderLines = 6;
constexpr std::size_t kVowelColumn = 9;
constexpr std::size_t kVowelWidth = 3;
constexpr std::size_t kLevelColumn = 21;
constexpr std::size_t kLevelWidth = 5;
constexpr std::size_t kTimeCodeColumns[3] = {0, 3, 6};

struct LipLine {
    const char* text = nullptr;
    std::size_t length = 0;
};

// The file's lines in turn, each without its '\n' (and a '\r' before it).
class LipLines {
public:
    LipLines(const char* text, std::size_t size) : text_(text), size_(size) {}

    // Gives the next line as a view into the text, so the text must outlive it. A last line
    // without a '\n' is still given, and a '\n' at the very end adds no empty line. At the end,
    // line is left as it was.
    bool next(LipLine& line)
    {
        if (position_ >= size_)
            return false;
        const char* start = text_ + position_;
        const std::size_t left = size_ - position_;
        const auto* newline = static_cast<const char*>(std::memchr(start, '\n', left));
        std::size_t length = newline != nullptr ? static_cast<std::size_t>(newline - start) : left;
        // Moves on by the length before the '\r' is dropped: "ab\r\n" has length 3 and advances 4,
        // while the line given is "ab".
        position_ += newline != nullptr ? length + 1 : length;
        if (length > 0 && start[length - 1] == '\r')
            --length;
        line = {start, length};
        return true;
    }

    // How many lines are left to read.
    std::size_t countLeft() const
    {
        // Steps the way next() does without moving the position, so next() succeeds exactly this
        // many times: "a\nb" and "a\nb\n" both count as 2.
        std::size_t lines = 0;
        for (std::size_t at = position_; at < size_; ++lines) {
            const auto* newline = static_cast<const char*>(std::memchr(text_ + at, '\n', size_ - at));
            at = newline != nullptr ? static_cast<std::size_t>(newline - text_) + 1 : size_;
        }
        return lines;
    }

private:
    const char* text_;
    std::size_t size_;
    std::size_t position_ = 0;
};

// A header line's value: up to its last ';', the whole line without one.
std::string headerValue(const LipLine& line)
{
    std::size_t length = line.length;
    // Searched from the end so that a ';' inside the value survives: "a;b;c" gives "a;b".
    for (std::size_t i = line.length; i > 0; --i)
        if (line.text[i - 1] == ';') {
            length = i - 1;
            break;
        }
    return std::string(line.text, length);
}

// Up to `width` digits from the column, stopping at the first other
// character or the line's end; 0 for none.
std::int32_t digitsAt(const LipLine& line, std::size_t column, std::size_t width)
{
    std::int32_t value = 0;
    for (std::size_t i = column; i < line.length && i < column + width; ++i) {
        const char c = line.text[i];
        if (c < '0' || c > '9')
            break;
        // The widths in use are 2 and 5, so the value stays within 99999. "00450" gives 450; "45
        // 10" stops at the space with 45.
        value = value * 10 + (c - '0');
    }
    return value;
}

void readTimeCode(const LipLine& line, std::int32_t (&timeCode)[3])
{
    for (int i = 0; i < 3; ++i)
        timeCode[i] = digitsAt(line, kTimeCodeColumns[i], 2);
}

// The field is cut first and then compared whole: "A  " becomes "A" and gives 0, while "AI"
// matches no name and gives silence.
std::int32_t vowelAt(const LipLine& line)
{
    std::size_t length = 0;
    while (length < kVowelWidth && kVowelColumn + length < line.length) {
        const char c = line.text[kVowelColumn + length];
        if (c == '\0' || c == ' ')
            break;
        ++length;
    }
    const std::string vowel(length > 0 ? line.text + kVowelColumn : "", length);
    static const char* const kNames[] = {"A", "I", "U", "E", "O", "SLT"};
    for (int i = 0; i < kLipVowelCount; ++i)
        if (vowel == kNames[i])
            return i;
    return kLipVowelSilence;
}

void copyText(char* destination, std::size_t size, const std::string& value)
{
    textCopyBounded(destination, size, value.c_str());
}

const LipFrame* frameAt(const LipClip* clip, std::uint32_t ms)
{
    if (clip == nullptr || clip->frames == nullptr || !clip->parsed)
        return nullptr;
    // The 100 ms are added before the fraction is cut: ms 0 gives frame 6 and ms 900 frame 60, so
    // frames 0 to 5 are not looked up.
    const auto index = static_cast<std::int64_t>((static_cast<float>(ms) + 100.0f) / 1000.0f * 60.0f);
    if (index < 0 || index >= clip->frameCount)
        return nullptr;
    return &clip->frames[index];
}

} // namespace

void advVoicePath(char* destination, std::size_t size, std::uint32_t voiceNo, bool japaneseVoice)
{
    const bool japanese = japaneseVoice || (voiceNo >= kAlwaysJapaneseFirst && voiceNo <= kAlwaysJapaneseLast);
    // With English voices 1234 gives "/VOICE/EN/001234.hca", but 105000 gives "/VOICE/105000.hca"
    // in either language.
    std::snprintf(destination, size, japanese ? "/VOICE/%06u.hca" : "/VOICE/EN/%06u.hca", voiceNo);
}

void advLipPath(char* destination, std::size_t size, std::uint32_t lipNo, bool japaneseVoice)
{
    std::snprintf(destination, size,
                  japaneseVoice ? "/VOICE/EVENT/JP_LIP/LIP/%06u.lip" : "/VOICE/EVENT/EN_LIP/LIP/%06u.lip", lipNo);
}

LipClip* lipClipCreate(const char* text, std::size_t length)
{
    void* block = GameMemory::allocResource(sizeof(LipClip), "LipClip");
    if (block == nullptr)
        return nullptr;
    // Value-initialised, so frames is null and parsed false if the frame allocation fails and
    // lipClipDestroy gets the clip half built.
    auto* clip = new (block) LipClip{};
    // Null text is read as an empty file: the result is a parsed clip without frames, not null.
    if (text == nullptr)
        length = 0;
    LipLines lines(text, length);
    LipLine header[kHeaderLines];
    for (LipLine& line : header)
        lines.next(line); // a missing header line stays empty
    copyText(clip->firstName, sizeof clip->firstName, headerValue(header[0]));
    copyText(clip->secondName, sizeof clip->secondName, headerValue(header[1]));
    clip->rate = std::strtof(headerValue(header[2]).c_str(), nullptr);
    readTimeCode(header[3], clip->timeCode);
    copyText(clip->text, sizeof clip->text, headerValue(header[4]));
    const long declared = std::strtol(headerValue(header[5]).c_str(), nullptr, 10);

    // The declared count is trusted no further than the lines that follow.
    const std::size_t present = lines.countLeft();
    // A negative count becomes 0 before the cast, which would turn it into a huge one. A declared
    // 500 with 3 lines left gives 3.
    const std::size_t count = declared <= 0 ? 0 : std::min(static_cast<std::size_t>(declared), present);
    if (count > 0) {
        clip->frames = static_cast<LipFrame*>(GameMemory::allocResource(count * sizeof(LipFrame), "clip_frame"));
        if (clip->frames == nullptr) {
            diagPrint("Err ClipDataLoadWork Can't Get memory of FrameData\n");
            lipClipDestroy(clip);
            return nullptr;
        }
        std::memset(clip->frames, 0, count * sizeof(LipFrame));
    }
    clip->frameCount = static_cast<std::int32_t>(count);
    LipLine line;
    for (std::size_t i = 0; i < count && lines.next(line); ++i) {
        LipFrame& frame = clip->frames[i];
        readTimeCode(line, frame.timeCode);
        frame.vowel = vowelAt(line);
        frame.level = digitsAt(line, kLevelColumn, kLevelWidth);
    }
    // Set last, because frameAt refuses the clip until then.
    clip->parsed = true;
    return clip;
}

void lipClipDestroy(LipClip* clip)
{
    if (clip == nullptr)
        return;
    GameMemory::freeResource(clip->frames);
    clip->~LipClip();
    GameMemory::freeResource(clip);
}

std::int32_t lipClipGetVowel(const LipClip* clip, std::uint32_t ms)
{
    const LipFrame* frame = frameAt(clip, ms);
    return frame != nullptr ? frame->vowel : kLipVowelSilence;
}

std::int32_t lipClipGetLevel(const LipClip* clip, std::uint32_t ms)
{
    const LipFrame* frame = frameAt(clip, ms);
    return frame != nullptr ? frame->level : kLipLevelNone;
}

void advMouthFromFrame(const AdvMouthShapes& shapes, std::int32_t vowel, std::int32_t level, std::int32_t& shape,
                       std::int32_t& openness)
{
    shape = shapes.vowelShape[vowel >= 0 && vowel < kLipVowelCount ? vowel : kLipVowelSilence];
    // Goes down from the highest threshold and stops at the first one reached. With the default
    // table level 450 stops at 400 and gives openness 3; kLipLevelNone (1200) passes 800 and gives
    // 4.
    for (int i = 3; i >= 0; --i)
        if (level >= shapes.levelMin[i]) {
            openness = shapes.levelShape[i];
            return;
        }
}
