/*
 * Tries folders in a fixed order and answers the first that exists and can be written to. Paths
 * come from the environment and from the text of user-dirs.dirs, which xdg_pictures_dir parses
 * without touching the disk. A source that yields nothing gives an empty string, which takes_files
 * refuses, so the search moves on.
 */
#include "host/pictures_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {
bool takes_files(const std::string& dir) {
    struct stat st {};
    return !dir.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Compares device and inode, so a symbolic link or another spelling of the same path still
// matches.
bool same_folder(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return !a.empty() && !b.empty() && ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v == '/' ? v : "";
}
}  // namespace

std::string xdg_pictures_dir(const std::string& user_dirs, const std::string& home) {
    std::istringstream lines(user_dirs);
    const std::string key = "XDG_PICTURES_DIR=\"";
    for (std::string line; std::getline(lines, line);) {
        // A line holding only the key ends in its own opening quote; the length test drops it
        // before the subtraction below could wrap.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        // With home /home/u, $HOME/Bilder becomes /home/u/Bilder.
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        return value.empty() || value.front() != '/' ? std::string() : value;
    }
    return {};
}

std::string pictures_folder(const std::string& started_in, const std::string& installed) {
    if (takes_files(started_in) && !same_folder(started_in, installed)) return started_in;
    const std::string home = env("HOME");
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) config = home + "/.config";
    std::ifstream in(config + "/user-dirs.dirs");
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& dir : {xdg_pictures_dir(text.str(), home), home.empty() ? "" : home + "/Pictures", home})
        if (takes_files(dir)) return dir;
    return {};
}
