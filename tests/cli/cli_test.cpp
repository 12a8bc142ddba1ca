// The programs' edges: what the command line takes and refuses, where the
// screen goes when nothing can show it, output files that cannot be
// written, and the folder the magazine's files are looked for in. Every run
// has standard input and output away from a terminal, as in a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {
// The exit code stays -1 when the program had to be killed for running too long, which no normal
// exit can produce.
struct Result {
    int exit_code = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, since the iterators meet at once.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs `args` in `dir`; `env` entries "NAME=value" set a variable, "-NAME"
// removes it. Killed after 20 s (a program that hangs fails the test).
Result run(const std::vector<std::string>& args, const std::string& dir, const std::vector<std::string>& env = {}) {
    // Both captures lie in the program's own working folder, and they are removed before this
    // returns so that a test can look at what the program itself left there.
    const std::string out_path = dir + "/.out", err_path = dir + "/.err";
    pid_t pid = fork();
    if (pid == 0) {
        // From here to execv this is the child. It leaves by _exit, not exit, so that output
        // buffered in the parent before the fork is not flushed a second time. A code of 127 means
        // the program never started.
        if (chdir(dir.c_str()) != 0) _exit(127);
        // putenv keeps the pointer it is given rather than a copy. The strings live in the child's
        // copy of the vector, which lasts until execv replaces the process.
        for (const std::string& e : env) {
            if (e[0] == '-')
                unsetenv(e.c_str() + 1);
            else
                putenv(const_cast<char*>(e.c_str()));
        }
        int in = open("/dev/null", O_RDONLY);
        // These are opened after the chdir, so the folder must be given as an absolute path.
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        // execv does not search PATH, so the first argument must be a path to the program, and the
        // array has to end in a null pointer. It returns only on failure.
        execv(argv[0], argv.data());
        _exit(127);
    }
    Result r;
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    pid_t done = 0;
    // With WNOHANG, waitpid answers 0 while the child still runs, which leaves room to check the
    // deadline between sleeps of 5 ms.
    while ((done = waitpid(pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (done == 0) {
        kill(pid, SIGKILL);
        // The killed child still has to be collected, or it would stay behind as a zombie. Its
        // status is not used.
        waitpid(pid, &status, 0);
    } else {
        // A program ended by a signal gets the shell's form of exit code: SIGSEGV, number 11,
        // becomes 139.
        r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    r.out = slurp(out_path);
    r.err = slurp(err_path);
    fs::remove(out_path);
    fs::remove(err_path);
    return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Cli : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for every test, so each test has a ScratchDir of its
    // own.
    ScratchDir dir;
};
}  // namespace

TEST_F(Cli, RefusesWhatItDoesNotUnderstandWithAUsageLine) {
    // Each row is a command line that must be refused, with a part of the message that explains
    // it. The last row checks that an option the magazine takes is still unknown to setup.
    const struct {
        const char* binary;
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {ZINE_BIN, {"--bogus"}, "unknown option --bogus"},
        {ZINE_BIN, {"extra"}, "unexpected argument 'extra'"},
        {ZINE_BIN, {"--window", "--terminal"}, "choose one of"},
        {ZINE_BIN, {"--cpu", "80486"}, "--cpu"},
        {ZINE_BIN, {"--png", "shots"}, "needs --headless"},
        {SETUP_BIN, {"--headless", "--wav", "x.wav"}, "unknown option --wav"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {c.binary};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args, dir.path());
        const std::string name = fs::path(c.binary).filename();
        EXPECT_EQ(r.exit_code, 64) << c.args[0];
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
        EXPECT_TRUE(has(r.err, "Usage: " + name + " [options]")) << r.err;
        EXPECT_EQ(r.out, "");
        // A default-made directory_iterator is the end iterator, so equality means an empty
        // folder. A refused command line must stop before any output file is made.
        EXPECT_EQ(fs::directory_iterator(dir.path()), fs::directory_iterator()) << "nothing written";
    }
}

TEST_F(Cli, HelpAndVersionSayWhatTheProgramIs) {
    for (const char* help : {"-h", "--help"}) {
        const Result z = run({ZINE_BIN, help}, dir.path());
        EXPECT_EQ(z.exit_code, 0);
        // rfind with position 0 can match only at the very start, so this tests for a prefix: 0
        // when the text begins so, npos otherwise.
        EXPECT_EQ(z.out.rfind("Usage: zine [options]\nRead MoonQuill issue #3", 0), 0u) << z.out;
        EXPECT_TRUE(has(z.out, "--wav FILE"));
    }
    const Result s = run({SETUP_BIN, "--help"}, dir.path());
    EXPECT_EQ(s.out.rfind("Usage: setup [options]\nChoose the sound card", 0), 0u) << s.out;
    EXPECT_FALSE(has(s.out, "--wav")) << "setup plays no sound";
    EXPECT_FALSE(has(s.out, "--cpu"));
    const Result v = run({ZINE_BIN, "--version"}, dir.path());
    EXPECT_EQ(v.exit_code, 0);
    EXPECT_EQ(v.out.rfind("zine (MoonQuill issue #3) ", 0), 0u) << v.out;
    EXPECT_TRUE(has(v.out, "\nCopyright (C) ")) << v.out;
    EXPECT_TRUE(has(v.out, "\nLicence: ")) << v.out;
}

TEST_F(Cli, TextThatCannotBeWrittenIsAFailure) {
    for (const char* option : {"--help", "--version", "--list"}) {
        SCOPED_TRACE(option);
        // /dev/full opens normally but fails each write with "no space left", so the program finds
        // out only if it checks its writes. A shell does the redirection here because run() sends
        // standard output to a file of its own.
        const std::string command = std::string(ZINE_BIN) + " " + option + " > /dev/full 2> " + dir.path() + "/err";
        const int status = std::system(command.c_str());
        // The status from system holds the shell's exit code, which is that of the program it ran.
        EXPECT_EQ(WEXITSTATUS(status), 74);
        EXPECT_TRUE(has(slurp(dir.path() + "/err"), "No space left on device"));
    }
}

TEST_F(Cli, ListNamesTheArticlesAndArticleOpensOneThroughTheMenus) {
    const Result list = run({ZINE_BIN, "--list"}, dir.path());
    EXPECT_EQ(list.exit_code, 0) << list.err;
    EXPECT_TRUE(has(list.out, "Assorted Articles\n")) << list.out;
    EXPECT_TRUE(has(list.out, "  QUOTES      Assorted scene quotes\n")) << list.out;
    EXPECT_TRUE(has(list.out, "  MQ#1        Source code to MQ #1\n")) << list.out;

    // Listing the articles worked in a folder without the magazine; opening one runs the magazine
    // and needs its files.
    copy_magazine_files(dir.path());
    // Esc leaves the article for its screen, the next Esc that screen.
    ScenarioRun r = run_headless(ZINE_BIN, dir.path(), "wait:2000 snap Esc wait:2000 snap Esc wait:2000 snap Esc",
                                 {"--article", "quotes"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    // The script asks for three snapshots and the run yields four; the last is not looked at.
    // ASSERT stops the test here if the count is off, before the indexing below could go out of
    // range.
    ASSERT_EQ(r.snapshots.size(), 4u);
    EXPECT_TRUE(has(ScenarioRun::row(r.snapshots[0], 4), "assorted scene quotes"))
        << ScenarioRun::row(r.snapshots[0], 4);
    EXPECT_TRUE(has(ScenarioRun::row(r.snapshots[1], 17), "Assorted scene quotes"));
    EXPECT_TRUE(has(ScenarioRun::row(r.snapshots[1], 11), "a r t i c l e s"));
    EXPECT_TRUE(has(ScenarioRun::row(r.snapshots[2], 15), "Assorted Articles")) << "the main menu";
}

namespace {
// A display number no X server on this machine answers (tests and benchmarks
// run servers of their own beside this one).
std::string absent_display() {
    // Counts up from 77 to the first number with neither a socket nor a lock file, and returns it
    // as an environment entry ready for run().
    for (int n = 77;; ++n)
        if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n)) && !fs::exists("/tmp/.X" + std::to_string(n) + "-lock"))
            return "DISPLAY=:" + std::to_string(n);
}
}  // namespace

TEST_F(Cli, WithNothingToShowTheScreenItSaysWhatIsMissing) {
    const std::string absent = absent_display();
    // The rows that need a missing display take WAYLAND_DISPLAY away too, or the desktop the tests
    // run on could supply a screen. The driver rows instead make SDL pick a driver that shows
    // nothing.
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> env;
        const char* says;
    } cases[] = {
        {"no display, no terminal", {}, {"-DISPLAY", "-WAYLAND_DISPLAY"}, "--headless"},
        {"a display that does not exist", {}, {absent, "-WAYLAND_DISPLAY"}, "--headless"},
        {"--window, no display", {"--window"}, {"-DISPLAY", "-WAYLAND_DISPLAY"}, "display"},
        {"--window, a display that does not exist", {"--window"}, {absent, "-WAYLAND_DISPLAY"}, "display"},
        {"SDL's offscreen driver", {"--window"}, {"SDL_VIDEODRIVER=offscreen"}, "offscreen"},
        {"SDL's dummy driver", {"--window"}, {"SDL_VIDEODRIVER=dummy"}, "dummy"},
        {"--terminal in a pipe", {"--terminal"}, {}, "terminal"},
    };
    copy_magazine_files(dir.path());
    // The first byte is where the magazine counts its runs, so 7 serves as a marker: finding it
    // unchanged afterwards shows that the program gave up before the magazine started.
    ScratchDir::write("mq-03.cfg", {7, 0, 0});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {ZINE_BIN};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args, dir.path(), c.env);
        EXPECT_NE(r.exit_code, 0);
        // A killed program also has a code other than 0, so the check above would let a hang pass
        // without this one.
        EXPECT_NE(r.exit_code, -1) << "it hung";
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
        EXPECT_EQ(ScratchDir::read(dir.path() + "/mq-03.cfg").at(0), 7) << "the magazine never ran";
    }
}

