// The record through which a screen tells whoever opened it that it has
// closed. The opener owns it (normally a field of its own work record) and
// prepares it with open 0, ready 1, done 0 before calling the screen's entry;
// the entry refuses unless ready is set and open is clear. A part that opens
// a screen directly passes no link, and the screen then reports its end by
// shifting parts.
//
// An opener that ends while its screen is still open detaches the screen
// (screenLinkDetach): the screen's own pointer to the link is cleared, so
// that the screen goes on without an opener and its close reaches nothing
// of the opener's freed memory. For that the screen keeps the link through
// screenLinkHold.
#pragma once

#include <cstdint>
#include <type_traits>

struct ScreenLink {
    std::uint8_t open;  // from the accepted open until the close
    std::uint8_t ready; // set by the opener to permit one open; the entry clears it
    std::uint8_t done;  // set by the close
    void (*onClose)();  // called first thing in the close; may be null
    // While open: where the screen keeps its pointer to the link (its work's
    // `link`), and the function that clears that pointer.
    void* holder = nullptr;
    void (*release)(void* holder) = nullptr;
};

// Prepares a link for one open.
inline void screenLinkPrepare(ScreenLink* link, void (*onClose)())
{
    link->open = 0;
    link->ready = 1;
    link->done = 0;
    link->onClose = onClose;
    link->holder = nullptr;
    link->release = nullptr;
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
    link->holder = nullptr;
    link->release = nullptr;
}

// The ScreenLink of a link record: the link itself, or the `link` that a
// record of a screen's own begins with (its opener's extra fields after
// it); null for null.
inline ScreenLink* screenLinkOf(ScreenLink* link) { return link; }
template <typename Record>
ScreenLink* screenLinkOf(Record* record)
{
    static_assert(std::is_standard_layout_v<Record> && std::is_same_v<decltype(record->link), ScreenLink>);
    return record != nullptr ? &record->link : nullptr;
}

// The screen's entry keeps the opener's link (a ScreenLink or a record that
// begins with one) in `slot`, its work's field, which the opener's detach
// clears. Null keeps null.
template <typename Link>
void screenLinkHold(Link*& slot, Link* link)
{
    slot = link;
    ScreenLink* base = screenLinkOf(link);
    if (base == nullptr)
        return;
    base->holder = &slot;
    base->release = [](void* holder) { *static_cast<Link**>(holder) = nullptr; };
}

// The opener ends while the screen it opened is still open: the screen's
// pointer to the link is cleared (the screen goes on with no opener, and its
// close tells nobody), and the link reads open 0 and done 1 without its
// onClose. False when no screen is open on the link; false too (reported)
// when the open screen did not keep the link through screenLinkHold, which
// leaves the screen holding it.
bool screenLinkDetach(ScreenLink* link);
