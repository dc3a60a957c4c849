// The card layer's own parts of the title, save and deck roads, registered
// with the part shift at boot.
#pragma once

// Parts 4 (system check), 7 (the card title), 39 (the card battle), 40 (the
// event part, with the part shift's event hook), 48 and 49 (save and load),
// 9 and 18-22 (the deck building part).
void cardRegisterParts();
