// Paths of the card layer's media, built from database records into a
// caller's buffer. Each builder answers whether it wrote a whole path: a
// path cut short by the buffer is written cut and answered false.
#pragma once

#include <cstddef>
#include <cstdint>

// "m%02u_%03u_%1u" of (code / 10000, code / 10 mod 1000, code mod 10) into
// 16 bytes; false for code 0.
bool dbPathPictureName(std::uint32_t code, char* name, std::size_t size);

bool dbPathGetEventBgDefault(char* buffer, std::size_t size);
bool dbPathGetDefaultBg(char* buffer, std::size_t size);
bool dbPathGetCharaPicDefault(std::int32_t unused, char* buffer, std::size_t size);
bool dbPathGetCharaPicAlt1(std::int32_t unused, char* buffer, std::size_t size);
bool dbPathGetCharaPicAlt2(std::int32_t unused, char* buffer, std::size_t size);
bool dbPathGetCharaPicAlt3(std::int32_t unused, char* buffer, std::size_t size);
bool dbPathGetCharaPic(std::uint32_t pictureId, char* buffer, std::size_t size);
bool dbPathGetCharaPicPart(std::uint32_t character, std::uint32_t picture, char* buffer, std::size_t size);
// From an mEnemyRoot record; false for none or picture id 0.
bool dbGetEventBattlePicPath(const std::uint8_t* enemy, char* buffer, std::size_t size);
bool dbPathGetAdvSysFont(std::int32_t* archive, char* buffer, std::size_t size);
// From an mWorldRoot record; false (nothing written) for none or an id of 19 or more.
bool dbPathGetWorldMapIcon(const std::uint8_t* world, char* buffer, std::size_t size);
bool dbPathGetWorldMapBig(const std::uint8_t* world, char* buffer, std::size_t size);
bool dbPathGetWorldMapSmall(const std::uint8_t* world, char* buffer, std::size_t size);
bool dbPathGetWorldMapTitle(const std::uint8_t* world, char* buffer, std::size_t size);
bool dbPathGetCardPackage(std::uint32_t number, char* buffer, std::size_t size);
bool dbPathGetCardPackageOf(const std::uint8_t* pack, char* buffer, std::size_t size);
bool dbPathGetUnitAnime(std::int32_t animation, const std::uint8_t* card, char* buffer, std::size_t size);
bool dbPathGetUnitFolder(const std::uint8_t* card, char* buffer, std::size_t size);
bool dbPathGetUnitModelName(char* buffer, std::size_t size);
// Card pictures: false (an empty text written) for a card without a picture code.
bool dbPathGetMonsterMa(const std::uint8_t* card, char* buffer, std::size_t size);
bool dbPathGetMonsterCollision(const std::uint8_t* card, char* buffer, std::size_t size);
bool dbPathGetCardBig(const std::uint8_t* card, char* buffer, std::size_t size);
bool dbPathGetCardBigById(std::uint32_t cardId, char* buffer, std::size_t size);
bool dbPathGetCardSmall(const std::uint8_t* card, char* buffer, std::size_t size);
bool dbPathGetCardSmallById(std::uint32_t cardId, char* buffer, std::size_t size);
bool dbPathGetCardSuperBig(const std::uint8_t* card, char* buffer, std::size_t size);
bool dbPathGetCardVoice(const std::uint8_t* card, std::int32_t a, std::int32_t b, char* buffer, std::size_t size);
// From an index of mstMuseumCG or mMuseumMovie; false out of range.
bool dbPathGetStillMa(std::uint32_t index, char* buffer, std::size_t size);
bool dbPathGetCgThumbnail(std::uint32_t index, char* buffer, std::size_t size);
bool dbPathGetMovieFile(std::uint32_t index, char* buffer, std::size_t size);
bool dbPathGetMovieThumbnail(std::uint32_t index, char* buffer, std::size_t size);
