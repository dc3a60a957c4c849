// The player's stock of card packs, as every screen that reads or grants
// packs sees it (the contents grant, ring complete, battle rewards, the pack
// screens). The system save area keeps no pack stock: every pack counts 0,
// has no room, and an add changes nothing, so a package that holds packs
// receives nothing and no pack can be chosen where owning one is required.
// Tests install a stock of their own.
#pragma once

#include <cstdint>

struct VxPackStock {
    std::int32_t (*count)(std::uint32_t packId);
    std::int32_t (*room)(std::uint32_t packId);
    void (*add)(std::uint32_t packId, std::int32_t n);
};

std::int32_t vxPackStockCount(std::uint32_t packId);
std::int32_t vxPackStockRoom(std::uint32_t packId);
void vxPackStockAdd(std::uint32_t packId, std::int32_t n);

// Installs a stock (null: the save area's); returns the previous one.
const VxPackStock* vxSetPackStock(const VxPackStock* stock);
