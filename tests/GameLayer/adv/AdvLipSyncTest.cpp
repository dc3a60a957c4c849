// Voice and lip-sync files by language, lip-sync clips read from their text
// (each parsed from a buffer of exactly its length, so that a read past the
// end shows under the address sanitizer), their lookups by play time, and
// the mouth a frame gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "GameLayer/adv/AdvLipSync.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

// Follows lip-sync data from file text to drawn mouth: file paths are chosen by voice number and
// language, clip texts are put together from one fixed header and generated frame lines, parsed,
// and then queried by play time in milliseconds. Parsing goes through a single helper that returns
// an owning pointer, so a clip goes back through lipClipDestroy even when an ASSERT leaves the
// test early. The last test needs no clip and feeds vowel and level pairs straight to
// advMouthFromFrame.
struct LipClipDeleter {
    void operator()(LipClip* clip) const { lipClipDestroy(clip); }
};
using LipClipHolder = std::unique_ptr<LipClip, LipClipDeleter>;

LipClipHolder parseLipText(const std::string& text)
{
    // The static's initializer runs on the first call only, so the heaps come up once, before the
    // first clip is created, however many texts are parsed.
    static const bool heaps = GameMemory::init() == 0;
    (void)heaps;
    // Unlike a std::string's buffer, the vector has no NUL after its last byte. It dies when this
    // function returns, and the tests read the clip after that.
    const std::vector<char> exact(text.begin(), text.end());
    return LipClipHolder(lipClipCreate(exact.data(), exact.size()));
}

// A frame line: time code, the vowel field (three columns, as given) and the level.
std::string lipFrameLine(int frame, const std::string& vowel, int level)
{
    // Columns: time code 0-7, vowel 9-11, level 21-25, then the newline, 27 characters in all.
    char line[64];
    std::snprintf(line, sizeof line, "00:00:%02d %-3.3s         %05d\n", frame, vowel.c_str(), level);
    // %s stops at a NUL, so the three vowel columns are written again from the string itself,
    // padded with spaces and cut to three.
    std::string out(line);
    // The vowel field as given, NUL bytes included.
    out.replace(9, 3, (vowel + std::string(3, ' ')).substr(0, 3));
    return out;
}

// Five of the six header lines; each text appends the sixth, the frame count, itself.
const char kLipHeader[] = "Rin;\nevent_01;\n29.97;\n00:01:30\nhello there;\n";

TEST(AdvLipSync, VoiceAndLipFilesFollowTheVoiceLanguageAndTheJapaneseOnlyRange)
{
    // The numbers sit at the edges of the Japanese-only range: 99999 and 110000 get the EN folder,
    // 100005 and 109999 do not even when the language is not Japanese. The lip path has no such
    // exception, so 109999 still reads from EN_LIP.
    struct Case {
        std::uint32_t voice;
        bool japanese;
        const char* voicePath;
        const char* lipPath;
    } const cases[] = {
        {123, true, "/VOICE/000123.hca", "/VOICE/EVENT/JP_LIP/LIP/000123.lip"},
        {123, false, "/VOICE/EN/000123.hca", "/VOICE/EVENT/EN_LIP/LIP/000123.lip"},
        {100005, false, "/VOICE/100005.hca", "/VOICE/EVENT/EN_LIP/LIP/100005.lip"},
        {109999, false, "/VOICE/109999.hca", "/VOICE/EVENT/EN_LIP/LIP/109999.lip"},
        {110000, false, "/VOICE/EN/110000.hca", "/VOICE/EVENT/EN_LIP/LIP/110000.lip"},
        {99999, false, "/VOICE/EN/099999.hca", "/VOICE/EVENT/EN_LIP/LIP/099999.lip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.voice);
        char path[kAdvVoicePathSize];
        advVoicePath(path, sizeof path, c.voice, c.japanese);
        EXPECT_STREQ(path, c.voicePath);
        // Overwrites the voice path in the same buffer, so that one has to be compared first.
        advLipPath(path, sizeof path, c.voice, c.japanese);
        EXPECT_STREQ(path, c.lipPath);
    }
}

TEST(AdvLipSync, AClipReadsItsHeaderAndOneFramePerLineAndIsLookedUpBySixtiethsFromATenthOn)
{
    std::string text = std::string(kLipHeader) + "12;\n";
    // Frames 0-11: vowels in turn, levels 100 a frame apart.
    const std::string vowels[] = {"A", "I", "U", "E", "O", "SLT", "X", "AI", "", "A", "I", "O"};
    for (int i = 0; i < 12; ++i)
        text += lipFrameLine(i, vowels[i], 100 * i);
    text += lipFrameLine(12, "E", 9999); // beyond the declared count
    const LipClipHolder clip = parseLipText(text);
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->parsed);
    EXPECT_STREQ(clip->firstName, "Rin");
    EXPECT_STREQ(clip->secondName, "event_01");
    EXPECT_FLOAT_EQ(clip->rate, 29.97f);
    EXPECT_EQ(clip->timeCode[0], 0);
    EXPECT_EQ(clip->timeCode[1], 1);
    EXPECT_EQ(clip->timeCode[2], 30);
    EXPECT_STREQ(clip->text, "hello there");
    ASSERT_EQ(clip->frameCount, 12) << "the thirteenth line is ignored";
    // The whole field has to match a vowel: "AI" begins with A but reads as 5, like "X" and the
    // empty field.
    const std::int32_t expectedVowels[] = {0, 1, 2, 3, 4, 5, 5, 5, 5, 0, 1, 4};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clip->frames[i].vowel, expectedVowels[i]);
        EXPECT_EQ(clip->frames[i].level, 100 * i);
        EXPECT_EQ(clip->frames[i].timeCode[2], i);
    }

    // ms -> frame (ms + 100) / 1000 x 60: 0 ms reads frame 6.
    struct Lookup {
        std::uint32_t ms;
        std::int32_t vowel;
        std::int32_t level;
    } const lookups[] = {{0, 5, 600}, {16, 5, 600}, {17, 5, 700}, {50, kLipVowelA, 900}, {83, kLipVowelI, 1000},
                         {100, kLipVowelSilence, kLipLevelNone}, {4000000000u, kLipVowelSilence, kLipLevelNone}};
    // Fractions are dropped: 16 ms gives 6.96 and stays on frame 6, 17 ms gives 7.02 and reads
    // frame 7, 83 ms gives 10.98 and reads frame 10. 100 ms gives frame 12, one past the last,
    // which answers silence and no level.
    for (const Lookup& l : lookups) {
        SCOPED_TRACE(l.ms);
        EXPECT_EQ(lipClipGetVowel(clip.get(), l.ms), l.vowel);
        EXPECT_EQ(lipClipGetLevel(clip.get(), l.ms), l.level);
    }
    EXPECT_EQ(lipClipGetVowel(nullptr, 0), kLipVowelSilence);
    EXPECT_EQ(lipClipGetLevel(nullptr, 0), kLipLevelNone);
}

