// Builders of the character sub-files of the master data, written from named
// fields so that a test shows what each record holds:
//   sub-file 3   statusTable({groups...}, {StatusRecordFields...})
//   sub-file 18  playerRecords({PlayerRecordFields...})
//   sub-file 19  nameRecords({"name", ...}) (also sub-file 30)
//   sub-file 20  skillRecords({SkillRecordFields...})
//   sub-file 26  linkedItems({{value, item id}, ...})
//   sub-file 31  supRecords({SupRecordFields...})
//   sub-file 38  vorlanthData({VorlanthDataFields...}) (CL3 collections)
//   sub-file 51  speedRows(count, {SpeedRowFields...})
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/ByteWriter.h"
#include "support/Cl3Writer.h"

namespace testsupport {

// A record of `size` zero bytes whose fields are written at their offsets.
class RecordWriter {
public:
    // Fixes the record's length up front, so any offset a caller never writes reads as zero and
    // reserved gaps need no code. The setters patch bytes in place and do not grow the record, so
    // an offset plus the field's width must stay within this size; RecordWriter itself does not
    // check it.
    explicit RecordWriter(std::size_t size) { bytes_.zeros(size); }
    // The value is taken as 32 bits, so signed callers first cast to the field's own width: an
    // int8 of -1 arrives as 255 rather than as 0xFFFFFFFF. Like the other setters it returns the
    // writer itself, which is what allows the chained calls below.
    RecordWriter& u8(std::size_t at, std::uint32_t v)
    {
        bytes_.patch8(at, v);
        return *this;
    }
    RecordWriter& u16(std::size_t at, std::uint32_t v)
    {
        bytes_.patch16(at, v);
        return *this;
    }
    RecordWriter& u32(std::size_t at, std::uint32_t v)
    {
        bytes_.patch32(at, v);
        return *this;
    }
    RecordWriter& f32(std::size_t at, float v)
    {
        // The float's bit pattern is copied, not its value converted: 1.0f is stored as
        // 0x3F800000. Going through memcpy avoids the undefined behaviour of reading a float
        // through an integer pointer.
        std::uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return u32(at, bits);
    }
    // Writes the characters only, with no terminator and no length limit. A terminating zero
    // exists only where the record's initial zero fill is left standing after the text, so callers
    // cut the string to fit its field before passing it.
    RecordWriter& text(std::size_t at, const std::string& text)
    {
        // The cast to an unsigned byte keeps characters from 0x80 up, such as those of multi-byte
        // text, from being sign-extended when they widen to the setter's 32-bit parameter.
        for (std::size_t i = 0; i < text.size(); ++i)
            bytes_.patch8(at + i, static_cast<std::uint8_t>(text[i]));
        return *this;
    }
    // Returns a reference into the writer, valid only while the writer lives. The record structs'
    // own bytes() methods return by value, so they hand out a copy before their local writer is
    // destroyed.
    const std::vector<std::uint8_t>& bytes() const { return bytes_.bytes(); }

private:
    ByteWriter bytes_;
};

// The two vectors must be different objects, because inserting a vector's own range into itself is
// undefined.
inline void append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// ---- sub-file 3 ------------------------------------------------------------------

struct StatusRecordFields {
    // Cut to 63 bytes when written, so that byte 63 stays zero and the text cannot run into the
    // model at +64.
    std::string name;              // +0
    std::uint16_t model = 0;       // +64
    std::int32_t hpHigh = 0;       // +68, millions
    std::int32_t hpLow = 0;        // +72
    // The order here is ATK, INT, DEF, RES, whereas the player and sup records below put DEF
    // before INT; values cannot be copied across by position.
    std::array<std::int16_t, 6> stats{}; // +76 ATK, INT, DEF, RES, SPD, CAP
    std::int16_t recordParam = 0;  // +96
    std::uint8_t byte102 = 0;      // +102
    std::uint8_t elements = 0;     // +103
    std::uint8_t weakness = 0;     // +104
    std::int16_t aiProgram = 0;    // +108
    std::uint16_t altProgram = 0;  // +110
    // Skill i shares a 4-byte slot with skillRows[i]: entry 2 has its skill at +136 and its
    // condition row at +138. The twelve slots end at +175, directly before turnValue.
    std::array<std::uint16_t, 12> skills{}; // +128, every 4 bytes
    std::array<std::uint16_t, 12> skillRows{}; // +130, every 4 bytes: condition rows
    std::int16_t recordTrigger = 0;   // +208, record action template
    std::int16_t recordSkillId = 0;   // +210
    std::int16_t recordRangeBase = 0; // +212
    std::int16_t recordChance = 0;    // +216
    std::uint8_t recordAttackSeq = 0; // +230
    std::uint8_t countRule = 0;       // +240
    std::uint8_t turnValue = 0;    // +176
    std::uint8_t bodyRow = 0;      // +178
    std::int32_t shadow = 0;       // +180
    std::int32_t scale = 0;        // +184
    std::uint16_t rareItem = 0;    // +188
    std::uint16_t dropRate = 0;    // +190
    std::array<std::uint16_t, 6> statGains{}; // +192
    std::int16_t rangeTable = 0;   // +204
    std::int16_t rangeRow = 0;     // +206
    std::int16_t moveKind = 0;     // +218
    std::int16_t moveRow = 0;      // +228
    std::uint8_t dropAllowed = 0;  // +232
    std::uint16_t specialItem = 0; // +246
    std::int32_t reach = 0;        // +116
    std::uint16_t moveAiWord = 0;  // +120
    std::uint16_t walkType = 0;    // +126
    std::uint8_t faction = 0;      // +177
    std::uint8_t bossIndex = 0;    // +179
    std::int32_t pairA = 0;        // +220
    std::int32_t pairB = 0;        // +224
    std::uint8_t byte233 = 0;      // +233
    std::uint8_t markB = 0;        // +234
    std::int8_t byte235 = 0;       // +235
    std::uint8_t byte236 = 0;      // +236
    std::uint8_t markA = 0;        // +238
    std::uint8_t role = 0;         // +239
    std::uint8_t firstEncounter = 0; // +241
    std::int16_t word242 = 0;      // +242
    std::int16_t word244 = 0;      // +244
    std::int8_t enemyEventFlag = 0; // +250
    std::uint8_t byte251 = 0;      // +251
    float modelValues[3] = {0, 0, 0}; // +252, +256, +260
    std::int16_t word264 = 0;      // +264
    std::int16_t word266 = 0;      // +266
    std::uint8_t tallyKey = 0;     // +268
    std::uint8_t attackType = 0;   // +269
    std::uint8_t rangeClass = 0;   // +270
    std::uint8_t byte272 = 0;      // +272
    std::int16_t deathEffect = 0;  // +98
    std::uint8_t modelClass = 0;   // +105
    std::uint16_t altRow = 0;      // +112, the condition row that switches to the alternate program
    std::uint16_t baseRow = 0;     // +114, the condition row that switches back
    std::uint16_t moveAiEngaged = 0; // +122

