// The window's X error handler on the X display the test runs under
// (with_xvfb.sh): an event sent to a window that is gone, which is what
// SDL's wake-up of its own event wait meets when it races the window's
// destruction, is let go; every other error still reaches the handler
// there was before (here one that counts, standing for the X library's,
// which would end the program).
// The X library's macros (None, Bool, Status) come after the test framework.
#include <gtest/gtest.h>
// clang-format off
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
// clang-format on

#include <cstdlib>

#include "frontends/window/x11_extras.h"

namespace {
int earlier_errors = 0;
int last_request = 0;
int count_error(Display*, XErrorEvent* error) {
    ++earlier_errors;
    last_request = error->request_code;
    return 0;
}
}  // namespace

TEST(X11Errors, AnEventToAWindowThatIsGoneIsLetGoAndNothingElseIs) {
    const char* display_name = std::getenv("DISPLAY");
    if (!display_name || !*display_name) GTEST_SKIP() << "no X display (run under with_xvfb.sh)";
    XSetErrorHandler(count_error);
    tolerate_events_to_gone_windows();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("x11 errors", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info));
    ASSERT_EQ(info.subsystem, SDL_SYSWM_X11);
    Display* display = info.info.x11.display;

    const Window gone = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, gone);
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = gone;
    wake.xclient.format = 8;
    XSendEvent(display, gone, False, NoEventMask, &wake);
    XSync(display, False);
    EXPECT_EQ(earlier_errors, 0) << "an event to a window that is gone reached the earlier handler";

    XMapWindow(display, gone);
    XSync(display, False);
    EXPECT_EQ(earlier_errors, 1) << "another error did not";
    EXPECT_EQ(last_request, X_MapWindow);

    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
