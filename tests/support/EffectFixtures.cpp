/*
 * Writes the effect tables and small packages byte by byte, then combines them into one fixture
 * set. The tables refer to each other by position: a data row's start step holds an index into the
 * file list, and the name there picks the package in the archive. Non-resident names sit in a
 * table of their own, with their own indices.
 */
#include "support/EffectFixtures.h"

#include <algorithm>

#include "support/ByteWriter.h"
#include "support/Cl3Writer.h"
#include "support/KvdWriter.h"
#include "support/Mgp2Writer.h"

namespace testsupport {

std::string effectPath(const std::string& name) { return "halvane/effect/" + name; }

std::vector<std::uint8_t> effectDataFile(const std::vector<EffectRowPlan>& rows)
{
    ByteWriter out;
    for (const EffectRowPlan& row : rows) {
        // A row is 32 + 4 + 5 * 16 = 116 bytes. All five steps are written, and those left unset
        // are zeros, which read as an end at frame 0.
        out.text(row.name, 32).u32(0);
        for (const EffectStepPlan& step : row.steps)
            out.s32(step.frame).s32(step.kind).s32(step.value).s32(step.extra);
    }
    return out.bytes();
}

std::vector<std::uint8_t> effectFileList(const std::vector<std::string>& names)
{
    ByteWriter out;
    for (const std::string& name : names) {
        // A name of 32 characters fills its field without a terminator.
        const std::size_t length = std::min<std::size_t>(name.size(), 32);
        out.raw(name.data(), length).zeros(32 - length);
    }
    return out.bytes();
}

std::vector<std::uint8_t> effectHeaderFile(std::uint32_t count)
{
    ByteWriter out;
    out.u32(count).u32(8);
    return out.bytes();
}

std::vector<std::uint8_t> nonresidentNamesFile(const std::vector<NonresidentNamePlan>& entries)
{
    ByteWriter out;
    for (const NonresidentNamePlan& entry : entries)
        out.text(entry.name, 32).u16(entry.resident);
    return out.bytes();
}

namespace {

std::vector<std::uint8_t> arrowModel()
{
    Mgp2Writer m;
    // Every y is 0, which keeps the arrow flat; the head's tip is at x = 1 and the tail reaches
    // back to x = -0.6.
    m.vertices = {{-0.2f, 0, -0.3f}, {1.0f, 0, 0}, {-0.2f, 0, 0.3f}, {-0.6f, 0, -0.15f}, {-0.2f, 0, 0}, {-0.6f, 0, 0.15f}};
    Mgp2Polygon& head = m.polygon({0, 1, 2});
    for (auto& c : head.colours)
        c = {0.95f, 0.2f, 0.15f};
    Mgp2Polygon& tail = m.polygon({3, 4, 5});
    for (auto& c : tail.colours)
        c = {0.2f, 0.9f, 0.3f};
    m.part(0, 2);
    return m.build();
}

EffectRowPlan startRow(const std::string& name, int index, int endFrame)
{
    EffectRowPlan row;
    row.name = name;
    row.steps[0] = {0, 1, index, 0};
    row.steps[1] = {endFrame, 0, 0, 0};
    return row;
}

} // namespace

std::vector<std::uint8_t> effectPackage(int frames, bool arrow)
{
    KvdWriter w;
    KvdRecord& r = w.record("effect");
    r.flags = kvdStart | kvdEndWithTimeline;
    // The length enters only through the second key: for 20 frames the track holds 1 from frame 0
    // to frame 20.
    r.track(4) = {kvdKey(0, {1}), kvdKey(frames, {1})};
    if (arrow) {
        r.commands.push_back(kvdCommand(0, 3, {0, 0, 0}));
        w.resources.push_back({"arrow", "fx/arrow.mgp", 0, 1});
    }
    Cl3Writer c;
    const std::uint32_t kv = c.addFile("fx/effect.kvd", w.build());
    // The model is added before the link is made, as the link needs its index: the KV file is 0
    // and the model 1, in slot 0.
    if (arrow)
        c.addLink(kv, c.addFile("fx/arrow.mgp", arrowModel()), 0);
    return c.build();
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> fixtureEffectFiles()
{
    // Sized by the highest index, giving 258 names; those not set below stay empty but keep their
    // place, since the index is the position.
    std::vector<std::string> names(kFixtureSlow + 1);
    names[kFixtureShort] = "short.CL3";
    names[kFixtureArrow] = "arrow.CL3";
    // Listed here but left out of the files returned below, so looking it up finds no package.
    names[kFixtureMissing] = "missing.CL3";
    names[kFixtureLong] = "long.CL3";
    // Several indices may share a name; one archived package then serves them all.
    names[kFixtureGlint] = "long.CL3";
    names[kFixtureHit] = "short.CL3";
    names[kFixtureSlow] = "short.CL3";

    // 59 rows, so that the two after kRowHit exist as well.
    std::vector<EffectRowPlan> rows(kRowHit + 3);
    for (int icon = 1; icon <= 14; ++icon)
        rows[static_cast<std::size_t>(icon)] = startRow("aura", kFixtureLong, 0);
    // Row 10 was filled by the aura loop, so this has to come after it; the name and both steps
    // are replaced.
    rows[kRowTimeline].name = "timeline";
    rows[kRowTimeline].steps[0] = {10, 1, kFixtureLong, 0};
    rows[kRowTimeline].steps[1] = {40, 0, 0, 0};
    rows[kRowHold].name = "hold";
    rows[kRowHold].steps[0] = {0, 1, kFixtureLong, 0};
    rows[kRowHold].steps[1] = {0, 3, 0, 0};
    rows[kRowSounds].name = "sounds";
    rows[kRowSounds].steps[0] = {0, 2, 60, 0};
    rows[kRowSounds].steps[1] = {0, 2, 69, 0};
    rows[kRowSounds].steps[2] = {1, 0, 0, 0};
    rows[kRowFive].name = "five";
    // Fills every step, so this row has no end step.
    for (EffectStepPlan& step : rows[kRowFive].steps)
        step = {0, 1, kFixtureLong, 0};
    for (int hit : {static_cast<int>(kRowHit), kRowHit + 1, kRowHit + 2})
        rows[static_cast<std::size_t>(hit)] = startRow("hit", kFixtureShort, 30);

    return {
        {effectPath("EffectData.dat"), effectDataFile(rows)},
        {effectPath("EffectFList.dat"), effectFileList(names)},
        {effectPath("effect.dat"), effectHeaderFile(static_cast<std::uint32_t>(names.size()))},
        {effectPath("short.CL3"), effectPackage(20)},
        {effectPath("arrow.CL3"), effectPackage(1000, true)},
        {effectPath("long.CL3"), effectPackage(1000)},
        {effectPath("nonres.CL3"), effectPackage(20)},
    };
}

std::vector<std::uint8_t> nonresidentFixtureNames()
{
    // 302 entries, as the last index is 301; the second value of an entry is its resident mark.
    std::vector<NonresidentNamePlan> names(kFixtureMarkedResident + 1);
    names[kFixtureNonresident] = {"nonres.CL3", 0};
    names[kFixtureMarkedResident] = {"arrow.CL3", 1};
    return nonresidentNamesFile(names);
}

} // namespace testsupport