    std::vector<std::uint8_t> bytes() const
    {
        // The record is 276 bytes long. The fields are declared and written out of offset order,
        // which is harmless because no two of them share a byte; a new field must keep to a free
        // offset for that to stay true.
        RecordWriter r(276);
        r.text(0, name.substr(0, 63)).u16(64, model).u32(68, static_cast<std::uint32_t>(hpHigh));
        r.u32(72, static_cast<std::uint32_t>(hpLow));
        // Signed values are cast to 16 unsigned bits, which keeps their two's complement pattern:
        // a stat of -5 is stored as 65531 and reads back as -5 through a signed 16-bit field.
        for (std::size_t i = 0; i < 6; ++i)
            r.u16(76 + 2 * i, static_cast<std::uint16_t>(stats[i]));
        r.u16(96, static_cast<std::uint16_t>(recordParam)).u8(102, byte102).u8(103, elements).u8(104, weakness);
        r.u16(108, static_cast<std::uint16_t>(aiProgram));
        r.u16(110, altProgram);
        // Both halves of a slot are written in one pass, the skill at 128 + 4i and its condition
        // row two bytes later.
        for (std::size_t i = 0; i < 12; ++i)
            r.u16(128 + 4 * i, skills[i]).u16(130 + 4 * i, skillRows[i]);
        r.u16(208, static_cast<std::uint16_t>(recordTrigger)).u16(210, static_cast<std::uint16_t>(recordSkillId));
        r.u16(212, static_cast<std::uint16_t>(recordRangeBase)).u16(216, static_cast<std::uint16_t>(recordChance));
        r.u8(230, recordAttackSeq).u8(240, countRule);
        r.u8(176, turnValue).u8(178, bodyRow).u32(180, static_cast<std::uint32_t>(shadow));
        r.u32(184, static_cast<std::uint32_t>(scale)).u16(188, rareItem).u16(190, dropRate);
        for (std::size_t i = 0; i < 6; ++i)
            r.u16(192 + 2 * i, statGains[i]);
        r.u16(204, static_cast<std::uint16_t>(rangeTable)).u16(206, static_cast<std::uint16_t>(rangeRow));
        r.u16(218, static_cast<std::uint16_t>(moveKind)).u16(228, static_cast<std::uint16_t>(moveRow));
        r.u8(232, dropAllowed).u16(246, specialItem);
        r.u32(116, static_cast<std::uint32_t>(reach)).u16(120, moveAiWord).u16(126, walkType).u8(177, faction).u8(179, bossIndex);
        r.u32(220, static_cast<std::uint32_t>(pairA)).u32(224, static_cast<std::uint32_t>(pairB));
        r.u8(233, byte233).u8(234, markB).u8(235, static_cast<std::uint8_t>(byte235)).u8(236, byte236);
        r.u8(238, markA).u8(239, role).u8(241, firstEncounter);
        r.u16(242, static_cast<std::uint16_t>(word242)).u16(244, static_cast<std::uint16_t>(word244));
        r.u8(250, static_cast<std::uint8_t>(enemyEventFlag)).u8(251, byte251);
        // The three floats sit side by side, 4 bytes each, and end at +263, right before word264.
        r.f32(252, modelValues[0]).f32(256, modelValues[1]).f32(260, modelValues[2]);
        r.u16(264, static_cast<std::uint16_t>(word264)).u16(266, static_cast<std::uint16_t>(word266));
        r.u8(268, tallyKey).u8(269, attackType).u8(270, rangeClass).u8(272, byte272);
        r.u16(98, static_cast<std::uint16_t>(deathEffect)).u8(105, modelClass).u16(112, altRow);
        r.u16(114, baseRow).u16(122, moveAiEngaged);
        return r.bytes();
    }
};

// A run of consecutive records: `count` of them, starting at record index `first`. Nothing
// compares the run with the records actually supplied, so a test can describe groups that do not
// match them.
struct StatusGroup {
    std::uint16_t count = 0;
    std::uint16_t first = 0;
};

// The header names the groups (at most six are written); records follow.
inline std::vector<std::uint8_t> statusTable(std::uint16_t groupCount, const std::vector<StatusGroup>& groups,
                                             const std::vector<StatusRecordFields>& records)
{
    // The header is always 26 bytes: the group count, six counts and six first indexes, each 16
    // bits. Record k therefore starts at byte 26 + 276 * k. groupCount is written as given and
    // need not equal groups.size().
    ByteWriter header;
    header.u16(groupCount);
    // All six counts come before all six first indexes; they are not stored as pairs. Groups {3,
    // 0} and {2, 3} give the counts 3, 2, 0, 0, 0, 0 and then the firsts 0, 3, 0, 0, 0, 0. Missing
    // groups become zeros and groups past the sixth are left out.
    for (int g = 0; g < 6; ++g)
        header.u16(g < static_cast<int>(groups.size()) ? groups[static_cast<std::size_t>(g)].count : 0);
    for (int g = 0; g < 6; ++g)
        header.u16(g < static_cast<int>(groups.size()) ? groups[static_cast<std::size_t>(g)].first : 0);
    std::vector<std::uint8_t> out = header.bytes();
    for (const StatusRecordFields& record : records)
        append(out, record.bytes());
    return out;
}

// One group holding every record, one per character id.
inline std::vector<std::uint8_t> statusTable(const std::vector<StatusRecordFields>& records)
{
    // The single group starts at record 0 and its count is the number of records, held in 16 bits,
    // so this form suits at most 65535 records.
    return statusTable(1, {{static_cast<std::uint16_t>(records.size()), 0}}, records);
}

// ---- sub-file 18 -----------------------------------------------------------------

struct PlayerRecordFields {
    // These are not evenly spaced in the record: hp is at +4, mp at +8, and the rest follow from
    // +10 in steps of two. The bytes at +0 to +3 and at +6 stay zero.
    std::int16_t hp = 0, mp = 0, atk = 0, def = 0, intel = 0, res = 0, spd = 0, cap = 0;
    std::array<std::int16_t, 6> training{}; // strength, mind, technique, charm, sense, agility
    std::int16_t stamina = 0, omoi = 0, heart = 0;
    // Packed two bytes apart from +40 to +55, unlike the sup record, whose eight skills are four
    // bytes apart.
    std::array<std::int16_t, 8> skills{};
    std::int16_t hitDelay56 = 0; // frames before a plain attack's hit shows
    std::int16_t hitDelay58 = 0; // the same for a skill
    // Defaults to 1 rather than 0, so a default record is not all zeros.
    float modelScale = 1.0f;

