// vorlanth-xact: XACT bank sets and cue-name hash files for the game, and a
// look inside sound banks.
//
//   vorlanth-xact write-set DIR [--silent] [--voice NUMBER=SECONDS ...]
//       the global settings and every bank of the game's bank list into DIR;
//       each --voice adds cue NUMBER ("%06d") of that many seconds of silence
//       to both voice banks by number
//   vorlanth-xact write-hashes DIR SHEET=CUE[,CUE...] ...
//       "SeHashIndex.dat", "SeHashList.dat" and "WavNameList.dat" into DIR:
//       each cue-sheet file SHEET is known by its MD5 digest, and its cue ids
//       0, 1, ... name the listed cues
//   vorlanth-xact list FILE
//       the cues of a sound bank, "index name" per line; exit status 1 when
//       FILE is no readable sound bank
#include "BankSet.h"
#include "SystemLayer/sound/XactBanks.h"
#include "XactWriter.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: vorlanth-xact write-set DIR [--silent] [--voice NUMBER=SECONDS ...]\n"
                         "       vorlanth-xact write-hashes DIR SHEET=CUE[,CUE...] ...\n"
                         "       vorlanth-xact list FILE\n");
    return 2;
}

bool readWhole(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

bool writeWhole(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int writeSet(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    xactwriter::BankSetOptions options;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0) {
            options.silent = true;
            continue;
        }
        if (std::strcmp(argv[i], "--voice") != 0 || i + 1 >= argc)
            return usage();
        xactwriter::VoiceCue voice;
        char end = 0;
        if (std::sscanf(argv[++i], "%d=%lf%c", &voice.number, &voice.seconds, &end) != 2 || voice.number < 0 ||
            voice.number > 999999 || !(voice.seconds > 0.0 && voice.seconds <= 600.0))
            return usage();
        options.voiceCues.push_back(voice);
    }
    std::string error;
    if (!xactwriter::writeBankSet(argv[2], options, &error)) {
        std::fprintf(stderr, "vorlanth-xact: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

int writeHashes(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    std::vector<xactwriter::HashedSheet> sheets;
    std::vector<std::string> names;
    for (int i = 3; i < argc; ++i) {
        std::string argument = argv[i];
        std::size_t equals = argument.find('=');
        if (equals == std::string::npos)
            return usage();
        std::vector<std::uint8_t> bytes;
        if (!readWhole(argument.substr(0, equals), bytes)) {
            std::fprintf(stderr, "vorlanth-xact: cannot read %s\n", argument.substr(0, equals).c_str());
            return 1;
        }
        if (names.size() > 0xFFFF) {
            std::fprintf(stderr, "vorlanth-xact: more than 65535 cue names\n");
            return 1;
        }
        sheets.push_back({xactwriter::md5Digest(bytes), static_cast<std::uint16_t>(names.size())});
        std::string list = argument.substr(equals + 1);
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t comma = list.find(',', start);
            if (comma == std::string::npos)
                comma = list.size();
            if (comma > start)
                names.push_back(list.substr(start, comma - start));
            start = comma + 1;
        }
    }
    xactwriter::HashFiles files = xactwriter::writeHashFiles(sheets, names);
    std::filesystem::path folder = argv[2];
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    if (!writeWhole(folder / "SeHashIndex.dat", files.index) || !writeWhole(folder / "SeHashList.dat", files.list) ||
        !writeWhole(folder / "WavNameList.dat", files.names)) {
        std::fprintf(stderr, "vorlanth-xact: cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}

int list(int argc, char** argv)
{
    if (argc != 3)
        return usage();
    std::vector<std::uint8_t> bytes;
    if (!readWhole(argv[2], bytes)) {
        std::fprintf(stderr, "vorlanth-xact: cannot read %s\n", argv[2]);
        return 1;
    }
    xact::SoundBankLinks links;
    links.checkLinks = false;
    xact::SoundBankInfo bank;
    if (!xact::readSoundBank(bytes.data(), bytes.size(), argv[2], links, &bank)) {
        std::fprintf(stderr, "vorlanth-xact: %s is no readable sound bank\n", argv[2]);
        return 1;
    }
    for (std::size_t i = 0; i < bank.cueNames.size(); ++i)
        std::printf("%zu %s\n", i, bank.cueNames[i].c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    if (std::strcmp(argv[1], "write-set") == 0)
        return writeSet(argc, argv);
    if (std::strcmp(argv[1], "write-hashes") == 0)
        return writeHashes(argc, argv);
    if (std::strcmp(argv[1], "list") == 0)
        return list(argc, argv);
    return usage();
}
