// OpenGL surfaces: one 2D texture or renderbuffer with a pixel staging buffer.
//
// Pixels reach a texture through a pixel buffer object: lockPixels maps it,
// the caller writes, unlockPixels unmaps it and uploads level 0 from it with
// one sub-image call. Colour-index formats wait until both the pixels and the
// palette are unlocked; 8-bit indices go through the fixed-function pixel
// maps, 4-bit indices are expanded to RGBA on the CPU (the driver has no
// 4-bit colour-index upload).
#include <GL/glew.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "SystemLayer/graphics/DeviceObjects.h"
#include "SystemLayer/graphics/Win32Texture.h"

namespace {

// One row of the format tables: how GL stores the image and how the staged bytes are described to
// it. bytesPerPixel only matters for formats whose staging size is a plain width times height
// product; stagingSizeOf works out the block-compressed and 4-bit sizes itself.
struct FormatInfo {
    GLenum internalFormat; // 0: no surface can be made
    GLenum uploadFormat;
    GLenum uploadType;
    std::uint32_t bytesPerPixel;
};

// Chooses the path taken in upload(): direct from the staging buffer, through the pixel maps,
// expanded on the CPU, or as compressed blocks.
enum class FormatFamily { Plain, Index8, Index4, Compressed, Unknown };

bool isIndex8(std::uint32_t format) { return format == 17 || format == 18; }
bool isIndex4(std::uint32_t format) { return format == 19 || format == 20; }
bool isDxt1(std::uint32_t format) { return format == 16777217 || format == 16777218; }
bool isDxt35(std::uint32_t format) { return format >= 16777219 && format <= 16777222; }

// Anything that is not indexed or compressed counts as Plain, including codes missing from the
// format table. upload() therefore still tests internalFormat before sending a Plain image.
FormatFamily familyOf(std::uint32_t format)
{
    if (isIndex8(format))
        return FormatFamily::Index8;
    if (isIndex4(format))
        return FormatFamily::Index4;
    if (isDxt1(format) || isDxt35(format))
        return FormatFamily::Compressed;
    return FormatFamily::Plain;
}

FormatInfo colorFormatInfo(std::uint32_t format)
{
    switch (format) {
    case 1: case 2: case 3: case 4:
        return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8};
    case 5: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4};
    case 6: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4};
    // The packed REV types put the first component in the lowest bits of a 32-bit word. On a
    // little-endian machine format 7 thus has the same byte order as format 6, and format 8 the
    // same as format 5.
    case 7: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
    case 8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, 4};
    // NOLINTNEXTLINE(bugprone-branch-clone): formats 9 and 10 upload alike; 10 has its red and blue swapped on the CPU first
    case 9: return {GL_RGB5_A1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    // BGR with 5_6_5 is not a valid upload: the staged pixels get their red
    // and blue fields swapped on the CPU and go up as RGB.
    case 10: return {GL_RGB5_A1, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2};
    // With the REV type the first component sits in the lowest nibble, so alpha is the top nibble
    // here. In formats 13 and 14 the first component is in the top nibble and alpha in the lowest.
    case 11: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
    case 12: return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2};
    case 13: return {GL_RGBA4, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 2};
    case 14: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4, 2};
    case 15: return {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_5_5_5_1, 2};
    case 16: return {GL_RGB5_A1, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 2};
    case 17: case 18:
        return {GL_RGBA8, GL_COLOR_INDEX, GL_UNSIGNED_BYTE, 1};
    // The upload layout is RGBA because uploadIndex4 has already replaced the indices with colours
    // by then. The 1 is not a real pixel size, since two pixels share a byte.
    case 19: case 20:
        return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 1};
    // Compressed uploads pass only the internal format and a byte count, so the upload format and
    // type stay 0. The 1 merely keeps the row from looking unsupported to the bytesPerPixel test
    // in initializeColor.
    case 16777217: case 16777218:
        return {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 1};
    case 16777219: case 16777220:
        return {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 1};
    case 16777221: case 16777222:
        return {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 1};
    default:
        return {0, 0, 0, 0};
    }
}

