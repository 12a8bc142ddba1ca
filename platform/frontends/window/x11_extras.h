#pragma once
// Two things SDL leaves out on X11 that a window opening fast needs.
//
// A new X11 window's background is None: until the first picture lands it
// shows whatever lay beneath it. With black as its background the X server
// paints it black itself as the window maps, and a picture that is black
// where nothing was drawn (the first frame of a fade-in is black all over)
// needs none of those pixels sent.
//
// SDL opens an X input method, which reads and compiles the locale's
// compose table (half a megabyte of text for en_US.UTF-8) at every start.
// The X library keeps the compiled table in a cache folder when one is
// named (XCOMPOSECACHE) and otherwise only in ~/.compose-cache when that
// exists; with a cache the start reads the table in one go.
#include <SDL.h>

#include <string>

// Before SDL's video starts: where XCOMPOSECACHE is not set, names a cache
// folder of the magazine's own, `folder`, under $XDG_CACHE_HOME (or ~/.cache) and
// makes it. The X library uses it only for a user other than root.
void use_compose_cache(const std::string& folder);

// Gives a window that is not shown yet a black background; false where the
// window system is not X11 (the window then starts with undefined contents).
bool paint_background_black(SDL_Window* window);
