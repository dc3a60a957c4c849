/*
 * Opens an information popup for one item record and fills its parts while it is up. itemInfo
 * picks the layout from the definition's kind and passes a matching layout callback; once the
 * layout is built, that callback hooks a part callback onto the "popup" part, which writes the
 * item's data there. Both part callbacks read the record through the shared g_item pointer, so the
 * record must stay alive while the popup shows it.
 */
#include "GameLayer/item/ItemInfo.h"

#include <string>

#include "GameLayer/item/ItemRecord.h"
#include "GameLayer/item/ItemTables.h"
#include "GameLayer/screen/InfoPopup.h"
#include "GameLayer/system/LayoutUtil.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiKindSetters.h"
#include "SystemLayer/highend/mgs/lib/TI_Lib/TiLayout.h"

namespace {

constexpr const char* kAccessoryLayout = "acc_information.CL3";
constexpr const char* kItemLayout = "item_information.CL3";

// Borrowed, not copied. While it is null the part callbacks write nothing and the parts keep what
// they had.
const ItemRecord* g_item = nullptr;

bool isAccessory(std::int32_t kind) { return kind >= 23 && kind <= 27; }

ItemDefinition definitionOf(const ItemRecord& item)
{
    ItemDefinition definition;
    item.CopyDefinition(&definition);
    return definition;
}

void nameAndText(TiPart* part, const ItemRecord& item, const ItemDefinition& definition)
{
    char name[128];
    item.FormatName(name, sizeof name);
    tiSetPartText(tiFindPart(part, "name"), name, 0);
    // The temporary string makes a terminated copy of the text and lives until the call returns.
    tiSetPartText(tiFindPart(part, "text"), std::string(definition.GetText()).c_str(), 0);
}

std::int32_t accessoryCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                               std::int32_t)
{
    if (message != kTiMsgUpdate || g_item == nullptr)
        return 0;
    const ItemRecord& item = *g_item;
    const ItemDefinition definition = definitionOf(item);
    layoutSelectPattern(tiFindPart(part, "icon"), itemInfoAccessoryIcon(definition.GetKind()));
    nameAndText(part, item, definition);
    // Part names are lookup keys, so the spelling here has to match the one in the layout.
    TiPart* parameters = tiFindPart(part, "paramater");
    const struct {
        const char* name;
        std::int64_t value;
    } values[] = {{"ATK", item.GetAtk()}, {"DEF", item.GetDef()}, {"CAP", item.GetCap()},
                  {"INT", item.GetInt()}, {"RES", item.GetRes()}, {"SPD", item.GetSpd()}};
    // The number part has the same name under all six statistics, so the search goes through the
    // statistic's own part first.
    for (const auto& value : values)
        layoutSetNumber(tiFindPart(tiFindPart(parameters, value.name), "common_number"), value.value);
    return 0;
}

std::int32_t itemCallback(TiPart* part, std::int32_t message, void*, std::uint8_t*, void*, std::intptr_t,
                          std::int32_t)
{
    if (g_item == nullptr)
        return 0;
    const ItemDefinition definition = definitionOf(*g_item);
    // Texts are written on the update message and the icon on the updated one; the accessory
    // callback does both on update.
    if (message == kTiMsgUpdate)
        nameAndText(part, *g_item, definition);
    else if (message == kTiMsgUpdated)
        layoutSelectPattern(tiFindPart(part, "icon"), itemInfoItemIcon(definition.GetKind(), definition.defaultAbility));
    return 0;
}

// The kind is a template argument because the callback's parameters do not carry it: each instance
// fixes its part callback, layout name and closing rule.
template <bool Accessory>
std::int32_t layoutCallback(TiLayout* layout, std::int32_t event, void*, std::intptr_t user, TiPart*)
{
    auto* work = reinterpret_cast<InfoPopupWork*>(user);
    if (work == nullptr)
        return 0;
    if (event == kTiEventBuilt)
        tiSetPartCallbackByName(layout, "popup", Accessory ? accessoryCallback : itemCallback);
    // The accessory popup closes on the cancel button alone.
    infoPopupEvent(layout, event, work, Accessory ? kAccessoryLayout : kItemLayout, !Accessory);
    return 0;
}

} // namespace

TI_LOAD_HANDLE* itemInfo(ScreenLink* link, const ItemRecord* item)
{
    if (item == nullptr)
        return nullptr;
    // Settled once per opening: itemInfoSetItem swaps the record but not the layout, so a later
    // item should suit the one that is open.
    const bool accessory = isAccessory(definitionOf(*item).GetKind());
    TI_LOAD_HANDLE* handle = accessory ? infoPopupOpen(link, "item/itemInfo", kAccessoryLayout, layoutCallback<true>)
                                       : infoPopupOpen(link, "item/itemInfo", kItemLayout, layoutCallback<false>);
    // Set only on success, so a refused call leaves an open popup on its own item.
    if (handle != nullptr)
        g_item = item;
    return handle;
}

void itemInfoSetItem(const ItemRecord* item) { g_item = item; }

std::int32_t itemInfoAccessoryIcon(std::int32_t kind)
{
    switch (kind) {
    case 24: return 1;
    case 25:
    case 27: return 2;
    case 26: return 3;
    // Kind 23 ends here too, together with kinds outside the accessory range.
    default: return 0;
    }
}

std::int32_t itemInfoItemIcon(std::int32_t kind, std::uint16_t defaultAbility)
{
    switch (kind) {
    case 21: return 8;
    case 22: {
        AbilityRecord ability;
        itemCopyAbility(&ability, defaultAbility);
        // Groups 1 to 4 give patterns 4 to 7, so group 2 gives 5; any other group gives 0.
        return ability.iconGroup >= 1 && ability.iconGroup <= 4 ? 3 + ability.iconGroup : 0;
    }
    // itemInfo opens kinds 23 to 27 in the accessory layout, but itemInfoSetItem can put one into
    // an open item popup.
    case 23: return 1;
    case 24: return 2;
    case 25:
    case 26:
    case 27: return 3;
    case 28: return 9;
    default: return 0;
    }
}
