// Builds GBN record tables and GST string tables in either byte order from
// field descriptors and records spelled out by field.
//
//   RecordTableWriter w(/*bigEndian=*/true, /*recordSize=*/12);
//   w.field(kType32, 0).field(kTypeString, 4);
//   w.record().u32(0, 7).string(4, "seven");
//   std::vector<std::uint8_t> gbn = w.buildGbn();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// Collects descriptors, records and a string pool separately and joins them only in buildGbn or
// buildGst. Both builds are const, so one writer can produce both forms. Descriptors are not
// checked against the records: a value goes wherever its offset says, whether or not a field was
// declared there.
class RecordTableWriter {
public:
    static constexpr std::uint16_t kTypeWide = 0, kTypeByte = 1, kType16 = 2, kType32 = 3, kTypeString = 5,
                                   kType64 = 6;

    // A handle that writes into one record of its owner. It keeps an index, not a pointer, so it
    // stays usable when later record() calls make records_ reallocate; the writer itself must
    // outlive it.
    class Record {
    public:
        Record(RecordTableWriter& owner, std::size_t index) : owner_(owner), index_(index) {}
        Record& u8(std::uint32_t offset, std::uint8_t v) { return put(offset, v, 1); }
        Record& u16(std::uint32_t offset, std::uint16_t v) { return put(offset, v, 2); }
        Record& u32(std::uint32_t offset, std::uint32_t v) { return put(offset, v, 4); }
        Record& s32(std::uint32_t offset, std::int32_t v) { return put(offset, static_cast<std::uint32_t>(v), 4); }
        Record& u64(std::uint32_t offset, std::uint64_t v) { return put(offset, v, 8); }
        // A string field of the table's string width holding a pool offset.
        Record& string(std::uint32_t offset, const std::string& text)
        {
            // The stored value counts from the start of the pool, not of the image; the pool's own
            // position goes into the footer or header.
            return put(offset, owner_.addString(text), owner_.width_);
        }
        // All bits set marks a missing string, cut to the table's width: 0xFFFFFFFF when the width
        // is 4. Offset 0 could not serve, because it is the first string in the pool.
        Record& noString(std::uint32_t offset) { return put(offset, ~std::uint64_t{0}, owner_.width_); }

    private:
        Record& put(std::uint32_t offset, std::uint64_t v, std::uint32_t width)
        {
            std::vector<std::uint8_t>& r = owner_.records_[index_];
            for (std::uint32_t i = 0; i < width; ++i) {
                // Big-endian writes the highest byte first: for the 2-byte value 0x1234 the shifts
                // are 8 then 0, giving 12 34; little-endian gives 34 12.
                std::uint32_t shift = owner_.bigEndian_ ? 8 * (width - 1 - i) : 8 * i;
                // at() throws std::out_of_range when the field runs past recordSize.
                r.at(offset + i) = static_cast<std::uint8_t>(v >> shift);
            }
            return *this;
        }
        RecordTableWriter& owner_;
        std::size_t index_;
    };

    RecordTableWriter(bool bigEndian, std::uint32_t recordSize, std::uint32_t width = 4)
        : bigEndian_(bigEndian), recordSize_(recordSize), width_(width)
    {
    }

    RecordTableWriter& field(std::uint16_t type, std::uint16_t offset)
    {
        fields_.push_back({type, offset});
        // Sets the flag word that writeLayout stores. Calling string() alone does not set it; the
        // field must be declared.
        if (type == kTypeString)
            hasStrings_ = true;
        return *this;
    }
    Record record()
    {
        // Zero-filled, so a field that is not written reads as 0.
        records_.emplace_back(recordSize_, 0);
        return Record(*this, records_.size() - 1);
    }
    std::uint32_t addString(const std::string& text)
    {
        // The offset is taken before appending. "seven" as first string gets 0 and the next gets
        // 6, after the terminator. Equal texts are stored again, not shared.
        std::uint32_t at = static_cast<std::uint32_t>(pool_.size());
        pool_.insert(pool_.end(), text.begin(), text.end());
        pool_.push_back(0);
        return at;
    }

    // Records, descriptors and pool, then the 64-byte footer.
    std::vector<std::uint8_t> buildGbn() const
    {
        ByteWriter out(bigEndian_);
        Offsets o = writeBody(out, 0);
        writeLayout(out, "GBN", o);
        return out.bytes();
    }
    // The 64-byte header, then records, descriptors and pool.
    std::vector<std::uint8_t> buildGst() const
    {
        ByteWriter body(bigEndian_);
        // Room for the header, which needs offsets that are known only after the body is written.
        // Reserving it first makes those offsets count from the start of the image.
        body.zeros(64);
        Offsets o = writeBody(body, 64);
        ByteWriter header(bigEndian_);
        writeLayout(header, "GST", o);
        std::vector<std::uint8_t> out = body.bytes();
        // Overwrites the 64 reserved zero bytes.
        std::copy(header.bytes().begin(), header.bytes().end(), out.begin());
        return out;
    }

    // Offsets of the footer or header fields, for tests that damage them.
    static constexpr std::size_t kWidthField = 12, kFlagsField = 16, kRecordsField = 20, kCountField = 24,
                                 kSizeField = 28, kDescriptorCountField = 32, kDescriptorsField = 36,
                                 kPoolField = 44;

private:
    struct Offsets {
        std::uint32_t records, descriptors, pool;
    };
    Offsets writeBody(ByteWriter& out, std::size_t) const
    {
        Offsets o{};
        o.records = static_cast<std::uint32_t>(out.size());
        for (const std::vector<std::uint8_t>& r : records_)
            out.raw(r);
        // Records may end at any byte: two of 5 bytes end at 10, and padding puts the descriptors
        // at 12.
        out.alignTo(4);
        o.descriptors = static_cast<std::uint32_t>(out.size());
        for (const Field& f : fields_)
            out.u16(f.type).u16(f.offset);
        o.pool = static_cast<std::uint32_t>(out.size());
        out.raw(pool_);
        out.alignTo(4);
        return o;
    }
    void writeLayout(ByteWriter& out, const char* magic, const Offsets& o) const
    {
        // This order must agree with the k...Field constants above. The first line makes 8 bytes
        // and the next word 4, so the width lands at 12; ten words and 16 zero bytes bring the
        // total to 64.
        out.raw(magic, 3).u8(bigEndian_ ? 'B' : 'L').u16(1).u8(0).u8(0);
        out.u32(0);
        out.u32(width_);
        out.u32(hasStrings_ ? 1 : 0);
        out.u32(o.records);
        out.u32(static_cast<std::uint32_t>(records_.size()));
        out.u32(recordSize_);
        out.u32(static_cast<std::uint32_t>(fields_.size()));
        out.u32(o.descriptors);
        out.u32(0);
        out.u32(o.pool);
        out.zeros(16);
    }

    struct Field {
        std::uint16_t type, offset;
    };
    bool bigEndian_;
    std::uint32_t recordSize_;
    std::uint32_t width_;
    bool hasStrings_ = false;
    std::vector<Field> fields_;
    std::vector<std::vector<std::uint8_t>> records_;
    std::vector<std::uint8_t> pool_;
};

} // namespace testsupport
