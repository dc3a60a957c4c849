// The dungeon game's front end: the parts between the card layer's start-up
// parts and the first playable scene (title, movies, new-game road).
#pragma once

// Registers every front-end part with the part shift.
void frontRegisterParts();
