/*
 * Turns the results of DOS file calls into runtime errors, so that a caller goes on only after an
 * operation that worked. Each function makes one DOS call; a refused one passes through
 * dos_failed, which adds the reason the DOS layer noted last and throws. The handle lives in the
 * CheckedFile that checked_open returns, and checked_close ends its use.
 */
#include "console/checked_file.h"

#include "console/dos_services.h"
#include "console/runtime.h"
#include "pc/machine.h"

namespace {
// A failed DOS operation: its error, and why, as the DOS layer noted it.
[[noreturn]] void dos_failed(Console& con, int error, here where) {
    runtime_error(error, con.machine.files.last_failure(), where);
}
}  // namespace

CheckedFile checked_open(Console& con, const std::string& name, DosOpenMode mode, here where) {
    DosResult r = dos_open(con, name, mode);
    if (!r.ok()) dos_failed(con, r.error, where);
    return CheckedFile{int(r.value), name};
}

std::uint8_t checked_read_byte(Console& con, CheckedFile& f, here where) {
    std::uint8_t b = 0;
    DosResult r = dos_read(con, f.handle, &b, 1);
    if (!r.ok()) dos_failed(con, r.error, where);
    // DOS reports the end of the file as a successful read of 0 bytes, so the count is tested
    // apart from the error.
    if (r.value != 1) runtime_error(io_error::read_past_end, f.name + ": read past the end of the file", where);
    return b;
}

std::uint32_t checked_read(Console& con, CheckedFile& f, void* buffer, std::uint32_t count, here where) {
    DosResult r = dos_read(con, f.handle, buffer, count);
    if (!r.ok()) dos_failed(con, r.error, where);
    return r.value;
}

void checked_write_byte(Console& con, CheckedFile& f, std::uint8_t b, here where) {
    DosResult r = dos_write(con, f.handle, &b, 1);
    if (!r.ok()) dos_failed(con, r.error, where);
    // A full disk likewise shows as a successful write of 0 bytes.
    if (r.value != 1) runtime_error(io_error::disk_write, f.name + ": the disk is full", where);
}

void checked_seek(Console& con, CheckedFile& f, std::uint32_t position, here where) {
    DosResult r = dos_seek(con, f.handle, std::int32_t(position), DosSeek::set);
    if (!r.ok()) dos_failed(con, r.error, where);
}

void checked_close(Console& con, CheckedFile& f, here where) {
    DosResult r = dos_close(con, f.handle);
    // Cleared before the test: dos_failed throws, and the old number would otherwise stay behind
    // after a failed close.
    f.handle = -1;
    if (!r.ok()) dos_failed(con, r.error, where);
}
