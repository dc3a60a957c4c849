// The museum's three part screens, entered from the museum facility:
//   part 42, the CG gallery ("/TI_GUI/MuseumCg.cl3") and part 43, the movie
//     gallery ("/TI_GUI/MuseumMovie.cl3"): the unlocked entries' thumbnails
//     in a grid of two columns filled in blocks of six (three rows down the
//     first column, then down the second); a chosen picture is shown
//     animated until a button or a touch, a chosen movie plays full-screen;
//   part 44, the sound test ("/TI_GUI/SoundTest.CL3"): the tracks heard so
//     far by name (the one playing in red); a chosen one plays as the BGM.
// Each returns to the previous part when it closes; a screen that cannot
// be opened or built returns at once. Main thread only.
#pragma once

#include <cstdint>

#include "GameLayer/cards/VxLayoutScreen.h"

struct Cl3LoadHandle;
struct MaInstance;
struct TiLayout;
struct TiListControl;
struct TI_LOAD_HANDLE;
struct VxLoadControl;

inline constexpr std::int32_t kPartMuseumCg = 42;
inline constexpr std::int32_t kPartMuseumMovie = 43;
inline constexpr std::int32_t kPartSoundTest = 44;

// Steps of the galleries.
enum VxMuseumStep : std::int32_t {
    kMuseumGrid = 0,
    kMuseumMovieWait = 200,    // the grid hides, then the movie starts
    kMuseumMoviePlaying = 210,
    kMuseumPictureWait = 300,  // the grid hides, then the picture loads
    kMuseumPictureLoading = 310,
    kMuseumPictureShown = 320,
    kMuseumPictureEnd = 350,
    kMuseumPictureRelease = 360,
};

struct VxMuseumCgMovieWork {
    VxScreenHeader header;     // step: VxMuseumStep
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;          // while built
    VxLoadControl* thumbnails; // 60 entries, by entry number
    TiListControl* list;       // of "List": 4-byte items, the entry number or -1 (locked)
    std::int32_t movie;        // 0 pictures, else movies
    std::int32_t chosen;       // the entry shown or played
    Cl3LoadHandle* picture;
    MaInstance* ma;
};

struct VxSoundTestItem {
    std::int32_t track;        // -2 for a track not heard yet
    const std::uint8_t* record;
};

struct VxSoundTestWork {
    VxScreenHeader header;
    TI_LOAD_HANDLE* handle;
    TiLayout* layout;
    TiListControl* list;       // of "List": VxSoundTestItem rows
    std::int32_t current;      // the track playing, -1 none
};

// Null when a gallery is open (or memory is short); movie 0 opens the CG
// gallery, any other value the movie gallery.
TI_LOAD_HANDLE* VxMuseumCgMovieOpen(std::int32_t movie);
// Null when the sound test is open (or memory is short).
TI_LOAD_HANDLE* VxSoundTestOpen();

std::int32_t MuseumCgMovie_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                        TiPart* part);
std::int32_t SoundTest_CallbackFunc(TiLayout* layout, std::int32_t event, void* argument, std::intptr_t user,
                                    TiPart* part);

// The open screens' work, null when closed (tests).
VxMuseumCgMovieWork* VxMuseumCgMovieGetWork();
VxSoundTestWork* VxSoundTestGetWork();

// Where entry i (1 and up) of a gallery stands in its grid.
void VxMuseumGridCell(std::int32_t entry, std::int32_t* row, std::int32_t* column);

// Registers parts 42, 43 and 44 with the part shift.
void vxRegisterMuseumParts();
