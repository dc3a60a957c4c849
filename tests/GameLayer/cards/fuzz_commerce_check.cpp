// Fuzz target: the contents receive screen's packages over damaged data.
// The first byte picks what the rest is: the store-item table (0), the item
// table (1), the cut-in table (2), the card table (3), the pack table (4),
// the Vx string table (5), or the bytes of the system save area (6 and up)
// laid over the fixture's good tables. The second and third bytes, when
// there, pick the units asked for. Then every package is collected, checked
// for the units that fit and granted what the check allowed, as the screen
// does, into logs small enough to fill.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/cards/CommerceCheck/VxContents.h"
#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/Utility/VxLogWork.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "GameLayer/system/database/StoreItems.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "fuzz/FuzzDataBase.h"
#include "support/CardDataBaseWriter.h"

namespace {

using namespace testsupport;

// Items: 1 and 2 ordinary, 10 and up effect items of every type.
const Tables& fixture()
{
    static const Tables tables = [] {
        Tables t;
        t.items = {
            {.id = 0, .name = "none"},
            {.id = 1, .name = "Potion", .kind = 1},
            {.id = 2, .name = "Ether", .kind = 4},
            {.id = 10, .name = "Level", .kind = 2, .args = {0, 7, 0, 0}},
            {.id = 11, .name = "Cut-in", .kind = 2, .args = {1, 1, 0, 0}},
            {.id = 12, .name = "Coins", .kind = 2, .args = {3, 1000, 0, 0}},
            {.id = 13, .name = "Ring piece", .kind = 2, .args = {4, 3, 0, 0}},
            {.id = 14, .name = "Stone", .kind = 2, .args = {5, 2, 1, 0}},
            {.id = 15, .name = "Nothing", .kind = 2, .args = {6, 0, 0, 0}},
            {.id = 16, .name = "Tutorial", .kind = 2, .args = {8, 0, 0, 0}},
            {.id = 17, .name = "Card", .kind = 2, .args = {9, 100001, 0, 0}},
        };
        CardPlan card;
        card.key = card.id = 100001;
        card.name = "Dragon";
        t.cards = {card};
        t.packs = {{.id = 40, .name = "Pack"}};
        t.wordTables[kDbCutinChara] = {20, {{0}, {1, 0, 0, 0, 9}}};
        t.storeItems = {{.id = 0, .name = "none"},
                        {.id = 1, .name = "twice", .listA = {{1, 2}, {1, 3}}, .packageName = "Twice"},
                        {.id = 2, .name = "effects", .listA = {{10, 1}, {11, 1}, {12, 2}, {13, 1}, {14, 3}}},
                        {.id = 3, .name = "more", .listA = {{15, 1}, {16, 1}, {17, 1}, {2, 1}}},
                        {.id = 4, .name = "packs", .listA = {{1, 1}}, .listB = {{40, 2}, {40, 1}, {41, 1}}}};
        for (int n = 0; n < 70; ++n)
            t.strings[kDbStrVx][n] = "[" + std::to_string(n) + "]";
        return t;
    }();
    return tables;
}

const VxPackStock kStock = {[](std::uint32_t) { return 3; }, [](std::uint32_t) { return 50; },
                            [](std::uint32_t, std::int32_t) {}};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool heaps = (GameMemory::init(), vxSetPackStock(&kStock), true);
    (void)heaps;
    if (size < 1)
        return 0;
    const Tables& t = fixture();
    const std::uint8_t mode = data[0];
    const std::vector<std::uint8_t> rest(data + 1, data + size);
    static const int kDamaged[5] = {kDbStoreItem, kDbItemRoot, kDbCutinChara, kDbCardRoot, kDbCardPacRoot};
    if (!fuzzsupport::freshDataBase(t, mode < 5 ? kDamaged[mode] : -1, rest))
        return 0;
    fuzzsupport::installStrings(kDbStrVx, mode == 5 ? rest : stringTable(t.strings[kDbStrVx]));
    dbCoreSetup();
    if (mode > 5 && !rest.empty()) {
        // The area as a loaded save would leave it: any bytes at all.
        auto* area = reinterpret_cast<std::uint8_t*>(dbGetSaveDataSystem());
        std::memcpy(area, rest.data(), rest.size() < sizeof(SaveDataSystem) ? rest.size() : sizeof(SaveDataSystem));
    }

    // Units asked for: from the input (any 16-bit value, signed), and the
    // ends of the range.
    const std::int32_t asked[] = {size > 2 ? static_cast<std::int16_t>(data[1] | data[2] << 8) : 1, 1, 3, 0x7FFFFFFF,
                                  -1};
    VxLogWork* limits = VxLogWorkCreate(256);
    VxLogWork* grants = VxLogWorkCreate(256);
    const std::uint32_t packages = storeItemCount();
    for (std::uint32_t index = 1; index < packages && index < 32; ++index) {
        const std::uint8_t* package = storeItemGet(index);
        VxCCContents contents;
        VxCCCollectContents(package, &contents);
        VxCCPackageName(package);
        for (const std::int32_t units : asked) {
            VxLogClear(limits);
            VxLogClear(grants);
            const std::int32_t fit = VxCC_ContentsGetCheck(package, units, limits);
            if (fit >= 1)
                VxCC_ContentsGet(package, fit, grants);
        }
    }
    VxLogFree(limits);
    VxLogFree(grants);
    VxCountText(0x7FFFFFFFFFFFFFFF, -1, 1000);
    dbCoreRelease();
    return 0;
}
