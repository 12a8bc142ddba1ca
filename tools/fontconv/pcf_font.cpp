/*
 * Turns the bytes of a PCF font into a grid of 256 character cells. The table of contents is read
 * first and maps each table type to its place in the file; a separate TableReader then walks each
 * table in that table's own byte order. Properties give the cell height and baseline, and
 * encodings map a code to a glyph index, which selects both the metrics and the bitmap offset.
 * parse_pcf_cells joins these and copies the pixels. Loading the file is a separate step, so the
 * parser works on bytes already in memory.
 */
#include "tools/fontconv/pcf_font.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <tuple>
#include <utility>

namespace {

// Table types in the table of contents.
constexpr std::uint32_t kProperties = 1 << 0;
constexpr std::uint32_t kAccelerators = 1 << 1;
constexpr std::uint32_t kBdfAccelerators = 1 << 8;
constexpr std::uint32_t kMetrics = 1 << 2;
constexpr std::uint32_t kBitmaps = 1 << 3;
constexpr std::uint32_t kEncodings = 1 << 5;

// Format word of each table: low bits describe how its data is stored.
constexpr std::uint32_t kFormatMask = 0xFFFFFF00;
constexpr std::uint32_t kDefaultFormat = 0x000;
constexpr std::uint32_t kCompressedMetrics = 0x100;
constexpr std::uint32_t kByteOrderMsbFirst = 1 << 2;
constexpr std::uint32_t kBitOrderMsbFirst = 1 << 3;

// The members follow the order of the words after the table type in the file, which the braced
// initialisation in read_table_of_contents relies on.
struct TableEntry {
    std::uint32_t format = 0;
    std::uint32_t size = 0;
    std::uint32_t offset = 0;
};

// left and right are columns relative to the glyph's origin, so the bitmap is right - left pixels
// wide; width is the advance and plays no part in placing pixels. ascent and descent count rows
// above and below the baseline.
struct Metrics {
    int left = 0, right = 0, width = 0, ascent = 0, descent = 0;
};

// Sequential reader over one table; multi-byte integers follow the table's byte order.
class TableReader {
public:
    TableReader(const std::vector<std::uint8_t>& data, const TableEntry& entry)
        : data_(data), pos_(entry.offset), end_(static_cast<std::size_t>(entry.offset) + entry.size) {
        // Writers round table sizes up, so the last table may claim bytes past
        // the end of the file; every read is checked against what is there.
        end_ = std::min(end_, data_.size());
        // The format word is little-endian whatever byte order it announces, so it is read before
        // msb_first_ is set. Reading then continues just past it.
        format_ = read_u32_le();
        msb_first_ = (format_ & kByteOrderMsbFirst) != 0;
    }
    std::uint32_t format() const { return format_; }
    std::size_t position() const { return pos_; }
    void seek(std::size_t pos) { pos_ = pos; }
    // Moves without checking; a position past the end is caught by the next read.
    void skip(std::size_t n) { pos_ += n; }

