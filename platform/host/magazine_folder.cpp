#include "host/magazine_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

#ifndef MOONQUILL_DATA_FROM_BIN
#define MOONQUILL_DATA_FROM_BIN "../share"
#endif

namespace {
std::string data_home() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/') return data;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::string(home) + "/.local/share";
    return {};
}

// Enters the user's own folder one step at a time from the data home,
// making what is missing. Each step must be a folder of this user's: a link
// there (to a folder of someone else's) or a folder another user made is
// refused, so nothing the programs write lands outside the user's own.
bool enter_user_folder(const MagazineFolder& f, std::string& why) {
    make_private_folders(f.data_home);
    int dir = ::open(f.data_home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        why = "cannot enter " + f.data_home + ": " + std::strerror(errno);
        return false;
    }
    std::string path = f.data_home;
    for (const std::string& step : f.user_steps) {
        path += "/" + step;
        const bool made = ::mkdirat(dir, step.c_str(), 0700) == 0 || errno == EEXIST;
        const int make_error = errno;
        const int next = ::openat(dir, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int open_error = errno;
        ::close(dir);
        dir = next;
        struct stat st {};
        if (dir < 0 && (open_error == ELOOP || open_error == ENOTDIR))
            why = "it is a symbolic link or not a folder";
        else if (dir < 0)
            why = std::strerror(made ? open_error : make_error);
        else if (::fstat(dir, &st) != 0 || st.st_uid != ::geteuid())
            why = "it belongs to another user";
        if (!why.empty()) {
            if (dir >= 0) ::close(dir);
            why = "will not use the magazine folder " + path + ": " + why;
            return false;
        }
    }
    const bool entered = ::fchdir(dir) == 0;
    ::close(dir);
    if (!entered) why = "cannot enter " + path;
    return entered;
}

// The user's own folder under the data home, in front of the installed
// files in `share`.
void use_user_folder(MagazineFolder& f, const MagazineIdentity& magazine, const std::string& share) {
    f.data_home = data_home();
    if (f.data_home.empty()) {
        f.error = "neither XDG_DATA_HOME nor HOME says where your magazine folder goes; give one with --dir DIR";
        return;
    }
    f.user_steps = {magazine.folder, magazine.edition};
    f.path = f.data_home + "/" + magazine.folder + "/" + magazine.edition;
    f.shared = share;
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
    const fs::path share = (exe.parent_path() / MOONQUILL_DATA_FROM_BIN / magazine.folder).lexically_normal();
    return holds_magazine(magazine, share.string()) ? share.string() : std::string();
}

bool make_private_folders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        if (::mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return false;
    return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

MagazineFolder choose_magazine_folder(const MagazineIdentity& magazine, const std::string& dir_option) {
    std::error_code ec;
    MagazineFolder f;
    const std::string share = installed_share_dir(magazine);
    if (!dir_option.empty()) {
        if (!fs::is_directory(dir_option, ec)) {
            f.error = "--dir " + dir_option + ": no such folder";
            return f;
        }
        f.path = fs::absolute(dir_option, ec).lexically_normal().string();
        if (share.empty()) return f;
        // The installed folder itself is never run in, whoever runs it.
        if (fs::equivalent(f.path, share, ec)) {
            use_user_folder(f, magazine, share);
            return f;
        }
        // A folder of one's own without the magazine's files (where HOME is
        // not set, say) keeps what the programs write, the installed files
        // behind it.
        if (!holds_magazine(magazine, f.path)) f.shared = share;
        return f;
    }
    f.path = fs::current_path(ec).string();
    if (ec || share.empty()) return f;
    if (holds_magazine(magazine, f.path) && !fs::equivalent(f.path, share, ec)) return f;
    use_user_folder(f, magazine, share);
    return f;
}

bool enter_magazine_folder(const MagazineFolder& folder, std::string& why) {
    if (!folder.data_home.empty()) return enter_user_folder(folder, why);
    if (::chdir(folder.path.c_str()) == 0) return true;
    why = "cannot enter " + folder.path;
    return false;
}
