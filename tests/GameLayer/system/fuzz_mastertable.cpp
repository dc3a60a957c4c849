// The master table's bytes through the dispatch and every row's handler,
// then through what the library room's screens build from their tables.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/system/MasterTable.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    masterTableDispatch(data, size);
    EnemyDictionaryRow rows[kLibraryDictionaryRows];
    for (std::int32_t top : {0, enemyDictCount() - 1, enemyDictCount() + 3})
        enemyDictBuildRows(top, rows);
    enemyDictComplete();
    return 0;
}
