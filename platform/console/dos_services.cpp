#include "console/dos_services.h"

#include "pc/machine.h"

DosResult dos_open(const std::string& name, DosOpenMode mode) { return pc().files.open(name, mode); }
DosResult dos_create(const std::string& name) { return pc().files.create(name); }
DosResult dos_create_new(const std::string& name) { return pc().files.create_new(name); }
DosResult dos_read(int handle, void* buffer, std::uint32_t count) { return pc().files.read(handle, buffer, count); }
DosResult dos_write(int handle, const void* buffer, std::uint32_t count) {
    return pc().files.write(handle, buffer, count);
}
DosResult dos_seek(int handle, std::int32_t offset, DosSeek origin) { return pc().files.seek(handle, offset, origin); }
DosResult dos_commit(int handle) { return pc().files.commit(handle); }
DosResult dos_close(int handle) { return pc().files.close(handle); }
bool dos_rename(const std::string& from, const std::string& to) { return pc().files.rename(from, to); }
bool dos_remove(const std::string& name) { return pc().files.remove(name); }

bool dos_set_time(int hours, int minutes, int seconds, int hundredths) {
    return pc().dos_clock.set_time(hours, minutes, seconds, hundredths);
}
bool dos_set_date(int year, int month, int day) { return pc().dos_clock.set_date(year, month, day); }

InterruptHandler get_interrupt_vector(int vector) { return vector == timer_interrupt ? pc().vectors.vector8 : nullptr; }
void set_interrupt_vector(int vector, InterruptHandler handler) {
    if (vector == timer_interrupt) pc().vectors.vector8 = handler;
}

int processor_class() { return pc().cpu_class; }
