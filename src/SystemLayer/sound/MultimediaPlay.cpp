// Playing: which handle a request gets, preparing it (paused and silent
// until the next update), parking a request in a busy handle, restarting and
// releasing handles.
#include "SystemLayer/sound/MultimediaInternal.h"

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/sound/MsaAtomEx.h"
#include "SystemLayer/sound/SoundHelpers.h"

#include <cstring>

// The movie file's part of a release (MultimediaMovie.cpp).
void mmReleaseMovie(mmHandle* handle);

namespace {

// Effect priorities at or above this are never taken over.
constexpr std::int32_t kPriorityCeiling = (1 << 27) - 1;

void copyPath(char* destination, const char* path)
{
    std::strncpy(destination, path != nullptr ? path : "", 255);
    destination[255] = '\0';
}

// Starts the handle's player on its cue-sheet request.
void startSheet(mmHandle* handle)
{
    MsaPlayer* player = handle->player;
    if (mmKindClass(handle->fileKind) == 0) {
        if (handle->sheet >= 0)
            MD_msaAtomExPlayer_SetCueIdByBank(player, handle->acb, handle->cueId, handle->sheet);
        else
            MD_msaAtomExPlayer_SetCueId(player, handle->acb, handle->cueId);
    } else {
        // A stand-alone stream file: the player starts with no cue and plays
        // nothing (the banks hold no such streams).
        MD_msaAtomExPlayer_SetCueIdByBank(player, nullptr, 0, 0);
    }
    MD_msaAtomExPlayer_Start(player);
}

// The fields every prepared request sets; the player starts paused and silent.
void prepare(mmHandle* handle, bool held, float current, float target, std::int32_t streamingTarget)
{
    handle->player->paused = true;
    handle->player->volume = 0.0f;
    handle->state = held ? kMmHeld : kMmStarted;
    handle->system = held;
    handle->current = current;
    handle->target = target;
    handle->inUse = true;
    handle->streamingTarget = streamingTarget;
}

// Prepares a cue-sheet request: a slot's sheet (sheet >= 0) or a record's.
bool playMemory(mmHandle* handle, std::int32_t sheet, AcbHandle* acb, void* data, std::int32_t kind, std::int32_t cue,
                bool held, float current, float target, std::int32_t streamingTarget)
{
    if (handle->inUse || handle->data != nullptr || data == nullptr)
        return false;
    const int kindClass = mmKindClass(kind);
    if (kindClass < 0) {
        diagPrint("mmHandlePlayMemory [Invalid Format] Error!\n");
        return false;
    }
    prepare(handle, held, current, target, streamingTarget);
    handle->source = 0;
    handle->pathMode = 2;
    handle->archive = -1;
    handle->data = data;
    handle->fileKind = kind;
    handle->acb = acb;
    handle->cueId = cue;
    handle->sheet = sheet;
    if (kindClass == 1)
        g_mm->second->lock(data);
    startSheet(handle);
    return true;
}

bool playSheet(mmHandle* handle, std::int32_t sheet, std::int32_t cue, bool held, float current, float target,
               std::int32_t streamingTarget)
{
    if (sheet < 0 || sheet >= kMmSheets)
        return false;
    AcbSlot& slot = g_mm->slots[sheet];
    return playMemory(handle, sheet, slot.acb, slot.data, slot.kind, cue, held, current, target, streamingTarget);
}

// Prepares a stream request: the cue named by the path's file name.
bool playStream(mmHandle* handle, std::int32_t archive, const char* path, std::int32_t pathMode, bool held,
                float current, float target, std::int32_t streamingTarget)
{
    if (handle->inUse || handle->data != nullptr || path == nullptr)
        return false;
    const std::size_t length = std::strlen(path) + 1;
    auto* copy = static_cast<char*>(mmAllocFirst(length, "mmHandleSoundPlayWork"));
    if (copy == nullptr)
        return false;
    std::memcpy(copy, path, length);
    prepare(handle, held, current, target, streamingTarget);
    handle->work = copy;
    handle->data = copy;
    handle->source = 1;
    handle->pathMode = pathMode;
    handle->archive = archive;
    handle->fileKind = mmFileKind(path);
    handle->acb = nullptr;
    handle->sheet = -1;
    MD_msaAtomExPlayer_SetFile(handle->player, fsoGetVolumeBinder(archive), copy);
    MD_msaAtomExPlayer_Start(handle->player);
    return true;
}

// BGM handle choice; busy handles taken over get the request parked.
mmHandle* bgmHandle(bool* park)
{
    *park = false;
    for (mmHandle& handle : g_mm->bgm) {
        if (!handle.system && handle.data == nullptr)
            return &handle;
    }
    for (bool fadingOut : {true, false}) {
        for (mmHandle& handle : g_mm->bgm) {
            if (handle.system || handle.data == nullptr)
                continue;
            if (fadingOut ? handle.state == kMmFadingOut : handle.jingle) {
                mmStopPlayer(&handle);
                *park = true;
                return &handle;
            }
        }
    }
    return nullptr;
}

// A request to park: by sheet number (path null) or by path.
MmParkedRequest parkedRequest(std::int32_t sheet, std::int32_t archive, const char* path, float current, float target,
                              bool held, std::int32_t streamingTarget)
{
    MmParkedRequest request;
    request.valid = true;
    request.byNumber = path == nullptr;
    request.sheet = sheet;
    request.archive = archive;
    if (path != nullptr)
        copyPath(request.path, path);
    request.current = current;
    request.target = target;
    request.held = held;
    request.streamingTarget = streamingTarget;
    return request;
}

void park(mmHandle* handle, const MmParkedRequest& request)
{
    if (g_mm->parking)
        handle->parked = request;
}

// A request for a handle that was busy waits in it; otherwise the handle's
// parked request is dropped and this one plays now, from its sheet or (given
// a path) from its archive.
mmHandle* parkOrPlay(mmHandle* handle, bool parked, const MmParkedRequest& request, const char* path)
{
    if (parked) {
        park(handle, request);
        return handle;
    }
    handle->parked = MmParkedRequest{};
    const bool played = path == nullptr ? playSheet(handle, request.sheet, 0, request.held, request.current,
                                                    request.target, request.streamingTarget)
                                        : playStream(handle, request.archive, path, 0, request.held, request.current,
                                                     request.target, request.streamingTarget);
    return played ? handle : nullptr;
}

// The effect handle for a request, or null (also when a handle already
// playing the same cue was restarted instead).
mmHandle* effectHandle(std::int32_t bank, std::int32_t cue, const AcbHandle* acb, std::int32_t priority, bool system)
{
    auto freeHandle = [&]() -> mmHandle* {
        for (mmHandle& handle : g_mm->effect) {
            if (!handle.inUse && handle.data == nullptr && !handle.system)
                return &handle;
        }
        return nullptr;
    };
    auto restartSame = [&]() -> bool {
        for (mmHandle& handle : g_mm->effect) {
            if (!handle.system && handle.inUse && handle.data != nullptr && handle.source == 0 && handle.bank == bank &&
                handle.cue == cue && (bank >= 0 || handle.acb == acb)) {
                mmHandleReplay(&handle);
                return true;
            }
        }
        return false;
    };
    auto takeLowest = [&]() -> mmHandle* {
        mmHandle* lowest = nullptr;
        std::int32_t lowestPriority = kPriorityCeiling;
        for (mmHandle& handle : g_mm->effect) {
            if (handle.inUse && !handle.system && handle.priority < lowestPriority) {
                lowestPriority = handle.priority;
                lowest = &handle;
            }
        }
        if (lowest == nullptr || lowestPriority >= priority)
            return nullptr;
        mmHandleRelease(lowest);
        return lowest;
    };
    if (system) {
        if (restartSame())
            return nullptr;
        if (mmHandle* handle = freeHandle())
            return handle;
    } else {
        if (mmHandle* handle = freeHandle())
            return handle;
        if (restartSame())
            return nullptr;
    }
    if (mmHandle* handle = takeLowest())
        return handle;
    diagPrint("mmGetEffectHandle( snd_no(%d) , cue_id(%d) , pri_no(%d) ) Can't Get FreeHandle\n", bank, cue, priority);
    return nullptr;
}

} // namespace

