// The sample's figures: the player's avatar, the enemies and the floor's
// objects, each a few coloured boxes written with the ISM2 model writer.
// They stand still (no motions): a model without a motion counts as one
// whose motion is over, so every action of the dungeon goes on as it would.
#include "SampleDungeon.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/CompositionWriter.h"
#include "support/Ism2ModelWriter.h"
#include "support/TidWriter.h"

namespace sampledata {

namespace {

using testsupport::Ism2TestModel;

// A box of a figure: its extent and the texture (index into the figure's
// textures) it is painted with.
struct Box {
    float halfX, halfZ, bottom, top;
    int texture = 0;
};

// The boxes as one model of one node: a shape and a material for each
// texture, the boxes of a texture in its shape.
Ism2TestModel figure(const std::vector<Box>& boxes, const std::vector<std::string>& textures)
{
    Ism2TestModel m = testsupport::texturedSquare(0.5f, textures);
    m.vertices.clear();
    m.shapes.clear();
    m.materials.clear();
    for (std::size_t t = 0; t < textures.size(); ++t) {
        const auto key = static_cast<std::uint32_t>(200 + t);
        m.materials.push_back({key, static_cast<std::int32_t>(t + 1), {}});
        m.shapes.push_back({static_cast<std::uint32_t>(t + 1), key, {}});
    }
    for (const Box& box : boxes) {
        const Ism2TestModel part = testsupport::texturedBox(box.halfX, box.halfZ, box.bottom, box.top, {});
        const auto first = static_cast<std::uint16_t>(m.vertices.size());
        m.vertices.insert(m.vertices.end(), part.vertices.begin(), part.vertices.end());
        for (std::uint16_t index : part.shapes[0].indices)
            m.shapes[static_cast<std::size_t>(box.texture)].indices.push_back(static_cast<std::uint16_t>(first + index));
    }
    return m;
}

std::vector<std::uint8_t> solid(const std::string& name, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return testsupport::buildArgbTid(name, 2, 2, 0xFF, r, g, b);
}

// The blob shadow under a figure: a soft dark disc, clear outside it.
std::vector<std::uint8_t> shadowDisc()
{
    constexpr std::uint32_t kSide = 16;
    testsupport::TidFileLayout layout;
    layout.argb = true;
    testsupport::TidTextureLayout t;
    t.name = "obj_sh_01_c";
    t.width = kSide;
    t.height = kSide;
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - kSide / 2.0f;
            const float dy = static_cast<float>(y) + 0.5f - kSide / 2.0f;
            const float edge = 1.0f - (dx * dx + dy * dy) / (kSide * kSide / 4.0f);
            const auto alpha = static_cast<std::uint8_t>(edge > 0.0f ? 150.0f * std::min(edge * 2.0f, 1.0f) : 0.0f);
            t.pixels.insert(t.pixels.end(), {alpha, 0, 0, 0});
        }
    layout.textures = {t};
    return testsupport::buildTid(layout);
}

// ---- the player --------------------------------------------------------------------------------------

const std::string kPlayerFolder = "/vorlanth/ModelPC/sample";

// The weapon files of every character's row, each hung on its joint of the
// body.
const char* const kWeaponFiles[] = {
    "pc01_weapon_add.ism2",       "pc02_weapon_close_add.ism2", "pc02_weapon_open_add.ism2",
    "pc03_weapon_add.ism2",       "pc04_free_r_weapon_add.ism2", "pc04_free_l_weapon_add.ism2",
    "pc04_r_weapon_add.ism2",     "pc04_l_weapon_add.ism2",     "pc05_r_weapon_add.ism2",
    "pc05_l_weapon_add.ism2",     "pc06_weapon_add.ism2",       "pc07_r_weapon_add.ism2",
    "pc07_l_weapon_add.ism2",     "pc08_weapon_close_add.ism2", "pc08_weapon_open_add.ism2",
    "pc09_weapon_add.ism2",
};

// A traveller in a blue tunic with a light head, facing +z, the joints of
// the weapon rows at its hands.
Ism2TestModel playerBody()
{
    Ism2TestModel m = figure({{0.22f, 0.14f, 0.0f, 0.72f, 0}, {0.14f, 0.13f, 0.74f, 1.02f, 1}}, {"tunic.tid", "face.tid"});
    struct Joint {
        const char* name;
        float x;
    };
    const Joint joints[] = {{"weapon", 0.3f},       {"joint34_wp_c", 0.3f}, {"joint_wp_p", 0.3f},
                            {"free_r_weapon", 0.3f}, {"free_l_weapon", -0.3f}, {"r_hand", 0.3f},
                            {"l_weapon", -0.3f},     {"l_hand", -0.3f},      {"r_weapon", 0.3f},
                            {"weapon_close", 0.3f},  {"weapon_on", 0.3f}};
    for (const Joint& joint : joints)
        m.nodes.push_back({joint.name, 0, static_cast<std::int32_t>(m.nodes.size()), false, {joint.x, 0.45f, 0.1f}});
    return m;
}

// A blade held upright: a thin pale bar.
Ism2TestModel blade() { return figure({{0.03f, 0.03f, -0.1f, 0.5f, 0}}, {"blade.tid"}); }

void addPlayer(std::map<std::string, std::vector<std::uint8_t>>& files, std::vector<testsupport::CompTestRecord>& tableB)
{
    const std::string folder = kPlayerFolder.substr(1) + "/";
    files[folder + "MODEL/figure.ism2"] = testsupport::writeIsm2Model(playerBody());
    const std::vector<std::uint8_t> weapon = testsupport::writeIsm2Model(blade());
    for (const char* file : kWeaponFiles)
        files[folder + "MODEL/" + file] = weapon;
    files[folder + "TEXTURE/tunic.tid"] = solid("tunic", 50, 90, 190);
    files[folder + "TEXTURE/face.tid"] = solid("face", 235, 205, 170);
    files[folder + "TEXTURE/blade.tid"] = solid("blade", 220, 225, 235);
    // Every character (compositions 1 to 12; 0 reads 1) is the traveller.
    tableB.assign(13, testsupport::compRecord(kPlayerFolder, "figure.ism2", {}, {}));
}

// ---- the enemies ---------------------------------------------------------------------------------------

struct Enemy {
    int model;
    const char* file;
    std::vector<Box> boxes;
    const char* texture;
    std::uint8_t r, g, b;
};

void addEnemies(std::map<std::string, std::vector<std::uint8_t>>& files, std::vector<testsupport::CompTestRecord>& tableA)
{
    const std::string folder = "/vorlanth/ModelEnemy/sample";
    const Enemy enemies[] = {
        // A low green mound.
        {kMossBlobModel, "moss_blob.ism2", {{0.32f, 0.3f, 0.0f, 0.3f}, {0.2f, 0.18f, 0.3f, 0.45f}}, "moss.tid", 70, 150, 60},
        // Wide ember wings about a small body, off the ground.
        {kEmberBatModel, "ember_bat.ism2", {{0.1f, 0.1f, 0.45f, 0.7f}, {0.42f, 0.12f, 0.56f, 0.6f}}, "ember.tid", 215, 90, 40},
        // A tall block of stone with a head.
        {kStoneGolemModel, "stone_golem.ism2", {{0.4f, 0.3f, 0.0f, 1.1f}, {0.18f, 0.16f, 1.1f, 1.4f}}, "granite.tid", 120, 112, 140},
        // A purple mound with a spike on top.
        {kThornBlobModel, "thorn_blob.ism2", {{0.34f, 0.3f, 0.0f, 0.34f}, {0.06f, 0.06f, 0.34f, 0.7f}}, "thorn.tid", 150, 70, 160},
    };
    for (const Enemy& enemy : enemies) {
        files[folder.substr(1) + "/MODEL/" + enemy.file] = testsupport::writeIsm2Model(figure(enemy.boxes, {enemy.texture}));
        const std::string texture = enemy.texture;
        files[folder.substr(1) + "/TEXTURE/" + texture] =
            solid(texture.substr(0, texture.size() - 4), enemy.r, enemy.g, enemy.b);
        tableA[static_cast<std::size_t>(enemy.model)] = testsupport::compRecord(folder, enemy.file, {}, {});
    }
}

// ---- the floor's objects ---------------------------------------------------------------------------------
//
// The five compositions every floor preloads: 4 and 5 the looks of the
// floor's panels, 6 to 8 the three kinds of chest. Their files are read from
// the composition's entries, the textures in the order the model binds them.

struct FloorObject {
    int composition;
    const char* file;
    std::vector<Box> boxes;
    std::vector<std::string> textures;
    std::vector<std::array<std::uint8_t, 3>> colours;
};

void addFloorObjects(std::map<std::string, std::vector<std::uint8_t>>& files,
                     std::vector<testsupport::CompTestRecord>& tableA)
{
    const std::string folder = "/vorlanth/ModelObj";
    // A chest: its box and a lid of another colour.
    const std::vector<Box> chest = {{0.3f, 0.22f, 0.0f, 0.32f, 0}, {0.32f, 0.24f, 0.32f, 0.44f, 1}};
    const std::vector<Box> panel = {{0.4f, 0.4f, 0.01f, 0.03f, 0}};
    const FloorObject objects[] = {
        {4, "panel_a.ism2", panel, {"panel_a.tid"}, {{60, 110, 200}}},
        {5, "panel_b.ism2", panel, {"panel_b.tid"}, {{150, 70, 190}}},
        {6, "chest_wood.ism2", chest, {"chest_wood.tid", "chest_band.tid"}, {{140, 90, 45}, {210, 175, 60}}},
        {7, "chest_iron.ism2", chest, {"chest_iron.tid", "chest_band.tid"}, {{110, 115, 125}, {210, 175, 60}}},
        {8, "chest_ruby.ism2", chest, {"chest_ruby.tid", "chest_band.tid"}, {{160, 40, 60}, {210, 175, 60}}},
    };
    for (const FloorObject& object : objects) {
        files[folder.substr(1) + "/MODEL/" + object.file] = testsupport::writeIsm2Model(figure(object.boxes, object.textures));
        std::vector<std::string> entries;
        for (std::size_t t = 0; t < object.textures.size(); ++t) {
            const std::string& name = object.textures[t];
            const auto& c = object.colours[t];
            files[folder.substr(1) + "/TEXTURE/" + name] = solid(name.substr(0, name.size() - 4), c[0], c[1], c[2]);
            entries.push_back("TEXTURE/" + name);
        }
        // Each composition's files land in preload entries of their own.
        tableA[static_cast<std::size_t>(object.composition)] =
            testsupport::compRecord(folder, std::string("MODEL/") + object.file, entries, {}, 2,
                                    static_cast<std::int16_t>(8 * (object.composition - 4)));
    }
}

// ---- the map icons ---------------------------------------------------------------------------------------
//
// The marks that stand on the floor's special cells: the exit (a glowing blue
// pad over its four cells, a pale stone beacon in its middle) and the two
// kinds of stairs (stepped blocks of sandstone and of slate).

void addMapIcons(std::map<std::string, std::vector<std::uint8_t>>& files)
{
    const std::string folder = "halvane/DunIconMdl/";
    struct Icon {
        const char* file;
        std::vector<Box> boxes;
        std::vector<std::string> textures;
        std::vector<std::array<std::uint8_t, 3>> colours;
    };
    const std::vector<Box> steps = {{0.46f, 0.46f, 0.0f, 0.1f, 0}, {0.34f, 0.34f, 0.1f, 0.2f, 1}, {0.22f, 0.22f, 0.2f, 0.3f, 0}};
    const Icon icons[] = {
        {"obj_gl_01.ism2",
         {{0.9f, 0.9f, 0.0f, 0.03f, 1}, {0.1f, 0.1f, 0.0f, 1.1f, 0}, {0.18f, 0.18f, 1.1f, 1.3f, 1}},
         {"gate_stone.tid", "gate_glow.tid"},
         {{{215, 210, 195}}, {{90, 170, 250}}}},
        {"obj_sta_01.ism2", steps, {"stairs_sand.tid", "stairs_edge.tid"}, {{{200, 170, 110}}, {{150, 120, 70}}}},
        {"obj_sta_02.ism2", steps, {"stairs_slate.tid", "stairs_edge.tid"}, {{{90, 100, 120}}, {{150, 120, 70}}}},
    };
    for (const Icon& icon : icons) {
        files[folder + "MODEL/" + icon.file] = testsupport::writeIsm2Model(figure(icon.boxes, icon.textures));
        for (std::size_t t = 0; t < icon.textures.size(); ++t) {
            const std::string& name = icon.textures[t];
            const auto& c = icon.colours[t];
            files[folder + "TEXTURE/" + name] = solid(name.substr(0, name.size() - 4), c[0], c[1], c[2]);
        }
    }
}

} // namespace

void addModels(std::map<std::string, std::vector<std::uint8_t>>& files, std::map<int, std::vector<std::uint8_t>>& rows)
{
    std::vector<testsupport::CompTestRecord> tableA(kThornBlobModel + 1), tableB;
    addPlayer(files, tableB);
    addEnemies(files, tableA);
    addFloorObjects(files, tableA);
    addMapIcons(files);
    files["vorlanth/Texture/obj_sh_01_c.tid"] = shadowDisc();
    rows[23] = testsupport::compTable(tableA);
    rows[24] = testsupport::compTable(tableB);
}

} // namespace sampledata
