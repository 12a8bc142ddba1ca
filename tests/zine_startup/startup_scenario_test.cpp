// The magazine's start and end as a reader meets them: the real binary,
// headless, in a scratch directory holding the magazine's files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
using Bytes = std::vector<std::uint8_t>;

class ZineRun : public ::testing::Test {
protected:
    // The scratch directory is a member and so exists before this body runs and copies the
    // magazine into it.
    ZineRun() { copy_magazine_files(dir.path()); }
    // Plays one scripted session of the real program. The result holds the exit code, both output
    // streams and the screen snapshots.
    ScenarioRun run(const std::string& keys, const std::vector<std::string>& extra = {}) {
        return run_headless(ZINE_BIN, dir.path(), keys, extra);
    }
    ScratchDir dir;
};

// With a start position of 0, rfind can match at the very beginning and nowhere else.
bool starts_with(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
}  // namespace

TEST_F(ZineRun, EscOnTheMainMenuShowsTheEndScreenAndCountsTheRun) {
    ScratchDir::write("mq-03.cfg", {0, 0, 0});
    ScenarioRun r = run("Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{1, 0, 0}));
    // The last snapshot shows the screen as the program left it, together with its exit code.
    const auto& end = r.last();
    EXPECT_EQ(end["exit"], 0);
    // Column 1 of row 12, directly below the eleven rows of the end screen. The blank rows and the
    // eleven newlines checked further down follow from the same layout.
    EXPECT_EQ(end["cursor"], nlohmann::json::array({1, 12}));
    EXPECT_TRUE(starts_with(ScenarioRun::row(end, 6), "  We hope you enjoyed reading MoonQuill issue #3."));
    EXPECT_TRUE(starts_with(ScenarioRun::row(end, 7), "  feel free to contact us via any of the following methods."));
    EXPECT_TRUE(starts_with(ScenarioRun::row(end, 8), "  looking for writers and vga & ansi artists."));
    EXPECT_EQ(ScenarioRun::attr(end, 3, 6), 0x03);
    for (int row = 12; row <= 25; ++row) EXPECT_EQ(ScenarioRun::row(end, row), std::string(80, ' '));
    // The end screen stays in the host terminal: eleven rows, then the prompt.
    EXPECT_NE(r.out.find("We hope you enjoyed reading MoonQuill issue #3."), std::string::npos);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 11);
}

TEST_F(ZineRun, SettingsFileFailuresEndWithTheirRuntimeErrors) {
    struct Case {
        const char* name;
        Bytes contents;  // empty: no file
        bool read_only;
        int code;
        // The one-byte file shows the order of work: 7 has already become 8 on disk when reading
        // the next byte fails with 100.
        Bytes after;
    } cases[] = {
        {"missing", {}, false, 2, {}},
        {"read-only", {0, 1, 0}, true, 5, {0, 1, 0}},
        {"one byte", {7}, false, 100, {8}},
        {"two bytes", {7, 1}, false, 100, {8, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the file of the previous case, so that the case without a file really finds none.
        std::remove("mq-03.cfg");
        if (!c.contents.empty()) ScratchDir::write("mq-03.cfg", c.contents);
        if (c.read_only) chmod("mq-03.cfg", 0444);
        ScenarioRun r = run("Esc");
        EXPECT_EQ(r.exit_code, c.code);
        char expected[32];
        // Codes are padded to three digits: 2 is printed as 002.
        std::snprintf(expected, sizeof expected, "Runtime error %03d at ", c.code);
        auto at = r.out.find(expected);
        // The position is needed below, and taking a substring from npos would throw, hence an
        // ASSERT.
        ASSERT_NE(at, std::string::npos) << r.out;
        // "Runtime error NNN at XXXX:XXXX." with upper-case hexadecimal groups
        std::string location = r.out.substr(at + 21, 10);
        // The text up to the address is 21 characters long: 14 for the words, 3 for the code and 4
        // for the second word with its spaces. In the ten characters after it, the colon stands at
        // index 4 and the period at index 9.
        EXPECT_TRUE(std::all_of(location.begin(), location.begin() + 9, [](char ch) {
            return ch == ':' || std::isxdigit(static_cast<unsigned char>(ch));
        })) << location;
        EXPECT_EQ(location[4], ':');
        EXPECT_EQ(location[9], '.');
        EXPECT_NE(r.out.find("MOONQUILL ISSUE #3"), std::string::npos);  // the title came first
        if (!c.after.empty()) {
            EXPECT_EQ(ScratchDir::read("mq-03.cfg"), c.after);
        }
        chmod("mq-03.cfg", 0644);
    }
}

TEST_F(ZineRun, RunCountWrapsAndBytesAfterTheThirdStayUntouched) {
    ScratchDir::write("mq-03.cfg", {255, 2, 6, 0xAB, 0xCD});
    ScenarioRun r = run("Esc");
    EXPECT_EQ(r.exit_code, 0);
    // The count is one byte, so 255 + 1 is stored as 0. The flag and the font go back as they were
    // read.
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{0, 2, 6, 0xAB, 0xCD}));
}

TEST_F(ZineRun, RefusedProcessorEndsAtOnceWithExitCodeZero) {
    ScratchDir::write("mq-03.cfg", {4, 1, 0});
    ScenarioRun r = run("Esc", {"--cpu", "286"});
    EXPECT_EQ(r.exit_code, 0);
    // The message is the entire output, so no title was printed. The unchanged count of 4 shows
    // that the processor is tested before the settings are read.
    EXPECT_EQ(r.out, "This program requires at least an 80386 processor.\n");
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{4, 1, 0}));
}

TEST_F(ZineRun, CtrlBreakStopsSafelyWithoutWritingTheChoices) {
    ScratchDir::write("mq-03.cfg", {4, 1, 3});
    ScenarioRun r = run("Ctrl-Break");
    EXPECT_EQ(r.exit_code, 255);
    // The count was raised at the start, so it stays at 5 although the run was broken off.
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{5, 1, 3}));
    // A script that has run out stops the same way.
    r = run("");
    EXPECT_EQ(r.exit_code, 255);
    EXPECT_EQ(r.last()["exit"], 255);
}

TEST_F(ZineRun, UnknownKeyTokensAreRefusedBeforeTheProgramStarts) {
    ScratchDir::write("mq-03.cfg", {4, 1, 3});
    // The first token is valid and the second is not. No snapshot and an unchanged count show that
    // the whole script is checked before any key is played.
    ScenarioRun r = run("Esc Escape");
    EXPECT_NE(r.exit_code, 0);
    EXPECT_NE(r.err.find("Escape"), std::string::npos);
    EXPECT_TRUE(r.snapshots.empty());
    EXPECT_EQ(ScratchDir::read("mq-03.cfg"), (Bytes{4, 1, 3}));
}

TEST_F(ZineRun, HeadlessRunsAreDeterministic) {
    auto transcript = [&] {
        // The file is written anew for each transcript. Every run raises the count, so the second
        // would otherwise start from other settings than the first.
        ScratchDir::write("mq-03.cfg", {0, 1, 2});
        ScenarioRun r = run("snap wait:300 snap Down Enter snap Esc Esc Esc");
        std::string all;
        for (const auto& s : r.snapshots) all += s.dump() + "\n";
        return all;
    };
    std::string first = transcript();
    // Two empty transcripts would be equal as well, so the first must hold something before the
    // comparison means anything.
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, transcript());
}
