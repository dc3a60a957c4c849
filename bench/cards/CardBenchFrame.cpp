/*
 * Gives the card benchmarks their fixtures and their frame loop. Game files are gathered in one
 * list, then packed and mounted as a single archive on the first call to benchMountGame, so a file
 * added after that call does not reach it. Database tables are copied to the resource heap and
 * installed before set-up and indexing. The timing loop alternates the caller's frame with a bare
 * one, so both meet the same state of the machine.
 */
#include "CardBenchFrame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>

#include <benchmark/benchmark.h>

#include "BenchDevice.h"
#include "FrameFigures.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseSave.h"
#include "PackWriter.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"
#include "support/CardDataBaseWriter.h"
#include "support/TestSupport.h"
#include "support/TidWriter.h"

GptTexture* filledTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    GptTexture* texture = gptCreateTexture(name, width, height);
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    // Texel i hashes i + seed * 977, wrapped at 32 bits, and the shift clears the top byte, so
    // alpha stays 0xFF. For seed 1, texel 0, the product wraps to 0xD1B76C81 and is stored as
    // 0xFFD1B76C.
    for (std::uint32_t i = 0; i < width * height; ++i)
        pixels[i] = 0xFF000000u | ((i + seed * 977u) * 2654435761u >> 8);
    texture->low.texture->unlockLayer(0);
    return texture;
}

namespace {

BenchFiles& addedFiles()
{
    // Built on first use, so initialisers at namespace scope in other files can add to it in
    // whatever order they run.
    static BenchFiles files;
    return files;
}

bool mountAddedFiles()
{
    // The archive stays on disk while the program runs: a mounted one is read lazily.
    static testsupport::TempDir folder;
    const std::filesystem::path data = folder / "data";
    std::filesystem::create_directories(data);
    std::map<std::string, const std::vector<std::uint8_t>*> byPath;
    for (const auto& [path, bytes] : addedFiles()) {
        // emplace keeps the first entry of a path. A repeat with equal bytes is dropped, so two
        // benchmarks may add the same pictures.
        const auto [at, added] = byPath.emplace(path, &bytes);
        if (!added && *at->second != bytes) {
            std::fprintf(stderr, "bench: %s was added with two different contents\n", path.c_str());
            return false;
        }
    }
    packwriter::PackWriter game(data, "GAME", packwriter::Options{});
    for (const auto& [path, bytes] : byPath)
        if (!game.add(path, *bytes))
            return false;
    FsoInitParams params{172, 0, 155, 0};
    return game.finish() && fsoInit(&params, 0) &&
           fsoEntryArchive(kArchiveGame, (data / "GAME.cpk").c_str(), nullptr, 0, 0);
}

} // namespace

bool benchAddGameFiles(BenchFiles files)
{
    BenchFiles& all = addedFiles();
    all.insert(all.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    return true;
}

bool benchMountGame()
{
    // The static keeps a failure as well as a success; neither is tried again.
    static const bool mounted = mountAddedFiles();
    return mounted;
}

BenchFiles benchCardSmallPictures()
{
    BenchFiles files;
    for (int i = 1; i <= 60; ++i) {
        char path[48];
        std::snprintf(path, sizeof path, "CardSmall/m01_%03d_0.tid", i);
        // Runs from 43 to 220 over the 60 pictures, so it fits a byte.
        const auto shade = static_cast<std::uint8_t>(40 + 3 * i);
        files.emplace_back(path, testsupport::buildArgbTid("small", 128, 180, 255, shade, 90, 200));
    }
    return files;
}

void benchInstallTable(int id, const std::vector<std::uint8_t>& file)
{
    // The database gets a heap copy because the caller's vector may be a temporary, as in
    // benchMakeDatabase.
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "bench"));
    std::memcpy(image, file.data(), file.size());
    dbInstallTableImage(id, image, file.size());
}

bool benchMakeDatabase(const testsupport::Tables& tables)
{
    dbCoreRelease();
    if (!dbCreateCore())
        return false;
    for (int id = 0; id < kDbTableCount; ++id)
        benchInstallTable(id, tables.table(id));
    dbCoreSetup();
    dbBuildIndexes();
    return dbGetSaveDataSystem() != nullptr;
}

double benchMedian(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    // An even count takes the upper of the two middle values: 1, 2, 3, 4 gives 3.
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void benchBeginFrame2D()
{
    fsoPump();
    gptFrameReset();
    gptSetRenderPass(kGptMode2D, 3);
    gptSetDefaultScreenSpace();
    gptSetPrimShader(kGptBlendMix);
}

// screenFrame must begin and present its own frame, as the bare one does; nothing is added around
// it here.
void benchTimeAgainstBareFrame(benchmark::State& state, const std::function<void()>& screenFrame, int frames,
                               int warmFrames)
{
    const std::function<void()> bareFrame = [] {
        benchBeginFrame2D();
        benchPresent2D();
    };
    for (int i = 0; i < warmFrames; ++i)
        screenFrame();
    FrameTimes times;
    const FrameFigures figures;
    for (auto _ : state) {
        // Cleared in each iteration, so the reported times are those of the last one.
        times.clear();
        for (int i = 0; i < frames; ++i) {
            times.time(true, screenFrame);
            times.time(false, bareFrame);
        }
    }
    figures.report(state, 2 * frames);
    times.report(state);
}
