// Builds MGP2 polygon files from named parts, polygons and vertices.
//
//   Mgp2Writer w;
//   w.vertices = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}};
//   Mgp2Polygon& p = w.polygon({0, 1, 2});
//   w.part(0, 1).blend = 1;          // first polygon, polygon count
//   std::vector<std::uint8_t> bytes = w.build();
//
// Layout written: the 1592-byte header with its 32 table descriptors, then
// the parts, polygons, vertex positions, per-vertex records and the options
// word, each table 16-byte aligned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// One polygon, 152 bytes in the file. All four corner slots are written even for a triangle, which
// keeps the record size fixed; corners holds the number given.
struct Mgp2Polygon {
    std::uint16_t corners = 3;
    std::array<std::uint16_t, 4> indices{};
    std::array<std::array<float, 2>, 4> uvs{};
    std::array<std::array<float, 3>, 4> colours{{{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}};
    std::array<std::array<float, 3>, 4> normals{};
    std::array<float, 3> faceNormal{};
};

// Covers polygonCount polygons starting at firstPolygon. The range is written as given, without a
// check against the polygons present.
struct Mgp2Part {
    std::uint32_t firstPolygon = 0;
    std::uint32_t polygonCount = 0;
    std::uint8_t textured = 0;
    std::uint16_t cull = 0;
    std::uint16_t blend = 0;
    std::uint16_t depth = 0;
    std::uint16_t scroll = 0;
    float periodU = 0, periodV = 0;
};

// The tables are collected in public vectors and build only reads them, so a test can change a
// field and build again.
class Mgp2Writer {
public:
    std::vector<Mgp2Part> parts;
    std::vector<Mgp2Polygon> polygons;
    std::vector<std::array<float, 3>> vertices;
    std::vector<float> vertexAlphas; // table 14; empty: no table
    bool withOptions = false;
    std::uint32_t options = 0; // table 15

    // Takes at most four indices, the size of the array. The reference points into the vector, so
    // adding another polygon can move the storage and leave it dangling; fill in the fields first.
    Mgp2Polygon& polygon(std::initializer_list<std::uint16_t> indices)
    {
        polygons.emplace_back();
        Mgp2Polygon& p = polygons.back();
        p.corners = static_cast<std::uint16_t>(indices.size());
        std::size_t i = 0;
        for (std::uint16_t v : indices)
            p.indices[i++] = v;
        return p;
    }
    // The returned reference lasts only until the next part is added, as with polygon.
    Mgp2Part& part(std::uint32_t first, std::uint32_t count)
    {
        parts.push_back({});
        parts.back().firstPolygon = first;
        parts.back().polygonCount = count;
        return parts.back();
    }

    std::vector<std::uint8_t> build() const
    {
        ByteWriter out;
        out.raw("MGP2", 4).zeros(508);
        out.zeros(40); // three vectors and a value
        out.zeros(16);
        // 4 + 508 + 40 + 16 bytes come before this point, so the descriptors start at 568 and end
        // at 1592.
        std::size_t descriptors = out.size();
        out.zeros(32 * 32);
        // Opens table n by aligning the output and patching the count and current offset into its
        // 32-byte descriptor, so it has to run before the table's first record is written. A
        // non-empty table 0 starts at 1600, the first multiple of 16 after 1592. An empty table
        // gets offset 0.
        auto table = [&](int n, std::uint32_t count) {
            out.alignTo(16);
            out.patch32(descriptors + 32u * n, count);
            out.patch32(descriptors + 32u * n + 4, count ? static_cast<std::uint32_t>(out.size()) : 0);
        };
        table(0, static_cast<std::uint32_t>(parts.size()));
        for (const Mgp2Part& p : parts) {
            // Each part takes 1144 bytes. The subtractions pad from the offset reached to the next
            // one: textured sits at 536, so 537 bytes are out and 511 more lead to 1048. A field
            // added here has to take its bytes from the padding, or blend moves away from 1080.
            out.zeros(512).zeros(12);
            out.u32(p.firstPolygon).u32(p.polygonCount).u32(0).u8(p.textured).zeros(1048 - 537);
            out.zeros(20).u16(0).u16(p.cull).zeros(8).u16(p.blend).zeros(6).u16(p.depth).u16(p.scroll);
            out.f32(p.periodU).f32(p.periodV).zeros(1144 - 1100);
        }
        table(1, static_cast<std::uint32_t>(polygons.size()));
        for (const Mgp2Polygon& p : polygons) {
            out.u16(p.corners);
            for (std::uint16_t i : p.indices)
                out.u16(i);
            // Two more bytes bring the head to 12, so the floats after it stay on four-byte
            // boundaries.
            out.u16(0);
            for (const auto& uv : p.uvs)
                out.f32(uv[0]).f32(uv[1]);
            for (const auto& c : p.colours)
                out.f32(c[0]).f32(c[1]).f32(c[2]);
            for (const auto& n : p.normals)
                out.f32(n[0]).f32(n[1]).f32(n[2]);
            out.f32(p.faceNormal[0]).f32(p.faceNormal[1]).f32(p.faceNormal[2]);
        }
        table(2, static_cast<std::uint32_t>(vertices.size()));
        for (const auto& v : vertices)
            out.f32(v[0]).f32(v[1]).f32(v[2]);
        // Records are 64 bytes with the alpha first. The count comes from vertexAlphas and not
        // from vertices, so a test that wants one per vertex supplies as many.
        table(14, static_cast<std::uint32_t>(vertexAlphas.size()));
        for (float a : vertexAlphas)
            out.f32(a).zeros(60);
        // The flag alone decides whether the table exists, so an options word of 0 can still be
        // written.
        table(15, withOptions ? 1u : 0u);
        if (withOptions)
            out.u32(options);
        return out.bytes();
    }
};

} // namespace testsupport
