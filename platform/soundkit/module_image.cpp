/*
 * Builds the image front to back in one byte vector: the song header, set field by field over
 * zeros, then a chunk for each instrument and each pattern. The instrument and pattern counts come
 * from the filled slots, not from the module's header. Sample bytes come through the callback, so
 * the caller decides which memory they are read from.
 */
#include "soundkit/module_image.h"

#include <algorithm>
#include <cstring>

#include "pc/little_endian.h"

namespace {

// `data` must not point into `out`, whose storage may move as it grows.
void append_chunk(std::vector<std::uint8_t>& out, const char* id, const std::uint8_t* data, std::size_t size) {
    std::size_t at = out.size();
    out.resize(at + 8);
    std::memcpy(out.data() + at, id, 4);
    put_u32(out.data() + at + 4, std::uint32_t(size));
    out.insert(out.end(), data, data + size);
}

// Counts up to the first empty slot; anything after a gap is left out.
int filled_slots(const auto& slots) {
    int n = 0;
    while (n < int(std::size(slots)) && slots[n]) ++n;
    return n;
}
}  // namespace

std::vector<std::uint8_t> module_image(const MusicModule& module, std::uint8_t amplification,
                                       const std::function<const std::uint8_t*(const InstrumentHeader&)>& samples) {
    const int instruments = filled_slots(module.instruments);
    const int patterns = filled_slots(module.patterns);

    std::uint8_t song[song_header_bytes] = {};
    std::memcpy(song, module.song, 28);  // the song's name
    int played = 0;
    // Only the low byte of the count is used, and at most 128 entries: a count of 300 gives 44.
    const int listed = std::min<int>(module.order_count() & 0xFF, max_orders);
    for (int i = 0; i < listed; ++i) {
        std::uint8_t entry = module.orders()[i];
        // Closes up the list: 3, 0xFE, 5 becomes 3, 5 with a count of 2.
        if (!(entry & 0x80)) song[64 + played++] = entry;
    }
    put_u16(song + 36, std::uint32_t(played));
    put_u16(song + 38, std::uint32_t(instruments));
    put_u16(song + 40, std::uint32_t(patterns));
    put_u16(song + 42, std::uint32_t(std::clamp<int>(module.channel_count(), 1, 16)));
    song[44] = module.song[44];
    song[45] = amplification == 0 ? 0x80 : amplification;
    song[46] = module.speed();
    song[47] = module.tempo();
    std::memcpy(song + 48, module.panning(), 16);

    // The four zeros hold the place of the size, known only at the end.
    std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'D', 'S', 'M', 'F'};
    append_chunk(out, "SONG", song, sizeof song);

    std::vector<std::uint8_t> chunk;
    for (int i = 0; i < instruments; ++i) {
        const InstrumentHeader& h = *module.instruments[i];
        // An instrument without data still gets its chunk, with length 0, so the numbers of those
        // after it don't shift.
        const std::uint8_t* data = h.length() ? samples(h) : nullptr;
        const std::uint32_t length = data ? h.length() : 0;
        // Zeroes the whole buffer, so nothing of the previous instrument shows in the bytes not
        // set below.
        chunk.assign(instrument_header_bytes + length, 0);
        std::memcpy(chunk.data(), h.bytes, 13);  // file name
        // Keeps only the loop flag of the original. The delta flag must go, as the upload has
        // already summed the samples: 0x05 becomes 0x03.
        put_u16(chunk.data() + 13, (h.flags() & instrument_loops) | instrument_signed);
        chunk[15] = h.volume();
        put_u32(chunk.data() + 16, length);
        put_u32(chunk.data() + 20, h.loop_start());
        put_u32(chunk.data() + 24, h.loop_end());
        put_u16(chunk.data() + 32, h.base_rate());
        std::memcpy(chunk.data() + 36, h.bytes + 36, 28);  // sample name
        if (length) std::memcpy(chunk.data() + instrument_header_bytes, data, length);
        append_chunk(out, "INST", chunk.data(), chunk.size());
    }
    for (int i = 0; i < patterns; ++i) {
        const PatternBlock* p = module.patterns[i];
        // The length word counts itself, so the block is copied whole.
        append_chunk(out, "PATT", p, pattern_length(p));
    }
    // RIFF leaves its first 8 bytes out of the size: a song header alone makes 212 bytes and
    // stores 204.
    put_u32(out.data() + 4, std::uint32_t(out.size() - 8));
    return out;
}
