/*
 * Builds a layout container for each card screen and gives the points where a test should tap on
 * them. A plan function makes a tree of nodes with the shared helpers for buttons, lists and card
 * panels, and the builder turns it into a TiLayoutPlan; container then packs that plan with the
 * one cell texture. cardScreenLayoutFiles pairs the results with archive numbers and paths. The
 * point functions at namespace level compute from the same constants as the plans, so geometry
 * changed in a constant moves both, while a number written directly into a plan must be changed in
 * its point function too.
 */
#include "support/CardScreenLayouts.h"

#include "support/Cl3Writer.h"
#include "support/PartTreeLayout.h"
#include "support/TidWriter.h"

namespace testsupport {

namespace {

using B = HudLayoutBuilder;
constexpr const char* kTextureName = "cards.tid";
// Button n starts at 1000 + 130 n, which leaves 10 between neighbours that are 120 wide.
// cardScreenButton relies on this spacing for every screen that uses buttons.
constexpr float kButtonX = 1000.0f, kButtonY = 60.0f, kButtonPitch = 130.0f, kButtonW = 120.0f, kButtonH = 80.0f;
// One-column lists: 8 rows of 100 from (300, 200), each 600 x 90.
constexpr float kListX = 300.0f, kListY = 200.0f, kListW = 600.0f, kListH = 800.0f, kRowH = 90.0f;
constexpr int kListRows = 8;
// The item and shop screens' panel right of the list.
constexpr float kItemPanelX = 1000.0f, kItemPanelW = 700.0f;
// The gallery's grid: 5 columns 140 apart, 3 rows of 200 from (100, 250).
constexpr float kGridX = 100.0f, kGridY = 250.0f, kGridPitch = 140.0f, kGridH = 600.0f;
// A card leaves 40 free across and 61 down in its 140 x 200 grid cell, so neighbouring cards never
// touch.
constexpr float kCardW = 100.0f, kCardH = 139.0f;
constexpr int kGridColumns = 5, kGridRows = 3;

// The museum galleries' grid: 2 columns 300 apart, 3 rows of 200 from (300, 250).
constexpr float kMuseumX = 300.0f, kMuseumY = 250.0f, kMuseumPitch = 300.0f, kMuseumH = 600.0f;
constexpr float kMuseumItemW = 260.0f, kMuseumItemH = 160.0f;
constexpr int kMuseumRows = 3;

// The column ends at x = 20 + 120 = 140, left of the help view's card picture, which starts at
// 200.
constexpr float kHelpButtonX = 20.0f, kHelpButtonY = 200.0f, kHelpButtonPitch = 110.0f;
constexpr std::int32_t kPadCancel = 6; // a touch part's pad button number for the cancel key
constexpr std::uint32_t kListPadCursor = 0x80, kListAlongSize = 0x200, kListColumns = 0x4;

// Turns the shared HUD pixels into a texture file. Its name "cards" is the one each plan function
// here hands to its builder, so the two must change together. The pixel list has to hold 256 x 128
// entries to fill the declared size.
std::vector<std::uint8_t> cellTexture()
{
    TidFileLayout layout;
    layout.argb = true;
    TidTextureLayout t;
    t.name = "cards";
    t.width = 256;
    t.height = 128;
    for (std::uint32_t pixel : hudTexturePixels()) {
        const auto byte = [pixel](int shift) { return static_cast<std::uint8_t>(pixel >> shift); };
        // Reorders a packed pixel into alpha, red, green, blue bytes, with red taken from the
        // lowest byte: 0x80112233 is written as 80 33 22 11.
        t.pixels.insert(t.pixels.end(), {byte(24), byte(0), byte(8), byte(16)});
    }
    layout.textures = {t};
    return buildTid(layout);
}

// Packs the layout under the screen's own name, with the texture beside it, so each container
// brings its own copy of the picture and can be loaded without the others.
std::vector<std::uint8_t> container(const std::string& name, const TiLayoutPlan& plan)
{
    Cl3Writer w;
    w.kind(4);
    w.addFile(name + ".til", buildTiLayout(plan));
    w.addFile(kTextureName, cellTexture());
    return w.build();
}

// Takes the node by value and returns it, so a freshly built cell can be wrapped in place. The
// flag is added to those already set.
HudNode touch(HudNode node)
{
    node.flags |= kTiDefTouch;
    return node;
}

// Buttons at the top right, in the order of the names; the cancel key
// presses "cancel" (pad button 6), as a player leaves a screen by its key.
std::vector<HudNode> buttons(B& b, const std::vector<std::string>& names)
{
    std::vector<HudNode> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The position follows the index, so the order of names is what cardScreenButton counts
        // by: the third name stands at x = 1000 + 260 = 1260. The first one is red, whatever it is
        // called.
        out.push_back(touch(b.cell(names[i], i == 0 ? kCellRed : kCellBlue, kButtonX + kButtonPitch * static_cast<float>(i),
                                   kButtonY, kButtonW, kButtonH)));
        // The key is bound by name, not by position, so a screen without a button called "cancel"
        // gets no key here.
        if (names[i] == "cancel")
            out.back().padButton = kPadCancel;
    }
    return out;
}

// Makes a list node whose children are the row templates. The defaults give the common one-column
// list, which cardScreenRow describes; a caller that passes its own place or row count needs its
// own point function, unless its rows keep the same pitch and origin.
HudNode list(const std::string& name, std::vector<HudNode> templates, float x = kListX, float y = kListY,
             float w = kListW, float h = kListH, int rows = kListRows, int columns = 1, float pitch = 0)
{
    HudNode n = B::node(name, kTiKindList, x, y, w, h);
    TiListPlan p;
    // The column flag is set only for a real grid. A one-column list leaves it out and keeps the
    // pitch at 0.
    p.flags = kListPadCursor | kListAlongSize | (columns > 1 ? kListColumns : 0u);
    p.axis = 2;
    p.visibleRows = rows;
    // The index refers to the children set below. Each caller passes a single template, so the
    // item is child 0, and -1 leaves the list without a cursor template.
    p.itemTemplate = 0;
    p.cursorTemplate = -1;
    p.columns = columns;
    p.pitchX = pitch;
    n.params = tiListParams(p);
    n.children = std::move(templates);
    return n;
}

// The four aura frames and the three panel roots with every part they fill.
std::vector<HudNode> panelParts(B& b)
{
    std::vector<HudNode> parts = {b.cell("WindowRed", kCellRed, 0, 0, 560, 12),
                                  b.cell("WindowYellow", kCellYellow, 0, 0, 560, 12),
                                  b.cell("WindowGreen", kCellGreen, 0, 0, 560, 12),
                                  b.cell("WindowBlue", kCellBlue, 0, 0, 560, 12)};
    // The three roots share the origin (0, 20), just below the 12 high frames. Their contents
    // therefore overlap when more than one root is shown.
    HudNode status = B::group("Status", 0, 20);
    status.children = {B::text("NameText", 10, 0, 540, 40, 28), b.number("Hp", 10, 50, 2),      b.number("Mana", 70, 50, 2),
                       b.number("Atk", 130, 50, 2),           b.number("Range", 190, 50, 1),   b.number("Mp", 250, 50, 2),
                       b.pattern("Race", 10, 100, 30, 30, 8), b.pattern("Aura", 50, 100, 30, 30, 4),
                       b.pattern("State", 90, 100, 30, 30, 3), b.pattern("TypeText", 130, 100, 30, 30, 4),
                       b.pattern("Type", 170, 100, 30, 30, 4), b.pattern("Rare", 210, 100, 30, 30, 16),
                       b.pattern("Int", 250, 100, 30, 30, 2)};
    // The part names count from 1 while the loop counts from 0. Each gift is an icon with its text
    // beside it, 40 apart, so gift4 stands at y = 150 + 120 = 270.
    for (int i = 0; i < 4; ++i) {
        const float y = 150.0f + 40.0f * static_cast<float>(i);
        status.children.push_back(b.pattern("gift" + std::to_string(i + 1), 10, y, 30, 30, 10));
        status.children.push_back(B::text("GiftText" + std::to_string(i + 1), 50, y, 400, 30, 24));
    }
    HudNode ability = B::group("Ability", 0, 20);
    for (int i = 0; i < 3; ++i)
        ability.children.push_back(B::text("AbilityText" + std::to_string(i + 1), 10, 21.0f + 108.0f * static_cast<float>(i),
                                           360, 100, 16));
    HudNode artist = B::group("artist", 0, 20);
    artist.children = {B::text("CardName", 10, 0, 540, 40, 28), B::text("Setumei", 10, 60, 540, 120, 22),
                       B::text("VoiceName", 10, 200, 540, 40, 24), B::text("Saltuka", 10, 260, 540, 40, 24)};
    parts.push_back(status);
    parts.push_back(ability);
    parts.push_back(artist);
    return parts;
}

TiLayoutPlan slotSelectPlan()
{
    B b("cards");
    // The group draws nothing and is given its size by hand. The touchable parts are the two faces
    // inside it, at 0 to 180 and 200 to 600, so a tap on a row tells which of the two was meant;
    // slotSelectBak1 and slotSelectBak2 aim at their middles.
    HudNode item = B::group("Item", 0, 0);
    item.w = kListW;
    item.h = kRowH;
    item.children = {touch(b.cell("Bak1", kCellGrey, 0, 0, 180, kRowH)), touch(b.cell("Bak2", kCellCyan, 200, 0, 400, kRowH)),
                     B::text("Txt", 20, 20, 150, 50, 24), B::text("Txt2", 220, 20, 360, 50, 24),
                     B::node("cursor", kTiGroupKind, 0, 0, kListW, kRowH)};
    std::vector<HudNode> top = buttons(b, {"cancel"});
    top.push_back(list("List", {item}));
    return b.build(top);
}

TiLayoutPlan deckSelectPlan()
{
    B b("cards");
    HudNode item = touch(b.cell("Item", kCellGrey, 0, 0, kListW, kRowH));
    item.children = {B::text("Name", 10, 10, 240, 40, 24), b.number("Cost", 260, 10, 3), b.number("A", 320, 10, 2),
                     b.number("ST", 360, 10, 2),           b.number("D", 400, 10, 2),    b.number("BS", 440, 10, 2),
                     b.number("Count", 480, 10, 2),        b.pattern("LV", 540, 10, 30, 30, 5)};
    // "stock" comes second and is therefore cardScreenButton(1), at (1190, 100).
    std::vector<HudNode> top = buttons(b, {"cancel", "stock"});
    top.push_back(b.pattern("Title", 100, 60, 300, 60, 2));
    top.push_back(list("List", {item}));
    return b.build(top);
}

TiLayoutPlan areaSelectPlan()
{
    B b("cards");
    HudNode item = touch(b.cell("Item", kCellGrey, 0, 0, kListW, kRowH));
    item.children = {B::text("Name", 10, 20, 500, 50, 28)};
    HudNode map = B::group("MAP", 1400, 600);
    // The frame stretches to the size the screen gives it.
    map.children = {B::node("CardWaku", kTiKindRect, 0, 0, 10, 10)};
    std::vector<HudNode> top = buttons(b, {"cancel"});
    top.push_back(map);
    top.push_back(list("List", {item}));
    return b.build(top);
}

TiLayoutPlan enemySelectPlan()
{
    B b("cards");
    HudNode item = touch(b.cell("Item", kCellGrey, 0, 0, kListW, kRowH));
    item.children = {B::text("Name", 10, 20, 500, 50, 28)};
    std::vector<HudNode> top = buttons(b, {"cancel"});
    // These parts describe one entry and stand outside the list, from x = 1000 on, clear of the
    // rows that end at 900. They are single parts, not repeated for each row.
    top.push_back(B::text("txt", 1000, 250, 800, 300, 24));
    top.push_back(b.number("Cost", 1000, 600, 3));
    top.push_back(b.number("A", 1080, 600, 2));
    top.push_back(b.number("ST", 1140, 600, 2));
    top.push_back(b.number("D", 1200, 600, 2));
    top.push_back(b.number("BS", 1260, 600, 2));
    top.push_back(b.number("Count", 1320, 600, 2));
    top.push_back(list("List", {item}));
    return b.build(top);
}

TiLayoutPlan galleryLayoutPlan()
{
    B b("cards");
    // The card's picture is the item: the part itself draws nothing.
    HudNode item = touch(B::node("Item", kTiGroupKind, 0, 0, kCardW, kCardH));
    // The strip covers the card's lowest 20 units, 119 to 139, and the count sits in the top right
    // corner.
    item.children = {b.cell("RubOK", kCellYellow, 0, 119, kCardW, 20), b.number("CardCount", 68, 0, 2)};
    HudNode state = B::group("CardState", 1000, 250);
    state.children = panelParts(b);
    std::vector<HudNode> top = buttons(b, {"cancel", "R", "L", "Sort"});
    // These two continue the button row as numbers 4 and 5, so the four names above must stay
    // four. They are placed by hand because one needs two faces and the other is green, which
    // buttons does not offer.
    HudNode chara = touch(b.pattern("chara", kButtonX + 4 * kButtonPitch, kButtonY, kButtonW, kButtonH, 2));
    top.push_back(chara);
    top.push_back(touch(b.cell("OK", kCellGreen, kButtonX + 5 * kButtonPitch, kButtonY, kButtonW, kButtonH)));
    top.push_back(b.pattern("Title", 100, 60, 300, 60, 3));
    top.push_back(B::text("kindMonsterTxt", 450, 160, 400, 40, 28));
    top.push_back(state);
    // The grid is 5 x 140 = 700 wide and ends at x = 800, which keeps it clear of the card state
    // panel at 1000. galleryCard assumes this same grid.
    top.push_back(list("CardList", {item}, kGridX, kGridY, kGridPitch * kGridColumns, kGridH, kGridRows, kGridColumns,
                       kGridPitch));
    return b.build(top);
}

// The help view's list rows pass above and below while it scrolls: its
// buttons stand in a column on the left, clear of them.
TiLayoutPlan helpPlan()
{
    B b("cards");
    HudNode bak = touch(b.cell("Bak", kCellGrey, 0, 0, 1100, 700));
    bak.children = panelParts(b);
    std::vector<HudNode> top;
    // The order gives the numbers for helpButton. This screen does not go through buttons, so
    // cardScreenButton does not fit it.
    const char* names[6] = {"cancel", "Up", "Dn", "R", "L", "FreeScratch"};
    for (int i = 0; i < 6; ++i)
        top.push_back(touch(b.cell(names[i], i == 0 ? kCellRed : kCellBlue, kHelpButtonX,
                                   kHelpButtonY + kHelpButtonPitch * static_cast<float>(i), kButtonW, kButtonH)));
    // The numbers are repeated in helpCardPicture as half sizes, 128 and 179. Moving or resizing
    // the picture here means changing them there as well.
    top.push_back(touch(b.cell("Card", kCellWhite, 200, 200, 256, 358)));
    // One visible row, 800 high, holds a 700 high panel, so a single card's details fill the list
    // at a time.
    top.push_back(list("CardList", {bak}, 700, 200, 1100, 800, 1));
    return b.build(top);
}

TiLayoutPlan miniPlan()
{
    B b("cards");
    // The panel is as wide as the 560 wide aura frames. It hangs under "Base" at the origin, so
    // the panel parts keep their own coordinates on the screen.
    HudNode bak = touch(b.cell("Bak", kCellGrey, 0, 0, 560, 480));
    bak.children = panelParts(b);
    HudNode base = B::group("Base", 0, 0, {bak});
    std::vector<HudNode> top = buttons(b, {"cancel", "R", "L"});
    top.push_back(base);
    return b.build(top);
}

// The museum's CG and movie galleries share one layout: both titles, the
// cursor entry's name and the grid of thumbnails (the items draw nothing),
// `rows` rows of two in the grid's height.
TiLayoutPlan museumPlan(int rows = kMuseumRows)
{
    B b("cards");
    // The height of the grid is fixed and the rows share it, so rows must be above zero. Four rows
    // give a pitch of 150 and items 160 x 150 / 200 = 120 high; the default three give 200 and
    // 160.
    const float pitch = kMuseumH / static_cast<float>(rows);
    HudNode item = touch(B::node("Item", kTiGroupKind, 0, 0, kMuseumItemW, kMuseumItemH * pitch / (kMuseumH / kMuseumRows)));
    std::vector<HudNode> top = buttons(b, {"cancel"});
    top.push_back(b.cell("Title_CG", kCellYellow, 100, 60, 300, 60));
    top.push_back(b.cell("Title_Movie", kCellGreen, 420, 60, 300, 60));
    top.push_back(B::text("Name", 1000, 300, 800, 60, 28));
    // Two columns of 300 make the grid 600 wide, from 300 to 900, so the name at 1000 stays clear
    // of it.
    top.push_back(list("List", {item}, kMuseumX, kMuseumY, kMuseumPitch * 2, kMuseumH, rows, 2, kMuseumPitch));
    return b.build(top);
}

TiLayoutPlan soundTestPlan()
{
    B b("cards");
    HudNode item = touch(b.cell("Item", kCellGrey, 0, 0, kListW, kRowH));
    item.children = {B::text("Name", 10, 20, 500, 50, 28)};
    std::vector<HudNode> top = buttons(b, {"cancel"});
    top.push_back(list("List", {item}));
    return b.build(top);
}

// The item room: the four main rows (patterns 0-3) on the left, the set
// items and the stone counters in the same place on the right.
TiLayoutPlan itemRoomPlan()
{
    B b("cards");
    // One template serves all four rows: it carries four patterns, and the row's pattern tells
    // them apart.
    HudNode row = touch(b.pattern("MainItem", 0, 0, kListW, kRowH, 4));
    HudNode setItem = b.cell("SetRow", kCellGrey, 0, 0, kItemPanelW, kRowH);
    setItem.children = {B::text("SetName", 10, 20, 500, 50, 28)};
    HudNode stones = B::group("stone", kItemPanelX, kListY);
    // The counters are children of "stone", so their places count from the group's corner: Count1
    // is at y = 200 + 20 = 220 on the screen and Count5 at 460.
    for (int i = 0; i < 5; ++i)
        stones.children.push_back(b.number("Count" + std::to_string(i + 1), 20, 20.0f + 60.0f * static_cast<float>(i), 3));
    std::vector<HudNode> top = buttons(b, {"cancel"});
    // Half the usual height for half the usual rows, 400 for 4, keeps the pitch at 100.
    // cardScreenRow(0) to cardScreenRow(3) therefore still hit the main rows.
    top.push_back(list("MainList", {row}, kListX, kListY, kListW, kListH / kListRows * 4, 4));
    top.push_back(list("SetItemList", {setItem}, kItemPanelX, kListY, kItemPanelW, kListH, kListRows));
    top.push_back(stones);
    return b.build(top);
}

// The row shared by the battle set and item select screens: a name with a count to its right. The
// caller chooses the part name, but the children are always "Name" and "Num".
HudNode itemNameRow(B& b, const std::string& name)
{
    HudNode row = touch(b.cell(name, kCellGrey, 0, 0, kListW, kRowH));
    row.children = {B::text("Name", 10, 20, 400, 50, 28), b.number("Num", 500, 30, 2)};
    return row;
}

TiLayoutPlan battleSetPlan()
{
    B b("cards");
    std::vector<HudNode> top = buttons(b, {"cancel"});
    top.push_back(B::text("ItemHelp", kItemPanelX, kListY, kItemPanelW, 200, 24));
    top.push_back(list("SetItemList", {itemNameRow(b, "Item")}));
    return b.build(top);
}

TiLayoutPlan itemSelectPlan()
{
    B b("cards");
    std::vector<HudNode> top = buttons(b, {"cancel", "remove"});
    top.push_back(b.pattern("title", 100, 60, 300, 60, 2));
    top.push_back(B::text("SetItem", kItemPanelX, kListY, kItemPanelW, 60, 28));
    // Starts 100 below the set item's text, which is 60 high, so the two leave a gap of 40 between
    // them.
    top.push_back(B::text("ItemHelp", kItemPanelX, kListY + 100, kItemPanelW, 200, 24));
    top.push_back(list("List", {itemNameRow(b, "Item")}));
    return b.build(top);
}

// The online shops: a row shows the package picture (cards) or the price
// (items) beside the name.
TiLayoutPlan onlineShopPlan(bool cards)
{
    B b("cards");
    HudNode row = touch(b.cell("Item", kCellGrey, 0, 0, kListW, kRowH));
    // The two kinds of row use different part names, so a screen given the other kind would not
    // find its parts. The package node draws nothing itself and only marks a 64 x 80 place for the
    // picture; the item's two texts stand one above the other, 5 to 45 and 48 to 88, inside the 90
    // high row.
    if (cards)
        row.children = {B::node("Package", kTiGroupKind, 10, 5, 64, 80), B::text("PackageName", 90, 20, 400, 50, 28),
                        b.number("ListNum", 520, 30, 2)};
    else
        row.children = {B::text("ItemText", 10, 5, 580, 40, 24), B::text("price", 400, 48, 190, 40, 24)};
    std::vector<HudNode> top = buttons(b, {"cancel", "R", "L"});
    top.push_back(B::text("CategoryText", 100, 120, 600, 60, 32));
    top.push_back(B::text("ItemHelpText", kItemPanelX, kListY, kItemPanelW, 300, 24));
    top.push_back(list("List", {row}));
    return b.build(top);
}

} // namespace

