// The drawing layer in the real frame loop: a task loads TID textures from a
// pack archive (written by vorlanth-pack's writer), draws with them once they
// are made and releases them; the records go from loading to loaded to free
// and every frame starts on rewound memories.
#include "StartUpTest.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/LibWin.h"
#include "ApplicationLayer/Win32/Startup/FrameLoop.h"
#include "ApplicationLayer/Win32/Startup/Framework.h"
#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/TaskTree.h"
#include "SystemLayer/graphics/Gpt.h"
#include "SystemLayer/graphics/GptInternal.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "support/BootArchives.h"
#include "support/TidWriter.h"

namespace {

// What the task saw at the start of each frame.
struct GptStory {
    GptTexture* textures[2] = {};
    std::vector<std::string> seen[2];
    int frame = 0;
    int drawnFrames = 0;
    int framesReleased = 0;
    bool rewound = true;
    bool drewWithBoth = false;
    std::chrono::steady_clock::time_point deadline;
};
GptStory g_gptStory;

std::string stateOf(const GptTexture* texture)
{
    const GptTexturePoolLists lists = gptTexturePoolLists();
    const LinkList* list = texture->node.owner;
    if (list == lists.loading)
        return texture->low.texture != nullptr ? "made" : "loading";
    if (list == lists.loaded)
        return "loaded";
    if (list == lists.release)
        return "release";
    return list == lists.free ? "free" : "none";
}

void note(std::vector<std::string>& seen, const std::string& state)
{
    if (seen.empty() || seen.back() != state)
        seen.push_back(state);
}

std::int32_t textureTask(TaskManager*, std::int32_t phase, Task*)
{
    if (phase != kTaskPhaseExecute)
        return 0;
    GptStory& story = g_gptStory;
    ++story.frame;
    const GptFrameRecord& frame = *gptContext()->writeFrame;
    // Nothing of the last frame is left in the memories (the first frame
    // still holds what the context's creation recorded).
    if (story.frame > 1)
        story.rewound = story.rewound && frame.vertices.cursor == frame.vertices.base &&
                        frame.indices.cursor == frame.indices.base && frame.commands.cursor == frame.commands.base;

    if (story.frame == 1) {
        story.textures[0] = gptCreateTextureLoadTidNormal(kArchiveGame, "/tex/dxt.tid", "tex\\dxt.tid", 2, 0);
        story.textures[1] = gptCreateTextureLoadTidNormal(kArchiveGame, "/tex/argb.tid", "tex/argb.tid", 2, 0);
        if (story.textures[0] == nullptr || story.textures[1] == nullptr) {
            libWinRequestQuit();
            return 1;
        }
    }
    for (int i = 0; i < 2; ++i)
        note(story.seen[i], stateOf(story.textures[i]));

    const bool loaded = stateOf(story.textures[0]) == "loaded" && stateOf(story.textures[1]) == "loaded";
    if (story.framesReleased == 0 && loaded) {
        gptSetRenderPass(kGptMode2D, 3);
        gptSetDefaultScreenSpace();
        gptSetPrimShader(kGptBlendMix);
        for (int i = 0; i < 2; ++i) {
            const float x = 200.0f * static_cast<float>(i);
            const GptVertex quad[4] = {{x, 0, 0, 1, 1, 1, 1, 1, 0, 0}, {x + 100, 0, 0, 1, 1, 1, 1, 1, 1, 0},
                                       {x + 100, 100, 0, 1, 1, 1, 1, 1, 1, 1}, {x, 100, 0, 1, 1, 1, 1, 1, 0, 1}};
            gptDrawPrim(kGptTriangleFan, quad, 2, story.textures[i]);
        }
        gptFlush();
        int textured = 0;
        for (const GptCommand* c = gptPassCommands(3); c != nullptr; c = c->next)
            if (gptCommandKind(c) == GptCommandKind::DrawBatch)
                ++textured;
        story.drewWithBoth = story.drewWithBoth || textured == 2;
        if (++story.drawnFrames == 3) {
            // Released while this frame's draws still name them.
            gptReleaseTexture(story.textures[0]);
            gptReleaseTexture(story.textures[1]);
            story.framesReleased = 1;
        }
    } else if (story.framesReleased > 0 && ++story.framesReleased == 3) {
        libWinRequestQuit();
    }
    if (std::chrono::steady_clock::now() > story.deadline)
        libWinRequestQuit();
    return 0;
}

class GptFrameLoop : public StartUpTest {};

TEST_F(GptFrameLoop, ATaskLoadsDrawsAndReleasesTexturesFromAPackArchive)
{
    // DXT is made in place in its load callback; A, R, G, B from a copy and
    // listed as loaded at the next update. The other archives are there for
    // the boot, which runs beside the test's task.
    std::string error;
    ASSERT_TRUE(testsupport::writeBootArchives(
        gameFolder() / "data",
        {{kArchiveGame, "tex/dxt.tid", testsupport::buildDxt1Tid("loop_dxt", 0x07E0)},
         {kArchiveGame, "tex/argb.tid", testsupport::buildArgbTid("loop_argb", 2, 2, 0xFF, 0xFF, 0xFF, 0xFF)}},
        &error))
        << error;

    ASSERT_TRUE(startUp()) << appStartupFailedStep();
    // The task loads from its first frame, before the boot's mount thread is
    // done: it mounts the archive itself.
    ASSERT_TRUE(fsoEntryArchive(kArchiveGame, "data/GAME.cpk", nullptr, 0, 0));

    CFramework framework;
    ASSERT_TRUE(framework.start());
    g_gptStory = GptStory{};
    g_gptStory.deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ASSERT_NE(TaskRoots::manager->createTask(TaskRoots::work, 0, "TextureTask", 0, 5, textureTask, nullptr), nullptr);

    frameLoopRun(framework);

    const GptStory& story = g_gptStory;
    EXPECT_EQ(story.seen[0], (std::vector<std::string>{"loading", "loaded", "free"})) << "DXT: loaded in its callback";
    EXPECT_EQ(story.seen[1], (std::vector<std::string>{"loading", "made", "loaded", "free"}))
        << "A, R, G, B: made in its callback, loaded at the next update";
    EXPECT_TRUE(story.drewWithBoth);
    EXPECT_TRUE(story.rewound);
    EXPECT_EQ(gptTexturePoolLists().free->count, 512u);
    EXPECT_EQ(gptGetLoadedTextureCount(), 0u);
    EXPECT_FALSE(fsoIsBusy());
    framework.shutdown();
}

} // namespace
