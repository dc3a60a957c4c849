// Stand-in until the present dictionary is built: its completion check
// reports nothing. The real dictionary replaces this file.
#include "GameLayer/LibraryRoom/PresentDictionary.h"

void presentDictCheckCompletion() {}