// Unlike the colour table this one has no refusal: an unlisted code gets an unsized depth format,
// for which the driver picks the precision.
FormatInfo depthFormatInfo(std::uint32_t format)
{
    switch (format) {
    case 65537: return {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_FLOAT, 4};
    case 65538: return {GL_DEPTH24_STENCIL8, GL_DEPTH_COMPONENT, GL_FLOAT, 4};
    case 65539: return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_FLOAT, 2};
    // A stencil-only texture cannot take a depth layout.
    case 65540: return {GL_STENCIL_INDEX8, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, 1};
    default: return {GL_DEPTH_COMPONENT, GL_DEPTH_COMPONENT, GL_FLOAT, 4};
    }
}

// Compressed images are whole 4×4 blocks, also when the image is smaller.
std::uint32_t blockCount(std::uint32_t width, std::uint32_t height)
{
    // Rounds each side up to whole blocks before multiplying. A 5×3 image gives 2 × 1 = 2 blocks,
    // which is 16 bytes at 8 bytes a block or 32 at 16.
    return ((width + 3) / 4) * ((height + 3) / 4);
}

std::uint32_t stagingSizeOf(std::uint32_t format, std::uint32_t bytesPerPixel, std::uint32_t width,
                            std::uint32_t height)
{
    if (isDxt1(format))
        return blockCount(width, height) * 8;
    if (isDxt35(format))
        return blockCount(width, height) * 16;
    // Rows are not padded to whole bytes: nibbles run on across row ends and only the total is
    // rounded up. A 3×3 image has 9 pixels and takes (9 + 1) / 2 = 5 bytes. uploadIndex4 reads
    // with the same running index, so the two must change together.
    if (isIndex4(format))
        return (width * height + 1) / 2;
    return bytesPerPixel * width * height;
}

// Upload with tightly packed rows whatever the width.
class UnpackAlignment {
public:
    UnpackAlignment()
    {
        // The alignment is context-wide state, so the old value is kept and put back when the
        // object leaves scope. With an alignment of 4, a row of three 16-bit pixels would be read
        // as 8 bytes instead of 6 and each following row would start too late.
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &saved_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    }
    ~UnpackAlignment() { glPixelStorei(GL_UNPACK_ALIGNMENT, saved_); }

private:
    GLint saved_ = 4;
};

// Palette entries are r·2^24 + g·2^16 + b·2^8 + a: channel j is byte 3 − j.
std::uint8_t paletteChannel(std::uint32_t entry, int channel)
{
    // For entry 0x11223344, channel 0 shifts by 24 and gives 0x11 (red), while channel 3 shifts by
    // 0 and gives 0x44 (alpha). Working on the value rather than on bytes in memory makes the
    // result independent of byte order.
    return static_cast<std::uint8_t>(entry >> (8 * (3 - channel)));
}

} // namespace

// Returns 0 for a format outside the colour table, depth codes included; lockPixels takes that as
// a refusal. A 64×32 image in format 6 needs 4 × 64 × 32 = 8192 bytes.
std::uint32_t surfaceStagingSize(std::uint32_t format, std::uint32_t width, std::uint32_t height)
{
    const FormatInfo info = colorFormatInfo(format);
    if (info.internalFormat == 0)
        return 0;
    return stagingSizeOf(format, info.bytesPerPixel, width, height);
}

// Takes over the description before any GL object is made. The divisions need a non-zero width and
// height, which initialize has checked. A null name becomes an empty one, and a name longer than
// name_ is cut off with its terminator kept.
void IWin32Surface::copyDesc(const SurfaceDesc* desc)
{
    std::snprintf(name_, sizeof name_, "%s", desc->name != nullptr ? desc->name : "");
    kind_ = desc->kind;
    width_ = desc->width;
    height_ = desc->height;
    rowLength_ = desc->width;
    format_ = desc->format;
    sampleCode_ = desc->sampleCode;
    renderbuffer_ = desc->renderbuffer != 0;
    invWidth_ = 1.0f / static_cast<float>(width_);
    invHeight_ = 1.0f / static_cast<float>(height_);
}

bool IWin32Surface::initialize(SurfaceDesc* desc)
{
    if (desc == nullptr || desc->width == 0 || desc->height == 0)
        return false;
    // Written back into the caller's description, so the caller sees the row length in pixels;
    // rows carry no padding.
    desc->rowLength = desc->width;
    // Kinds 0 and 2 use the colour table and kind 1 the depth table. Any other kind fails before a
    // member is changed.
    switch (desc->kind) {
    case 0:
    case 2:
        return initializeColor(desc);
    case 1:
        return initializeDepth(desc);
    default:
        return false;
    }
}

