// The window in which the player picks one of the card layer's tutorials
// (mTutorialData records, 16 bytes: id, system flag, name text, script id)
// from a scrolling list of named rows; the base map's and the world map's
// system menus open it and run the chosen tutorial's script. A tutorial is
// listed only while its system flag is set.
//
// Start fills the list and opens "tutorial_window" over 8 frames; Poll
// answers 0 while the window is in use and, on the frame it has finished
// closing, 1 when it was cancelled (cancel or the back button) or 2 when a
// tutorial was chosen (GetChosen: its record). The plate, rows, arrow and
// back button are in layout units; the row windows are placed on the screen
// through the project's mapping. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxScrollList.h"
#include "GameLayer/cards/VxTouchPanel.h"

struct GptTexture;
struct Wnd;

inline constexpr std::int32_t kVxTutorialSelectCancelled = 1;
inline constexpr std::int32_t kVxTutorialSelectChosen = 2;
inline constexpr std::int32_t kVxTutorialRows = 6;

struct VxTutorialSelect {
    struct Row {
        Wnd* window;
        const char* text;
        float scale;
    };

    Wnd* window;                  // "tutorial_window"
    std::int32_t state;           // -1 inactive, 0 opening, 1 open, 2 closing
    std::int32_t counter;
    std::int32_t result;          // 1 cancelled, 2 chosen
    GptTexture* sheet;            // "/Shop/tutorial_sel00.tid"
    GptTexture* arrowTexture;
    float arrowLeft, arrowTop, arrowWidth, arrowHeight;
    std::int32_t bob;             // 0-31
    VxTouchPanel panel;           // the back button
    std::int32_t backButton;
    std::int32_t tutorialCount;   // records in the table
    VxScrollList list;
    Row rows[kVxTutorialRows];
    const std::uint8_t* chosen;
    std::uint8_t loaded;

    void Init();
    // Once: the sheet, the back button, the list's room.
    void Load();
    void SetArrow(GptTexture* texture, float sourceX, float sourceY, float width, float height);
    void Start();
    std::int32_t Poll();
    const std::uint8_t* GetChosen() const { return chosen; }
    void Reset();
    void Release();

    // The listed tutorials (the list's entries).
    std::int32_t Listed() const { return list.GetCount(); }
    // The entry a touch at (x, y) (layout units) lands on, -1 none.
    std::int32_t RowAt(float x, float y) const;
    // What the window draws (its draw procedure).
    void Draw(float z) const;
    void RefreshRows();
    void Choose(std::int32_t entry);
    void Close();
};
