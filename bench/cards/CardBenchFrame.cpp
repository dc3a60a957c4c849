#include "CardBenchFrame.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "BenchDevice.h"
#include "GameLayer/system/database/DataBase.h"
#include "PackWriter.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/graphics/GraphicsDevice.h"
#include "SystemLayer/graphics/Texture.h"
#include "support/TestSupport.h"

GptTexture* filledTexture(const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t seed)
{
    GptTexture* texture = gptCreateTexture(name, width, height);
    auto* pixels = static_cast<std::uint32_t*>(texture->low.texture->lockLayer(0, kLockWrite));
    for (std::uint32_t i = 0; i < width * height; ++i)
        pixels[i] = 0xFF000000u | ((i + seed * 977u) * 2654435761u >> 8);
    texture->low.texture->unlockLayer(0);
    return texture;
}

bool benchMountGame(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files)
{
    // Each archive stays on disk while the program runs: a mounted one is read lazily.
    static std::vector<std::unique_ptr<testsupport::TempDir>> folders;
    folders.push_back(std::make_unique<testsupport::TempDir>());
    const std::filesystem::path data = *folders.back() / "data";
    std::filesystem::create_directories(data);
    packwriter::PackWriter game(data, "GAME", packwriter::Options{});
    for (const auto& [path, bytes] : files)
        if (!game.add(path, bytes))
            return false;
    FsoInitParams params{172, 0, 155, 0};
    return game.finish() && fsoInit(&params, 0) &&
           fsoEntryArchive(kArchiveGame, (data / "GAME.cpk").c_str(), nullptr, 0, 0);
}

void benchInstallTable(int id, const std::vector<std::uint8_t>& file)
{
    auto* image = static_cast<std::uint8_t*>(GameMemory::allocResource(file.size(), "bench"));
    std::memcpy(image, file.data(), file.size());
    dbInstallTableImage(id, image, file.size());
}

double benchMedian(std::vector<double>& values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}
