// Writes MA 2D animation files from named fields, for tests and fuzz seeds.
//
//   MaPlan plan;
//   plan.textures = {{64, 64}};
//   plan.groups.push_back({});
//   plan.groups[0].layers.push_back(maGridLayer(2, 1));
//   std::vector<std::uint8_t> file = buildMa(plan);
//
// Layout written: header (48) | textures (780) | groups (180) | layers (520)
// | bones (592) | per layer: vertices (64), quads (16), edges (8), pattern
// tables (76), tracks (76), frames (108) | animation blocks.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/ByteWriter.h"
#include "support/TiLayoutWriter.h"

namespace testsupport {

// Bone slots without an entry are written as index 255 with weight 0, and entries past the eighth
// are dropped.
struct MaVertexPlan {
    float x = 0, y = 0, z = 0;
    float weight = 1.0f;                               // physics weight
    std::vector<std::pair<std::uint8_t, float>> bones; // (bone, weight), at most 8
};

struct MaPatternFramePlan {
    std::uint32_t flags = 0; // 0x1 interpolate toward the next frame
    std::int32_t duration = 1;
    std::int32_t next = -1;
    float value[4] = {0, 0, 0, 0};
};

struct MaPatternTrackPlan {
    std::uint32_t slot = 0; // 0 UV offset, 1 pattern force
    std::vector<MaPatternFramePlan> frames;
};

// A pattern without tracks still takes its 76-byte table entry, so the patterns after it keep
// their index.
struct MaPatternPlan {
    std::vector<MaPatternTrackPlan> tracks;
};

// Table counts in the file come from the vector sizes. The vertex numbers in quads are written
// unchecked, so the caller keeps them within vertices.
struct MaLayerPlan {
    float depthScale = 1.0f;
    float amplitude = 1.0f;
    std::int32_t kind = 0;
    float s = 0.0f, d = 0.0f;
    float parameters[4] = {0, 0, 0, 0}; // at 52, 56, 60, 64
    std::vector<MaVertexPlan> vertices;
    std::vector<std::array<std::uint32_t, 4>> quads;
    std::vector<std::array<std::uint32_t, 2>> edges;
    std::uint32_t flags = 0;
    float scroll[2] = {0, 0};
    float offset[3] = {0, 0, 0};
    float scale[2] = {1, 1};
    std::vector<MaPatternPlan> patterns; // one per animation number
    float forceLimit = 1000.0f;
    std::optional<TiAnimBlockPlan> animation;
};

struct MaGroupPlan {
    std::uint32_t skip = 0;
    std::uint32_t texture = 0;
    std::vector<MaLayerPlan> layers;
};

struct MaTexturePlan {
    std::uint32_t width = 64, height = 64;
};

struct MaBonePlan {
    std::optional<TiAnimBlockPlan> animation; // channels 0 translation, 1 rotation, 2 scale
    float pivot[3] = {0, 0, 0};
    std::int32_t parent = -1;
    std::uint32_t flags = 0; // 0x1 breathes, 0x2 swings
};

// Names pair with textures by index: a shorter name list leaves the remaining entries blank, and
// names beyond the last texture are ignored.
struct MaPlan {
    std::vector<MaTexturePlan> textures;
    std::vector<std::string> textureNames; // the entries' file names, by entry (at most 639 characters)
    std::vector<MaGroupPlan> groups;
    std::vector<MaBonePlan> bones;
    std::optional<TiAnimBlockPlan> whole; // channel 0 speed factor, 1 pulse
};

// A grid of columns × rows quads over the texture (vertex x, y from 0 to 1).
inline MaLayerPlan maGridLayer(std::uint32_t columns, std::uint32_t rows)
{
    // Both counts must be at least 1, or a coordinate becomes 0 / 0. Vertices run row by row,
    // columns + 1 to a row: 2 x 1 gives 0 to 2 at y 0 and 3 to 5 at y 1.
    MaLayerPlan layer;
    for (std::uint32_t j = 0; j <= rows; ++j)
        for (std::uint32_t i = 0; i <= columns; ++i) {
            MaVertexPlan v;
            v.x = static_cast<float>(i) / static_cast<float>(columns);
            v.y = static_cast<float>(j) / static_cast<float>(rows);
            layer.vertices.push_back(v);
        }
    for (std::uint32_t j = 0; j < rows; ++j)
        for (std::uint32_t i = 0; i < columns; ++i) {
            const std::uint32_t a = j * (columns + 1) + i;
            // The corners go around the quad: a, its neighbour in x, then the two of the next row
            // in reverse. With 2 columns the first row's quads are 0, 1, 4, 3 and 1, 2, 5, 4.
            layer.quads.push_back({a, a + 1, a + columns + 2, a + columns + 1});
        }
    return layer;
}

// Channels for MA layers (alpha, amplitude, force, UV, -, texture switch)
// and bones (translation, rotation, scale): all defaults 0 except the
// alpha's and the scale's 1.
inline std::vector<TiChannelPlan> maChannels(std::size_t count, std::initializer_list<std::size_t> ones)
{
    std::vector<TiChannelPlan> channels(count);
    // The numbers in ones are not checked and must be below count. maChannels(3, {2}) gives bone
    // channels with scale 1.
    for (std::size_t c : ones)
        channels[c].defaultValue = 1.0f;
    return channels;
}

// Writes the tables front to back and patches each offset field once its target's position is
// known; offsets count from the file's first byte. With one texture, one group and one
// maGridLayer(2, 1), the textures start at 48, the group at 828, the layer at 1008, the vertices
// at 1528 and the quads at 1912, and the file ends at 1944.
inline std::vector<std::uint8_t> buildMa(const MaPlan& plan)
{
    ByteWriter w;
    w.u8('M').u8('A').zeros(14);
    const std::size_t header = 16;
    w.zeros(32);
    // Gives the position of the next byte written, so it must be read just before its table goes
    // out.
    auto at = [&w] { return static_cast<std::uint32_t>(w.size()); };
    // The pointers lead into the plan, which stays unchanged during the call. Blocks are collected
    // here because they go behind all the tables.
    std::vector<std::pair<std::size_t, const TiAnimBlockPlan*>> animations; // field, block

    w.patch32(header + 0, at());
    w.patch32(header + 4, static_cast<std::uint32_t>(plan.textures.size()));
    for (std::size_t e = 0; e < plan.textures.size(); ++e) {
        const MaTexturePlan& t = plan.textures[e];
        const std::string none;
        const std::string& text = e < plan.textureNames.size() ? plan.textureNames[e] : none;
        // The cut at 639 leaves at least one zero in the 640-byte name field and keeps width and
        // height at 640 and 644.
        const std::size_t name = std::min<std::size_t>(text.size(), 639);
        for (std::size_t i = 0; i < name; ++i)
            w.u8(static_cast<std::uint8_t>(text[i]));
        w.zeros(640 - name).u32(t.width).u32(t.height).zeros(780 - 648);
    }

    w.patch32(header + 8, at());
    w.patch32(header + 12, static_cast<std::uint32_t>(plan.groups.size()));
    // Layers follow the last group record, so the place of each group's offset field is kept here
    // by group index.
    std::vector<std::size_t> layerTableAt;
    for (const MaGroupPlan& g : plan.groups) {
        w.zeros(32).u32(g.skip).u32(g.texture);
        layerTableAt.push_back(w.placeholder32());
        w.u32(static_cast<std::uint32_t>(g.layers.size())).zeros(180 - 48);
    }
    struct LayerFields {
        std::size_t start;
        const MaLayerPlan* plan;
    };
    std::vector<LayerFields> layers;
    for (std::size_t g = 0; g < plan.groups.size(); ++g) {
        // A group's layers lie back to back, so one offset and the count reach them all.
        w.patch32(layerTableAt[g], plan.groups[g].layers.empty() ? 0 : at());
        for (const MaLayerPlan& l : plan.groups[g].layers) {
            layers.push_back({w.size(), &l});
            w.zeros(32).f32(l.depthScale).f32(l.amplitude).s32(l.kind).f32(l.s).f32(l.d);
            for (float p : l.parameters)
                w.f32(p);
            // The parameters end at 68; this padding brings the first table field to 300, which
            // the patches below rely on.
            w.zeros(300 - 68);
            // Offset, count and a zero for vertices at 300, quads at 312 and edges at 324. An
            // empty table keeps offset 0.
            w.u32(0).u32(static_cast<std::uint32_t>(l.vertices.size())).u32(0);
            w.u32(0).u32(static_cast<std::uint32_t>(l.quads.size())).u32(0);
            w.u32(0).u32(static_cast<std::uint32_t>(l.edges.size())).u32(0);
            w.u32(l.flags).u32(0).u32(0).f32(l.scroll[0]).f32(l.scroll[1]);
            w.f32(l.offset[0]).f32(l.offset[1]).f32(l.offset[2]).f32(l.scale[0]).f32(l.scale[1]);
            // The pattern offset lands at 376 and the animation offset at 392, so a field added
            // before them would shift both away from their patches.
            w.u32(0).u32(static_cast<std::uint32_t>(l.patterns.size())).f32(l.forceLimit).u32(0).u32(0);
            w.zeros(520 - 396);
        }
    }
    w.patch32(header + 16, plan.bones.empty() ? 0 : at());
    w.patch32(header + 20, static_cast<std::uint32_t>(plan.bones.size()));
    for (const MaBonePlan& b : plan.bones) {
        const std::size_t start = w.size();
        w.zeros(32);
        if (b.animation)
            animations.push_back({w.size(), &*b.animation});
        w.u32(0).u32(0).f32(b.pivot[0]).f32(b.pivot[1]).f32(b.pivot[2]);
        // Padding is counted from the record's start: the pivot ends at 52, so 16 zeros put the
        // parent at 68 and the flags at 76.
        w.zeros(68 - (w.size() - start)).s32(b.parent).u32(0).u32(b.flags);
        w.zeros(592 - (w.size() - start));
    }
    for (const LayerFields& f : layers) {
        const MaLayerPlan& l = *f.plan;
        if (!l.vertices.empty())
            w.patch32(f.start + 300, at());
        for (const MaVertexPlan& v : l.vertices) {
            w.f32(v.x).f32(v.y).zeros(8).f32(v.z).f32(v.weight);
            // All eight weights come before the eight bone indices: 24 + 32 + 8 bytes make the
            // 64-byte vertex.
            for (std::size_t i = 0; i < 8; ++i)
                w.f32(i < v.bones.size() ? v.bones[i].second : 0.0f);
            for (std::size_t i = 0; i < 8; ++i)
                w.u8(i < v.bones.size() ? v.bones[i].first : 255);
        }
        if (!l.quads.empty())
            w.patch32(f.start + 312, at());
        for (const auto& q : l.quads)
            for (std::uint32_t n : q)
                w.u32(n);
        if (!l.edges.empty())
            w.patch32(f.start + 324, at());
        for (const auto& e : l.edges)
            w.u32(e[0]).u32(e[1]);
        if (!l.patterns.empty())
            w.patch32(f.start + 376, at());
        // Pattern entries go out before any track, and a pattern's tracks before their frames,
        // because a table reached by one offset and a count must be contiguous.
        std::vector<std::size_t> trackTableAt;
        for (const MaPatternPlan& p : l.patterns) {
            trackTableAt.push_back(w.placeholder32());
            w.u32(static_cast<std::uint32_t>(p.tracks.size())).zeros(76 - 8);
        }
        for (std::size_t p = 0; p < l.patterns.size(); ++p) {
            if (!l.patterns[p].tracks.empty())
                w.patch32(trackTableAt[p], at());
            std::vector<std::size_t> frameTableAt;
            for (const MaPatternTrackPlan& t : l.patterns[p].tracks) {
                w.u32(t.slot);
                frameTableAt.push_back(w.placeholder32());
                w.u32(static_cast<std::uint32_t>(t.frames.size())).zeros(76 - 12);
            }
            for (std::size_t t = 0; t < l.patterns[p].tracks.size(); ++t) {
                // Patched for a track without frames too; its count of 0 then says that nothing is
                // there.
                w.patch32(frameTableAt[t], at());
                for (const MaPatternFramePlan& fr : l.patterns[p].tracks[t].frames) {
                    w.u32(fr.flags).s32(fr.duration).s32(fr.next);
                    for (float v : fr.value)
                        w.f32(v);
                    // Three numbers and four values take 28 bytes; 80 zeros complete the 108-byte
                    // frame.
                    w.zeros(108 - 28);
                }
            }
        }
        if (l.animation)
            animations.push_back({f.start + 392, &*l.animation});
    }
    if (plan.whole) {
        animations.push_back({header + 24, &*plan.whole});
        w.patch32(header + 28, 1);
    }
    for (const auto& [field, block] : animations) {
        // Aligning before the offset is taken keeps it off the padding: at 1944 bytes the file
        // grows to 1952, and the field gets 1952. The block is copied as built, with nothing
        // inside it adjusted to its place in the file.
        w.alignTo(16);
        w.patch32(field, at());
        w.raw(buildTiAnimBlock(*block));
    }
    return w.bytes();
}

} // namespace testsupport