namespace {

// Sample code 1 asks for 2 samples and code 2 for 4; any other code gives single-sampled storage.
// The renderbuffer binding is left at 0 afterwards.
void makeRenderbuffer(GLuint* name, GLenum internalFormat, std::uint32_t sampleCode, std::uint32_t width,
                      std::uint32_t height)
{
    glGenRenderbuffers(1, name);
    glBindRenderbuffer(GL_RENDERBUFFER, *name);
    const GLsizei w = static_cast<GLsizei>(width);
    const GLsizei h = static_cast<GLsizei>(height);
    if (sampleCode == 1)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 2, internalFormat, w, h);
    else if (sampleCode == 2)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, 4, internalFormat, w, h);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

} // namespace

bool IWin32Surface::initializeColor(SurfaceDesc* desc)
{
    const FormatInfo info = colorFormatInfo(desc->format);
    if (info.internalFormat == 0)
        return false;
    copyDesc(desc);
    // Kind 2 only records the description: it succeeds without creating a GL object.
    if (kind_ == 2)
        return true;
    if (info.bytesPerPixel == 0)
        return false;
    // Sizes the driver cannot hold are refused here: GL would only flag them,
    // and Mesa's software driver has been seen to crash on them instead.
    GLint largest = 0;
    // Renderbuffers and textures have separate limits, so the query follows the kind of object
    // about to be made. If the query leaves largest at 0, the size test is skipped rather than
    // refusing every surface.
    glGetIntegerv(renderbuffer_ ? GL_MAX_RENDERBUFFER_SIZE : GL_MAX_TEXTURE_SIZE, &largest);
    if (largest > 0 && (width_ > static_cast<std::uint32_t>(largest) || height_ > static_cast<std::uint32_t>(largest)))
        return false;

    GLuint name = 0;
    if (renderbuffer_) {
        makeRenderbuffer(&name, info.internalFormat, sampleCode_, width_, height_);
    } else {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        const GLsizei w = static_cast<GLsizei>(width_);
        const GLsizei h = static_cast<GLsizei>(height_);
        if (familyOf(format_) == FormatFamily::Compressed) {
            const GLsizei size = static_cast<GLsizei>(stagingSizeOf(format_, 1, width_, height_));
            // Level 0 gets storage of the right size; its contents come with the upload.
            std::vector<std::uint8_t> zeros(static_cast<std::size_t>(size));
            // GL rejects a compressed image whose byte count does not match its format and
            // dimensions, so the size comes from the same block calculation that lockPixels uses
            // for the staging buffer.
            glCompressedTexImage2D(GL_TEXTURE_2D, 0, info.internalFormat, w, h, 0, size, zeros.data());
        } else if (info.internalFormat == GL_RGBA16F) {
            // A null pointer reserves storage without filling it, provided no pixel unpack buffer
            // is bound. The texels are undefined until an upload or a draw writes them.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), w, h, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glName_ = name;
    return true;
}

bool IWin32Surface::initializeDepth(SurfaceDesc* desc)
{
    const FormatInfo info = depthFormatInfo(desc->format);
    copyDesc(desc);
    GLuint name = 0;
    if (renderbuffer_) {
        makeRenderbuffer(&name, info.internalFormat, sampleCode_, width_, height_);
    } else {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), static_cast<GLsizei>(width_),
                     static_cast<GLsizei>(height_), 0, info.uploadFormat, info.uploadType, nullptr);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glName_ = name;
    return true;
}

// Releases the GL object with the delete call that matches how it was created, then the staging
// buffer and the palette. Names and states are reset, so a later call does not delete the same GL
// objects again. It also serves to clean up after a failed initialize.
void IWin32Surface::finalize()
{
    if (glName_ != 0) {
        GLuint name = glName_;
        if (renderbuffer_)
            glDeleteRenderbuffers(1, &name);
        else
            glDeleteTextures(1, &name);
        glName_ = 0;
    }
    deleteStagingBuffer();
    freePalette();
    pixelState_ = kStageNone;
    paletteState_ = kStageNone;
}

void IWin32Surface::deleteStagingBuffer()
{
    if (stagingBuffer_ == 0)
        return;
    GLuint buffer = stagingBuffer_;
    // A non-null stagingPointer_ means the buffer is still mapped, as when a surface is destroyed
    // between lockPixels and unlockPixels. The pointer is cleared because the mapping ends here.
    if (stagingPointer_ != nullptr) {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        stagingPointer_ = nullptr;
    }
    glDeleteBuffers(1, &buffer);
    stagingBuffer_ = 0;
}

void IWin32Surface::freePalette()
{
    deviceFree(palette_);
    palette_ = nullptr;
    paletteSize_ = 0;
}

// Returns the mapped staging memory, or null for renderbuffers, formats without a staging size,
// and a failed mapping. Locking again before unlocking hands back the same pointer and ignores the
// new mode. The pointer is valid only until unlockPixels.
void* IWin32Surface::lockPixels(std::int32_t mode)
{
    if (renderbuffer_)
        return nullptr;
    if (stagingPointer_ != nullptr || glName_ == 0)
        return stagingPointer_;
    const std::uint32_t size = surfaceStagingSize(format_, width_, height_);
    if (size == 0)
        return nullptr;
    // The buffer is made on the first lock and reused by later ones; its size stays right because
    // it follows from the format and dimensions set at initialization. When
    // deleteStagingAfterUpload_ is set, each upload drops it and the next lock makes a new one.
    if (stagingBuffer_ == 0) {
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
        glBufferData(GL_PIXEL_PACK_BUFFER, size, nullptr, GL_DYNAMIC_DRAW);
        stagingBuffer_ = buffer;
    } else {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, stagingBuffer_);
    }
    GLenum access = mode == kLockRead ? GL_READ_ONLY : mode == kLockWrite ? GL_WRITE_ONLY : GL_READ_WRITE;
    // The formats converted on the CPU before the upload read the staged bytes back.
    if (format_ == kPixelFormatBgr565)
        access = GL_READ_WRITE;
    // The mapping outlives the binding, so the target can be released at once while the caller
    // keeps writing through the pointer.
    void* pointer = glMapBuffer(GL_PIXEL_PACK_BUFFER, access);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    stagingPointer_ = pointer;
    stagedSize_ = size;
    pixelState_ = kStageLocked;
    return pointer;
}

