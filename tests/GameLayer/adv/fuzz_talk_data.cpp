// Fuzzes the event's talk data: the input is a ".gbin" file as its load
// hands it over; the table is set up in place, every record it holds is
// looked up by its key and read out, texts included, and the first record
// is played through the talk player's steps (on the task tree alone: no
// scene, no characters, no talk window and no sound) until it ends.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "GameLayer/adv/AdvBin.h"
#include "SystemLayer/core/ByteOrder.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/core/memory/GameMemory.h"

namespace {

constexpr int kFrameLimit = 32;

// Plays the record with the key under a holder of the table; the frames it took (-1: it did not end).
int playRecord(std::vector<std::uint8_t> image, std::int32_t key)
{
    Task* holder = AdvBin(nullptr, kArchiveScript, "");
    AdvBinWork* work = advBinGetWork(holder);
    int frames = -1;
    if (work != nullptr && setupGbinEventTalk(work, image.data(), static_cast<std::int64_t>(image.size())) &&
        advBinStartRecord(work, 1, key, false) != nullptr) {
        for (int n = 1; n <= kFrameLimit; ++n) {
            TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
            if (TaskRoots::manager->getChildCount(holder) == 0) {
                frames = n;
                break;
            }
        }
    }
    if (holder != nullptr) {
        TaskRoots::manager->killTask(holder);
        TaskRoots::manager->execute(nullptr, kTaskPhaseExecute);
    }
    return frames;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = [] {
        GameMemory::init();
        TaskRoots::init();
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> file(data, data + size); // prepared in place
    AdvBinWork work{};
    if (!setupGbinEventTalk(&work, file.data(), static_cast<std::int64_t>(file.size())))
        return 0;
    std::size_t sum = 0;
    std::int32_t firstKey = -1;
    for (std::uint32_t i = 0; i < advBinRecordCount(&work); ++i) {
        const std::uint8_t* record = gbnGetRecord(work.table, i);
        if (record == nullptr)
            continue;
        AdvTalkRecord line{};
        const auto key = static_cast<std::int32_t>(bytes::load_le32(record));
        if (!advBinFindRecord(&work, key, &line))
            continue;
        if (i == 0)
            firstKey = key;
        sum += line.speakerName != nullptr ? std::strlen(line.speakerName) : 0;
        sum += line.text != nullptr ? std::strlen(line.text) : 0;
    }
    const int frames = playRecord(std::vector<std::uint8_t>(data, data + size), firstKey);
    // Without a scene nothing waits: a record (or none) ends within a few frames.
    if (frames < 0)
        __builtin_trap();
    return sum == static_cast<std::size_t>(-1) ? 1 : 0;
}
