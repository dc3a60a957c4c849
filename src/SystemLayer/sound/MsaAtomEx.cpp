/*
 * Plays cues and sound files through XactCore, using a fixed pool of players. A cue sheet is known
 * by the MD5 of its data: the hash tables map that digest to a base record, and base plus cue id
 * gives the cue's name, which is handed to the core. Initialize must come first, as it makes the
 * core and loads the tables; a sheet looks up its base only while loading, so tables set later do
 * not change it. A player is then given a cue or file and started, while ExecuteMain keeps the
 * core updated. Players remember their sheet, so releasing it can stop them.
 */
#include "SystemLayer/sound/MsaAtomEx.h"

#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/PackArchive.h"
#include "SystemLayer/core/math/MgsMath.h"

#include <nettle/md5.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

constexpr const char* kHashArchive = "data/SYSTEM";

// Raw tables as read from the archive. Index records hold a 16-bit start position in the list;
// list records hold a 16-byte digest followed by a 16-bit base; name records hold one terminated
// name each. The counts round down, so a cut-off last record is never read.
struct HashTables {
    std::vector<std::uint8_t> index;
    std::vector<std::uint8_t> list;
    std::vector<std::uint8_t> names;
    std::size_t indexCount() const { return index.size() / kMsaHashIndexRecord; }
    std::size_t listCount() const { return list.size() / kMsaHashListRecord; }
    std::size_t nameCount() const { return names.size() / kMsaCueNameRecord; }
};

HashTables g_tables;
MsaPlayer g_players[kMsaPlayerCount];
std::unique_ptr<XactCore> g_msaAtomExCore;

// Clears what the player was playing but leaves inUse alone, so the slot stays with its owner. The
// stop must come before cue is cleared.
void resetPlayer(MsaPlayer* player)
{
    // A cue still held would play on with nobody able to reach it.
    if (player->cue != nullptr && XactCore::instance() != nullptr)
        XactCore::instance()->Stop(player, true);
    player->state = kPlayerStopped;
    player->startTime = mgsTimeMilliseconds();
    player->cueIndex = kXactNoCue;
    player->cue = nullptr;
    player->acb = nullptr;
}

// Reads one whole file of the archive; empty when it is missing or unreadable.
std::vector<std::uint8_t> readArchiveFile(PackArchive& archive, const char* name)
{
    std::vector<std::uint8_t> bytes;
    int handle = -1;
    std::uint32_t size = 0;
    if (!archive.open(name, &handle))
        return bytes;
    if (archive.getSize(handle, &size) && size > 0) {
        bytes.resize(size);
        std::uint32_t read = 0;
        // A short read counts as a failure, so a table is either whole or empty.
        if (!archive.read(handle, bytes.data(), size, &read) || read != size)
            bytes.clear();
    }
    archive.close(handle);
    return bytes;
}

} // namespace

bool MD_msaAtomEx_Initialize()
{
    g_msaAtomExCore.reset(new (std::nothrow) XactCore());
    if (!g_msaAtomExCore)
        return false;
    // A failed start is only reported: the tables still load and the call returns true. Only a
    // failed allocation returns false.
    std::uint32_t code = g_msaAtomExCore->Init();
    if (code != 0)
        diagPrint("sound engine start failed (%s): the game runs silent\n", xactErrorText(code));
    MD_msaAtomEx_LoadHashTables();
    return true;
}

void MD_msaAtomEx_Finalize()
{
    // The whole pool is reset, so player pointers handed out earlier must not be used afterwards.
    // Cue sheet handles are not tracked here and still need their own release.
    for (MsaPlayer& player : g_players)
        player = MsaPlayer{};
    g_msaAtomExCore.reset();
    g_tables = HashTables{};
}

void MD_msaAtomEx_ExecuteMain()
{
    if (XactCore* core = XactCore::instance())
        core->Update();
}

