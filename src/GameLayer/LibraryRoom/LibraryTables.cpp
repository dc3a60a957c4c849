/*
 * Decodes four kinds of fixed-size records into static tables and answers lookups by index. The
 * loaders pass readTableRecords a table, its count, the record size on file and a function that
 * decodes one record. Lookups are bounded by the count, not the capacity, so a table that was
 * never loaded or has been reset reads as empty. The record pointers handed out point into the
 * static tables, so a later load or reset changes what they show.
 */
#include "GameLayer/LibraryRoom/LibraryTables.h"

#include <algorithm>
#include <cstring>

#include "GameLayer/system/CopyTable.h"
#include "SystemLayer/core/ByteOrder.h"

namespace {

// Field offsets of the records on file.
constexpr std::size_t kEnemyDictTextAt = 2;
// The offset checks tie the decoding to the record size: 2 + 516 = 518. Changing a field size
// without its neighbours stops the build.
static_assert(kEnemyDictTextAt + kEnemyDictTextSize == kEnemyDictRecordSize);

constexpr std::size_t kHelpEventAt = 2, kHelpFlagAt = 4, kHelpNewAt = 6, kHelpTitleAt = 8, kHelpTextAt = 136;
// The title ends where the text starts, 8 + 128 = 136, and the text ends the record, 136 + 512 =
// 648.
static_assert(kHelpTitleAt + kHelpTitleSize == kHelpTextAt);
static_assert(kHelpTextAt + kHelpTextSize == kHelpRecordSize);

constexpr std::size_t kPresentItemAt = 2;
static_assert(kPresentItemAt + 2 == kPresentListRecordSize);

constexpr std::size_t kCgFlagsAt = 2, kCgVariantsAt = 10, kCgTitleAt = 12, kCgFilesAt = 60;
// Four 2-byte flags from offset 2 end at 10, the title from 12 ends at 60, and four 32-byte names
// from there end at 188.
static_assert(kCgFlagsAt + 2 * kCgVariants == kCgVariantsAt);
static_assert(kCgTitleAt + kCgTitleSize == kCgFilesAt);
static_assert(kCgFilesAt + kCgVariants * kCgFileNameSize == kCgRecordSize);

EnemyDictRecord g_enemyDict[kEnemyDictCapacity];
std::uint16_t g_enemyDictCount = 0;

HelpRecord g_libraryTablesHelp[kHelpCapacity];
std::uint16_t g_helpCount = 0;

std::uint16_t g_presents[kPresentListCapacity];
std::uint16_t g_presentCount = 0;

CgRecord g_cg[kCgCapacity];
std::uint16_t g_cgCount = 0;

// Keeps the sign of a 16-bit field: the bytes FF FF give -1, not 65535.
std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(bytes::load_le16(p)); }

} // namespace

// ---- monster dictionary ----------------------------------------------------------------------------

bool enemyDictTableLoad(const void* data, std::int32_t size)
{
    // Decoded field by field because the record in memory differs from the one on file: its text
    // has one more byte, for the terminator.
    return readTableRecords(g_enemyDict, &g_enemyDictCount, data, size, kEnemyDictRecordSize, "monster dictionary",
                            [](const std::uint8_t* p, EnemyDictRecord& record) {
                                record.kind = bytes::load_le16(p);
                                copyTextField(record.text, p + kEnemyDictTextAt, kEnemyDictTextSize);
                            });
}

void enemyDictTableReset()
{
    // Clears the unused capacity as well, so no old text remains behind the count.
    std::memset(static_cast<void*>(g_enemyDict), 0, sizeof g_enemyDict);
    g_enemyDictCount = 0;
}

int enemyDictCount() { return g_enemyDictCount; }

const EnemyDictRecord* enemyDictRecord(int i) { return i >= 0 && i < g_enemyDictCount ? &g_enemyDict[i] : nullptr; }

