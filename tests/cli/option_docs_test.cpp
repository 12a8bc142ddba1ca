// --help, the manual pages and the README name every option a program
// takes: all three are made from the one option table.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "frontends/options.h"

namespace {
// A file that can't be opened yields an empty string, not an error, so callers must check for that
// themselves.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects only standard output. The exit status is dropped, and a failed popen gives an empty
// string.
std::string output_of(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        // Appends by count because fread adds no terminating NUL and the last chunk is usually
        // short.
        for (std::size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// An option as roff writes it in bold: \fB\-\-dir\fR.
std::string in_roff(const std::string& name) {
    std::string out = "\\fB";
    for (char c : name) out += c == '-' ? std::string("\\-") : std::string(1, c);
    // The closing \fR makes a match cover the whole name: a search for --snap does not hit
    // \fB\-\-snap\-every\fR.
    return out + "\\fR";
}
}  // namespace

TEST(OptionDocs, EveryOptionIsInTheHelpTheManualPageAndTheReadme) {
    const struct {
        unsigned kind;
        const char* binary;
        const char* page;
    } programs[] = {{ProgramInfo::zine, ZINE_BIN, MAN_DIR "/moonquill.6"},
                    {ProgramInfo::setup, SETUP_BIN, MAN_DIR "/moonquill-setup.6"}};
    const std::string readme = read_file(README);
    for (const auto& p : programs) {
        const std::string help = output_of(std::string(p.binary) + " --help");
        const std::string page = read_file(p.page);
        ASSERT_FALSE(page.empty()) << p.page;
        for (const OptionDoc& d : platform_option_docs()) {
            for (const std::string& name : d.names) {
                SCOPED_TRACE(p.binary + std::string(" ") + name);
                // The kinds act as bits in a mask, so one option can belong to both programs.
                const bool takes = d.programs & p.kind;
                // Comparing with takes checks both directions: an option the program lacks must
                // also be absent from its help.
                EXPECT_EQ(help.find("  " + name) != std::string::npos || help.find(", " + name) != std::string::npos,
                          takes);
                EXPECT_EQ(page.find(in_roff(name)) != std::string::npos, takes);
                // No closing backtick is sought, so an argument may follow the name inside the
                // quotes.
                EXPECT_NE(readme.find("`" + name), std::string::npos);
            }
        }
    }
}
