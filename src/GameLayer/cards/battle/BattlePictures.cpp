/*
 * Keeps the textures a battle draws in one block from batGetPictureCache, tested for null wherever
 * it is fetched. Building the cache fills entries from both decks without loading;
 * batLoadAllPictures then starts their loads, while a card met later goes through batFindPicture,
 * which adds and loads in one step. Loads are only started here, so a non-null texture may still
 * be unfinished, and the sheet getters hide it until it is drawable. Textures must be released
 * before their pointers are zeroed.
 */
#include "GameLayer/cards/battle/BattlePictures.h"

#include <cstring>

#include "GameLayer/system/database/DataBasePaths.h"
#include "GameLayer/system/database/DataBaseRecords.h"
#include "SystemLayer/graphics/GptTexture.h"

namespace {

constexpr std::int32_t kPictureArchive = 2;
constexpr std::int32_t kPicturePool = 2;
constexpr std::size_t kPathSize = 256;

GptTexture* loadTid(const char* path)
{
    return gptCreateTextureLoadTid(kPictureArchive, path, nullptr, kPicturePool, 0, 1);
}

// Takes the slot by reference and nulls it, so a second release of the same slot does nothing and
// later null tests see it empty.
void release(GptTexture*& texture)
{
    if (texture != nullptr)
        gptReleaseTexture(texture);
    texture = nullptr;
}

BattlePictureEntry* findCached(BattlePictureCache* cache, std::uint32_t cardId)
{
    for (std::uint32_t i = 0; i < cache->count; ++i)
        if (cache->entries[i].cardId == cardId)
            return &cache->entries[i];
    return nullptr;
}

} // namespace

// Does not look for duplicates; both callers here search with findCached first. The count grows at
// once, so later searches find the entry even before it has a picture.
BattlePictureEntry* batAddPicture(std::uint32_t cardId)
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr || cache->count >= kPictureCacheSize)
        return nullptr;
    BattlePictureEntry* entry = &cache->entries[cache->count++];
    entry->cardId = cardId;
    entry->card = dbGetCardRootById(cardId);
    entry->small = nullptr;
    return entry;
}

// A card held three times across the decks gets one entry, and id 0 is skipped. Once the cache is
// full, batAddPicture returns null and the remaining cards are left out.
void batBuildPictureCache()
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr)
        return;
    // This zeroes texture pointers without releasing them, so a block that holds textures has to
    // go through batReleasePictureCache first.
    std::memset(static_cast<void*>(cache), 0, sizeof *cache);
    for (const BattleCardList* deck : {batGetDeck0(), batGetDeck1()})
        for (const BattleCardEntry& card : deck->cards)
            if (card.id != 0 && findCached(cache, card.id) == nullptr)
                batAddPicture(card.id);
}

BattlePictureEntry* batFindPicture(std::uint32_t cardId)
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr || cardId == 0)
        return nullptr;
    // A hit is returned as it is, even with a null picture; only a newly added entry has its load
    // started here.
    if (BattlePictureEntry* entry = findCached(cache, cardId))
        return entry;
    BattlePictureEntry* entry = batAddPicture(cardId);
    if (entry != nullptr)
        batLoadPicture(entry);
    return entry;
}

bool batLoadPicture(BattlePictureEntry* entry)
{
    if (entry == nullptr || entry->small != nullptr)
        return false;
    char path[kPathSize];
    if (!dbPathGetCardSmallById(entry->cardId, path, sizeof path))
        return false;
    entry->small = loadTid(path);
    return entry->small != nullptr;
}

void batLoadAllPictures()
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr)
        return;
    for (std::uint32_t i = 0; i < cache->count; ++i)
        if (cache->entries[i].small == nullptr)
            batLoadPicture(&cache->entries[i]);
}

bool batLoadBattleSheet()
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr)
        return false;
    // With the old sheet released and nulled first, a failed load leaves null rather than a stale
    // pointer.
    release(cache->battleSheet);
    cache->battleSheet = loadTid("/BattlePart/battle.tid");
    return cache->battleSheet != nullptr;
}

bool batLoadNumberSheet()
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr)
        return false;
    release(cache->numberSheet);
    cache->numberSheet = loadTid("/BattlePart/number.tid");
    return cache->numberSheet != nullptr;
}

GptTexture* batGetBattleSheet()
{
    BattlePictureCache* cache = batGetPictureCache();
    return cache != nullptr && gptTextureIsDrawable(cache->battleSheet) ? cache->battleSheet : nullptr;
}

GptTexture* batGetNumberSheet()
{
    BattlePictureCache* cache = batGetPictureCache();
    return cache != nullptr && gptTextureIsDrawable(cache->numberSheet) ? cache->numberSheet : nullptr;
}

GptTexture* batGetBigPicture()
{
    BattlePictureCache* cache = batGetPictureCache();
    return cache != nullptr ? cache->big : nullptr;
}

bool batLoadBigPicture(const std::uint8_t* card)
{
    BattlePictureCache* cache = batGetPictureCache();
    char path[kPathSize];
    if (cache == nullptr || !dbPathGetCardBig(card, path, sizeof path))
        return false;
    cache->big = loadTid(path);
    return cache->big != nullptr;
}

void batReleaseBigPicture()
{
    if (BattlePictureCache* cache = batGetPictureCache())
        release(cache->big);
}

bool batIsBigPictureFree()
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr || cache->big == nullptr)
        return true;
    return cache->big->node.owner != nullptr;
}

bool batIsBigPictureSettled()
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr || cache->big == nullptr)
        return true;
    // A failed load counts as settled, so a caller waiting on this does not wait forever.
    return gptTextureIsDrawable(cache->big) || gptTextureIsFailed(cache->big);
}

void batReleasePictureCache()
{
    BattlePictureCache* cache = batGetPictureCache();
    if (cache == nullptr)
        return;
    // Walks every slot, not just the first count; slots never filled hold null from the clearing,
    // and release skips them.
    for (BattlePictureEntry& entry : cache->entries)
        release(entry.small);
    release(cache->big);
    release(cache->battleSheet);
    release(cache->numberSheet);
    std::memset(static_cast<void*>(cache), 0, sizeof *cache);
}
