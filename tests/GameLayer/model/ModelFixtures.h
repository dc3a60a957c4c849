// Model fixtures: a skinned body with named joints and a motion, a small
// attachment, textures, and a pack archive holding them, mounted as archive
// 0 next to the renderer's set-up that models need.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "GameLayer/model/Model.h"
#include "GameLayer/system/Sys3d.h"
#include "Platform/Resources.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GpuMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/Ism2Obj.h"
#include "SystemLayer/graphics/Shader.h"
#include "support/EffectFixtures.h"
#include "support/Ism2ModelWriter.h"
#include "support/MapChips.h"
#include "support/ModelRendererSetup.h"
#include "support/PackFixtures.h"
#include "support/TidWriter.h"
#include "support/image/ImageTest.h"

namespace modeltest {

using namespace testsupport;

inline constexpr std::array<float, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The skinned strip (joints "upper" and "lower" under "root"), textured by
// "skin.tid".
inline Ism2TestModel body()
{
    Ism2TestModel m = skinnedStrip();
    m.textures = {{7, "skin.tid"}};
    m.materials = {{200, 7, {}}};
    return m;
}

inline Ism2TestAnimation bend() { return bendLower(); }

inline std::vector<std::uint8_t> solidTid(std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    return buildArgbTid("t", 2, 2, 0xFF, r, g, b);
}

// Every file of the model tests' archive.
inline const std::vector<SpelledFile>& modelArchiveFiles()
{
    static const std::vector<SpelledFile> list = {
        {"chr/MODEL/body.ism2", writeIsm2Model(body())},
        {"chr/MODEL/sword.ism2", writeIsm2Model(texturedSquare(0.25f, {"blade.tid"}))},
        {"chr/MODEL/junk.ism2", bytesOf("no model in these bytes at all")},
        {"chr/TEXTURE00/skin.tid", solidTid(200, 50, 50)},
        {"chr/TEXTURE00/blade.tid", solidTid(50, 50, 200)},
        {"chr/TEXTURE/skin.tid", solidTid(200, 50, 50)},
        {"chr/TEXTURE/blade.tid", solidTid(50, 50, 200)},
        {"chr/ANIME/bend.anm", writeIsm2Animation(bend())},
        // Preloaded compositions: files named by their folder and name alone.
        {"pre/body.ism2", writeIsm2Model(body())},
        {"pre/sword.ism2", writeIsm2Model(texturedSquare(0.25f, {"blade.tid"}))},
        {"pre/skin.tid", solidTid(200, 50, 50)},
        {"pre/blade.tid", solidTid(50, 50, 200)},
        {"pre/bend.anm", writeIsm2Animation(bend())},
        {"pre/junk.tid", bytesOf("no texture")},
    };
    return list;
}

// Mounts the files as archive 0 once per program (the file layer set up on
// first use).
inline bool mountModelArchive()
{
    static TempDir dir;
    static const bool mounted = [&] {
        GameMemory::init();
        FsoInitParams params{172, 0, 155, 0};
        writeArchive(dir.path(), "SYSTEM", modelArchiveFiles());
        return fsoInit(&params, 0) &&
               fsoEntryArchive(kArchiveSystem, (dir.path() / "SYSTEM.cpk").string().c_str(), nullptr, 0, 0);
    }();
    return mounted;
}

// An avatar's body: the strip with a "weapon" node at the end of its lower
// joint.
inline Ism2TestModel avatarBody()
{
    Ism2TestModel m = body();
    m.nodes.insert(m.nodes.begin() + 3, Ism2TestNode{"weapon", 2, 3, false, {0.5f, 0, 0}});
    m.inverseBind.push_back(kIdentity);
    return m;
}

// Map model 1's chips: two floor tiles, water, a front wall, a water edge
// and the small decoration; the other chips are missing.
inline std::vector<SpelledFile> mapChipFiles()
{
    const std::string bg = "halvane/MapModel/BG_01/";
    return {
        {bg + "MODEL/floor_01.ism2", mapChip(0.5f, true, 0, 1, "floor_a.tid")},
        {bg + "MODEL/floor_02.ism2", mapChip(0.5f, true, 0, 1, "floor_b.tid")},
        {bg + "MODEL/water_01.ism2", mapChip(0.5f, true, -0.1f, 1, "water.tid")},
        {bg + "MODEL/wall_f_01.ism2", mapChip(0.5f, false, 0.5f, 1, "wall.tid")},
        {bg + "MODEL/water_wall_b.ism2", mapChip(0.5f, false, 0.05f, 0.1f, "edge.tid")},
        {bg + "MODEL/obj_s_01.ism2", mapChip(0.2f, false, 0.2f, 1, "deco.tid")},
        {bg + "TEXTURE/floor_a.tid", solidTid(190, 180, 150)},
        {bg + "TEXTURE/floor_b.tid", solidTid(120, 110, 90)},
        {bg + "TEXTURE/water.tid", solidTid(40, 90, 200)},
        {bg + "TEXTURE/wall.tid", solidTid(90, 70, 60)},
        {bg + "TEXTURE/edge.tid", solidTid(230, 240, 250)},
        {bg + "TEXTURE/deco.tid", solidTid(200, 40, 40)},
    };
}

// The avatars' archive (GAME): character 1's folder with its body, weapon,
// motion and face textures (expression e a shade of green), a damaged body
// in character 2's folder, the fixture effect files and map model 1's chips.
inline const std::vector<SpelledFile>& avatarArchiveFiles()
{
    static const std::vector<SpelledFile> list = [] {
        const std::string pc01 = "vorlanth/ModelPC/pc01/";
        std::vector<SpelledFile> files = {
            {pc01 + "MODEL/pc01.ism2", writeIsm2Model(avatarBody())},
            {pc01 + "MODEL/pc01_weapon_add.ism2", writeIsm2Model(texturedSquare(0.25f, {"blade.tid"}))},
            {pc01 + "MODEL/pc01_weapon_s_add.ism2", writeIsm2Model(texturedSquare(0.1f, {"blade.tid"}))},
            {pc01 + "TEXTURE/skin.tid", solidTid(200, 50, 50)},
            {pc01 + "TEXTURE/blade.tid", solidTid(50, 50, 200)},
            {pc01 + "ANIME/bend.anm", writeIsm2Animation(bend())},
            {pc01 + "TEXTURE/pc01_face_c.tid", solidTid(200, 50, 50)},
            {pc01 + "TEXTURE/damage.tid", bytesOf("a damaged texture")},
            {"vorlanth/ModelPC/pc02/MODEL/pc02.ism2", bytesOf("no model in these bytes")},
        };
        const char* expressions[] = {"skill.tid", "death.tid", "death_skill.tid", "death_s.tid", "skill_s.tid",
                                     "damage_s.tid"};
        std::uint8_t green = 80;
        for (const char* name : expressions) {
            files.push_back({pc01 + "TEXTURE/" + name, solidTid(40, green, 40)});
            green = static_cast<std::uint8_t>(green + 30);
        }
        for (auto& [path, bytes] : testsupport::fixtureEffectFiles())
            files.push_back({path, bytes});
        for (SpelledFile& file : mapChipFiles())
            files.push_back(std::move(file));
        return files;
    }();
    return list;
}

// Mounts the avatars' archive as GAME (2) once per program.
inline bool mountAvatarArchive()
{
    static TempDir dir;
    static const bool mounted = [&] {
        writeArchive(dir.path(), "GAME", avatarArchiveFiles());
        return mountModelArchive() &&
               fsoEntryArchive(kArchiveGame, (dir.path() / "GAME.cpk").string().c_str(), nullptr, 0, 0);
    }();
    return mounted;
}

// A frame's share of the loop (the file pump, the loader threads'
// main-thread steps, the texture pool) until the condition holds.
inline bool pumpLoadsUntil(const std::function<bool()>& condition)
{
    return waitFor([&] {
        fsoPump();
        sys3dServeLoadThreads();
        modelServeMainThread();
        gptUpdateTextures();
        return condition();
    });
}

class ModelRendererTest : public ModelRendererSetup {
protected:
    static bool pumpUntil(const std::function<bool()>& condition) { return pumpLoadsUntil(condition); }
};

} // namespace modeltest
