// The window system: every text window, list, dialog and framed panel.
//
// Up to 96 windows come from a fixed pool (any number more from records the
// caller provides). Every open window is linked into one draw list; three
// passes run once a frame from the window tasks: the frame message
// (wndSendFrameMessage), the update (wndUpdateAll: animation, layout, text
// rebuild, typing) and the draw (wndDrawAll, in list order, last on top).
// Owners hear what happens to their windows through numbered messages sent to
// the window's procedure, and change them through the setters below.
//
// A window's text is a byte string with '#' markup commands; whenever the
// content is dirty it is composed into one buffer (from the window's items,
// its current page or its list rows), shown to the procedure (message 9) and
// parsed into glyph nodes from a shared pool of 3072. The system allocates
// nothing: records, items and texts belong to the pool or to the caller.
//
// Main thread only. Set up once by wndInit (WndSystem.h).
#pragma once

#include <cstddef>
#include <cstdint>

struct Wnd;
struct WndItem;
struct GlyphNode;
struct GptTexture;

// proc(window, message, a, b); only the answers to message 25 (non-zero
// refuses the item) and 28 are used.
using WndProc = std::int32_t (*)(Wnd* window, std::int32_t message, std::intptr_t a, std::intptr_t b);
// anim(window, phase): 0 is opening done, 1 is closing done, 2 draw while
// opening, 3 draw while closing.
using WndAnimFunc = bool (*)(Wnd* window, std::int32_t phase);
// The frame's input bits for a window.
using WndInputFunc = std::uint32_t (*)(Wnd* window);
// A user-interface sound (id, argument).
using WndSoundFunc = void (*)(std::int32_t id, std::int32_t argument);
// Draws a glyph node at (x, y) with the alpha.
using GlyphDrawFunc = void (*)(GlyphNode* node, float x, float y, float alpha);
// A skin's selection bar (window, x, y, z, width, height, alpha): true when it drew it.
using WndBarFunc = bool (*)(Wnd* window, float x, float y, float z, float width, float height, float alpha);

constexpr int kWndPoolSize = 96;
constexpr int kWndGlyphPoolSize = 3072;
constexpr int kWndNameSize = 32;
constexpr int kWndFrameKinds = 36;
constexpr int kWndSkinKinds = 32;
constexpr int kWndSkinTextures = 16;
constexpr int kWndIconCount = 513;
constexpr int kWndPaletteSize = 16;
constexpr int kWndFontPaletteSize = 64;
constexpr std::size_t kWndComposeSize = 16384;

// ---- messages ----------------------------------------------------------------------
enum WndMessage : std::int32_t {
    kWndMsgFrameDrawn = 0,
    kWndMsgDrawEnd = 1,
    kWndMsgDrawBegin = 2,
    kWndMsgRowsBegin = 3,
    kWndMsgRow = 4,
    kWndMsgRowsEnd = 5,
    kWndMsgContents = 6,
    kWndMsgFrame = 7,
    kWndMsgInput = 8,
    kWndMsgComposed = 9,
    kWndMsgCreated = 12,
    kWndMsgUnlinked = 13,
    kWndMsgClosing = 14,
    kWndMsgValue = 17,
    kWndMsgWork = 18,
    kWndMsgPage = 19,
    kWndMsgDecided = 20,
    kWndMsgLayoutBegin = 22,
    kWndMsgLayoutEnd = 23,
    kWndMsgRebuild = 24,
    kWndMsgAddItem = 25,
    kWndMsgRemoveItem = 26,
    kWndMsgEveryFrame = 27,
    kWndMsgUser = 28,
};

