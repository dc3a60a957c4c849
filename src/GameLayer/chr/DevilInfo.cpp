/*
 * Shows one support character's record in a popup built on the shared popup code. devilInfoOpen
 * starts the layout load and stores the record and id in static state, layoutCallback hooks the
 * popup part once the layout is built, and popupCallback refills the parts from that state on each
 * update message. There is one such state, so a later successful open replaces what an earlier
 * popup would show.
 */
#include "GameLayer/chr/DevilInfo.h"

#include <cstdio>
#include <cstring>

#include "GameLayer/chr/ChrTables.h"
#include "GameLayer/chr/RecordBytes.h"
#include "GameLayer/screen/InfoPopup.h"
#include "GameLayer/system/LayoutUtil.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

constexpr const char* kLayout = "devil_information.CL3";
constexpr std::int32_t kDescriptionColour = 29;
// Support record fields: +76 capacity cost, +88 description, and the six
// statistics the popup lists.
constexpr std::size_t kCostAt = 76;
constexpr std::size_t kDescriptionAt = 88;
constexpr struct {
    const char* name;
    std::size_t at;
} kStatistics[] = {{"HP", 4}, {"ATK", 10}, {"DEF", 12}, {"INT", 14}, {"RES", 16}, {"SPD", 18}};

std::uint8_t g_record[kSupRecordSize];
std::int32_t g_id = 0;

std::int32_t popupCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                           std::int32_t)
{
    if (message != kTiMsgUpdate)
        return 0;
    const RecordBytes record(g_record, sizeof g_record);
    layoutSelectPattern(tiFindPart(part, "icon"), devilIconPattern(g_id));
    tiSetPartText(tiFindPart(part, "name"), chrGetSupName(g_id), 0);
    layoutSetNumber(tiFindPart(tiFindPart(part, "cap"), "common_number"), record.u16(kCostAt));
    TiPart* parameters = tiFindPart(part, "paramater");
    // The description goes into the part linked just before "paramater", reached through previous
    // and not by name, so the order of parts in the layout matters.
    if (parameters != nullptr && parameters->previous != nullptr) {
        // At most 144 bytes of text (232 - 88) follow the 14-character colour prefix, so the
        // record size is enough here.
        char description[kSupRecordSize];
        std::snprintf(description, sizeof description, "#FontColor[%d]%s", kDescriptionColour,
                      record.text(kDescriptionAt, kSupRecordSize - kDescriptionAt).c_str());
        tiSetPartText(parameters->previous, description, 0);
    }
    for (const auto& statistic : kStatistics)
        layoutSetNumber(tiFindPart(tiFindPart(parameters, statistic.name), "common_number"), record.s16(statistic.at));
    return 0;
}

std::int32_t layoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<InfoPopupWork*>(user);
    if (work == nullptr)
        return 0;
    if (event == kTiEventBuilt)
        tiSetPartCallbackByName(layout, "popup", popupCallback);
    infoPopupEvent(layout, event, work, kLayout, true);
    return 0;
}

} // namespace

TI_LOAD_HANDLE* devilInfoOpen(ScreenLink* link, std::int32_t id)
{
    std::uint8_t record[kSupRecordSize];
    chrCopySupRecord(record, id);
    TI_LOAD_HANDLE* handle = infoPopupOpen(link, "chr/devilInfo", kLayout, layoutCallback);
    // A refused open must not change what a popup still showing reads, so the record waits in a
    // local until the handle is known.
    if (handle != nullptr) {
        std::memcpy(g_record, record, sizeof g_record);
        g_id = id;
    }
    return handle;
}
