// Writes small music modules as seeds for the module loader's fuzz target:
// the shipped tunes are large, and a fuzzer learns faster from modules of a
// few hundred bytes that still hold every part (looping and one-shot
// samples, delta storage, empty instruments, effects, skipped orders).
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/dsmf/dsmf_song.h"

namespace {
dsmf::Instrument instrument(int length, bool loops, dsmf::SampleStorage storage) {
    dsmf::Instrument i;
    i.file_name = "SEED.SMP";
    i.name = "seed";
    i.loops = loops;
    i.loop_start = loops ? std::uint32_t(length / 4) : 0;
    i.loop_end = loops ? std::uint32_t(length) : 0;
    i.storage = storage;
    for (int n = 0; n < length; ++n) i.samples.push_back(std::int8_t((n * 37) % 256 - 128));
    return i;
}

dsmf::Song song(int channels, int effects) {
    dsmf::Song s;
    s.name = "seed";
    s.channels = channels;
    s.instruments = {instrument(64, true, dsmf::SampleStorage::kSigned),
                     instrument(48, false, dsmf::SampleStorage::kDelta),
                     instrument(0, false, dsmf::SampleStorage::kSigned)};
    s.patterns.resize(2);
    for (int p = 0; p < 2; ++p)
        for (int row = 0; row < dsmf::kRowsPerPattern; row += 4)
            for (int c = 0; c < channels; ++c) {
                dsmf::Cell& cell = s.patterns[std::size_t(p)].rows[std::size_t(row)][std::size_t(c)];
                cell.note = std::uint8_t(37 + (row + c) % 24);
                cell.instrument = std::uint8_t(1 + (row / 4 + c) % 3);
                cell.volume = (row * 3) % 65;
                cell.has_effect = effects > 0;
                cell.effect = effects > 0 ? std::uint8_t((row / 4 + p) % effects) : 0;
                cell.param = std::uint8_t(row * 5);
            }
    s.orders = {0, 1, 0};
    return s;
}

void write(const std::string& path, const dsmf::Song& s) {
    auto bytes = dsmf::write_song(s);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    write(dir + "/seed-4ch", song(4, 0));
    write(dir + "/seed-1ch-effects", song(1, 16));
    write(dir + "/seed-16ch-effects", song(16, 16));
    return 0;
}
