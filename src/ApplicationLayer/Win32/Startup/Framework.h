// CFramework: the game's hooks into the frame loop. One instance, allocated
// by appMain once start-up is done ("FrameworkInstance").
#pragma once

class CFramework {
public:
    virtual ~CFramework();
    // Pads (mode 2), the primitive layer, and the task "GameStarter" that
    // boots the game; false when the primitive layer cannot be made.
    virtual bool start();
    // The game's shut-down, the KV system, the pads.
    virtual void shutdown();
    // First in every frame body: resets the primitive recording.
    virtual void beginFrame();
    // Pad update at 60 frames per second.
    virtual void updateInput();
    // Always true: the loop ends through the quit flag.
    virtual bool isRunning();
};
