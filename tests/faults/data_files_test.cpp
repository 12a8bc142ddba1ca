// Every data file of the magazine as a reader's disk may hold it: missing,
// empty, short, unreadable, read-only, or a directory in its place. Each case
// ends the way the magazine answers it (a runtime error line and its code,
// a music message and no music, or nothing at all) and leaves every file but
// the settings file's run count as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "tests/faults/fault_run.h"
#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
using faults::Bytes;
namespace fs = std::filesystem;

// A FIFO and a device (a link to /dev/zero) stand in for a hostile disk: a
// FIFO would hang the program, a device answer endless bytes.
enum class Spoil { missing, empty, short_file, unreadable, read_only, directory, fifo, device };
const char* spoil_name(Spoil s) {
    static const char* names[] = {"missing",   "empty",     "short", "unreadable",
                                  "read-only", "directory", "FIFO",  "device"};
    return names[int(s)];
}
constexpr Spoil every_spoil[] = {Spoil::missing,   Spoil::empty,     Spoil::short_file, Spoil::unreadable,
                                 Spoil::read_only, Spoil::directory, Spoil::fifo,       Spoil::device};

// A Sound Blaster 16 at the usual settings, so that the music is tried.
const Bytes sound_blaster_16 = {4, 0, 0x20, 0x02, 7, 1, 0x44, 0xAC};

void spoil(const std::string& name, Spoil how, std::size_t short_length) {
    switch (how) {
        case Spoil::missing:
            fs::remove(name);
            break;
        case Spoil::empty:
            fs::resize_file(name, 0);
            break;
        case Spoil::short_file:
            fs::resize_file(name, short_length);
            break;
        case Spoil::unreadable:
            chmod(name.c_str(), 0);
            break;
        case Spoil::read_only:
            chmod(name.c_str(), 0444);
            break;
        case Spoil::directory:
            fs::remove(name);
            fs::create_directory(name);
            break;
        case Spoil::fifo:
            fs::remove(name);
            mkfifo(name.c_str(), 0644);
            break;
        case Spoil::device:
            fs::remove(name);
            fs::create_symlink("/dev/zero", name);
            break;
    }
}

// Puts back what a spoil left, so the magazine's files can be copied again.
void unspoil(const std::string& name) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(name, ec)))
        fs::remove(name, ec);
    else
        chmod(name.c_str(), 0644);
}

class DataFileFault : public ::testing::Test {
protected:
    void SetUp() override {
        copy_magazine_files(dir.path());
        ScratchDir::write("SOUND.CFG", sound_blaster_16);
        ScratchDir::write("mq-03.cfg", {4, 0, 0});
    }
    // Runs `binary`, as another user where an unreadable file needs it.
    ScenarioRun run(const std::string& keys, Spoil how, const std::vector<std::string>& extra = {}) {
        std::string binary = ZINE_BIN;
        if (how == Spoil::unreadable && !faults::modes_bind()) binary = faults::run_unprivileged(ZINE_BIN, dir.path());
        return faults::finish(faults::start_headless(binary, dir.path(), keys, extra));
    }
    // Every file but the settings file is as before; of the settings file
    // only byte 0, the run count, may have changed.
    void expect_only_run_count_changed(const std::vector<std::pair<std::string, Bytes>>& before) {
        auto after = faults::files_of(dir.path());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(after[i].first);
            if (after[i].first == "mq-03.cfg" && !after[i].second.empty() && !before[i].second.empty()) {
                EXPECT_EQ(Bytes(after[i].second.begin() + 1, after[i].second.end()),
                          Bytes(before[i].second.begin() + 1, before[i].second.end()));
            } else {
                EXPECT_EQ(after[i], before[i]);
            }
        }
    }
    ScratchDir dir;
};