// ---- style bits --------------------------------------------------------------------
enum WndStyle : std::uint32_t {
    kWndStylePaged = 0x1,
    kWndStyleList = 0x2,
    kWndStyleNumbered = 0x4,
    kWndStyleScrollMarks = 0x8,
    kWndStyleCursor = 0x10,
    kWndStyleAutoWidth = 0x20,
    kWndStyleAutoHeight = 0x40,
    kWndStyleCentreX = 0x80,
    kWndStyleCentreY = 0x100,
    kWndStyleNoWrapCursor = 0x200,
    kWndStyleNoPaging = 0x400,
    kWndStyleDimmed = 0x800,
    kWndStyleCursorHidden = 0x1000,
    kWndStyleFastText = 0x2000,
    kWndStyleAnimating = 0x4000,
    kWndStyleWrap = 0x8000,
    kWndStyleTicker = 0x20000,
    kWndStyleFixedRows = 0x100000,
    kWndStyleInputOff = 0x200000,
    kWndStyleTopmost = 0x400000,
    kWndStyleCentreLines = 0x800000,
    kWndStyleSmoothScroll = 0x1000000,
    kWndStyleRuled = 0x8000000,
    kWndStyleCaret = 0x40000000,
    kWndStylePool = 0x80000000,
};

// ---- runtime flags -------------------------------------------------------------------
enum WndRuntime : std::uint32_t {
    kWndLinked = 0x1,
    kWndContentDirty = 0x8,
    kWndDecided = 0x10,
    kWndInputRan = 0x20,
    kWndInputHeld = 0x40,
    kWndScrolled = 0x80,
    kWndCursorMoved = 0x100,
    kWndLayoutDirty = 0x200,
    kWndSkipping = 0x800,
    kWndFastPress = 0x1000,
    kWndMovedToFront = 0x4000,
    kWndUpdated = 0x8000,
    kWndFrameMessageSent = 0x10000,
    kWndClosing = 0x20000,
};
// Bits cleared after each window is drawn.
constexpr std::uint32_t kWndClearedAfterDraw = kWndContentDirty | kWndInputRan | kWndInputHeld | kWndScrolled |
                                               kWndCursorMoved | kWndLayoutDirty | kWndSkipping | kWndMovedToFront |
                                               kWndUpdated | kWndFrameMessageSent;

// Text flags (TextState and glyph nodes).
enum WndTextFlags : std::uint32_t {
    kWndGlyphCharacter = 0x1,
    kWndGlyphBlank = 0x2,
    kWndTextKerning = 0x4,
    kWndTextShadow = 0x8,
    kWndTextEdging = 0x10,
    kWndTextClip = 0x40,
    kWndGlyphCustom = 0x80,
};

// ---- input bits (WndInput) --------------------------------------------------------------
// What an input function reports for a window in one frame.
enum WndInputBits : std::uint32_t {
    kWndInFinishTyping = 0x1,   // decide pressed: show the rest of the page at once
    kWndInAdvance = 0x2,        // held: fast-text windows finish typing and turn pages
    kWndInDecide = 0x4,
    kWndInScrollTextUp = 0x8,   // held
    kWndInScrollTextDown = 0x10, // held
    kWndInUp = 0x100,           // with key repeat
    kWndInDown = 0x200,         // with key repeat
    kWndInLeft = 0x400,
    kWndInRight = 0x800,
    kWndInPageUp = 0x1000,
    kWndInPageDown = 0x2000,
    kWndInUpFirst = 0x4000,     // first press only: wraps to the last row
    kWndInDownFirst = 0x8000,   // first press only: wraps to the first row
    kWndInDecideEdge = 0x10000,
    kWndInCancel = 0x20000,
    kWndInRowUp = 0x40000,      // the pointer scrolls one row
    kWndInRowDown = 0x80000,
};
// Removed from the frame's bits once a list movement takes effect, so that a
// list makes one movement a frame and its owner does not repeat it.
constexpr std::uint32_t kWndInMovementBits = 0xFFF00;

// The space a window is given and drawn in (WndDesc::layoutSpace).
enum WndSpace : std::uint8_t {
    kWndSpaceScreen = 0, // the window system's own units (1920 x 1080, or 960 x 540 at half resolution)
    kWndSpaceLayout = 1, // the card layer's 960 x 544 layout space (LayoutSpace.h)
    // The event scenes' double space, 3840 x 2160: drawn in that screen space
    // for the window alone, the pointer doubled for its hit tests.
    kWndSpaceDouble = 2,
};
constexpr float kWndDoubleSpaceWidth = 3840.0f;
constexpr float kWndDoubleSpaceHeight = 2160.0f;

