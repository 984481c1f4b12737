// The pointer as the display server holds it at the moment of asking, for the window layer.
// Not for use outside src/platform.
#pragma once

struct SDL_Window;

// Whether the left button is down now, not as the events taken so far say; true where the video
// driver cannot tell (the caller then goes by the events).
bool host_left_button_held(SDL_Window* host);