void MD_msaAtomEx_SetHashTables(const std::uint8_t* index, std::size_t indexSize, const std::uint8_t* list,
                                std::size_t listSize, const std::uint8_t* names, std::size_t namesSize)
{
    // The tables keep their own copies, so the caller's buffers may go after the call. Null gives
    // an empty table whatever the size says.
    auto copy = [](const std::uint8_t* data, std::size_t size) {
        return data != nullptr ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
    };
    g_tables.index = copy(index, indexSize);
    g_tables.list = copy(list, listSize);
    g_tables.names = copy(names, namesSize);
}

void MD_msaAtomEx_LoadHashTables()
{
    std::unique_ptr<PackArchive> archive = PackArchive::create();
    archive->mount(kHashArchive);
    std::vector<std::uint8_t> index = readArchiveFile(*archive, "SeHashIndex.dat");
    std::vector<std::uint8_t> list = readArchiveFile(*archive, "SeHashList.dat");
    std::vector<std::uint8_t> names = readArchiveFile(*archive, "WavNameList.dat");
    archive->unmount();
    archive->release();
    MD_msaAtomEx_SetHashTables(index.data(), index.size(), list.data(), list.size(), names.data(), names.size());
}

// Both sizes are only a token: the load and create calls ignore the work buffer they are given.
int MD_msaAtomExAcb_CalculateWorkSizeForLoadAcbData() { return 1; }
int MD_msaAtomExPlayer_CalculateWorkSize() { return 1; }

AcbHandle* MD_msaAtomExAcb_LoadAcbData(const void* data, std::size_t size, const void*, const char*, void*, int)
{
    auto* handle = new (std::nothrow) AcbHandle();
    if (handle == nullptr)
        return nullptr;
    md5_ctx context;
    md5_init(&context);
    // Null data is hashed as no bytes, and the caller still gets a handle.
    if (data != nullptr)
        md5_update(&context, size, static_cast<const std::uint8_t*>(data));
    md5_digest(&context, sizeof handle->digest, handle->digest);

    // From the index entry of the two leading bytes the list is searched to
    // its end (the search does not stop where those bytes change).
    const std::size_t key = (static_cast<std::size_t>(handle->digest[0]) << 8) | handle->digest[1];
    // Leading bytes 0x12 and 0x34 give key 0x1234, so index record 4660 says where the search
    // begins. A start beyond the list finds nothing, and without a match base keeps its initial
    // value.
    if (key < g_tables.indexCount()) {
        const std::size_t count = g_tables.listCount();
        for (std::size_t i = bytes::load_le16(g_tables.index.data() + key * kMsaHashIndexRecord); i < count; ++i) {
            const std::uint8_t* record = g_tables.list.data() + i * kMsaHashListRecord;
            if (std::memcmp(record, handle->digest, sizeof handle->digest) == 0) {
                handle->base = bytes::load_le16(record + 16);
                break;
            }
        }
    }
    // 32 digits and a terminator; each step's terminator is overwritten by the next pair.
    char hex[33] = {};
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + 2 * i, 3, "%02x", handle->digest[i]);
    diagPrint("cue sheet %s: base %d\n", hex, handle->base);
    return handle;
}

void MD_msaAtomExAcb_Release(AcbHandle* handle)
{
    if (handle == nullptr)
        return;
    // Players must let go of the sheet before it is deleted, or their acb would dangle. Those not
    // yet stopped are stopped as well.
    for (MsaPlayer& player : g_players) {
        if (!player.inUse || player.acb != handle)
            continue;
        player.acb = nullptr;
        if (MD_msaAtomExPlayer_GetStatus(&player) != kPlayerStopped)
            MD_msaAtomExPlayer_StopWithoutReleaseTime(&player);
    }
    delete handle;
}

