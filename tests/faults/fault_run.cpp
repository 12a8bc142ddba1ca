/*
 * Lets tests run a program as an unprivileged user, follow its reading through /proc, and compare
 * a directory before and after a run. The functions share no state and work on the live file
 * system. Failures come back as an empty string or 0, though directory listing can throw.
 */
#include "tests/faults/fault_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace faults {
namespace {
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
constexpr uid_t nobody = 65534;
}  // namespace

bool modes_bind() { return geteuid() != 0; }

std::string run_unprivileged(const std::string& binary, const std::string& dir) {
    const std::string wrapper = dir + "/.as-nobody.sh";
    std::ofstream(wrapper) << "#!/bin/sh\nexec setpriv --reuid=" << nobody << " --regid=" << nobody
                           << " --clear-groups -- '" << binary << "' \"$@\"\n";
    chmod(wrapper.c_str(), 0755);
    chmod(dir.c_str(), 0777);
    // The wrapper already exists here, so it changes owner too. Entries inside subdirectories keep
    // theirs, and lchown changes a link itself, not its target.
    for (const auto& e : fs::directory_iterator(dir)) {
        if (lchown(e.path().c_str(), nobody, nobody) != 0) return {};
    }
    if (chown(dir.c_str(), nobody, nobody) != 0) return {};
    return wrapper;
}

std::uint64_t read_position(pid_t pid, const std::string& name) {
    const std::string proc = "/proc/" + std::to_string(pid);
    std::error_code ec;
    // With `ec`, a process already gone gives an empty loop, hence 0.
    for (const auto& e : fs::directory_iterator(proc + "/fd", ec)) {
        std::error_code link_ec;
        const std::string target = fs::read_symlink(e.path(), link_ec).string();
        // Matches a whole last component: "/tmp/mq-03.001" fits "mq-03.001", "/tmp/xmq-03.001"
        // does not. Checking the size first keeps the unsigned subtraction from wrapping.
        if (target.size() < name.size() + 1 ||
            target.compare(target.size() - name.size() - 1, std::string::npos, "/" + name) != 0)
            continue;
        std::ifstream info(proc + "/fdinfo/" + e.path().filename().string());
        for (std::string key; info >> key;) {
            if (key == "pos:") {
                std::uint64_t pos = 0;
                info >> pos;
                return pos;
            }
        }
    }
    return 0;
}

std::vector<std::pair<std::string, Bytes>> files_of(const std::string& dir) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename();
        // Dot files, such as the wrapper above, stay out of comparisons.
        if (!e.is_regular_file() || name[0] == '.') continue;
        const std::string s = slurp(e.path());
        files.emplace_back(name, Bytes(s.begin(), s.end()));
    }
    // Directory order is unspecified; sorting lets callers compare two listings index by index.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace faults
