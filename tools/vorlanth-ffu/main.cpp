// vorlanth-ffu: renders a .ffu bitmap font from a TrueType or OpenType font.
//
//   vorlanth-ffu --font FILE --cell WxH --out FILE [options] [--text TEXT] [--text-file FILE]
//
//   --pixel-size N     size the outlines are rendered at (default: the cell height)
//   --coding mono|grey one bit a pixel, or sixteen levels of coverage (default mono)
//   --encoding sjis|utf8  codes in code page 932 (default) or raw UTF-8 bytes
//   --big-endian       write the big-endian form of the file
//   --ascii            add the printable ASCII characters 0x20-0x7E
//   --band TOP,BOTTOM  rows of the glyphs' used band (default 0,0: none)
//
// TEXT and the text file are UTF-8; every distinct character in them gets a
// glyph (line feeds and tabs are skipped). A one-byte character is as wide as
// its advance (at most the cell width), a two-byte one as wide as the cell.
// Glyphs are drawn on the cell's baseline and keep the cell's height. The
// baseline divides the cell as the design's ascender and descender divide
// their sum, moved as far as needed for the drawn glyphs' ink (the tails of
// g, p and y reach below the design's descender in some fonts) to fit in
// the cell. Ink taller than the cell is cut and named on stderr: a smaller
// --pixel-size fits it.
// Any failure is one line on stderr and exit code 1.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FfuWriter.h"
#include "Platform/CodePage.h"