    std::uint8_t u8() {
        need(1);
        return data_[pos_++];
    }
    std::uint16_t u16() {
        need(2);
        std::uint16_t a = data_[pos_], b = data_[pos_ + 1];
        pos_ += 2;
        return static_cast<std::uint16_t>(msb_first_ ? (a << 8) | b : (b << 8) | a);
    }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }
    std::uint32_t u32() {
        need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            std::uint32_t byte = data_[pos_ + i];
            // For example, 00 00 01 02 gives 258 in MSB-first order, and 02 01 00 00 gives the
            // same value in the other order.
            v |= msb_first_ ? byte << (8 * (3 - i)) : byte << (8 * i);
        }
        pos_ += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    // The pointer refers to the caller's vector, so it stays valid only while that vector lives
    // and is not resized.
    const std::uint8_t* bytes(std::size_t n) {
        need(n);
        const std::uint8_t* p = &data_[pos_];
        pos_ += n;
        return p;
    }

private:
    std::uint32_t read_u32_le() {
        need(4);
        std::uint32_t v = data_[pos_] | data_[pos_ + 1] << 8 | data_[pos_ + 2] << 16 |
                          static_cast<std::uint32_t>(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return v;
    }
    // If a table's offset lies beyond the file, the constructor's first read already fails here.
    void need(std::size_t n) const {
        if (pos_ + n > end_) throw std::runtime_error("PCF table is truncated");
    }
    const std::vector<std::uint8_t>& data_;
    std::size_t pos_;
    std::size_t end_;
    std::uint32_t format_ = 0;
    bool msb_first_ = false;
};

std::map<std::uint32_t, TableEntry> read_table_of_contents(const std::vector<std::uint8_t>& pcf) {
    auto le32 = [&](std::size_t at) {
        if (at + 4 > pcf.size()) throw std::runtime_error("PCF header is truncated");
        return static_cast<std::uint32_t>(pcf[at] | pcf[at + 1] << 8 | pcf[at + 2] << 16 |
                                          static_cast<std::uint32_t>(pcf[at + 3]) << 24);
    };
    if (pcf.size() < 8 || pcf[0] != 1 || pcf[1] != 'f' || pcf[2] != 'c' || pcf[3] != 'p')
        throw std::runtime_error("not a PCF font");
    std::uint32_t count = le32(4);
    std::map<std::uint32_t, TableEntry> tables;
    // Entries are 16 bytes each after an 8-byte header, so the third one starts at 40. A count
    // larger than the file can hold ends in the truncation error of le32. When a type is listed
    // twice, the later entry replaces the earlier one.
    for (std::uint32_t i = 0; i < count; ++i) {
        std::size_t at = 8 + 16 * static_cast<std::size_t>(i);
        tables[le32(at)] = TableEntry{le32(at + 4), le32(at + 8), le32(at + 12)};
    }
    // After this check the caller can index the map with these four types without creating an
    // empty entry. The accelerator tables are optional and looked up separately.
    for (std::uint32_t needed : {kProperties, kMetrics, kBitmaps, kEncodings})
        if (!tables.count(needed)) throw std::runtime_error("PCF font lacks a required table");
    return tables;
}

std::map<std::string, std::string> read_string_properties(const std::vector<std::uint8_t>& pcf, const TableEntry& entry,
                                                          std::map<std::string, int>& ints) {
    TableReader in(pcf, entry);
    std::int32_t count = in.i32();
    if (count < 0 || count > 10000) throw std::runtime_error("PCF property count is implausible");
    struct Prop {
        std::int32_t name;
        bool is_string;
        std::int32_t value;
    };
    // Names and string values are offsets into a block stored after all the records, so the
    // records are collected first and resolved once that block has been read.
    std::vector<Prop> props;
    for (int i = 0; i < count; ++i) {
        Prop p;
        p.name = in.i32();
        p.is_string = in.u8() != 0;
        p.value = in.i32();
        props.push_back(p);
    }
    // Each record takes 9 bytes, and the list is padded to a multiple of 4. Five records take 45
    // bytes, and 4 - (5 & 3) = 3 more bring it to 48.
    if (count & 3) in.skip(4 - (count & 3));
    std::int32_t string_size = in.i32();
    if (string_size < 0) throw std::runtime_error("PCF property strings are malformed");
    const std::uint8_t* strings = in.bytes(static_cast<std::size_t>(string_size));
    auto string_at = [&](std::int32_t offset) {
        if (offset < 0 || offset >= string_size) throw std::runtime_error("PCF property string out of range");
        std::string s;
        // Strings are zero-terminated, but the end of the block also ends one, so a missing
        // terminator cannot lead the loop out of the table.
        for (std::int32_t i = offset; i < string_size && strings[i]; ++i) s += static_cast<char>(strings[i]);
        return s;
    };
    std::map<std::string, std::string> result;
    for (const Prop& p : props) {
        if (p.is_string)
            result[string_at(p.name)] = string_at(p.value);
        else
            ints[string_at(p.name)] = p.value;
    }
    return result;
}

std::vector<Metrics> read_metrics(const std::vector<std::uint8_t>& pcf, const TableEntry& entry) {
    TableReader in(pcf, entry);
    std::vector<Metrics> metrics;
    if ((in.format() & kFormatMask) == kCompressedMetrics) {
        int count = in.u16();
        for (int i = 0; i < count; ++i) {
            Metrics m;
            // Compressed metrics store each value in one byte with 0x80 added: 0x88 means 8 and
            // 0x7F means -1. This layout has no attributes field and a 16-bit count.
            m.left = in.u8() - 0x80;
            m.right = in.u8() - 0x80;
            m.width = in.u8() - 0x80;
            m.ascent = in.u8() - 0x80;
            m.descent = in.u8() - 0x80;
            metrics.push_back(m);
        }
    } else if ((in.format() & kFormatMask) == kDefaultFormat) {
        std::int32_t count = in.i32();
        if (count < 0 || count > 65536) throw std::runtime_error("PCF metrics count is implausible");
        for (int i = 0; i < count; ++i) {
            Metrics m;
            m.left = in.i16();
            m.right = in.i16();
            m.width = in.i16();
            m.ascent = in.i16();
            m.descent = in.i16();
            in.i16();  // attributes
            metrics.push_back(m);
        }
    } else {
        throw std::runtime_error("PCF metrics table has an unknown format");
    }
    return metrics;
}

// Font ascent and descent from the accelerator table, for fonts whose
// properties leave FONT_ASCENT/FONT_DESCENT out.
std::pair<int, int> read_accelerator_extent(const std::vector<std::uint8_t>& pcf, const TableEntry& entry) {
    TableReader in(pcf, entry);
    in.skip(8);  // flags: no overlap, constant metrics, terminal font, ... and padding
    int ascent = in.i32();
    int descent = in.i32();
    return {ascent, descent};
}

// One glyph's bitmap rows, already brought to MSB-first bit order and
// byte order, each row padded as the table's format says.
struct BitmapTable {
    std::vector<std::uint32_t> offsets;
    std::vector<std::uint8_t> data;
    int row_pad = 1;  // bytes each row is padded to
};

BitmapTable read_bitmaps(const std::vector<std::uint8_t>& pcf, const TableEntry& entry) {
    TableReader in(pcf, entry);
    std::uint32_t format = in.format();
    if ((format & kFormatMask) != kDefaultFormat) throw std::runtime_error("PCF bitmap table has an unknown format");
    BitmapTable table;
    // Both sizes are stored as powers of two: a field value of 0, 1, 2 or 3 means 1, 2, 4 or 8
    // bytes. Bits 0-1 hold the row padding and bits 4-5 the scan unit.
    table.row_pad = 1 << (format & 3);
    int scan_unit = 1 << ((format >> 4) & 3);
    std::int32_t count = in.i32();
    if (count < 0 || count > 65536) throw std::runtime_error("PCF bitmap count is implausible");
    for (int i = 0; i < count; ++i) table.offsets.push_back(in.u32());
    std::uint32_t sizes[4];
    for (auto& s : sizes) s = in.u32();
    // The table gives the data size for each of the four possible paddings, but the bytes that
    // follow use only the padding named in the format.
    std::uint32_t size = sizes[format & 3];
    const std::uint8_t* raw = in.bytes(size);
    table.data.assign(raw, raw + size);

    // Mirrors each byte so that bit 7 is the leftmost pixel: 0x06 becomes 0x60. The pixel loop in
    // parse_pcf_cells counts on this order.
    if (!(format & kBitOrderMsbFirst)) {
        for (auto& b : table.data) {
            std::uint8_t r = 0;
            for (int i = 0; i < 8; ++i)
                if (b & (1 << i)) r |= static_cast<std::uint8_t>(0x80 >> i);
            b = r;
        }
    }
    // Bytes inside a scan unit are stored in the byte order; when that differs
    // from the bit order the unit has to be turned around to read left to right.
    bool byte_msb = (format & kByteOrderMsbFirst) != 0;
    bool bit_msb = (format & kBitOrderMsbFirst) != 0;
    if (byte_msb != bit_msb && scan_unit > 1) {
        // A 4-byte unit 0 1 2 3 becomes 3 2 1 0. A shorter remainder at the end of the data is
        // left as it is.
        for (std::size_t i = 0; i + scan_unit <= table.data.size(); i += scan_unit)
            for (int a = 0, b = scan_unit - 1; a < b; ++a, --b) std::swap(table.data[i + a], table.data[i + b]);
    }
    return table;
}

// Code -> glyph index for a single-byte encoding; -1 where the code has no glyph.
std::array<int, 256> read_encodings(const std::vector<std::uint8_t>& pcf, const TableEntry& entry) {
    TableReader in(pcf, entry);
    int min_byte2 = in.i16(), max_byte2 = in.i16();
    int min_byte1 = in.i16(), max_byte1 = in.i16();
    in.i16();  // default char
    // A single-byte font has only row 0 of the two-byte code space. With more rows the table would
    // be a matrix, which the loop below does not walk.
    if (min_byte1 != 0 || max_byte1 != 0) throw std::runtime_error("PCF font is not single-byte encoded");
    std::array<int, 256> index;
    index.fill(-1);
    for (int code = min_byte2; code <= max_byte2; ++code) {
        // An entry is read even for a code outside 0..255, because leaving it unread would shift
        // the glyphs of all later codes.
        std::uint16_t glyph = in.u16();
        if (code >= 0 && code < 256 && glyph != 0xFFFF) index[code] = glyph;
    }
    return index;
}

}  // namespace

