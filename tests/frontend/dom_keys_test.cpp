// The browser's key events reach the program as the window's do: the same
// BIOS codes for special keys with their modifiers, Ctrl and Alt
// combinations by the key's place, typed characters through code page 437,
// and Ctrl+Break / Ctrl+C as a stop.
#include "frontends/browser/dom_keys.h"

#include <gtest/gtest.h>

namespace {
// Runs a table of browser key events through the translator and compares the kind of result and,
// for a stroke, its character and scan code. Each row is one event with its expected outcome, and
// its description labels a failure. Strokes, stops and ignored keys share the table, so a new key
// rule needs just another row.
struct Case {
    const char* what;
    // Holds the browser's key value, then its physical code, then the Shift, Ctrl and Alt flags;
    // flags left out of a row are false.
    DomKey key;
    DomKeyResult::Kind kind;
    // Compared for strokes; the zeros in stop and none rows are fillers.
    std::uint8_t ascii, scan;
};

// Some rows set the key value against the place to show which one decides. With Ctrl, "q" on KeyA
// gives 0x01 and scan 0x1E, the A key's place, while Ctrl and Alt together with "@" keep the typed
// character.
const Case cases[] = {
    {"arrow", {"ArrowUp", "ArrowUp"}, DomKeyResult::stroke, 0x00, 0x48},
    {"keypad arrow (NumLock off)", {"ArrowDown", "Numpad2"}, DomKeyResult::stroke, 0x00, 0x50},
    {"Enter", {"Enter", "Enter"}, DomKeyResult::stroke, 0x0D, 0x1C},
    {"Ctrl+Enter", {"Enter", "Enter", false, true}, DomKeyResult::stroke, 0x0A, 0x1C},
    {"Esc", {"Escape", "Escape"}, DomKeyResult::stroke, 0x1B, 0x01},
    {"Shift+Tab", {"Tab", "Tab", true}, DomKeyResult::stroke, 0x00, 0x0F},
    {"Ctrl+PgDn", {"PageDown", "PageDown", false, true}, DomKeyResult::stroke, 0x00, 0x76},
    {"Alt+F1", {"F1", "F1", false, false, true}, DomKeyResult::stroke, 0x00, 0x68},
    {"F12", {"F12", "F12"}, DomKeyResult::stroke, 0x00, 0x86},
    {"Space", {" ", "Space"}, DomKeyResult::stroke, 0x20, 0x39},
    {"letter", {"a", "KeyA"}, DomKeyResult::stroke, 'a', 0x1E},
    {"shifted letter", {"Q", "KeyQ", true}, DomKeyResult::stroke, 'Q', 0x10},
    {"keypad digit (NumLock on)", {"7", "Numpad7"}, DomKeyResult::stroke, '7', 0x08},
    {"code page 437 letter", {"\xC3\xA9", "Digit2"}, DomKeyResult::stroke, 0x82, 0x00},
    {"Ctrl by place", {"q", "KeyA", false, true}, DomKeyResult::stroke, 0x01, 0x1E},
    {"Alt by place", {"x", "KeyX", false, false, true}, DomKeyResult::stroke, 0x00, 0x2D},
    {"AltGr as Ctrl+Alt types", {"@", "KeyQ", false, true, true}, DomKeyResult::stroke, '@', 0x03},
    {"Ctrl+Break", {"Cancel", "Pause", false, true}, DomKeyResult::stop, 0, 0},
    {"Ctrl+C", {"c", "KeyC", false, true}, DomKeyResult::stop, 0, 0},
    {"Ctrl off the main block", {"Unidentified", "IntlRo", false, true}, DomKeyResult::none, 0, 0},
    {"a dead key", {"Dead", "BracketLeft"}, DomKeyResult::none, 0, 0},
    {"a character code page 437 lacks", {"\xE2\x82\xAC", "KeyE"}, DomKeyResult::none, 0, 0},
    {"a key name the BIOS lacks", {"AudioVolumeUp", "AudioVolumeUp"}, DomKeyResult::none, 0, 0},
};

TEST(DomKeys, TranslateAsTheWindowDoes) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DomKeyResult r = translate_dom_key(c.key);
        EXPECT_EQ(r.kind, c.kind);
        // The other kinds carry no character or scan code to check.
        if (c.kind == DomKeyResult::stroke) {
            EXPECT_EQ(r.stroke_value.ascii, c.ascii);
            EXPECT_EQ(r.stroke_value.scan, c.scan);
        }
    }
}
}  // namespace
