// The event scripts' music and movies: opcodes 3031 and 3034, and the movie
// window "AdvMovie" that plays one movie full screen until it ends or the
// player skips it.
#pragma once

#include <cstdint>

struct ADV_PART;
struct Stcm2Vm;
struct Wnd;

inline constexpr std::int32_t kAdvMovieArchive = 3;
inline constexpr float kAdvMovieSkipFade = 0.4f;

// Opcode 3031: 0 sub-command, 1 music number. 1 plays music n (numbers
// outside 1-42 stop the music); 2 fades the music out (jingles go on); 3
// fades it out and is again while it still plays. Others: done.
int advOpBgm(Stcm2Vm* vm);

// Opcode 3034: 0 sub-command (1 plays), 1 movie id (-1: by name), 2 movie
// name, 3 flag (1 stops the event's sounds as the movie starts). The scene's
// toggles stay locked while the movie shows; at its end a movie id above 0
// is marked seen in the museum.
int advOpMovie(Stcm2Vm* vm);

// Opens the movie window for a file of the MOVIE archive as the scene's
// movie window; null when it cannot be made.
Wnd* advMovieOpen(ADV_PART& part, std::int32_t archive, const char* path, std::uint32_t id);
// Destroys the scene's movie window, if any.
void advMovieClose(ADV_PART& part);
