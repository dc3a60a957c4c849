// The save-worker-done flag: set by the save service's worker thread when it
// finishes (through its write-done hook), read and cleared on the main
// thread by the save parts. Setting publishes everything the worker wrote
// before it (release); a reader that sees the flag set sees that too
// (acquire).
#pragma once

void saveSetWriteDone();
bool saveIsWriteDone();
void saveClearWriteDone();
