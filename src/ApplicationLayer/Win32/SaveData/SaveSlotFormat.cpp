/*
 * Converts the slot block between memory and its fixed byte layout, and builds and checks the
 * header that ties a block to its data file. Building encodes the block into the header first and
 * then takes the digests; checking recomputes them from the stored bytes and decodes the block
 * only when both match. The two directions share the offsets and the slot key, so a change to
 * either must keep building, checking and existing files in agreement. The key is process-wide and
 * has no lock, so it must be set before other threads use it.
 */
#include "ApplicationLayer/Win32/SaveData/SaveSlotFormat.h"

#include <nettle/md5.h>

#include <cstring>

#include "SystemLayer/core/ByteOrder.h"

namespace {

// Appended to the slot block while its digest is computed, never stored.
// Set once at start-up (saveSlotLoadKeySetting) before any worker runs.
std::uint8_t g_slotKey[kSaveSlotKeySize] = {'V', 'o', 'r', 'l', 'S', 'l', 'o', 't'};

// Covers the 4 reserved bytes and the first 36 bytes of the label, 4 + 36 = 40.
constexpr std::size_t kVersion0DigestLength = 40;

// One object computes one digest: the constructor starts it, add may be called repeatedly, and the
// pieces hash as if they were one run of bytes. An empty piece is skipped, which lets a null
// pointer with size 0 through.
struct Md5 {
    md5_ctx context;
    Md5() { md5_init(&context); }
    void add(const void* data, std::size_t size)
    {
        if (size != 0)
            md5_update(&context, size, static_cast<const std::uint8_t*>(data));
    }
    void finish(std::uint8_t out[MD5_DIGEST_SIZE]) { md5_digest(&context, MD5_DIGEST_SIZE, out); }
};

void headerDigest(const std::uint8_t* encodedBlock, std::uint8_t out[MD5_DIGEST_SIZE])
{
    Md5 md5;
    md5.add(encodedBlock, kSaveSlotBlockSize);
    md5.add(g_slotKey, sizeof g_slotKey);
    md5.finish(out);
}

void dataDigest(const void* data, std::size_t size, std::uint8_t out[MD5_DIGEST_SIZE])
{
    Md5 md5;
    md5.add(data, size);
    md5.finish(out);
}

// The version field as a number, or -1 when it is not four decimal digits.
int parseVersion(const std::uint8_t* field)
{
    // "0001" gives 1 and "0000" gives 0. A character that is not a digit gives -1, which no case
    // in saveSlotVerify accepts.
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        if (field[i] < '0' || field[i] > '9')
            return -1;
        value = value * 10 + (field[i] - '0');
    }
    return value;
}

} // namespace

// The header offsets rest on this size: the digests lie at 8 and 24, 8 + 16 = 24, and 24 + 16 = 40
// is where the block starts.
static_assert(MD5_DIGEST_SIZE == 16);

void saveSlotSetKey(const std::uint8_t key[kSaveSlotKeySize])
{
    std::memcpy(g_slotKey, key, kSaveSlotKeySize);
}

void saveSlotGetKey(std::uint8_t key[kSaveSlotKeySize])
{
    std::memcpy(key, g_slotKey, kSaveSlotKeySize);
}

// Writes the numbers as little-endian at fixed offsets, so the file does not depend on the host's
// byte order. The text arrays are copied whole, including what follows their terminators, and
// those bytes therefore count in the header digest.
void saveSlotBlockEncode(const SaveSlotBlock& block, std::uint8_t out[kSaveSlotBlockSize])
{
    std::memset(out, 0, kSaveSlotBlockSize);
    bytes::store_le32(out + 0, block.reserved0);
    std::memcpy(out + 4, block.label, sizeof block.label);
    std::memcpy(out + 68, block.title, sizeof block.title);
    std::memcpy(out + 196, block.detail, sizeof block.detail);
    std::memcpy(out + 708, block.subTitle, sizeof block.subTitle);
    std::memcpy(out + 772, block.reserved1, sizeof block.reserved1);
    bytes::store_le16(out + 780, block.year);
    bytes::store_le16(out + 782, block.month);
    bytes::store_le16(out + 784, block.day);
    bytes::store_le16(out + 786, block.hour);
    bytes::store_le16(out + 788, block.minute);
    bytes::store_le16(out + 790, block.second);
    bytes::store_le32(out + 792, block.microseconds);
    std::memcpy(out + 796, block.reserved2, sizeof block.reserved2);
}

