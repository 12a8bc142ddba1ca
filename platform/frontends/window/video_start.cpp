/*
 * Collects what is written to file descriptor 2 while SDL's video subsystem starts, then replays
 * it on the restored standard error through a filter that depends on the outcome and the driver.
 */
#include "frontends/window/video_start.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>

std::string video_start_messages(const std::string& said, bool started, const char* driver) {
    // SDL's offscreen and dummy drivers start where no window system does.
    if (!started || !driver || std::strcmp(driver, "wayland") == 0 || std::strcmp(driver, "offscreen") == 0 ||
        std::strcmp(driver, "dummy") == 0)
        return said;
    std::istringstream lines(said);
    std::string kept;
    // getline strips the newline, so a last line that had none gains one.
    for (std::string line; std::getline(lines, line);)
        if (line.find("XDG_RUNTIME_DIR is invalid") == std::string::npos) kept += line + "\n";
    return kept;
}

bool start_sdl_video() {
    // Standard error into a file of its own while SDL starts.
    std::fflush(stderr);
    std::FILE* held = std::tmpfile();
    const int saved = held ? ::dup(STDERR_FILENO) : -1;
    // Swapped at descriptor level, which also catches libraries that write without this process's
    // stderr stream.
    if (saved >= 0) ::dup2(::fileno(held), STDERR_FILENO);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (saved < 0) return started;
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::string said;
    // The duplicated descriptor shares its file offset with held, which now stands after the last
    // write.
    std::rewind(held);
    char buf[1024];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, held)) > 0;) said.append(buf, n);
    std::fclose(held);
    std::fputs(video_start_messages(said, started, started ? SDL_GetCurrentVideoDriver() : nullptr).c_str(), stderr);
    return started;
}
