// The battle's card pictures and sheets: a cache of up to 80 cards with
// their small pictures, built from both decks at set-up and extended on
// demand, the big picture of the card being presented, and the battle and
// number sheets. Every texture loads asynchronously from the game archive
// and is drawn only once loaded. Nothing happens without a battle.
#pragma once

#include <cstdint>

#include "GameLayer/cards/battle/BattleData.h"

inline constexpr int kPictureCacheSize = 80;

// Clears the cache, then appends every card of player 0's deck and then
// player 1's that is not in it yet, with its card record; loads nothing.
void batBuildPictureCache();
// The entry of a card, appended and its picture load started when it is not
// cached; null for id 0 or a full cache.
BattlePictureEntry* batFindPicture(std::uint32_t cardId);
// Appends an entry when fewer than 80 are held; null otherwise.
BattlePictureEntry* batAddPicture(std::uint32_t cardId);
// Starts the small picture's load; false when the entry has a picture, the
// card has no small-picture path or no texture record is free.
bool batLoadPicture(BattlePictureEntry* entry);
void batLoadAllPictures();
bool batLoadBattleSheet();
bool batLoadNumberSheet();
// The battle sheet once it has loaded, else null.
GptTexture* batGetBattleSheet();
GptTexture* batGetNumberSheet();
GptTexture* batGetBigPicture();
// Starts the big picture of a card; false without a path or a free texture
// record. The caller releases the previous one first.
bool batLoadBigPicture(const std::uint8_t* card);
void batReleaseBigPicture();
// True without a big picture, else while its record is on the texture pool's lists.
bool batIsBigPictureFree();
// True once the big picture can be shown or never will be: none asked for,
// loaded, or failed.
bool batIsBigPictureSettled();
// Releases the 80 small pictures, the big picture and both sheets and clears the block.
void batReleasePictureCache();
