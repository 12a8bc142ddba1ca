// `zine --export DIR` against what the viewer shows: every article's files
// compared cell for cell with the text page of a headless viewing, and the
// ways an export can fail.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/frontend/png_reader.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
// The articles in the order the menus list them: the main-menu entry, the
// entry of the screen it opens, and the exported name.
struct ArticlePath {
    int main_entry, entry;
    const char* stem;
};
const ArticlePath articles[] = {
    {1, 1, "01-foreword"}, {1, 2, "02-back"},     {1, 3, "03-nfo"},    {1, 4, "04-mail"},     {2, 1, "05-etn"},
    {2, 2, "06-telstra"},  {2, 3, "07-boards"},   {2, 4, "08-quotes"}, {2, 5, "09-realm"},    {2, 6, "10-news"},
    {3, 1, "11-genhack"},  {3, 2, "12-sparkers"}, {3, 3, "13-mq1"},    {3, 4, "14-bong"},     {3, 5, "15-diablo"},
    {3, 6, "16-nofrills"}, {4, 1, "17-blood"},    {5, 1, "18-0514"},   {6, 1, "19-reredivo"}, {6, 2, "20-rhino"},
};

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string pick(int n) {
    std::string keys;
    for (int i = 1; i < n; ++i) keys += " Down";
    return keys + " Enter";
}

// One cell of an exported ANSI line: its colours as the SGR set them.
struct AnsiCell {
    std::uint32_t fg = 0, bg = 0;
    bool blink = false;
};

// Cells of one line of 24-bit SGR text; a character is one UTF-8 sequence.
std::vector<AnsiCell> parse_ansi_line(const std::string& line) {
    std::vector<AnsiCell> cells;
    AnsiCell now;
    for (std::size_t i = 0; i < line.size();) {
        if (line[i] == '\x1b') {
            const std::size_t end = line.find('m', i);
            std::vector<unsigned> p;
            std::istringstream in(line.substr(i + 2, end - i - 2));
            for (std::string field; std::getline(in, field, ';');) p.push_back(unsigned(std::stoul(field)));
            for (std::size_t k = 0; k < p.size(); ++k) {
                if (p[k] == 5 || p[k] == 25) now.blink = p[k] == 5;
                if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
                    (p[k] == 38 ? now.fg : now.bg) = p[k + 2] << 16 | p[k + 3] << 8 | p[k + 4];
                    k += 4;
                }
            }
            i = end + 1;
            continue;
        }
        const unsigned char lead = static_cast<unsigned char>(line[i]);
        i += lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        cells.push_back(now);
    }
    return cells;
}

// Text colour k through the mode 3 palette registers and the snapshot's DAC.
std::uint32_t colour(const nlohmann::json& snap, int k) {
    static const int palette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
    const std::string dac = snap["dac"];
    std::uint32_t rgb = 0;
    for (int c = 0; c < 3; ++c)
        rgb = rgb << 8 |
              std::uint32_t(std::stoul(dac.substr(std::size_t(palette[k] * 3 + c) * 2, 2), nullptr, 16) * 255 / 63);
    return rgb;
}

bool row_blinks(const std::string& attrs) {
    for (std::size_t c = 0; c < attrs.size(); c += 2)
        if (attrs[c] >= '8') return true;
    return false;
}

class Export : public ::testing::Test {
protected:
    Export() {
        copy_magazine_files(dir.path());
        ScratchDir::write("mq-03.cfg", {0, 0, 6});  // fading off, the built-in font
    }
    ScenarioRun export_into(const std::string& out, const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"--export", out};
        args.insert(args.end(), extra.begin(), extra.end());
        return run_headless(ZINE_BIN, dir.path(), "", args);
    }
    std::vector<std::string> leftovers(const std::string& out) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(out))
            if (e.path().filename().string().find(".tmp") != std::string::npos) names.push_back(e.path().string());
        return names;
    }
    ScratchDir dir;
};

