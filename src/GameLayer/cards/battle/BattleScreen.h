// The battle screen's drawing as far as the battle's phases call it: the
// screen capture the command phase runs on, the three draw tasks, the turn
// banner, the result picture and the field view's cursor. The bodies are a
// stand-in until the battle screen is built (BattleScreenStandIn.cpp records
// them; BattleScreenStandIn.h).
#pragma once

// The capture render target and its texture.
void batCreateScreenCapture();
// Copies the 3D scene into the screen capture.
void batCaptureScreen();
void batCreateDrawFieldTask();
void batCreateDrawParamTask();
void batCreateDrawCardTask();
// Kills the three draw tasks.
void batReleaseDrawTasks();
// Releases the capture's texture and target.
void batReleaseScreenTexture();
// Shows or hides the turn banner.
void batSetTurnBanner(bool on);
// Starts loading the result screen's picture of the opponent.
void batLoadResultPicture();
// The field view's cursor back to its start cell.
void batResetFieldCursor();
