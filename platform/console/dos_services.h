#pragma once
// The operating system's services as the programs call them: files in the
// current directory (every file operation of both programs goes through
// these, the fatal-on-error ones of checked_file.h included), the DOS clock,
// the interrupt vector of the system timer and the processor class. Results
// are DOS error numbers; nothing here ends the program.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "pc/dos_files.h"
#include "pc/interrupt_vectors.h"

[[nodiscard]] DosResult dos_open(Console& con, const std::string& name, DosOpenMode mode);
[[nodiscard]] DosResult dos_create(Console& con, const std::string& name);
// A file made new: fails when anything (a file, a link) already has the name.
[[nodiscard]] DosResult dos_create_new(Console& con, const std::string& name);
[[nodiscard]] DosResult dos_read(Console& con, int handle, void* buffer, std::uint32_t count);
[[nodiscard]] DosResult dos_write(Console& con, int handle, const void* buffer, std::uint32_t count);
[[nodiscard]] DosResult dos_seek(Console& con, int handle, std::int32_t offset, DosSeek origin);
// Writes the file's data through to the disk (DOS's "commit file").
[[nodiscard]] DosResult dos_commit(Console& con, int handle);
// A close can fail too (a write the disk could not take); callers that
// already failed may ignore it.
DosResult dos_close(Console& con, int handle);
[[nodiscard]] bool dos_rename(Console& con, const std::string& from, const std::string& to);
bool dos_remove(Console& con, const std::string& name);

// The DOS clock; both answer false, and change nothing, for a value DOS refuses.
bool dos_set_time(Console& con, int hours, int minutes, int seconds, int hundredths);
bool dos_set_date(Console& con, int year, int month, int day);

// Vector 8, the system timer's interrupt: the only vector the programs hook.
constexpr int timer_interrupt = 8;
[[nodiscard]] InterruptHandler get_interrupt_vector(Console& con, int vector);
void set_interrupt_vector(Console& con, int vector, InterruptHandler handler);

// 286, 386, ...: the processor the program runs on.
[[nodiscard]] int processor_class(const Console& con);
