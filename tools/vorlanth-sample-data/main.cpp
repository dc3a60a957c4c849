// vorlanth-sample-data: writes the sample "data" folder.
//   vorlanth-sample-data DIR    writes DIR/data (the game then starts in DIR)
#include <cstdio>
#include <filesystem>
#include <string>

#include "SampleData.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: vorlanth-sample-data DIR   (writes DIR/data)\n");
        return 2;
    }
    std::string error;
    std::filesystem::path data = std::filesystem::path(argv[1]) / "data";
    if (!sampledata::writeSampleData(data, &error)) {
        std::fprintf(stderr, "vorlanth-sample-data: %s\n", error.c_str());
        return 1;
    }
    std::printf("vorlanth-sample-data: wrote %s\n", data.c_str());
    return 0;
}