void IWin32Surface::unlockPixels()
{
    // Set before upload() runs, since upload() sends nothing in any other state.
    pixelState_ = kStageUnlocked;
    if (stagingBuffer_ != 0 && stagingPointer_ != nullptr) {
        // The swap has to happen while the buffer is still mapped, because it works in place on
        // the caller's pixels.
        if (format_ == kPixelFormatBgr565) {
            auto* pixels = static_cast<std::uint16_t*>(stagingPointer_);
            for (std::uint32_t i = 0; i < stagedSize_ / 2; ++i) {
                const std::uint16_t p = pixels[i];
                // Moves the low five bits to the top and the top five to the bottom, leaving the
                // six green bits alone. For example 0xF800 becomes 0x001F, and 0x07E0 stays as it
                // is.
                pixels[i] = static_cast<std::uint16_t>(((p & 0x1f) << 11) | (p & 0x7e0) | (p >> 11));
            }
        }
        // GL may not read from a mapped buffer, so the unmapping must come before upload().
        glBindBuffer(GL_PIXEL_PACK_BUFFER, stagingBuffer_);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        stagingPointer_ = nullptr;
    }
    upload();
}

// Returns CPU memory of four bytes per entry: 256 entries make 1024 bytes, 16 make 64. Formats
// without a palette get null. The block stays until the indexed upload or finalize frees it, and
// until then further calls return the same one.
void* IWin32Surface::lockPalette()
{
    if (renderbuffer_)
        return nullptr;
    if (palette_ != nullptr)
        return palette_;
    std::uint32_t size = 0;
    if (isIndex8(format_))
        size = 1024;
    else if (isIndex4(format_))
        size = 64;
    else
        return nullptr;
    palette_ = deviceAlloc(size, "PaletteBuffer");
    if (palette_ == nullptr)
        return nullptr;
    paletteSize_ = size;
    paletteState_ = kStageLocked;
    return palette_;
}

void IWin32Surface::unlockPalette()
{
    paletteState_ = kStageUnlocked;
    // If the pixels were unlocked first, their upload has been waiting for this call. If they are
    // still locked, upload() returns and the later unlockPixels starts it instead.
    upload();
}

