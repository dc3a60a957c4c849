/*
 * Builds the title and detail texts of a save from the progress record, the player's name and the
 * system texts. For a running game, saveSlotTitle sends each number text through
 * textFormatNumbers, joins the lines in a std::string and hands the result to textCopyCut, which
 * cuts it to the caller's buffer without splitting a double-byte character. Save kind 2 takes a
 * shorter way in both builders, with neither name nor numbers. Nothing is kept between calls, so a
 * text shows the progress record as it stood during the call.
 */
#include "GameLayer/system/SaveSlotTexts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/RecordServices.h"
#include "GameLayer/system/TextData.h"
#include "Platform/CodePage.h"

namespace {

constexpr int kTextChapterNone = 781;
constexpr int kTextChapterFirst = 782; // for flag 34; up to 792 for flag 44
constexpr int kTextEpilogue = 793;
constexpr int kTextGameOverData = 795;
constexpr int kTextCycleAndDay = 799;
constexpr int kTextLevel = 800;
constexpr int kTextLeader = 801;
constexpr int kTextGameName = 804;
constexpr int kTextClearData = 805;
constexpr int kTextClearDataGameOver = 806;

// A missing system text becomes "", because callers build std::string values from the result and a
// null pointer is not allowed there.
const char* text(int id)
{
    const char* found = getTextDataString(id);
    return found != nullptr ? found : "";
}

// The length of the longest prefix of text (at most limit bytes) that does
// not end inside a double-byte character.
std::size_t cutLength(const char* text, std::size_t length, std::size_t limit)
{
    std::size_t at = 0;
    while (at < length) {
        // A lead byte counts as two bytes only when another byte follows; a lone one at the end
        // counts as one. With two double-byte characters and a limit of 3, the second would reach
        // 4, so the cut falls at 2.
        std::size_t width = platform::isCp932LeadByte(static_cast<unsigned char>(text[at])) && at + 1 < length ? 2 : 1;
        if (at + width > limit)
            break;
        at += width;
    }
    return at;
}

// count is how many of a and b the text may use: the level line passes 1, so its b is never read.
std::string formatted(int textId, std::int64_t a, std::int64_t b, int count)
{
    const std::int64_t values[2] = {a, b};
    char out[kSlotTitleSize];
    textFormatNumbers(out, sizeof out, text(textId), values, count);
    return out;
}

} // namespace

void textCopyCut(char* out, std::size_t size, const char* text)
{
    // With size 0 there is no room even for the terminator, so nothing is written.
    if (out == nullptr || size == 0)
        return;
    const std::size_t keep = text != nullptr ? cutLength(text, std::strlen(text), size - 1) : 0;
    if (keep != 0)
        std::memcpy(out, text, keep);
    out[keep] = '\0';
}

void textFormatNumbers(char* out, std::size_t size, const char* format, const std::int64_t* values, int count)
{
    std::string result;
    int next = 0;
    const char* p = format != nullptr ? format : "";
    while (*p != '\0') {
        unsigned char c = static_cast<unsigned char>(*p);
        if (platform::isCp932LeadByte(c) && p[1] != '\0') {
            result.append(p, 2);
            p += 2;
            continue;
        }
        if (c != '%') {
            result.push_back(*p++);
            continue;
        }
        if (p[1] == '%') {
            result.push_back('%');
            p += 2;
            continue;
        }
        // "%" [-|0] [width] conversion
        const char* q = p + 1;
        char flag = 0;
        if (*q == '-' || *q == '0')
            flag = *q++;
        int width = 0;
        // Digits are taken only while width is below 1000, so it ends at 9999 at most and the
        // padding stays bounded. In "%12345d" the 5 is left over, is no conversion letter, and the
        // whole sequence is copied as text.
        while (*q >= '0' && *q <= '9' && width < 1000)
            width = width * 10 + (*q++ - '0');
        if ((*q == 'd' || *q == 'i' || *q == 'u') && next < count) {
            char number[64];
            std::int64_t value = values[next++];
            std::snprintf(number, sizeof number, "%lld", static_cast<long long>(value));
            std::string digits = number;
            if (digits.size() < static_cast<std::size_t>(width)) {
                std::size_t pad = static_cast<std::size_t>(width) - digits.size();
                if (flag == '-')
                    digits.append(pad, ' ');
                else if (flag == '0')
                    digits.insert(digits[0] == '-' ? 1 : 0, pad, '0');
                else
                    digits.insert(0, pad, ' ');
            }
            result += digits;
            p = q + 1;
            continue;
        }
        // Not a number conversion of ours: the text stands as it is.
        result.push_back(*p++);
    }
    textCopyCut(out, size, result.c_str());
}

void saveSlotTitle(char* out, std::size_t size)
{
    const char* name = playerServices().playerName();
    if (progGetSaveKind() == 2) {
        if (progGetGameOverMark() == 1) {
            textCopyCut(out, size, text(kTextGameOverData));
        } else {
            std::string clear = "  Game clear data";
            // The two leading spaces hold the place of the star, which is two bytes long.
            clear.replace(0, 2, kClearStar);
            textCopyCut(out, size, clear.c_str());
        }
        return;
    }
    int chapter = kTextChapterNone;
    // The lowest set flag decides: with 36 and 40 both set the loop stops at 36 and picks text
    // 784.
    for (int flag = 34; flag <= 44; ++flag) {
        if (progTestFlag(flag) != 0) {
            chapter = kTextChapterFirst + (flag - 34);
            break;
        }
    }
    // Checked after the flags, so that the epilogue text replaces whichever chapter they chose.
    if (progGetClearState() == 1)
        chapter = kTextEpilogue;
    std::string line2 = formatted(kTextCycleAndDay, progGetCycle(), progGetDay(), 2);
    std::string line3 = formatted(kTextLevel, progGetLevel(), 0, 1);
    std::string title = text(chapter);
    title += ' ';
    if (progHasClearData())
        title += kClearStar;
    title += name != nullptr ? name : "";
    title += " \n" + line2 + " \n" + line3;
    textCopyCut(out, size, title.c_str());
}

void saveSlotDetail(char* out, std::size_t size)
{
    if (progGetSaveKind() == 2) {
        textCopyCut(out, size, text(progGetGameOverMark() == 1 ? kTextClearDataGameOver : kTextClearData));
        return;
    }
    const char* name = playerServices().playerName();
    std::string detail = std::string(text(kTextGameName)) + "\n" + text(kTextLeader) + " " + (name != nullptr ? name : "");
    textCopyCut(out, size, detail.c_str());
}
