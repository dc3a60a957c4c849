// The game's side of the window system: the frame's input bits and the UI
// sounds it asks for through two registered functions, the font palette
// entries 18 to 44, and the skin frame kinds 0 and 1 and the '#Icon' cells
// it draws from the skin textures. The "Window" task registers the hooks;
// the boot task registers the skin once the skin textures have loaded.
#pragma once

#include <cstdint>

struct Wnd;
struct VxPadState;

// Window input bits of a pad this frame (the rules of wndInput).
std::uint32_t gameWindowInputBits(const VxPadState* pad);
// The registered input function: pad 0's bits.
std::uint32_t wndInput(Wnd* window);
// The registered sound function: UI sound kinds 0 to 7.
void gameUiSoundFunc(std::int32_t kind, std::int32_t argument);
// The screens' system sounds: sound n of the system bank.
void gamePlaySystemSound(std::int32_t sound);

// Input and sound functions and the font palette ("Window" task creation).
void gameWindowHooksSetup();
// The font palette entries 18 to 44 in their order of setting.
void gameSetupFontPalette();
// Skin frame kinds 0 and 1 and the icon cells of skin texture 1.
void gameSkinSetup();

// Draws a skin frame as a nine-slice of skin texture 0 (corners 7 x 5
// texels) at half alpha when the window took no input this frame; false
// without the texture.
bool skinFrameDraw(Wnd* window, float x, float y, float z, float width, float height, float alpha);
