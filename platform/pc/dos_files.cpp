#include "pc/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {
int dos_error_from(int e) {
    switch (e) {
        case ENOENT:
            return dos_error::file_not_found;
        case ENOTDIR:
            return dos_error::path_not_found;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
            return dos_error::access_denied;
        case EMFILE:
        case ENFILE:
            return dos_error::too_many_open_files;
        case ENOSPC:
            return dos_error::write_fault;
        case EIO:
            return dos_error::read_fault;
        default:
            return dos_error::access_denied;
    }
}

bool read_only(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// A DOS file position has 32 bits: a longer host file shows its first
// 4 GiB - 1 bytes, and nothing is read or written beyond them.
constexpr off_t last_position = 0xFFFFFFFF;

// How many of `count` bytes fit between the descriptor's position and the
// last position.
std::uint32_t within_limit(int fd, std::uint32_t count) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0) return count;
    return at >= last_position ? 0 : std::uint32_t(std::min<off_t>(count, last_position - at));
}

// Why a file that is no regular one is refused.
constexpr const char* not_regular = "not a regular file";

// Opens `host` only when it is a regular file. The open itself never waits
// (O_NONBLOCK: a FIFO without a writer would), and what was opened is
// checked again, in case the name was swapped after the first look. On
// failure `host_error` is the host's error, or 0 for a file that is no
// regular one.
int open_regular(const std::string& host, int flags, int& host_error) {
    int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        host_error = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        host_error = 0;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}
}  // namespace

DosResult DosFiles::failed(const std::string& name, int error, const std::string& why) {
    last_failure_ = name + ": " + why;
    return {error, 0};
}

DosResult DosFiles::failed_on_host(const std::string& name, int host_error) {
    // A link refused for writing: the host calls it a loop of links.
    if (host_error == ELOOP) return failed(name, dos_error::access_denied, "a symbolic link, not written through");
    if (host_error == 0) return failed(name, dos_error::access_denied, not_regular);
    return failed(name, dos_error_from(host_error), std::strerror(host_error));
}

bool DosFiles::take_failure(DosOp op, const std::string& name, DosResult& result) {
    int error = 0;
    if (!take_failure(op, error)) return false;
    result = failed(name, error, "DOS error " + std::to_string(error) + " (made to fail)");
    return true;
}

std::string DosFiles::name_of(int handle) const {
    auto it = names_.find(handle);
    return it == names_.end() ? "handle " + std::to_string(handle) : it->second;
}

DosFiles::~DosFiles() {
    for (auto& [h, fd] : handles_) ::close(fd);
}

void DosFiles::fail_next(DosOp op, int error, int count) { failures_[op] = {error, count}; }

DosResult DosFiles::adopt(int fd, const std::string& name) {
    int handle = 5;  // 0-4 are the standard devices
    while (handles_.count(handle)) ++handle;
    handles_[handle] = fd;
    names_[handle] = name;
    return {0, std::uint32_t(handle)};
}

void DosFiles::interrupted() {
    if (stop_check_) stop_check_();
}

bool DosFiles::take_failure(DosOp op, int& error) {
    auto it = failures_.find(op);
    if (it == failures_.end() || it->second.second <= 0) return false;
    error = it->second.first;
    if (--it->second.second == 0) failures_.erase(it);
    return true;
}

// DOS names carry no directory and no case: find the entry of the current
// directory that matches, or keep the name as given for a new file.
namespace {
// The entry of `dir` that matches `dos_name` without regard to case, or none.
std::string find_in(const std::string& dir, const std::string& dos_name) {
    struct stat st {};
    if (::stat((dir + "/" + dos_name).c_str(), &st) == 0) return dos_name;
    std::string found;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            if (strcasecmp(e->d_name, dos_name.c_str()) == 0) {
                found = e->d_name;
                break;
            }
        }
        ::closedir(d);
    }
    return found;
}
}  // namespace

std::string DosFiles::host_name(const std::string& dos_name) const {
    if (dos_name.find('/') != std::string::npos) return dos_name;
    std::string found = find_in(".", dos_name);
    return found.empty() ? dos_name : found;
}

