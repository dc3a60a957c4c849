// The item information popup: the current item record shown over the screen
// that opened it, in the accessory layout ("acc_information.CL3": icon,
// name, description and six statistics) for definition kinds 23 to 27, else
// the item layout ("item_information.CL3": icon, name and description). It
// always shows the current item, which the opener may change while it is
// open; it closes on cancel (the item layout also on a right press) and tells
// its opener through the link.
#pragma once

#include <cstdint>

struct ItemRecord;
struct ScreenLink;
struct TI_LOAD_HANDLE;

// Refusal rule of the screens; makes the item current and loads the layout
// of its kind. The load handle, null when refused or when the layout cannot
// be loaded.
TI_LOAD_HANDLE* itemInfo(ScreenLink* link, const ItemRecord* item);
// Makes the item current: an open popup shows it from the next frame.
void itemInfoSetItem(const ItemRecord* item);

// The icon patterns of the two layouts by definition kind (the item layout's
// kind 22 by its default ability's icon group).
std::int32_t itemInfoAccessoryIcon(std::int32_t kind);
std::int32_t itemInfoItemIcon(std::int32_t kind, std::uint16_t defaultAbility);
