// picc: compiles the magazine's screen pictures (.pic sources) into a C++
// source for the program, after checking each against the layout the menus,
// the competition and the end of the program rely on.
//
//   picc [--cpp OUT.cpp] [--ans DIR] PICTURE.pic...
//
// --cpp writes the generated source; --ans writes NAME.ans files to look at
// (written even when a layout rule fails, so work in progress can be seen).
// Every problem is printed as "file:line: message"; the exit code is 1 if any.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/picc/emit.h"
#include "tools/picc/layout_rules.h"
#include "tools/picc/pic_reader.h"

namespace {

bool write_file(const std::filesystem::path& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
    out.close();
    if (!out) std::cerr << path.string() << ": cannot be written\n";
    return static_cast<bool>(out);
}

int usage() {
    std::cerr << "usage: picc [--cpp OUT.cpp] [--ans DIR] PICTURE.pic...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string cpp_path;
    std::string ans_dir;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--cpp" && i + 1 < argc)
            cpp_path = argv[++i];
        else if (arg == "--ans" && i + 1 < argc)
            ans_dir = argv[++i];
        else if (!arg.empty() && arg[0] == '-')
            return usage();
        else
            sources.push_back(arg);
    }
    if (sources.empty()) return usage();

    bool sound = true;
    std::vector<Picture> pictures;
    for (const std::string& source : sources) {
        PictureRead read = read_picture_file(source);
        for (const std::string& error : read.errors) std::cerr << error << "\n";
        if (!read.errors.empty()) {
            sound = false;
            continue;
        }
        for (const Picture& earlier : pictures)
            if (earlier.name == read.picture.name) {
                std::cerr << source << ":1: picture '" << read.picture.name << "' is also defined in " << earlier.source
                          << "\n";
                sound = false;
            }
        for (const std::string& error : check_layout(read.picture)) {
            std::cerr << error << "\n";
            sound = false;
        }
        pictures.push_back(std::move(read.picture));
    }

    if (!ans_dir.empty()) {
        std::filesystem::create_directories(ans_dir);
        for (const Picture& picture : pictures)
            if (!write_file(std::filesystem::path(ans_dir) / (picture.name + ".ans"), generate_ans(picture)))
                sound = false;
    }
    if (!cpp_path.empty()) {
        // Never leave a stale source behind that the build could mistake for a good one.
        std::filesystem::remove(cpp_path);
        if (sound && !write_file(cpp_path, generate_cpp(pictures))) sound = false;
    }
    return sound ? 0 : 1;
}
