// The companion information popup ("devil_information.CL3"): one support
// character's record (icon, name, capacity cost, description and six
// statistics) shown over the screen that opened it; closes on cancel or a
// right press and tells its opener through the link.
#pragma once

#include <cstdint>

struct ScreenLink;
struct TI_LOAD_HANDLE;

// Refusal rule of the screens; copies the companion's record and keeps the
// id. The layout's load handle, null when refused or when the layout cannot
// be loaded.
TI_LOAD_HANDLE* devilInfoOpen(ScreenLink* link, std::int32_t id);
