// Which story events wait where: the card layer recomputes the event list
// whenever a place that can hold an event opens (the world and base maps,
// the event hook of the part shift) and after every played event.
#pragma once

// Only while a card-layer game is in use (the part-state flag): clears the
// event places and the current world's point marks, then places every
// event record from index 1 on whose event flag is clear and whose
// conditions pass (the lowest record wins a place).
void VxRebuildEventList();
// The event places and the current world's point marks cleared.
void VxClearEventPlaces();