TEST_F(Cli, OutputFilesThatCannotBeWrittenAreRefusedOrReported) {
    copy_magazine_files(dir.path());
    const std::string missing = dir.path() + "/no/such/folder";
    // A plain file standing where a folder is needed makes the path below it impossible to create,
    // even for root, whom permission bits would not stop.
    ScratchDir::write("plain-file", {1});
    // Two kinds of failure are told apart by exit code: 73 when the output cannot be created at
    // all, 74 when it opens but the data cannot be written, as with /dev/full.
    const struct {
        std::vector<std::string> args;
        int exit_code;
        const char* says;
    } cases[] = {
        {{"--transcript", missing + "/t.jsonl"}, 73, "transcript"},
        {{"--wav", missing + "/m.wav"}, 73, "sound recording"},
        {{"--png", dir.path() + "/plain-file/shots"}, 73, "pictures"},
        {{"--transcript", "/dev/full"}, 74, "transcript"},
        {{"--wav", "/dev/full"}, 74, "sound recording"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        std::vector<std::string> args = {ZINE_BIN, "--headless", "--keys", "snap wait:200 Esc"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Result r = run(args, dir.path());
        EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
        EXPECT_TRUE(has(r.err, c.says)) << r.err;
        // The missing parent folders must not be created on the way to the refusal.
        EXPECT_FALSE(fs::exists(dir.path() + "/no"));
    }
}

TEST_F(Cli, AMissingMagazineNamesTheFolderAndDirRunsInAnother) {
    const Result lost = run({ZINE_BIN, "--headless", "--keys", "Esc"}, dir.path());
    // The exit code follows the number of the runtime error: 002 ends in 2 here, and 005 ends in 5
    // in the last test.
    EXPECT_EQ(lost.exit_code, 2);
    EXPECT_TRUE(has(lost.out, "Runtime error 002 at ")) << lost.out;
    EXPECT_TRUE(has(lost.err, "looked for in " + dir.path())) << lost.err;
    EXPECT_TRUE(has(lost.err, "--dir DIR")) << lost.err;

    // The magazine gets a folder apart from the one the program starts in, so the checks can tell
    // which of the two each file landed in.
    ScratchDir magazine;
    copy_magazine_files(magazine.path());
    const Result found =
        run({ZINE_BIN, "--headless", "--keys", "wait:2000 Esc", "--dir", magazine.path(), "--transcript", "t.jsonl"},
            dir.path());
    EXPECT_EQ(found.exit_code, 0) << found.err;
    EXPECT_EQ(ScratchDir::read(magazine.path() + "/mq-03.cfg").at(0), 1) << "the run counted there";
    EXPECT_TRUE(fs::exists(dir.path() + "/t.jsonl")) << "output paths are taken where the program was started";

    // A folder that does not exist has a code of its own, 66, unlike the existing folder above
    // that only lacks the files.
    const Result nowhere = run({SETUP_BIN, "--headless", "--dir", dir.path() + "/nowhere"}, dir.path());
    EXPECT_EQ(nowhere.exit_code, 66);
    EXPECT_TRUE(has(nowhere.err, "nowhere")) << nowhere.err;
}

// A magazine folder that takes no files: the runtime error's line names no
// file, so standard error says which and why. Run as an ordinary user,
// since root writes anywhere.
TEST_F(Cli, AFolderThatTakesNoFilesIsNamedAfterTheRuntimeError) {
    copy_magazine_files(dir.path());
    // Mode 0444 bars writing to the files already there, and 0555 on the folder bars creating,
    // renaming or deleting anything in it.
    for (const auto& e : fs::directory_iterator(dir.path())) fs::permissions(e.path(), fs::perms(0444));
    fs::permissions(dir.path(), fs::perms(0555));
    std::vector<std::string> args = {ZINE_BIN, "--headless", "--keys", "Esc"};
    if (geteuid() == 0) {
        const std::string nobody = "65534";
        // lchown changes a symbolic link itself rather than its target, so nothing outside the
        // folder changes hands.
        for (const auto& e : fs::directory_iterator(dir.path())) ASSERT_EQ(lchown(e.path().c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(dir.path().c_str(), 65534, 65534), 0);
        // setpriv becomes the program that execv starts, and it switches user before starting the
        // magazine. The "--" ends its own options, so that "--headless" and the rest reach the
        // magazine.
        args.insert(args.begin(),
                    {"/usr/bin/setpriv", "--reuid=" + nobody, "--regid=" + nobody, "--clear-groups", "--"});
    }
    const Result r = run(args, dir.path());
    // Nothing in a folder can be deleted without write permission on it, so the permission comes
    // back before the checks and whatever clears the folder later.
    fs::permissions(dir.path(), fs::perms(0755));
    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_TRUE(has(r.out, "Runtime error 005 at ")) << r.out;
    EXPECT_TRUE(has(r.err, "zine: mq-03.cfg: Permission denied")) << r.err;
}