void IWin32Surface::upload()
{
    // Only a staged, unmapped and not yet uploaded buffer goes up.
    if (stagedSize_ == 0 || glName_ == 0 || stagingBuffer_ == 0 || pixelState_ != kStageUnlocked)
        return;
    const FormatInfo info = colorFormatInfo(format_);
    switch (familyOf(format_)) {
    case FormatFamily::Index8:
        // The indexed paths bind, upload and set the states themselves, so they return instead of
        // falling through to the shared ending below.
        uploadIndex8();
        return;
    case FormatFamily::Index4:
        uploadIndex4();
        return;
    case FormatFamily::Compressed: {
        UnpackAlignment alignment;
        glBindTexture(GL_TEXTURE_2D, glName_);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, stagingBuffer_);
        // While an unpack buffer is bound the last argument is a byte offset into it, so nullptr
        // means its start. The plain upload below relies on the same rule.
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_),
                                  static_cast<GLsizei>(height_), info.internalFormat,
                                  static_cast<GLsizei>(stagedSize_), nullptr);
        break;
    }
    case FormatFamily::Plain:
    case FormatFamily::Unknown: {
        if (info.internalFormat == 0 || kind_ != 0)
            return;
        UnpackAlignment alignment;
        glBindTexture(GL_TEXTURE_2D, glName_);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, stagingBuffer_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
                        info.uploadFormat, info.uploadType, nullptr);
        break;
    }
    }
    // Left bound, this buffer would make later texture calls treat their client pointers as
    // offsets into it.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    pixelState_ = kStageUploaded;
    // The data has been handed to GL by now, and GL keeps a deleted buffer's contents alive for
    // commands already issued.
    if (deleteStagingAfterUpload_)
        deleteStagingBuffer();
}

void IWin32Surface::uploadIndex8()
{
    // Returning here leaves pixelState_ at unlocked, so unlockPalette can try again. The null test
    // matters after an earlier upload: the palette state then passes the comparison, but the
    // palette has been freed. New pixels therefore need a new palette as well.
    if (paletteState_ < kStageUnlocked || palette_ == nullptr)
        return;
    // The pixel maps turn each index into its palette colour during the upload.
    static float maps[4][256];
    const auto* entries = static_cast<const std::uint32_t*>(palette_);
    // Splits the entries into one table per channel, the layout glPixelMapfv expects. Every call
    // refills the whole static array, so nothing carries over from the surface uploaded before.
    for (int i = 0; i < 256; ++i)
        for (int channel = 0; channel < 4; ++channel)
            maps[channel][i] = static_cast<float>(paletteChannel(entries[i], channel)) / 255.9f;
    // The maps must be loaded before the unpack buffer is bound: with one bound, glPixelMapfv
    // would take these pointers as offsets into it.
    glPixelMapfv(GL_PIXEL_MAP_I_TO_R, 256, maps[0]);
    glPixelMapfv(GL_PIXEL_MAP_I_TO_G, 256, maps[1]);
    glPixelMapfv(GL_PIXEL_MAP_I_TO_B, 256, maps[2]);
    glPixelMapfv(GL_PIXEL_MAP_I_TO_A, 256, maps[3]);
    {
        UnpackAlignment alignment;
        glBindTexture(GL_TEXTURE_2D, glName_);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, stagingBuffer_);
        glPixelTransferi(GL_MAP_COLOR, GL_TRUE);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
                        GL_COLOR_INDEX, GL_UNSIGNED_BYTE, nullptr);
        // Colour mapping is context-wide and would also alter later RGBA transfers if it stayed
        // on.
        glPixelTransferi(GL_MAP_COLOR, GL_FALSE);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    finishIndexedUpload();
}

// After a colour-index upload: the palette and (when asked) the staging
// buffer are spent, and both halves count as uploaded.
void IWin32Surface::finishIndexedUpload()
{
    // The state is set last and the palette is gone, so the next indexed upload needs lockPalette
    // to be called and filled again, even for the same colours.
    freePalette();
    if (deleteStagingAfterUpload_)
        deleteStagingBuffer();
    pixelState_ = kStageUploaded;
    paletteState_ = kStageUploaded;
}

