// The window system's four font slots: loading a font file from a pack
// archive, installing it with its glyph page textures and cache, and
// uninstalling it.
#include <algorithm>
#include <cstring>

#include "SystemLayer/core/FileSystem.h"
#include "SystemLayer/core/memory/LibAmasNamed.h"
#include "SystemLayer/window/WndWork.h"

namespace {

constexpr std::int32_t kFontLoadPriority = 2;
constexpr std::int32_t kDefaultPageSize = 512;
constexpr std::int32_t kDefaultPageCount = 3;
// The texture list holds 8: full pages, then the half-width page.
constexpr std::int32_t kMaxFullPages = kFontMaxPages - 1;

// Null for an index out of range and also while there is no work record, so a caller with a slot
// in hand may use wndWork() unchecked.
FontSlot* slotAt(std::int32_t n)
{
    WndSystemWork* work = wndWork();
    if (work == nullptr || n < 0 || n >= kFontSlotCount)
        return nullptr;
    return &work->fonts[n];
}

// The half-width page has no fixed index: it sits right behind the full pages, at index 3 when
// there are 3 of them. A negative page number turns into a huge unsigned one and fails the range
// check.
GptTexture* pageTexture(FontSlot* font, std::int32_t page)
{
    std::uint32_t index = page == kFontHalfPage ? font->texturePageCount : static_cast<std::uint32_t>(page);
    return index < kFontMaxPages ? font->pageTextures[index] : nullptr;
}

// Page callback for the glyph code; user is the slot passed to fontSetPageLock. Null tells it that
// the page has no texture to write to.
std::uint8_t* lockPage(std::int32_t page, void* user)
{
    GptTexture* texture = pageTexture(static_cast<FontSlot*>(user), page);
    return texture != nullptr ? wndGraphics().lockTexture(texture) : nullptr;
}

void unlockPage(std::int32_t page, void* user)
{
    if (GptTexture* texture = pageTexture(static_cast<FontSlot*>(user), page))
        wndGraphics().unlockTexture(texture);
}

GptTexture* makePage(const char* name, std::int32_t width, std::int32_t height)
{
    GptTexture* texture =
        wndGraphics().createTexture(name, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (texture != nullptr)
        wndGraphics().prepareGlyphPage(texture);
    return texture;
}

void freeTo(CLibAmasNamed* heap, void* block)
{
    if (heap != nullptr && block != nullptr)
        heap->free(block);
}

} // namespace

// Queues the read of a font file; wndInstFontLoadDone installs it when the read is complete. True
// therefore means the request was accepted, not that the font is usable.
bool wndInstFontLoad(std::int32_t slot, std::int32_t pageWidth, std::int32_t pageHeight, std::int32_t pageCount,
                     std::int32_t archiveId, const char* path, FsoLoadHandle* handle)
{
    WndSystemWork* work = wndWork();
    // A slot that is not null also proves that work is not null, so this order of tests matters.
    if (slotAt(slot) == nullptr || work->fileHeap == nullptr)
        return false;
    std::uint64_t size = fsoGetFileSize(archiveId, path);
    if (size == 0 || size > 0xFFFFFFFFu)
        return false;
    void* buffer = work->fileHeap->allocate(HeapFlags::Fixed, static_cast<std::size_t>(size), "wndInstFontLoad");
    if (buffer == nullptr)
        return false;
    FsoLoadParams params;
    // The slot and page settings travel with the request, and wndInstFontLoadDone reads them back
    // by the same indices.
    params.param[0] = slot;
    params.param[1] = pageWidth;
    params.param[2] = pageHeight;
    params.param[3] = pageCount;
    params.endCallback = wndInstFontLoadDone;
    const bool queued = handle != nullptr
                            ? fsoLoadFileHandleSafe(handle, archiveId, path, buffer, &params, kFontLoadPriority)
                            : fsoCreateLoadRequest(archiveId, path, buffer, &params, kFontLoadPriority) != nullptr;
    if (!queued) {
        // With no request there is no callback to take the buffer over, so it is given back here.
        work->fileHeap->free(buffer);
        return false;
    }
    return true;
}

// Ends a queued load. On success the buffer passes to the font slot, which keeps it as
// installedFile until it is uninstalled.
int wndInstFontLoadDone(void* image, FsoLoadRequest* request)
{
    if (image == nullptr) {
        // An aborted or failed load: the buffer is still ours.
        if (WndSystemWork* work = wndWork())
            freeTo(work->fileHeap, fsoRequestGetBuffer(request));
        return 1;
    }
    wndFontInstall(fsoRequestGetParam(request, 0), static_cast<std::uint8_t*>(image),
                   static_cast<std::size_t>(fsoRequestGetSize(request)), fsoRequestGetParam(request, 1),
                   fsoRequestGetParam(request, 2), fsoRequestGetParam(request, 3));
    return 1;
}

// Takes over image, which must come from the file heap because wndFontUninstall frees it there.
// Zero for a page size or the page count selects the default.
bool wndFontInstall(std::int32_t slot, std::uint8_t* image, std::size_t size, std::int32_t pageWidth,
                    std::int32_t pageHeight, std::int32_t pageCount)
{
    FontSlot* font = slotAt(slot);
    if (font == nullptr)
        return false;
    WndSystemWork* work = wndWork();
    // The old font goes first: fontReset below would otherwise drop the slot's hold on its memory.
    if (font->installedFile != nullptr)
        wndFontUninstall(slot);
    pageWidth = pageWidth == 0 ? kDefaultPageSize : pageWidth;
    pageHeight = pageHeight == 0 ? kDefaultPageSize : pageHeight;
    // At most 7 full pages, so the list keeps an entry for the half-width page: a request for 10
    // gives 7, a negative one gives 1.
    pageCount = std::clamp(pageCount == 0 ? kDefaultPageCount : pageCount, 1, kMaxFullPages);

    fontReset(font);
    // Recorded before parsing, so that wndFontUninstall can find and free the image even if the
    // file is rejected.
    font->installedFile = image;
    if (fontParseFile(font, image, size) != 0)
        return true; // the slot holds no font; the image is freed at uninstall
    fontSetPageLock(font, lockPage, font);
    fontSetPageUnlock(font, unlockPage);
    fontSetCodeMode(font, work->twoByteMode != 0 ? 1 : 0);
    fontSetPageBgra(font, wndGraphics().texturesAreBgra());
    fontSetPageGeometry(font, pageWidth, pageHeight, pageCount);
    std::memset(font->pageTextures, 0, sizeof font->pageTextures);
    for (std::int32_t page = 0; page < font->pageCount; ++page)
        font->pageTextures[page] = makePage("TexFullFont", pageWidth, pageHeight);
    // Must be set before the half-width page is rendered, because pageTexture uses this count to
    // find that page.
    font->texturePageCount = static_cast<std::uint32_t>(font->pageCount);

    // Asked for after the page geometry is set, so the cache size is worked out for the final
    // layout. A null cache is passed on to fontBindCache as it is.
    void* cache = work->cacheHeap != nullptr
                      ? work->cacheHeap->allocate(HeapFlags::Fixed, fontGetCacheSize(font), "wndFontInstall")
                      : nullptr;
    fontBindCache(font, cache);

    std::int32_t halfHeight = fontMeasureHalfWidth(font, pageWidth);
    // No half-width page is made if the font needs none or if the glyphs would need more height
    // than a full page has.
    if (halfHeight != 0 && halfHeight <= pageHeight) {
        font->pageTextures[font->pageCount] = makePage("TexHalfFont", pageWidth, halfHeight);
        if (font->pageTextures[font->pageCount] != nullptr)
            fontPrerenderHalfWidth(font, pageWidth, halfHeight);
    }
    return true;
}

// Releases the textures, the glyph cache and the file image. The cache pointer and the image
// pointer are fetched before fontReset clears the slot. Returns false if no image was installed.
bool wndFontUninstall(std::int32_t slot)
{
    FontSlot* font = slotAt(slot);
    if (font == nullptr)
        return false;
    WndSystemWork* work = wndWork();
    for (GptTexture*& texture : font->pageTextures) {
        if (texture != nullptr)
            wndGraphics().releaseTexture(texture);
        texture = nullptr;
    }
    font->texturePageCount = 0;
    freeTo(work->cacheHeap, fontDetachCacheMemory(font));
    std::uint8_t* image = font->installedFile;
    font->installedFile = nullptr;
    fontReset(font);
    if (image == nullptr)
        return false;
    freeTo(work->fileHeap, image);
    return true;
}

FontSlot* wndGetFontSlot(std::int32_t n) { return slotAt(n); }

bool wndGetFontCellSize(const FontSlot* slot, float* w, float* h)
{
    if (w)
        *w = static_cast<float>(fontGetCellWidth(slot));
    if (h)
        *h = static_cast<float>(fontGetCellHeight(slot));
    return true;
}

GptTexture* wndGetFontPage(const FontSlot* slot, std::int32_t page)
{
    // A page equal to texturePageCount is let through on purpose: it is the half-width page, and
    // its entry is null if none was made.
    if (slot == nullptr || slot->file == nullptr || page < 0 || static_cast<std::uint32_t>(page) > slot->texturePageCount ||
        page >= kFontMaxPages)
        return nullptr;
    return slot->pageTextures[page];
}

// Counts the full pages; the half-width page is not included.
std::int32_t wndGetFontPageCount(const FontSlot* slot)
{
    return slot != nullptr ? static_cast<std::int32_t>(slot->texturePageCount) : 0;
}

// Tests the parsed font and not installedFile, which is also set for an image that could not be
// parsed.
bool wndFontInstalled(const FontSlot* slot) { return slot != nullptr && slot->file != nullptr; }
