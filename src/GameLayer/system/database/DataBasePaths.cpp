/*
 * Formats media paths into a caller's buffer, from fixed text, plain numbers or fields read out of
 * database records. The public builders end in put or cardPicture, which report whether the whole
 * text fitted. Card pictures take one more step: the card's picture code becomes a short name, and
 * that name is set into a folder's format. No state is kept between calls. What a refusal leaves
 * behind differs by route: card pictures empty the buffer, while the world map, voice and museum
 * routes leave it as it was.
 */
#include "GameLayer/system/database/DataBasePaths.h"

#include <cstdarg>
#include <cstdio>

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "GameLayer/system/database/DataBaseWorld.h"

namespace {

constexpr std::uint32_t kWorldMapLimit = 19;

// Writes the path cut to the buffer; true only when all of it fitted.
__attribute__((format(printf, 3, 4))) bool put(char* buffer, std::size_t size, const char* format, ...)
{
    // vsnprintf may not be given a null buffer with a nonzero size, and a size of 0 leaves no room
    // for the terminator.
    if (buffer == nullptr || size == 0)
        return false;
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    // The length leaves out the terminator, so it must stay below size: 15 characters fit a
    // 16-byte buffer, 16 lose their last one.
    return length >= 0 && static_cast<std::size_t>(length) < size;
}

// Leaves an empty text, so a caller that ignores the answer does not read stale bytes.
bool fail(char* buffer, std::size_t size)
{
    if (buffer != nullptr && size > 0)
        buffer[0] = 0;
    return false;
}

// Sixteen bytes hold even the largest code: 4294967295 gives "m429496_729_5", 13 characters and
// the terminator.
bool pictureOf(const std::uint8_t* card, char (&name)[16])
{
    return card != nullptr && dbPathPictureName(dbGetCardRootPicture(card), name, sizeof(name));
}

// The format must hold exactly one %s, which takes the picture name. A null card and a picture
// code of 0 both end in an emptied buffer.
bool cardPicture(const std::uint8_t* card, const char* format, char* buffer, std::size_t size)
{
    char name[16];
    if (!pictureOf(card, name))
        return fail(buffer, size);
    if (buffer == nullptr || size == 0)
        return false;
    int length = std::snprintf(buffer, size, format, name);
    return length >= 0 && static_cast<std::size_t>(length) < size;
}

bool worldMap(const std::uint8_t* world, const char* file, char* buffer, std::size_t size)
{
    // A null record reads as id 0, which is under the limit, so the null test below is needed as
    // well.
    std::uint32_t id = getRecordId(world);
    if (world == nullptr || id >= kWorldMapLimit)
        return false;
    return put(buffer, size, "/WorldMap/map%03u/%s", id, file);
}

// Leaves *number untouched when the index has no record; callers then skip put through the && and
// write nothing.
bool museumNumber(int table, std::uint32_t index, std::uint32_t* number)
{
    const std::uint8_t* record = dbGetRecord(table, index);
    if (record == nullptr)
        return false;
    *number = dbRecordU32(record, 4);
    return true;
}

} // namespace

// The code splits by decimal digits: 101234 gives 10, 123 and 4, so "m10_123_4".
bool dbPathPictureName(std::uint32_t code, char* name, std::size_t size)
{
    if (code == 0)
        return fail(name, size);
    return put(name, size, "m%02u_%03u_%1u", code / 10000, code / 10 % 1000, code % 10);
}

bool dbPathGetEventBgDefault(char* buffer, std::size_t size) { return put(buffer, size, "%s", "/EVENT/BG/101202.tid"); }
bool dbPathGetDefaultBg(char* buffer, std::size_t size) { return put(buffer, size, "%s", "/BG_Default/BG_Default.tid"); }
// The number is ignored here and in the three alternatives below; each has one fixed picture.
bool dbPathGetCharaPicDefault(std::int32_t, char* buffer, std::size_t size) { return put(buffer, size, "%s", "/EVENT/CHARA/PICT/214001.tid"); }
bool dbPathGetCharaPicAlt1(std::int32_t, char* buffer, std::size_t size) { return put(buffer, size, "%s", "/EVENT/CHARA/PICT/214101.tid"); }
bool dbPathGetCharaPicAlt2(std::int32_t, char* buffer, std::size_t size) { return put(buffer, size, "%s", "/EVENT/CHARA/PICT/214201.tid"); }
bool dbPathGetCharaPicAlt3(std::int32_t, char* buffer, std::size_t size) { return put(buffer, size, "%s", "/EVENT/CHARA/PICT/214301.tid"); }
bool dbPathGetCharaPic(std::uint32_t pictureId, char* buffer, std::size_t size)
{
    return put(buffer, size, "/EVENT/CHARA/PICT/%06u.tid", pictureId);
}
// Character 40 with picture 1 gives 214001, the default picture above. A value over 99 makes the
// name longer than six digits.
bool dbPathGetCharaPicPart(std::uint32_t character, std::uint32_t picture, char* buffer, std::size_t size)
{
    return put(buffer, size, "/EVENT/CHARA/PICT/21%02u%02u.tid", character, picture);
}
bool dbGetEventBattlePicPath(const std::uint8_t* enemy, char* buffer, std::size_t size)
{
    std::uint32_t picture = dbGetEnemyPictureId(enemy);
    return picture != 0 && dbPathGetCharaPic(picture, buffer, size);
}
bool dbPathGetAdvSysFont(std::int32_t* archive, char* buffer, std::size_t size)
{
    // Set before the path is written, so it is 0 even when the buffer is too small.
    if (archive != nullptr)
        *archive = 0; // SYSTEM
    return put(buffer, size, "%s", "/window/font/adv_sysfont.ffu");
}

