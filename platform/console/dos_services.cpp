/*
 * Passes the programs' DOS calls on to the machine: files to its file layer, time and date to its
 * DOS clock, and the timer's vector to its vector table. Nothing is kept here, and results go back
 * unchanged, so judging a failure is left to the caller.
 */
#include "console/dos_services.h"

#include "pc/machine.h"

DosResult dos_open(Console& con, const std::string& name, DosOpenMode mode) {
    return con.machine.files.open(name, mode);
}
DosResult dos_create(Console& con, const std::string& name) { return con.machine.files.create(name); }
DosResult dos_create_new(Console& con, const std::string& name) { return con.machine.files.create_new(name); }
DosResult dos_read(Console& con, int handle, void* buffer, std::uint32_t count) {
    return con.machine.files.read(handle, buffer, count);
}
// Success does not mean that all bytes were written: the result's value holds the count, which
// callers compare with what they asked for.
DosResult dos_write(Console& con, int handle, const void* buffer, std::uint32_t count) {
    return con.machine.files.write(handle, buffer, count);
}
DosResult dos_seek(Console& con, int handle, std::int32_t offset, DosSeek origin) {
    return con.machine.files.seek(handle, offset, origin);
}
DosResult dos_commit(Console& con, int handle) { return con.machine.files.commit(handle); }
DosResult dos_close(Console& con, int handle) { return con.machine.files.close(handle); }
bool dos_rename(Console& con, const std::string& from, const std::string& to) {
    return con.machine.files.rename(from, to);
}
bool dos_remove(Console& con, const std::string& name) { return con.machine.files.remove(name); }

bool dos_set_time(Console& con, int hours, int minutes, int seconds, int hundredths) {
    return con.machine.dos_clock.set_time(hours, minutes, seconds, hundredths);
}
bool dos_set_date(Console& con, int year, int month, int day) {
    return con.machine.dos_clock.set_date(year, month, day);
}

// A vector other than the timer's answers an empty handler.
InterruptHandler get_interrupt_vector(Console& con, int vector) {
    return vector == timer_interrupt ? con.machine.vectors.vector8 : InterruptHandler{};
}
// A request for another vector is dropped without notice. The handler replaces the present one, so
// a program that wants the old one back must fetch it with get_interrupt_vector first.
void set_interrupt_vector(Console& con, int vector, InterruptHandler handler) {
    if (vector == timer_interrupt) con.machine.vectors.vector8 = handler;
}

int processor_class(const Console& con) { return con.machine.cpu_class; }
