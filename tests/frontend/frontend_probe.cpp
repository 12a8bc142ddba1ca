// A small program on the platform for the frontend tests: it shows a known,
// still screen (a DAC colour of its own, no cursor, nothing blinking), notes
// its process id in pid.txt, and appends the code of every key it reads to
// keys.txt until it reads 'q'.
#include <unistd.h>

#include <fstream>

#include "console/console.h"
#include "host/program.h"

namespace {
void probe(Console& con) {
    std::ofstream("pid.txt") << getpid() << '\n';
    set_cursor_shape(con, 0x20, 0x20);
    DacPalette palette;
    read_dac_palette(con, palette);
    palette[1 * 3 + 0] = 63;  // colour 1 (blue) becomes orange: 255, 129, 0
    palette[1 * 3 + 1] = 32;
    palette[1 * 3 + 2] = 0;
    set_dac_palette(con, palette);
    set_text_attribute(con, 0x1F);
    write_line(con, "frontend probe: white on orange");
    set_text_attribute(con, 0x0E);
    write_line(con, "\xC9\xCD\xCD\xBB \xB0\xB1\xB2\xDB code page 437");
    for (;;) {
        const int code = read_key_code(con);
        std::ofstream("keys.txt", std::ios::app) << std::hex << code << '\n';
        if (code == 'q') break;
    }
}
}  // namespace

int main(int argc, char** argv) {
    const ProgramInfo info{
        ProgramInfo::setup, "frontend_probe", "frontend_probe", "Shows a known screen and notes keys.", {}};
    return run_program(info, argc, argv, probe);
}
