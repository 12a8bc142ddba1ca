// The terminal's bytes for key presses, as the BIOS would have given them.
#include "frontends/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// The reader is handed its time in nanoseconds with each call, so these tests choose the clock
// themselves and never sleep.
constexpr std::uint64_t ms = 1'000'000;

// The BIOS codes (scan << 8 | character) of the keys read from `bytes` fed at
// once, after the Esc timeout has passed.
std::vector<int> keys_of(const std::string& bytes, bool stop_as_minus_one = true) {
    // A new reader for each call, so bytes left unfinished by one case cannot change the next.
    TerminalKeyReader reader;
    std::vector<TerminalKey> keys;
    reader.feed(bytes.data(), bytes.size(), 1000 * ms, keys);
    // Exactly the timeout after the feed. Without this call a lone Esc would stay held back and
    // its case would come out empty.
    reader.idle(1000 * ms + TerminalKeyReader::esc_timeout_ns, keys);
    std::vector<int> codes;
    // A stop request has no BIOS code and becomes -1, which no scan and character pair gives. Up
    // has scan 0x48 and character 0, so it becomes 0x4800.
    for (const TerminalKey& k : keys)
        codes.push_back(k.kind == TerminalKey::stop && stop_as_minus_one ? -1 : k.stroke.scan << 8 | k.stroke.ascii);
    return codes;
}

struct Case {
    const char* name;
    // Built from a literal, so it ends at the first zero byte. A hex escape also takes in every
    // hex digit after it: split the literal where such a character follows.
    std::string bytes;
    std::vector<int> codes;
};

TEST(TerminalKeys, SequencesOfCommonTerminalsGiveTheBiosCodes) {
    // In "1;5A" the modifier is 1 plus 4 for Ctrl. SGR wheel buttons are 64 up and 65 down, and 81
    // is 65 plus 16 for Ctrl. The classic report adds 32 to the button: '`' is 96, so 64, and '#'
    // is 35, so 3, a release.
    const Case cases[] = {
        {"Up Down Right Left (normal mode)", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"cursor keys in application mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
        {"Home End as CSI H/F and SS3 H/F", "\x1b[H\x1b[F\x1bOH\x1bOF", {0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"Home End as tilde keys (tmux, rxvt)", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {0x4700, 0x4F00, 0x4700, 0x4F00}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
        {"Enter Backspace (DEL and BS) Tab", "\r\x7f\x08\t", {0x1C0D, 0x0E08, 0x0E08, 0x0F09}},
        {"Shift+Tab", "\x1b[Z", {0x0F00}},
        {"Ctrl+Up Ctrl+Left Ctrl+PgDn (xterm modifiers)", "\x1b[1;5A\x1b[1;5D\x1b[6;5~", {0x8D00, 0x7300, 0x7600}},
        {"Alt+Down Shift+End", "\x1b[1;3B\x1b[1;2F", {0xA000, 0x4F00}},
        {"a third parameter is ignored", "\x1b[1;5;9A", {0x8D00}},
        {"F1-F4 as SS3, F5 F10 F12 as tilde keys",
         "\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[21~\x1b[24~",
         {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00, 0x4400, 0x8600}},
        {"Linux console F1", "\x1b[[A", {0x3B00}},
        {"letters, digits and punctuation with US scan codes", "aZ5 ;", {0x1E61, 0x2C5A, 0x0635, 0x3920, 0x273B}},
        {"Ctrl+A and Ctrl+Z", "\x01\x1a", {0x1E01, 0x2C1A}},
        {"UTF-8 characters of code page 437", "\xc3\xa9\xe2\x96\x91\xc2\xa3", {0x0082, 0x00B0, 0x009C}},
        {"characters outside code page 437 are dropped",
         "\xe2\x82\xac"
         "x",
         {0x2D78}},
        {"Alt+x", "\x1bx", {0x2D00}},
        {"a lone Esc after the timeout", "\x1b", {0x011B}},
        {"Esc Esc is two Esc keys", "\x1b\x1b", {0x011B, 0x011B}},
        {"Esc pressed before a cursor key", "\x1b\x1b[A", {0x011B, 0x4800}},
        {"unknown sequences are swallowed (focus report, mouse-less CSI)",
         "\x1b[I\x1b[?1;2c"
         "q",
         {0x1071}},
        {"Ctrl+C asks to stop", "\x03", {-1}},
        {"mouse wheel up and down (SGR reports, with Ctrl) are Up and Down",
         "\x1b[<64;10;5M\x1b[<65;10;5M\x1b[<81;1;1M",
         {0x4800, 0x5000, 0x5000}},
        {"mouse wheel in the classic report", "\x1b[M`!!\x1b[Ma!!", {0x4800, 0x5000}},
        {"clicks, releases and moves are dropped", "\x1b[<0;3;4M\x1b[<0;3;4m\x1b[<35;3;4M\x1b[M #!q", {0x1071}},
    };
    // Whole lists are compared, so an extra, missing or misplaced key fails too.
    for (const Case& c : cases) EXPECT_EQ(keys_of(c.bytes), c.codes) << c.name;
}

TEST(TerminalKeys, LoneEscWaitsForTheTimeoutButASequenceDoesNot) {
    TerminalKeyReader reader;
    std::vector<TerminalKey> keys;
    reader.feed("\x1b", 1, 0, keys);
    EXPECT_TRUE(keys.empty());
    // The Esc came at time 0: one nanosecond short of the limit it is still held, and at the limit
    // it is given out.
    reader.idle(TerminalKeyReader::esc_timeout_ns - 1, keys);
    EXPECT_TRUE(keys.empty()) << "an Esc may still be the start of a sequence";
    reader.idle(TerminalKeyReader::esc_timeout_ns, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].stroke.scan, 0x01);

    // A sequence split across two reads is one key, without waiting.
    keys.clear();
    // No idle call follows, so the key has to come from the second feed itself.
    reader.feed("\x1b[", 2, 100 * ms, keys);
    reader.feed("6~", 2, 101 * ms, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].stroke.scan, 0x51);
    // Nothing may be left over that a later idle call could turn into another key.
    EXPECT_FALSE(reader.pending());

    // A cut-off UTF-8 character waits for its second byte.
    keys.clear();
    reader.feed("\xc3", 1, 200 * ms, keys);
    reader.feed("\xa9", 1, 201 * ms, keys);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].stroke.ascii, 0x82);
}

TEST(TerminalKeys, NoiseNeverWedgesTheReader) {
    // Long junk without a final byte, stray continuation bytes, then a key.
    std::string junk = "\x1b[" + std::string(200, '1') + "\x80\xbf" + "k";
    // Only the last code is checked: what the junk itself yields is left open, as long as the k
    // after it arrives.
    std::vector<int> codes = keys_of(junk);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), 0x256B);
}
}  // namespace