TEST_F(Export, EveryArticleEqualsTheViewerCellForCell) {
    const std::string out = dir.path() + "/out";
    ScenarioRun e = export_into(out);
    ASSERT_EQ(e.exit_code, 0) << e.err;

    // A viewing of each article, with a snapshot as it opens; all at once,
    // each in a magazine folder of its own.
    std::vector<RunningProgram> viewings;
    for (const ArticlePath& a : articles) {
        const std::string here = dir.path() + "/view-" + a.stem;
        fs::create_directories(here);
        copy_magazine_files(here);
        fs::copy_file("mq-03.cfg", here + "/mq-03.cfg", fs::copy_options::overwrite_existing);
        viewings.push_back(
            start_headless(ZINE_BIN, here, pick(a.main_entry) + pick(a.entry) + " snap", {"--png", here + "/shots"}));
    }
    for (std::size_t i = 0; i < std::size(articles); ++i) {
        const ArticlePath& a = articles[i];
        SCOPED_TRACE(a.stem);
        const std::string shots = dir.path() + "/view-" + a.stem + "/shots";
        ScenarioRun v = finish(viewings[i]);
        ASSERT_EQ(v.snapshots.size(), 2u) << v.err;
        const nlohmann::json& snap = v.snapshots[0];
        const std::string stem = out + "/" + a.stem;
        const std::vector<std::string> text = lines_of(read_text(stem + ".txt"));
        const std::vector<std::string> ansi = lines_of(read_text(stem + ".ans"));
        ASSERT_GE(text.size(), 20u);
        ASSERT_EQ(ansi.size(), text.size());
        for (std::size_t r = 0; r < text.size(); ++r) {
            const std::string row = snap["page"][r];
            ASSERT_EQ(text[r], rtrim(row)) << "row " << r + 1;
            const std::vector<AnsiCell> cells = parse_ansi_line(ansi[r]);
            ASSERT_EQ(cells.size(), 80u) << "row " << r + 1;
            const std::string attrs = snap["page_attrs"][r];
            for (int c = 0; c < 80; ++c) {
                const int attr = std::stoi(attrs.substr(std::size_t(c) * 2, 2), nullptr, 16);
                ASSERT_EQ(cells[std::size_t(c)].fg, colour(snap, attr & 15)) << "row " << r + 1 << " col " << c + 1;
                ASSERT_EQ(cells[std::size_t(c)].bg, colour(snap, (attr >> 4) & 7))
                    << "row " << r + 1 << " col " << c + 1;
                ASSERT_EQ(cells[std::size_t(c)].blink, (attr & 0x80) != 0) << "row " << r + 1 << " col " << c + 1;
            }
        }
        // The picture: the page's rows, 16 lines each; its first screen is
        // the viewer's, wherever no cell blinks (the viewer's phase may hide them).
        PngPicture page, shot;
        ASSERT_TRUE(read_png(stem + ".png", page));
        ASSERT_TRUE(read_png(shots + "/0001.png", shot));
        EXPECT_EQ(page.width, 720);
        EXPECT_EQ(page.height, int(text.size()) * 16);
        for (int r = 0; r < 25 && r < int(text.size()); ++r) {
            if (row_blinks(snap["page_attrs"][std::size_t(r)])) continue;
            for (int y = r * 16; y < r * 16 + 16; ++y)
                ASSERT_TRUE(std::equal(shot.pixels.begin() + y * 720, shot.pixels.begin() + (y + 1) * 720,
                                       page.pixels.begin() + y * 720))
                    << "pixel line " << y;
        }
        const std::string html = read_text(stem + ".html");
        EXPECT_NE(html.find("<pre>"), std::string::npos);
    }
    // The pictures and the index that links everything.
    const std::string index = read_text(out + "/index.html");
    for (const ArticlePath& a : articles) EXPECT_NE(index.find(std::string(a.stem) + ".png"), std::string::npos);
    for (const char* p : {"21-main-background", "22-articles-background", "23-competition-background", "24-end-screen"})
        for (const char* ext : {".png", ".ans", ".txt", ".html"})
            EXPECT_TRUE(fs::exists(out + "/" + p + ext)) << p << ext;
    EXPECT_TRUE(leftovers(out).empty());
    // Nothing of the pages is handed to the terminal.
    EXPECT_EQ(e.out, "");
}

