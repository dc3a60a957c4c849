// Start and stop of the store client, and its per-frame callback pump.
#pragma once

// Starts the store client and the achievement records (whose statistics are
// requested at once). A client that cannot start shows "Unable to initialize
// steam libraries" ("Steam Error") and answers false; a second call answers
// true.
bool St_Init();

// Stops the achievement unlock thread, then the records and the client.
void St_Shutdown();

// The frame loop's last step: runs the store client's queued callbacks on the
// main thread.
void St_RunCallbacks();

// True between a successful St_Init and St_Shutdown.
bool St_IsInitialized();