// ---- BGM -------------------------------------------------------------------------------

mmHandle* mmPlayBGM_Detailed(std::int32_t sheet, bool jingle, float current, float target, bool held,
                             std::int32_t streamingTarget)
{
    if (g_mm == nullptr)
        return nullptr;
    bool parked = false;
    mmHandle* handle = bgmHandle(&parked);
    if (handle == nullptr) {
        diagPrint("mmPlayBGM_Detailed( snd_no(%d) effect(%d) ) Can't Get FreeHandle\n", sheet, jingle ? 1 : 0);
        return nullptr;
    }
    MmParkedRequest request = parkedRequest(sheet, -1, nullptr, current, target, held, streamingTarget);
    request.jingle = jingle;
    if (!parked)
        handle->jingle = jingle;
    return parkOrPlay(handle, parked, request, nullptr);
}

mmHandle* mmPlayBGM_DetailedPath(std::int32_t archive, const char* path, bool jingle, float current, float target,
                                 bool held, std::int32_t streamingTarget)
{
    if (g_mm == nullptr || path == nullptr)
        return nullptr;
    bool parked = false;
    mmHandle* handle = bgmHandle(&parked);
    if (handle == nullptr) {
        diagPrint("mmPlayBGM_Detailed( id(%d) path(%s) ) Can't Get FreeHandle\n", archive, path);
        return nullptr;
    }
    MmParkedRequest request = parkedRequest(0, archive, path, current, target, held, streamingTarget);
    request.jingle = jingle;
    if (!parked)
        handle->jingle = jingle;
    return parkOrPlay(handle, parked, request, path);
}

