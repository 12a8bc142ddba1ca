#pragma once
// Music modules built by the tests: byte-level pieces for the loader's
// failure cases, and short playable songs written by the tools' DSMF writer.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/dsmf/dsmf_song.h"

using Bytes = std::vector<std::uint8_t>;

namespace test_modules {

Bytes chunk(const char* id, const Bytes& data);
// "RIFF", the size of everything after it, "DSMF", then the chunks.
Bytes riff(const std::vector<Bytes>& chunks);
Bytes song_chunk(int channels = 4, const Bytes& orders = {0});
// An instrument chunk whose sample holds `length` bytes of `fill`.
Bytes instrument_chunk(std::uint32_t length, std::uint16_t flags = 0x02, std::uint8_t fill = 0x40);
// A pattern of 64 empty rows.
Bytes pattern_chunk();

// A playable song: a looped square wave playing a rising phrase on channel
// 1, with `patterns` patterns of 64 rows at the given speed.
dsmf::Song square_song(int patterns = 1, int speed = 6);
Bytes bytes_of(const dsmf::Song& song);

void write_file(const std::string& name, const Bytes& bytes);

}  // namespace test_modules
