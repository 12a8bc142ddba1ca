/*
 * Builds DSMF data as byte vectors in two ways. The chunk builders lay out fields by hand at fixed
 * offsets within the chunk's data, and riff joins their results behind one file header.
 * square_song instead fills in a song description, which bytes_of passes to the tools' writer.
 * Either result can go to disk through write_file.
 */
#include "tests/music/test_modules.h"

#include <cstring>
#include <fstream>

namespace test_modules {
namespace {
// Low byte first: 8363 (0x20AB) is stored as AB 20. It overwrites in place, so b must already
// reach at + 2.
void put_u16(Bytes& b, std::size_t at, unsigned v) {
    b[at] = std::uint8_t(v);
    b[at + 1] = std::uint8_t(v >> 8);
}
void put_u32(Bytes& b, std::size_t at, std::uint32_t v) {
    put_u16(b, at, v & 0xFFFF);
    put_u16(b, at + 2, v >> 16);
}
}  // namespace

// The id must have at least four characters. The size counts the data without the 8 header bytes.
Bytes chunk(const char* id, const Bytes& data) {
    Bytes out(8);
    std::memcpy(out.data(), id, 4);
    put_u32(out, 4, std::uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'D', 'S', 'M', 'F'};
    for (const Bytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    put_u32(out, 4, std::uint32_t(out.size() - 8));
    return out;
}

// The order list runs from byte 64 to the end at 192, so at most 128 orders fit.
Bytes song_chunk(int channels, const Bytes& orders) {
    Bytes song(192, 0);
    put_u16(song, 36, unsigned(orders.size()));
    put_u16(song, 42, unsigned(channels));
    song[44] = 64;
    song[45] = 48;
    song[46] = 6;
    song[47] = 125;
    for (std::size_t i = 0; i < orders.size(); ++i) song[64 + i] = orders[i];
    return chunk("SONG", song);
}

Bytes instrument_chunk(std::uint32_t length, std::uint16_t flags, std::uint8_t fill) {
    Bytes inst(64, 0);
    put_u16(inst, 13, flags);
    inst[15] = 64;
    put_u32(inst, 16, length);
    put_u16(inst, 32, 8363);
    // Growing the vector gives fill to the new bytes alone; the 64 header bytes keep their values.
    inst.resize(64 + length, fill);
    return chunk("INST", inst);
}

Bytes pattern_chunk() {
    Bytes block(2 + 64, 0);  // 64 rows, each closed at once
    // The block's length includes its own two bytes: 66.
    put_u16(block, 0, unsigned(block.size()));
    return chunk("PATT", block);
}

dsmf::Song square_song(int patterns, int speed) {
    dsmf::Song song;
    song.name = "square test";
    song.channels = 4;
    song.speed = std::uint8_t(speed);
    song.panning = {0x40, 0x40, 0x40, 0x40};
    dsmf::Instrument square;
    square.name = "square";
    square.loops = true;
    for (int i = 0; i < 64; ++i) square.samples.push_back(std::int8_t(i < 32 ? 90 : -90));
    square.loop_start = 0;
    square.loop_end = 64;
    square.base_rate = 8363;
    square.storage = dsmf::SampleStorage::kDelta;
    song.instruments.push_back(square);
    for (int p = 0; p < patterns; ++p) {
        dsmf::Pattern pattern;
        for (int row = 0; row < dsmf::kRowsPerPattern; row += 4) {
            dsmf::Cell& cell = pattern.rows[row][0];
            // Notes stay within 37 to 60. Pattern 0 climbs from 37 to 52, and each further pattern
            // starts three higher until the remainder wraps.
            cell.note = std::uint8_t(37 + (row / 4 + p * 3) % 24);
            cell.instrument = 1;
            cell.volume = 48;
        }
        song.patterns.push_back(pattern);
        song.orders.push_back(std::uint8_t(p));
    }
    return song;
}

Bytes bytes_of(const dsmf::Song& song) { return dsmf::write_song(song); }

void write_file(const std::string& name, const Bytes& bytes) {
    // The temporary stream closes at the end of this statement, so the file can be read as soon as
    // the function returns.
    std::ofstream(name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

}  // namespace test_modules
