// The window system on recording graphics, with the card layer's common work
// holding fake sheets: the plate sheet (texture slot 2), the card parts sheet
// (slot 3) and the two card backs, and window skin texture 0. Every quad the
// kit draws is recorded with its texture; texels() turns its coordinates back
// into the texel rectangle of its sheet.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "ApplicationLayer/Win32/Device/HumanInterface/KeyCodes.h"
#include "ApplicationLayer/Win32/Device/HumanInterface/MouseState.h"
#include "GameLayer/cards/VxMain.h"
#include "GameLayer/system/database/DataBase.h"
#include "GameLayer/system/database/DataBaseFixture.h"
#include "support/CardDataBaseWriter.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "SystemLayer/graphics/GptTexture.h"
#include "SystemLayer/window/WindowFixture.h"

namespace cardkit {

using windowtest::FakeTexture;
using windowtest::Primitive;
using windowtest::asTexture;

// Left, top, right, bottom.
using Box = std::array<float, 4>;

class CardKitTest : public windowtest::WindowTest {
protected:
    // What the boot step loaded gives way to the test's sheets.
    static void releaseLoaded(VxMainWork* work)
    {
        for (GptTexture*& texture : work->textures) {
            if (texture != nullptr)
                gptReleaseTexture(texture);
            texture = nullptr;
        }
    }

    static void SetUpTestSuite() { GameMemory::init(); } // -1 once an earlier test made the heaps

    void SetUp() override
    {
        WindowTest::SetUp();
        if (HasFatalFailure())
            return;
        VxMain();
        ASSERT_NE(VxMainGetWork(), nullptr);
        plate = graphics.make("plate sheet", 1024, 1024);
        parts = graphics.make("card parts", 1024, 1024);
        smallBack = graphics.make("small back", 128, 256);
        bigBack = graphics.make("big back", 256, 512);
        VxMainWork* work = VxMainGetWork();
        releaseLoaded(work);
        work->textures[kVxSkinTextureSlot] = asTexture(plate);
        work->textures[kVxCardPartsSlot] = asTexture(parts);
        work->textures[kVxSmallBackSlot] = asTexture(smallBack);
        work->textures[kVxBigBackSlot] = asTexture(bigBack);
        ASSERT_TRUE(wndSkinLoadTexture(0, 2, "skin"));
        skin = graphics.textures.back().get();
        graphics.finishLoad(asTexture(skin), 256, 1024);
    }
    void TearDown() override
    {
        // The fake sheets are the recorder's: the work must not give them back to the pool.
        if (VxMainWork* work = VxMainGetWork())
            for (GptTexture*& texture : work->textures)
                texture = nullptr;
        VxMainRelease();
        WindowTest::TearDown();
    }

    // The recorded quads drawn from one texture.
    std::vector<Primitive> quadsOf(const FakeTexture* texture) const
    {
        std::vector<Primitive> found;
        for (const Primitive& prim : graphics.prims)
            if (prim.texture == texture)
                found.push_back(prim);
        return found;
    }
    static Box screen(const Primitive& prim) { return {prim.left(), prim.top(), prim.right(), prim.bottom()}; }
    static Box texels(const Primitive& prim)
    {
        const auto w = static_cast<float>(prim.texture->width), h = static_cast<float>(prim.texture->height);
        return {prim.vertices[0].u * w, prim.vertices[0].v * h, prim.vertices[2].u * w, prim.vertices[2].v * h};
    }
    static std::array<float, 4> colour(const Primitive& prim)
    {
        const WndVertex& v = prim.vertices[0];
        return {v.r, v.g, v.b, v.a};
    }

    FakeTexture* plate = nullptr;
    FakeTexture* parts = nullptr;
    FakeTexture* smallBack = nullptr;
    FakeTexture* bigBack = nullptr;
    FakeTexture* skin = nullptr;
};

// The same with a card-layer database: created empty for each test, given
// the tables a test writes, released afterwards.
class CardKitDbTest : public CardKitTest {
protected:
    void SetUp() override
    {
        CardKitTest::SetUp();
        if (HasFatalFailure())
            return;
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
    }
    void TearDown() override
    {
        dbCoreRelease();
        CardKitTest::TearDown();
    }
    // A fresh database with these cards and system texts, its save areas as at boot.
    void installDb(const std::vector<testsupport::CardPlan>& cards, const std::map<int, std::string>& systemTexts = {},
                   const std::vector<testsupport::AbilityPlan>& abilities = {})
    {
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        const std::vector<std::uint8_t> table = testsupport::cardTable(cards);
        ASSERT_TRUE(dbInstallTableImage(kDbCardRoot, dbtest::heapCopy(table), table.size()));
        if (!abilities.empty()) {
            const std::vector<std::uint8_t> records = testsupport::abilityTable(abilities);
            ASSERT_TRUE(dbInstallTableImage(kDbAbilityRoot, dbtest::heapCopy(records), records.size()));
        }
        if (!systemTexts.empty()) {
            const std::vector<std::uint8_t> texts = testsupport::stringTable(systemTexts);
            ASSERT_TRUE(dbInstallStringImage(kDbStrSystem, dbtest::heapCopy(texts), texts.size()));
        }
        dbBuildIndexes();
        dbCoreSetup();
    }
    // A fresh database with every table of t, its save areas as at boot.
    void installTables(const testsupport::Tables& t)
    {
        dbCoreRelease();
        ASSERT_TRUE(dbCreateCore());
        for (int id = 0; id < kDbTableCount; ++id) {
            const std::vector<std::uint8_t> file = t.table(id);
            ASSERT_TRUE(dbInstallTableImage(id, dbtest::heapCopy(file), file.size())) << kDbTableNames[id];
        }
        for (int id = 0; id < kDbStringCount; ++id) {
            if (t.strings[static_cast<std::size_t>(id)].empty())
                continue;
            const std::vector<std::uint8_t> file = testsupport::stringTable(t.strings[static_cast<std::size_t>(id)]);
            ASSERT_TRUE(dbInstallStringImage(id, dbtest::heapCopy(file), file.size()));
        }
        dbBuildIndexes();
        dbCoreSetup();
    }
};

// The program's pointer record driven as the input step drives it, one
// sample a frame: over the picture at (x, y) of the 1920 x 1080 screen with
// button 0 down or up. Starting makes it present (four samples up).
struct CardPointer {
    std::uint8_t buttons[kMouseButtonCount] = {};
    std::uint32_t now = 1000;

    CardPointer()
    {
        mouseStateGet() = MouseState{};
        for (int i = 0; i < 4; ++i)
            sample(0.0f, 0.0f, false);
    }
    void sample(float x, float y, bool down)
    {
        buttons[0] = down ? static_cast<std::uint8_t>(buttons[0] | kInputDownBit) : 0;
        PointerInput input;
        input.windowActive = true;
        input.x = x;
        input.y = y;
        input.buttons = buttons;
        input.now = now += 16;
        mouseStateStep(mouseStateGet(), input);
    }
};

// Boxes equal within a hundredth of a pixel or texel.
inline ::testing::AssertionResult sameBox(const Box& actual, const Box& expected)
{
    for (int i = 0; i < 4; ++i)
        if (std::abs(actual[i] - expected[i]) > 0.01f)
            return ::testing::AssertionFailure()
                   << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ") is not ("
                   << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    return ::testing::AssertionSuccess();
}

} // namespace cardkit
