// The enmity list of a character: up to 20 characters it holds a grudge
// against, in the order they were added, never one twice. It holds
// references only; a character leaving the map is taken off every list
// (enmityRemoveEverywhere). An entry may be a null hole left by ClearEntry,
// which readers skip.
#pragma once

#include <cstdint>

class CHR_BASE;

class TARGET_ENMITY {
public:
    static constexpr int kCapacity = 20;

    void Clear();
    // False when full, null or already listed; else appended.
    bool Add(CHR_BASE* chr);
    // Entry i below the count, else null.
    CHR_BASE* Get(int i) const;
    int GetCount() const { return count; }
    // Removes entry i and closes the gap; false past the count or on a hole.
    bool RemoveAt(int i);
    // RemoveAt of the first entry equal to chr; false when not listed.
    bool Remove(const CHR_BASE* chr);
    // Leaves a hole where chr was (the count stays); false when not listed.
    bool ClearEntry(const CHR_BASE* chr);

    // Member order and widths are those of the stored character.
    CHR_BASE* entries[kCapacity] = {};
    std::uint8_t count = 0;
};

// Takes the character off the lists of the player, of every support slot in
// use and of every map character slot in use.
void enmityRemoveEverywhere(const CHR_BASE* chr);
