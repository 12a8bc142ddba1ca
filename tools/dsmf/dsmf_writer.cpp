// Serialising a Song into the RIFF "DSMF" layout: "RIFF", size, "DSMF", one
// 192-byte SONG chunk, the INST chunks (64-byte header + sample bytes), then
// the PATT chunks (length word + packed rows). Everything little-endian.
#include <stdexcept>

#include "tools/dsmf/dsmf_song.h"

namespace dsmf {
namespace {

void put_u8(std::vector<uint8_t>& out, size_t at, unsigned value) { out[at] = static_cast<uint8_t>(value); }

// The put helpers overwrite bytes in place and never grow the vector, so the caller must have
// sized it.
void put_u16(std::vector<uint8_t>& out, size_t at, unsigned value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low byte first: 0x00012345 is stored as 45 23 01 00.
void put_u32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Longer text is cut to field - 1 bytes. The terminator itself is not written here, so the buffer
// must already be filled with zeros.
void put_text(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t field) {
    // The last byte of every text field stays NUL, so readers that expect a
    // terminated string never run past the field.
    for (size_t i = 0; i < text.size() && i + 1 < field; ++i) out[at + i] = static_cast<uint8_t>(text[i]);
}

// The stored size counts only the data, not the eight header bytes, which is how read_song steps
// from chunk to chunk.
void append_chunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& data) {
    size_t at = out.size();
    out.resize(at + 8);
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(id[i]);
    put_u32(out, at + 4, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
}

void fail(const std::string& what) { throw std::invalid_argument(what); }

// Does no range checks of its own; write_song must have limited the counts and volumes first.
std::vector<uint8_t> song_chunk(const Song& song) {
    std::vector<uint8_t> data(192, 0);
    put_text(data, 0, song.name, 28);
    put_u16(data, 36, static_cast<unsigned>(song.orders.size()));
    // Sample and pattern counts are not needed by our own loader, which
    // counts chunks, but other players size their tables from them.
    put_u16(data, 38, static_cast<unsigned>(song.instruments.size()));
    put_u16(data, 40, static_cast<unsigned>(song.patterns.size()));
    put_u16(data, 42, static_cast<unsigned>(song.channels));
    put_u8(data, 44, song.global_volume);
    put_u8(data, 45, song.amplification);
    put_u8(data, 46, song.speed);
    put_u8(data, 47, song.tempo);
    for (int channel = 0; channel < kMaxChannels; ++channel) put_u8(data, 48 + channel, song.panning[channel]);
    // The order table has a fixed 128 slots, and the ones behind the last order hold 0xFF. With
    // three orders, 125 bytes of 0xFF follow and the chunk ends at byte 192.
    for (int i = 0; i < kMaxOrders; ++i)
        put_u8(data, 64 + i, i < static_cast<int>(song.orders.size()) ? song.orders[i] : 0xFF);
    return data;
}

// The number counts from 1 and serves only the error messages.
std::vector<uint8_t> instrument_chunk(const Instrument& inst, size_t number) {
    const std::string which = "instrument " + std::to_string(number);
    if (inst.samples.size() > kMaxSampleLength) fail(which + ": sample longer than 65535 bytes");
    if (inst.volume > 64) fail(which + ": volume above 64");
    // The loop end is exclusive, so it may equal the sample length: 0 to 1000 is accepted for 1000
    // samples, while 1000 to 1000 is refused as empty.
    if (inst.loops && !(inst.loop_start < inst.loop_end && inst.loop_end <= inst.samples.size()))
        fail(which + ": loop outside the sample");

    std::vector<uint8_t> data(64 + inst.samples.size(), 0);
    put_text(data, 0, inst.file_name, 13);
    // The samples in memory are signed in both storage modes. Without this flag the reader would
    // flip the top bit of each value.
    uint16_t flags = kFlagSigned;
    if (inst.loops) flags |= kFlagLoop;
    if (inst.storage == SampleStorage::kDelta) flags |= kFlagDelta;
    put_u16(data, 13, flags);
    put_u8(data, 15, inst.volume);
    put_u32(data, 16, static_cast<uint32_t>(inst.samples.size()));
    // Loop points are checked only for looping samples, so whatever the others carry is written as
    // zero.
    put_u32(data, 20, inst.loops ? inst.loop_start : 0);
    put_u32(data, 24, inst.loops ? inst.loop_end : 0);
    // Bytes 28-31 (the player's data reference) and 34-35 stay zero: some
    // players read the rate as 32 bits.
    put_u16(data, 32, inst.base_rate);
    put_text(data, 36, inst.name, 28);

    // Must start at 0 like the accumulator in read_instrument, so that the first delta is the
    // first sample itself.
    uint8_t previous = 0;
    for (size_t i = 0; i < inst.samples.size(); ++i) {
        uint8_t value = static_cast<uint8_t>(inst.samples[i]);
        // Differences wrap modulo 256 and the reader's sum wraps back: samples 100 and -100 are
        // stored as 100 and 56, and 100 + 56 = 156 is the byte for -100.
        data[64 + i] = inst.storage == SampleStorage::kDelta ? static_cast<uint8_t>(value - previous) : value;
        previous = value;
    }
    return data;
}

// Note 0 and a negative volume mean absent and pass. Messages count channels from 1 but patterns
// and rows from 0.
void check_cell(const Cell& cell, size_t pattern, int row, int channel) {
    const std::string where = "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
                              std::to_string(channel + 1);
    if (cell.note != 0 && (cell.note < kLowestNote || cell.note > kHighestNote)) fail(where + ": note out of range");
    if (cell.volume > 64) fail(where + ": volume above 64");
    if (cell.has_effect && cell.effect > 0xF) fail(where + ": effect command above F");
}

}  // namespace

// The channel number has to fit the low four bits of the flag, so channels must not exceed 16.
// Cells beyond that count are left out without an error; write_song rejects them beforehand.
std::vector<uint8_t> pack_pattern(const Pattern& pattern, int channels) {
    std::vector<uint8_t> out;
    for (int row = 0; row < kRowsPerPattern; ++row) {
        for (int channel = 0; channel < channels; ++channel) {
            const Cell& cell = pattern.rows[row][channel];
            // Skipping empty cells also keeps the flag from being 0, which on channel 0 would read
            // as the end of the row.
            if (cell.empty()) continue;
            uint8_t flag = static_cast<uint8_t>(channel);
            if (cell.note) flag |= 0x80;
            if (cell.instrument) flag |= 0x40;
            if (cell.volume >= 0) flag |= 0x20;
            if (cell.has_effect) flag |= 0x10;
            // The parts must follow in the order unpack_pattern reads them: note 49 with volume 64
            // on channel 3 becomes A3 31 40.
            out.push_back(flag);
            if (cell.note) out.push_back(cell.note);
            if (cell.instrument) out.push_back(cell.instrument);
            if (cell.volume >= 0) out.push_back(static_cast<uint8_t>(cell.volume));
            if (cell.has_effect) {
                out.push_back(cell.effect);
                out.push_back(cell.param);
            }
        }
        out.push_back(0);
    }
    return out;
}

// Checks the song-wide fields first, then appends the chunks, checking each instrument and cell
// just before it is packed. An error throws before any bytes are returned.
std::vector<uint8_t> write_song(const Song& song) {
    if (song.channels < 1 || song.channels > kMaxChannels) fail("channel count must be 1..16");
    if (song.orders.empty() || song.orders.size() > kMaxOrders) fail("the order list needs 1..128 entries");
    if (song.instruments.size() > kMaxInstruments) fail("more than 100 instruments");
    if (song.patterns.empty() || song.patterns.size() > kMaxPatterns) fail("a song needs 1..128 patterns");
    if (song.amplification == 0 || song.amplification > 128) fail("amplification must be 1..128");
    if (song.global_volume > 64) fail("global volume above 64");
    if (song.speed == 0) fail("speed must not be 0");
    if (song.tempo < 32) fail("tempo below 32");
    for (uint8_t order : song.orders)
        if (order >= song.patterns.size())
            fail("order list names pattern " + std::to_string(order) + ", which does not exist");

    // The four zeros hold the place of the RIFF size, which is known only once all chunks are
    // appended.
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'D', 'S', 'M', 'F'};
    append_chunk(out, "SONG", song_chunk(song));
    for (size_t i = 0; i < song.instruments.size(); ++i)
        append_chunk(out, "INST", instrument_chunk(song.instruments[i], i + 1));
    for (size_t p = 0; p < song.patterns.size(); ++p) {
        const Pattern& pattern = song.patterns[p];
        // Looks at all 16 channels, not just those in use, because pack_pattern would silently
        // drop a cell beyond the channel count.
        for (int row = 0; row < kRowsPerPattern; ++row)
            for (int channel = 0; channel < kMaxChannels; ++channel) {
                const Cell& cell = pattern.rows[row][channel];
                if (channel >= song.channels && !cell.empty())
                    fail("pattern " + std::to_string(p) + " uses a channel beyond the channel count");
                check_cell(cell, p, row, channel);
            }
        std::vector<uint8_t> packed = pack_pattern(pattern, song.channels);
        std::vector<uint8_t> block(2);
        // A full pattern packs to 64 * (16 * 6 + 1) = 6208 bytes, so the length with its own two
        // bytes fits 16 bits.
        put_u16(block, 0, static_cast<unsigned>(packed.size() + 2));
        block.insert(block.end(), packed.begin(), packed.end());
        append_chunk(out, "PATT", block);
    }
    put_u32(out, 4, static_cast<uint32_t>(out.size() - 8));
    return out;
}

}  // namespace dsmf
