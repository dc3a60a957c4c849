// Shared between the platform layer's own sources only.
#pragma once

struct SDL_Window;

namespace platform::internal {

// The game window, or null before it is created.
SDL_Window* sdlWindow();

} // namespace platform::internal
