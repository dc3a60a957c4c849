// The event scenes' centred text window ("AdvWndInfo"), which the options
// screen also uses for its key-assignment prompt.
#pragma once

struct Wnd;

// Makes the text window centred on the screen showing `text` (not copied);
// a width or height that is not positive sizes it to its text on that axis.
// Null when no window is free. The caller ends it with wndClose or wndDestroy.
Wnd* advCreateTextWindow(const char* text, float width, float height);
