// tunec: compiles a tune source into a RIFF "DSMF" music module.
//   tunec SOURCE.tune OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/dsmf/dsmf_song.h"
#include "tools/tunec/tune_compiler.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: tunec SOURCE.tune OUTPUT\n";
        return 2;
    }
    const std::string source_path = argv[1], output_path = argv[2];
    std::ifstream in(source_path, std::ios::binary);
    if (!in) {
        std::cerr << source_path << ": cannot open\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();

    std::vector<uint8_t> bytes;
    dsmf::Song song;
    try {
        song = tunec::compile_tune(text.str());
        bytes = dsmf::write_song(song);
        dsmf::read_song(bytes);  // what we wrote must read back cleanly
    } catch (const tunec::TuneError& error) {
        std::cerr << source_path << ":" << (error.line ? std::to_string(error.line) + ":" : "") << " " << error.what()
                  << "\n";
        return 1;
    } catch (const std::exception& error) {
        std::cerr << source_path << ": " << error.what() << "\n";
        return 1;
    }

    std::ofstream out(output_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        std::cerr << output_path << ": cannot write\n";
        std::remove(output_path.c_str());
        return 1;
    }
    // Rough length for the editor, assuming no speed or tempo changes: a
    // tick lasts 2.5 / tempo seconds.
    double seconds = song.orders.size() * 64.0 * song.speed * 2.5 / song.tempo;
    std::cout << source_path << ": " << song.channels << " channels, " << song.instruments.size() << " instruments, "
              << song.patterns.size() << " patterns, " << song.orders.size() << " orders, about "
              << static_cast<int>(seconds) << " s, " << bytes.size() << " bytes\n";
    return 0;
}