// The plan functions have internal linkage, so these wrappers give tests the gallery plan, the
// museum grid with a chosen row count, and the texture alone.
TiLayoutPlan cardGalleryPlan() { return galleryLayoutPlan(); }
std::vector<std::uint8_t> museumGridLayoutFile(int rows) { return container("MuseumCg", museumPlan(rows)); }
std::vector<std::uint8_t> cardScreenTexture() { return cellTexture(); }

// The card panel on its own, without buttons or a list, for tests that need only the parts a
// card's details fill.
TiLayoutPlan cardPanelPlan()
{
    B b("cards");
    return b.build({B::group("Panel", 0, 0, panelParts(b))});
}

// The middle of button n, counted from 0 in the order of the names given to buttons: number 2 is
// (1320, 100). The number means something different on each screen.
ScreenPoint cardScreenButton(int n)
{
    return {kButtonX + kButtonPitch * static_cast<float>(n) + kButtonW / 2, kButtonY + kButtonH / 2};
}
ScreenPoint helpButton(int n)
{
    return {kHelpButtonX + kButtonW / 2, kHelpButtonY + kHelpButtonPitch * static_cast<float>(n) + kButtonH / 2};
}
ScreenPoint helpCardPicture() { return {200 + 128, 200 + 179}; }
// Aims at the middle of the 100 high row step, not of the 90 high item: row 0 gives y = 250 inside
// an item from 200 to 290. n counts visible rows from 0 to 7, so a scrolled list shows another
// entry there.
ScreenPoint cardScreenRow(int n) { return {kListX + kListW / 2, kListY + kListH / kListRows * (static_cast<float>(n) + 0.5f)}; }
ScreenPoint slotSelectBak1(int n) { return {kListX + 90, cardScreenRow(n).y}; }
ScreenPoint slotSelectBak2(int n) { return {kListX + 400, cardScreenRow(n).y}; }
// Uses the default three rows, so it does not fit a layout made by museumGridLayoutFile with
// another count. Row 1, column 1 gives (730, 530).
ScreenPoint museumCell(int row, int column)
{
    return {kMuseumX + kMuseumPitch * static_cast<float>(column) + kMuseumItemW / 2,
            kMuseumY + kMuseumH / kMuseumRows * static_cast<float>(row) + kMuseumItemH / 2};
}
ScreenPoint galleryCard(int n)
{
    // Cards fill the grid row by row, so n = 7 is column 2 of row 1, at (430, 550). Numbers 0 to
    // 14 are on the grid; later ones fall below it.
    const int column = n % kGridColumns, row = n / kGridColumns;
    return {kGridX + kGridPitch * static_cast<float>(column) + kCardW / 2,
            kGridY + kGridH / kGridRows * (static_cast<float>(row) + 0.5f)};
}