    std::vector<std::uint8_t> bytes() const
    {
        // The scale at +60 takes the last four of the 64 bytes, so there is no room to add a field
        // at the end without changing the record size.
        RecordWriter r(64);
        r.u16(4, static_cast<std::uint16_t>(hp)).u16(8, static_cast<std::uint16_t>(mp));
        r.u16(10, static_cast<std::uint16_t>(atk)).u16(12, static_cast<std::uint16_t>(def));
        r.u16(14, static_cast<std::uint16_t>(intel)).u16(16, static_cast<std::uint16_t>(res));
        r.u16(18, static_cast<std::uint16_t>(spd)).u16(20, static_cast<std::uint16_t>(cap));
        // The six training values fill +22 to +33 in array order, and stamina follows directly at
        // +34.
        for (std::size_t j = 0; j < 6; ++j)
            r.u16(22 + 2 * j, static_cast<std::uint16_t>(training[j]));
        r.u16(34, static_cast<std::uint16_t>(stamina)).u16(36, static_cast<std::uint16_t>(omoi));
        r.u16(38, static_cast<std::uint16_t>(heart));
        for (std::size_t i = 0; i < 8; ++i)
            r.u16(40 + 2 * i, static_cast<std::uint16_t>(skills[i]));
        r.u16(56, static_cast<std::uint16_t>(hitDelay56)).u16(58, static_cast<std::uint16_t>(hitDelay58));
        r.f32(60, modelScale);
        return r.bytes();
    }
};

// Records are joined with no header or count, so record k starts at byte 64 * k and its position
// is the only index it has. To test a later index, put default records in front of it.
inline std::vector<std::uint8_t> playerRecords(const std::vector<PlayerRecordFields>& records)
{
    std::vector<std::uint8_t> out;
    for (const PlayerRecordFields& record : records)
        append(out, record.bytes());
    return out;
}

// ---- sub-files 19 and 30 ----------------------------------------------------------

inline std::vector<std::uint8_t> nameRecords(const std::vector<std::string>& names)
{
    std::vector<std::uint8_t> out;
    // Each name takes 34 bytes: two zero bytes, then up to 32 bytes of text. Shorter names are
    // padded with zeros, while a name of 32 bytes or more fills the record to its end with no zero
    // after it. The temporary writer lives until the whole append call is done, so the reference
    // from bytes() is still valid when it is copied.
    for (const std::string& name : names)
        append(out, RecordWriter(34).text(2, name.substr(0, 32)).bytes());
    return out;
}

// ---- sub-file 20 -------------------------------------------------------------------

struct SkillRecordFields {
    std::string name;             // +0
    std::int8_t turns162 = 0;     // +162
    std::int8_t rangeRow167 = 0;  // +167
    std::uint8_t aimRow168 = 0;   // +168
    std::uint8_t aimFree170 = 0;  // +170
    std::uint8_t aimCheck171 = 0; // +171
    std::int16_t placeA178 = 0;   // +178
    std::int16_t placeB180 = 0;   // +180
    std::uint16_t effect348 = 0;  // +348
    std::int16_t turns340 = 0;    // +340
    std::int16_t clearKey344 = 0; // +344
    std::uint16_t effect350 = 0;  // +350
    // Stored as 0xFFFF by default, so a test that leaves it alone gets a skill without a voice
    // instead of voice 0.
    std::int16_t voice352 = -1;   // +352, -1 none
    std::uint8_t level = 0;       // +160
    std::uint8_t kind = 0;        // +163
    std::uint8_t subKind = 0;     // +164
    std::uint8_t menu = 0;        // +165, also the AI use (2: the skill-choosing programs)
    std::uint8_t side = 0;        // +166: 0 any, 1 opponents, 2 allies, 3 allies but the user, 4 the user
    std::uint8_t reachRow = 0;    // +168
    std::uint8_t stepFlag = 0;    // +171
    std::int16_t stepX = 0;       // +178
    std::int16_t stepZ = 0;       // +180
    std::uint16_t costWord = 0;   // +176
    std::uint8_t icon = 0;        // +184
    std::int16_t replacedId = 0;  // +182
    std::int16_t effectKind = 0;  // +318
    // Ten 16-bit values from +320 to +339; turns340 begins at the very next byte, so the array
    // cannot grow.
    std::array<std::int16_t, 10> values{}; // +320
    std::int16_t bonusCap = 0;    // +342
    std::uint16_t abilityKey = 0; // +358

