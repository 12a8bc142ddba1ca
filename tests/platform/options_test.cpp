// The command line: what each program takes, what it refuses and why.
#include "frontends/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Two programs, because the options depend on the program: --wav, --cpu, --mute and --list, for
// instance, are refused for setup.
const ProgramInfo zine{ProgramInfo::zine, "zine", "MoonQuill issue #3", "Read the magazine.", {"MoonQuill issue #3"}};
const ProgramInfo setup{
    ProgramInfo::setup, "setup", "MoonQuill sound setup", "Choose the sound card.", {"MoonQuill issue #3"}};

// Calls the parser as main would, with the program's name as the first argument. The argv pointers
// lead into the strings of args, so they are collected only after the insert, which can move those
// strings. No null pointer closes the array: the count alone marks its end.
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
    // The option counts in KiB and the result in bytes.
    EXPECT_EQ(o.heap_bytes, 64u * 1024);
    EXPECT_EQ(o.cpu_class, 86) << "an 8086 is older than a 286, whatever the number";
    EXPECT_EQ(o.dir, "/tmp");
    // music.wav was given as a relative path, so a leading slash shows that it was made absolute.
    EXPECT_EQ(o.wav_path.front(), '/') << "output paths do not move with --dir";
    EXPECT_TRUE(parse(setup, {"-h"}).help);
    EXPECT_TRUE(parse(setup, {"--version"}).version);
}

TEST(PlatformOptions, RefusesWhatItDoesNotUnderstandByName) {
    // error_names is a piece of text that the error must contain, not the whole message. Mostly it
    // is the argument at fault, but it can also be the option that was missing: --png without
    // --headless has to name --headless.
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
        // Numbers have their ranges.
        {&zine, {"--heap-kb", "99999999"}, "from 1 to 640"},
        {&zine, {"--heap-kb", "0"}, "from 1 to 640"},
        {&zine, {"--heap-kb=12k"}, "'12k'"},
        {&zine, {"--disk-free", "-1"}, "from 0 to"},
        {&zine, {"--volume", "101"}, "from 0 to 100"},
        {&zine, {"--scale", "0"}, "from 1 to 8"},
        {&zine, {"--size", "100x100"}, "--size"},
        {&zine, {"--size", "800"}, "--size"},
        {&zine, {"--scale", "2", "--size", "1440x1080"}, "choose one of --scale and --size"},
        {&zine, {"--terminal", "--fullscreen"}, "--window"},
        {&zine, {"--export", "out", "--article", "QUOTES"}, "--export"},
        {&setup, {"--mute"}, "--mute"},
        {&setup, {"--list"}, "--list"},
        // The conventions of the command line: --name=value, and -- ending the options.
        {&zine, {"--window=yes"}, "takes no value"},
        {&zine, {"--dir="}, "needs a folder"},
        {&zine, {"--", "--window"}, "unexpected argument '--window'"},
    };
    for (const auto& c : cases) {
        const PlatformOptions o = parse(*c.program, c.args);
        // Arguments that are wrongly accepted fail here too, since an empty error contains none of
        // these texts.
        EXPECT_NE(o.error.find(c.error_names), std::string::npos) << c.args[0] << ": '" << o.error << "'";
    }
}

TEST(PlatformOptions, ValuesComeAfterTheOptionOrAfterAnEqualsSign) {
    // Only the first equals sign separates name and value, so the folder keeps its own: /tmp/a=b.
    // The last -- ends the options, and nothing has to follow it.
    PlatformOptions o = parse(zine, {"--dir=/tmp/a=b", "--heap-kb=64", "--volume", "30", "--size=1280x960", "--"});
    ASSERT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.dir, "/tmp/a=b");
    EXPECT_EQ(o.heap_bytes, 64u * 1024);
    EXPECT_EQ(o.volume, 30);
    EXPECT_EQ(o.mute, false) << "a volume turns the sound on";
    // --size fills in the width and height alone; the position stays at zero and full screen stays
    // off.
    EXPECT_EQ(o.window, (WindowPlacement{0, 0, false, 1280, 960, false}));
    EXPECT_TRUE(o.window_asked);
    EXPECT_EQ(parse(zine, {"--mute"}).mute, true);
    // mute has three states: true, false and no value. The last means that neither --mute nor
    // --volume was given, which must stay distinct from false, or a remembered mute would be lost
    // at the next start.
    EXPECT_FALSE(parse(zine, {}).mute.has_value()) << "the last run's choice stands";
}

TEST(PlatformOptions, AnArticleIsOpenedByTheKeysOfItsProgramBeforeAHeadlessRunsOwn) {
    ProgramInfo reader = zine;
    // Turns an article's name into the key script that opens it. For a name it does not know it
    // returns nullopt, which the parser reports as an error with that name.
    reader.article_keys = [](std::string_view name) -> std::optional<std::string> {
        if (name == "QUOTES") return "Down Enter Enter";
        return std::nullopt;
    };
    const PlatformOptions o = parse(reader, {"--headless", "--keys", "Esc", "--article", "QUOTES"});
    ASSERT_TRUE(o.error.empty()) << o.error;
    // Three keys open the article and one comes from --keys. The order matters: an Esc sent first
    // would reach the program before the article was open.
    ASSERT_EQ(o.keys.size(), 4u);
    EXPECT_EQ(o.keys[0].scan, 0x50) << "Down";
    EXPECT_EQ(o.keys[3].ascii, 27) << "the script's Esc comes last";
    // Without --keys only the article's three keys are left.
    EXPECT_EQ(parse(reader, {"--window", "--article", "QUOTES"}).keys.size(), 3u) << "any frontend";
    EXPECT_NE(parse(reader, {"--article", "NEWS"}).error.find("no article is called 'NEWS'"), std::string::npos);
}

TEST(PlatformOptions, HelpListsOnlyTheOptionsOfItsProgram) {
    const std::string z = platform_options_help(zine), s = platform_options_help(setup);
    // rfind with position 0 can match only at the very start, so the help has to begin with these
    // two lines, not merely contain them.
    EXPECT_EQ(z.rfind("Usage: zine [options]\nRead the magazine.\n", 0), 0u) << z;
    EXPECT_EQ(s.rfind("Usage: setup [options]\nChoose the sound card.\n", 0), 0u) << s;
    for (const char* both :
         {"--window", "--terminal", "--headless", "--dir DIR", "--keys SCRIPT", "--version", "-h, --help"}) {
        EXPECT_NE(z.find(both), std::string::npos) << both;
        EXPECT_NE(s.find(both), std::string::npos) << both;
    }
    // The same list is searched for in both helps, so an option that slips into setup's help fails
    // as surely as one missing from zine's.
    for (const char* zine_only : {"--wav FILE", "--cpu N"}) {
        EXPECT_NE(z.find(zine_only), std::string::npos) << zine_only;
        EXPECT_EQ(s.find(zine_only), std::string::npos) << zine_only;
    }
}
