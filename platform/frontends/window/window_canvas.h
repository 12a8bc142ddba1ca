#pragma once
// How the window's picture reaches the screen. Three ways exist:
//
// - on X11, the X server scales it (x11_render_canvas.cpp): only the rows
//   of the 720x400 picture that changed are handed over, through shared
//   memory, and the server scales them with its RENDER extension. This
//   process then never touches a picture of the window's size, at any
//   size. Where the server has a GPU the scaling is GPU work; where it has
//   none (Xvfb, a VNC server) the server does it with pixman on the CPU. It
//   is the default where the server has RENDER and shared memory.
// - the window's own surface, scaled by SharpScaler on the CPU, only the
//   rows that changed (Wayland, an X server without those extensions or on
//   another machine). It needs no OpenGL set up at start-up.
// - an SDL renderer (a GPU): the picture is uploaded once a frame and the
//   GPU enlarges and scales it. Chosen when SDL_RENDER_DRIVER names one, or
//   when neither of the others can be used.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class WindowCanvas {
public:
    virtual ~WindowCanvas() = default;
    // Shows the 720x400 `picture`; unchanged parts may cost nothing.
    virtual void show(const std::uint32_t* picture) = 0;
    // Shows the last picture again in full (the window was exposed, resized
    // or its contents lost).
    virtual void redraw() = 0;
    // The window's contents as shown, as 0x00RRGGBB; false when they cannot
    // be read.
    virtual bool read_window(std::vector<std::uint32_t>& pixels, int& w, int& h) = 0;
    // The GPU's textures were lost: make them again; the next show() draws
    // everything.
    virtual void device_reset() {}
};

// The canvas for `window` (see above); none, with the reason in `why`.
// `starts_black`: the window system paints the window black wherever
// nothing was drawn yet, so black parts of the first picture need not be sent.
std::unique_ptr<WindowCanvas> make_render_canvas(SDL_Window* window, bool square_pixels, bool starts_black,
                                                 std::string& why);
std::unique_ptr<WindowCanvas> make_surface_canvas(SDL_Window* window, bool square_pixels, bool starts_black,
                                                  std::string& why);
std::unique_ptr<WindowCanvas> make_renderer_canvas(SDL_Window* window, bool square_pixels, std::string& why);
