#pragma once
// A fresh machine and reader state, the renderer bound to the machine's
// console and in its start-up state, plus helpers for reading the page back.
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "tests/support/scratch_dir.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/reader/font_bank.h"
#include "zine/reader/reader_state.h"

class ReaderTest : public MachineTest {
protected:
    ReaderState reader;
    ReaderTest() { ansi_init(reader.ansi, con); }

    // Marks every byte of the text memory, so cells the renderer leaves alone
    // stay visible (a drawn blank differs from an untouched cell).
    void mark_memory(std::uint8_t ch = '.', std::uint8_t attribute = 0x01) {
        for (std::size_t i = 0; i < m.text.bytes.size(); i += 2) {
            m.text.bytes[i] = ch;
            m.text.bytes[i + 1] = attribute;
        }
    }

    // Text of page row y (1-204), trailing marks removed.
    std::string page_row(int y, char mark = '.') const {
        std::string s = row_text(y);
        while (!s.empty() && s.back() == mark) s.pop_back();
        return s;
    }

    // The 128 bytes after row 204 belong to no cell of the page.
    bool tail_untouched(std::uint8_t ch = '.', std::uint8_t attribute = 0x01) const {
        for (std::size_t i = 204 * 160; i < m.text.bytes.size(); i += 2)
            if (m.text.bytes[i] != ch || m.text.bytes[i + 1] != attribute) return false;
        return true;
    }
};

// Code page 437 bytes of a library file: "\xFE" "KEY" "\xFE" style markers.
inline std::string marker(std::string_view key) { return "\xFE" + std::string(key) + "\xFE"; }

inline void write_file(const std::string& name, std::string_view bytes) {
    ScratchDir::write(name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}
