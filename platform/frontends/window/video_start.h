#pragma once
// SDL's video started with what the libraries under it say kept in hand.
// Where SDL tries Wayland first and falls back to X11, libwayland has
// already written "error: XDG_RUNTIME_DIR is invalid or not set in the
// environment." on standard error, a line about a display the program does
// not use; it is passed over once a window system has started. Whatever else
// they said, and that line too when no window system starts (it is then the
// reason), goes on to standard error as it came.
#include <string>

// SDL_InitSubSystem(SDL_INIT_VIDEO); true when it started.
bool start_sdl_video();

// What of `said` (standard error during the start) goes on: all of it, but
// libwayland's line about XDG_RUNTIME_DIR where a window system started on
// another driver than Wayland (`driver`: SDL's video driver, or none;
// its offscreen and dummy drivers are no window system).
std::string video_start_messages(const std::string& said, bool started, const char* driver);
