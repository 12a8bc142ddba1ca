#include "host/magazine_folder.h"

#include <dirent.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
// The article library: every run of the magazine reads it.
constexpr const char* article_library = "mq-03.004";

std::string user_folder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return std::string(data) + "/moonquill/issue3";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share/moonquill/issue3";
    return {};
}
}  // namespace

bool holds_magazine(const std::string& dir) {
    bool found = false;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (strcasecmp(e->d_name, article_library) == 0) found = true;
        ::closedir(d);
    }
    return found;
}

std::string installed_share_dir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path share = exe.parent_path().parent_path() / "share" / "moonquill";
    return holds_magazine(share.string()) ? share.string() : std::string();
}

MagazineFolder choose_magazine_folder(const std::string& dir_option) {
    std::error_code ec;
    MagazineFolder f;
    if (!dir_option.empty()) {
        if (!fs::is_directory(dir_option, ec)) {
            f.error = "--dir " + dir_option + ": no such folder";
            return f;
        }
        f.path = fs::absolute(dir_option, ec).lexically_normal().string();
        return f;
    }
    f.path = fs::current_path(ec).string();
    if (ec || holds_magazine(f.path)) return f;
    const std::string share = installed_share_dir();
    if (share.empty()) return f;
    const std::string mine = user_folder();
    if (mine.empty()) {
        f.error = "neither XDG_DATA_HOME nor HOME says where your magazine folder goes; give one with --dir DIR";
        return f;
    }
    fs::create_directories(mine, ec);
    if (ec) {
        f.error = "cannot create the magazine folder " + mine + ": " + ec.message();
        return f;
    }
    f.path = mine;
    f.shared = share;
    return f;
}
