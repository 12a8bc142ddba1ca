#pragma once
// The BIOS keyboard buffer: up to 15 keystrokes, each a character code and a
// scan code. Extended keys (cursor keys, Home, End, ...) carry character code
// 0 and their scan code.
#include <cstdint>
#include <deque>

struct KeyStroke {
    std::uint8_t ascii;
    std::uint8_t scan;
};

struct BiosKeyboard {
    static constexpr std::size_t capacity = 15;
    std::deque<KeyStroke> buffer;

    bool push(KeyStroke k) {
        if (buffer.size() >= capacity) return false;
        buffer.push_back(k);
        return true;
    }
    bool empty() const { return buffer.empty(); }
    KeyStroke pop() {
        KeyStroke k = buffer.front();
        buffer.pop_front();
        return k;
    }
};
