// The event's talk data: most lines of an event are records of a table that
// the script names by key. "AdvBin", a task under the scene's task, loads
// the table of event n ("/EVENT/SCRIPT/DATA/%04u.gbin", SCRIPT archive) and
// holds it; a script can also hand it a table of its own (opcode 3020).
//
// File: a GBN record table (SystemLayer/highend/loader/Gbn.h) in
// little-endian order whose records start at offset 0, 36 bytes apart:
//    0 key             the number opcode 3020 sub-command 200 plays
//    4 charaKey        the speaking character
//    8 poseCode        > 0: group = code / 1000000, body = code % 1000000 / 100, face = code % 100
//   12 frontFlag       < 0: keep the draw order, else the speaker to the front
//   16 expressionCode  > 0: face animation code % 1000000 % 100
//   20 speakerName     string field (-1 none); empty or none removes the name plate
//   24 faceNo          0 removes the face picture, > 0 shows it, < 0 keeps it
//   28 voiceNo         > 0: the voice line
//   32 text            string field: the line with '#' markup
// The string fields are 32-bit pool offsets, resolved through the table. A
// table in the other byte order, without its footer, with records elsewhere
// or of another size, or whose records do not all lie inside it, is refused.
#pragma once

#include <cstdint>

#include "GameLayer/adv/AdvResourceFile.h"
#include "SystemLayer/highend/loader/Gbn.h"

struct Stcm2Vm;
struct Task;

inline constexpr std::uint32_t kAdvTalkRecordSize = 36;

// A record read out of the table; the texts point into it (null for none).
struct AdvTalkRecord {
    std::int32_t key;
    std::int32_t charaKey;
    std::int32_t poseCode;
    std::int32_t frontFlag;
    std::int32_t expressionCode;
    const char* speakerName;
    std::int32_t faceNo;
    std::int32_t voiceNo;
    const char* text;
};

enum AdvBinStatus : std::int32_t {
    kAdvBinNone = 0,
    kAdvBinLoading = 1,
    kAdvBinReady = 2,
};

struct AdvBinWork {
    Task* task;
    AdvResourceLoad load;  // the file's load and the block it was copied into
    GbnTable table;        // no records while none is set up
    std::int32_t status;   // AdvBinStatus
};

// Creates "AdvBin" (priority 0) under the parent (the work root when none);
// with a path, starts its load (priority 2) and reports loading. Without the
// file the status stays 0 and the scene runs without talk data.
Task* AdvBin(Task* parent, std::int32_t archiveId, const char* path);
std::int32_t advBinStatus(const Task* task);
AdvBinWork* advBinGetWork(const Task* task);
// The running scene's talk data, null without a scene or its task.
AdvBinWork* advBinSceneWork();

// Prepares the table in place and takes its records; false (logged, the
// table left empty) for no data, a size of 0 or less, no "GBN" footer, the
// big-endian order, or records not at offset 0, 36 bytes apart, all inside.
bool setupGbinEventTalk(AdvBinWork* work, std::uint8_t* data, std::int64_t size);
// Forgets the table: its records, the load under way and the loaded block.
void advBinDropTable(AdvBinWork* work);
// The first record with the key; false when none has it.
bool advBinFindRecord(const AdvBinWork* work, std::int32_t key, AdvTalkRecord* out);
std::uint32_t advBinRecordCount(const AdvBinWork* work);

// ---- the talk player ----------------------------------------------------------------------------

// A played record, its texts copied (at whole characters) so that a table
// dropped while it plays takes nothing from it.
struct AdvBinProcRecord {
    std::int32_t charaKey;
    std::int32_t poseCode;
    std::int32_t frontFlag;
    std::int32_t expressionCode;
    std::int32_t faceNo;
    std::int32_t voiceNo;
    char speakerName[128];
    char text[512];
};

inline constexpr std::uint32_t kAdvBinProcNoPlay = 0x1;

struct AdvBinProcWork {
    std::int8_t running; // 1 while running
    std::int8_t step;    // 0-8
    std::int32_t counter;
    std::int8_t hasRecord; // 0: no record with the key (ends in its first frame)
    AdvBinProcRecord record;
    std::uint32_t flags; // kAdvBinProcNoPlay
};

// Creates "AdvBinProc" (priority 0) under the parent.
Task* AdvBinProc(Task* parent);
// Starts playing the first record with the key under the holder's task; a
// must be 1 (else null). Each frame the player takes the record through its
// steps: the speaker's pose change, its expression, bringing it to the front
// (unless frontFlag < 0), its voice, then the line in the talk window, which
// it waits to be closed by the player's advance.
AdvBinProcWork* advBinStartRecord(AdvBinWork* work, std::int32_t a, std::int32_t key, bool noPlay);

// Opcode 3020: 0 sub-command, 1 a, 2 key or data block, 3 replace flag.
// 100 takes a table from the script's data block when a = 1 (a replace flag
// above 0 drops the present one first; a present table otherwise stays);
// done at once. 200 plays the record with the key: again while any player
// runs. Others: done.
int advOpTalkData(Stcm2Vm* vm);
