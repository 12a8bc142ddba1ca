#pragma once
// DOS file services on the host's current directory: open, create, read,
// write, seek and close by handle, answering DOS error numbers. Names are
// matched without regard to case, as DOS did. A file whose write permission
// bits are all clear counts as read-only (its DOS attribute), even for root.
// A folder of shared read-only files can stand behind the current one (an
// installed magazine): a name missing here is read from there, and a file
// from there opened for writing is first copied here, so the programs see
// one folder and never write to the shared one.
// A file opened for writing or created is never a symbolic link: a link in
// its place answers "access denied" and nothing is written through it.
// Only regular files are opened: a FIFO, a device or a directory in a data
// file's place answers "access denied" at once instead of hanging the
// program. Positions have 32 bits, as in DOS: a host file longer than
// 4 GiB - 1 bytes ends there. A read or write interrupted by a signal is
// retried, but only after the stop check has had its say, so a stop request
// always wins.
// Tests can make operations fail: the next operations of a kind, or a disk
// that fills after a number of bytes.
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace dos_error {
constexpr int file_not_found = 2;
constexpr int path_not_found = 3;
constexpr int too_many_open_files = 4;
constexpr int access_denied = 5;
constexpr int invalid_handle = 6;
constexpr int invalid_access = 12;
constexpr int seek_error = 25;
constexpr int write_fault = 29;
constexpr int read_fault = 30;
constexpr int file_exists = 80;
}  // namespace dos_error

enum class DosOpenMode { read = 0, write = 1, read_write = 2 };
enum class DosSeek { set = 0, current = 1, end = 2 };
enum class DosOp { open, create, read, write, seek, close };

struct DosResult {
    int error = 0;            // 0 on success
    std::uint32_t value = 0;  // handle, byte count or new position
    bool ok() const { return error == 0; }
};

class DosFiles {
public:
    ~DosFiles();

    DosResult open(const std::string& name, DosOpenMode mode);
    DosResult create(const std::string& name);
    // Creates a file that must not exist yet (DOS's "create new file"); a
    // name already taken, by a symbolic link too, answers file_exists and
    // nothing is followed or written.
    DosResult create_new(const std::string& name);
    DosResult read(int handle, void* buffer, std::uint32_t count);
    DosResult write(int handle, const void* buffer, std::uint32_t count);
    DosResult seek(int handle, std::int32_t offset, DosSeek origin);
    DosResult close(int handle);
    // Writes the file's data through to the disk (DOS's "commit file").
    DosResult commit(int handle);
    // Renames, then writes the directory through to the disk, so that after
    // a power cut the name holds the old file or the new one.
    bool rename(const std::string& from, const std::string& to);
    bool remove(const std::string& name);

    // The folder read where the current one lacks a file; empty: none.
    void set_shared_dir(const std::string& dir) { shared_dir_ = dir; }

    int open_count() const { return int(handles_.size()); }
    // The last operation that failed, as "NAME: why" in the host's words
    // ("mq-03.cfg: Permission denied"), for the line a runtime error adds.
    const std::string& last_failure() const { return last_failure_; }

    // Called before an interrupted read or write is retried; it ends the
    // operation by throwing when the program must stop.
    void set_stop_check(std::function<void()> check) { stop_check_ = std::move(check); }

    // Fault injection for tests: the next `count` operations of `op` fail with `error`.
    void fail_next(DosOp op, int error, int count = 1);
    // The next `count` host reads are interrupted by a signal, as a slow
    // device's may be.
    void interrupt_next_reads(int count) { interrupted_reads_ = count; }
    // Writes beyond this many more bytes come up short, as on a full disk.
    void set_disk_free(std::int64_t bytes) { disk_free_ = bytes; }

private:
    bool take_failure(DosOp op, int& error);
    // The same, noting the failure of an operation on `name` in `result`.
    bool take_failure(DosOp op, const std::string& name, DosResult& result);
    // Notes why an operation on `name` failed and answers its DOS error.
    DosResult failed(const std::string& name, int error, const std::string& why);
    // The same for the host's error number (0: not a regular file).
    DosResult failed_on_host(const std::string& name, int host_error);
    std::string name_of(int handle) const;
    std::string host_name(const std::string& dos_name) const;
    std::string shared_name(const std::string& dos_name) const;
    int copy_from_shared(std::string& host);
    DosResult adopt(int fd, const std::string& name);
    void interrupted();

    std::map<int, int> handles_;        // DOS handle -> host descriptor
    std::map<int, std::string> names_;  // DOS handle -> the name it was opened by
    std::string last_failure_;
    std::map<DosOp, std::pair<int, int>> failures_;  // op -> (error, count)
    std::int64_t disk_free_ = -1;                    // -1: unlimited
    std::string shared_dir_;
    std::function<void()> stop_check_;
    int interrupted_reads_ = 0;
};