    std::vector<std::uint8_t> bytes() const
    {
        // The length of 616 bytes reaches well past the last field written, at +358. The remainder
        // stays zero but has to be there, because the records are joined end to end and a shorter
        // one would shift every record after it.
        RecordWriter r(616);
        r.text(0, name.substr(0, 63)).u8(162, static_cast<std::uint8_t>(turns162)).u8(167, static_cast<std::uint8_t>(rangeRow167));
        r.u16(340, static_cast<std::uint16_t>(turns340)).u16(344, static_cast<std::uint16_t>(clearKey344)).u16(350, effect350);
        r.u8(160, level).u8(163, kind).u8(164, subKind).u8(165, menu).u8(166, side).u8(168, reachRow).u8(171, stepFlag);
        r.u16(178, static_cast<std::uint16_t>(stepX)).u16(180, static_cast<std::uint16_t>(stepZ));
        r.u16(176, costWord).u16(182, static_cast<std::uint16_t>(replacedId)).u8(184, icon);
        r.u16(318, static_cast<std::uint16_t>(effectKind));
        for (std::size_t k = 0; k < 10; ++k)
            r.u16(320 + 2 * k, static_cast<std::uint16_t>(values[k]));
        r.u16(342, static_cast<std::uint16_t>(bonusCap)).u16(358, abilityKey);
        r.u8(168, aimRow168).u8(170, aimFree170).u8(171, aimCheck171);
        r.u16(178, static_cast<std::uint16_t>(placeA178)).u16(180, static_cast<std::uint16_t>(placeB180));
        r.u16(348, effect348).u16(352, static_cast<std::uint16_t>(voice352));
        return r.bytes();
    }
};

// There is no header and no id inside a record: skill k is simply the one at byte 616 * k, so the
// order of the list decides which skill each entry describes.
inline std::vector<std::uint8_t> skillRecords(const std::vector<SkillRecordFields>& records)
{
    std::vector<std::uint8_t> out;
    for (const SkillRecordFields& record : records)
        append(out, record.bytes());
    return out;
}

// ---- sub-file 26 -------------------------------------------------------------------

struct LinkedItemFields {
    std::uint16_t value = 0;
    std::uint16_t itemId = 0;
};

// Four bytes per entry, the value first and the item id second, with no count in front and no end
// mark. Three entries give 12 bytes, and an empty list gives an empty file.
inline std::vector<std::uint8_t> linkedItems(const std::vector<LinkedItemFields>& entries)
{
    ByteWriter w;
    for (const LinkedItemFields& e : entries)
        w.u16(e.value).u16(e.itemId);
    return w.bytes();
}

// ---- sub-file 31 -------------------------------------------------------------------

struct SupRecordFields {
    // The default of 0 marks an absent record, so a test must set a positive head for its other
    // fields to count. Default entries can serve as fillers that keep later records at their
    // index.
    std::int16_t head = 0; // +0: 0 or less, no record
    std::int16_t hp = 0, mp = 0, atk = 0, def = 0, intel = 0, res = 0, spd = 0, cap = 0;
    // Written four bytes apart from +40, the last at +68, with two zero bytes after each one.
    std::array<std::int16_t, 8> skills{};
    std::int16_t buyPrice = 0;      // +72
    std::int16_t sellPrice = 0;     // +74
    std::uint16_t capacityCost = 0; // +76
    std::int16_t modelValue = 0;    // +78
    float modelScale = 1.0f;        // +84
    std::string description = {};   // +88
    std::int16_t aiProgram = 0;     // +216
    std::uint16_t moveAi = 0;       // +224

