/*
 * Creates a fresh directory under /tmp, makes it the process's current directory, and on
 * destruction goes back and deletes it. The current directory is shared by the whole process, so
 * nested instances must end in reverse order.
 */
#pragma once
// A scratch directory that a test works in (DOS names resolve in the current
// directory), removed afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ScratchDir {
public:
    ScratchDir() {
        char templ[] = "/tmp/mq-test-XXXXXX";
        // mkdtemp writes the final name into its argument, hence the writable array.
        path_ = mkdtemp(templ);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::error_code ec;
        // A directory without write permission could not be emptied; the error codes keep the
        // destructor from throwing.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

    static void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static std::vector<std::uint8_t> read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    std::string path_;
    std::filesystem::path old_;
};