// ---- records -------------------------------------------------------------------------

struct WndDesc {
    const char* name; // at most 31 characters kept; null: "unknown"
    std::uint32_t style;
    std::int32_t frameKind;   // 0-3 built in, 4-35 skin kinds
    std::int32_t colorIndex;  // 0-15
    Wnd* window;              // caller storage, or null for a pool record
    float x, y, w, h;
    WndProc proc;             // null: answers 0 to everything
    WndAnimFunc anim;         // null: wndDefaultAnim
    std::uint8_t halfResolution; // drawn in a 960x540 screen space, with its skin frame
    std::uint8_t layoutSpace;    // WndSpace: the space the window is given and drawn in
};

struct WndItem {
    float x, y;               // in the content area
    std::int32_t colorIndex;  // font palette entry 0-63
    float scale;
    std::int32_t value;
    const char* text;         // not copied
    WndItem* previous;
    WndItem* next;
};

// The window's frame: drawn as one unit (the default animation draws a changed copy).
struct WndFrameRecord {
    std::int32_t frameKind;
    float x, y;               // always the top-left corner
    float w, h;
    float requestedHeight;    // the descriptor's height
    float colorA[4];
    float alpha;
    float colorB[4];
};

struct WndListState {
    std::int32_t selected;
    std::int32_t rowCount;
    std::int32_t numberWidth;
    std::int32_t cursorRow;
    std::int32_t topRow;
    std::int32_t visibleRows;
    std::int32_t rowsToShow;
    std::int32_t rowHeight;
    float smoothPosition;
    float drawOffset;
};

// A text's state while it is parsed and shown.
struct WndTextState {
    std::uint32_t lineFlags;  // 0x8 at the start of a line, 0x10 the line has its rule
    std::int32_t fontSlot;
    GlyphNode* glyphHead;
    GlyphNode* glyphTail;
    std::uint32_t faceColor;  // packed: red in the lowest byte, then green, blue, alpha
    std::uint32_t secondColor;
    std::int32_t colorDepth;
    std::uint32_t savedFace[4];
    std::uint32_t savedSecond[4];
    float glyphWidth, glyphHeight;
    float letterSpacing, lineSpacing;
    float scale;
    std::uint32_t textFlags;
    std::uint16_t letterSpeed;
    std::uint16_t line;
    float fadeSpeed;
    std::int32_t delaySum;
    float tickerOffset, tickerWait;
    float scrollLimit;        // <= 0: how far the text runs below the content area
    float viewOffset;         // between the scroll limit and 0
    float lineStartX, lineStartY;
    float penX, penY;
    float contentWidth, contentHeight;
    float extentX, extentY;
};

struct GlyphNode {
    GlyphNode* previous;
    GlyphNode* next;
    std::uint32_t flags;
    float delay;
    std::int32_t line;
    char character[4];
    std::int32_t code;
    std::int32_t cell;
    Wnd* window;
    GlyphDrawFunc draw;
    GlyphDrawFunc customDraw;
    std::int32_t fontSlot;
    std::int32_t value;
    float x, y;
    float advance;
    float height;
    std::int32_t nativeWidth;
    float sizeScale;
    float fade, fadeSpeed;
    std::uint32_t faceColor, secondColor;
};

// A list row as procedures see it (message 4, and beside the composed text at message 9).
struct WndListRow {
    float x, y;
    std::int32_t rowNumber;   // from 1 (0: a window's own text)
    std::int32_t visibleIndex;
    WndItem* item;
};

struct Wnd {
    std::uint32_t runtime;
    std::uint32_t pending;
    std::uint32_t style;
    Wnd* previous;
    Wnd* next;
    WndFrameRecord frame;
    WndProc proc;
    WndAnimFunc anim;
    float animTimer;
    std::int32_t value;
    void* work;
    char name[kWndNameSize];
    WndItem mainItem;
    WndListState list;
    std::int32_t pageCount;
    std::int32_t page;
    WndTextState text;
    std::int32_t caretIndex;
    float caretTimer;
    float rowHitWidth;
    float rowPitch;
    std::uint8_t halfResolution;
    std::uint8_t layoutSpace;
    std::uint8_t pointerInput;
};