    std::vector<std::uint8_t> bytes() const
    {
        RecordWriter r(232);
        // From +4 to +21 the stats use the same offsets and the same order as the player record.
        r.u16(0, static_cast<std::uint16_t>(head)).u16(4, static_cast<std::uint16_t>(hp)).u16(8, static_cast<std::uint16_t>(mp));
        r.u16(10, static_cast<std::uint16_t>(atk)).u16(12, static_cast<std::uint16_t>(def));
        r.u16(14, static_cast<std::uint16_t>(intel)).u16(16, static_cast<std::uint16_t>(res));
        r.u16(18, static_cast<std::uint16_t>(spd)).u16(20, static_cast<std::uint16_t>(cap));
        for (std::size_t i = 0; i < 8; ++i)
            r.u16(40 + 4 * i, static_cast<std::uint16_t>(skills[i]));
        r.u16(72, static_cast<std::uint16_t>(buyPrice)).u16(74, static_cast<std::uint16_t>(sellPrice));
        r.u16(76, capacityCost).u16(78, static_cast<std::uint16_t>(modelValue)).f32(84, modelScale);
        // The cut to 127 bytes leaves byte 215 as a zero, so the text always ends before aiProgram
        // at +216.
        r.text(88, description.substr(0, 127));
        r.u16(216, static_cast<std::uint16_t>(aiProgram)).u16(224, moveAi);
        return r.bytes();
    }
};

// Joined without a header, so record k starts at byte 232 * k.
inline std::vector<std::uint8_t> supRecords(const std::vector<SupRecordFields>& records)
{
    std::vector<std::uint8_t> out;
    for (const SupRecordFields& record : records)
        append(out, record.bytes());
    return out;
}

// ---- sub-file 51 -------------------------------------------------------------------

struct SpeedRowFields {
    // Both bounds are written as given; nothing here orders them or checks that neighbouring rows
    // meet without gaps or overlaps.
    std::int16_t lowestSpd = 0, highestSpd = 0, speedValue = 0;
    std::array<std::int16_t, 4> rangeOffsets{};
};

// `announced` is the row count written in front (it may differ from the rows given).
inline std::vector<std::uint8_t> speedRows(std::uint32_t announced, const std::vector<SpeedRowFields>& rows)
{
    // The file is a 32-bit row count followed by rows of seven 16-bit values, 14 bytes each, so
    // row k starts at byte 4 + 14 * k. Because `announced` is independent of rows.size(), a test
    // can produce a file that claims more rows than it holds.
    ByteWriter w;
    w.u32(announced);
    for (const SpeedRowFields& row : rows) {
        w.u16(static_cast<std::uint16_t>(row.lowestSpd)).u16(static_cast<std::uint16_t>(row.highestSpd));
        w.u16(static_cast<std::uint16_t>(row.speedValue));
        for (std::int16_t offset : row.rangeOffsets)
            w.u16(static_cast<std::uint16_t>(offset));
    }
    return w.bytes();
}

// ---- sub-file 38 -------------------------------------------------------------------

// One great boss's eight blocks; each block is its first u32 and the bytes after it.
struct VorlanthBlockFields {
    // Kept apart from the body because its meaning depends on the block; partValues, for one, uses
    // it as the number of values.
    std::uint32_t firstWord = 0;
    std::vector<std::uint8_t> body;
};

struct VorlanthDataFields {
    // An entry's place in this vector decides its block name, so a block can only be given its
    // proper index by also supplying those before it, empty ones if need be.
    std::vector<VorlanthBlockFields> blocks; // up to eight

