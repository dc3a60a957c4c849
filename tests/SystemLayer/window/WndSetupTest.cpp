// Window system start, palettes, frame-kind tables, skins and icons, the
// registered functions, and font slots installed directly and from a pack
// archive.
#include "WindowFixture.h"

#include "SystemLayer/core/FileSystem.h"
#include "support/PackFixtures.h"
#include "support/TestSupport.h"

namespace {

using namespace windowtest;

// Checks how the window system starts, what its palettes, frame kinds and skins hold by default
// and after the setters, which sound and input functions it calls, and how font slots take and
// give back their memory. State lives in the system's one work block and the font slots, and
// textures are fakes whose loads a test finishes by hand. The font tests share a pattern: note the
// free bytes of the file heap, install, uninstall, and expect the same number again. The archive
// tests add a load whose font is installed when the file layer is pumped.
class WndSetup : public WindowTest {};

TEST_F(WndSetup, StartsOnceOnABlockLargeEnough)
{
    // Dividing by 8 rounds down, so the extra element makes sure the block holds at least the
    // required bytes. The 64-bit elements also align it to that type.
    std::vector<std::uint64_t> other(wndGetWorkSize() / 8 + 1);
    // The parameters are valid on purpose, so the first refusal can only come from the system
    // already running.
    WndInitParams params = {other.data(), wndGetWorkSize(), nullptr, nullptr, 1920.0f, 1080.0f, 0};
    WndSystemWork* running = wndWork();
    EXPECT_FALSE(wndInit(&params)) << "already running";
    EXPECT_EQ(wndWork(), running);

    // Without the reset the next three calls would be refused for already running, and would prove
    // nothing about size or null pointers.
    wndResetForTests();
    WndInitParams small = params;
    small.size = wndGetWorkSize() - 1;
    EXPECT_FALSE(wndInit(&small));
    EXPECT_FALSE(wndInit(nullptr));
    WndInitParams none = params;
    none.work = nullptr;
    EXPECT_FALSE(wndInit(&none));
    params.screenWidth = 960.0f;
    params.screenHeight = 544.0f;
    ASSERT_TRUE(wndInit(&params));
    // Scaling uses the size given to wndInit, 0.5 x 960 = 480, while getScreenWidth and
    // getScreenHeight keep their own values.
    EXPECT_FLOAT_EQ(wndScaleX(0.5f), 480.0f);
    EXPECT_FLOAT_EQ(wndScaleY(0.5f), 272.0f);
    EXPECT_EQ(getScreenWidth(), 1920);
    EXPECT_EQ(getScreenHeight(), 1080);
}

TEST_F(WndSetup, DefaultPalettesAndFrameKindTables)
{
    struct Entry {
        std::int32_t index;
        float r, g, b, a;
    };
    // Face and edge palettes start out equal. Entries 7 and 63 are checked as transparent black.
    for (const Entry& e : {Entry{0, 1, 1, 1, 1}, Entry{1, 0.24f, 0.16f, 0.13f, 1}, Entry{4, 0.49f, 1, 0.24f, 1},
                           Entry{6, 1, 0.11f, 0.11f, 1}, Entry{7, 0, 0, 0, 0}, Entry{63, 0, 0, 0, 0}}) {
        float face[4], edge[4];
        ASSERT_TRUE(wndGetFontFaceColor(e.index, &face[0], &face[1], &face[2], &face[3]));
        ASSERT_TRUE(wndGetFontEdgeColor(e.index, &edge[0], &edge[1], &edge[2], &edge[3]));
        EXPECT_EQ(std::vector<float>(face, face + 4), std::vector<float>({e.r, e.g, e.b, e.a})) << e.index;
        EXPECT_EQ(std::vector<float>(edge, edge + 4), std::vector<float>({e.r, e.g, e.b, e.a})) << e.index;
    }
    // The valid range is 0 to 63; indices on either side are refused. Null outputs are allowed, so
    // a caller can ask for just the components it needs.
    float r = -1;
    EXPECT_FALSE(wndGetFontFaceColor(64, &r, nullptr, nullptr, nullptr));
    EXPECT_FALSE(wndGetFontEdgeColor(-1, &r, nullptr, nullptr, nullptr));
    EXPECT_TRUE(wndGetFontFaceColor(0, nullptr, nullptr, nullptr, nullptr));
    // The setter takes no alpha here, and the entry becomes opaque.
    wndSetFontColor(20, 0.5f, 0.25f, 0.125f);
    float a = 0;
    wndGetFontFaceColor(20, &r, nullptr, nullptr, &a);
    EXPECT_FLOAT_EQ(r, 0.5f);
    EXPECT_FLOAT_EQ(a, 1.0f);

    EXPECT_EQ(std::vector<float>(wndGetKindMarginTable(2), wndGetKindMarginTable(2) + 4),
              std::vector<float>({8, 8, 8, 8}));
    EXPECT_EQ(std::vector<float>(wndGetKindMarginTable(3), wndGetKindMarginTable(3) + 4),
              std::vector<float>({0, 8, 0, 8}));
    EXPECT_FLOAT_EQ(wndGetKindScrollWidth(1), 16);
    // Kind 4 is the first one that belongs to a skin, and its width is 0 until the skin sets it.
    EXPECT_FLOAT_EQ(wndGetKindScrollWidth(4), 0);
    EXPECT_FLOAT_EQ(wndGetKindRuleColor(0)[0], 0.87f);
    EXPECT_FLOAT_EQ(wndGetTextShadowColor()[3], 0.8f);
    // Four built-in kinds and 32 skins make 36, so 36 is the first index past the table. The
    // caller still gets a readable row of zeros rather than null.
    EXPECT_FLOAT_EQ(wndGetKindMarginTable(36)[0], 0) << "outside the table: zeros";
}

TEST_F(WndSetup, SkinSettersNeedTheirTexturesAndIconsHaveFixedIds)
{
    WndIconInfo info{};
    EXPECT_FALSE(wndGetIconInfo(600, &info));
    EXPECT_FALSE(wndGetIconInfo(513, &info));
    // A stale width is planted so that the zero below shows the call cleared the structure. Id 300
    // is inside the table but unregistered, which counts as success with an empty icon; 513 and
    // 600 are outside and fail.
    info.width = 5;
    EXPECT_TRUE(wndGetIconInfo(300, &info));
    EXPECT_FLOAT_EQ(info.width, 0);
    EXPECT_EQ(info.texture, nullptr);
    EXPECT_EQ(wndFindIcon(513), nullptr);
    EXPECT_FALSE(wndSkinSetIcon(5, 1, 0, 0, 32, 32)) << "an empty skin slot";

    // A negative width is accepted but stored as 0. Skin 3 shows up as frame kind 4 + 3 = 7.
    EXPECT_TRUE(wndSkinSetScrollWidth(3, -3));
    EXPECT_FLOAT_EQ(wndGetKindScrollWidth(7), 0);
    EXPECT_TRUE(wndSkinSetScrollWidth(3, 12));
    EXPECT_FLOAT_EQ(wndGetKindScrollWidth(7), 12);
    EXPECT_FALSE(wndSkinSetScrollWidth(32, 1));
    EXPECT_FALSE(wndSkinSetScrollUpCell(3, 0, 0, 0, 8, 8)) << "no scroll-mark texture";
    EXPECT_FALSE(wndSkinSetKindCorner(3, 0, 0, 0, 8, 8)) << "no frame texture";

    EXPECT_TRUE(wndSkinLoadTexture(1, 0, "/window/icon01.tid"));
    GptTexture* icons = wndWork()->skinTextures[1];
    // The call reports success although it loads nothing: the slot is already taken, and the load
    // count stays at 1.
    EXPECT_TRUE(wndSkinLoadTexture(1, 0, "/elsewhere.tid"));
    EXPECT_EQ(wndWork()->skinTextures[1], icons) << "a slot that holds a texture keeps it";
    EXPECT_EQ(graphics.loads.size(), 1u);
    EXPECT_FALSE(wndSkinLoadTexture(16, 0, "/x.tid"));
    // The slot already holds a pointer, but the getter hides it until the load has finished,
    // because the size is needed for texture coordinates.
    EXPECT_EQ(wndGetSkinTexture(1), nullptr) << "still loading";
    EXPECT_EQ(wndGetSkinTexture(16), nullptr);
    graphics.finishLoad(icons, 512, 256);
    EXPECT_EQ(wndGetSkinTexture(1), icons);
    // Cell edges are divided by the 512 x 256 sheet: 64 / 512 = 0.125 to 96 / 512 = 0.1875 across,
    // and 32 / 256 = 0.125 to 64 / 256 = 0.25 down.
    ASSERT_TRUE(wndSkinSetIcon(12, 1, 64, 32, 32, 32));
    ASSERT_TRUE(wndGetIconInfo(12, &info));
    EXPECT_EQ(std::vector<float>({info.width, info.height, info.ul, info.vt, info.ur, info.vb}),
              std::vector<float>({32, 32, 64 / 512.0f, 32 / 256.0f, 96 / 512.0f, 64 / 256.0f}));
    EXPECT_EQ(info.texture, icons);

    // Once skin 3 has a scroll texture, the cell setter that was refused above succeeds.
    ASSERT_TRUE(wndSkinSetScrollTexture(3, 1, 77));
    EXPECT_TRUE(wndSkinSetScrollUpCell(3, 1, 0, 0, 16, 16));
    EXPECT_FLOAT_EQ(wndGetSkinScroll(3)->upDim.ur, 16 / 512.0f);
    EXPECT_TRUE(wndSkinSetScrollBarCell(3, 1, 16, 0, 16, 64));
    EXPECT_FLOAT_EQ(wndGetSkinScroll(3)->thumb.vb, 64 / 256.0f);
    EXPECT_EQ(wndGetBarImage(), nullptr);
    EXPECT_TRUE(wndSkinSetKindColor(3, 0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_FLOAT_EQ(wndGetKindRuleColor(7)[3], 0.4f);
}

// At file level because the registered function is a plain pointer and cannot capture a local.
std::vector<std::pair<std::int32_t, std::int32_t>> g_sounds;

TEST_F(WndSetup, RegisteredSoundAndInputFunctions)
{
    g_sounds.clear();
    // With no function registered both calls do nothing and must not fail.
    wndPlaySound(1);
    wndCallSoundFunc(3, 0);
    EXPECT_TRUE(g_sounds.empty()) << "nothing registered";
    wndSetSoundFunc([](std::int32_t id, std::int32_t argument) { g_sounds.push_back({id, argument}); });
    wndPlaySound(2);
    wndCallSoundFunc(3, 9);
    // wndPlaySound passes 0 as the argument, while wndCallSoundFunc hands on the one it is given.
    EXPECT_EQ(g_sounds, (std::vector<std::pair<std::int32_t, std::int32_t>>{{2, 0}, {3, 9}}));
    EXPECT_EQ(wndGetInputFunc(), nullptr);
    WndInputFunc input = [](Wnd*) -> std::uint32_t { return 0x4; };
    wndSetInputFunc(input);
    EXPECT_EQ(wndGetInputFunc(), input);
}

// ---- font slots --------------------------------------------------------------------

TEST_F(WndSetup, InstallWithDefaultsMakesThreePagesAndAHalfWidthPage)
{
    std::size_t before = freeFileBytes();
    // Zeros for width, height and page count pick the defaults, three pages of 512 x 512.
    ASSERT_TRUE(install(1, blockFont(), 0, 0, 0));
    FontSlot* slot = wndGetFontSlot(1);
    EXPECT_TRUE(wndFontInstalled(slot));
    EXPECT_EQ(wndGetFontPageCount(slot), 3);
    for (int page = 0; page < 3; ++page) {
        FakeTexture* texture = asFake(wndGetFontPage(slot, page));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->name, "TexFullFont");
        EXPECT_EQ(std::vector<std::uint32_t>({texture->width, texture->height}), std::vector<std::uint32_t>({512, 512}));
        EXPECT_TRUE(texture->prepared);
    }
    // The page for one-byte characters sits directly after the full-width pages, here at index 3.
    // One lock matched by one unlock shows it was filled in a single pass.
    FakeTexture* half = asFake(wndGetFontPage(slot, 3));
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->name, "TexHalfFont");
    EXPECT_EQ(half->height, 128u);
    EXPECT_EQ(half->locks, 1);
    EXPECT_EQ(half->unlocks, 1);
    EXPECT_EQ(wndGetFontPage(slot, 4), nullptr);
    float w = 0, h = 0;
    EXPECT_TRUE(wndGetFontCellSize(slot, &w, &h));
    EXPECT_EQ(std::vector<float>({w, h}), std::vector<float>({20, 20}));

    // The pointers are gathered first because the slot forgets them on uninstall; the fakes stay
    // readable, so their released flag can still be checked.
    std::vector<FakeTexture*> pages;
    for (int page = 0; page <= 3; ++page)
        pages.push_back(asFake(wndGetFontPage(slot, page)));
    EXPECT_TRUE(wndFontUninstall(1));
    for (FakeTexture* page : pages)
        EXPECT_TRUE(page->released);
    EXPECT_FALSE(wndFontInstalled(slot));
    EXPECT_EQ(wndGetFontPage(slot, 0), nullptr);
    EXPECT_EQ(freeFileBytes(), before) << "the image went back to the file heap";
    EXPECT_FALSE(wndFontUninstall(1)) << "nothing left to free";
    // Slots run from 0 to 3.
    EXPECT_EQ(wndGetFontSlot(4), nullptr);
}

TEST_F(WndSetup, PageCountIsKeptBelowEightSoTheHalfWidthPageFits)
{
    // Eight pages are asked for and seven are made, which leaves index 7 for the half-width page.
    ASSERT_TRUE(install(0, blockFont(), 256, 256, 8));
    FontSlot* slot = wndGetFontSlot(0);
    EXPECT_EQ(wndGetFontPageCount(slot), 7);
    EXPECT_EQ(asFake(wndGetFontPage(slot, 7))->name, "TexHalfFont") << "after the seven full pages";
    EXPECT_EQ(slot->halfPageIndex, 7);
    std::int32_t cell = 0, width = 0;
    fontGetGlyph(slot, 'A', &cell, &width);
    std::int32_t x, y, gw, gh, pw, ph;
    // The quad call returns the page index to draw from, so a one-byte character must lead to page
    // 7. It needs the cell number that fontGetGlyph filled in.
    EXPECT_EQ(fontGetGlyphQuad(slot, 'A', cell, &x, &y, &gw, &gh, &pw, &ph), 7);
}

TEST_F(WndSetup, RefusedFileLeavesTheSlotWithoutAFontAndIsStillFreed)
{
    std::size_t before = freeFileBytes();
    ffuwriter::Font font = blockFont();
    font.bigEndian = true;
    std::vector<std::uint8_t> bytes = ffuwriter::write(font);
    bytes[11] = 1; // "FU" without the big-endian mark
    // The image has to come from the file heap, because the slot takes it over and uninstalling
    // returns it there.
    auto* image = static_cast<std::uint8_t*>(fileHeap_.allocate(HeapFlags::Fixed, bytes.size(), "bad font"));
    std::memcpy(image, bytes.data(), bytes.size());
    // Installing returns true although the font is refused: the slot has taken the image. That is
    // why uninstalling still succeeds below and is what gives the bytes back.
    EXPECT_TRUE(wndFontInstall(2, image, bytes.size(), 64, 64, 1));
    FontSlot* slot = wndGetFontSlot(2);
    EXPECT_FALSE(wndFontInstalled(slot));
    EXPECT_EQ(wndGetFontPage(slot, 0), nullptr);
    std::int32_t cell = 0, width = 0;
    EXPECT_EQ(fontGetGlyph(slot, 0x889F, &cell, &width), -1);
    EXPECT_TRUE(graphics.textures.empty()) << "no pages for a font that is not there";
    EXPECT_TRUE(wndFontUninstall(2));
    EXPECT_EQ(freeFileBytes(), before);
}

TEST_F(WndSetup, InstallingOverAFontReleasesTheOldOne)
{
    std::size_t before = freeFileBytes();
    ASSERT_TRUE(install(3, blockFont()));
    // Fetched before the second install, since the slot then points to the new pages.
    FakeTexture* old = asFake(wndGetFontPage(wndGetFontSlot(3), 0));
    ASSERT_TRUE(install(3, blockFont(16, 8)));
    EXPECT_TRUE(old->released);
    EXPECT_EQ(fontGetCellWidth(wndGetFontSlot(3)), 16);
    wndFontUninstall(3);
    EXPECT_EQ(freeFileBytes(), before) << "both images went back";
}

// A font file in a pack archive, loaded through the file layer (made once a
// process; the archive has an id of its own beside the image tests' one).
constexpr std::int32_t kFontArchive = 20;

// Writes and mounts a small archive holding one font. The outcome of the mount is kept in a flag
// because a constructor cannot use fatal assertions; the test checks it first.
struct FontArchive {
    testsupport::TempDir dir;
    std::vector<std::uint8_t> font = ffuwriter::write(blockFont());
    bool mounted = false;

