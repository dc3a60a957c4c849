// The event scenes' info windows: short notices in a centred text window
// ("AdvWndInfo") over a darkened screen, which a script can wait on until the
// player dismisses them. Each is a record of the manager "AdvInfoManage",
// a task "ADV_INFO_%d" (its id) that lives as long as its window. Opcode
// 3045 with selector 10000 drives them. The same window maker also serves the
// options screen's key-assignment prompt.
#pragma once

#include <cstddef>
#include <cstdint>

struct Wnd;

inline constexpr std::size_t kAdvInfoTextSize = 512;

struct AdvInfoRecord {
    std::int32_t id; // -1 when free
    Wnd* window;
    char text[kAdvInfoTextSize];
    // A dismissal wait (command 1) runs on it: the scene's input holds back.
    std::uint8_t waiting;
};

// Makes the text window centred on the screen showing `text` (not copied);
// a width or height that is not positive sizes it to its text on that axis.
// It darkens the screen under it, and inside a scene (with the hub's parts
// texture) draws its frame. Null when no window is free. The caller ends it
// with wndClose or wndDestroy.
Wnd* advCreateTextWindow(const char* text, float width, float height);

// The info commands of opcode 3045 selector 10000:
//   10001 show `text` (511 bytes at most) in a new window of this id, unless one exists;
//   1     wait until the player dismisses the window (wnd sound 0 with the sound flag);
//   0     reset the record of this id at once;
// anything else, and any command without the hub or the manager, is done.
// `step` is the script thread's step word. 1 when done, 0 to be called again.
int advInfoCommand(std::int32_t command, std::int32_t id, const char* text, std::int32_t soundFlag, float width,
                   float height, std::uint32_t& step);

// The first record with the id among the manager's children, or null.
AdvInfoRecord* advInfoFind(std::int32_t id);
// An info window waits for the player's key.
bool advInfoWaiting();
// Alpha of every info window (the scene's window visibility).
void advInfoSetAlpha(float alpha);
