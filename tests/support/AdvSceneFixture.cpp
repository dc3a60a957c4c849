/*
 * Builds, in memory, the files an event scene loads, each returned with its archive number and its
 * path inside the archive. A script grows by chained calls that append opcodes to one assembler,
 * and constants that don't fit into an opcode become numbered variables or text blocks beside the
 * code. image() finishes a copy of the assembler, container() wraps that image and file() gives it
 * the scene's path, so a script can be built and then extended. The free functions make the talk
 * data, parts texture, font and system texts that go with it.
 */
#include "support/AdvSceneFixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "support/Cl3Writer.h"
#include "support/RecordTableWriter.h"
#include "support/Stcm2Assembler.h"
#include "support/SystemTextWriter.h"
#include "support/TidWriter.h"

namespace testsupport {

namespace {

// The largest integer written straight into an opcode: 0x3FFFFFFF still is, while 0x40000000 and
// -1 go through a variable.
constexpr std::int32_t kImmediateLimit = 0x3FFFFFFF;

} // namespace

// An argument: an integer or a float.
struct AdvSceneScript::Arg {
    // Chooses whether emit reads i or f; the other is left 0.
    bool isFloat;
    std::int32_t i;
    float f;
};

// The label is exported before any opcode is added, so "main" marks the start of the script.
AdvSceneScript::AdvSceneScript() : assembler_(std::make_unique<Stcm2Assembler>())
{
    assembler_->exportLabel("main");
}
// The destructor and the moves are defined here because the header only declares Stcm2Assembler,
// and unique_ptr needs the whole type to delete it. A script that was moved from has no assembler
// and can't take opcodes until another is assigned to it.
AdvSceneScript::~AdvSceneScript() = default;
AdvSceneScript::AdvSceneScript(AdvSceneScript&&) noexcept = default;
AdvSceneScript& AdvSceneScript::operator=(AdvSceneScript&&) noexcept = default;

// Immediates hold 30 bits without a sign: other integers and every float
// come from a variable of the image.
AdvSceneScript& AdvSceneScript::emit(std::uint32_t opcode, const std::vector<Arg>& args)
{
    std::vector<Stcm2Operand> operands;
    for (const Arg& arg : args) {
        if (!arg.isFloat && arg.i >= 0 && arg.i <= kImmediateLimit) {
            operands.push_back(Imm(static_cast<std::uint32_t>(arg.i)));
            continue;
        }
        // The counter is shared with opWith and never goes back, so generated names such as "arg0"
        // and "text1" stay distinct over the whole script.
        const std::string name = "arg" + std::to_string(variables_++);
        if (arg.isFloat)
            assembler_->floatVariable(name, 1, {arg.f});
        else
            assembler_->variable(name, Stcm2Assembler::kInt, 1, {static_cast<std::uint32_t>(arg.i)});
        operands.push_back(Var(name));
    }
    assembler_->op(opcode, operands);
    return *this;
}

AdvSceneScript& AdvSceneScript::op(std::uint32_t opcode, const std::vector<std::int32_t>& ints)
{
    std::vector<Arg> args;
    for (std::int32_t i : ints)
        args.push_back({false, i, 0});
    return emit(opcode, args);
}

// The name reaches the assembler as it is, so it must differ from the generated ones such as
// "arg0".
AdvSceneScript& AdvSceneScript::variable(const std::string& name, std::int32_t initial)
{
    assembler_->variable(name, Stcm2Assembler::kInt, 1, {static_cast<std::uint32_t>(initial)});
    return *this;
}

// Like emit, but an argument may also be a text or a variable the caller declared. The order of
// the values is the order of the operands.
AdvSceneScript& AdvSceneScript::opWith(std::uint32_t opcode, const std::vector<Value>& args)
{
    std::vector<Stcm2Operand> operands;
    for (const Value& value : args) {
        switch (value.kind) {
        case Value::kText: {
            const std::string name = "text" + std::to_string(variables_++);
            // One byte more than the text, for its closing zero: "Hi" takes 3.
            assembler_->textBlock(name, value.text, value.text.size() + 1);
            operands.push_back(Label(name));
            break;
        }
        case Value::kVariable:
            // For this kind, text holds the variable's name and not something to show.
            operands.push_back(Var(value.text));
            break;
        case Value::kFloat: {
            const std::string name = "arg" + std::to_string(variables_++);
            assembler_->floatVariable(name, 1, {value.f});
            operands.push_back(Var(name));
            break;
        }
        case Value::kInt:
            if (value.i >= 0 && value.i <= kImmediateLimit) {
                operands.push_back(Imm(static_cast<std::uint32_t>(value.i)));
            } else {
                const std::string name = "arg" + std::to_string(variables_++);
                assembler_->variable(name, Stcm2Assembler::kInt, 1, {static_cast<std::uint32_t>(value.i)});
                operands.push_back(Var(name));
            }
            break;
        }
    }
    assembler_->op(opcode, operands);
    return *this;
}

AdvSceneScript& AdvSceneScript::label(const std::string& name)
{
    // The prefix keeps the caller's places apart from the exported "main": label("main") makes
    // "at:main". Both jumps add the same prefix.
    assembler_->label("at:" + name);
    return *this;
}
AdvSceneScript& AdvSceneScript::jump(const std::string& name)
{
    assembler_->op(6, {Label("at:" + name)});
    return *this;
}
// The value is written as an immediate without the detour emit makes, so it must lie between 0 and
// kImmediateLimit.
AdvSceneScript& AdvSceneScript::jumpUnlessEqual(const std::string& variable, std::int32_t value, const std::string& name)
{
    // The integer test goes on when its relation (4: equal) holds and jumps otherwise.
    assembler_->op(3, {Var(variable), Imm(4), Imm(static_cast<std::uint32_t>(value)), Label("at:" + name)});
    return *this;
}

AdvSceneScript& AdvSceneScript::open(std::int32_t mode) { return op(3001, {mode}); }
AdvSceneScript& AdvSceneScript::close() { return op(3002, {}); }
AdvSceneScript& AdvSceneScript::mode(std::int32_t mode) { return op(3003, {mode}); }
// Opcode 3005 covers many commands; its first argument chooses which, and the rest depend on that
// choice.
AdvSceneScript& AdvSceneScript::busy(std::int32_t mask, bool wait) { return op(3005, {101, mask, wait ? 1 : 0}); }
AdvSceneScript& AdvSceneScript::waitFrames(std::int32_t frames) { return op(3005, {102, frames}); }
AdvSceneScript& AdvSceneScript::waitSeconds(float seconds)
{
    // The float belongs in argument 5, so zeros fill arguments 1 to 4. The fades below keep to the
    // same layout, with their floats from argument 5 on.
    return emit(3005, {{false, 103, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {true, 0, seconds}});
}
AdvSceneScript& AdvSceneScript::locks(std::int32_t bits, std::int32_t how) { return op(3005, {201, bits, how}); }
AdvSceneScript& AdvSceneScript::waitDecide() { return op(3005, {301}); }
AdvSceneScript& AdvSceneScript::fadeColour(float red, float green, float blue)
{
    return emit(3005, {{false, 501, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0},
                       {true, 0, red}, {true, 0, green}, {true, 0, blue}});
}
AdvSceneScript& AdvSceneScript::fadeStart(std::int32_t kind, float level, float seconds)
{
    // The kind is argument 1, the level argument 5 and the time argument 6.
    return emit(3005, {{false, 502, 0}, {false, kind, 0}, {false, 0, 0}, {false, 0, 0}, {false, 0, 0},
                       {true, 0, level}, {true, 0, seconds}});
}
AdvSceneScript& AdvSceneScript::sceneByte(std::int32_t value) { return op(3006, {value}); }

AdvSceneScript& AdvSceneScript::motion(const Motion& m)
{
    // Backgrounds: 1 flags, 2 wait; characters: 1 key, 2 flags, 3 wait;
    // the still: 1 flags, 2 loop, 3 wait; then 5 x, 6 y, 7 frames, 8 time.
    std::vector<Arg> args = {{false, m.kind, 0}};
    // Key 5, flags 3 and wait 1 become 5, 3, 1 for kind 200, but 3, 5, 1 for the still, whose key
    // field carries the loop flag. Kind 100 ignores the key and fills argument 3 with 0. A kind
    // other than 100 and 200 takes the still's order.
    if (m.kind == 100)
        args.insert(args.end(), {{false, m.flags, 0}, {false, m.wait, 0}, {false, 0, 0}});
    else if (m.kind == 200)
        args.insert(args.end(), {{false, m.key, 0}, {false, m.flags, 0}, {false, m.wait, 0}});
    else
        args.insert(args.end(), {{false, m.flags, 0}, {false, m.key, 0}, {false, m.wait, 0}});
    // The leading 0 fills argument 4, which puts the four floats at 5 to 8.
    args.insert(args.end(), {{false, 0, 0}, {true, 0, m.x}, {true, 0, m.y}, {true, 0, m.frames}, {true, 0, m.seconds}});
    return emit(3171, args);
}

std::vector<std::uint8_t> AdvSceneScript::image() const
{
    // The closing opcode goes into a copy, so the script itself stays open: image() may be called
    // again, or more opcodes added after it.
    Stcm2Assembler copy = *assembler_;
    copy.op(0); // return: the thread ends
    return copy.build();
}

std::vector<std::uint8_t> AdvSceneScript::container() const
{
    Cl3Writer w;
    w.addFile("main.stc", image());
    return w.build();
}

// The scene number is padded to four digits: scene 7 becomes "EVENT/SCRIPT/0007/main.CL3".
AdvSceneFile AdvSceneScript::file(std::int32_t scene) const
{
    char path[64];
    std::snprintf(path, sizeof path, "EVENT/SCRIPT/%04d/main.CL3", scene);
    return {8, path, container()};
}

AdvSceneFile advTalkData(std::int32_t scene, const std::vector<AdvTalkLine>& lines)
{
    // Nine fields of 4 bytes, at offsets 0 to 32, fill the record. A new field needs a larger
    // size, its offset declared below and its value set in the loop.
    constexpr std::uint32_t kRecordSize = 36;
    RecordTableWriter w(false, kRecordSize);
    for (std::uint16_t offset : {0, 4, 8, 12, 16, 24, 28})
        w.field(RecordTableWriter::kType32, offset);
    // The strings sit between and after the numbers, at 20 for the name and 32 for the text, so
    // they are declared apart with their own type.
    w.field(RecordTableWriter::kTypeString, 20).field(RecordTableWriter::kTypeString, 32);
    for (const AdvTalkLine& line : lines) {
        auto record = w.record();
        record.s32(0, line.key).s32(4, line.chara).s32(8, line.pose).s32(12, line.front).s32(16, 0);
        record.s32(24, line.face).s32(28, line.voice).string(20, line.name).string(32, line.text);
    }
    char path[64];
    std::snprintf(path, sizeof path, "/EVENT/SCRIPT/DATA/%04d.gbin", scene);
    return {8, path, w.buildGbn()};
}

// The null pointer makes an empty function, which the painting loop tests for, so every block
// keeps its plain colour.
AdvSceneFile advPartsAtlas() { return advPartsAtlas(nullptr); }

AdvSceneFile advPartsAtlas(const AdvPartsPaint& paint, std::uint32_t width)
{
    // Rounded down to whole blocks of 4 texels: 3362 becomes 3360. The default 2880 gives 720
    // blocks across and 514 down.
    const std::uint32_t textureWidth = width / 4 * 4;
    constexpr std::uint32_t textureHeight = 2056;
    struct Region {
        std::uint32_t x, y, w, h;
        std::uint8_t r, g, b;
    };
    // Later regions cover earlier ones.
    const Region regions[] = {
        {0, 630, 1908, 780, 40, 60, 110},     // main message window, left piece
        {0, 1430, 1908, 623, 60, 80, 140},    // main message window, right piece
        {8, 0, 220, 608, 70, 70, 90},         // backlog row panel: caps and middle
        {232, 176, 620, 220, 120, 120, 120},  // backlog back button
        {232, 400, 620, 220, 200, 200, 200},  // backlog back button, pressed
        {860, 4, 623, 220, 40, 200, 60},      // skip icon
        {860, 228, 623, 220, 50, 80, 230},    // auto icon
        {1500, 4, 512, 150, 200, 200, 60},    // replay button
        {1500, 160, 512, 292, 250, 250, 150}, // replay button, pressed
        {1928, 628, 148, 224, 250, 240, 120}, // next cursor
        {1930, 900, 625, 220, 220, 40, 40},   // hidden-windows icon
        {2092, 588, 784, 304, 180, 60, 160},  // backlog title plate
        {34, 158, 478, 195, 60, 110, 90},     // small message window, left piece
        {35, 355, 475, 195, 70, 130, 100},    // small message window, right piece
        {230, 0, 564, 165, 150, 100, 50},     // name plate: caps and middle
    };
    // The pieces are one colour each, a block taking the colour of the
    // region over its first texel; painted texels are encoded as they are.
    const std::uint32_t blocksX = textureWidth / 4, blocksY = textureHeight / 4;
    // Looks through all regions without stopping, so the last match wins: (232, 160) lies in the
    // small window's left piece and in the name plate, and takes the name plate's colour. Red is
    // the lowest byte, so 40, 60, 110 gives 0xFF6E3C28. A texel outside every region is grey.
    auto regionColour = [&regions](std::uint32_t x, std::uint32_t y) {
        std::uint32_t colour = 0xFF5A5A5Au;
        for (const Region& region : regions)
            if (x >= region.x && x < region.x + region.w && y >= region.y && y < region.y + region.h)
                colour = 0xFF000000u | (std::uint32_t{region.b} << 16) | (std::uint32_t{region.g} << 8) | region.r;
        return colour;
    };
    TidTextureLayout texture = dxt1Texture("parts1", textureWidth, textureHeight);
    // A DXT1 block takes 8 bytes, so the default size needs 2960640.
    texture.pixels.reserve(std::size_t{blocksX} * blocksY * 8);
    for (std::uint32_t by = 0; by < blocksY; ++by) {
        for (std::uint32_t bx = 0; bx < blocksX; ++bx) {
            // Only the block's first texel is looked up, so a region that starts inside a block
            // shows from the next one: the icon at x 1930 begins at 1932.
            const std::uint32_t plain = regionColour(bx * 4, by * 4);
            std::uint32_t texels[16];
            bool painted = false;
            for (std::uint32_t i = 0; i < 16; ++i) {
                // i runs along the rows of the block: 6 is column 2, row 1. Texels the painter
                // leaves alone take the plain colour, and one painted texel is enough to have the
                // whole block encoded texel by texel.
                const std::optional<std::uint32_t> own = paint ? paint(bx * 4 + i % 4, by * 4 + i / 4) : std::nullopt;
                painted = painted || own.has_value();
                texels[i] = own.value_or(plain);
            }
            if (painted) {
                appendDxt1Texels(texture, texels);
            } else {
                // With both end colours equal and every index 0, the block is one even colour and
                // needs no search for end colours.
                const std::uint16_t colour = rgb565(plain);
                appendDxt1Block(texture, colour, colour, 0);
            }
        }
    }
    return {2, "EVENT/parts1.tid", buildExtendedTid(std::move(texture))};
}

// Has the same archive and path as the atlas, so a test supplies one or the other.
AdvSceneFile advPartsTexture() { return {2, "EVENT/parts1.tid", buildArgbTid("parts1", 16, 16, 0xFF, 0x40, 0x80, 0xC0)}; }

AdvSceneFile advEventFont(const std::filesystem::path& fontFile)
{
    // A file that can't be opened raises no error here and gives an entry with empty data.
    std::ifstream in(fontFile, std::ios::binary);
    return {0, "window/font/adv_sysfont.ffu",
            std::vector<std::uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}};
}

AdvSceneFile advSystemTexts(const std::map<int, std::string>& texts)
{
    std::map<int, std::string> all = texts;
    // emplace leaves an existing entry alone, so a caller's own text 508 wins over the default.
    all.emplace(508, kAdvQuitText);
    return {2, "vorlanth/TextData.bin", textDataFile(all)};
}

} // namespace testsupport