// ---- creation and ending -------------------------------------------------------------
WndDesc* wndDescInit(WndDesc* desc);
Wnd* wndCreate(const WndDesc* desc);
Wnd* wndClose(Wnd* window);   // null, so that owners write window = wndClose(window)
Wnd* wndDestroy(Wnd* window); // ends at once, without animation; null
bool wndIsOpen(const Wnd* window);

// ---- draw list ---------------------------------------------------------------------
void wndBringToFront(Wnd* window);
void wndMoveAfter(Wnd* window, Wnd* other);

// ---- per-frame passes --------------------------------------------------------------
void wndSendFrameMessage();
void wndUpdateAll(float frameRate);
void wndDrawAll(float frameRate);

// ---- setters -----------------------------------------------------------------------
std::int32_t wndSetValue(Wnd* window, std::int32_t value);
void* wndSetWork(Wnd* window, void* work);
void wndSetPos(Wnd* window, float x, float y, bool relative);
void wndSetSize(Wnd* window, float w, float h);
void wndSetAlpha(Wnd* window, float alpha);
Wnd* wndDim(Wnd* window);
Wnd* wndUndim(Wnd* window);
Wnd* wndHideCursor(Wnd* window);
Wnd* wndShowCursor(Wnd* window);
Wnd* wndDisableInput(Wnd* window);
Wnd* wndEnableInput(Wnd* window);
void wndSetDecided(Wnd* window);
void wndRefresh(Wnd* window);
std::int32_t wndSetRowCount(Wnd* window, std::int32_t count);
std::int32_t wndSendUserMessage(Wnd* window, std::intptr_t a, std::intptr_t b);

// ---- getters -----------------------------------------------------------------------
std::int32_t wndGetValue(const Wnd* window);
void* wndGetWork(const Wnd* window);
const char* wndGetName(const Wnd* window);
float wndGetAlpha(const Wnd* window);
std::int32_t wndGetFrameKind(const Wnd* window);
WndFrameRecord* wndGetFrameRecord(Wnd* window);
bool wndGetPos(const Wnd* window, float* x, float* y);
bool wndGetSize(const Wnd* window, float* w, float* h);
std::int32_t wndGetAnimTime(const Wnd* window);
float wndAnimProgress(const Wnd* window, std::int32_t phase);
bool wndAnimDone(const Wnd* window, std::int32_t phase);
bool wndGetKindMargins(std::int32_t frameKind, float* x, float* y);
bool wndGetFrameMargins(const Wnd* window, float* x, float* y);
float wndGetContentX(const Wnd* window);
float wndGetContentY(const Wnd* window);
float wndGetContentWidth(const Wnd* window);
float wndGetContentHeight(const Wnd* window);
struct WndRect {
    float left, top, right, bottom;
};
void wndGetContentRect(const Wnd* window, WndRect* rect);
float wndGetDrawZ();
float wndGetCursorPulse();
bool wndInputDone(const Wnd* window);
bool wndIsDecided(const Wnd* window);
bool wndCursorMoved(const Wnd* window);
bool wndIsSkipping(const Wnd* window);
void wndPoolStats(std::int32_t* free, std::int32_t* used, std::int32_t* total);

// The default open and close animation: 9 frames of fading in, 12 of fading out.
bool wndDefaultAnim(Wnd* window, std::int32_t phase);

// ---- text and items ------------------------------------------------------------------
void wndSetText(Wnd* window, const char* text);
void wndSetTextEx(Wnd* window, const char* text, float x, float y, std::int32_t value);
void wndSetTextPos(Wnd* window, float x, float y);
void wndSetTextColor(Wnd* window, std::int32_t colorIndex);
void wndSetLetterSpeed(Wnd* window, std::int32_t frames);
void wndSetFont(Wnd* window, std::int32_t slot, float w, float h);
void wndSetFontHeight(Wnd* window, std::int32_t slot, float h);
void wndSetSpacing(Wnd* window, float letter, float line);
void wndSetShadow(Wnd* window, bool on);
void wndSetEdging(Wnd* window, bool on);
void wndSetClip(Wnd* window, bool on);
void wndKerningOn(Wnd* window);
void wndKerningOff(Wnd* window);