void saveSlotBlockDecode(const std::uint8_t in[kSaveSlotBlockSize], SaveSlotBlock& block)
{
    block.reserved0 = bytes::load_le32(in + 0);
    std::memcpy(block.label, in + 4, sizeof block.label);
    std::memcpy(block.title, in + 68, sizeof block.title);
    std::memcpy(block.detail, in + 196, sizeof block.detail);
    std::memcpy(block.subTitle, in + 708, sizeof block.subTitle);
    std::memcpy(block.reserved1, in + 772, sizeof block.reserved1);
    block.year = bytes::load_le16(in + 780);
    block.month = bytes::load_le16(in + 782);
    block.day = bytes::load_le16(in + 784);
    block.hour = bytes::load_le16(in + 786);
    block.minute = bytes::load_le16(in + 788);
    block.second = bytes::load_le16(in + 790);
    block.microseconds = bytes::load_le32(in + 792);
    std::memcpy(block.reserved2, in + 796, sizeof block.reserved2);
}

void saveSlotBuildHeader(const SaveSlotBlock& block, const void* data, std::size_t size,
                         std::uint8_t header[kSaveSlotHeaderSize])
{
    std::memset(header, 0, kSaveSlotHeaderSize);
    std::memcpy(header + 0, "SAVE", 4);
    std::memcpy(header + 4, "0001", 4);
    // The block must be encoded before the next line, since the digest is taken over the encoded
    // bytes inside the header and not over the structure in memory.
    saveSlotBlockEncode(block, header + kSaveSlotBlockOffset);
    headerDigest(header + kSaveSlotBlockOffset, header + 8);
    dataDigest(data, size, header + 24);
}

int saveSlotVerify(const std::uint8_t* header, std::size_t headerSize, const void* data, std::size_t dataSize,
                   SaveSlotBlock* blockOut)
{
    if (header == nullptr || headerSize != kSaveSlotHeaderSize)
        return kSaveSlotDamaged;
    if (data == nullptr && dataSize != 0)
        return kSaveSlotDamaged;
    // The magic and version are checked first because the version decides how the header digest is
    // computed.
    if (std::memcmp(header, "SAVE", 4) != 0)
        return kSaveSlotDamaged;
    const std::uint8_t* block = header + kSaveSlotBlockOffset;

    std::uint8_t digest[MD5_DIGEST_SIZE];
    switch (parseVersion(header + 4)) {
    // Version 0 hashes no slot key, so these headers still check out after the key setting
    // changes.
    case 0: {
        Md5 md5;
        md5.add(block, kVersion0DigestLength);
        md5.finish(digest);
        break;
    }
    case 1:
        headerDigest(block, digest);
        break;
    default:
        // A layout this program does not know cannot be vouched for.
        return kSaveSlotDamaged;
    }
    if (std::memcmp(digest, header + 8, sizeof digest) != 0)
        return kSaveSlotDamaged;

    // The digest buffer is reused here; the header comparison above must be finished before it is
    // overwritten.
    dataDigest(data, dataSize, digest);
    if (std::memcmp(digest, header + 24, sizeof digest) != 0)
        return kSaveSlotDamaged;

    // On any earlier return blockOut keeps its old contents, so callers must look at the result
    // before using the block.
    if (blockOut != nullptr)
        saveSlotBlockDecode(block, *blockOut);
    return kSaveSlotValid;
}