// What the line on standard error beside a runtime error says of a spoiled file.
const char* why_it_failed(Spoil how) {
    switch (how) {
        case Spoil::missing:
            return "No such file or directory";
        case Spoil::empty:
        case Spoil::short_file:
            return "read past the end of the file";
        case Spoil::unreadable:
        case Spoil::read_only:
            return "Permission denied";
        case Spoil::directory:
        case Spoil::fifo:
        case Spoil::device:
            break;
    }
    return "not a regular file";
}

bool has_runtime_error(const ScenarioRun& r, int code) {
    char line[32];
    std::snprintf(line, sizeof line, "Runtime error %03d at ", code);
    return r.out.find(line) != std::string::npos;
}

// What the run must end with: an exit code and, for a runtime error, its
// line; or a line of text the start-up must have shown under the title.
struct Outcome {
    int exit_code;
    const char* start_message = nullptr;  // music: the line under the title, "" for none
};

struct FileCase {
    const char* file;
    std::size_t short_length;
    const char* keys;     // reaches the place where the file is read
    Outcome outcomes[8];  // by Spoil
};

// Opening the foreword reads the article library; the rest read their files
// at start-up.
const char* const open_an_article = "Enter Enter wait:300 Esc wait:50 Esc Esc";

const FileCase fatal_files[] = {
    // settings: every operation tested at once; a short file is a read past the end
    {"mq-03.cfg", 2, "Esc", {{2}, {100}, {100}, {5}, {5}, {5}, {5}, {5}}},
    // font bank: glyphs past a short file's end stay blank
    {"mq-03.002", 1000, "Esc", {{2}, {0}, {0}, {5}, {0}, {5}, {5}, {5}}},
    // article library: an empty or short library lacks the article, which
    // shows a note instead
    {"mq-03.004", 100, open_an_article, {{2}, {0}, {0}, {5}, {0}, {5}, {5}, {5}}},
};

TEST_F(DataFileFault, SettingsFontBankAndArticleLibrary) {
    for (const FileCase& c : fatal_files) {
        for (Spoil how : every_spoil) {
            SCOPED_TRACE(std::string(c.file) + " " + spoil_name(how));
            SetUp();
            spoil(c.file, how, c.short_length);
            auto before = faults::files_of(dir.path());
            ScenarioRun r = run(c.keys, how);
            const Outcome& expected = c.outcomes[int(how)];
            EXPECT_EQ(r.exit_code, expected.exit_code) << r.out << r.err;
            if (expected.exit_code != 0) {
                EXPECT_TRUE(has_runtime_error(r, expected.exit_code)) << r.out;
                // Standard error names the file and says why.
                const std::string line = std::string("zine: ") + c.file + ": " + why_it_failed(how) + "\n";
                EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
            } else {
                EXPECT_EQ(r.out.find("Runtime error"), std::string::npos) << r.out;
            }
            expect_only_run_count_changed(before);
            // Nothing but the settings file is ever written.
            std::error_code ec;
            fs::permissions(dir.path(), fs::perms::all, ec);
            unspoil(c.file);
        }
    }
}

TEST_F(DataFileFault, AFontBankErrorComesBeforeTheTitle) {
    spoil("mq-03.002", Spoil::missing, 0);
    ScenarioRun r = run("Esc", Spoil::missing);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out.rfind("Runtime error 002 at ", 0), 0u) << r.out;
}

// The music files never stop the magazine. Without a settings file the run
// stops right after the start-up, so the line under the title stays on the
// screen handed to the terminal.
struct MusicCase {
    const char* file;
    std::size_t short_length;
    const char* messages[8];  // by Spoil; "" for none
};

const MusicCase music_files[] = {
    {"mq-03.001",
     100,
     {"File not found.", "File damaged.", "File damaged.", "File not found.", "", "File not found.", "File not found.",
      "File not found."}},
    {"SOUND.CFG",
     5,
     {"Please run SETUP.EXE to configure.", "Please run SETUP.EXE to configure.", "Please run SETUP.EXE to configure.",
      "Please run SETUP.EXE to configure.", "", "Please run SETUP.EXE to configure.",
      "Please run SETUP.EXE to configure.", "Please run SETUP.EXE to configure."}},
};

