#pragma once
// Files of bytes as the magazine reads its own data: every open, read,
// write, positioning and close is tested at once, and a failure ends the
// program with the runtime error of that operation (2 missing, 5 access
// denied, 100 read past the end, 101 disk full, else the DOS error number).
#include <cstdint>
#include <source_location>
#include <string>

#include "console/console.h"
#include "pc/dos_files.h"

namespace io_error {
constexpr int read_past_end = 100;
constexpr int disk_write = 101;
}  // namespace io_error

struct CheckedFile {
    int handle = -1;
    std::string name;  // as opened, for the line a failure adds on standard error
};

using here = std::source_location;

CheckedFile checked_open(Console& con, const std::string& name, DosOpenMode mode, here where = here::current());
std::uint8_t checked_read_byte(Console& con, CheckedFile& f, here where = here::current());
// Reads up to `count` bytes; a short read at the end of the file is no error.
std::uint32_t checked_read(Console& con, CheckedFile& f, void* buffer, std::uint32_t count,
                           here where = here::current());
void checked_write_byte(Console& con, CheckedFile& f, std::uint8_t b, here where = here::current());
void checked_seek(Console& con, CheckedFile& f, std::uint32_t position, here where = here::current());
void checked_close(Console& con, CheckedFile& f, here where = here::current());
