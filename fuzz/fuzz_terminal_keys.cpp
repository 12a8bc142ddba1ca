// The bytes a terminal sends while the magazine runs in it: whatever a
// person types, pastes or a terminal answers, split into reads at arbitrary
// points (the input's first byte seeds where the reads break).
//
// Beyond "no crash": every byte is decoded within one timeout of silence, so
// nothing stays pending and the reader is never wedged.
#include <cstdint>
#include <vector>

#include "frontends/terminal/terminal_keys.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 4096) return -1;
    const unsigned split = data[0] % 7 + 1;
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    std::size_t n = size - 1;

    TerminalKeyReader reader;
    std::vector<TerminalKey> keys;
    std::uint64_t now = 1'000'000'000;
    for (std::size_t at = 0; at < n; at += split) {
        reader.feed(bytes + at, std::min<std::size_t>(split, n - at), now, keys);
        now += 1'000'000;
    }
    reader.idle(now + TerminalKeyReader::esc_timeout_ns, keys);
    reader.idle(now + 2 * TerminalKeyReader::esc_timeout_ns, keys);
    fuzz_check(!reader.pending(), "silence decodes every byte");
    return 0;
}