// The quantity dialog: cancel, R, L and SkipScratch as buttons 0-3, OK
// (two faces) as button 4, the question and the four numbers.
TiLayoutPlan shopBuyPlan()
{
    B b("cards");
    std::vector<HudNode> top = buttons(b, {"cancel", "R", "L", "SkipScratch"});
    top.push_back(touch(b.pattern("OK", kButtonX + kButtonPitch * 4, kButtonY, kButtonW, kButtonH, 2)));
    top.push_back(B::text("Text", 300, 200, 900, 100, 28));
    top.push_back(b.number("AllNum", 300, 400, 8));
    top.push_back(b.number("UseNum", 300, 500, 8));
    top.push_back(b.number("CountNum", 300, 600, 2));
    top.push_back(b.number("SkipScratchNum", 300, 700, 2));
    top.push_back(b.pattern("Buy_Mozi", 700, 400, 100, 40, 1));
    top.push_back(b.pattern("Kosuri_Mozi", 700, 500, 100, 40, 1));
    return b.build(top);
}

// The card selection panel: the cards in the gallery's grid, each with its
// price; cancel and Sort as buttons 0 and 1; the currencies and the stones.
TiLayoutPlan cardSerectRightPlan()
{
    B b("cards");
    HudNode item = touch(B::node("Item", kTiGroupKind, 0, 0, kCardW, kCardH));
    item.children = {b.number("Num", 0, 119, 5)};
    std::vector<HudNode> top = buttons(b, {"cancel", "Sort"});
    top.push_back(b.pattern("title", 100, 60, 300, 60, 2));
    top.push_back(b.pattern("RubG", 1000, 250, 200, 40, 2));
    top.push_back(b.pattern("LubP_Bak", 1000, 300, 200, 40, 2));
    top.push_back(b.pattern("NumBak", 1000, 350, 200, 40, 2));
    top.push_back(b.number("RubPoint", 1250, 250, 8));
    top.push_back(b.number("CardCount", 1250, 350, 2));
    top.push_back(b.cell("Seal", kCellYellow, 1000, 420, 300, 40));
    top.push_back(b.pattern("SealUse", 1000, 470, 300, 40, 5));
    for (int i = 0; i < 5; ++i)
        top.push_back(b.number("Count" + std::to_string(i + 1), 1000.0f + 80.0f * static_cast<float>(i), 520, 2));
    // The same grid as the gallery's, so galleryCard also gives the points for this screen.
    top.push_back(list("CardList", {item}, kGridX, kGridY, kGridPitch * kGridColumns, kGridH, kGridRows, kGridColumns,
                       kGridPitch));
    return b.build(top);
}

