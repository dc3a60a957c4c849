// The master table's bytes through the dispatch and every row's handler,
// then through what the library room's screens build from their tables:
// the dictionaries' and the help list's rows, the sound test's grid, the CG
// gallery's pages, totals and searches, and the shares the screens show;
// once as the progress stands and once with game-mode bit 27, which opens
// everything and records every kind and reaction as seen.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "GameLayer/LibraryRoom/EnemyDictionary.h"
#include "GameLayer/LibraryRoom/EventCgGallery.h"
#include "GameLayer/LibraryRoom/GameHelp.h"
#include "GameLayer/LibraryRoom/LibraryTables.h"
#include "GameLayer/LibraryRoom/MovieGallery.h"
#include "GameLayer/LibraryRoom/PresentDictionary.h"
#include "GameLayer/myRoom/MrSoundTest.h"
#include "GameLayer/myRoom/SoundList.h"
#include "GameLayer/system/GameMode.h"
#include "GameLayer/system/GameProgress.h"
#include "GameLayer/system/MasterTable.h"

namespace {

void buildLists()
{
    EnemyDictionaryRow kinds[kLibraryDictionaryRows];
    for (std::int32_t top : {0, enemyDictCount() - 1, enemyDictCount() + 3})
        enemyDictBuildRows(top, kinds);
    enemyDictComplete();
    GameHelpRow topics[kGameHelpRows];
    for (std::int32_t top : {0, helpCount() - 1, helpCount() + 3}) {
        helpBuildRows(top, topics);
        helpShowsNew(top);
    }
    MrSoundTestItem cells[kSoundTestCells];
    for (std::int32_t top : {0, soundListCount() - 13, soundListCount()})
        mrSoundTestFillGrid(top, cells);
    PresentDictionaryRow presents[kLibraryDictionaryRows];
    for (std::int32_t top : {0, presentListCount() - 1, presentListCount() + 3})
        presentDictBuildRows(top, presents);
    presentDictComplete();
    CgSlot slots[kCgPageSlots];
    for (std::int32_t page = -1; page <= cgPageCount(); ++page)
        cgBuildPage(page, slots);
    std::int16_t unlocked = 0, variants = 0;
    cgCountTotals(&unlocked, &variants);
    cgPercent(unlocked, variants);
    for (std::int32_t direction : {1, -1}) {
        std::int32_t page = cgPageCount() - 1, slot = kCgPageSlots - 1;
        cgFindUnlocked(&page, &slot, direction);
    }
    for (std::int32_t record = 0; record < cgCount(); ++record)
        cgReplayEventOf(record);
    for (std::int32_t entry = 0; entry < kMovieGalleryEntries; ++entry)
        movieGalleryHelpText(entry);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    masterTableDispatch(data, size);
    progReset();
    gameModeReset();
    buildLists();
    gameModeGet().modeBits[27 >> 3] |= 1u << (27 & 7); // everything open
    buildLists();
    gameModeReset();
    progReset();
    return 0;
}
