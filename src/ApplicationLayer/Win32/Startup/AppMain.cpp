// Process entry and start-up order. The frame loop and the services arrive
// with the foundation work; until then the program only checks its data.
#include <cstdio>
#include <filesystem>

int appMainEntry()
{
    std::error_code error;
    if (!std::filesystem::is_directory("data", error)) {
        std::fprintf(stderr, "vorlanth: start-up failed: the game data folder \"data\" is missing from the working directory\n");
        return 1;
    }
    std::fprintf(stderr, "vorlanth: start-up failed: the engine services are not built yet\n");
    return 1;
}