TEST_F(Export, AnArticleAfterOneCutInsideASequenceIsExportedAsItIsShownFirst) {
    // The foreword's line count cuts it just after "ESC [ 1 ; 3": the parser
    // is left inside the sequence, and the next article begins "4m...". Read
    // on from the foreword, that would finish the sequence (blue, the "4m"
    // swallowed); opened first, as the export shows every article, it is text.
    std::string library =
        "\xFE"
        "FOREWORD\xFE\r\n";
    for (int row = 1; row < 22; ++row) library += "line " + std::to_string(row) + "\r\n";
    library += "A\x1b[1;3\r\n";
    library +=
        "\xFE"
        "BACK\xFE\r\n4mHello\r\n";
    for (int row = 2; row <= 20; ++row) library += "back " + std::to_string(row) + "\r\n";
    ScratchDir::write("mq-03.004", std::vector<std::uint8_t>(library.begin(), library.end()));

    const std::string out = dir.path() + "/out";
    ScenarioRun e = export_into(out);
    ASSERT_EQ(e.exit_code, 0) << e.err;
    const std::vector<std::string> back = lines_of(read_text(out + "/02-back.txt"));
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back[0], "4mHello");

    ScenarioRun first = run_headless(ZINE_BIN, dir.path(), pick(1) + pick(2) + " snap", {});
    ASSERT_FALSE(first.snapshots.empty()) << first.err;
    EXPECT_EQ(rtrim(first.snapshots[0]["page"][0].get<std::string>()), back[0]);
}

TEST_F(Export, RefusedFolderSaysSoAndLeavesNothingHalfWritten) {
    const std::string out = dir.path() + "/out";
    ScenarioRun good = export_into(out);
    ASSERT_EQ(good.exit_code, 0) << good.err;
    const std::string foreword = read_text(out + "/01-foreword.ans");

    // A folder where a file is.
    ScratchDir::write("plain", {1});
    ScenarioRun under_file = export_into(dir.path() + "/plain/out");
    EXPECT_NE(under_file.exit_code, 0);
    EXPECT_NE(under_file.err.find("plain/out"), std::string::npos) << under_file.err;

    // A final name taken by a folder: the run stops there, what it wrote
    // before is whole, and no temporary file is left.
    const std::string again = dir.path() + "/again";
    fs::create_directories(again + "/05-etn.txt/inside");
    ScenarioRun blocked = export_into(again);
    EXPECT_NE(blocked.exit_code, 0);
    EXPECT_NE(blocked.err.find("05-etn.txt"), std::string::npos) << blocked.err;
    EXPECT_EQ(blocked.out, "");
    EXPECT_EQ(read_text(again + "/01-foreword.ans"), foreword);
    EXPECT_FALSE(fs::exists(again + "/index.html"));
    EXPECT_TRUE(leftovers(again).empty());

    // A folder without write permission (root writes anywhere: not testable as root).
    if (geteuid() != 0) {
        const std::string locked = dir.path() + "/locked";
        fs::create_directories(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        ScenarioRun refused = export_into(locked);
        EXPECT_NE(refused.exit_code, 0);
        EXPECT_NE(refused.err.find("locked"), std::string::npos) << refused.err;
        EXPECT_TRUE(fs::is_empty(locked));
    }
}

TEST_F(Export, MissingLibraryEndsWithTheMagazinesRuntimeError) {
    fs::remove("mq-03.004");
    ScenarioRun e = export_into(dir.path() + "/out");
    // The same line and code as opening an article without the library.
    ScenarioRun v = run_headless(ZINE_BIN, dir.path(), "Enter Enter");
    EXPECT_EQ(e.exit_code, 2);
    EXPECT_EQ(v.exit_code, 2);
    EXPECT_NE(e.out.find("Runtime error 002 at "), std::string::npos) << e.out;
    const std::string line = e.out.substr(e.out.find("Runtime error"));
    EXPECT_NE(v.out.find(line), std::string::npos) << v.out << " / " << line;
    EXPECT_FALSE(fs::exists(dir.path() + "/out/01-foreword.txt"));
}

TEST_F(Export, FontChoosesTheGlyphsOfThePictures) {
    ScenarioRun builtin = export_into(dir.path() + "/a");
    ScenarioRun medieval = export_into(dir.path() + "/b", {"--font", "0"});
    ASSERT_EQ(builtin.exit_code, 0);
    ASSERT_EQ(medieval.exit_code, 0);
    EXPECT_NE(read_text(dir.path() + "/a/01-foreword.png"), read_text(dir.path() + "/b/01-foreword.png"));
    EXPECT_EQ(read_text(dir.path() + "/a/01-foreword.ans"), read_text(dir.path() + "/b/01-foreword.ans"));
    EXPECT_EQ(export_into(dir.path() + "/c", {"--font", "7"}).exit_code, 64);
}
}  // namespace

