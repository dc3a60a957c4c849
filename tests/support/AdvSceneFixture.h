// Event scenes for tests: a scene's script spelled out as its ADV opcodes
// (assembled into an STCM2 image with the label "main" and wrapped in the
// CL3 container the scene loads from "/EVENT/SCRIPT/%04u/main.CL3" of the
// SCRIPT archive), the hub's parts texture, the event font and the system
// texts the scenes show.
//
//   AdvSceneScript scene;
//   scene.open().waitFrames(30).motion(AdvSceneScript::Motion{...}).close();
//   files.push_back(scene.file(7));   // scene 7
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class Stcm2Assembler;

// A file of one of the game's archives.
struct AdvSceneFile {
    std::int32_t archiveId;
    std::string path; // inside the archive
    std::vector<std::uint8_t> data;
};

class AdvSceneScript {
public:
    // Arguments of the layer motion (opcode 3171).
    struct Motion {
        std::int32_t kind = 100; // 100 backgrounds, 200 characters, 300 the still
        std::int32_t key = 0;    // characters: the key; the still: the loop flag
        std::int32_t flags = 3;  // 0x1 channel A, 0x2 channel B; 0 or less stops
        std::int32_t wait = 0;
        float x = 0, y = 0, frames = 0, seconds = 0;
    };

    AdvSceneScript();
    ~AdvSceneScript();
    AdvSceneScript(AdvSceneScript&&) noexcept;
    AdvSceneScript& operator=(AdvSceneScript&&) noexcept;

    AdvSceneScript& open(std::int32_t mode = 0);  // 3001
    AdvSceneScript& close();                      // 3002
    AdvSceneScript& mode(std::int32_t mode);      // 3003
    AdvSceneScript& busy(std::int32_t mask, bool wait);       // 3005 101
    AdvSceneScript& waitFrames(std::int32_t frames);          // 3005 102
    AdvSceneScript& waitSeconds(float seconds);               // 3005 103
    AdvSceneScript& locks(std::int32_t bits, std::int32_t how); // 3005 201: how 1 sets, -1 clears, 0 replaces
    AdvSceneScript& waitDecide();                             // 3005 301
    AdvSceneScript& fadeColour(float red, float green, float blue); // 3005 501
    AdvSceneScript& fadeStart(std::int32_t kind, float level, float seconds); // 3005 502
    AdvSceneScript& sceneByte(std::int32_t value);            // 3006
    AdvSceneScript& motion(const Motion& m);                  // 3171
    // Any opcode: integers as immediates or variables, floats as variables.
    AdvSceneScript& op(std::uint32_t opcode, const std::vector<std::int32_t>& ints);

    // An argument of any kind: an integer, a float, a text (a data block of
    // the image, as the scripts hold their texts) or a named variable of the
    // script (one the opcode may write and a later one read).
    struct Value {
        enum Kind { kInt, kFloat, kText, kVariable } kind = kInt;
        std::int32_t i = 0;
        float f = 0;
        std::string text;
        Value(std::int32_t value) : i(value) {}
        Value(float value) : kind(kFloat), f(value) {}
        Value(const char* value) : kind(kText), text(value) {}
        static Value variable(std::string name)
        {
            Value v(0);
            v.kind = kVariable;
            v.text = std::move(name);
            return v;
        }
    };
    // A place in the script, a jump to it, and a jump to it unless the
    // integer variable holds the value (the script goes on when it does).
    AdvSceneScript& label(const std::string& name);
    AdvSceneScript& jump(const std::string& name);
    AdvSceneScript& jumpUnlessEqual(const std::string& variable, std::int32_t value, const std::string& name);
    // An integer variable of the script, declared once before its uses.
    AdvSceneScript& variable(const std::string& name, std::int32_t initial = 0);
    AdvSceneScript& opWith(std::uint32_t opcode, const std::vector<Value>& args);

    // The script's STCM2 image (it returns at its end) and its container.
    std::vector<std::uint8_t> image() const;
    std::vector<std::uint8_t> container() const;
    // The container as scene n's file.
    AdvSceneFile file(std::int32_t scene) const;

private:
    struct Arg;
    AdvSceneScript& emit(std::uint32_t opcode, const std::vector<Arg>& args);

    std::unique_ptr<Stcm2Assembler> assembler_;
    int variables_ = 0;
};

// A line of an event's talk data (the record the script's 3020 200 plays by key).
struct AdvTalkLine {
    std::int32_t key = 0;
    std::int32_t chara = 0;   // the speaking character's key
    std::int32_t pose = 0;    // > 0: a pose code
    std::int32_t front = -1;  // < 0: the draw order stays
    std::string name;         // the name plate
    std::int32_t face = -1;   // 0 removes the face, > 0 shows that one, < 0 keeps it
    std::int32_t voice = 0;   // > 0: the voice line
    std::string text;
};
// Scene n's talk data "/EVENT/SCRIPT/DATA/%04u.gbin" (SCRIPT) with the lines.
AdvSceneFile advTalkData(std::int32_t scene, const std::vector<AdvTalkLine>& lines);

// The hub's parts texture "/EVENT/parts1.tid" (GAME), a small texture of one colour.
AdvSceneFile advPartsTexture();
// The parts texture at its full size (2880 x 2056, DXT1), each piece the
// event windows cut from it in a colour of its own on grey.
AdvSceneFile advPartsAtlas();
// The same with pieces of one's own: `paint` gives a texel's colour
// (0xAABBGGRR; alpha below 128 is clear), or nothing to keep the piece's
// colour there. A wider texture (a multiple of 4) also holds the choices'
// bars, whose right caps end at texel 3360.
using AdvPartsPaint = std::function<std::optional<std::uint32_t>(std::uint32_t x, std::uint32_t y)>;
AdvSceneFile advPartsAtlas(const AdvPartsPaint& paint, std::uint32_t width = 2880);
// The event font "/window/font/adv_sysfont.ffu" (SYSTEM) from a font file.
AdvSceneFile advEventFont(const std::filesystem::path& fontFile);
// "TextData.bin" with the quit prompt's text 508 and any others.
AdvSceneFile advSystemTexts(const std::map<int, std::string>& texts);
inline constexpr const char* kAdvQuitText = "Quit the game?";

} // namespace testsupport
