// The module loader: chunk by chunk through the RIFF container, everything
// taken from the DOS heap so that a full heap is a reported failure.
#include "zine/music/module_loader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "console/dos_services.h"
#include "console/memory.h"
#include "soundkit/sound_kit.h"

namespace {
// The four file operations the loader reads through.
int file_open(Console& con, const std::string& name) {
    DosResult r = dos_open(con, name, DosOpenMode::read);
    return r.ok() ? int(r.value) : -1;
}
void file_close(Console& con, int handle) { dos_close(con, handle); }
bool file_seek(Console& con, int handle, std::int32_t offset, DosSeek origin) {
    return dos_seek(con, handle, offset, origin).ok();
}
std::uint32_t file_read(Console& con, int handle, void* buffer, std::uint32_t count) {
    DosResult r = dos_read(con, handle, buffer, count);
    return r.ok() ? r.value : 0;
}

// Moves forward by an unsigned 32-bit distance in steps the seek can take.
bool file_skip(Console& con, int handle, std::uint32_t distance) {
    while (distance > 0) {
        std::uint32_t step = std::min<std::uint32_t>(distance, 0x7FFFFFFF);
        if (!file_seek(con, handle, std::int32_t(step), DosSeek::current)) return false;
        distance -= step;
    }
    return true;
}

std::nullptr_t fail(MusicState& music, std::uint16_t code) {
    music.last_load_error = code;
    return nullptr;
}
}  // namespace

// The open module file, read through a buffer up to the file's end. A file
// may claim chunks far larger than itself, or hold hundreds of millions of
// 8-byte ones: no read goes past the end, a chunk's body is passed over by
// moving the position, and a stop request is taken at every refill, so even
// a file of gigabytes costs one DOS read per buffer and ends promptly when
// the reader stops the program. A stop ends the program from inside a read;
// nothing taken needs giving back then.
struct ModuleFile {
    static constexpr std::uint32_t buffer_bytes = 65536;

    explicit ModuleFile(Console& con) : con(con) {}

    Console& con;
    int handle = -1;
    std::uint64_t end = 0;        // the file's length
    std::uint64_t position = 0;   // of the next byte handed out; past `end` after an overlong skip
    std::uint64_t buffer_at = 0;  // of buffer[0]; the DOS position is just past the buffer's bytes
    std::uint32_t filled = 0;
    std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(buffer_bytes);

    bool at_end() const { return position >= end; }

    // Exactly `count` bytes into `out`; false when the file ends first.
    bool read(void* out, std::uint32_t count) {
        auto* to = static_cast<std::uint8_t*>(out);
        while (count > 0) {
            if (position >= buffer_at + filled && !refill()) return false;
            const std::uint32_t offset = std::uint32_t(position - buffer_at);
            const std::uint32_t n = std::min(count, filled - offset);
            std::memcpy(to, buffer.data() + offset, n);
            to += n;
            count -= n;
            position += n;
        }
        return true;
    }

    // Passes over `distance` bytes; beyond the end there is nothing left to read.
    bool skip(std::uint32_t distance) {
        position += distance;
        if (position <= buffer_at + filled || position >= end) return true;
        // Past what the buffer holds: the DOS position moves there at once.
        if (!file_skip(con, handle, std::uint32_t(position - (buffer_at + filled)))) return false;
        buffer_at = position;
        filled = 0;
        return true;
    }

private:
    bool refill() {
        if (at_end()) return false;
        check_stop_request(con);
        const std::uint64_t file_at = buffer_at + filled;
        if (position != file_at && !file_skip(con, handle, std::uint32_t(position - file_at))) return false;
        buffer_at = position;
        filled =
            file_read(con, handle, buffer.data(), std::uint32_t(std::min<std::uint64_t>(buffer_bytes, end - position)));
        return filled > 0;
    }
};