void IWin32Surface::uploadIndex4()
{
    if (paletteState_ < kStageUnlocked || palette_ == nullptr)
        return;
    // Two pixels a byte, the first in the low nibble; each becomes the RGBA
    // bytes of its palette entry.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, stagingBuffer_);
    // Mapping works because unlockPixels has already unmapped the buffer; GL allows one mapping at
    // a time. If it fails, the states stay as they are and a later unlock can retry.
    const auto* indices = static_cast<const std::uint8_t*>(glMapBuffer(GL_PIXEL_UNPACK_BUFFER, GL_READ_ONLY));
    if (indices == nullptr) {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
        return;
    }
    const auto* entries = static_cast<const std::uint32_t*>(palette_);
    const std::size_t pixelCount = static_cast<std::size_t>(width_) * height_;
    std::vector<std::uint8_t> rgba(pixelCount * 4);
    for (std::size_t i = 0; i < pixelCount; ++i) {
        const std::uint8_t pair = indices[i / 2];
        // Even pixels take the low nibble, odd ones the high nibble. With a first byte of 0xA3,
        // pixel 0 uses entry 3 and pixel 1 entry 10. A nibble cannot exceed 15, so the lookup
        // stays inside the 16-entry palette.
        const std::uint32_t entry = entries[(i & 1) == 0 ? (pair & 0x0f) : (pair >> 4)];
        for (int channel = 0; channel < 4; ++channel)
            rgba[i * 4 + channel] = paletteChannel(entry, channel);
    }
    glUnmapBuffer(GL_PIXEL_UNPACK_BUFFER);
    // The upload below reads from rgba in client memory, so no unpack buffer may be bound by then.
    glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    {
        UnpackAlignment alignment;
        glBindTexture(GL_TEXTURE_2D, glName_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_),
                        GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    finishIndexedUpload();
}

// Acts on whichever framebuffer the caller has bound to GL_FRAMEBUFFER. Kind 0 goes to the first
// colour attachment and kind 1 to the depth attachment; kind 2 returns without a GL call.
void IWin32Surface::attachToFramebuffer()
{
    GLenum attachment = 0;
    if (kind_ == 0)
        attachment = GL_COLOR_ATTACHMENT0;
    else if (kind_ == 1)
        attachment = GL_DEPTH_ATTACHMENT;
    else
        return;
    if (renderbuffer_)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, glName_);
    else
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, glName_, 0);
}

// ---- factories ---------------------------------------------------------------

namespace {

// Builds the pair of objects behind a surface: the native one holding the GL state and the wrapper
// handed to the caller. The kind in the description is overwritten, so the calling factory decides
// it. Every failure returns null after undoing the steps already taken.
CSurface* createSurface(SurfaceDesc* desc, std::uint32_t kind, const char* nativeLabel, const char* globalLabel)
{
    if (desc == nullptr)
        return nullptr;
    desc->kind = kind;
    auto* native = deviceNew<IWin32Surface>(nativeLabel);
    CSurface* wrapper = native != nullptr ? deviceNew<CSurface>(globalLabel, native) : nullptr;
    if (wrapper == nullptr) {
        deviceDelete(native);
        return nullptr;
    }
    if (!native->initialize(desc)) {
        // initialize may have failed after storing members, so the native object is finalized
        // before its memory goes.
        native->finalize();
        deviceDelete(wrapper);
        deviceDelete(native);
        return nullptr;
    }
    // Counted only once creation has succeeded, so that each birth pairs with the one death
    // reported by destroySurface.
    deviceObjectBorn(DeviceObjectKind::Surface);
    return wrapper;
}

} // namespace

CSurface* createColorSurface(SurfaceDesc* desc)
{
    return createSurface(desc, 0, "ColorSurfaceNativeInstance", "ColorSurfaceGlobalInstance");
}

CSurface* createDepthSurface(SurfaceDesc* desc)
{
    return createSurface(desc, 1, "DepthSurfaceNativeInstance", "DepthSurfaceGlobalInstance");
}

void destroySurface(CSurface** surface)
{
    if (surface == nullptr || *surface == nullptr)
        return;
    // Fetched first because the wrapper is the only route to the native object and is deleted on
    // the next line.
    ISurface* native = (*surface)->native();
    deviceDelete(*surface);
    *surface = nullptr;
    if (native != nullptr) {
        // GL objects, staging buffer and palette are released explicitly before the object that
        // holds their names is deleted. The GL context must be current here, as for the other GL
        // calls.
        native->finalize();
        deviceDelete(static_cast<IWin32Surface*>(native));
    }
    deviceObjectDied(DeviceObjectKind::Surface);
}
