// Four small text widgets of the card layer's map and shop screens, each on
// windows of the window system with a frame cut from a texture:
//   VxMapTalkWindow  the message band across the bottom of the screen and
//                    the speaker's name plate above it;
//   VxTextWindow     a centred text in a stretchable frame;
//   VxNamePlate      the name of the map point under the cursor, beside it;
//   VxBalloon        a stretchable caption plate of the card UI's lists.
// The plates open and close over a few frames (a reversal half-way goes on
// from the size reached); their windows exist only while they are shown.
// Everything is in 1920 x 1080 units, except a balloon set to the card
// layer's layout units (its position, plate and window). Main thread only.
#pragma once

#include <cstdint>

#include "SystemLayer/window/Wnd.h"

struct GptTexture;

struct VxMapTalkWindow {
    GptTexture* frameTexture;   // "/EVENT/parts1.tid"
    Wnd* messageWindow;
    WndItem messageItem;
    Wnd* nameWindow;
    const char* message;        // the caller's text
    const char* name;

    void Init();
    void LoadTexture();
    // "MapTalkMsgText": paged text of 28 letters on 3 lines at (184, 982),
    // over the message band when framed; shows the message set before.
    void OpenMessage(bool framed);
    // Typed at the card layer's message speed (0-3: 4, 3, 2 frames a
    // letter, or all at once).
    void SetMessage(const char* text);
    void SkipTyping();
    bool IsTypingDone() const;
    // "MapTalkNameText" at (160, 418), over the name plate when framed.
    void OpenName(bool framed);
    void SetName(const char* text);
    void CloseMessage();
    void CloseName();
    void Release();
};

struct VxTextWindow {
    char text[64];
    GptTexture* frameTexture;   // the owner's
    Wnd* window;
    float x, y;                 // the centre
    std::int32_t state;         // 0 closed, 1 open, 2 closing

    void Init(GptTexture* texture);
    void Open(float cx, float cy, const char* caption);
    void Close();
    void Release();
    bool IsReady() const;
};

// The opening and closing states of the plates.
enum VxPlateState : std::int32_t {
    kVxPlateHidden = 0,
    kVxPlateClosing = 1,
    kVxPlateOpening = 2,
    kVxPlateShown = 3,
};

struct VxNamePlate {
    char windowName[32];        // "map_basename_text"
    float sourceX, sourceY;     // the frame's 3 x 3 cells of 16 texels
    GptTexture* texture;
    std::int32_t state;         // VxPlateState
    std::int32_t counter;       // 0-4
    Wnd* window;
    float anchorX, anchorY;     // map pixels
    std::int32_t width;         // 12 x letters + 32
    char text[64];

    void Init(const char* name, GptTexture* frame, float srcX, float srcY);
    // Ignored while opening or shown.
    void Open(float mapX, float mapY, const char* caption);
    // Ignored while hidden or closing.
    void Close();
    // Once a frame with the map's view rectangle (left, top, right, bottom)
    // and its view factor.
    void Update(const float* view, float scale);
    void Reposition(const float* view, float scale);
    // The plate while it opens or closes (a shown plate is its window's).
    void Draw(const float* view, float scale, float z) const;
    void Release();

    // Where the plate's left edge and top stand for this view.
    void Place(const float* view, float scale, float* left, float* top) const;
};

struct VxBalloon {
    char windowName[32];
    float sourceX, sourceY, sourceWidth, sourceHeight;
    GptTexture* texture;
    std::int32_t state;         // VxPlateState
    std::int32_t counter;
    std::int32_t total;
    Wnd* window;
    float x, y;                 // the centre
    char text[64];
    std::uint8_t autoWidth;     // the width follows the text
    std::uint8_t layoutSpace;   // position, plate and window in layout units

    void Init(const char* name, GptTexture* sheet, float srcX, float srcY, float width, float height, bool autoSize);
    // Layout units (LayoutSpace.h) from the next opening on; Init and Clear go back to the screen.
    void SetLayoutSpace(bool flag) { layoutSpace = flag ? 1 : 0; }
    // Ignored while opening or shown.
    void Open(float cx, float cy, const char* caption, std::int32_t frames);
    // Ignored while hidden or closing.
    void Close(std::int32_t frames);
    void Update();
    void Draw(float z) const;
    void Clear();
    void Release();
};

// The card layer's message-speed setting (0-3). The game's setting answers
// 0; tests set it.
std::int32_t vxMessageSpeed();
void vxSetMessageSpeed(std::int32_t speed);