double rms_of_wav(const Bytes& wav) {
    if (wav.size() <= 44) return 0;
    std::vector<std::int16_t> s((wav.size() - 44) / 2);
    std::memcpy(s.data(), wav.data() + 44, s.size() * 2);
    double sum = 0;
    for (std::int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size()));
}

TEST_F(DataFileFault, TunesAndSoundConfiguration) {
    for (const MusicCase& c : music_files) {
        for (Spoil how : every_spoil) {
            SCOPED_TRACE(std::string(c.file) + " " + spoil_name(how));
            SetUp();
            spoil(c.file, how, c.short_length);
            const std::string message = c.messages[int(how)];

            // The magazine goes on: a whole visit ends normally, silent
            // exactly when the music failed.
            auto before = faults::files_of(dir.path());
            const std::string wav = dir.path() + "/.music.wav";  // where an unprivileged run may write too
            ScenarioRun r = run("wait:1000 Enter Enter wait:300 Esc wait:50 Esc Esc", how, {"--wav", wav});
            EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
            const double loudness = rms_of_wav(ScratchDir::read(wav));
            if (message.empty()) {
                EXPECT_GT(loudness, 100) << "the music plays";
            } else {
                EXPECT_EQ(loudness, 0) << "no music";
            }
            expect_only_run_count_changed(before);

            std::remove("mq-03.cfg");
            r = run("Esc", how);
            EXPECT_EQ(r.exit_code, 2);
            const std::string title = "MOONQUILL ISSUE #3\n";
            EXPECT_EQ(r.out.rfind(title + (message.empty() ? "" : message + "\n") + "Runtime error 002 at ", 0), 0u)
                << r.out;
            unspoil(c.file);
        }
    }
}

// A small heap: the start tune does not fit (one line, no music), the menus
// take what is left, and a visit of the magazine still ends normally.
TEST_F(DataFileFault, ModulesThatDoNotFitTheHeap) {
    struct HeapCase {
        int kib;
        const char* message;
    } cases[] = {{1, "Not enough system memory."}, {24, "Not enough system memory."}, {448, ""}};
    for (const HeapCase& c : cases) {
        SCOPED_TRACE(c.kib);
        SetUp();
        const std::vector<std::string> heap = {"--heap-kb", std::to_string(c.kib)};
        ScenarioRun r = run(std::string("Enter Enter wait:300 Esc wait:50 Esc Down Enter wait:300 Esc wait:50 Esc Esc"),
                            Spoil::missing, heap);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        // The heap is as full at the end as after the start.
        std::remove("mq-03.cfg");
        r = run("Esc", Spoil::missing, heap);
        const std::string message = c.message;
        EXPECT_EQ(
            r.out.rfind("MOONQUILL ISSUE #3\n" + (message.empty() ? "" : message + "\n") + "Runtime error 002", 0), 0u)
            << r.out;
    }
}

