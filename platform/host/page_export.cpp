#include "host/page_export.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "console/console.h"
#include "pc/machine.h"
#include "video/page_formats.h"
#include "video/png_writer.h"
#include "video/scanout.h"

namespace {
// What an export writes: a page's four files and the index.
constexpr const char* exported_kinds[] = {".png", ".ans", ".txt", ".html"};

std::string final_path(const PageExport& ex, const std::string& name) { return ex.dir + "/" + name; }
// Hidden and named after the process, so it never meets a final name.
std::string temporary_path(const PageExport& ex, const std::string& name) {
    return ex.dir + "/." + name + ".tmp" + std::to_string(getpid());
}

[[noreturn]] void fail(const std::string& path, int error) {
    throw ExportFailed{"cannot write " + path + ": " + std::strerror(error)};
}

// The temporary's bytes reach the disk before its final name does, so that
// after a power cut the name holds the earlier file or the whole new one.
void put_in_place(const PageExport& ex, const std::string& name) {
    const std::string tmp = temporary_path(ex, name);
    const int fd = ::open(tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    const int sync_error = errno;
    if (fd >= 0) ::close(fd);
    if (!synced || std::rename(tmp.c_str(), final_path(ex, name).c_str()) != 0) {
        const int error = synced ? errno : sync_error;
        std::remove(tmp.c_str());
        fail(final_path(ex, name), error);
    }
}

// The folder's names reach the disk too. Some file systems cannot flush a
// folder; the renames stand anyway.
void sync_folder(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary that an earlier export left when it was killed before its
// rename: `.NAME.tmpPID`, NAME a file an export writes, PID a process that
// is gone. Another export's, still running, is left alone.
bool stale_temporary(const std::string& entry) {
    const std::size_t tmp = entry.rfind(".tmp");
    if (entry.size() < 2 || entry[0] != '.' || tmp == std::string::npos || tmp + 4 == entry.size()) return false;
    if (entry.find_first_not_of("0123456789", tmp + 4) != std::string::npos) return false;
    const std::string name = entry.substr(1, tmp - 1);
    const bool ours = std::any_of(std::begin(exported_kinds), std::end(exported_kinds), [&](const char* kind) {
        const std::size_t n = std::strlen(kind);
        return name.size() > n && name.compare(name.size() - n, n, kind) == 0;
    });
    if (!ours || entry.size() - tmp - 4 > 9) return false;  // more digits than a process number has
    const long pid = std::stol(entry.substr(tmp + 4));
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

void sweep_stale_temporaries(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string entry = e.path().filename().string();
        if (stale_temporary(entry)) ::unlink(e.path().c_str());
    }
}

// A new file under the temporary name: whatever stood there (a stale file or
// a planted link) is removed first, and the file is created exclusively
// without following links, so nothing outside the folder is ever written.
int create_temporary(const PageExport& ex, const std::string& name) {
    const std::string tmp = temporary_path(ex, name);
    if (::unlink(tmp.c_str()) != 0 && errno != ENOENT) fail(final_path(ex, name), errno);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) fail(final_path(ex, name), errno);
    return fd;
}

void write_file(const PageExport& ex, const std::string& name, const std::string& data) {
    const std::string tmp = temporary_path(ex, name);
    const int fd = create_temporary(ex, name);
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            ::close(fd);
            std::remove(tmp.c_str());
            fail(final_path(ex, name), error);
        }
        done += std::size_t(n);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        std::remove(tmp.c_str());
        fail(final_path(ex, name), error);
    }
    put_in_place(ex, name);
}

void write_picture(const PageExport& ex, const std::string& name, const std::vector<std::uint32_t>& pixels,
                   int height) {
    const int fd = create_temporary(ex, name);
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    errno = 0;
    if (!f || !write_png(f, pixels.data(), scan_width, height)) {
        const int error = errno ? errno : EIO;
        std::remove(temporary_path(ex, name).c_str());
        fail(final_path(ex, name), error);
    }
    put_in_place(ex, name);
}

std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}
}  // namespace

bool begin_export(const PageExport& ex, std::string& why) {
    std::error_code ec;
    std::filesystem::create_directories(ex.dir, ec);
    if (ec || !std::filesystem::is_directory(ex.dir)) {
        why = "cannot write into " + ex.dir + ": " + (ec ? ec.message() : "not a directory");
        return false;
    }
    sweep_stale_temporaries(ex.dir);
    return true;
}

void export_page(PageExport& ex, Console& con, const std::string& stem, const std::string& title, int rows) {
    const Machine& m = con.machine;
    std::vector<std::uint32_t> pixels(std::size_t(scan_width) * std::size_t(rows) * 16);
    scan_out_page(m, rows, pixels.data());
    write_picture(ex, stem + ".png", pixels, rows * 16);
    const PageCells cells = page_cells(m, rows);
    write_file(ex, stem + ".ans", page_ansi_text(cells));
    write_file(ex, stem + ".txt", page_plain_text(cells));
    write_file(ex, stem + ".html", page_html(cells, title));
    ex.pages.push_back({stem, title, rows});
}

int export_index(PageExport& ex, const std::string& heading) {
    std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escaped(heading) +
                       "</title>\n<style>body{background:#111;color:#ccc;font-family:sans-serif}"
                       "figure{display:inline-block;margin:8px;vertical-align:top}"
                       "img{width:360px;height:200px;object-fit:cover;object-position:top;image-rendering:pixelated}"
                       "a{color:#8cf}</style>\n</head><body>\n<h1>" +
                       escaped(heading) + "</h1>\n";
    for (const PageExport::Page& p : ex.pages) {
        const std::string stem = escaped(p.stem);
        html += "<figure><a href=\"" + stem + ".html\"><img src=\"" + stem + ".png\" alt=\"" + escaped(p.title) +
                "\"></a><figcaption>" + escaped(p.title) + " (" + std::to_string(p.rows) + " rows): <a href=\"" + stem +
                ".png\">png</a> <a href=\"" + stem + ".ans\">ans</a> <a href=\"" + stem + ".txt\">txt</a> <a href=\"" +
                stem + ".html\">html</a></figcaption></figure>\n";
    }
    html += "</body></html>\n";
    write_file(ex, "index.html", html);
    sync_folder(ex.dir);
    return int(ex.pages.size());
}