mmHandle* mmPlayBGM(std::int32_t archive, const char* path, bool jingle, std::int32_t streamingTarget)
{
    return mmPlayBGM_DetailedPath(archive, path, jingle, 1.0f, 1.0f, false, streamingTarget);
}

mmHandle* mmPlayBGMNumber(std::int32_t sheet, bool jingle, std::int32_t streamingTarget)
{
    return mmPlayBGM_Detailed(sheet, jingle, 1.0f, 1.0f, false, streamingTarget);
}

// ---- voice -----------------------------------------------------------------------------

namespace {

// The voice handle for a request: slot -1 takes the first free one; a busy
// named slot is stopped and gets the request parked (parked set).
mmHandle* voiceHandle(std::int32_t slot, bool* parked)
{
    *parked = false;
    if (slot < 0) {
        for (mmHandle& handle : g_mm->voice) {
            if (!handle.system && handle.data == nullptr)
                return &handle;
        }
        return nullptr;
    }
    if (slot >= kMmVoiceHandles)
        return nullptr;
    mmHandle* handle = &g_mm->voice[slot];
    if (handle->data != nullptr) {
        mmStopPlayer(handle);
        *parked = true;
    }
    return handle;
}

} // namespace

mmHandle* mmPlayVOICE_Detailed(std::int32_t sheet, float current, float target, bool held, std::int32_t slot,
                               bool mainVoice, std::int32_t streamingTarget)
{
    if (g_mm == nullptr)
        return nullptr;
    bool parked = false;
    mmHandle* handle = voiceHandle(slot, &parked);
    if (handle == nullptr) {
        if (slot < 0)
            diagPrint("mmPlayVOICE_Detailed( snd_no(%d) ) Can't Get FreeHandle\n", sheet);
        return nullptr;
    }
    MmParkedRequest request = parkedRequest(sheet, -1, nullptr, current, target, held, streamingTarget);
    request.slot = slot;
    request.mainVoice = mainVoice;
    if (!parked)
        handle->mainVoice = mainVoice;
    return parkOrPlay(handle, parked, request, nullptr);
}

mmHandle* mmPlayVOICE_DetailedPath(std::int32_t archive, const char* path, float current, float target, bool held,
                                   std::int32_t slot, bool mainVoice, std::int32_t streamingTarget)
{
    if (g_mm == nullptr || path == nullptr)
        return nullptr;
    bool parked = false;
    mmHandle* handle = voiceHandle(slot, &parked);
    if (handle == nullptr) {
        if (slot < 0)
            diagPrint("mmPlayVOICE_Detailed( id(%d) path(%s) ) Can't Get FreeHandle\n", archive, path);
        return nullptr;
    }
    MmParkedRequest request = parkedRequest(0, archive, path, current, target, held, streamingTarget);
    request.slot = slot;
    request.mainVoice = mainVoice;
    if (!parked)
        handle->mainVoice = mainVoice;
    return parkOrPlay(handle, parked, request, path);
}

mmHandle* mmPlayVOICE(std::int32_t archive, const char* path, std::int32_t slot, bool mainVoice,
                      std::int32_t streamingTarget)
{
    return mmPlayVOICE_DetailedPath(archive, path, 1.0f, 1.0f, false, slot, mainVoice, streamingTarget);
}

mmHandle* mmPlayVOICEPath(std::int32_t archive, const char* path, float volume, std::int32_t slot)
{
    return mmPlayVOICE_DetailedPath(archive, path, volume, volume, false, slot, true, 0);
}

mmHandle* mmPlayVOICEPathFlagged(std::int32_t archive, const char* path, float volume, std::int32_t slot)
{
    return mmPlayVOICE_DetailedPath(archive, path, volume, volume, true, slot, true, 0);
}

mmHandle* mmPlayVOICENumber(std::int32_t sheet, std::int32_t slot, bool mainVoice, std::int32_t streamingTarget)
{
    return mmPlayVOICE_Detailed(sheet, 1.0f, 1.0f, false, slot, mainVoice, streamingTarget);
}

