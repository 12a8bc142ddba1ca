// The command line: what each program takes, what it refuses and why.
#include "frontends/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
const ProgramInfo zine{ProgramInfo::zine, "zine", "MoonQuill issue #3", "Read the magazine.", {"MoonQuill issue #3"}};
const ProgramInfo setup{
    ProgramInfo::setup, "setup", "MoonQuill sound setup", "Choose the sound card.", {"MoonQuill issue #3"}};

PlatformOptions parse(const ProgramInfo& program, std::vector<std::string> args) {
    args.insert(args.begin(), program.name);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return parse_platform_options(program, int(argv.size()), argv.data());
}
}  // namespace

TEST(PlatformOptions, TakesEveryOptionOfItsProgram) {
    PlatformOptions o = parse(zine, {"--headless", "--keys", "Esc", "--heap-kb", "64", "--cpu", "8086", "--wav",
                                     "music.wav", "--dir", "/tmp", "--transcript", "t.jsonl"});
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.mode, PlatformOptions::Mode::headless);
    EXPECT_EQ(o.keys.size(), 1u);
    EXPECT_EQ(o.heap_bytes, 64u * 1024);
    EXPECT_EQ(o.cpu_class, 86) << "an 8086 is older than a 286, whatever the number";
    EXPECT_EQ(o.dir, "/tmp");
    EXPECT_EQ(o.wav_path.front(), '/') << "output paths do not move with --dir";
    EXPECT_TRUE(parse(setup, {"-h"}).help);
    EXPECT_TRUE(parse(setup, {"--version"}).version);
}

TEST(PlatformOptions, RefusesWhatItDoesNotUnderstandByName) {
    const struct {
        const ProgramInfo* program;
        std::vector<std::string> args;
        const char* error_names;
    } cases[] = {
        {&zine, {"--bogus"}, "--bogus"},
        {&zine, {"extra"}, "extra"},
        {&zine, {"-x"}, "-x"},
        {&zine, {"--window", "--terminal"}, "choose one"},
        {&zine, {"--cpu", "8087"}, "8087"},
        {&zine, {"--cpu", "386x"}, "386x"},
        {&zine, {"--heap-kb", "-4"}, "--heap-kb"},
        {&zine, {"--keys"}, "needs a value"},
        {&zine, {"--headless", "--keys", "Entr"}, "Entr"},
        {&zine, {"--png", "shots"}, "--headless"},
        {&zine, {"--terminal", "--realtime"}, "--headless"},
        {&zine, {"--headless", "--square-pixels"}, "--window"},
        {&setup, {"--headless", "--wav", "x.wav"}, "--wav"},
        {&setup, {"--cpu", "286"}, "--cpu"},
    };
    for (const auto& c : cases) {
        const PlatformOptions o = parse(*c.program, c.args);
        EXPECT_NE(o.error.find(c.error_names), std::string::npos) << c.args[0] << ": '" << o.error << "'";
    }
}

TEST(PlatformOptions, HelpListsOnlyTheOptionsOfItsProgram) {
    const std::string z = platform_options_help(zine), s = platform_options_help(setup);
    EXPECT_EQ(z.rfind("Usage: zine [options]\nRead the magazine.\n", 0), 0u) << z;
    EXPECT_EQ(s.rfind("Usage: setup [options]\nChoose the sound card.\n", 0), 0u) << s;
    for (const char* both :
         {"--window", "--terminal", "--headless", "--dir DIR", "--keys SCRIPT", "--version", "-h, --help"}) {
        EXPECT_NE(z.find(both), std::string::npos) << both;
        EXPECT_NE(s.find(both), std::string::npos) << both;
    }
    for (const char* zine_only : {"--wav FILE", "--cpu N"}) {
        EXPECT_NE(z.find(zine_only), std::string::npos) << zine_only;
        EXPECT_EQ(s.find(zine_only), std::string::npos) << zine_only;
    }
}