    FontArchive()
    {
        testsupport::writeArchive(dir.path(), "FONTS", {{"window/font/sysfont.ffu", font, true, 0}});
        FsoInitParams params{172, 0, 155, 0};
        fsoInit(&params, 0); // false when another fixture of this program made the layer already
        mounted = fsoEntryArchive(kFontArchive, (dir / "FONTS.cpk").string().c_str(), nullptr, 0, 0);
    }
};

FontArchive& fontArchive()
{
    // Built on the first call and kept until the process ends, so the archive id is mounted just
    // once and the directory lasts as long as the mount.
    static FontArchive instance;
    return instance;
}

TEST_F(WndSetup, FontLoadsFromAnArchiveAndInstallsInTheCompletionPump)
{
    ASSERT_TRUE(fontArchive().mounted);
    std::size_t before = freeFileBytes();
    // One call names a missing file and the other a slot past the last. Both must fail without
    // keeping a buffer, which the byte count confirms.
    EXPECT_FALSE(wndInstFontLoad(3, 1024, 512, 1, kFontArchive, "/window/font/missing.ffu"));
    EXPECT_FALSE(wndInstFontLoad(4, 1024, 512, 1, kFontArchive, "/window/font/sysfont.ffu"));
    EXPECT_EQ(freeFileBytes(), before);

    ASSERT_TRUE(wndInstFontLoad(3, 1024, 512, 1, kFontArchive, "/window/font/sysfont.ffu"));
    EXPECT_LT(freeFileBytes(), before) << "the file's bytes are taken from the file heap";
    EXPECT_FALSE(wndFontInstalled(wndGetFontSlot(3)));
    // The read finishes in the background, but the font is installed inside fsoPump, so the wait
    // has to pump on every try.
    ASSERT_TRUE(testsupport::waitFor([] {
        fsoPump();
        return wndFontInstalled(wndGetFontSlot(3));
    }));
    FontSlot* slot = wndGetFontSlot(3);
    EXPECT_EQ(wndGetFontPageCount(slot), 1);
    EXPECT_EQ(asFake(wndGetFontPage(slot, 0))->width, 1024u);
    EXPECT_EQ(fontGetGlyphWidth(slot, 0x889F), 20);
    wndFontUninstall(3);
    EXPECT_EQ(freeFileBytes(), before);
}

TEST_F(WndSetup, AbortedFontLoadFreesItsBufferAndInstallsNothing)
{
    std::size_t before = freeFileBytes();
    FsoLoadRequest request;
    request.destination = fileHeap_.allocate(HeapFlags::Fixed, 4096, "wndInstFontLoad");
    request.params.param[0] = 3;
    ASSERT_NE(request.destination, nullptr);
    // The completion function is called directly, with null in place of a finished load. It has to
    // free the request's buffer itself, as no slot takes it over.
    EXPECT_EQ(wndInstFontLoadDone(nullptr, &request), 1);
    EXPECT_EQ(freeFileBytes(), before);
    EXPECT_FALSE(wndFontInstalled(wndGetFontSlot(3)));
}

} // namespace
