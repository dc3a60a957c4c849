#include "GameLayer/cards/PackStock.h"

#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"

namespace {

// The save area's stock: no count, no room, and an add that leaves the area
// as it is.
void addToSaveArea(std::uint32_t, std::int32_t) { static_cast<void>(dbGetSaveDataSystemPtr()); }

constexpr VxPackStock kSaveAreaStock = {dbStubZero, dbStubZero, addToSaveArea};
const VxPackStock* g_stock = &kSaveAreaStock;

} // namespace

std::int32_t vxPackStockCount(std::uint32_t packId) { return g_stock->count(packId); }
std::int32_t vxPackStockRoom(std::uint32_t packId) { return g_stock->room(packId); }
void vxPackStockAdd(std::uint32_t packId, std::int32_t n) { g_stock->add(packId, n); }

const VxPackStock* vxSetPackStock(const VxPackStock* stock)
{
    const VxPackStock* previous = g_stock;
    g_stock = stock != nullptr ? stock : &kSaveAreaStock;
    return previous;
}
