// The runtime that plays the fixture effects (EffectFixtures.h) in a test
// program without the whole start-up: a GAME archive of them for a program
// without a file layer of its own, the KV core and loader, and one frame's
// share of the loop for effects. Used by the few tests that play effects;
// it links with the game library of the test program.
#pragma once

namespace testsupport {

// Mounts a GAME archive of the fixture effects, for a program without a file
// layer of its own (once per process, which the file layer lasts).
bool mountEffectArchive();

// The KV core and its upload rows and a KV loader of 32 works (each unless
// the program has one), over a file layer the test has mounted. The core
// plays 64 objects, or as many as the game's (gameSizedCore).
bool effectRuntimeStart(bool gameSizedCore = false);

// Ends the effects (efcShutdown), and the loader and the KV core when
// effectRuntimeStart made them.
void effectRuntimeStop();

// One frame's share for effects: the file pump, the loader threads' main
// thread steps, the KV loader's task, the KV core (objects advance a frame)
// and the effect manager's update.
void effectRuntimeFrame();

// Frames until the condition holds (false after 6000 frames).
bool effectRuntimeFramesUntil(bool (*condition)());

// Starts the resident effects' load and runs frames until it has ended.
bool effectRuntimeLoad();

} // namespace testsupport
