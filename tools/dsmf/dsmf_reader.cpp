// Reading a RIFF "DSMF" module back into a Song, strictly: the tools use it
// to check that what they wrote has exactly the layout the players expect.
#include <cstring>
#include <stdexcept>

#include "tools/dsmf/dsmf_song.h"

namespace dsmf {
namespace {

[[noreturn]] void fail(const std::string& what) { throw std::runtime_error(what); }

unsigned get_u16(const uint8_t* p) { return p[0] | (p[1] << 8); }
// Each byte is widened before its shift, because a top byte of 0x80 or more would not fit a signed
// int when shifted by 24.
uint32_t get_u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Stops at the first NUL or at the end of the field, so a field filled without a terminator is
// still read within its bounds.
std::string get_text(const uint8_t* p, size_t field) {
    std::string text;
    for (size_t i = 0; i < field && p[i] != 0; ++i) text.push_back(static_cast<char>(p[i]));
    return text;
}

// The exact size check comes first because the reads below use fixed offsets. With at most 128
// orders starting at byte 64, the order list ends at byte 192 at the latest.
void read_song_header(const uint8_t* data, uint32_t size, Song& song) {
    if (size != 192) fail("SONG chunk is " + std::to_string(size) + " bytes, not 192");
    song.name = get_text(data, 28);
    unsigned order_count = get_u16(data + 36);
    song.channels = static_cast<int>(get_u16(data + 42));
    if (order_count == 0 || order_count > kMaxOrders) fail("order count out of range");
    if (song.channels < 1 || song.channels > kMaxChannels) fail("channel count out of range");
    song.global_volume = data[44];
    song.amplification = data[45];
    song.speed = data[46];
    song.tempo = data[47];
    for (int channel = 0; channel < kMaxChannels; ++channel) song.panning[channel] = data[48 + channel];
    song.orders.assign(data + 64, data + 64 + order_count);
}

Instrument read_instrument(const uint8_t* data, uint32_t size) {
    if (size < 64) fail("INST chunk shorter than its header");
    Instrument inst;
    inst.file_name = get_text(data, 13);
    unsigned flags = get_u16(data + 13);
    inst.volume = data[15];
    uint32_t length = get_u32(data + 16);
    // This limit also keeps 64 + length from wrapping around in 32 bits in the next check.
    if (length > kMaxSampleLength) fail("sample longer than 65535 bytes");
    if (size != 64 + length) fail("INST chunk size does not match its sample length");
    inst.loops = (flags & kFlagLoop) != 0;
    inst.loop_start = get_u32(data + 20);
    inst.loop_end = get_u32(data + 24);
    inst.base_rate = static_cast<uint16_t>(get_u16(data + 32));
    inst.name = get_text(data + 36, 28);
    inst.storage = (flags & kFlagDelta) ? SampleStorage::kDelta : SampleStorage::kSigned;
    inst.samples.resize(length);
    uint8_t accumulator = 0;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t value = data[64 + i];
        // Deltas add up modulo 256: stored bytes 10 and 250 decode to 10 and 4. The sum must come
        // before the sign flip, which turns an unsigned 0x80 into a signed 0.
        if (flags & kFlagDelta) value = accumulator = static_cast<uint8_t>(accumulator + value);
        if (!(flags & kFlagSigned)) value ^= 0x80;
        inst.samples[i] = static_cast<int8_t>(value);
    }
    return inst;
}

}  // namespace

// Each cell starts with a flag byte: the low four bits are the channel and the high four say which
// parts follow, in the order tested here. 0xA3 means channel 3 with a note and a volume.
Pattern unpack_pattern(const uint8_t* data, size_t size) {
    Pattern pattern;
    size_t at = 0;
    auto next = [&]() -> uint8_t {
        if (at >= size) fail("pattern data ends inside a row");
        return data[at++];
    };
    for (int row = 0; row < kRowsPerPattern; ++row) {
        // A zero flag ends the row, so a row without cells is a single zero byte.
        for (uint8_t flag = next(); flag != 0; flag = next()) {
            // The mask gives 0..15, which stays inside the 16 channels of a row.
            Cell& cell = pattern.rows[row][flag & 0x0F];
            if (flag & 0x80) cell.note = next();
            if (flag & 0x40) cell.instrument = next();
            if (flag & 0x20) cell.volume = next();
            if (flag & 0x10) {
                cell.has_effect = true;
                cell.effect = next();
                cell.param = next();
            }
        }
    }
    if (at != size) fail("pattern data holds more than 64 rows");
    return pattern;
}

Song read_song(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "DSMF", 4) != 0)
        fail("not a RIFF DSMF file");
    // The size field leaves out "RIFF" and itself, hence the 8; the length check above keeps the
    // subtraction from wrapping.
    if (get_u32(bytes.data() + 4) != bytes.size() - 8) fail("RIFF size does not match the file size");

    Song song;
    bool have_song = false;
    size_t at = 12;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) fail("chunk header cut short");
        const uint8_t* head = bytes.data() + at;
        uint32_t size = get_u32(head + 4);
        // Comparing with the bytes that remain avoids an addition that a huge size could overflow.
        if (bytes.size() - at - 8 < size) fail("chunk runs past the end of the file");
        const uint8_t* data = head + 8;
        if (std::memcmp(head, "SONG", 4) == 0) {
            if (have_song || at != 12) fail("the SONG chunk must come first, once");
            read_song_header(data, size, song);
            have_song = true;
        } else if (std::memcmp(head, "INST", 4) == 0) {
            if (!have_song) fail("INST before SONG");
            song.instruments.push_back(read_instrument(data, size));
        } else if (std::memcmp(head, "PATT", 4) == 0) {
            if (!have_song) fail("PATT before SONG");
            // The length word counts its own two bytes: 64 bytes of packed rows are stored with
            // the length 66.
            if (size < 2 || get_u16(data) != size) fail("pattern length word does not match its chunk size");
            song.patterns.push_back(unpack_pattern(data + 2, size - 2));
        }
        // Chunks with other ids are skipped after the same bounds checks. The next header follows
        // directly even after an odd size, as append_chunk lays it out.
        at += 8 + size;
    }
    if (!have_song) fail("no SONG chunk");
    return song;
}

}  // namespace dsmf
