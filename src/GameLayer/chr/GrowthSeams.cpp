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

bool dbGetSystemFlag(int n)
{
    const std::vector<bool>& flags = standIn().systemFlags;
    return n >= 0 && static_cast<std::size_t>(n) < flags.size() && flags[static_cast<std::size_t>(n)];
}

int systemValueOfFlag53()
{
    return standIn().flag53Value;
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

int dunGetStartFloor()
{
    return standIn().startFloor;
}

} // namespace growth_seam