bool dbPathGetWorldMapIcon(const std::uint8_t* world, char* buffer, std::size_t size) { return worldMap(world, "map_icon.tid", buffer, size); }
bool dbPathGetWorldMapBig(const std::uint8_t* world, char* buffer, std::size_t size) { return worldMap(world, "map_big.tid", buffer, size); }
bool dbPathGetWorldMapSmall(const std::uint8_t* world, char* buffer, std::size_t size) { return worldMap(world, "map_small.tid", buffer, size); }
bool dbPathGetWorldMapTitle(const std::uint8_t* world, char* buffer, std::size_t size) { return worldMap(world, "map_title.tid", buffer, size); }

bool dbPathGetCardPackage(std::uint32_t number, char* buffer, std::size_t size)
{
    return put(buffer, size, "/CardPackage/%04u.tid", number);
}
bool dbPathGetCardPackageOf(const std::uint8_t* pack, char* buffer, std::size_t size)
{
    return dbPathGetCardPackage(dbGetCardPacSeriesNumber(pack), buffer, size);
}

bool dbPathGetUnitAnime(std::int32_t animation, const std::uint8_t* card, char* buffer, std::size_t size)
{
    // Thousands and remainder name the folder: model 12034 gives "12_034". A null card reads as
    // model 0 and gives "00_000".
    std::uint32_t model = dbGetCardRootModelNumber(card);
    return put(buffer, size, "/MODEL/CHARA/UNIT/%02u_%03u/ANIME/%03d.ism2", model / 1000, model % 1000, animation);
}
bool dbPathGetUnitFolder(const std::uint8_t* card, char* buffer, std::size_t size)
{
    std::uint32_t model = dbGetCardRootModelNumber(card);
    return put(buffer, size, "/MODEL/CHARA/UNIT/%02u_%03u", model / 1000, model % 1000);
}
bool dbPathGetUnitModelName(char* buffer, std::size_t size) { return put(buffer, size, "%s", "model.ism2"); }

bool dbPathGetMonsterMa(const std::uint8_t* card, char* buffer, std::size_t size) { return cardPicture(card, "/MonsterMA/%s.CL3", buffer, size); }
bool dbPathGetMonsterCollision(const std::uint8_t* card, char* buffer, std::size_t size) { return cardPicture(card, "/MonsterCollision/%s.tid", buffer, size); }
bool dbPathGetCardBig(const std::uint8_t* card, char* buffer, std::size_t size) { return cardPicture(card, "/CardBig/%s.tid", buffer, size); }
// An id without a card passes null on, which ends in an empty text and false.
bool dbPathGetCardBigById(std::uint32_t cardId, char* buffer, std::size_t size) { return dbPathGetCardBig(dbGetCardRootById(cardId), buffer, size); }
bool dbPathGetCardSmall(const std::uint8_t* card, char* buffer, std::size_t size) { return cardPicture(card, "/CardSmall/%s.tid", buffer, size); }
bool dbPathGetCardSmallById(std::uint32_t cardId, char* buffer, std::size_t size) { return dbPathGetCardSmall(dbGetCardRootById(cardId), buffer, size); }
bool dbPathGetCardSuperBig(const std::uint8_t* card, char* buffer, std::size_t size) { return cardPicture(card, "/CardSuperBig/%s.tid", buffer, size); }

bool dbPathGetCardVoice(const std::uint8_t* card, std::int32_t a, std::int32_t b, char* buffer, std::size_t size)
{
    if (card == nullptr)
        return false;
    // The card holds an index into the voice table, and the number in the file name is at byte 4
    // of that record. A missing record reads as 0 and is refused below.
    std::uint32_t voice = dbRecordU32(dbGetCardVoiceData(dbGetCardRootVoiceIndex(card)), 4);
    if (voice == 0)
        return false;
    // Voice 12 with a = 3 and b = 1 gives "/VOICE/912031.hca".
    return put(buffer, size, "/VOICE/%d%02u%02d%d.hca", 9, voice, a, b);
}

bool dbPathGetStillMa(std::uint32_t index, char* buffer, std::size_t size)
{
    std::uint32_t number = 0;
    return museumNumber(kDbMuseumCg, index, &number) && put(buffer, size, "/EVENT/STILL/MA/%06d.CL3", static_cast<int>(number));
}
bool dbPathGetCgThumbnail(std::uint32_t index, char* buffer, std::size_t size)
{
    std::uint32_t number = 0;
    return museumNumber(kDbMuseumCg, index, &number) &&
           put(buffer, size, "/Museum/CgThumbnail/%06d.tid", static_cast<int>(number));
}
bool dbPathGetMovieFile(std::uint32_t index, char* buffer, std::size_t size)
{
    std::uint32_t number = 0;
    // The index picks the record, but the file is named by the record's own number: 42 gives
    // "/000042.usm".
    return museumNumber(kDbMuseumMovie, index, &number) && put(buffer, size, "/%06d.usm", static_cast<int>(number));
}
bool dbPathGetMovieThumbnail(std::uint32_t index, char* buffer, std::size_t size)
{
    std::uint32_t number = 0;
    return museumNumber(kDbMuseumMovie, index, &number) &&
           put(buffer, size, "/Museum/MovieThumbnail/%06d.tid", static_cast<int>(number));
}