// The shared folder's copy of a name the current folder lacks, or none.
std::string DosFiles::shared_name(const std::string& dos_name) const {
    if (shared_dir_.empty() || dos_name.find('/') != std::string::npos || !find_in(".", dos_name).empty()) return {};
    std::string found = find_in(shared_dir_, dos_name);
    return found.empty() ? std::string() : shared_dir_ + "/" + found;
}

// Copies the shared file `host` into the current folder under its own name
// and points `host` at the copy; 0 or the host's error.
int DosFiles::copy_from_shared(std::string& host) {
    const std::string name = host.substr(host.find_last_of('/') + 1);
    int in = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    int out = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        int e = errno;
        ::close(in);
        return e;
    }
    char buf[65536];
    ssize_t n = 0;
    bool ok = true;
    while (ok && (n = ::read(in, buf, sizeof buf)) != 0) {
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        for (ssize_t done = 0; ok && done < n;) {
            ssize_t w = ::write(out, buf + done, std::size_t(n - done));
            if (w < 0 && errno != EINTR) ok = false;
            if (w > 0) done += w;
        }
    }
    int e = errno;
    ::close(in);
    if (::close(out) != 0 && ok) {
        ok = false;
        e = errno;
    }
    if (!ok) {
        ::unlink(name.c_str());
        return e;
    }
    host = name;
    return 0;
}

DosResult DosFiles::open(const std::string& name, DosOpenMode mode) {
    DosResult injected;
    if (take_failure(DosOp::open, name, injected)) return injected;
    if (name.empty() || name.find('/') != std::string::npos)
        return failed(name, dos_error::path_not_found, "not a name in this folder");
    std::string host = host_name(name);
    const std::string shared = shared_name(name);
    if (!shared.empty()) host = shared;
    struct stat st {};
    if (::stat(host.c_str(), &st) != 0) return failed_on_host(name, errno);
    if (!S_ISREG(st.st_mode)) return failed(name, dos_error::access_denied, not_regular);
    if (!shared.empty() && mode != DosOpenMode::read) {
        if (int e = copy_from_shared(host)) return failed_on_host(name, e);
        if (::stat(host.c_str(), &st) != 0) return failed_on_host(name, errno);
    }
    // Read-only to DOS, even for root: the host's words for it.
    if (mode != DosOpenMode::read && read_only(st))
        return failed(name, dos_error::access_denied, std::strerror(EACCES));
    // A file is written only where it stands: a link in its place (to a
    // file of someone else's, perhaps) is refused, not followed.
    int flags = mode == DosOpenMode::read    ? O_RDONLY
                : mode == DosOpenMode::write ? O_WRONLY | O_NOFOLLOW
                                             : O_RDWR | O_NOFOLLOW;
    int host_error = 0;
    int fd = open_regular(host, flags, host_error);
    if (fd < 0) return failed_on_host(name, host_error);
    return adopt(fd, name);
}

