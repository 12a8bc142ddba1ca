// mod2dsm: converts a 4-channel ProTracker module ("M.K.") to a RIFF "DSMF"
// music module.
//   mod2dsm INPUT.mod OUTPUT
#include <fstream>
#include <iostream>
#include <iterator>

#include "tools/dsmf/dsmf_song.h"
#include "tools/mod2dsm/mod_file.h"
#include "tools/mod2dsm/mod_to_dsmf.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mod2dsm INPUT.mod OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot open\n";
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<uint8_t> out;
    try {
        std::vector<std::string> warnings;
        // Warnings go to stderr but leave the exit status at 0; only an exception makes the
        // conversion fail, with status 1.
        dsmf::Song song = mod2dsm::convert(mod2dsm::parse_mod(bytes), warnings);
        for (const auto& warning : warnings) std::cerr << argv[1] << ": warning: " << warning << "\n";
        out = dsmf::write_song(song);
    } catch (const std::exception& error) {
        std::cerr << argv[1] << ": " << error.what() << "\n";
        return 1;
    }
    // Opened only after the whole song has been built in memory, so a module that cannot be
    // converted leaves an existing output file untouched.
    std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Flushing brings out errors of buffered writes. A failed open is caught here as well, since
    // the stream then stays in its failed state.
    if (!file.flush()) {
        std::cerr << argv[2] << ": cannot write\n";
        return 1;
    }
    return 0;
}
