// The request-event state, its file's load, the runner and the block skip.
// The 54 opcodes are in RequestEventOpcodes.cpp.
#include "GameLayer/dungeon/RequestEvent.h"

#include <cstdio>

#include "GameLayer/adv/AdvBacklog.h"
#include "GameLayer/adv/AdvPart.h"
#include "GameLayer/dungeon/RequestEventOpcodes.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

constexpr std::int32_t kLoadPriority = 1;
constexpr std::size_t kPathSize = 64;

ReqEveState g_state{};
ReqEveRequest g_request{};

// The file name of each kind; null: refused.
constexpr const char* kFileNames[] = {
    "/EVENT/REQUEST/T%03d.evt",  "/EVENT/REQUEST/D%03d.evt",  nullptr,
    "/EVENT/REQUEST/D%03d.evt",  "/EVENT/REQUEST/E%03d.evt",  "/EVENT/REQUEST/S%03d.evt",
    "/EVENT/REQUEST/PR%03d.evt", "/EVENT/REQUEST/TR%03d.evt", "/EVENT/REQUEST/BT%03d.evt",
    "/EVENT/REQUEST/GO%03d.evt", "/EVENT/REQUEST/ED%03d.evt",
};
constexpr int kKindCount = sizeof kFileNames / sizeof kFileNames[0];

void clearScript()
{
    GameMemory::freeResource(g_state.block);
    g_state.kind = 0;
    g_state.id = 0;
    g_state.block = nullptr;
    g_state.cursor = nullptr;
    g_state.size = 0;
    g_state.waitingForScene = 0;
}

std::uint32_t offsetOf(const std::uint8_t* cursor) { return static_cast<std::uint32_t>(cursor - g_state.block); }

// The record at offset: false (reported) when its header or payload passes
// the end of the block (a file without an end record ends this way) or its
// opcode is not one of the 54.
bool recordAt(std::uint32_t offset, ReqEveRecord* out)
{
    const std::uint32_t size = g_state.size;
    if (g_state.block == nullptr)
        return false; // a cursor lives only inside a block
    if (offset > size || ReqEveRecord::kHeaderSize > size - offset) {
        diagPrint("reqEve: kind %u id %03u ends without an end record\n", g_state.kind, g_state.id);
        return false;
    }
    const std::uint8_t* record = g_state.block + offset;
    out->opcode = bytes::load_le16(record);
    out->length = bytes::load_le32(record + 4);
    out->payload = record + ReqEveRecord::kHeaderSize;
    if (out->length > size - offset - ReqEveRecord::kHeaderSize) {
        diagPrint("reqEve: kind %u id %03u: the record at offset %u passes the end of the file\n", g_state.kind,
                  g_state.id, offset);
        return false;
    }
    if (out->opcode >= kReqEveOpcodeCount) {
        diagPrint("reqEve: kind %u id %03u: opcode %u at offset %u is not a request-event opcode\n", g_state.kind,
                  g_state.id, out->opcode, offset);
        return false;
    }
    return true;
}

// Moves the cursor to the record after its own (whose length was checked
// when it was read, so the next offset lies within the block); false when
// that record cannot be read.
bool nextRecord(ReqEveRecord* out)
{
    const std::uint32_t next = offsetOf(g_state.cursor) + ReqEveRecord::kHeaderSize + bytes::load_le32(g_state.cursor + 4);
    if (!recordAt(next, out))
        return false;
    g_state.cursor = g_state.block + next;
    return true;
}

} // namespace

// ---- the calls -------------------------------------------------------------------------------------

bool reqEveStart(int kind, int id)
{
    g_request.kind = static_cast<std::uint16_t>(kind);
    g_request.id = static_cast<std::uint16_t>(id);
    return reqEveRequestLoad(kind, id);
}

bool reqEveRequestLoad(int kind, int id)
{
    if (g_state.block != nullptr)
        return false;
    g_state.kind = static_cast<std::uint8_t>(kind);
    g_state.id = static_cast<std::uint16_t>(id);
    if (kind < 0 || kind >= kKindCount)
        return false;
    return reqEveLoad();
}

