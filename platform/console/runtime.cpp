#include "console/runtime.h"

#include <cstdio>
#include <string_view>
#include <utility>

namespace {
// The location names the failing operation's place in the source, stable
// from build to build: the file's name folded to 16 bits, and the line.
std::uint16_t fold(std::string_view file) {
    auto slash = file.find_last_of('/');
    if (slash != std::string_view::npos) file.remove_prefix(slash + 1);
    std::uint32_t h = 2166136261u;
    for (unsigned char c : file) h = (h ^ c) * 16777619u;
    return std::uint16_t(h ^ (h >> 16));
}
}  // namespace

void runtime_error(int code, std::string what, std::source_location where) {
    throw RuntimeError{code, fold(where.file_name()), std::uint16_t(where.line()), std::move(what)};
}

std::string runtime_error_line(const RuntimeError& e) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.", e.code % 1000, e.segment, e.offset);
    return buf;
}

void program_exit(int code) { throw ProgramExit{code}; }

void set_safe_stop(Console& con, void (*routine)(void* user), void* user) { con.safe_stop = {routine, user}; }

void run_safe_stop(Console& con) {
    const SafeStop s = con.safe_stop;
    con.safe_stop = {};
    if (s.routine) s.routine(s.user);
}
