// Builds layout blocks and keyframe animation blocks from named fields, so a
// test reads as the screen it describes rather than as bytes.
//
//   TiLayoutPlan plan;
//   plan.textures = {"ui/frame"};
//   plan.images.push_back(tiImage(0, 0, 0, 16, 16));          // texture 0, texels 0..16
//   TiPartPlan& root = plan.part("root");                       // a group at the top level
//   TiPartPlan& bar = plan.part("bar", kTiKindRect, 0);          // a child of part 0
//   bar.width = 100; bar.height = 20;
//   std::vector<std::uint8_t> block = buildTiLayout(plan);
//
// Child ranges are worked out from the parents (children of one parent must
// be consecutive) unless a part sets firstChild and childCount itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/ByteWriter.h"

namespace testsupport {

// ---- keyframe animation blocks ------------------------------------------------------------------

struct TiKeyPlan {
    std::int32_t frame = 0;
    float value[4] = {0, 0, 0, 0};
    std::uint32_t interpolation = 0; // of the segment ending here: 0x2 hold, 0x1 Lagrange, else linear
};

struct TiTrackPlan {
    std::vector<TiKeyPlan> keys;
};

struct TiAnimationPlan {
    std::vector<TiTrackPlan> tracks; // track i animates channel i
    std::uint32_t loopEnd = 0xFFFFFFFFu;
    std::uint32_t loopStart = 0;
    std::uint32_t flags = 0;
};

struct TiChannelPlan {
    std::uint32_t flags = 0; // 0x2 cross-fades
    float defaultValue = 0.0f;
    float first[4] = {0, 0, 0, 0};
    float second[4] = {0, 0, 0, 0};
};

struct TiAnimBlockPlan {
    std::vector<TiChannelPlan> channels;
    std::vector<TiAnimationPlan> animations;
    std::uint32_t stride = 0; // 0: 256
};

// A key with one value in all four components' first places.
inline TiKeyPlan tiKey(std::int32_t frame, float x, float y = 0, float z = 0, float w = 0,
                       std::uint32_t interpolation = 0)
{
    TiKeyPlan key;
    key.frame = frame;
    key.value[0] = x;
    key.value[1] = y;
    key.value[2] = z;
    key.value[3] = w;
    key.interpolation = interpolation;
    return key;
}

// The seven channels of a layout part (position, rotation, scale, colour,
// alpha, size, UV offset) with their neutral defaults.
inline std::vector<TiChannelPlan> tiPartChannels()
{
    std::vector<TiChannelPlan> channels(7);
    channels[2].defaultValue = 1.0f;
    channels[3].defaultValue = 1.0f;
    channels[4].defaultValue = 1.0f;
    return channels;
}

// header (20) | channels | animations (128 each) | tracks (64 each) | keys (64 each)
inline std::vector<std::uint8_t> buildTiAnimBlock(const TiAnimBlockPlan& plan)
{
    const std::uint32_t stride = plan.stride == 0 ? 256 : plan.stride;
    ByteWriter w;
    w.u32(0).u32(static_cast<std::uint32_t>(plan.animations.size()));
    const std::size_t channelTableAt = w.placeholder32();
    w.u32(static_cast<std::uint32_t>(plan.channels.size())).u32(plan.stride);
    w.alignTo(16);
    w.patch32(channelTableAt, static_cast<std::uint32_t>(w.size()));
    for (const TiChannelPlan& channel : plan.channels) {
        const std::size_t start = w.size();
        w.u32(channel.flags).f32(channel.defaultValue);
        for (float v : channel.first)
            w.f32(v);
        for (float v : channel.second)
            w.f32(v);
        w.zeros(stride - (w.size() - start));
    }
    w.patch32(0, static_cast<std::uint32_t>(w.size()));
    std::vector<std::size_t> trackTableAt;
    for (const TiAnimationPlan& animation : plan.animations) {
        const std::size_t start = w.size();
        trackTableAt.push_back(w.placeholder32());
        w.u32(static_cast<std::uint32_t>(animation.tracks.size()))
            .u32(animation.loopEnd)
            .u32(animation.loopStart)
            .u32(animation.flags);
        w.zeros(128 - (w.size() - start));
    }
    std::vector<std::vector<std::size_t>> keyTableAt(plan.animations.size());
    for (std::size_t a = 0; a < plan.animations.size(); ++a) {
        w.patch32(trackTableAt[a], static_cast<std::uint32_t>(w.size()));
        for (const TiTrackPlan& track : plan.animations[a].tracks) {
            keyTableAt[a].push_back(w.placeholder32());
            w.u32(static_cast<std::uint32_t>(track.keys.size())).zeros(56);
        }
    }
    for (std::size_t a = 0; a < plan.animations.size(); ++a)
        for (std::size_t t = 0; t < plan.animations[a].tracks.size(); ++t) {
            w.patch32(keyTableAt[a][t], static_cast<std::uint32_t>(w.size()));
            for (const TiKeyPlan& key : plan.animations[a].tracks[t].keys) {
                w.s32(key.frame);
                for (float v : key.value)
                    w.f32(v);
                w.u32(key.interpolation).zeros(40);
            }
        }
    return w.bytes();
}

// ---- layout blocks -----------------------------------------------------------------------------

struct TiImagePlan {
    std::int32_t u0 = 0, v0 = 0, u1 = 0, v1 = 0; // texel rectangle (corners 0 and 2)
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;         // where it lies in part space
    std::int32_t texture = 0;                     // negative: not drawn
    std::int32_t blend = 0;
};

// An image cut from texels (u0, v0)-(u1, v1) of a texture, placed at the
// same size from (x, y) in part space.
inline TiImagePlan tiImage(std::int32_t texture, std::int32_t u0, std::int32_t v0, std::int32_t u1, std::int32_t v1,
                           float x = 0, float y = 0)
{
    TiImagePlan image;
    image.texture = texture;
    image.u0 = u0;
    image.v0 = v0;
    image.u1 = u1;
    image.v1 = v1;
    image.x0 = x;
    image.y0 = y;
    image.x1 = x + static_cast<float>(u1 - u0);
    image.y1 = y + static_cast<float>(v1 - v0);
    return image;
}

constexpr std::int32_t kTiGroupKind = 100;

struct TiPartPlan {
    std::string name;
    std::int32_t page = 0;
    std::int32_t kind = kTiGroupKind;
    std::int32_t firstImage = 0;
    std::int32_t imageCount = 0;
    float x = 0, y = 0;
    std::optional<std::int32_t> firstChild; // worked out from the parents when unset
    std::optional<std::int32_t> childCount;
    std::int32_t parent = -1;
    float width = 0, height = 0;
    std::vector<std::uint8_t> params;
    std::int32_t priority = 0;
    std::optional<TiAnimBlockPlan> animation;
    std::optional<std::int32_t> sharedAnimationOf; // uses the animation block of that part
    std::uint32_t flags = 0;
    std::int32_t padButton = 0;
    std::uint32_t effects = 0;
    std::int32_t sharing = -1;
};

struct TiLayoutPlan {
    std::string magic = "TIL";
    float openSpeed = 1.0f;
    std::vector<std::string> textures;
    std::vector<TiImagePlan> images;
    std::vector<TiPartPlan> parts;

