// The layouts of the system popups and windows, made of plain rectangles
// with the part names their screens look for: the question box, the system
// window, the two number popups, the message window and the text log. The
// popup tests and the sample data use them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/Cl3Writer.h"
#include "support/TiLayoutWriter.h"

namespace testsupport {

namespace systemlayouts {

constexpr std::int32_t kRect = 23;
// Number and pattern faces are left as groups: the screens' setters pass
// over parts of another kind.
constexpr std::int32_t kNumber = kTiGroupKind;
constexpr std::int32_t kPattern = kTiGroupKind;

inline TiPartPlan& at(TiPartPlan& part, float x, float y, float width, float height)
{
    part.x = x;
    part.y = y;
    part.width = width;
    part.height = height;
    return part;
}

// A part whose alpha runs from 0 to 1 over `frames` in animation 0.
inline void animate(TiPartPlan& part, std::int32_t frames)
{
    TiAnimBlockPlan animation;
    animation.channels = tiPartChannels();
    TiAnimationPlan open;
    open.tracks.resize(5);
    open.tracks[4].keys = {tiKey(0, 0.0f), tiKey(frames, 1.0f)};
    animation.animations = {open};
    part.animation = animation;
}

inline std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan)
{
    Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", buildTiLayout(plan));
    return w.build();
}

// The question box: the text, a backing block and three buttons, each with
// its "on", "off" and "select" faces.
inline std::vector<std::uint8_t> popupLayout()
{
    TiLayoutPlan plan;
    at(plan.part("text"), 460, 380, 1000, 200);
    plan.part("menu");
    at(plan.part("popup_block", kRect), 440, 360, 1040, 380);
    const struct {
        const char* name;
        float x;
    } buttons[] = {{"button_yes", 587}, {"button_no", 997}, {"button_OK", 800}};
    for (const auto& button : buttons) {
        const auto parent = static_cast<std::int32_t>(plan.parts.size());
        at(plan.part(button.name), button.x, 622, 320, 85);
        at(plan.part("on", kRect, parent), 0, 0, 320, 85);
        at(plan.part("off", kRect, parent), 20, 20, 280, 45);
        at(plan.part("select", kRect, parent), 0, 80, 320, 5);
    }
    return container("popup", plan);
}

// The system window: its text and a frame that fades in over six frames.
inline std::vector<std::uint8_t> systemWindowLayout()
{
    TiLayoutPlan plan;
    animate(at(plan.part("frame", kRect), 360, 400, 1200, 280), 6);
    at(plan.part("text"), 400, 440, 1120, 200);
    return container("systemwindow", plan);
}

// What both number popups share: title, item name and the "popup" part with
// its icon, arrows, count and the "total" part, added last; its index.
inline std::int32_t numberPopupParts(TiLayoutPlan& plan)
{
    plan.part("text");
    plan.part("item_name");
    const auto popup = static_cast<std::int32_t>(plan.parts.size());
    plan.part("popup");
    plan.part("icon", kPattern, popup);
    plan.part("arrow1", kRect, popup);
    plan.part("arrow2", kRect, popup);
    plan.part("common_number", kNumber, popup);
    const auto total = static_cast<std::int32_t>(plan.parts.size());
    plan.part("total", kTiGroupKind, popup);
    return total;
}

// The simple popup: the money part after "total".
inline std::vector<std::uint8_t> numberLayout()
{
    TiLayoutPlan plan;
    const std::int32_t total = numberPopupParts(plan);
    plan.part("wallet", kTiGroupKind, plan.parts[static_cast<std::size_t>(total)].parent);
    plan.part("money", kTiGroupKind, total);
    return container("popup2", plan);
}

// The item-set popup: two numbers in place of the money.
inline std::vector<std::uint8_t> itemSetLayout()
{
    TiLayoutPlan plan;
    const std::int32_t total = numberPopupParts(plan);
    plan.part("number", kTiGroupKind, total);
    plan.part("number2", kTiGroupKind, total);
    return container("itemset_select", plan);
}

inline std::vector<std::uint8_t> messageLayout()
{
    TiLayoutPlan plan;
    plan.part("base", kRect);
    plan.part("text");
    return container("message", plan);
}

inline std::vector<std::uint8_t> textLogLayout()
{
    TiLayoutPlan plan;
    plan.part("systemwindow", kRect);
    plan.part("text");
    plan.part("yajirusi under", kRect);
    plan.part("yajirusi top", kRect);
    plan.part("touch under", kRect);
    plan.part("touch top", kRect);
    return container("sys_textlog", plan);
}

} // namespace systemlayouts

// Archive path (GAME archive) to container bytes.
inline std::map<std::string, std::vector<std::uint8_t>> systemLayoutFiles()
{
    using namespace systemlayouts;
    const std::string gui = "vorlanth/TI_GUI/";
    return {{gui + "popup.CL3", popupLayout()},          {gui + "systemwindow.CL3", systemWindowLayout()},
            {gui + "popup2.CL3", numberLayout()},        {gui + "itemset_select.CL3", itemSetLayout()},
            {gui + "message.CL3", messageLayout()},      {gui + "sys_textlog.CL3", textLogLayout()}};
}

} // namespace testsupport
