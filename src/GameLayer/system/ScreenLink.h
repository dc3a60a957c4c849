// The record through which a screen tells whoever opened it that it has
// closed. The opener owns it (normally a field of its own work record) and
// prepares it with open 0, ready 1, done 0 before calling the screen's entry;
// the entry refuses unless ready is set and open is clear. A part that opens
// a screen directly passes no link, and the screen then reports its end by
// shifting parts.
#pragma once

#include <cstdint>

struct ScreenLink {
    std::uint8_t open;  // from the accepted open until the close
    std::uint8_t ready; // set by the opener to permit one open; the entry clears it
    std::uint8_t done;  // set by the close
    void (*onClose)();  // called first thing in the close; may be null
};

// Prepares a link for one open.
inline void screenLinkPrepare(ScreenLink* link, void (*onClose)())
{
    link->open = 0;
    link->ready = 1;
    link->done = 0;
    link->onClose = onClose;
}

// The entry's rule: no link, or a link that is ready and not open.
inline bool screenLinkAccepts(const ScreenLink* link)
{
    return link == nullptr || (link->ready != 0 && link->open == 0);
}

// The entry took the open.
inline void screenLinkOpened(ScreenLink* link)
{
    if (link != nullptr) {
        link->open = 1;
        link->ready = 0;
    }
}

// The close: the opener's function first, then open 0 and done 1.
inline void screenLinkClosed(ScreenLink* link)
{
    if (link == nullptr)
        return;
    if (link->onClose != nullptr)
        link->onClose();
    link->open = 0;
    link->done = 1;
}
