#pragma once
// A fresh machine for each test, on virtual time, and the console a program
// would be handed on it.
#include <gtest/gtest.h>

#include <ctime>

#include "console/console.h"
#include "pc/machine.h"

class MachineTest : public ::testing::Test {
protected:
    MachineTest() { console_init(con); }

    // Puts keys in the BIOS buffer: character codes, or 0x100*scan for extended keys.
    void type(std::initializer_list<int> keys) {
        for (int k : keys)
            m.keyboard.push(k >= 0x100 ? KeyStroke{0, std::uint8_t(k >> 8)} : KeyStroke{std::uint8_t(k), 0});
    }
    // Writes one cell of the screen (1-based column and row) straight into text memory.
    void put(int x, int y, std::uint8_t ch, std::uint8_t attr) {
        std::uint8_t* cell = m.text.cell(x - 1, y - 1);
        cell[0] = ch;
        cell[1] = attr;
    }
    std::uint8_t char_at(int x, int y) const { return m.text.bytes[std::size_t(((y - 1) * 80 + (x - 1)) * 2)]; }
    std::uint8_t attr_at(int x, int y) const { return m.text.bytes[std::size_t(((y - 1) * 80 + (x - 1)) * 2 + 1)]; }
    // Stops the real-time clock at a fixed moment.
    void fix_clock(int year, int month, int day, int hour, int minute, int second) {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        m.rtc.fixed = t;
    }
    std::string row_text(int y) const {
        std::string s;
        for (int x = 1; x <= 80; ++x) s += char(char_at(x, y));
        return s;
    }

    Machine m;
    Console con{m};
};
