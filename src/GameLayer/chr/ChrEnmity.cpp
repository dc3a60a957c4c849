/*
 * Keeps the entries in order by shifting later ones down on removal, with the count as the bound
 * of each search.
 */
#include "GameLayer/chr/ChrEnmity.h"

void TARGET_ENMITY::Clear()
{
    for (CHR_BASE*& entry : entries)
        entry = nullptr;
    count = 0;
}

bool TARGET_ENMITY::Add(CHR_BASE* chr)
{
    if (!chr || count >= kCapacity)
        return false;
    // A hole still takes a place: 20 places with one hole refuse a new character.
    for (int i = 0; i < count; ++i)
        if (entries[i] == chr)
            return false;
    entries[count++] = chr;
    return true;
}

CHR_BASE* TARGET_ENMITY::Get(int i) const
{
    return i >= 0 && i < count && i < kCapacity ? entries[i] : nullptr;
}

bool TARGET_ENMITY::RemoveAt(int i)
{
    if (i < 0 || i >= count || i >= kCapacity || !entries[i])
        return false;
    // Removing 0 from A, B, C gives B, C; the freed last place is then nulled.
    for (int j = i; j + 1 < count && j + 1 < kCapacity; ++j)
        entries[j] = entries[j + 1];
    --count;
    entries[count] = nullptr;
    return true;
}

bool TARGET_ENMITY::Remove(const CHR_BASE* chr)
{
    if (!chr)
        return false;
    for (int i = 0; i < count && i < kCapacity; ++i)
        if (entries[i] == chr)
            return RemoveAt(i);
    return false;
}

bool TARGET_ENMITY::ClearEntry(const CHR_BASE* chr)
{
    for (int i = 0; i < count && i < kCapacity; ++i)
        if (entries[i] == chr) {
            // The others keep their indices, so a loop by index misses none.
            entries[i] = nullptr;
            return true;
        }
    return false;
}
