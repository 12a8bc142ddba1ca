/*
 * Converts between the bytes of a 4-channel module and a ModSong, in both directions. The file is
 * a fixed block of title, sample headers and order table, followed by the patterns and then the
 * raw sample data. No field says where a sample begins, so parse_mod takes the lengths from the
 * headers first and then moves one offset through patterns and samples; write_mod appends them in
 * the same order. Lengths and loop points count 16-bit words in the file and bytes in memory.
 */
#include "tools/mod2dsm/mod_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace mod2dsm {
namespace {

constexpr size_t kSampleHeaders = 20;
constexpr size_t kSongLength = 950;
constexpr size_t kOrders = 952;
constexpr size_t kSignature = 1080;
constexpr size_t kPatterns = 1084;
constexpr size_t kPatternBytes = 64 * 4 * 4;

unsigned be16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

// Stops at the first zero or at the end of the field, so a name that fills its field needs no
// terminator.
std::string text_of(const uint8_t* p, size_t size) {
    std::string text;
    for (size_t i = 0; i < size && p[i]; ++i) text.push_back(static_cast<char>(p[i]));
    return text;
}

}  // namespace

ModSong parse_mod(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < kPatterns || std::memcmp(bytes.data() + kSignature, "M.K.", 4) != 0)
        throw std::runtime_error("not a 4-channel ProTracker module (no \"M.K.\" signature)");
    const uint8_t* b = bytes.data();
    ModSong song;
    song.title = text_of(b, 20);
    for (int i = 0; i < 31; ++i) {
        const uint8_t* h = b + kSampleHeaders + 30 * i;
        ModSample& s = song.samples[i];
        s.name = text_of(h, 22);
        // Only sizes the buffer; the contents follow after the patterns. A stored length of 16
        // words gives 32 bytes.
        s.data.resize(be16(h + 22) * 2u);
        // The low four bits are a signed number: 7 stays 7, 8 becomes -8 and 15 becomes -1.
        s.finetune = (h[24] & 0x0F) >= 8 ? (h[24] & 0x0F) - 16 : (h[24] & 0x0F);
        s.volume = std::min<int>(h[25], 64);
        s.loop_start = be16(h + 26) * 2u;
        s.loop_length = be16(h + 28) * 2u;
    }
    int length = b[kSongLength];
    if (length < 1 || length > 128) throw std::runtime_error("song length must be 1..128");
    song.orders.assign(b + kOrders, b + kOrders + length);
    // Every entry of the order table counts, even past the song length:
    // the pattern data holds as many patterns as the highest entry names.
    int pattern_count = *std::max_element(b + kOrders, b + kOrders + 128) + 1;
    size_t at = kPatterns;
    // Also guarantees that at never exceeds the file size afterwards, so the unsigned subtraction
    // in the sample loop cannot wrap.
    if (bytes.size() < at + pattern_count * kPatternBytes) throw std::runtime_error("pattern data cut short");
    for (int p = 0; p < pattern_count; ++p) {
        ModPattern pattern{};
        for (int row = 0; row < 64; ++row)
            for (int channel = 0; channel < 4; ++channel, at += 4) {
                ModCell& cell = pattern[row][channel];
                // The sample number is split over two bytes. The cell 01 AC 1C 20 reads as sample
                // 1, period 0x1AC = 428, effect 0xC and parameter 0x20.
                cell.sample = (b[at] & 0xF0) | (b[at + 2] >> 4);
                cell.period = ((b[at] & 0x0F) << 8) | b[at + 1];
                cell.effect = b[at + 2] & 0x0F;
                cell.param = b[at + 3];
            }
        song.patterns.push_back(pattern);
    }
    for (ModSample& s : song.samples) {
        // A file may end inside the sample data. What is there gets copied and the rest becomes
        // silence, so each sample keeps the length its header states.
        size_t available = std::min(s.data.size(), bytes.size() - at);
        if (available > 0) std::memcpy(s.data.data(), b + at, available);  // an empty sample has no buffer
        std::fill(s.data.begin() + static_cast<long>(available), s.data.end(), 0);
        at += available;
    }
    return song;
}

std::vector<uint8_t> write_mod(const ModSong& song) {
    std::vector<uint8_t> out(kPatterns, 0);
    auto put16 = [&](size_t at, unsigned v) {
        out[at] = static_cast<uint8_t>(v >> 8);
        out[at + 1] = static_cast<uint8_t>(v);
    };
    // Longer titles are cut at 20 characters, and shorter ones keep the zeros the buffer was
    // filled with.
    std::copy_n(song.title.begin(), std::min<size_t>(song.title.size(), 20), out.begin());
    for (int i = 0; i < 31; ++i) {
        const ModSample& s = song.samples[i];
        size_t h = kSampleHeaders + 30 * i;
        std::copy_n(s.name.begin(), std::min<size_t>(s.name.size(), 22), out.begin() + static_cast<long>(h));
        put16(h + 22, static_cast<unsigned>(s.data.size() / 2));
        out[h + 24] = static_cast<uint8_t>(s.finetune & 0x0F);
        out[h + 25] = static_cast<uint8_t>(s.volume);
        put16(h + 26, s.loop_start / 2);
        // The smallest length written is one word, so a loop length of 0 reads back as 2 bytes.
        put16(h + 28, std::max<unsigned>(s.loop_length / 2, 1));
    }
    out[kSongLength] = static_cast<uint8_t>(song.orders.size());
    out[kSongLength + 1] = 127;
    std::copy(song.orders.begin(), song.orders.end(), out.begin() + kOrders);
    std::memcpy(out.data() + kSignature, "M.K.", 4);
    for (const ModPattern& pattern : song.patterns)
        for (const auto& row : pattern)
            for (const ModCell& cell : row) {
                // Packs the cell the way parse_mod unpacks it: the high half of the sample number
                // shares a byte with the top four bits of the period, the low half with the
                // effect.
                out.push_back(static_cast<uint8_t>((cell.sample & 0xF0) | ((cell.period >> 8) & 0x0F)));
                out.push_back(static_cast<uint8_t>(cell.period));
                out.push_back(static_cast<uint8_t>(((cell.sample & 0x0F) << 4) | (cell.effect & 0x0F)));
                out.push_back(static_cast<uint8_t>(cell.param));
            }
    for (const ModSample& s : song.samples)
        for (int8_t v : s.data) out.push_back(static_cast<uint8_t>(v));
    return out;
}

}  // namespace mod2dsm