const char* MD_msaAtomExAcb_GetCueName(const AcbHandle* handle, int cueId)
{
    // A negative cue id is refused because added to the base it could reach another sheet's names.
    // With base 200, cue 5 is record 205. The returned pointer lies inside the name table and
    // lasts until the tables are replaced or cleared.
    if (handle == nullptr || handle->base < 0 || cueId < 0)
        return nullptr;
    const std::size_t record = static_cast<std::size_t>(handle->base) + static_cast<std::size_t>(cueId);
    if (record >= g_tables.nameCount())
        return nullptr;
    const char* name = reinterpret_cast<const char*>(g_tables.names.data() + record * kMsaCueNameRecord);
    // A name must end inside its record.
    if (std::memchr(name, 0, kMsaCueNameRecord) == nullptr)
        return nullptr;
    return name;
}

// Hands out the first free slot, reset to its defaults, or null when all are in use.
MsaPlayer* MD_msaAtomExPlayer_Create(void*, int)
{
    for (MsaPlayer& player : g_players) {
        if (!player.inUse) {
            player = MsaPlayer{};
            player.inUse = true;
            return &player;
        }
    }
    diagPrint("MD_msaAtomExPlayer_Create\n");
    return nullptr;
}

void MD_msaAtomExPlayer_SetCueId(MsaPlayer* player, AcbHandle* handle, int cueId)
{
    if (player == nullptr)
        return;
    // The reset comes first, so an unknown cue still ends the old one and leaves the player
    // stopped without a sheet.
    resetPlayer(player);
    const char* name = MD_msaAtomExAcb_GetCueName(handle, cueId);
    XactCore* core = XactCore::instance();
    if (name == nullptr || core == nullptr)
        return;
    core->SetCueName(player, name);
    player->acb = handle;
}

void MD_msaAtomExPlayer_SetCueIdByBank(MsaPlayer* player, AcbHandle* handle, int cueId, int bank)
{
    if (player == nullptr)
        return;
    resetPlayer(player);
    XactCore* core = XactCore::instance();
    // The cue id goes to the core with the bank and no name lookup, yet the sheet must still have
    // a valid base.
    if (handle == nullptr || handle->base < 0 || core == nullptr)
        return;
    core->SetFile(player, cueId, bank);
    player->acb = handle;
}

void MD_msaAtomExPlayer_SetFile(MsaPlayer* player, const void* loader, const char* path)
{
    if (player == nullptr)
        return;
    // The reset leaves acb null, so releasing a cue sheet does not stop a player that plays a
    // file.
    resetPlayer(player);
    if (XactCore* core = XactCore::instance())
        core->SetFile(player, loader, path);
}

void MD_msaAtomExPlayer_Start(MsaPlayer* player)
{
    if (player == nullptr)
        return;
    if (XactCore* core = XactCore::instance())
        core->Play(player);
    // Restarts the time that GetTime reports, even when there is no core to play.
    player->startTime = mgsTimeMilliseconds();
}

void MD_msaAtomExPlayer_Stop(MsaPlayer* player)
{
    if (XactCore* core = XactCore::instance())
        core->Stop(player, false);
}

void MD_msaAtomExPlayer_StopWithoutReleaseTime(MsaPlayer* player)
{
    if (XactCore* core = XactCore::instance())
        core->Stop(player, true);
}

// The core's answer comes first; without a core the last state stored in the player is used, and
// null gives the error state.
std::int32_t MD_msaAtomExPlayer_GetStatus(MsaPlayer* player)
{
    if (XactCore* core = XactCore::instance())
        return core->GetState(player);
    return player != nullptr ? player->state : kPlayerError;
}

std::uint32_t MD_msaAtomExPlayer_GetTime(const MsaPlayer* player)
{
    // Counts from the last Start, or from the last reset if that came later. Stopping does not
    // freeze it: started at 1000, it reads 2500 at 3500 whether or not the sound has ended.
    return player != nullptr ? mgsTimeMilliseconds() - player->startTime : 0;
}

int MD_msaAtomExPlayer_ApplyVolume(MsaPlayer* player)
{
    if (player != nullptr) {
        if (XactCore* core = XactCore::instance())
            core->SetVolume(player);
    }
    // The result is 0 even for a null player or a missing core, so it does not show whether the
    // volume was applied.
    return 0;
}
