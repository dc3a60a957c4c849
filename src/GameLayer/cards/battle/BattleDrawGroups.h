// Faces drawn side by side (the field's units, the hand's cards) gathered and
// sent so that quads of one texture follow one another and the primitive
// layer draws them together. Each group is one face's draws in their order;
// when no two groups' rectangles overlap, the k-th texture run of every group
// goes out before the (k+1)-th, runs of one texture together, which changes
// no pixel. Groups that overlap, a draw that is not a quad, a change of draw
// state or a card's shine (which takes the draw just made) send everything
// in the order it came instead.
#pragma once

// Starts gathering the window graphics' draws; a second begin is refused.
bool batDrawGroupsBegin();
// The draws that follow belong to the next group.
void batDrawGroupsNext();
// Sends what was gathered and stops gathering.
void batDrawGroupsEnd();
