// Fuzz target: an action sequence and a post-effect table from the input,
// played for a few hundred display frames against fixture actors on a small
// floor. The first byte gives the number of post-effect records (0..7) that
// follow; the rest is the command array, a cut last record included.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/battle/ChrEveActors.h"
#include "GameLayer/battle/ChrEveData.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/dungeon/DungeonMap.h"
#include "GameLayer/dungeon/EffectMgr.h"
#include "GameLayer/dungeon/MapCamera.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/MapFileWriter.h"
#include "support/QuietChrEvePort.h"

namespace {

// Global because the engine is handed its address and uses it for every later input.
testsupport::QuietChrEvePort g_port;

bool setUp()
{
    GameMemory::init();
    chrEvePortInstall(&g_port);
    chrEveSetStartTimeout(3);
    const std::vector<std::uint8_t> map = testsupport::mapFile(testsupport::asciiMap(
        {"########", "#......#", "#......#", "#..#...#", "#......#", "#......#", "#......#", "########"}));
    dunBuildGridFromMapFile(map.data(), map.size(), 1.0f);
    // The enemies stand on the centres of cells (2, 2) to (5, 2). Those with an odd index have a
    // knockback waiting: enemy 1 toward (3, 4), with the wall cell (3, 3) in between, and enemy 3
    // toward (5, 4) over open floor.
    for (int i = 0; i < 4; ++i) {
        CHR_BASE* enemy = mapGetChrSlot(i);
        enemy->SetActive(1);
        enemy->SetObjKind(3);
        enemy->SetKind(kChrEnemy);
        enemy->cellX = static_cast<std::int16_t>(2 + i);
        enemy->cellZ = 2;
        enemy->position[0] = 2.5f + static_cast<float>(i);
        enemy->position[2] = 2.5f;
        enemy->CChr::knockback.pending = i % 2;
        enemy->CChr::knockback.destX = 2 + i;
        enemy->CChr::knockback.destZ = 4;
    }
    PC_CHR* player = chrGetPlayer();
    player->cellX = 1;
    player->cellZ = 1;
    player->position[0] = 1.5f;
    player->position[2] = 1.5f;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The static initialiser runs the setup on the first call only; later inputs reuse the floor
    // and actors.
    static const bool ready = setUp();
    (void)ready;
    // The first byte is read below, and size - 1 would wrap around for an empty input.
    if (size == 0)
        return 0;
    // The low three bits ask for a number of records, cut to the whole records present. The top
    // bit is used apart from this, as the last argument of the start call: 0x85 asks for five
    // records and passes 1.
    const std::size_t records = std::min<std::size_t>(data[0] % 8, (size - 1) / kPostFxRecordSize);
    const std::size_t tableSize = records * kPostFxRecordSize;
    if (tableSize > 0)
        postFxLoadTable(data + 1, static_cast<std::int32_t>(tableSize));
    const std::uint8_t* body = data + 1 + tableSize;
    // The cap leaves at least one zero byte at the end of the buffer.
    const std::size_t bodySize = std::min(size - 1 - tableSize, kChrEveBufferBytes - 1);

    // As the loader leaves the buffer: the data, zeros behind it, decoded.
    static std::vector<std::uint8_t> bytes(kChrEveBufferBytes);
    static std::vector<ChrEveCommand> commands(kChrEveMaxCommands);
    // The buffer is static, so bytes of a longer earlier input would otherwise follow this one.
    std::memset(bytes.data(), 0, bytes.size());
    std::memcpy(bytes.data(), body, bodySize);
    // Rounds up, so a last record that is cut short still counts and is decoded with zeros for its
    // missing bytes. One byte past a whole record gives two commands.
    const int count = static_cast<int>((bodySize + kChrEveCommandSize - 1) / kChrEveCommandSize);
    for (int i = 0; i < count; ++i)
        commands[static_cast<std::size_t>(i)] = chrEveReadCommand(bytes.data() + static_cast<std::size_t>(i) * kChrEveCommandSize);

    // Effects, camera, post effects and the run itself are put back before the start, so an
    // earlier sequence doesn't leak into this one.
    effectMgr().Reset();
    *mapCamGet() = CMapCamEx{};
    mapCamSetTarget(3.0f, 0.0f, 3.0f);
    postFxReset();
    postFxEnable();
    chrEveGetRun() = ChrEveRun{};
    chrEveStart(chrEveGetPlayer(), commands.data(), count, chrGetPlayer(), static_cast<int>(data[0] >> 7));
    // Stops when the state leaves 0, or after 600 frames for a sequence that would go on longer.
    for (int frame = 0; frame < 600 && chrEveGetState(chrEveGetPlayer()) == 0; ++frame) {
        chrEveUpdate(chrEveGetPlayer());
        mapCamGet()->update();
        postFxUpdate();
    }
    chrEveReset(chrEveGetPlayer());
    return 0;
}
