// KV data files (.KVD) and the animation player that plays their records on
// joint objects.
//
// File (little-endian; offsets from the start of the data):
//     0  "KVD"
//    64  authoring width (float)          68  authoring height (float)
//   352  number of object records
//   356  section table, 10 entries of {present flag u32, offset u32}:
//        0 object records (316 bytes, count at 352)
//        1 keys (76 bytes; no count: as many as fit before the data's end)
//        2 resource entries (848 bytes, count at 440)
//   440  number of resource entries
// Object record: 4 type (0 plain, 2 3D camera, 3 2D camera)  8 name[64]
//   72 flags  112 first key of each of 32 tracks (-1 none; 8 commands,
//   0-5 values)  240 run order  256 layer index 0-3
// Key: 4 time (frames, signed)  12 command record offset  20 next key
//   24 previous key  28 three floats  44 flags (bit 0 curve, bit 1 step)
// Resource entry: 0 short name[68]  68 file name[512]  580 keep extension
//   584 kind (1 MGP2 model, 5 TI layout)  592 bound data
// Command record: 0 command number  8 command data, 32-bit words
//
// A file is checked whole when it is made into a runtime file: every count,
// offset, record, key number, chain link, command record and resource name
// must lie inside the data, else the file is refused. The bound data of the
// resource entries is a 32-bit field: the objects bound to it are kept in a
// table beside the copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SystemLayer/highend/mgs/JointSystem.h"

constexpr std::size_t kKvdRecordSize = 316;
constexpr std::size_t kKvdKeySize = 76;
constexpr std::size_t kKvdResourceSize = 848;
constexpr std::size_t kKvdHeaderSize = 444;
constexpr int kKvdTracks = 32;
constexpr int kKvdCommandTrack = 8;
constexpr int kKvdValueTracks = 6;
constexpr int kKvCommandCount = 64;
constexpr int kKvGlobalFlags = 64;
constexpr int kKvLocalFlags = 16;

// Record flags.
enum : std::uint32_t {
    kKvdStartAutomatically = 1u << 0,
    kKvdEndWithTimeline = 1u << 3,
    kKvdMode1 = 1u << 4,
    kKvdMode3 = 1u << 5,
    kKvdLayerIndex1 = 1u << 6,
    kKvdMode4 = 1u << 7,
    kKvdDetach = 1u << 10,
    kKvdAxisX = 1u << 11,
    kKvdAxisY = 1u << 12,
    kKvdAxisZ = 1u << 13,
};

enum : std::int32_t {
    kKvdRecordPlain = 0,
    kKvdRecord3DCamera = 2,
    kKvdRecord2DCamera = 3,
};

enum : std::int32_t {
    kKvdResourceMgp2 = 1,
    kKvdResourceLayout = 5,
};

// Command handler results.
enum : int {
    kKvNext = 1,
    kKvStopCommands = 2,
    kKvEndInstance = 4,
    kKvJumped = 8,
};

struct KvFile;
struct KvInstance;
// (instance, command record, its data words, object number) -> result bits.
using KvCommandHandler = int (*)(KvInstance* instance, const std::uint8_t* command, const std::uint8_t* data,
                                 int object);

// "KVP_SYSTEM_DATA".
struct KvSystemData {
    std::uint32_t words[6];
    KvCommandHandler handlers[kKvCommandCount];
};

// The runtime header kept in front of the copy of the data.
struct KvFile {
    float viewMatrix[16]; // set by a 2D camera of the file
    KvSystemData* commands;
    std::uint8_t* data; // the copy
    std::uint32_t size;
    float scale[2]; // 1920 / width, 1080 / height
    float authoring[2];
    std::int32_t globalFlags[kKvGlobalFlags];
    std::uint32_t recordCount;
    std::uint32_t recordOffset;
    std::uint32_t keyCount;
    std::uint32_t keyOffset;
    std::uint32_t resourceCount;
    std::uint32_t resourceOffset;
    void** bound; // one object per resource entry, null when unbound
    std::intptr_t group;
};

// The player's record in its kind slot.
struct KvInstance {
    std::int32_t state; // 1 running
    std::int32_t object;
    KvFile* file;
    std::int32_t record;
    float time;
    std::int32_t cursors[kKvdTracks];
    std::int32_t localFlags[kKvLocalFlags];
    std::int32_t jumpMarker;
};

// ---- the file ---------------------------------------------------------------------------

bool kvdIsFile(const std::uint8_t* data, std::size_t size);
// Checks the data and makes the runtime file: header, copy, bound table in
// one block labelled `label`; resource names normalised. Null for a refused
// file or when memory runs out.
KvFile* kvFileCreate(const std::uint8_t* data, std::size_t size, const char* label);
void kvFileRelease(KvFile* file);
// Ties the file to the command table and the group argument of its upload.
void kvFilePrepare(KvFile* file, std::intptr_t group);

const std::uint8_t* kvFileRecord(const KvFile* file, int record); // null out of range
const std::uint8_t* kvFileKey(const KvFile* file, int key);
const std::uint8_t* kvFileResource(const KvFile* file, int resource);
std::int32_t kvRecordType(const std::uint8_t* record);
const char* kvRecordName(const std::uint8_t* record);
std::uint32_t kvRecordFlags(const std::uint8_t* record);
std::int32_t kvRecordFirstKey(const std::uint8_t* record, int track);
// -1 when no record has that name.
int kvFileFindRecord(const KvFile* file, const char* name);
bool kvFileBindResource(KvFile* file, int resource, void* object);
void* kvFileBoundResource(const KvFile* file, int resource);
std::int32_t kvFileResourceKind(const KvFile* file, int resource);
const char* kvFileResourceShortName(const KvFile* file, int resource);
const char* kvFileResourceFileName(const KvFile* file, int resource);

// Number of 32-bit data words command `number` reads (its fields in order);
// 0 for numbers without a handler.
int kvCommandWordCount(int number);

// ---- command table ---------------------------------------------------------------------

KvSystemData* kvSystemDataCreate();
void kvSystemDataRelease();
KvSystemData* kvSystemData();
void kvCommandRegister(KvSystemData* table, int number, KvCommandHandler handler);

// ---- starting records ------------------------------------------------------------------

// Starts the records named `name` (all with the start flag when null) as
// objects of the owner on the control; option bit 0 refuses (-1) when the
// owner has objects in use. Returns how many were started.
int kvStartData(std::uint32_t options, KvFile* file, JsOwner owner, const char* name, KvControl* control,
                const float* position, int source);
// The player in joint 1 slot 1, the record's flags, layer and camera: 1, or -1
// when a slot is missing.
int kvSetupFromRecord(int object, KvFile* file, int record);

// The instance of an object's player, null when it has none.
KvInstance* kvGetInstance(int object);
void kvSetAnimFlag(int object, int n, std::int32_t value);
std::int32_t kvGetAnimFlag(int object, int n);
void kvSetControlAnimFlag(KvControl* control, int n, std::int32_t value);
void kvSetVoiceCuesEnabled(bool flag);

// One update of an instance with step d (the player's modifier calls it):
// 0 the instance ended, 1 it goes on.
int kvPlayerUpdate(KvInstance* instance, Joint* joint, float step);
// Interpolation of a value track between keys a and b at time t.
void kvInterpolate(const KvFile* file, int a, int b, float t, float out[3]);