    // Block 1 from part initial values (count = the number of values unless given).
    static VorlanthBlockFields partValues(const std::vector<std::int16_t>& initial, std::int64_t count = -1)
    {
        // Each value takes four bytes, the 16-bit value and then 16 zero bits. The upper half is
        // not a sign extension: -1 is stored as 0xFFFF followed by 0.
        ByteWriter w;
        for (std::int16_t v : initial)
            w.u16(static_cast<std::uint16_t>(v)).u16(0);
        // Any negative count means "use the real number": the values {100, 50} give a first word
        // of 2 and a body of 8 bytes. An explicit 0 is kept as 0. The 64-bit parameter leaves room
        // for the negative default beside every possible 32-bit count.
        return {static_cast<std::uint32_t>(count < 0 ? static_cast<std::int64_t>(initial.size()) : count), w.bytes()};
    }

    std::vector<std::uint8_t> collection() const
    {
        Cl3Writer inner;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            // The first word is put back in front of the body, so a block with an empty body is
            // still four bytes long.
            ByteWriter w;
            w.u32(blocks[i].firstWord).raw(blocks[i].body);
            inner.addFile("block" + std::to_string(i), w.bytes());
        }
        return inner.build();
    }
};

// Builds containers within a container: each boss's collection is a complete CL3 file, stored as
// one entry of the outer one. Entries are named by position, from boss0 and block0 upwards, so
// reordering the list changes which boss gets which data.
inline std::vector<std::uint8_t> vorlanthData(const std::vector<VorlanthDataFields>& bosses)
{
    Cl3Writer outer;
    for (std::size_t k = 0; k < bosses.size(); ++k)
        outer.addFile("boss" + std::to_string(k), bosses[k].collection());
    return outer.build();
}

} // namespace testsupport
