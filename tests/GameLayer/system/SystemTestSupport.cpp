/*
 * Sets up program-wide state for the game-system tests and takes parts of it down again. The
 * fixture archive is mounted once and stays mounted, and ensureSystemTexts builds on that mount,
 * pumping file work until the texts arrive. Storage and Records are scoped instead: their
 * constructors redirect the store folder and the record services, and their destructors clear
 * those redirections.
 */
#include "SystemTestSupport.h"

#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "support/RecordRecorder.h"
#include "GameLayer/system/TextData.h"
#include "Platform/RemoteStorage.h"
#include "Platform/StoreClient.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/PackFixtures.h"
#include "support/SystemTextWriter.h"
#include "support/TuningParamTable.h"

#include <algorithm>

namespace systemtest {

std::uint64_t readLe(const std::vector<std::uint8_t>& bytes, std::size_t offset, int width)
{
    // Byte i lands at bit 8 * i, so the bytes 34 12 (hex) read with width 2 give 0x1234. A width
    // above 8 would shift past the 64-bit value, and at() throws when the range leaves the image.
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value |= std::uint64_t(bytes.at(offset + static_cast<std::size_t>(i))) << (8 * i);
    return value;
}

const std::map<int, std::string>& fixtureTexts()
{
    static const std::map<int, std::string> texts = {
        {0, "first"},
        {1, "Partner"},
        {319, "The game could not be saved."},
        {323, "Delete this save?"},
        {324, "The save was deleted."},
        {781, "Prologue"},
        {782, "Chapter 1"},
        {783, "Chapter 2"},
        {792, "Chapter 11"},
        {793, "Epilogue"},
        {795, "Game over data"},
        {799, "Cycle %d Day %d"},
        {800, "Lv %d"},
        {801, "Leader"},
        {803, "SAVE"},
        {804, "Vorlanth"},
        {805, "Clear data"},
        {806, "Clear data (game over)"},
        {900, "last"},
    };
    return texts;
}

bool mountFixtureArchive()
{
    // The static initialiser runs once, so a failed mount is remembered as well and later calls do
    // not retry it.
    static const bool mounted = [] {
        // Static, so that the archive file outlives this function for reads made later.
        static testsupport::TempDir dir;
        GameMemory::init(); // -1 when an earlier test built the heaps: they serve as well
        testsupport::writeArchive(dir.path(), "GAME",
                                  {{"vorlanth/TextData.bin", testsupport::textDataFile(fixtureTexts())}});
        FsoInitParams params{172, 0, 155, 0};
        return fsoInit(&params, 0) &&
               fsoEntryArchive(kArchiveGame, (dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0);
    }();
    return mounted;
}

bool ensureSystemTexts()
{
    if (textDataGetState() == kTextDataLoaded)
        return true;
    if (!mountFixtureArchive())
        return false;
    // A load already requested must not be requested again, because textDataLoad refuses a second
    // request; that state goes straight to the pumping below.
    if (textDataGetState() == kTextDataNotRequested && !textDataLoad())
        return false;
    return testsupport::waitFor([] {
        fsoPump();
        return textDataGetState() == kTextDataLoaded;
    });
}

Storage::Storage()
{
    // The folder is set before the client starts and is cleared after it shuts down. The directory
    // member outlives the destructor body.
    platform::remoteStorageSetFolder(folder());
    started_ = platform::storeStart();
}

Storage::~Storage()
{
    platform::remoteStorageSetFaultHook(nullptr);
    platform::storeShutdown();
    platform::remoteStorageSetFolder({});
}

Records::Records(const std::map<int, float>& params)
{
    // Every group answers from the recorder, whatever the program has built.
    RecordRecorder& recorder = recordRecorder();
    recorder = RecordRecorder{};
    installPlayerServices(&recorder);
    installItemServices(&recorder);
    installGrowthServices(&recorder);
    installBossServices(&recorder);
    installBattleFacts(&recorder);
    installFrameworkServices(&recorder);
    installCardParamServices(&recorder);
    installStoreServices(&store);
    testsupport::loadTuningParams(params);
    progReset();
    runReset();
    // Emptied again so that nothing recorded during the setup above reaches the test. Assigning to
    // the same object keeps the installed pointers valid.
    recordRecorder() = RecordRecorder{};
}

Records::~Records()
{
    installPlayerServices(nullptr);
    installItemServices(nullptr);
    installGrowthServices(nullptr);
    installBossServices(nullptr);
    installBattleFacts(nullptr);
    installFrameworkServices(nullptr);
    installCardParamServices(nullptr);
    // The store member is destroyed after this body, so its pointer has to be withdrawn here.
    installStoreServices(nullptr);
}

} // namespace systemtest