WndItem* wndItemInit(WndItem* item, float x, float y, const char* text, std::int32_t colorIndex, std::int32_t value);
bool wndAddItem(Wnd* window, WndItem* item);
bool wndAddTextItem(Wnd* window, WndItem* item, float x, float y, const char* text, std::int16_t colorIndex,
                    std::int32_t value);
void wndItemUnlink(WndItem* item);
void wndRemoveItems(Wnd* window);
WndItem* wndGetItem(Wnd* window, std::int32_t n);
std::int32_t wndGetItemValue(Wnd* window, std::int32_t n);
std::int32_t wndItemGetValue(const WndItem* item);
float wndItemGetX(const WndItem* item);
float wndItemGetY(const WndItem* item);
std::int32_t wndForEachItem(Wnd* window, std::int32_t (*fn)(WndItem* item, std::int32_t n));
float wndMeasureText(Wnd* window, const char* text);
void wndGlyphPoolStats(std::int32_t* free, std::int32_t* used, std::int32_t* total);

// The steps of a window's update that Part of the input run also uses:
// compose and parse the text, size the window to it, lay out its lines.
void wndRebuildText(Wnd* window);
void wndAutoSize(Wnd* window);
void wndLayoutLines(Wnd* window);

// ---- input ---------------------------------------------------------------------------
// Runs one frame of input for the window: takes the bits from fn (null: the
// registered input function), moves a list's cursor or scrolls and turns a
// paged text, and reports to the procedure (20 decided, 8 with the bits
// left and fn). At most once a frame per window; windows that cannot take
// input (held, animating, input off, not drawn yet) are passed over.
void wndProcessInput(Wnd* window, WndInputFunc fn);

// ---- typing and glyph drawing --------------------------------------------------------
void wndRefreshGlyphs(Wnd* window);
void wndTextTick(Wnd* window, float frameRate);
void wndDrawText(Wnd* window, float frameRate);
void wndSetCaret(Wnd* window, std::int32_t index);

// ---- frames --------------------------------------------------------------------------
bool wndDrawKindFrame(Wnd* window, std::int32_t frameKind, const WndFrameRecord* frame);
bool wndDrawKindOverlay(Wnd* window, std::int32_t frameKind, const WndFrameRecord* frame);
bool wndKindUsesOwnColor(const Wnd* window);
struct WndKind3Shades {
    float light[4], dark[4], bright[4], shadow[4];
    float lightDim[4], darkDim[4], brightDim[4], shadowDim[4];
};
void wndKind3Shades(const float* color, WndKind3Shades* shades);
// Draws one window in its normal state (frame, text, rows, marks and the draw messages).
void wndDrawWindow(Wnd* window, float frameRate);
// Draws a frame record as its kind's frame without text (the animations).
void wndDrawFrameOnly(Wnd* window, const WndFrameRecord* frame, bool skinMoved);

// ---- lists and pages -----------------------------------------------------------------
void wndListLayout(Wnd* window);
void wndSetListCursor(Wnd* window, std::int32_t row);
bool wndListSelectFirst(Wnd* window);
bool wndListSelectLast(Wnd* window);
std::int32_t wndListGetSelection(const Wnd* window);
std::int32_t wndGetListSelection(const Wnd* window);
bool wndListAtFirst(const Wnd* window);
bool wndListAtLast(const Wnd* window);
void wndListSaveState(const Wnd* window, WndListState* out);
void wndListRestoreState(Wnd* window, const WndListState* saved);
void wndCountPages(Wnd* window);
void wndNextPage(Wnd* window);
void wndSkipTyping(Wnd* window);
// The delay sum the last tick left: non-zero while letters are still to be
// typed or the text is still to be rebuilt.
std::int32_t wndLettersPending(const Wnd* window);
// Drawing steps of one window.
void wndDrawSelectionBar(Wnd* window, float frameRate);
void wndDrawListRows(Wnd* window);
void wndDrawListScrollMarks(Wnd* window);
void wndDrawTextScrollMarks(Wnd* window);