    // Appends a part (a group unless a kind is given) below `parent` (-1 top level).
    TiPartPlan& part(const std::string& name, std::int32_t kind = kTiGroupKind, std::int32_t parent = -1)
    {
        TiPartPlan plan;
        plan.name = name;
        plan.kind = kind;
        plan.parent = parent;
        parts.push_back(plan);
        return parts.back();
    }
    // Appends images and gives the part that range.
    void giveImages(std::size_t partIndex, const std::vector<TiImagePlan>& list)
    {
        parts[partIndex].firstImage = static_cast<std::int32_t>(images.size());
        parts[partIndex].imageCount = static_cast<std::int32_t>(list.size());
        images.insert(images.end(), list.begin(), list.end());
    }
};

// header (44) | textures (780) | images (148) | definitions (208) | parameter and animation blocks
inline std::vector<std::uint8_t> buildTiLayout(const TiLayoutPlan& plan)
{
    ByteWriter w;
    w.raw(plan.magic.data(), 3).zeros(13);
    const std::size_t texturesAt = w.placeholder32();
    w.u32(static_cast<std::uint32_t>(plan.textures.size()));
    const std::size_t imagesAt = w.placeholder32();
    w.u32(static_cast<std::uint32_t>(plan.images.size()));
    const std::size_t partsAt = w.placeholder32();
    w.u32(static_cast<std::uint32_t>(plan.parts.size()));
    w.f32(plan.openSpeed);

    w.patch32(texturesAt, static_cast<std::uint32_t>(w.size()));
    for (const std::string& name : plan.textures)
        w.zeros(512).text(name, 140).u32(0).zeros(124);

    w.patch32(imagesAt, static_cast<std::uint32_t>(w.size()));
    for (const TiImagePlan& image : plan.images) {
        w.zeros(8);
        w.s32(image.u0).s32(image.v0).s32(image.u1).s32(image.v0).s32(image.u1).s32(image.v1).s32(image.u0).s32(image.v1);
        w.zeros(32);
        w.f32(image.x0).f32(image.y0);
        w.s32(image.texture).u32(0);
        w.f32(image.x1).f32(image.y0).f32(image.x1).f32(image.y1).f32(image.x0).f32(image.y1);
        w.s32(image.blend).zeros(32);
    }

    const std::size_t n = plan.parts.size();
    std::vector<std::int32_t> firstChild(n, 0);
    std::vector<std::int32_t> childCount(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t parent = plan.parts[i].parent;
        if (parent < 0 || static_cast<std::size_t>(parent) >= n)
            continue;
        if (childCount[parent]++ == 0)
            firstChild[parent] = static_cast<std::int32_t>(i);
    }

    w.patch32(partsAt, static_cast<std::uint32_t>(w.size()));
    std::vector<std::size_t> paramsAt(n);
    std::vector<std::size_t> animationAt(n);
    for (std::size_t i = 0; i < n; ++i) {
        const TiPartPlan& part = plan.parts[i];
        w.text(part.name, 64).s32(part.page).s32(part.kind).s32(part.firstImage).s32(part.imageCount);
        w.f32(part.x).f32(part.y);
        w.s32(part.firstChild.value_or(firstChild[i])).s32(part.childCount.value_or(childCount[i]));
        w.s32(part.parent).f32(part.width).f32(part.height);
        paramsAt[i] = w.placeholder32();
        w.u32(static_cast<std::uint32_t>(part.params.size())).s32(part.priority);
        animationAt[i] = w.placeholder32();
        w.u32(0).u32(part.flags).s32(part.padButton).u32(part.effects).s32(part.sharing).zeros(64);
    }
    std::vector<std::uint32_t> animationOffset(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const TiPartPlan& part = plan.parts[i];
        if (!part.params.empty()) {
            w.alignTo(4);
            w.patch32(paramsAt[i], static_cast<std::uint32_t>(w.size()));
            w.raw(part.params);
        }
        if (part.animation) {
            w.alignTo(16);
            animationOffset[i] = static_cast<std::uint32_t>(w.size());
            w.raw(buildTiAnimBlock(*part.animation));
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        const TiPartPlan& part = plan.parts[i];
        std::uint32_t offset = animationOffset[i];
        if (part.sharedAnimationOf)
            offset = animationOffset[static_cast<std::size_t>(*part.sharedAnimationOf)];
        w.patch32(animationAt[i], offset);
    }
    return w.bytes();
}

// ---- parameter blocks ------------------------------------------------------------------------------

// Text window setup of a text part (52 bytes at 2048).
struct TiTextSetupPlan {
    std::uint32_t flags = 0;
    std::int32_t font = 0;
    std::int32_t colour = 0;
    std::int32_t lineMode = 2;
    std::int32_t columnPitch = 0;
    std::int32_t linePitch = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    std::int32_t effect = 0;
    std::int32_t alignment = 0;
    float revealSpeed = 0.0f;
    float rubyScale = 0.5f;
    std::int32_t fontSize = 25;
};

inline std::vector<std::uint8_t> tiTextSetupBytes(const TiTextSetupPlan& s)
{
    ByteWriter w;
    w.u32(s.flags).s32(s.font).s32(s.colour).s32(s.lineMode).s32(s.columnPitch).s32(s.linePitch);
    w.f32(s.scaleX).f32(s.scaleY).s32(s.effect).s32(s.alignment).f32(s.revealSpeed).f32(s.rubyScale).s32(s.fontSize);
    return w.bytes();
}

// A text part's block: the initial text, and the setup unless left out.
inline std::vector<std::uint8_t> tiTextParams(const std::string& text,
                                              const std::optional<TiTextSetupPlan>& setup = TiTextSetupPlan{})
{
    ByteWriter w;
    w.text(text, 2048);
    if (setup)
        w.raw(tiTextSetupBytes(*setup));
    return w.bytes();
}

inline std::vector<std::uint8_t> tiGaugeParams(std::uint32_t flags, std::int32_t axis, float fill, float offset)
{
    ByteWriter w;
    w.u32(flags).s32(axis).f32(fill).f32(offset);
    return w.bytes();
}

inline std::vector<std::uint8_t> tiStripedParams(std::int32_t stepX, std::int32_t stepY, std::int32_t count)
{
    ByteWriter w;
    w.u32(0).s32(stepX).s32(stepY).s32(count);
    return w.bytes();
}

struct TiNumberPlan {
    std::uint32_t flags = 0;
    std::int32_t alignment = 0;
    std::int32_t digits = 0;
    std::int32_t spacing = 0;
    std::int32_t slots[15] = {}; // image numbers, 0 none
    std::int64_t value = 0;
};

inline std::vector<std::uint8_t> tiNumberParams(const TiNumberPlan& s)
{
    ByteWriter w;
    w.u32(s.flags).s32(s.alignment).s32(s.digits).s32(s.spacing).u32(0);
    for (std::int32_t slot : s.slots)
        w.s32(slot);
    w.zeros(152 - w.size());
    const auto value = static_cast<std::uint64_t>(s.value);
    w.u32(static_cast<std::uint32_t>(value)).u32(static_cast<std::uint32_t>(value >> 32));
    return w.bytes();
}

struct TiListPlan {
    std::uint32_t flags = 0;
    std::int32_t axis = 2;
    std::int32_t visibleRows = 3;
    float firstFrame = 0, lastFrame = 40;
    std::int32_t itemTemplate = 0;
    std::int32_t cursorTemplate = -1;
    std::int32_t columns = 1;
    float pitchX = 0, pitchY = 0;
};

inline std::vector<std::uint8_t> tiListParams(const TiListPlan& s)
{
    ByteWriter w;
    w.u32(s.flags).s32(s.axis).s32(s.visibleRows).f32(s.firstFrame).f32(s.lastFrame).u32(0);
    w.s32(s.itemTemplate).s32(s.cursorTemplate).u32(0).s32(s.columns).f32(s.pitchX).f32(s.pitchY);
    return w.bytes();
}

// A page selector's block (588 bytes): selection on, the selected page.
inline std::vector<std::uint8_t> tiPageSelectorParams(bool selects, std::int32_t page)
{
    ByteWriter w;
    w.u32(selects ? 0x2 : 0).zeros(580).s32(page);
    return w.bytes();
}

} // namespace testsupport
