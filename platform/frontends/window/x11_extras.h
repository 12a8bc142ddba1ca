#pragma once
// What SDL leaves out on X11: two things a window opening fast needs, the
// keys held down when the window opens, the connection a wait of our own
// sleeps on, and an error handler a window closing safely needs.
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
//
// A key held down when the window opens (the Esc that ended the program
// before) repeats into the new window once the server's repeat starts, and
// SDL reports the first repeat as a press. Only the X server knows which
// keys are down, by their X key codes, and only its events carry them.
//
// SDL wakes its own event wait by sending an event to the window over a
// second connection to the display, whenever an event comes in while it
// waits. Nothing orders that connection with the one the window is
// destroyed over: when the window closes for that very event, the server
// may take the destruction first and answer the wake-up with BadWindow, and
// the X library's default handler ends the program (exit code 1) as SDL
// closes the display.
#include <SDL.h>

#include <bitset>
#include <string>

// Before SDL's video starts: where XCOMPOSECACHE is not set, names a cache
// folder of the magazine's own, `folder`, under $XDG_CACHE_HOME (or ~/.cache) and
// makes it. The X library uses it only for a user other than root.
void use_compose_cache(const std::string& folder);

// Before SDL's video starts: an X error handler that lets an event sent to
// a window that is gone (SDL's wake-up of a wait, or a drag-and-drop or
// clipboard answer to a window that left) go, and leaves every other error
// to the handler there was (the X library's: a message and exit code 1).
void tolerate_events_to_gone_windows();

// The descriptor of the X connection a window's events come over, so that
// a wait can sleep on it beside descriptors of its own; -1 where the window
// system is not X11.
int x11_event_fd(SDL_Window* window);
// Sends what is queued for the server and answers whether events have been
// read from the connection already (they would not wake a sleep on it).
bool x11_events_queued(SDL_Window* window);

// Gives a window that is not shown yet a black background; false where the
// window system is not X11 (the window then starts with undefined contents).
bool paint_background_black(SDL_Window* window);

// The keys (X key codes) down on the keyboard now; none where the window
// system is not X11.
std::bitset<256> keys_down_now(SDL_Window* window);

// A key event of the window system (SDL_SYSWMEVENT): its X key code and
// whether it is a press; 0 for any other event.
struct SystemKeyEvent {
    int code = 0;
    bool pressed = false;
};
SystemKeyEvent system_key_event(const SDL_SysWMmsg* message);