int enemyDictKindOf(int chrId)
{
    if (chrId <= 0)
        return 0;
    // A linear search in which the first match is enough, so duplicate kinds do no harm. Kinds are
    // 16-bit, so an id above 65535 finds nothing and gives 0.
    for (int i = 0; i < g_enemyDictCount; ++i)
        if (g_enemyDict[i].kind == chrId)
            return chrId;
    return 0;
}

// ---- help list -------------------------------------------------------------------------------------

bool helpTableLoad(const void* data, std::int32_t size)
{
    return readTableRecords(g_libraryTablesHelp, &g_helpCount, data, size, kHelpRecordSize, "help list",
                            [](const std::uint8_t* p, HelpRecord& record) {
                                // Topic, flag and mark are signed while the event number is not,
                                // so events above 32767 keep their value.
                                record.topic = s16(p);
                                record.event = bytes::load_le16(p + kHelpEventAt);
                                record.unlockFlag = s16(p + kHelpFlagAt);
                                record.newMark = s16(p + kHelpNewAt);
                                copyTextField(record.title, p + kHelpTitleAt, kHelpTitleSize);
                                copyTextField(record.text, p + kHelpTextAt, kHelpTextSize);
                            });
}

void helpTableReset()
{
    std::memset(static_cast<void*>(g_libraryTablesHelp), 0, sizeof g_libraryTablesHelp);
    g_helpCount = 0;
}

int helpCount() { return g_helpCount; }

// Answers null for a negative index too, which lets helpIsUnlocked and helpShowsNew pass any
// record number.
const HelpRecord* helpRecord(int i) { return i >= 0 && i < g_helpCount ? &g_libraryTablesHelp[i] : nullptr; }

// ---- present list ----------------------------------------------------------------------------------

bool presentListLoad(const void* data, std::int32_t size)
{
    // Just the item id at offset 2 is kept, so the table is a plain array of 16-bit ids.
    return readTableRecords(g_presents, &g_presentCount, data, size, kPresentListRecordSize, "present list",
                            [](const std::uint8_t* p, std::uint16_t& item) { item = bytes::load_le16(p + kPresentItemAt); });
}

void presentListReset()
{
    std::memset(g_presents, 0, sizeof g_presents);
    g_presentCount = 0;
}

int presentListCount() { return g_presentCount; }

// 0 stands for an empty row as well as an index outside the table; presentListCount tells the two
// apart.
std::uint16_t presentListItem(int i) { return i >= 0 && i < g_presentCount ? g_presents[i] : 0; }

// ---- event CG table --------------------------------------------------------------------------------

bool cgTableLoad(const void* data, std::int32_t size)
{
    return readTableRecords(g_cg, &g_cgCount, data, size, kCgRecordSize, "event CG table",
                            [](const std::uint8_t* p, CgRecord& record) {
                                // Flags are read from offsets 2, 4, 6 and 8, whatever the variant
                                // count says.
                                for (int v = 0; v < kCgVariants; ++v)
                                    record.flags[v] = s16(p + kCgFlagsAt + 2 * static_cast<std::size_t>(v));
                                // More variants than the record has flags and names would read past them.
                                record.variants = std::min<std::uint16_t>(bytes::load_le16(p + kCgVariantsAt),
                                                                          kCgVariants);
                                copyTextField(record.title, p + kCgTitleAt, kCgTitleSize);
                                // All four names are copied, from offsets 60, 92, 124 and 156; a
                                // reader has to stop at the record's variants.
                                for (int v = 0; v < kCgVariants; ++v)
                                    copyTextField(record.files[v],
                                                  p + kCgFilesAt + static_cast<std::size_t>(v) * kCgFileNameSize,
                                                  kCgFileNameSize);
                            });
}

void cgTableReset()
{
    std::memset(static_cast<void*>(g_cg), 0, sizeof g_cg);
    g_cgCount = 0;
}

int cgCount() { return g_cgCount; }

const CgRecord* cgRecord(int i) { return i >= 0 && i < g_cgCount ? &g_cg[i] : nullptr; }
