// Layouts made straight on blocks written by TiLayoutWriter, with a callback
// that records every event it hears.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"
#include "support/TiLayoutWriter.h"

struct TiEventRecord {
    std::int32_t event;
    std::int32_t value; // event 7 and 8: the value; event 1: the phase
    std::string part;
};

class TiEventLog {
public:
    std::vector<TiEventRecord> events;
    // Runs inside the callback (after recording), e.g. to close the layout.
    std::function<void(TiLayout*, std::int32_t event)> react;
    // Each touch record of event 1.
    std::vector<TiTouchRecord> touches;
    std::vector<TiFlickRecord> flicks;

    static std::int32_t callback(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user, TiPart* part)
    {
        auto* log = reinterpret_cast<TiEventLog*>(user);
        std::int32_t value = 0;
        if ((event == kTiEventChange || event == kTiEventCursor) && argument)
            value = *static_cast<std::int32_t*>(argument);
        if (event == kTiEventTouch && argument) {
            const auto* record = static_cast<const TiTouchRecord*>(argument);
            value = record->phase;
            log->touches.push_back(*record);
        }
        if (event == kTiEventFlick && argument)
            log->flicks.push_back(*static_cast<const TiFlickRecord*>(argument));
        log->events.push_back({event, value, part ? tiDefName(tiBlockDefinition(layout->block.data, part->index)) : ""});
        if (log->react)
            log->react(layout, event);
        return 0;
    }
    // The events other than the per-frame 3 and 4.
    std::vector<std::pair<std::int32_t, std::int32_t>> notable() const
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> out;
        for (const TiEventRecord& record : events)
            if (record.event != kTiEventBeforeDraw && record.event != kTiEventAfterDraw)
                out.emplace_back(record.event, record.value);
        return out;
    }
    void clear()
    {
        events.clear();
        touches.clear();
        flicks.clear();
    }
};

// Owns a block and the layout made on it.
struct TiTestLayout {
    std::vector<std::uint8_t> bytes;
    TiLayout* layout = nullptr;

    TiTestLayout() = default;
    TiTestLayout(const testsupport::TiLayoutPlan& plan, TiEventLog* log, GptTexture* const* textures = nullptr,
                 std::uint32_t textureCount = 0)
        : bytes(testsupport::buildTiLayout(plan))
    {
        const TiBlock block{bytes.data(), static_cast<std::uint32_t>(bytes.size()), textureCount, textures};
        layout = tiCreateLayoutOnBlock(block, 0, log ? &TiEventLog::callback : nullptr,
                                       reinterpret_cast<std::intptr_t>(log));
    }
    TiTestLayout(const TiTestLayout&) = delete;
    TiTestLayout& operator=(const TiTestLayout&) = delete;
    ~TiTestLayout() { tiDestroyLayout(layout); }

    TiPart* part(const char* name) const { return tiFindLayoutPart(layout, name); }
    // One frame as the layout loader runs it.
    void frame()
    {
        tiLayoutUpdate(layout);
        tiLayoutAdvance(layout);
    }
};
