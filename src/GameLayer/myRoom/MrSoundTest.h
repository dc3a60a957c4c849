// The sound test ("sound.CL3"): the music tracks of the sound list in a grid
// of 12 cells, two to a row, records 1 onward (record top + cell + 1 in a
// cell); decide plays the chosen track as BGM and names it under "playng";
// cancel while a track plays stops it and brings the scene music back, a
// second cancel closes the screen. The town menu and the prepare menu open it.
#pragma once

#include <cstdint>

#include "GameLayer/myRoom/SoundList.h"
#include "GameLayer/system/PopupAnim.h"

struct ScreenLink;
struct TiLayout;
struct TiListControl;

inline constexpr int kSoundTestCells = 12;

enum MrSoundTestState : std::uint32_t { kSoundTestList = 0, kSoundTestLeave = 1 };

struct MrSoundTestItem {
    std::int16_t bgm;
    char name[kSoundListNameSize + 1];
};

struct MrSoundTestWork {
    ScreenLink* link;
    PopupAnim anim;
    std::uint8_t closing;
    std::uint32_t state;
    std::int32_t frames;
    std::int32_t top;  // the first shown record minus 1, in steps of 2 (a row)
    std::int32_t cell; // 0..11: column cell % 2, row cell / 2
    std::int32_t layoutAnimation;        // 1 when a track starts, 2 when it is stopped
    std::int32_t layoutAnimationRequest; // plays layoutAnimation on the next frame
    std::int32_t playing;                // the BGM number started here, 0 when none
    TiListControl* listControl;
    MrSoundTestItem listItems[kSoundTestCells]; // bgm 0: the cell holds no track
    std::int32_t listItemCount;
    float pageFraction;
    TiLayout* layout; // while shown
};

bool mrSoundTestOpen(ScreenLink* link);
MrSoundTestWork* mrSoundTestGetWork();

// The grid's cursor and its moves over a list of `count` records. Up and
// down wrap between the first and the last row (with `wrap`; the scroll bar's
// steps do not), left and right switch the column; the cursor only ever
// lands on a cell whose record exists.
struct MrSoundTestCursor {
    std::int32_t top;
    std::int32_t cell;
};
enum class MrSoundTestMove { Up, Down, Left, Right };
MrSoundTestCursor mrSoundTestMove(MrSoundTestCursor cursor, std::int32_t count, MrSoundTestMove move, bool wrap);
// The 12 cells from `top`: the record of each (none past the count), a BGM
// of 0 leaving the cell empty. Answers the cells that hold a track.
std::int32_t mrSoundTestFillGrid(std::int32_t top, MrSoundTestItem items[kSoundTestCells]);
