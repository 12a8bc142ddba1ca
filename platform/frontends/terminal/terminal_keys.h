#pragma once
// Turns the bytes a terminal sends for key presses into BIOS keystrokes:
// UTF-8 characters, control codes, and the escape sequences of xterm-like
// terminals and the Linux console (with xterm's modifier parameters). A lone
// Esc is only known once no further byte has followed for a short while.
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bios_keyboard.h"

struct TerminalKey {
    enum Kind { key, stop } kind = key;  // stop: Ctrl+C
    KeyStroke stroke{0, 0};
};

class TerminalKeyReader {
public:
    static constexpr std::uint64_t esc_timeout_ns = 25'000'000;

    // Bytes that arrived at host time `now_ns`; appends the keys now complete.
    void feed(const char* bytes, std::size_t n, std::uint64_t now_ns, std::vector<TerminalKey>& out);
    // No bytes arrived: a sequence left incomplete past the timeout is taken
    // as the keys it began with (a lone Esc is the Esc key).
    void idle(std::uint64_t now_ns, std::vector<TerminalKey>& out);
    bool pending() const { return !buffer_.empty(); }

private:
    void decode(std::vector<TerminalKey>& out, bool flush);

    std::string buffer_;
    std::uint64_t waiting_since_ns_ = 0;
};
