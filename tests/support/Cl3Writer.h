// Builds CL3 containers from named files and links, so a test spells out
// what a container holds rather than its bytes.
//
//   Cl3Writer w;
//   std::uint32_t layout = w.addFile("ui/title.tib", layoutBytes);
//   std::uint32_t texture = w.addFile("ui/title.tid", textureBytes);
//   w.addLink(layout, texture, 0);
//   std::vector<std::uint8_t> bytes = w.build();
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// The calls only collect files, links and raw sections; build() is const and lays them out afresh
// each time, so a writer can be built, extended and built again. Offsets and counts are worked out
// there, never kept here.
class Cl3Writer {
public:
    Cl3Writer& byteOrder(char letter)
    {
        // Goes into the fourth header byte only; build() writes the numbers through the same calls
        // whatever the letter is.
        order_ = letter;
        return *this;
    }
    Cl3Writer& kind(std::uint32_t kind)
    {
        kind_ = kind;
        return *this;
    }
    std::uint32_t addFile(const std::string& name, const std::vector<std::uint8_t>& data)
    {
        // Files are only ever appended, so the index returned stays valid for addLink.
        files_.push_back({name, data, {}});
        return static_cast<std::uint32_t>(files_.size() - 1);
    }
    // A container held as a file of this one.
    std::uint32_t addContainer(const std::string& name, const Cl3Writer& inner)
    {
        // The inner container is built at once, so files or links added to it later do not reach
        // this one.
        return addFile(name, inner.build());
    }
    Cl3Writer& addLink(std::uint32_t file, std::uint32_t target, std::int32_t slot)
    {
        // at() throws for a file index not yet added, while the target is not checked, so a link
        // may name a file that does not exist.
        files_.at(file).links.push_back({target, slot});
        return *this;
    }
    // A section placed in the table before FILE_COLLECTION and FILE_LINK.
    Cl3Writer& addRawSection(const std::string& name, std::uint32_t count, const std::vector<std::uint8_t>& data)
    {
        raw_.push_back({name, count, data});
        return *this;
    }
    // Leave out the FILE_LINK section.
    Cl3Writer& withoutLinks()
    {
        // The file records still carry their first link and link count; only the section those
        // refer to is dropped.
        links_ = false;
        return *this;
    }

    std::vector<std::uint8_t> build() const
    {
        struct Section {
            std::string name;
            std::uint32_t count;
            std::vector<std::uint8_t> data;
        };
        std::vector<Section> sections;
        for (const RawSection& raw : raw_)
            sections.push_back({raw.name, raw.count, raw.data});

        // FILE_COLLECTION: the records, then each file's data 16-byte aligned.
        ByteWriter collection;
        std::vector<std::size_t> dataOffsetAt;
        // Running index into FILE_LINK: files with 2, 0 and 1 links get first links 0, 2 and 2,
        // and the total ends at 3.
        std::uint32_t firstLink = 0;
        for (const File& file : files_) {
            collection.text(file.name, 512);
            collection.u32(0);
            dataOffsetAt.push_back(collection.placeholder32());
            collection.u32(static_cast<std::uint32_t>(file.data.size()));
            collection.u32(firstLink);
            collection.u32(static_cast<std::uint32_t>(file.links.size()));
            collection.zeros(28);
            firstLink += static_cast<std::uint32_t>(file.links.size());
        }
        for (std::size_t i = 0; i < files_.size(); ++i) {
            collection.alignTo(16);
            // The offset counts from the start of the section. Records take 560 bytes, so with two
            // files the data starts at 1120, and 10 bytes in the first put the second at 1136.
            collection.patch32(dataOffsetAt[i], static_cast<std::uint32_t>(collection.size()));
            collection.raw(files_[i].data);
        }
        sections.push_back({"FILE_COLLECTION", static_cast<std::uint32_t>(files_.size()), collection.bytes()});

        if (links_) {
            ByteWriter links;
            // Must walk the files in the same order as the records above, or their first link
            // indices would point at other files' links.
            for (const File& file : files_)
                for (const Link& link : file.links)
                    links.u32(0).u32(link.target).s32(link.slot).zeros(20);
            sections.push_back({"FILE_LINK", firstLink, links.bytes()});
        }

        ByteWriter out;
        out.raw("CL3", 3).u8(static_cast<std::uint8_t>(order_)).zeros(8);
        out.u32(static_cast<std::uint32_t>(sections.size()));
        std::size_t tableAt = out.placeholder32();
        out.u32(kind_);
        out.alignTo(16);
        // The header fields end at byte 24, so the alignment puts the section table at 32.
        out.patch32(tableAt, static_cast<std::uint32_t>(out.size()));
        std::vector<std::size_t> offsetAt;
        for (const Section& section : sections) {
            out.text(section.name, 32);
            out.u32(section.count);
            out.u32(static_cast<std::uint32_t>(section.data.size()));
            offsetAt.push_back(out.placeholder32());
            out.zeros(36);
        }
        for (std::size_t i = 0; i < sections.size(); ++i) {
            out.alignTo(16);
            // Section offsets count from the start of the container. As each is a multiple of 16,
            // the alignment inside FILE_COLLECTION also holds for the whole container.
            out.patch32(offsetAt[i], static_cast<std::uint32_t>(out.size()));
            out.raw(sections[i].data);
        }
        return out.bytes();
    }

private:
    struct Link {
        std::uint32_t target;
        std::int32_t slot;
    };
    struct File {
        std::string name;
        std::vector<std::uint8_t> data;
        std::vector<Link> links;
    };
    struct RawSection {
        std::string name;
        std::uint32_t count;
        std::vector<std::uint8_t> data;
    };
    std::vector<File> files_;
    std::vector<RawSection> raw_;
    char order_ = 'L';
    std::uint32_t kind_ = 0;
    bool links_ = true;
};

} // namespace testsupport
