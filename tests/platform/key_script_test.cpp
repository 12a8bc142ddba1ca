/*
 * Checks that a key script becomes a list of keys, waits, snaps and stops, and that a bad token is
 * named in the error.
 */
#include "frontends/key_script.h"

#include <gtest/gtest.h>

TEST(KeyScript, ParsesKeysTextCodesWaitsAndSnaps) {
    KeyScriptResult r = parse_key_script("Enter Up \"a\\\"b\\\\\" char:200 wait:15 snap Ctrl-Break");
    ASSERT_TRUE(r.error.empty()) << r.error;
    // The quoted text gives four items, as each escape yields one character: a, a quote, b and a
    // backslash. The six other tokens make it ten.
    ASSERT_EQ(r.items.size(), 10u);
    EXPECT_EQ(r.items[0].ascii, 13);
    EXPECT_EQ(r.items[0].scan, 0x1C);
    EXPECT_EQ(r.items[1].ascii, 0);
    EXPECT_EQ(r.items[1].scan, 0x48);
    EXPECT_EQ(r.items[2].ascii, 'a');
    EXPECT_EQ(r.items[3].ascii, '"');
    EXPECT_EQ(r.items[4].ascii, 'b');
    EXPECT_EQ(r.items[5].ascii, '\\');
    EXPECT_EQ(r.items[6].ascii, 200);
    EXPECT_EQ(r.items[7].kind, ScriptItem::wait);
    EXPECT_EQ(r.items[7].ms, 15u);
    EXPECT_EQ(r.items[8].kind, ScriptItem::snap);
    EXPECT_EQ(r.items[9].kind, ScriptItem::stop);
}

TEST(KeyScript, RefusesUnknownTokensByName) {
    for (const char* bad : {"Entr", "char:0", "char:256", "wait:x", "\"open"}) {
        KeyScriptResult r = parse_key_script(std::string("Esc ") + bad);
        EXPECT_NE(r.error.find(std::string(bad).substr(0, 4)), std::string::npos) << bad << ": " << r.error;
    }
}