bool reqEveLoad()
{
    if (g_state.kind >= kKindCount || kFileNames[g_state.kind] == nullptr)
        return false;
    char path[kPathSize];
    std::snprintf(path, sizeof path, kFileNames[g_state.kind], g_state.id);
    const std::uint64_t size = fsoGetFileSize(kReqEveArchive, path);
    if (size == 0 || size > 0xFFFFFFFFu)
        return false;
    auto* block = static_cast<std::uint8_t*>(GameMemory::allocResource(static_cast<std::size_t>(size), "event"));
    if (block == nullptr)
        return false;
    const std::int32_t loadedBefore = g_state.loaded;
    g_state.block = block;
    g_state.size = static_cast<std::uint32_t>(size);
    g_state.cursor = nullptr;
    g_state.loaded = 0;
    FsoLoadParams params;
    params.endCallback = reqEveLoadDone;
    if (fsoCreateLoadRequest(kReqEveArchive, path, block, &params, kLoadPriority) == nullptr) {
        // Refused: nothing is loaded, so that later starts are not refused in turn.
        diagPrint("reqEve: the read of %s was refused\n", path);
        clearScript();
        g_state.loaded = loadedBefore;
        return false;
    }
    return true;
}

int reqEveLoadDone(void* buffer, FsoLoadRequest*)
{
    if (buffer == nullptr) {
        // A failed or aborted read: the script counts as loaded, and ended.
        diagPrint("reqEve: kind %u id %03u could not be read\n", g_state.kind, g_state.id);
        clearScript();
    } else {
        g_state.cursor = g_state.block;
    }
    g_state.loaded = 1;
    return 1;
}

bool reqEveUpdate() { return reqEveRun(); }

bool reqEveRun()
{
    if (g_state.waitingForScene != 0) {
        if (advIsActive())
            return true;
        g_state.waitingForScene = 0;
        advClearBacklog();
        ReqEveRecord next{};
        if (!nextRecord(&next)) {
            reqEveClose();
            return true;
        }
    }
    // A block whose read is still under way. Without a block nothing runs:
    // also before the first script was ever started.
    if (g_state.block != nullptr && g_state.loaded == 0)
        return true;
    if (g_state.cursor == nullptr) {
        reqEveClose();
        return false;
    }
    ReqEveRecord record{};
    if (!recordAt(offsetOf(g_state.cursor), &record)) {
        reqEveClose();
        return true;
    }
    for (;;) {
        if (!reqEveHasOperands(record)) {
            diagPrint("reqEve: kind %u id %03u: opcode %u at offset %u has too few operands\n", g_state.kind,
                      g_state.id, record.opcode, offsetOf(g_state.cursor));
            reqEveClose();
            return true;
        }
        const int result = reqEveRunOpcode(record);
        if (g_state.cursor == nullptr)
            return true;
        if (result != 1)
            return true;
        if (!nextRecord(&record)) {
            reqEveClose();
            return true;
        }
    }
}

void reqEveSetFlag(std::uint8_t mark) { g_state.mark = mark; }

void reqEveSkipBlock()
{
    int depth = 0;
    ReqEveRecord record{};
    while (g_state.cursor != nullptr) {
        if (!nextRecord(&record)) {
            reqEveClose();
            return;
        }
        if (record.opcode >= 1 && record.opcode <= 20) {
            ++depth;
        } else if (record.opcode == kReqEveElse) {
            if (depth == 0)
                return;
        } else if (record.opcode == kReqEveEndIf) {
            if (depth == 0)
                return;
            --depth;
        } else if (record.opcode == kReqEveEnd) {
            reqEveClose();
            return;
        }
    }
}

int reqEveClose()
{
    clearScript();
    return 0;
}

const ReqEveState& reqEveGetState() { return g_state; }
const ReqEveRequest& reqEveGetRequest() { return g_request; }

// ---- for the opcodes --------------------------------------------------------------------------------

ReqEveState& reqEveMutableState() { return g_state; }
