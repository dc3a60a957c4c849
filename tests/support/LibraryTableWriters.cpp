/*
 * Packs lists of named fields into flat tables of fixed-size records. The tables have no header or
 * row count, so a table's length is its record size times the number of rows. Texts pass through
 * one helper that cuts or zero-fills them to the field's width, which keeps the fields behind them
 * at constant offsets.
 */
#include "support/LibraryTableWriters.h"

#include "support/ByteWriter.h"

namespace testsupport {

namespace {

void field(ByteWriter& w, const std::string& text, std::size_t size)
{
    // In a 34-byte field, a 40-byte text keeps its first 34 bytes and a 5-byte text gets 29 zeros.
    const std::size_t n = text.size() < size ? text.size() : size;
    w.raw(text.data(), n).zeros(size - n);
}

} // namespace

std::vector<std::uint8_t> soundListFile(const std::vector<SoundListFields>& records)
{
    ByteWriter w;
    for (const SoundListFields& r : records) {
        w.u16(static_cast<std::uint16_t>(r.bgm));
        field(w, r.name, 34);
    }
    return w.bytes();
}

std::vector<std::uint8_t> enemyDictFile(const std::vector<EnemyDictFields>& records)
{
    ByteWriter w;
    for (const EnemyDictFields& r : records) {
        w.u16(r.kind);
        field(w, r.text, 516);
    }
    return w.bytes();
}

std::vector<std::uint8_t> helpFile(const std::vector<HelpFields>& records)
{
    // Eight bytes of numbers and 640 of text make a 648-byte record.
    ByteWriter w;
    for (const HelpFields& r : records) {
        w.u16(static_cast<std::uint16_t>(r.topic)).u16(r.event);
        w.u16(static_cast<std::uint16_t>(r.unlockFlag)).u16(static_cast<std::uint16_t>(r.newMark));
        field(w, r.title, 128);
        field(w, r.text, 512);
    }
    return w.bytes();
}

std::vector<std::uint8_t> presentListFile(const std::vector<std::uint16_t>& items)
{
    ByteWriter w;
    for (std::uint16_t item : items)
        w.u16(0).u16(item);
    return w.bytes();
}

std::vector<std::uint8_t> cgFile(const std::vector<CgFields>& records)
{
    ByteWriter w;
    for (const CgFields& r : records) {
        w.u16(0);
        for (std::int16_t flag : r.flags)
            w.u16(static_cast<std::uint16_t>(flag));
        w.u16(r.variants);
        field(w, r.title, 48);
        for (const std::string& file : r.files)
            field(w, file, 32);
    }
    return w.bytes();
}

} // namespace testsupport