TEST_F(Export, LinksPlantedAtTheTemporaryNamesAreNeverWrittenThrough) {
    // The temporary names carry the process id; `exec` keeps the shell's, so
    // the links stand exactly where the export will write.
    const std::string out = dir.path() + "/out";
    fs::create_directories(out);
    ScratchDir::write("victim.txt", {'o', 'l', 'd'});
    const std::string script = "cd '" + dir.path() + "' && for n in 01-foreword.png 01-foreword.txt index.html; do " +
                               "ln -s ../victim.txt \"out/.$n.tmp$$\"; done; exec '" + ZINE_BIN +
                               "' --export out >/dev/null 2>&1";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(read_text(dir.path() + "/victim.txt"), "old");
    EXPECT_FALSE(fs::is_symlink(out + "/01-foreword.txt"));
    EXPECT_TRUE(leftovers(out).empty());
}

// An export killed on its way (kill -9) leaves a temporary behind, named
// after its process: the next export into the folder sweeps those of
// processes that are gone, a planted link among them, and leaves alone what
// is not an export's or belongs to a process still running.
TEST_F(Export, TemporariesOfAKilledExportAreSweptAway) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    waitpid(gone, nullptr, 0);
    const std::string out = dir.path() + "/out";
    fs::create_directories(out);
    const std::string dead = std::to_string(gone), alive = std::to_string(getpid());
    ScratchDir::write("victim.txt", {'o', 'l', 'd'});
    for (const std::string& stale : {".01-foreword.png.tmp" + dead, ".index.html.tmp" + dead})
        ScratchDir::write("out/" + stale, {1});
    fs::create_symlink("../victim.txt", out + "/.05-etn.txt.tmp" + dead);
    const std::vector<std::string> kept = {".02-back.ans.tmp" + alive, ".notes.tmp" + dead, ".x.png.tmp12345678901"};
    for (const std::string& name : kept) ScratchDir::write("out/" + name, {2});

    ScenarioRun e = export_into(out);
    ASSERT_EQ(e.exit_code, 0) << e.err;
    std::vector<std::string> left = leftovers(out);
    for (std::string& path : left) path = fs::path(path).filename();
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
    EXPECT_EQ(read_text(dir.path() + "/victim.txt"), "old");
}

// Every file reaches the disk before its name does, and the folder's names
// after the last rename, as setup's save does it (counted with strace).
TEST_F(Export, EveryFileIsCommittedBeforeItsRenameAndTheFolderLast) {
    if (std::system("command -v strace > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const std::string log = dir.path() + "/calls.txt";
    const std::string errors = dir.path() + "/stderr.txt";
    // The leak checker of a sanitizer build refuses to run under a tracer.
    const std::string command = "cd '" + dir.path() +
                                "' && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=fsync,rename -o '" + log +
                                "' '" + ZINE_BIN + "' --export out > /dev/null 2> '" + errors + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << read_text(errors);
    int fsyncs = 0, renames = 0;
    std::string last;
    for (const std::string& line : lines_of(read_text(log))) {
        if (line.find("fsync(") != std::string::npos) ++fsyncs;
        if (line.find("rename(") != std::string::npos) ++renames;
        if (line.find("fsync(") != std::string::npos || line.find("rename(") != std::string::npos) last = line;
    }
    EXPECT_GT(renames, 90);
    EXPECT_EQ(fsyncs, renames + 1) << read_text(log);
    EXPECT_NE(last.find("fsync("), std::string::npos) << "the folder is flushed after the last rename: " << last;
}