namespace {
// Reads the chunks that follow the form type; answers 0 or an error code.
std::uint16_t read_chunks(Console& con, MusicState& music, ModuleFile& file, MusicModule& module,
                          std::uint32_t remaining) {
    int instruments = 0, patterns = 0;
    while (remaining != 0) {
        // A claimed size that never comes out at 0 reads on until the file
        // ends, and the read of the next chunk head fails there.
        std::uint8_t head[8];
        if (!file.read(head, 8)) return load_error::damaged;
        const std::uint32_t size = read_u32(head + 4);
        remaining -= size + 8;
        if (std::memcmp(head, "SONG", 4) == 0) {
            // The record holds 192 bytes of song header and no more.
            if (size > song_header_bytes || !file.read(module.song, size)) return load_error::damaged;
        } else if (std::memcmp(head, "INST", 4) == 0) {
            if (instruments == max_instruments) return load_error::damaged;
            InstrumentHeader* h = read_instrument(con, music, file);
            if (!h) return music.last_load_error;
            module.instruments[instruments++] = h;
        } else if (std::memcmp(head, "PATT", 4) == 0) {
            if (patterns == max_patterns) return load_error::damaged;
            PatternBlock* p = read_pattern(con, music, file);
            if (!p) return music.last_load_error;
            module.patterns[patterns++] = p;
        } else if (!file.skip(size)) {
            return load_error::damaged;
        }
    }
    return 0;
}

// The file's length, and the position at `offset`; false when either fails.
bool find_start(ModuleFile& file, std::uint32_t offset) {
    DosResult length = dos_seek(file.con, file.handle, 0, DosSeek::end);
    if (!length.ok() || offset > 0x7FFFFFFF || !file_seek(file.con, file.handle, std::int32_t(offset), DosSeek::set))
        return false;
    file.end = length.value;
    file.position = file.buffer_at = offset;
    return true;
}
}  // namespace

MusicModule* load_module(Console& con, MusicState& music, const std::string& name, std::uint32_t offset) {
    void* memory = dos_alloc_record(con, module_record_bytes, sizeof(MusicModule));
    if (!memory) return fail(music, load_error::no_memory);
    MusicModule* module = new (memory) MusicModule{};

    ModuleFile file(con);
    file.handle = file_open(con, name);
    if (file.handle < 0) {
        free_module(con, music.kit, module);
        return fail(music, load_error::not_found);
    }

    std::uint16_t code = 0;
    std::uint8_t head[12];
    if (!find_start(file, offset) || !file.read(head, 12))
        code = load_error::damaged;
    else if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "DSMF", 4) != 0)
        code = load_error::bad_format;
    else
        code = read_chunks(con, music, file, *module, read_u32(head + 4) - 4);

    file_close(con, file.handle);
    if (code != 0) {
        free_module(con, music.kit, module);
        return fail(music, code);
    }
    return module;
}

InstrumentHeader* read_instrument(Console& con, MusicState& music, ModuleFile& file) {
    void* memory = dos_alloc_record(con, instrument_record_bytes, sizeof(InstrumentHeader));
    if (!memory) return fail(music, load_error::no_memory);
    InstrumentHeader* h = new (memory) InstrumentHeader{};
    auto give_up = [&](std::uint16_t code) {
        if (h->samples) dos_free(con, h->samples);
        dos_free(con, h);
        return fail(music, code);
    };

    if (!file.read(h->bytes, instrument_header_bytes)) return give_up(load_error::damaged);
    const std::uint32_t length = h->length();
    if (length == 0) return h;
    if (length >= 65536) return give_up(load_error::damaged);
    h->samples = static_cast<std::uint8_t*>(dos_alloc(con, length));
    if (!h->samples) return give_up(load_error::no_memory);
    if (!file.read(h->samples, length)) return give_up(load_error::damaged);
    if (!kit_upload_sample(music.kit, h)) return give_up(load_error::no_card_memory);
    if (kit_sample_storage(music.kit) == 2) {
        dos_free(con, h->samples);
        h->samples = nullptr;
    }
    return h;
}

PatternBlock* read_pattern(Console& con, MusicState& music, ModuleFile& file) {
    std::uint8_t word[2];
    if (!file.read(word, 2)) return fail(music, load_error::damaged);
    const std::uint16_t length = read_u16(word);
    if (length < 2) return fail(music, load_error::damaged);
    auto* block = static_cast<PatternBlock*>(dos_alloc(con, length));
    if (!block) return fail(music, load_error::no_memory);
    std::memcpy(block, word, 2);
    if (!file.read(block + 2, length - 2u)) {
        dos_free(con, block);
        return fail(music, load_error::damaged);
    }
    return block;
}

void free_instrument(Console& con, KitDriver& kit, InstrumentHeader* h) {
    if (!h) return;
    if (h->has_data()) {
        kit_free_sample(kit, h);
        if (kit_sample_storage(kit) != 2 && h->samples) dos_free(con, h->samples);
    }
    dos_free(con, h);
}

void free_module(Console& con, KitDriver& kit, MusicModule* module) {
    if (!module) return;
    for (InstrumentHeader* h : module->instruments) free_instrument(con, kit, h);
    for (PatternBlock* p : module->patterns)
        if (p) dos_free(con, p);
    dos_free(con, module);
}
