// Fuzz target: the ring complete screen over a system area as a loaded save
// may leave it, headless, its layout loaded from a GAME archive as the game
// loads it. Input: a flag byte (bit 0 the timed form, bit 1 packs owned),
// the ring count (system parameter 2, i32), the five stones (i32 each) and
// the second currency (i32), each part zero when the input is short; every
// further byte is one frame's pad (bits 0-2 decide, left, right). The screen
// opens on the full ring, the frames run, and a screen still open is closed
// before the next input. Without a graphics device the frame clock stands
// still: a decided choice waits and is not granted here (the frame tests
// take that road).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "GameLayer/cards/PackStock.h"
#include "GameLayer/cards/RingComplete/RingComplete.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/highend/mgs/SystemWrap/PSP2/VxPad.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "SystemLayer/window/KeyGuide.h"
#include "fuzz/FuzzDataBase.h"
#include "support/CardDataBaseWriter.h"
#include "support/CardLayouts.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"

namespace {

using namespace testsupport;

constexpr int kMostFrames = 256;
constexpr std::uint32_t kPadLeft = 0x4, kPadRight = 0x8;

bool g_packsOwned = false;
const VxPackStock kStock = {[](std::uint32_t) { return g_packsOwned ? 1 : 0; }, [](std::uint32_t) { return 50; },
                            [](std::uint32_t, std::int32_t) {}};

// The heaps, the task tree, the pad and the GAME archive with the layout,
// made once for the program.
bool ready()
{
    static const bool made = [] {
        static TempDir dir;
        GameMemory::init();
        std::vector<SpelledFile> files;
        for (const auto& [path, bytes] : cardLayoutFiles())
            files.push_back({path, bytes});
        writeArchive(dir.path(), "GAME", files);
        FsoInitParams params{172, 0, 155, 0};
        if (!fsoInit(&params, 0) ||
            !fsoEntryArchive(kArchiveGame, (dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0))
            return false;
        if (TaskRoots::init() != 0 || VxPad_Init(2) < 0)
            return false;
        keyGuideInit();
        vxSetPackStock(&kStock);
        return true;
    }();
    return made;
}

const Tables& fixture()
{
    static const Tables tables = [] {
        Tables t;
        for (std::uint32_t id = 40; id < 50; ++id)
            t.packs.push_back({.id = id, .name = "Pack", .seriesNumber = 1});
        return t;
    }();
    return tables;
}

std::int32_t wordAt(const std::uint8_t* data, std::size_t size, std::size_t at)
{
    std::uint32_t word = 0;
    for (std::size_t b = 0; b < 4; ++b)
        if (at + b < size)
            word |= static_cast<std::uint32_t>(data[at + b]) << (8 * b);
    return static_cast<std::int32_t>(word);
}

void frame(std::uint32_t pad)
{
    VxPadState* state = VxPad_Get(0);
    state->triggered = pad;
    state->repeat = pad;
    TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    state->triggered = state->repeat = 0;
    for (int i = 0; i < 1000 && fsoIsBusy(); ++i)
        fsoPump();
    fsoPump();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!ready())
        return 0;
    if (!fuzzsupport::freshDataBase(fixture()))
        return 0;
    dbCoreSetup();

    const std::uint8_t flags = size > 0 ? data[0] : 0;
    g_packsOwned = (flags & 2) != 0;
    dbSetSystemParam(2, wordAt(data, size, 1));
    if (SaveDataSystem* area = dbGetSaveDataSystem()) {
        for (int stone = 0; stone < 5; ++stone)
            area->stones[stone] = wordAt(data, size, 5 + 4 * static_cast<std::size_t>(stone));
        area->rubp = wordAt(data, size, 25);
    }
    for (int bit = 0; bit < 6; ++bit)
        dbSetPrizeBit(bit);
    VxRingCompleteOpen(flags & 1);

    std::size_t at = 29;
    for (int n = 0; n < kMostFrames && VxRingCompletePoll() == 1; ++n, ++at) {
        const std::uint8_t byte = at < size ? data[at] : 0;
        std::uint32_t pad = 0;
        if (byte & 1)
            pad |= vxPadDecideMask;
        if (byte & 2)
            pad |= kPadLeft;
        if (byte & 4)
            pad |= kPadRight;
        frame(pad);
    }
    // A screen still open closes now, so that the next input starts clean.
    if (RingCompleteWork* work = VxRingCompleteGetWork(); work != nullptr && work->layout != nullptr)
        tiCloseLayoutNow(work->layout);
    for (int n = 0; n < kMostFrames && VxRingCompleteGetWork() != nullptr; ++n) {
        frame(0);
        VxRingCompletePoll();
    }
    dbCoreRelease();
    return 0;
}
