// vorlanth-battle [SEED [COUNT [OPPONENT0 OPPONENT1]]]
//
// Plays COUNT (default 1) headless card battles from SEED (default 1) on,
// between two opponents of the headless fixture tables (rows 0..4, default 0
// and 1), and prints each battle's transcript: one line per action and the
// result line (code, reason, loser, turns, frames). Exit status 0 when every
// battle ended, 1 when one ran into the frame cap, 2 on bad arguments.
#include <cstdio>
#include <cstdlib>

#include "GameLayer/system/database/DataBase.h"
#include "SystemLayer/core/memory/GameMemory.h"
#include "support/HeadlessBattle.h"
#include "support/HeadlessBattleTables.h"

namespace {
bool number(const char* text, unsigned long* out)
{
    char* end = nullptr;
    *out = std::strtoul(text, &end, 10);
    return end != text && *end == '\0';
}
} // namespace

int main(int argc, char** argv)
{
    unsigned long values[4] = {1, 1, testsupport::kHeadlessNorth, testsupport::kHeadlessSouth};
    if (argc > 5 || argc == 4) {
        std::fprintf(stderr, "usage: vorlanth-battle [SEED [COUNT [OPPONENT0 OPPONENT1]]]\n");
        return 2;
    }
    for (int i = 1; i < argc; ++i)
        if (!number(argv[i], &values[i - 1]) || (i >= 3 && values[i - 1] >= testsupport::kHeadlessEnemyCount)) {
            std::fprintf(stderr, "vorlanth-battle: bad argument \"%s\"\n", argv[i]);
            return 2;
        }
    GameMemory::init();
    if (!dbCreateCore() || !testsupport::installHeadlessBattleTables()) {
        std::fprintf(stderr, "vorlanth-battle: the battle tables could not be installed\n");
        return 2;
    }
    int status = 0;
    for (unsigned long n = 0; n < values[1]; ++n) {
        testsupport::HeadlessBattleOptions options;
        options.seed = static_cast<std::uint32_t>(values[0] + n);
        const testsupport::HeadlessBattleReport report =
            testsupport::runHeadlessNpcBattle(static_cast<std::uint32_t>(values[2]),
                                              static_cast<std::uint32_t>(values[3]), options);
        std::printf("seed %u\n%s", options.seed, report.transcript.c_str());
        if (!report.finished)
            status = 1;
    }
    dbCoreRelease();
    return status;
}