// The scratch success screen: cancel and OK as buttons 0 and 1, the three
// changes with their numbers.
TiLayoutPlan kosuriSuccessPlan()
{
    B b("cards");
    std::vector<HudNode> top = buttons(b, {"cancel", "OK"});
    const char* labels[3] = {"UpAtk", "UpHp", "UpInt"};
    for (int i = 0; i < 3; ++i) {
        const float y = 300.0f + 100.0f * static_cast<float>(i);
        top.push_back(b.cell(labels[i], kCellYellow, 1200, y, 200, 60));
        // The number's part name is the label's with "Num" added, as in "UpAtkNum", so renaming a
        // label renames its number too.
        top.push_back(b.number(std::string(labels[i]) + "Num", 1450, y, 2));
    }
    return b.build(top);
}

// Each entry is the archive number, the path in that archive and the container bytes. The name
// given to container becomes the .til file's name and is the path's base name in each entry, so
// both change together. The two museum galleries use one plan under two names, and only the
// gallery help goes into archive 5.
std::vector<CardScreenLayoutFile> cardScreenLayoutFiles()
{
    return {{2, "TI_GUI/SoltSelect.cl3", container("SoltSelect", slotSelectPlan())},
            {2, "TI_GUI/DeckSelect.cl3", container("DeckSelect", deckSelectPlan())},
            {2, "TI_GUI/AreaSelect.cl3", container("AreaSelect", areaSelectPlan())},
            {2, "TI_GUI/EnemySelect.cl3", container("EnemySelect", enemySelectPlan())},
            {2, "TI_GUI/CardGallery.cl3", container("CardGallery", galleryLayoutPlan())},
            {5, "TI_GUI/CardGalleryHelp.cl3", container("CardGalleryHelp", helpPlan())},
            {2, "TI_GUI/CardHelpMini.cl3", container("CardHelpMini", miniPlan())},
            {2, "TI_GUI/MuseumCg.cl3", container("MuseumCg", museumPlan())},
            {2, "TI_GUI/MuseumMovie.cl3", container("MuseumMovie", museumPlan())},
            {2, "TI_GUI/SoundTest.CL3", container("SoundTest", soundTestPlan())},
            {2, "TI_GUI/ItemRoom.cl3", container("ItemRoom", itemRoomPlan())},
            {2, "TI_GUI/BattleSet.cl3", container("BattleSet", battleSetPlan())},
            {2, "TI_GUI/ItemSelect.cl3", container("ItemSelect", itemSelectPlan())},
            {2, "TI_GUI/OnlineCardShop.cl3", container("OnlineCardShop", onlineShopPlan(true))},
            {2, "TI_GUI/OnlineItemShop.cl3", container("OnlineItemShop", onlineShopPlan(false))},
            {2, "TI_GUI/ShopBuy.cl3", container("ShopBuy", shopBuyPlan())},
            {2, "TI_GUI/CardSerectRight.cl3", container("CardSerectRight", cardSerectRightPlan())},
            {2, "TI_GUI/KosuriSuccess.cl3", container("KosuriSuccess", kosuriSuccessPlan())}};
}

} // namespace testsupport
