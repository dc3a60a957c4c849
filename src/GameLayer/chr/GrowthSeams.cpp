/*
 * Logs each requested event in one shared static record and answers start and progress queries
 * with values preset there.
 */
#include "GameLayer/chr/GrowthSeams.h"

namespace growth_seam {

StandIn& standIn()
{
    static StandIn state;
    return state;
}

void standInReset()
{
    standIn() = StandIn{};
}

bool reqEveStart(int kind, int id)
{
    standIn().requestEvents.emplace_back(kind, id);
    return standIn().requestEventStarts;
}

int reqEveUpdate()
{
    return standIn().requestEventRunning;
}

} // namespace growth_seam
