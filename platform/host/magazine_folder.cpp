#include "host/magazine_folder.h"

#include <dirent.h>
#include <strings.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
std::string user_folder(const MagazineIdentity& magazine) {
    const std::string own = std::string("/") + magazine.folder + "/" + magazine.edition;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return data + own;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share" + own;
    return {};
}
}  // namespace

bool holds_magazine(const MagazineIdentity& magazine, const std::string& dir) {
    bool found = false;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (strcasecmp(e->d_name, magazine.probe_file) == 0) found = true;
        ::closedir(d);
    }
    return found;
}

std::string installed_share_dir(const MagazineIdentity& magazine) {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    const fs::path share = exe.parent_path().parent_path() / "share" / magazine.folder;
    return holds_magazine(magazine, share.string()) ? share.string() : std::string();
}

MagazineFolder choose_magazine_folder(const MagazineIdentity& magazine, const std::string& dir_option) {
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
    if (ec || holds_magazine(magazine, f.path)) return f;
    const std::string share = installed_share_dir(magazine);
    if (share.empty()) return f;
    const std::string mine = user_folder(magazine);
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
