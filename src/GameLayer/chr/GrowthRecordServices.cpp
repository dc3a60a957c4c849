#include "GameLayer/chr/GrowthRecordServices.h"

#include "GameLayer/chr/Growth.h"

namespace {

// The six state bytes in the order they are stored: fever count, revenge
// count, notice kind, notice flag, revenge flag and the fever days.
class GrowthStateServices final : public GrowthServices {
public:
    GrowthSaveValues growthValues() override
    {
        const GrowthState& s = growthGetState();
        return {s.hutCounter, {s.feverCount, s.revengeCount, s.noticeKind, s.noticeFlag, s.revengeFlag, s.feverDays},
                s.revengeTarget};
    }

    void setGrowthValues(const GrowthSaveValues& values) override
    {
        GrowthState& s = growthGetState();
        s.hutCounter = values.hutCounter;
        s.feverCount = values.state[0];
        s.revengeCount = values.state[1];
        s.noticeKind = values.state[2];
        s.noticeFlag = values.state[3];
        s.revengeFlag = values.state[4];
        s.feverDays = values.state[5];
        s.revengeTarget = values.revengeTarget;
    }
};

} // namespace

GrowthServices& growthStateServices()
{
    static GrowthStateServices services;
    return services;
}
