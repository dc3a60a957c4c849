// Walks every section, file and link of an arbitrary container.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SystemLayer/highend/loader/Cl3.h"

// Feeds one input to the container parser and reads back what it accepts, so that a wrong bound
// shows up as a bad read. The section, byte order and kind queries run on every input, while the
// file loop runs only once cl3GetFiles succeeds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A private copy, so reads past the input are caught exactly.
    std::vector<std::uint8_t> container(data, data + size);
    const std::uint8_t* c = container.data();
    std::uint32_t count = 0, length = 0;
    cl3FindSection(c, size, "FILE_LINK", &count, &length);
    cl3IsNotLittleEndian(c, size);
    cl3GetContainerKind(c, size);
    Cl3Files files;
    if (!cl3GetFiles(c, size, &files))
        return 0;
    std::uint32_t limit = files.count < 64 ? files.count : 64;
    volatile std::uint8_t sink = 0;
    // Runs one index past the limit: with 3 files, i also takes the value 3, so the accessors are
    // asked for a file that does not exist.
    for (std::uint32_t i = 0; i < limit + 1; ++i) {
        std::string_view name = cl3GetFileName(files, i);
        if (!name.empty())
            sink = sink + static_cast<std::uint8_t>(name.back());
        const std::uint8_t* file = cl3GetFileData(files, i);
        std::uint32_t fileSize = cl3GetFileSize(files, i);
        // With a size of 0, fileSize - 1 would wrap to 4294967295, so the last byte is read only
        // when there is one.
        if (file && fileSize > 0)
            sink = sink + file[fileSize - 1];
        for (std::int32_t n = 0; n < 8; ++n) {
            const std::uint8_t* link = cl3GetLink(c, size, i, n);
            if (!link)
                break;
            sink = sink + static_cast<std::uint8_t>(cl3GetLinkTarget(link) + cl3GetLinkSlot(link));
        }
        // A contained container is read the same way.
        Cl3Files nested;
        if (file && cl3GetFiles(file, fileSize, &nested) && nested.count > 0)
            sink = sink + static_cast<std::uint8_t>(cl3GetFileName(nested, 0).size());
    }
    return 0;
}
