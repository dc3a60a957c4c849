// Layouts of the card information and selection screens for the frame
// tests: the card gallery, the card help view and the small card help, the
// slot and deck selects, the area and enemy selects, the museum's
// galleries and sound test, the item room, battle item set and item
// selection, the online shops, the quantity dialog, the card selection
// panel and the scratch success screen, with the part names the screens look for. Buttons and rows are
// coloured cells that take touches; the places below are where a test
// clicks them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/TiLayoutWriter.h"

namespace testsupport {

// One group "Panel" holding the four aura frames and the three panel roots
// ("Status", "Ability", "artist") with every part the panels fill.
TiLayoutPlan cardPanelPlan();

// The card gallery's layout, and the texture of every screen's cells.
TiLayoutPlan cardGalleryPlan();
std::vector<std::uint8_t> cardScreenTexture();

struct CardScreenLayoutFile {
    std::int32_t archive;
    std::string path; // inside the archive
    std::vector<std::uint8_t> bytes;
};

// The CG gallery's layout file with `rows` rows of two thumbnails in view
// (the frame tests' has 3).
std::vector<std::uint8_t> museumGridLayoutFile(int rows);

// Every layout of these screens (the card help view's in archive 5, the rest in 2).
std::vector<CardScreenLayoutFile> cardScreenLayoutFiles();

// Centres of buttons and rows on the 1920 x 1080 screen.
struct ScreenPoint {
    float x, y;
};
// A button of a screen at the top right, left to right: buttonPoint(0) ... .
ScreenPoint cardScreenButton(int n);
// The card help view's buttons (a column on the left) and its picture.
ScreenPoint helpButton(int n);
ScreenPoint helpCardPicture();
// Row n (0-based, of the visible rows) of a one-column list.
ScreenPoint cardScreenRow(int n);
// The slot select's two buttons of row n: "Bak1" (direction) and "Bak2" (choose).
ScreenPoint slotSelectBak1(int n);
ScreenPoint slotSelectBak2(int n);
// The museum galleries' cell (row of the visible grid, column 0 or 1).
ScreenPoint museumCell(int row, int column);
// The gallery's and the card selection panel's card n (0-based, 5 columns, rows of the visible grid).
ScreenPoint galleryCard(int n);

// Button order of each screen (index into cardScreenButton).
namespace button {
inline constexpr int kCancel = 0;
// gallery
inline constexpr int kGalleryR = 1, kGalleryL = 2, kGallerySort = 3, kGalleryChara = 4, kGalleryOk = 5;
// help view
inline constexpr int kHelpUp = 1, kHelpDn = 2, kHelpR = 3, kHelpL = 4, kHelpFreeScratch = 5, kHelpCard = 6;
// small help
inline constexpr int kMiniR = 1, kMiniL = 2;
// deck select
inline constexpr int kDeckStock = 1;
// item selection
inline constexpr int kItemRemove = 1;
// online shops
inline constexpr int kShopR = 1, kShopL = 2;
// quantity dialog
inline constexpr int kBuyR = 1, kBuyL = 2, kBuySkip = 3, kBuyOk = 4;
// card selection panel (its cards at galleryCard)
inline constexpr int kSerectSort = 1;
// scratch success screen
inline constexpr int kSuccessOk = 1;
} // namespace button

} // namespace testsupport
