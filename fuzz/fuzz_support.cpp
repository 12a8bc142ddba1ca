/*
 * Gives the fuzz targets one lasting machine, working in a temporary directory that is removed at
 * exit. The world is built once, on first use, and later calls share its state. A target writes
 * its input into that directory, and a broken check ends in an abort.
 */
#include "fuzz/fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {
// Global because the atexit hook that removes it is given nothing else.
std::string scratch;

void remove_scratch() {
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
}

std::string make_scratch_dir() {
    const char* base = std::getenv("TMPDIR");
    std::string root = base && *base ? base : (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp");
    std::string templ = root + "/mq-fuzz-XXXXXX";
    // mkdtemp replaces the six X's in place, so templ then holds the real path.
    if (!mkdtemp(templ.data())) fuzz_fail("cannot make a scratch directory");
    return templ;
}
}  // namespace

FuzzWorld& fuzz_world() {
    static FuzzWorld* world = [] {
        scratch = make_scratch_dir();
        if (chdir(scratch.c_str()) != 0) fuzz_fail("cannot enter the scratch directory");
        std::atexit(remove_scratch);
        auto* w = new FuzzWorld;
        console_init(w->con);
        return w;
    }();
    return *world;
}

void write_input_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fuzz_fail("cannot write the input file");
    std::size_t done = 0;
    // write may take fewer bytes than asked, so the rest goes out from where it stopped.
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) fuzz_fail("cannot write the input file");
        done += std::size_t(n);
    }
    ::close(fd);
}

void close_leftover_files() {
    DosFiles& files = fuzz_machine().files;
    // DOS handles 0 to 4 are the standard devices, hence the start at 5.
    for (int handle = 5; files.open_count() > 0 && handle < 5 + 64; ++handle) files.close(handle);
}

void fuzz_fail(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::fflush(stderr);
    std::abort();
}
