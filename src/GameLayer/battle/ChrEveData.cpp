/*
 * Brings one command file from disk into the single resident buffer and hands it to the player.
 * chrEveLoad picks the archive and starts a worker, which requests the raw bytes, waits for the
 * file layer's callback, zeroes the rest of the buffer, decodes the records and then publishes
 * size and loaded. The main thread polls loaded and joins the worker once it reads 1.
 * chrEveSeqRequest and chrEveSeqPoll wrap this in a small state machine that also starts the
 * player and watches for its end. The remaining functions build file names, mostly into one shared
 * buffer that the next build overwrites.
 */
#include "GameLayer/battle/ChrEveData.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "ApplicationLayer/Win32/Thread/KernelThread.h"
#include "GameLayer/battle/ChrEvePlayer.h"
#include "GameLayer/chr/ChrBase.h"
#include "GameLayer/chr/ChrSkill.h"
#include "GameLayer/chr/ChrStatics.h"
#include "GameLayer/chr/Vorlanth.h"
#include "GameLayer/model/Avatar.h"
#include "GameLayer/system/DunRunState.h"
#include "GameLayer/system/GameProgress.h"
#include "Platform/Clock.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"

namespace {

constexpr char kFolder[] = "/vorlanth/ChrEventData/";
constexpr std::int32_t kLoadPriority = 1;
constexpr std::size_t kSkillSeqOffset = 186; // i16: the skill's action sequence number

// What the worker thread is handed (a copy of it).
struct ChrEveLoadArgs {
    const char* name;
    std::atomic<std::int32_t>* loaded;
    std::uint8_t* buffer;
    std::uint32_t bufferSize;
    std::atomic<std::uint32_t>* size;
    std::int32_t archiveId;
    ChrEveCommand* commands;
    std::uint32_t generation;
};

ChrEveLoadBuffer g_buffer;
char g_name[kChrEveNameSize];
// Handed to the player when chrEveSeqPoll starts the sequence, so a value set while the file is
// still loading takes effect.
std::int32_t g_pendingId = 0;

// The file layer's completion of the current load: 0 waiting, 1 read, 2
// failed. A load that timed out may still be answered later; the generation
// tells such a late answer from the current load's.
std::atomic<std::int32_t> g_completion{0};
std::atomic<std::uint32_t> g_generation{0};
// 1 while no worker runs. chrEveBufferJoin pumps the file layer until this is set.
std::atomic<std::int32_t> g_workerEnded{1};
std::atomic<std::uint64_t> g_timeout{10'000'000};

// Parameter 0 carries the generation the load was started with. If load 5 times out, the
// generation moves to 6 and the next load gets 7, so a late answer marked 5 matches nothing and
// leaves g_completion alone.
int loadEnded(void* data, FsoLoadRequest* request)
{
    const auto generation = static_cast<std::uint32_t>(fsoRequestGetParam(request, 0));
    if (generation == g_generation.load(std::memory_order_acquire))
        g_completion.store(data != nullptr ? 1 : 2, std::memory_order_release);
    return 1;
}

// The size read, or 0 when the file is missing, empty, too large, or its
// read failed or never completed.
std::uint32_t readFile(const ChrEveLoadArgs& args)
{
    const std::uint64_t fileSize = fsoGetFileSize(args.archiveId, args.name);
    // The bound is exclusive: 119999 bytes is the largest file accepted, which leaves at least one
    // zero byte behind the data.
    if (fileSize == 0 || fileSize >= args.bufferSize) {
        if (fileSize != 0)
            diagPrint("Load ChrEveData : %s is %llu bytes, too large\n", args.name,
                      static_cast<unsigned long long>(fileSize));
        return 0;
    }
    FsoLoadParams params;
    params.param[0] = static_cast<std::int32_t>(args.generation);
    params.endCallback = loadEnded;
    // The file system clears the handle when it releases the request, on the
    // main thread and possibly after this thread has ended: the slot lives
    // beside the loader's other state, not on this thread's stack.
    static FsoLoadHandle handle;
    // The slot is static and may hold a value from an earlier load; it is cleared so that the null
    // test on time-out concerns this request.
    handle = nullptr;
    if (!fsoLoadFileHandleSafe(&handle, args.archiveId, args.name, args.buffer, &params, kLoadPriority)) {
        diagPrint("Load ChrEveData : %s could not be requested\n", args.name);
        return 0;
    }
    // The time-out is read once here, so chrEveSetLoadTimeout does not change a wait that has
    // already begun.
    const std::uint64_t deadline = platform::clockMicroseconds() + g_timeout.load(std::memory_order_relaxed);
    std::int32_t completion = 0;
    while ((completion = g_completion.load(std::memory_order_acquire)) == 0) {
        if (platform::clockMicroseconds() >= deadline) {
            // Ignore the late answer, and stop a read that may still be queued.
            g_generation.fetch_add(1, std::memory_order_acq_rel);
            if (handle != nullptr)
                fsoLoadAbort(handle, false);
            diagPrint("Load ChrEveData : %s did not load in time\n", args.name);
            return 0;
        }
        threadSleep(100);
    }
    if (completion != 1) {
        diagPrint("Load ChrEveData : %s could not be read\n", args.name);
        return 0;
    }
    return static_cast<std::uint32_t>(fileSize);
}

// Failures also end with loaded at 1, so a poller tells them from a good load by size alone: 0
// means no data.
std::int32_t loadThread(std::int32_t, void* argument)
{
    const ChrEveLoadArgs args = *static_cast<const ChrEveLoadArgs*>(argument);
    const std::uint32_t size = readFile(args);
    // Whatever an earlier, longer file left behind the data reads as zero:
    // a missing end command then reads as opcode 0.
    std::memset(args.buffer + size, 0, args.bufferSize - size);
    // The loop covers all 3000 slots, not just those the file fills, so commands left by an
    // earlier file are replaced by zero records.
    for (int i = 0; i < kChrEveMaxCommands; ++i)
        args.commands[i] = chrEveReadCommand(args.buffer + static_cast<std::size_t>(i) * kChrEveCommandSize);
    // The order of these three stores matters. A reader that sees loaded at 1 must also see the
    // size and the decoded commands, and the end mark comes last because the join takes it to mean
    // that only the return is left.
    args.size->store(size, std::memory_order_release);
    args.loaded->store(1, std::memory_order_release);
    g_workerEnded.store(1, std::memory_order_release);
    return 0;
}

// Formats take the folder and up to two integers; printf ignores arguments a format does not use.
// A name that does not fit gives null and an empty buffer, not a cut name that could match another
// file.
const char* buildName(const char* format, int a, int b)
{
    const int written = std::snprintf(g_name, sizeof g_name, format, kFolder, a, b);
    if (written <= 0 || static_cast<std::size_t>(written) >= sizeof g_name) {
        g_name[0] = '\0';
        return nullptr;
    }
    return g_name;
}

int clampInt(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

} // namespace

ChrEveCommand chrEveReadCommand(const std::uint8_t* record)
{
    ChrEveCommand command;
    command.frame = static_cast<std::int32_t>(bytes::load_le32(record));
    command.opcode = bytes::load_le32(record + 4);
    for (int i = 0; i < 8; ++i) {
        // The bits are loaded as an integer and copied into the float, so the record needs no
        // alignment and the host's byte order does not matter. Parameter 7 is read from 8 + 28 =
        // 36.
        const std::uint32_t bits = bytes::load_le32(record + 8 + 4 * static_cast<std::size_t>(i));
        std::memcpy(&command.p[i], &bits, sizeof bits);
    }
    return command;
}

std::int32_t chrEveInt(float value)
{
    // Converting an out-of-range float to an integer is undefined in C++, so the test comes first.
    // It is written as a negation because NaN fails both comparisons and so lands here too. 2.9
    // gives 2 and -2.9 gives -2.
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return static_cast<std::int32_t>(value);
}

ChrEveLoadBuffer* chrEveGetBuffer() { return &g_buffer; }

// Call this before reusing the buffer, since a running worker may still be writing its bytes and
// commands.
void chrEveBufferJoin(ChrEveLoadBuffer* buffer)
{
    if (buffer == nullptr || buffer->thread == 0)
        return;
    // The worker may wait for a completion that the file layer hands over in
    // its pump on this thread.
    while (g_workerEnded.load(std::memory_order_acquire) == 0) {
        fsoPump();
        threadSleep(1000);
    }
    threadJoin(buffer->thread);
    buffer->thread = 0;
}

void chrEveSetLoadTimeout(std::uint64_t microseconds) { g_timeout.store(microseconds, std::memory_order_relaxed); }

// A buffer whose loaded is already 1 answers 1 whatever name is passed; chrEveBufferReset has to
// come first to load another file.
std::int32_t chrEveLoad(ChrEveLoadBuffer* buffer, const char* name)
{
    if (buffer == nullptr || name == nullptr)
        return 0;
    if (buffer->loaded.load(std::memory_order_acquire) == 1)
        return 1;
    chrEveBufferJoin(buffer);
    buffer->extra = 0;
    // PATCH wins when both archives hold the name. Size 0 counts as absent, so an empty PATCH file
    // falls through to GAME.
    std::int32_t archive = kChrEveArchivePatch;
    if (fsoGetFileSize(archive, name) == 0)
        archive = kChrEveArchiveGame;
    if (std::strlen(name) >= kChrEveNameSize || fsoGetFileSize(archive, name) == 0) {
        buffer->size.store(0, std::memory_order_release);
        return 0;
    }
    // The worker reads the name after this call has returned, while chrEveLoadSkill passes one
    // from its own stack and the builders reuse theirs, hence the copy. The length test above
    // leaves room for the terminator.
    std::memcpy(buffer->name, name, std::strlen(name) + 1);
    ChrEveLoadArgs args{buffer->name, &buffer->loaded, buffer->bytes, static_cast<std::uint32_t>(kChrEveBufferBytes),
                        &buffer->size, archive, buffer->commands,
                        g_generation.fetch_add(1, std::memory_order_acq_rel) + 1};
    g_completion.store(0, std::memory_order_release);
    // Cleared before the thread exists: done afterwards, it could overwrite the end mark of a fast
    // worker and leave chrEveBufferJoin waiting for ever.
    g_workerEnded.store(0, std::memory_order_release);
    buffer->thread = threadCreateStart("Load ChrEveData", loadThread, &args, sizeof args, 0);
    // Without a worker the load counts as finished with no data. The call still answers 1, and the
    // poller finds size 0 as it does for an unreadable file.
    if (buffer->thread == 0) {
        g_workerEnded.store(1, std::memory_order_release);
        diagPrint("Load ChrEveData : no thread for %s\n", name);
        buffer->size.store(0, std::memory_order_release);
        buffer->loaded.store(1, std::memory_order_release);
    }
    return 1;
}

std::int32_t chrEveLoadSkill(ChrEveLoadBuffer* buffer, int number, int selector)
{
    char name[kChrEveNameSize];
    if (!chrEveSkillFileName(name, sizeof name, number, selector))
        return 0;
    return chrEveLoad(buffer, name);
}

std::int32_t chrEveSeqRequest(ChrEveRequest* request, const char* name, CHR_BASE* data, std::int32_t flag)
{
    if (request == nullptr)
        return 0;
    request->done = 0;
    request->state = 0;
    // The reset marks the player as ended, so it stops reading the command array before a new
    // worker overwrites it.
    chrEveReset(chrEveGetPlayer());
    // The join precedes the clearing because a worker still running stores loaded 1 as it
    // finishes, which would make the new request look complete.
    chrEveBufferJoin(&g_buffer);
    g_buffer.loaded.store(0, std::memory_order_release);
    g_buffer.size.store(0, std::memory_order_release);
    std::memset(g_buffer.bytes, 0, sizeof g_buffer.bytes);
    if (name == nullptr || chrEveLoad(&g_buffer, name) == 0) {
        request->done = 1;
        return 0;
    }
    // Only the pointer is kept until the poll that starts the sequence, so the character has to
    // outlive the load.
    request->data = data;
    request->flag = flag;
    request->state = 1;
    return 1;
}

void chrEveSeqPoll(ChrEveRequest* request)
{
    if (request == nullptr)
        return;
    ChrEvePlayer* player = chrEveGetPlayer();
    if (request->state == 1) {
        if (chrEveBufferGetLoaded(&g_buffer) != 1)
            return;
        if (g_buffer.size.load(std::memory_order_acquire) == 0) {
            request->done = 1;
            request->state = 0;
            return;
        }
        // The request's flag is inverted here: flag 0 becomes mode 1, the mode in which
        // chrEveStart may show the skill name.
        chrEveStart(player, g_buffer.commands, chrEveBufferGetCommandCount(&g_buffer), request->data,
                    request->flag == 0 ? 1 : 0);
        chrEveSetSequenceId(player, g_pendingId);
        runSetBombFlag(1);
        request->state = 2;
    } else if (request->state == 2) {
        // A reset of the player, such as another request makes, also reads as the end here.
        if (chrEveGetState(player) == 1) {
            request->done = 1;
            request->state = 0;
            runSetBombFlag(0);
        }
    }
}

void chrEveSetPendingId(std::int32_t id) { g_pendingId = id; }
std::int32_t chrEveGetPendingId() { return g_pendingId; }

bool chrEveFileExists(std::int32_t archiveId, const char* name)
{
    return name != nullptr && fsoGetFileSize(archiveId, name) > 0;
}

// This only lets chrEveLoad start again; the old bytes, size and commands stay until the next load
// replaces them.
void chrEveBufferReset(ChrEveLoadBuffer* buffer)
{
    if (buffer != nullptr)
        buffer->loaded.store(0, std::memory_order_release);
}

std::int32_t chrEveBufferGetLoaded(ChrEveLoadBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    const std::int32_t loaded = buffer->loaded.load(std::memory_order_acquire);
    if (loaded == 1 && buffer->thread != 0) {
        // Past that store the worker only marks its end and returns.
        threadJoin(buffer->thread);
        buffer->thread = 0;
    }
    return loaded;
}

bool chrEveBufferHasData(const ChrEveLoadBuffer* buffer)
{
    return buffer != nullptr && buffer->size.load(std::memory_order_acquire) > 0;
}

const ChrEveCommand* chrEveBufferGetCommands(const ChrEveLoadBuffer* buffer)
{
    return buffer != nullptr ? buffer->commands : nullptr;
}

int chrEveBufferGetCommandCount(const ChrEveLoadBuffer* buffer)
{
    if (buffer == nullptr)
        return 0;
    const std::uint32_t size = buffer->size.load(std::memory_order_acquire);
    // Rounds up: 0 bytes give 0, 40 give 1 and 41 give 2. The missing bytes of a cut record were
    // zeroed before decoding.
    return static_cast<int>((size + kChrEveCommandSize - 1) / kChrEveCommandSize);
}

// ---- file names ----

const char* chrEveFloorFile(int floorId)
{
    // Dungeon kind 5 uses 6 in place of the boss index. Floor 3 with index 2 gives
    // "Dun/000302.dat".
    const int boss = runGetDungeonKind() == 5 ? 6 : runGetBossIndex();
    return buildName("%sDun/00%02d%02d.dat", floorId, boss);
}

const char* chrEveFloorDefaultFile() { return buildName("%sDun/001000.dat", 0, 0); }
const char* chrEveFile049001() { return buildName("%sDun/049001.dat", 0, 0); }
const char* chrEveFile049002() { return buildName("%sDun/049002.dat", 0, 0); }

const char* chrEveBossEntryFile(const CHR_BASE* chr)
{
    return buildName("%sBoss/%02d0000.dat", chr != nullptr ? chrGetVorlanthIndex(chr->GetChrId()) : 0, 0);
}

const char* chrEveBossAttackFile(const CHR_BASE* chr)
{
    if (chr == nullptr || chr->GetAttackSeq() == 0)
        return nullptr;
    // Index 3 with attack sequence 12 gives "Boss/03012.dat".
    return buildName("%sBoss/%02d%03d.dat", chrGetVorlanthIndexOf(chr), chr->GetAttackSeq());
}

const char* chrEveBossIntroFile(int bossIndex) { return buildName("%sBoss/%02d999.dat", bossIndex, 0); }
const char* chrEveBossFile990(int bossIndex) { return buildName("%sBoss/%02d990.dat", bossIndex, 0); }

bool chrEveSkillFileName(char* out, std::size_t outSize, int number, int selector)
{
    if (out == nullptr || outSize == 0)
        return false;
    out[0] = '\0';
    int character = selector;
    if (selector == 1) {
        const PC_CHR* player = chrGetPlayer();
        character = player != nullptr ? player->GetChrId() : 1;
    } else if (selector == 0) {
        const CAvatarOpt* guest = getOptAvatar(5);
        character = guest != nullptr ? guest->chrId : 1;
    }
    // Number 25 for character 4 gives "skill_pc04/04025.dat", or "skillskip/s01025.dat" with the
    // skip on. Number 92 keeps "skill_pc04/04092.dat" either way.
    character = clampInt(character, 1, 11);
    const int skip = progGetOption(6);
    const bool ownFolder = number >= 90 && number <= 94;
    int written = 0;
    if (skip == 1 && !ownFolder)
        written = std::snprintf(out, outSize, "%sskillskip/s%05d.dat", kFolder, number + 1000);
    else if (skip == 0 || ownFolder)
        written = std::snprintf(out, outSize, "%sskill_pc%02d/%05d.dat", kFolder, character,
                                number + character * 1000);
    else
        return false;
    if (written <= 0 || static_cast<std::size_t>(written) >= outSize) {
        out[0] = '\0';
        return false;
    }
    return true;
}

// The result lives in the shared name buffer, and a failed build leaves that buffer empty.
const char* chrEveSkillSeqFile(int skillId, int selector)
{
    const int number = skillGetRecord(skillId).s16(kSkillSeqOffset);
    return chrEveSkillFileName(g_name, sizeof g_name, number, selector) ? g_name : nullptr;
}
