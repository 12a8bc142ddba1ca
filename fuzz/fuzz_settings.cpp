// The settings file "mq-03.cfg" through a whole run's use of it: the start
// reads and raises the run count and reads fading and font, and the shutdown
// writes fading and font back. (What a stored font number does to the font
// bank is the font bank target's.)
//
// Beyond "no crash": the file keeps its length and every byte after offset 2;
// a file of three bytes or more never ends the program and ends up holding
// exactly the raised count and the values read; a shorter one ends it with
// error 100 after raising byte 0 of a non-empty file.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "console/runtime.h"
#include "fuzz/fuzz_support.h"
#include "zine/shell/settings.h"

namespace {
std::vector<std::uint8_t> read_back(const char* name) {
    std::vector<std::uint8_t> bytes;
    if (std::FILE* f = std::fopen(name, "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(std::uint8_t(c));
        std::fclose(f);
    }
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzWorld& w = fuzz_world();
    if (size > 4096) return -1;
    write_input_file(settings_file_name, data, size);

    int error = 0;
    try {
        read_settings(w.con, w.zine);
        write_settings(w.con, w.zine);
    } catch (const RuntimeError& e) {
        error = e.code;
        close_leftover_files();
    }

    std::vector<std::uint8_t> after = read_back(settings_file_name);
    fuzz_check(after.size() == size, "the settings file keeps its length");
    for (std::size_t i = 3; i < size; ++i) fuzz_check(after[i] == data[i], "bytes after offset 2 stay");
    if (size >= 3) {
        fuzz_check(error == 0, "a file of three bytes never ends the program");
        fuzz_check(after[0] == std::uint8_t(data[0] + 1), "the run count is raised");
        fuzz_check(after[1] == data[1] && after[2] == data[2], "fading and font go back as read");
    } else {
        fuzz_check(error == 100, "a short settings file is a read past the end");
        if (size > 0) fuzz_check(after[0] == std::uint8_t(data[0] + 1), "byte 0 is raised before the stop");
    }
    return 0;
}
