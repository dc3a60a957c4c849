// The present dictionary: which presents the player has obtained.
#pragma once

// The share of the dictionary's presents obtained, in percent, reported to
// achievement trigger 17.
void presentDictCheckCompletion();
