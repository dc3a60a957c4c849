// The upload rows of the KV library:
//   4 KV data  a runtime file (header, copy, bound table); links bind
//              resource entries of the file
//   2 MGP2     a handle on a private copy; links bind part textures
//   7 MA       a checked copy named "NoName"; links bind texture entries
#include <cstring>

#include "SystemLayer/core/Diagnostics.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/highend/loader/Upload.h"
#include "SystemLayer/highend/mgs/KvData.h"
#include "SystemLayer/highend/mgs/KvSystem.h"
#include "SystemLayer/highend/mgs/Mgp2.h"
#include "SystemLayer/highend/mgs/lib/MA_Lib/Ma.h"

namespace {

// Returning null refuses the data. Otherwise the result becomes the record's object, which
// kvDataBind and kvDataRelease cast back to KvFile.
void* kvDataCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t* fileEntry,
                   Cl3UploadHandle* handle)
{
    if (!kvdIsFile(data, size))
        return nullptr;
    char name[kUploadNameSize];
    uploadFileNameWithUpperExtension(uploadEntryName(fileEntry), name, sizeof name);
    uploadNameCurrentRecord(handle, name);
    // Passes the name held in the record, not the local buffer, which ends with this call.
    KvFile* file = kvFileCreate(data, size, handle->records[handle->current].name);
    if (!file)
        diagPrint("upload: KV data %s refused\n", handle->records[handle->current].name);
    return file;
}

void kvDataBind(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t group, std::uint32_t index)
{
    auto* file = static_cast<KvFile*>(record->object);
    // The file is prepared for its group before the loop binds resources into it.
    kvFilePrepare(file, group);
    std::uint32_t links = uploadGetLinkCount(handle, index);
    for (std::uint32_t n = 0; n < links; ++n) {
        std::int32_t slot = 0;
        UploadRecord* target = nullptr;
        // The order of the tests matters: target is still null when uploadGetLink fails, so it may
        // be read only after success. A bad link is reported and the remaining ones are still
        // bound.
        if (!uploadGetLink(handle, index, n, &slot, nullptr, &target) || !kvFileBindResource(file, slot, target->object))
            diagPrint("upload: link %u of KV data %s names no resource entry or file; skipped\n", n, record->name);
    }
}

void kvDataRelease(UploadRecord* record) { kvFileRelease(static_cast<KvFile*>(record->object)); }

void* mgp2Create(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t*, Cl3UploadHandle*)
{
    // The size test comes first so that the compare does not read past data shorter than four
    // bytes.
    if (size < 4 || std::memcmp(data, "MGP2", 4) != 0)
        return nullptr;
    // The copy is the one changed: the container's data is the caller's.
    return mgp2Open(1, const_cast<std::uint8_t*>(data), size);
}

void mgp2Bind(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t, std::uint32_t index)
{
    auto* model = static_cast<Mgp2Handle*>(record->object);
    std::uint32_t links = uploadGetLinkCount(handle, index);
    for (std::uint32_t n = 0; n < links; ++n) {
        std::int32_t slot = 0;
        UploadRecord* target = nullptr;
        // The type is checked before the cast to GptTexture, as a link can lead to a record of
        // another type. Negative slots are turned away before the unsigned cast, where -1 would
        // become 4294967295.
        if (!uploadGetLink(handle, index, n, &slot, nullptr, &target) || target->type != kUploadTypeTexture ||
            slot < 0 || !mgp2SetPartTexture(model, static_cast<std::uint32_t>(slot), static_cast<GptTexture*>(target->object)))
            diagPrint("upload: link %u of an MGP2 model names no part or no texture; skipped\n", n);
    }
}

void mgp2Release(UploadRecord* record) { mgp2Close(static_cast<Mgp2Handle*>(record->object)); }

void* maCreate(const std::uint8_t* data, std::uint32_t size, std::intptr_t, const std::uint8_t*, Cl3UploadHandle* handle)
{
    // Only the two leading letters are tested here; maFileOpen gets the size as well and its
    // result is handed on, null included.
    if (size < 2 || data[0] != 'M' || data[1] != 'A')
        return nullptr;
    // Every MA record gets this same name, so the name cannot tell two of them apart.
    uploadNameCurrentRecord(handle, "NoName");
    return maFileOpen(data, size, handle->records[handle->current].name);
}

void maBind(Cl3UploadHandle* handle, UploadRecord* record, std::intptr_t, std::uint32_t index)
{
    auto* file = static_cast<MaFile*>(record->object);
    std::uint32_t links = uploadGetLinkCount(handle, index);
    for (std::uint32_t n = 0; n < links; ++n) {
        std::int32_t slot = 0;
        UploadRecord* target = nullptr;
        // As for MGP2, success, type and sign are tested in that order before the casts. One
        // refused link does not stop the others.
        if (!uploadGetLink(handle, index, n, &slot, nullptr, &target) || target->type != kUploadTypeTexture ||
            slot < 0 || !maFileSetTexture(file, static_cast<std::uint32_t>(slot), static_cast<GptTexture*>(target->object)))
            diagPrint("upload: link %u of an MA file names no texture entry or no texture; skipped\n", n);
    }
}

void maRelease(UploadRecord* record) { maFileClose(static_cast<MaFile*>(record->object)); }

} // namespace

// Each row must join functions of one kind: the object passes between them as an untyped pointer,
// so a mixed row would compile and then cast to the wrong type.
void kvInstallUploadRows()
{
    uploadInstallTypeRow(kUploadTypeKvData, kvDataCreate, kvDataBind, kvDataRelease);
    uploadInstallTypeRow(kUploadTypeMgp2, mgp2Create, mgp2Bind, mgp2Release);
    uploadInstallTypeRow(kUploadTypeMa, maCreate, maBind, maRelease);
}