namespace {

int failure(const std::string& message)
{
    std::fprintf(stderr, "vorlanth-ffu: %s\n", message.c_str());
    return 1;
}

int usage()
{
    std::fprintf(stderr, "usage: vorlanth-ffu --font FILE --cell WxH --out FILE [--pixel-size N] [--coding mono|grey]\n"
                         "                    [--encoding sjis|utf8] [--big-endian] [--ascii] [--band TOP,BOTTOM]\n"
                         "                    [--text TEXT] [--text-file FILE]\n");
    return 1;
}

// Splits UTF-8 text into its characters (each a UTF-8 sequence) with their
// code points; false for malformed text.
bool splitCharacters(const std::string& text, std::map<std::uint32_t, std::string>& out)
{
    for (std::size_t i = 0; i < text.size();) {
        auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        std::uint32_t codePoint = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (std::size_t k = 1; k < length; ++k) {
            auto byte = static_cast<unsigned char>(text[i + k]);
            if ((byte & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (byte & 0x3F);
        }
        if (codePoint != '\n' && codePoint != '\r' && codePoint != '\t')
            out.emplace(codePoint, text.substr(i, length));
        i += length;
    }
    return true;
}

struct Options {
    std::string fontPath;
    std::string outPath;
    int cellWidth = 0;
    int cellHeight = 0;
    int pixelSize = 0;
    std::uint8_t coding = ffuwriter::kCodingMono;
    std::uint8_t encoding = ffuwriter::kEncodingTwoByte;
    bool bigEndian = false;
    int bandTop = 0;
    int bandBottom = 0;
    std::string text;
};

bool parseArguments(int argc, char** argv, Options& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--big-endian") {
            options.bigEndian = true;
        } else if (arg == "--ascii") {
            for (char c = 0x20; c < 0x7F; ++c)
                options.text.push_back(c);
        } else if (!value(v)) {
            return false;
        } else if (arg == "--font") {
            options.fontPath = v;
        } else if (arg == "--out") {
            options.outPath = v;
        } else if (arg == "--cell") {
            if (std::sscanf(v.c_str(), "%dx%d", &options.cellWidth, &options.cellHeight) != 2) {
                error = "--cell takes WxH";
                return false;
            }
        } else if (arg == "--pixel-size") {
            options.pixelSize = std::atoi(v.c_str());
        } else if (arg == "--coding") {
            if (v != "mono" && v != "grey") {
                error = "--coding takes mono or grey";
                return false;
            }
            options.coding = v == "mono" ? ffuwriter::kCodingMono : ffuwriter::kCodingNibble;
        } else if (arg == "--encoding") {
            if (v != "sjis" && v != "utf8") {
                error = "--encoding takes sjis or utf8";
                return false;
            }
            options.encoding = v == "sjis" ? ffuwriter::kEncodingTwoByte : ffuwriter::kEncodingUtf8;
        } else if (arg == "--band") {
            if (std::sscanf(v.c_str(), "%d,%d", &options.bandTop, &options.bandBottom) != 2) {
                error = "--band takes TOP,BOTTOM";
                return false;
            }
        } else if (arg == "--text") {
            options.text += v;
        } else if (arg == "--text-file") {
            std::ifstream in(v, std::ios::binary);
            if (!in) {
                error = "cannot read " + v;
                return false;
            }
            options.text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (options.fontPath.empty() || options.outPath.empty() || options.cellWidth <= 0 || options.cellHeight <= 0 ||
        options.cellWidth > 255 || options.cellHeight > 255) {
        error = "--font, --out and a cell of 1-255 pixels each way are needed";
        return false;
    }
    if (options.pixelSize <= 0)
        options.pixelSize = options.cellHeight;
    return true;
}

// The font's code of a character: its code page 932 bytes (a byte, or lead
// byte x 256 + trail byte) or its UTF-8 bytes packed big-endian; false when
// code page 932 has no such character.
bool codeOf(const std::string& utf8, std::uint8_t encoding, std::uint32_t& code, bool& twoByte)
{
    std::string bytes = utf8;
    if (encoding == ffuwriter::kEncodingTwoByte && !platform::utf8ToCp932(utf8, bytes))
        return false;
    code = 0;
    for (char c : bytes)
        code = (code << 8) | static_cast<unsigned char>(c);
    twoByte = bytes.size() > 1;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    std::string error;
    if (argc < 2)
        return usage();
    if (!parseArguments(argc, argv, options, error))
        return failure(error);
    std::map<std::uint32_t, std::string> characters;
    if (!splitCharacters(options.text, characters))
        return failure("the text is not UTF-8");

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return failure("FreeType could not be started");
    if (FT_New_Face(library, options.fontPath.c_str(), 0, &face) != 0) {
        FT_Done_FreeType(library);
        return failure("cannot open the font " + options.fontPath);
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(options.pixelSize));
    bool mono = options.coding == ffuwriter::kCodingMono;
    // The design's ascender and descender span the cell's height.
    long ascender = face->ascender;
    long descender = -static_cast<long>(face->descender);
    int baseline = ascender + descender > 0
                       ? static_cast<int>((options.cellHeight * ascender * 2 + (ascender + descender)) /
                                          (2 * (ascender + descender)))
                       : options.cellHeight;
    // The rows the glyphs' ink takes above and below the baseline.
    int inkAbove = 0;
    int inkBelow = 0;
    for (const auto& [codePoint, utf8] : characters) {
        if (FT_Load_Char(face, codePoint, FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL)) != 0 ||
            face->glyph->bitmap.rows == 0)
            continue;
        inkAbove = std::max(inkAbove, face->glyph->bitmap_top);
        inkBelow = std::max(inkBelow, static_cast<int>(face->glyph->bitmap.rows) - face->glyph->bitmap_top);
    }
    if (inkAbove + inkBelow > options.cellHeight) {
        std::fprintf(stderr, "vorlanth-ffu: the glyphs' ink spans %d rows, more than the cell's %d: rows are cut\n",
                     inkAbove + inkBelow, options.cellHeight);
        baseline = std::clamp(baseline, options.cellHeight - inkBelow, inkAbove);
    } else {
        baseline = std::clamp(baseline, inkAbove, options.cellHeight - inkBelow);
    }

    ffuwriter::Font font;
    font.coding = options.coding;
    font.cellWidth = static_cast<std::uint8_t>(options.cellWidth);
    font.cellHeight = static_cast<std::uint8_t>(options.cellHeight);
    font.encoding = options.encoding;
    font.bandTop = static_cast<std::uint8_t>(options.bandTop);
    font.bandBottom = static_cast<std::uint8_t>(options.bandBottom);
    font.bigEndian = options.bigEndian;

    for (const auto& [codePoint, utf8] : characters) {
        std::uint32_t code = 0;
        bool twoByte = false;
        if (!codeOf(utf8, options.encoding, code, twoByte)) {
            std::fprintf(stderr, "vorlanth-ffu: skipped U+%04X: not in code page 932\n", codePoint);
            continue;
        }
        FT_Int32 flags = FT_LOAD_RENDER | (mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL);
        if (FT_Load_Char(face, codePoint, flags) != 0) {
            std::fprintf(stderr, "vorlanth-ffu: skipped U+%04X: the font has no such glyph\n", codePoint);
            continue;
        }
        FT_GlyphSlot slot = face->glyph;
        int advance = static_cast<int>((slot->advance.x + 32) >> 6);
        int width = twoByte ? options.cellWidth : std::clamp(advance, 1, options.cellWidth);
        int height = options.cellHeight;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(width) * height, 0);
        const FT_Bitmap& bitmap = slot->bitmap;
        // Centre a full-width glyph's advance in the cell.
        int left = slot->bitmap_left + (twoByte ? (options.cellWidth - advance) / 2 : 0);
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            int y = baseline - slot->bitmap_top + static_cast<int>(row);
            if (y < 0 || y >= height)
                continue;
            const unsigned char* source = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
            for (unsigned column = 0; column < bitmap.width; ++column) {
                int x = left + static_cast<int>(column);
                if (x < 0 || x >= width)
                    continue;
                std::uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                         ? ((source[column >> 3] >> (7 - (column & 7))) & 1) * 255
                                         : source[column];
                coverage[static_cast<std::size_t>(y) * width + x] = value;
            }
        }
        ffuwriter::Glyph glyph;
        glyph.code = code;
        glyph.width = static_cast<std::uint8_t>(width);
        glyph.rows = static_cast<std::uint8_t>(height);
        glyph.bitmap = ffuwriter::packBitmap(coverage.data(), width, height, options.coding);
        font.glyphs.push_back(std::move(glyph));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (font.glyphs.empty())
        return failure("no glyph was made");

    std::vector<std::uint8_t> bytes = ffuwriter::write(font);
    std::ofstream out(options.outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        return failure("cannot write " + options.outPath);
    std::printf("%s: %zu glyphs, %zu bytes\n", options.outPath.c_str(), font.glyphs.size(), bytes.size());
    return 0;
}
