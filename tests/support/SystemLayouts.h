// The layouts of the system popups and windows, with the part names their
// screens look for: the question box, the system window, the two number
// popups, the message window and the text log. Panels are coloured
// rectangles (their colour is a key of animation 0, which every layout
// selects when it opens) and texts are text parts, so that pictures of the
// screens show what they hold. The popup tests and the sample data use them.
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
constexpr std::int32_t kText = 1;
// Number and pattern faces are left as groups: the screens' setters pass
// over parts of another kind.
constexpr std::int32_t kNumber = kTiGroupKind;
constexpr std::int32_t kPattern = kTiGroupKind;
// Font palette entries of the texts.
constexpr std::int32_t kWhite = 0;
constexpr std::int32_t kYellow = 5;
// The font size of the texts. A text part moves its pen by a glyph's width
// times 49.5 / the font's cell height, whatever the font size, while a glyph
// is drawn 2 x font size / cell height times its width wide: at about 25 the
// glyphs stand side by side, and at larger sizes they cover each other and
// the spaces between words. Larger text is scaled by its part.
constexpr std::int32_t kTextSize = 25;

inline TiPartPlan& at(TiPartPlan& part, float x, float y, float width, float height)
{
    part.x = x;
    part.y = y;
    part.width = width;
    part.height = height;
    return part;
}

// Animation 0 of a part, made on first use.
inline TiAnimationPlan& openAnimation(TiPartPlan& part)
{
    if (!part.animation) {
        TiAnimBlockPlan block;
        block.channels = tiPartChannels();
        block.animations.resize(1);
        block.animations[0].tracks.resize(5);
        part.animation = block;
    }
    return part.animation->animations[0];
}

// A part whose alpha runs from 0 to 1 over `frames` in animation 0.
inline TiPartPlan& animate(TiPartPlan& part, std::int32_t frames)
{
    openAnimation(part).tracks[4].keys = {tiKey(0, 0.0f), tiKey(frames, 1.0f)};
    return part;
}

// A part drawn in that colour.
inline TiPartPlan& paint(TiPartPlan& part, float red, float green, float blue)
{
    openAnimation(part).tracks[3].keys = {tiKey(0, red, green, blue, 1.0f)};
    return part;
}

// A text part; `flags` are its text window's (0x80: a line wider than the
// part shrinks to its width).
inline TiPartPlan& text(TiPartPlan& part, const std::string& initial = "", std::int32_t colour = kWhite,
                        std::int32_t size = 32, std::uint32_t flags = 0)
{
    TiTextSetupPlan setup;
    setup.flags = flags;
    setup.colour = colour;
    setup.fontSize = size;
    part.params = tiTextParams(initial, setup);
    return part;
}

inline std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan)
{
    Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", buildTiLayout(plan));
    return w.build();
}

// The question box: a panel, the text (a line wider than the box shrinks to
// its width), and three buttons, each with its
// "on", "off" and "select" faces and a label. Every top-level part comes
// before the first child: the layout's top level ends at the first part with
// a parent.
inline std::vector<std::uint8_t> popupLayout()
{
    TiLayoutPlan plan;
    paint(at(plan.part("popup_block", kRect), 440, 360, 1040, 380), 0.10f, 0.14f, 0.30f);
    // A question longer than the box shrinks to its width.
    text(at(plan.part("text", kText), 480, 400, 960, 180), "", kWhite, kTextSize, 0x80);
    plan.part("menu");
    const struct {
        const char* name;
        float x;
        const char* label;
    } buttons[] = {{"button_yes", 587, "YES"}, {"button_no", 997, "NO"}, {"button_OK", 800, "OK"}};
    std::vector<std::int32_t> parents;
    for (const auto& button : buttons) {
        parents.push_back(static_cast<std::int32_t>(plan.parts.size()));
        at(plan.part(button.name), button.x, 622, 320, 85);
    }
    for (std::size_t b = 0; b < parents.size(); ++b) {
        const std::int32_t parent = parents[b];
        paint(at(plan.part("on", kRect, parent), 0, 0, 320, 85), 0.30f, 0.50f, 0.85f);
        paint(at(plan.part("off", kRect, parent), 20, 20, 280, 45), 0.30f, 0.32f, 0.38f);
        paint(at(plan.part("select", kRect, parent), 0, 80, 320, 5), 1.0f, 0.85f, 0.20f);
        text(at(plan.part("label", kText, parent), 120, 22, 200, 50), buttons[b].label, kWhite, kTextSize);
    }
    return container("popup", plan);
}

// The system window: its text and a frame that fades in over six frames.
inline std::vector<std::uint8_t> systemWindowLayout()
{
    TiLayoutPlan plan;
    paint(animate(at(plan.part("frame", kRect), 360, 400, 1200, 280), 6), 0.10f, 0.14f, 0.30f);
    text(at(plan.part("text", kText), 400, 440, 1120, 200), "", kWhite, kTextSize);
    return container("systemwindow", plan);
}

// What both number popups share: a panel, the title, the item name and the
// "popup" part with its icon, arrows, count and the "total" part, added
// last; its index.
inline std::int32_t numberPopupParts(TiLayoutPlan& plan)
{
    paint(at(plan.part("panel", kRect), 560, 300, 800, 420), 0.10f, 0.14f, 0.30f);
    text(at(plan.part("text", kText), 600, 330, 720, 60), "", kWhite, kTextSize);
    text(at(plan.part("item_name", kText), 600, 450, 560, 60), "", kYellow, kTextSize);
    const auto popup = static_cast<std::int32_t>(plan.parts.size());
    at(plan.part("popup"), 0, 0, 1920, 1080);
    plan.part("icon", kPattern, popup);
    paint(at(plan.part("arrow1", kRect, popup), 1238, 434, 42, 35), 0.30f, 0.50f, 0.85f);
    paint(at(plan.part("arrow2", kRect, popup), 1238, 548, 42, 35), 0.30f, 0.50f, 0.85f);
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

// The message window: a band along the bottom of the screen and its text.
inline std::vector<std::uint8_t> messageLayout()
{
    TiLayoutPlan plan;
    paint(at(plan.part("base", kRect), 160, 800, 1600, 220), 0.10f, 0.14f, 0.30f);
    text(at(plan.part("text", kText), 200, 830, 1520, 160), "", kWhite, kTextSize);
    return container("message", plan);
}

// The text log: a panel over most of the screen, the log's text, the two
// scroll arrows and their touch areas; "systemwindow" is hidden while the log
// shows.
inline std::vector<std::uint8_t> textLogLayout()
{
    TiLayoutPlan plan;
    paint(at(plan.part("panel", kRect), 160, 60, 1600, 960), 0.06f, 0.08f, 0.18f);
    paint(at(plan.part("systemwindow", kRect), 160, 60, 1600, 960), 0.50f, 0.10f, 0.10f);
    text(at(plan.part("text", kText), 200, 100, 1520, 880), "", kWhite, kTextSize);
    paint(at(plan.part("yajirusi under", kRect), 940, 985, 40, 25), 1.0f, 0.85f, 0.20f);
    paint(at(plan.part("yajirusi top", kRect), 940, 70, 40, 25), 1.0f, 0.85f, 0.20f);
    at(plan.part("touch under"), 900, 970, 120, 50);
    at(plan.part("touch top"), 900, 60, 120, 50);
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
