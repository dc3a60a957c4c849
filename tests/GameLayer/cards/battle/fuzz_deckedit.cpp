// Fuzz target: the deck editor's data over a system area as a loaded save
// leaves it. Input: a saved deck record (548 bytes), the two panels' layout
// records (2 x 16 bytes), then owned counts (2 bytes a card row), each part
// zero when the input is short; any further bytes drive edits. The deck is
// loaded in slot order and sorted, the stock built and renewed, the layouts
// repaired and cycled, the edits made and the deck written back.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "GameLayer/cards/battle/DeckEdit.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseCards.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "fuzz/FuzzDataBase.h"
#include "support/CardDataBaseWriter.h"

namespace {

using namespace testsupport;

constexpr std::uint32_t kFuzzCardRows = 12;

const Tables& fixture()
{
    static const Tables tables = [] {
        Tables t;
        t.cards.push_back({});
        for (std::uint32_t row = 1; row <= kFuzzCardRows; ++row) {
            CardPlan c;
            c.key = row;
            c.id = 100000 + row;
            c.rarity = static_cast<std::uint8_t>(row <= 4 ? 1 : 2);
            c.type = static_cast<std::uint8_t>(row % 7); // types 5 and 6 have no count
            c.param = {1, 0, 1, 1, 1, 1, 1, static_cast<std::uint8_t>(row % 5)};
            t.cards.push_back(c);
        }
        return t;
    }();
    return tables;
}

// Copies what is there of [offset, offset + size) into out.
void take(const std::uint8_t* data, std::size_t size, std::size_t offset, void* out, std::size_t length)
{
    std::memset(out, 0, length);
    if (offset < size)
        std::memcpy(out, data + offset, std::min(length, size - offset));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool heaps = (GameMemory::init(), true);
    (void)heaps;
    if (!fuzzsupport::freshDataBase(fixture()))
        return 0;
    dbCoreSetup();

    std::size_t at = 0;
    take(data, size, at, dbGetDeckData(0), sizeof(DeckRecord));
    at += sizeof(DeckRecord);
    take(data, size, at, dbGetConfigSlot(0), sizeof(ConfigSlot));
    at += sizeof(ConfigSlot);
    take(data, size, at, dbGetConfigSlot(1), sizeof(ConfigSlot));
    at += sizeof(ConfigSlot);
    for (std::uint32_t row = 1; row <= kFuzzCardRows; ++row, at += 2)
        if (OwnedEntry* owned = dbGetOwnedEntry(100000 + row); owned != nullptr)
            take(data, size, at, owned, sizeof *owned);

    auto work = std::make_unique<DeckEditWork>();
    work->deckIndex = 0;
    deckEditLoad(work.get(), kDeckSortKeepOrder, 1);
    deckStockBuild(work.get(), 0, 1);
    for (std::int32_t panel = 0; panel < 2; ++panel) {
        deckLayoutRepair(panel);
        deckLayoutCycle(panel);
    }
    // Edits: a byte's low two bits pick the edit, its high bits the index.
    for (; at < size; ++at) {
        const std::int32_t index = data[at] >> 2;
        switch (data[at] & 3) {
        case 0:
            deckEditAdd(work.get(), index, nullptr);
            break;
        case 1:
            deckEditRemove(work.get(), index);
            break;
        case 2:
            deckEditReplace(work.get(), index % 8, index);
            break;
        default:
            deckDataStockRenewal(work.get(), index % 11, index & 1);
            break;
        }
    }
    deckEditSort(work.get(), 2, 0);
    deckEditEmpty(work.get());
    deckProcRootDeckRemake(work.get());
    deckEditLoad(work.get(), 3, 1);
    dbCoreRelease();
    return 0;
}
