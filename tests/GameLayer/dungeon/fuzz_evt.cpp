// Fuzzes request-event files: the input is an ".evt" file as its load hands
// it to the runner, which then runs it frame by frame to its end (at most
// 100 frames: only a scene call waits, and no scene can start here).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/RequestEvent.h"
#include "GameLayer/dungeon/RequestEventOpcodes.h"
#include "GameLayer/item/ItemBox.h"
#include "GameLayer/system/GameProgress.h"
#include "SystemLayer/core/memory/GameMemory.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool heaps = GameMemory::init() == 0;
    (void)heaps;
    // Every input starts from the same state: no event, a fresh record, an
    // empty bag and storage.
    reqEveClose();
    progReset();
    *chrGetPlayer() = PC_CHR{};
    itemGetBag()->Clear();
    itemGetStorage()->Clear();
    if (size == 0)
        return 0;
    auto* block = static_cast<std::uint8_t*>(GameMemory::allocResource(size, "event"));
    if (block == nullptr)
        return 0;
    std::memcpy(block, data, size);
    // What the load leaves before its end: the block, its size, not loaded yet.
    ReqEveState& state = reqEveMutableState();
    state.block = block;
    state.size = static_cast<std::uint32_t>(size);
    state.loaded = 0;
    reqEveLoadDone(block, nullptr);
    for (int frame = 0; frame < 100 && reqEveUpdate(); ++frame) {
    }
    reqEveClose();
    return 0;
}