// ---- effects ---------------------------------------------------------------------------

mmHandle* mmPlaySEDetailed(std::int32_t bank, std::int32_t cue, std::int32_t priority, bool systemSelection,
                           float current, float target, std::int32_t repeat, bool held, std::int32_t streamingTarget)
{
    if (g_mm == nullptr)
        return nullptr;
    mmHandle* handle = effectHandle(bank, cue, nullptr, priority, systemSelection);
    if (handle == nullptr)
        return nullptr;
    handle->bank = bank;
    handle->cue = cue;
    handle->priority = priority;
    handle->repeat = repeat;
    return playSheet(handle, bank, cue, held, current, target, streamingTarget) ? handle : nullptr;
}

mmHandle* mmPlaySE(std::int32_t bank, std::int32_t cue, float volume)
{
    return mmPlaySEDetailed(bank, cue, 0, false, volume, volume, 0, false, 0);
}

mmHandle* mmPlaySEPriority(std::int32_t bank, std::int32_t cue, std::int32_t repeat, std::int32_t priority)
{
    return mmPlaySEDetailed(bank, cue, priority, false, 1.0f, 1.0f, repeat, false, 0);
}

void mmPlaySystemSE(std::int32_t bank, std::int32_t cue)
{
    const float volume = bank == 1 ? sndGetSeVolume() : 1.0f;
    mmPlaySEDetailed(bank, cue, 0, true, volume, volume, 0, false, 0);
}

mmHandle* mmPlaySEMemory(MmMemoryAcb* record, std::int32_t cue, std::int32_t repeat, std::int32_t priority)
{
    if (g_mm == nullptr || record == nullptr || !record->loaded)
        return nullptr;
    mmHandle* handle = effectHandle(-1, cue, record->acb, priority, false);
    if (handle == nullptr)
        return nullptr;
    handle->bank = -1;
    handle->cue = cue;
    handle->priority = priority;
    handle->repeat = repeat;
    return playMemory(handle, -1, record->acb, record->data, kMmFileAcb, cue, false, 1.0f, 1.0f, 0) ? handle : nullptr;
}

// ---- restart, parked requests, release -------------------------------------------------

void mmHandleReplay(mmHandle* handle)
{
    if (handle == nullptr || !handle->inUse || handle->data == nullptr || handle->kind == MmKind::Movie)
        return;
    mmStopPlayer(handle);
    if (handle->source == 1) {
        MD_msaAtomExPlayer_SetFile(handle->player, fsoGetVolumeBinder(handle->archive), static_cast<const char*>(handle->data));
        MD_msaAtomExPlayer_Start(handle->player);
    } else {
        startSheet(handle);
    }
}

void mmReplayParked(mmHandle* handle, const MmParkedRequest& parked)
{
    if (handle->kind == MmKind::Bgm) {
        if (parked.byNumber)
            mmPlayBGM_Detailed(parked.sheet, parked.jingle, parked.current, parked.target, parked.held,
                               parked.streamingTarget);
        else
            mmPlayBGM_DetailedPath(parked.archive, parked.path, parked.jingle, parked.current, parked.target,
                                   parked.held, parked.streamingTarget);
    } else if (handle->kind == MmKind::Voice) {
        if (parked.byNumber)
            mmPlayVOICE_Detailed(parked.sheet, parked.current, parked.target, parked.held, parked.slot,
                                 parked.mainVoice, parked.streamingTarget);
        else
            mmPlayVOICE_DetailedPath(parked.archive, parked.path, parked.current, parked.target, parked.held,
                                     parked.slot, parked.mainVoice, parked.streamingTarget);
    }
}

void mmHandleRelease(mmHandle* handle)
{
    if (handle == nullptr || !handle->inUse || g_mm == nullptr)
        return;
    if (handle->kind == MmKind::Movie) {
        mmReleaseMovie(handle);
    } else {
        if (mmPlayerState(handle) != kPlayerStopped)
            MD_msaAtomExPlayer_StopWithoutReleaseTime(handle->player);
        if (handle->source == 1)
            mmFreeFirst(handle->work);
        else if (mmKindClass(handle->fileKind) == 1 && handle->data != nullptr)
            g_mm->second->unlock(handle->data);
    }
    handle->work = nullptr;
    handle->data = nullptr;
    handle->archive = -1;
    handle->current = 0.0f;
    handle->target = 0.0f;
    handle->state = kMmFadingOut;
    handle->system = false;
    handle->inUse = false;
}