TEST(AdvLipSync, VowelsEndAtANulASpaceOrTheLineAndShortLinesAreNotReadPastTheirEnd)
{
    // "A" followed by NUL bytes, by spaces, by the line's end (CR LF too),
    // and a line that stops inside the time code.
    std::string text = std::string(kLipHeader) + "6;\n";
    // The length is passed explicitly because the literal holds NUL bytes; without it the string
    // would end after the "A".
    text += std::string("00:00:00 A\0\0         00900\n", 27);
    text += "00:00:01 A           00500\n";
    text += "00:00:02 E\n";
    text += "00:00:03 O\r\n";
    text += "12:4";
    const LipClipHolder clip = parseLipText(text);
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->frameCount, 5) << "six declared, five lines present";
    const std::int32_t vowels[] = {kLipVowelA, kLipVowelA, kLipVowelE, kLipVowelO, kLipVowelSilence};
    // A line that ends before its level column reads as level 0, which is not the same as
    // kLipLevelNone.
    const std::int32_t levels[] = {900, 500, 0, 0, 0};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(clip->frames[i].vowel, vowels[i]);
        EXPECT_EQ(clip->frames[i].level, levels[i]);
    }
    EXPECT_EQ(clip->frames[4].timeCode[0], 12);
    EXPECT_EQ(clip->frames[4].timeCode[1], 4) << "a field cut by the line's end";
    EXPECT_EQ(clip->frames[4].timeCode[2], 0);
}

TEST(AdvLipSync, BrokenAndEmptyFilesGiveClipsWithoutFrames)
{
    const std::string longName(400, 'n');
    // Each count here is unusable: missing, negative, not a number, or larger than the lines that
    // follow. The clip is still created; only its frame array stays null, even where a good frame
    // line follows the count of -5.
    const std::string cases[] = {
        "",
        "no newline at all",
        std::string(kLipHeader) + "-5;\n" + lipFrameLine(0, "A", 800),
        std::string(kLipHeader) + "huge;\n",
        std::string(kLipHeader) + "2147483647;\n",
        longName + ";\n" + longName + ";\n1e40;\n99:99:99\n" + longName + "\n3",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const LipClipHolder clip = parseLipText(text);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->frameCount, 0);
        EXPECT_EQ(clip->frames, nullptr);
        EXPECT_LT(std::strlen(clip->firstName), sizeof clip->firstName);
        EXPECT_LT(std::strlen(clip->text), sizeof clip->text);
        EXPECT_EQ(lipClipGetVowel(clip.get(), 0), kLipVowelSilence);
        EXPECT_EQ(lipClipGetLevel(clip.get(), 0), kLipLevelNone);
    }
}

TEST(AdvLipSync, AFrameGivesTheVowelsShapeAndTheOpennessOfTheHighestThresholdReached)
{
    const AdvMouthShapes shapes;
    struct Case {
        std::int32_t vowel;
        std::int32_t level;
        std::int32_t shape;
        std::int32_t openness; // from 7
    } const cases[] = {
        {kLipVowelA, 800, 4, 4},   {kLipVowelI, 799, 3, 3},   {kLipVowelU, 400, 4, 3}, {kLipVowelE, 399, 3, 2},
        {kLipVowelO, 0, 4, 2},     {kLipVowelSilence, -1, 2, 7}, {kLipVowelSilence, kLipLevelNone, 2, 4},
        {9, 0, 2, 2},              {-1, 0, 2, 2},
    };
    // Openness starts at 7 so that an untouched value shows: level -1 reaches no threshold and
    // leaves 7, 0 gives 2, 400 gives 3 and 800 gives 4. kLipLevelNone counts as the highest level
    // and also gives 4. Vowels outside the table, 9 and -1, take the silent shape 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vowel << " " << c.level);
        std::int32_t shape = 0;
        std::int32_t openness = 7;
        advMouthFromFrame(shapes, c.vowel, c.level, shape, openness);
        EXPECT_EQ(shape, c.shape);
        EXPECT_EQ(openness, c.openness);
    }
}

} // namespace