DosResult DosFiles::create(const std::string& name) {
    DosResult injected;
    if (take_failure(DosOp::create, name, injected)) return injected;
    if (name.empty() || name.find('/') != std::string::npos)
        return failed(name, dos_error::path_not_found, "not a name in this folder");
    std::string host = host_name(name);
    struct stat st {};
    if (::stat(host.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return failed(name, dos_error::access_denied, not_regular);
        if (read_only(st)) return failed(name, dos_error::access_denied, std::strerror(EACCES));
    }
    // Truncated only once it is known to be a regular file.
    int host_error = 0;
    int fd = open_regular(host, O_RDWR | O_CREAT | O_NOFOLLOW, host_error);
    if (fd < 0) return failed_on_host(name, host_error);
    if (::ftruncate(fd, 0) != 0) {
        const int e = errno;
        ::close(fd);
        return failed_on_host(name, e);
    }
    return adopt(fd, name);
}

DosResult DosFiles::create_new(const std::string& name) {
    DosResult injected;
    if (take_failure(DosOp::create, name, injected)) return injected;
    if (name.empty() || name.find('/') != std::string::npos)
        return failed(name, dos_error::path_not_found, "not a name in this folder");
    // O_EXCL with O_CREAT follows no link: a name already taken, whatever
    // it is, is refused.
    int fd = ::open(host_name(name).c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno == EEXIST) return failed(name, dos_error::file_exists, std::strerror(EEXIST));
    if (fd < 0) return failed_on_host(name, errno);
    return adopt(fd, name);
}

DosResult DosFiles::read(int handle, void* buffer, std::uint32_t count) {
    DosResult injected;
    if (take_failure(DosOp::read, name_of(handle), injected)) return injected;
    auto it = handles_.find(handle);
    if (it == handles_.end()) return failed(name_of(handle), dos_error::invalid_handle, "not an open file");
    count = within_limit(it->second, count);
    std::uint32_t total = 0;
    while (total < count) {
        ssize_t n;
        if (interrupted_reads_ > 0) {
            --interrupted_reads_;
            n = -1;
            errno = EINTR;
        } else {
            n = ::read(it->second, static_cast<char*>(buffer) + total, count - total);
        }
        if (n < 0) {
            if (errno == EINTR) {
                interrupted();
                continue;
            }
            DosResult r = failed_on_host(name_of(handle), errno);
            r.value = total;
            return r;
        }
        if (n == 0) break;
        total += std::uint32_t(n);
    }
    return {0, total};
}

DosResult DosFiles::write(int handle, const void* buffer, std::uint32_t count) {
    DosResult injected;
    if (take_failure(DosOp::write, name_of(handle), injected)) return injected;
    auto it = handles_.find(handle);
    if (it == handles_.end()) return failed(name_of(handle), dos_error::invalid_handle, "not an open file");
    // A full disk is no error to DOS: the write just comes up short, as it
    // does at the last position.
    if (disk_free_ >= 0 && count > disk_free_) count = std::uint32_t(disk_free_);
    count = within_limit(it->second, count);
    std::uint32_t total = 0;
    while (total < count) {
        ssize_t n = ::write(it->second, static_cast<const char*>(buffer) + total, count - total);
        if (n < 0) {
            if (errno == EINTR) {
                interrupted();
                continue;
            }
            if (errno == ENOSPC) break;
            DosResult r = failed_on_host(name_of(handle), errno);
            r.value = total;
            return r;
        }
        total += std::uint32_t(n);
    }
    if (disk_free_ >= 0) disk_free_ -= total;
    return {0, total};
}

DosResult DosFiles::seek(int handle, std::int32_t offset, DosSeek origin) {
    DosResult injected;
    if (take_failure(DosOp::seek, name_of(handle), injected)) return injected;
    auto it = handles_.find(handle);
    if (it == handles_.end()) return failed(name_of(handle), dos_error::invalid_handle, "not an open file");
    const int fd = it->second;
    off_t base = 0;
    if (origin == DosSeek::current) {
        base = ::lseek(fd, 0, SEEK_CUR);
    } else if (origin == DosSeek::end) {
        struct stat st {};
        base = ::fstat(fd, &st) == 0 ? std::min<off_t>(st.st_size, last_position) : -1;
    }
    const off_t target = base + offset;
    if (base < 0 || target < 0 || target > last_position || ::lseek(fd, target, SEEK_SET) < 0)
        return failed(name_of(handle), dos_error::seek_error, "no such position in the file");
    return {0, std::uint32_t(target)};
}

DosResult DosFiles::close(int handle) {
    const std::string name = name_of(handle);
    DosResult injected;
    const bool injected_failure = take_failure(DosOp::close, name, injected);
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return injected_failure ? injected : failed(name, dos_error::invalid_handle, "not an open file");
    // The handle is gone whatever happens, as after a failed flush.
    const int rc = ::close(it->second);
    const int e = errno;
    handles_.erase(it);
    names_.erase(handle);
    if (injected_failure) return injected;
    if (rc != 0) return failed_on_host(name, e);
    return {0, 0};
}

DosResult DosFiles::commit(int handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return failed(name_of(handle), dos_error::invalid_handle, "not an open file");
    if (::fsync(it->second) != 0) return failed_on_host(name_of(handle), errno);
    return {0, 0};
}

bool DosFiles::rename(const std::string& from, const std::string& to) {
    if (::rename(host_name(from).c_str(), host_name(to).c_str()) != 0) return false;
    // Some file systems cannot flush a directory; the rename stands anyway.
    int dir = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool DosFiles::remove(const std::string& name) { return ::unlink(host_name(name).c_str()) == 0; }