std::vector<std::uint8_t> read_maybe_gzipped_file(const std::string& path) {
    // gzread passes uncompressed files through unchanged.
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path);
    std::vector<std::uint8_t> data;
    std::uint8_t buffer[16384];
    int n;
    while ((n = gzread(file, buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + n);
    // Zero is the normal end of the file and a negative result is an error. The verdict is kept
    // until after gzclose, so the handle is released before the throw.
    bool failed = n < 0;
    gzclose(file);
    if (failed) throw std::runtime_error("cannot decompress " + path);
    return data;
}

CellFont parse_pcf_cells(const std::vector<std::uint8_t>& pcf) {
    auto tables = read_table_of_contents(pcf);
    std::map<std::string, int> ints;
    auto strings = read_string_properties(pcf, tables[kProperties], ints);
    if (!ints.count("FONT_ASCENT") || !ints.count("FONT_DESCENT")) {
        auto accel = tables.count(kBdfAccelerators) ? tables.find(kBdfAccelerators) : tables.find(kAccelerators);
        if (accel == tables.end()) throw std::runtime_error("PCF font states neither its ascent nor its descent");
        // Both values come from the table, even when one of the properties was present. The two
        // references can be held together because inserting into a std::map does not move existing
        // elements.
        std::tie(ints["FONT_ASCENT"], ints["FONT_DESCENT"]) = read_accelerator_extent(pcf, accel->second);
    }
    auto metrics = read_metrics(pcf, tables[kMetrics]);
    auto bitmaps = read_bitmaps(pcf, tables[kBitmaps]);
    auto encoding = read_encodings(pcf, tables[kEncodings]);

    CellFont font;
    int ascent = ints["FONT_ASCENT"];
    font.cell_height = ascent + ints["FONT_DESCENT"];
    if (font.cell_height <= 0 || font.cell_height > 64) throw std::runtime_error("PCF font height is implausible");
    // A missing property contributes an empty part instead of an error, so the caller has to judge
    // whether the charset suits it.
    font.charset = strings["CHARSET_REGISTRY"] + "-" + strings["CHARSET_ENCODING"];
    font.rows.assign(256 * static_cast<std::size_t>(font.cell_height), 0);

    for (int code = 0; code < 256; ++code) {
        int glyph = encoding[code];
        if (glyph < 0) continue;
        if (glyph >= static_cast<int>(metrics.size()) || glyph >= static_cast<int>(bitmaps.offsets.size()))
            throw std::runtime_error("PCF encoding points past the glyphs");
        // Set whether or not any pixel follows, so a blank glyph such as a space still counts as
        // present.
        font.present[code] = true;
        const Metrics& m = metrics[glyph];
        int width = m.right - m.left;
        int height = m.ascent + m.descent;
        int row_bytes = (width + 7) / 8;
        // Rounds up to the row padding: 9 pixels need 2 bytes, and with a padding of 4 this gives
        // (2 + 3) / 4 * 4 = 4.
        row_bytes = (row_bytes + bitmaps.row_pad - 1) / bitmaps.row_pad * bitmaps.row_pad;
        std::size_t start = bitmaps.offsets[glyph];
        // Covers the whole bitmap at once, so the row pointers below need no check of their own. A
        // glyph without rows passes and leaves its cell blank.
        if (width < 0 || height < 0 || start + static_cast<std::size_t>(row_bytes) * height > bitmaps.data.size())
            throw std::runtime_error("PCF glyph bitmap out of range");
        for (int y = 0; y < height; ++y) {
            int cell_y = ascent - m.ascent + y;
            if (cell_y < 0 || cell_y >= font.cell_height) continue;
            const std::uint8_t* row = &bitmaps.data[start + static_cast<std::size_t>(row_bytes) * y];
            std::uint8_t& out = font.rows[static_cast<std::size_t>(code) * font.cell_height + cell_y];
            for (int x = 0; x < width; ++x) {
                // left shifts the bitmap within the cell: with left = 1, pixel 0 goes to column 1,
                // which is bit 0x40. Pixels left of column 0 are dropped too.
                int cell_x = m.left + x;
                if (cell_x < 0 || cell_x > 7) continue;
                if (row[x / 8] & (0x80 >> (x % 8))) out |= static_cast<std::uint8_t>(0x80 >> cell_x);
            }
        }
    }
    return font;
}