// Setup's save where the disk refuses it in other ways than the setup
// tests' read-only file and full disk: a directory in the file's place, a
// file that may be neither read nor written, a directory that takes no new
// file. Each reports the error, ends with code 0 and leaves what was there.
TEST(SetupSaveFault, RefusedSavesLeaveWhatWasThere) {
    enum class Refusal { directory, unreadable, directory_unwritable, fifo };
    struct Case {
        const char* name;
        Refusal how;
    } cases[] = {{"a directory named SOUND.CFG", Refusal::directory},
                 {"SOUND.CFG of mode 000", Refusal::unreadable},
                 {"a directory that takes no new file", Refusal::directory_unwritable},
                 {"a FIFO named SOUND.CFG", Refusal::fifo}};
    const Bytes old_bytes = {1, 0, 0x40, 0x02, 5, 3, 0x22, 0x56};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        std::string binary = SETUP_BIN;
        if (c.how == Refusal::directory)
            fs::create_directory("SOUND.CFG");
        else if (c.how == Refusal::fifo)
            mkfifo("SOUND.CFG", 0644);
        else
            ScratchDir::write("SOUND.CFG", old_bytes);
        if (c.how == Refusal::unreadable) chmod("SOUND.CFG", 0);
        if (c.how == Refusal::directory_unwritable) {
            std::remove("SOUND.CFG");
            ScratchDir::write(".transcript.jsonl", {});  // the run's own record still has a place
            if (!faults::modes_bind()) binary = faults::run_unprivileged(SETUP_BIN, dir.path());
            chmod(dir.path().c_str(), 0555);
        }
        // Save and Exit at once, with the choices setup starts with.
        ScenarioRun r = faults::finish(faults::start_headless(binary, dir.path(), "Down Enter"));
        chmod(dir.path().c_str(), 0755);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "Umm, error saving SOUND.CFG file.\n");
        EXPECT_FALSE(fs::exists("SOUND.$$$"));
        if (c.how == Refusal::directory) {
            EXPECT_TRUE(fs::is_directory("SOUND.CFG"));
        }
        if (c.how == Refusal::unreadable) {
            chmod("SOUND.CFG", 0644);
            EXPECT_EQ(ScratchDir::read("SOUND.CFG"), old_bytes);
        }
        if (c.how == Refusal::directory_unwritable) {
            EXPECT_FALSE(fs::exists("SOUND.CFG"));
        }
        if (c.how == Refusal::fifo) {
            EXPECT_TRUE(fs::is_fifo("SOUND.CFG"));
        }
    }
}

// Whatever stands under the temporary file's name before the save (a stale
// file, or a link planted there to have setup, perhaps run as root, write
// the record elsewhere) is removed, never written through: the save puts a
// file of its own in place, and what the link named stays as it was.
TEST(SetupSaveFault, APlantedLinkIsNeverWrittenThrough) {
    enum class Planted { link_to_file, dangling_link, stale_file };
    struct Case {
        const char* name;
        Planted what;
    } cases[] = {{"a link to another file", Planted::link_to_file},
                 {"a link to a file not there yet", Planted::dangling_link},
                 {"a stale temporary file", Planted::stale_file}};
    const Bytes precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's', '\n'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        ScratchDir::write("victim.txt", precious);
        if (c.what == Planted::link_to_file) fs::create_symlink("victim.txt", "SOUND.$$$");
        if (c.what == Planted::dangling_link) fs::create_symlink("elsewhere.txt", "SOUND.$$$");
        if (c.what == Planted::stale_file) ScratchDir::write("SOUND.$$$", {9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9});
        // Save and Exit at once, with the choices setup starts with.
        ScenarioRun r = faults::finish(faults::start_headless(SETUP_BIN, dir.path(), "Down Enter"));
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "Setup file saved.\n");
        EXPECT_EQ(ScratchDir::read("victim.txt"), precious);
        EXPECT_FALSE(fs::exists("elsewhere.txt"));
        EXPECT_FALSE(fs::exists(fs::symlink_status("SOUND.$$$")));
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("SOUND.CFG")));
        EXPECT_EQ(ScratchDir::read("SOUND.CFG").size(), 8u);
    }
}

// "SOUND.CFG" itself a link: a file that is written is never a link, so the
// save is refused and the link and what it names stay as they were.
TEST(SetupSaveFault, ALinkInTheConfigurationsPlaceIsLeftAlone) {
    ScratchDir dir;
    const Bytes precious = {'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'};
    ScratchDir::write("victim.cfg", precious);
    fs::create_symlink("victim.cfg", "SOUND.CFG");
    ScenarioRun r = faults::finish(faults::start_headless(SETUP_BIN, dir.path(), "Down Enter"));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Umm, error saving SOUND.CFG file.\n");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status("SOUND.CFG")));
    EXPECT_EQ(ScratchDir::read("victim.cfg"), precious);
    EXPECT_FALSE(fs::exists(fs::symlink_status("SOUND.$$$")));
}
}  // namespace
