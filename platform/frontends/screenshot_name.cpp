#include "frontends/screenshot_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::string reserve_screenshot_name(const std::string& stem, const std::string& suffix) {
    for (int n = 1; n <= 9999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "-%04d", n);
        std::string name = stem + number + suffix;
        // Creating the file exclusively reserves the name even against a
        // second copy of the program taking a screenshot at the same time.
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        if (errno != EEXIST) return {};
    }
    return {};
}
