// Files are DOS files, opened through the console's services.
#include <cstdio>

bool settings_exist() {
    std::FILE* f = std::fopen("mq-03.cfg", "rb");
    return f != nullptr;
}
