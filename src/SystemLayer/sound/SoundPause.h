// The platform's pause of the sound: when the game pauses or resumes (focus
// loss in a window, minimising in full screen) every cue of the sound
// engine is held or let go through the "Global" category.
#pragma once

// Non-zero pauses, 0 resumes; nothing when there is no sound engine.
void sysPauseSound(int set);
// The same for the movie object: the platform's pause reason holds the
// movie's clock, picture and sound until it is cleared.
void sysPauseMovies(int set);
