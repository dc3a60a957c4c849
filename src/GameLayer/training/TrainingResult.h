// The training result screen ("traning_result.CL3"), opened by the town over
// its black backdrop after a daily training: the six status gains and the
// omoi gain count up, the supporters who helped are named, the hut points
// earned are added (with the valley-hut threshold announced when crossed),
// and a special result is shown with a flash animation. The town waits for
// the record's link to read done.
#pragma once

#include <cstdint>

#include "GameLayer/system/PopupAnim.h"
#include "GameLayer/system/ScreenLink.h"
#include "GameLayer/town/TownAnimation.h"

struct TiLayout;
struct TiPart;

// Filled by the town and handed to the entry; it lives in the town's work.
struct TrainingResultRecord {
    ScreenLink link;             // open 0, ready 1, done 0 when handed over; no onClose
    std::int32_t gains[6];       // fight, magic, art, reaction, charm, sense
    std::int64_t omoiGain;
    std::uint16_t supporterIds[4]; // up to three ids, then their count
    std::int16_t hutGain;
    std::uint8_t bonusReached;   // the hut counter reaches the trip cost with this gain
    std::uint8_t specialFlag;    // 0, 1 or 2
    std::uint8_t outcome;        // 0..3
};

inline constexpr int kTrainingResultCounters = 7; // the six gains and the omoi
inline constexpr std::size_t kTrainingResultTextSize = 512;

struct TrainingResultWork {
    TrainingResultRecord* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    std::int64_t targets[kTrainingResultCounters];
    std::int64_t shown[kTrainingResultCounters];
    std::uint8_t reached[kTrainingResultCounters];
    std::int16_t reachedCount;
    std::uint16_t supporterIds[3];
    std::uint16_t supporterCount;
    std::int16_t hutGain;
    std::uint8_t bonusReached;
    std::uint8_t specialFlag;
    std::uint8_t outcome;
    char text[kTrainingResultTextSize];
    TownAnimation flash;
};

enum TrainingResultState : std::uint32_t {
    kTrainingResultCountUp = 0,
    kTrainingResultSupporters = 1,
    kTrainingResultHutPoints = 2,
    kTrainingResultThreshold = 3,
    kTrainingResultSpecial = 4,
    kTrainingResultClose = 5,
};

// Refusal rule of the screens on the record's link; false when refused or
// when the layout cannot be loaded (the link then reads done).
bool trainingResultOpen(TrainingResultRecord* record);
std::int32_t trainingResultLayoutCallback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                          TiPart* part);
// The open screen's work, null when none (tests).
TrainingResultWork* trainingResultGetWork();
