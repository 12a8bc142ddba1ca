#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/dos_heap.h"
#include "tests/support/scratch_dir.h"

TEST(DosFiles, AnswersDosErrorNumbers) {
    ScratchDir dir;
    DosFiles dos;
    ScratchDir::write("ro.bin", {1, 2, 3});
    chmod("ro.bin", 0444);
    std::filesystem::create_directory("adir");
    EXPECT_EQ(dos.open("missing.bin", DosOpenMode::read).error, dos_error::file_not_found);
    EXPECT_EQ(dos.open("ro.bin", DosOpenMode::read_write).error, dos_error::access_denied);
    EXPECT_EQ(dos.open("ro.bin", DosOpenMode::write).error, dos_error::access_denied);
    EXPECT_TRUE(dos.open("ro.bin", DosOpenMode::read).ok());
    EXPECT_EQ(dos.create("ro.bin").error, dos_error::access_denied);
    EXPECT_EQ(dos.open("adir", DosOpenMode::read).error, dos_error::access_denied);
    EXPECT_EQ(dos.read(99, nullptr, 1).error, dos_error::invalid_handle);
}

// An installed magazine: the shared folder's files are read where the
// current folder lacks them, copied here before they are written, and never
// changed themselves.
TEST(DosFiles, ReadsASharedFolderBehindTheCurrentOneAndNeverWritesIt) {
    ScratchDir dir;
    std::filesystem::create_directories("share");
    ScratchDir::write("share/MQ-03.CFG", {4, 1, 0});
    ScratchDir::write("share/mq-03.004", {'a'});
    chmod("share/MQ-03.CFG", 0444);
    std::filesystem::create_directories("mine");
    std::filesystem::current_path("mine");
    DosFiles dos;
    dos.set_shared_dir(dir.path() + "/share");

    DosResult h = dos.open("mq-03.004", DosOpenMode::read);
    ASSERT_TRUE(h.ok());
    dos.close(int(h.value));
    EXPECT_FALSE(std::filesystem::exists("mq-03.004")) << "reading copies nothing";

    h = dos.open("mq-03.cfg", DosOpenMode::read_write);
    ASSERT_TRUE(h.ok()) << h.error;
    std::uint8_t five = 5;
    EXPECT_EQ(dos.write(int(h.value), &five, 1).value, 1u);
    dos.close(int(h.value));
    EXPECT_EQ(ScratchDir::read("MQ-03.CFG"), (std::vector<std::uint8_t>{5, 1, 0})) << "the copy, written";
    EXPECT_EQ(ScratchDir::read("../share/MQ-03.CFG"), (std::vector<std::uint8_t>{4, 1, 0}));

    h = dos.open("mq-03.cfg", DosOpenMode::read);  // from now on the reader's own
    std::uint8_t first = 0;
    dos.read(int(h.value), &first, 1);
    dos.close(int(h.value));
    EXPECT_EQ(first, 5);

    EXPECT_EQ(dos.open("SOUND.CFG", DosOpenMode::read).error, dos_error::file_not_found);
    h = dos.create("SOUND.CFG");
    ASSERT_TRUE(h.ok());
    dos.close(int(h.value));
    EXPECT_TRUE(std::filesystem::exists("SOUND.CFG"));
    EXPECT_FALSE(std::filesystem::exists("../share/SOUND.CFG"));
}

TEST(DosFiles, ReadsWritesSeeksWithoutRegardToCase) {
    ScratchDir dir;
    DosFiles dos;
    ScratchDir::write("Sound.Cfg", {1, 2, 3, 4});
    DosResult h = dos.open("SOUND.CFG", DosOpenMode::read_write);
    ASSERT_TRUE(h.ok());
    std::uint8_t buf[8] = {};
    EXPECT_EQ(dos.read(int(h.value), buf, 8).value, 4u);
    EXPECT_EQ(dos.read(int(h.value), buf, 8).value, 0u);  // at the end: no error, no bytes
    EXPECT_EQ(dos.seek(int(h.value), 1, DosSeek::set).value, 1u);
    std::uint8_t nine = 9;
    EXPECT_EQ(dos.write(int(h.value), &nine, 1).value, 1u);
    EXPECT_TRUE(dos.close(int(h.value)).ok());
    EXPECT_EQ(ScratchDir::read("Sound.Cfg"), (std::vector<std::uint8_t>{1, 9, 3, 4}));
    EXPECT_EQ(dos.open_count(), 0);
}

TEST(DosFiles, TestsCanMakeOperationsFailAndDisksFill) {
    ScratchDir dir;
    DosFiles dos;
    dos.fail_next(DosOp::open, dos_error::access_denied);
    ScratchDir::write("a", {0});
    EXPECT_EQ(dos.open("a", DosOpenMode::read).error, dos_error::access_denied);
    EXPECT_TRUE(dos.open("a", DosOpenMode::read).ok());

    dos.set_disk_free(3);
    DosResult h = dos.create("b");
    ASSERT_TRUE(h.ok());
    std::uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    DosResult w = dos.write(int(h.value), bytes, 8);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.value, 3u);  // a full disk comes up short, with no error
    dos.close(int(h.value));
}

// Only regular files are opened or created: a FIFO would hang the open or
// the first read, a device would answer bytes that no data file holds.
TEST(DosFiles, OpensOnlyRegularFiles) {
    ScratchDir dir;
    DosFiles dos;
    ASSERT_EQ(mkfifo("pipe", 0644), 0);
    std::filesystem::create_symlink("/dev/zero", "device");
    ScratchDir::write("data", {1, 2});
    std::filesystem::create_symlink("data", "link");
    for (const char* name : {"pipe", "device"}) {
        SCOPED_TRACE(name);
        for (DosOpenMode mode : {DosOpenMode::read, DosOpenMode::write, DosOpenMode::read_write})
            EXPECT_EQ(dos.open(name, mode).error, dos_error::access_denied);
        EXPECT_EQ(dos.create(name).error, dos_error::access_denied);
    }
    EXPECT_TRUE(dos.open("link", DosOpenMode::read).ok()) << "a link to a regular file is read as that file";
    EXPECT_EQ(dos.open_count(), 1);
}

// A file is written only where it stands: a link in its place, to a file or
// to a name not there yet, is refused for writing and for creating, and
// what it points at keeps its bytes (or stays missing). Reading follows it.
TEST(DosFiles, WritesFollowNoLink) {
    ScratchDir dir;
    DosFiles dos;
    ScratchDir::write("victim", {'p', 'r', 'e'});
    std::filesystem::create_symlink("victim", "planted");
    std::filesystem::create_symlink("nowhere", "dangling");
    for (DosOpenMode mode : {DosOpenMode::write, DosOpenMode::read_write})
        EXPECT_EQ(dos.open("planted", mode).error, dos_error::access_denied);
    for (const char* name : {"planted", "dangling"}) EXPECT_EQ(dos.create(name).error, dos_error::access_denied);
    EXPECT_EQ(ScratchDir::read("victim"), (std::vector<std::uint8_t>{'p', 'r', 'e'}));
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    EXPECT_TRUE(dos.open("planted", DosOpenMode::read).ok());
    EXPECT_EQ(dos.open_count(), 1);
}

// Every failure is noted with the file's name and the reason, in the host's
// words where the host gave one, for the line a runtime error adds.
TEST(DosFiles, NotesWhichFileFailedAndWhy) {
    ScratchDir dir;
    DosFiles dos;
    ScratchDir::write("data", {1});
    std::filesystem::create_symlink("data", "planted");
    std::filesystem::create_directory("folder");
    EXPECT_FALSE(dos.open("missing.bin", DosOpenMode::read).ok());
    EXPECT_EQ(dos.last_failure(), "missing.bin: No such file or directory");
    EXPECT_FALSE(dos.open("planted", DosOpenMode::read_write).ok());
    EXPECT_EQ(dos.last_failure(), "planted: a symbolic link, not written through");
    EXPECT_FALSE(dos.open("folder", DosOpenMode::read).ok());
    EXPECT_EQ(dos.last_failure(), "folder: not a regular file");
    DosResult h = dos.open("DATA", DosOpenMode::read);
    ASSERT_TRUE(h.ok());
    dos.fail_next(DosOp::read, dos_error::read_fault);
    std::uint8_t b = 0;
    EXPECT_FALSE(dos.read(int(h.value), &b, 1).ok());
    EXPECT_EQ(dos.last_failure(), "DATA: DOS error 30 (made to fail)");
}

// A DOS position has 32 bits: a host file of 6 GiB (sparse here) ends for
// DOS at 4 GiB - 1, where reads come up empty and no seek goes further.
TEST(DosFiles, AHostFileEndsWhereDosPositionsEnd) {
    ScratchDir dir;
    DosFiles dos;
    ScratchDir::write("huge", {});
    std::filesystem::resize_file("huge", std::uintmax_t(6) << 30);
    DosResult h = dos.open("huge", DosOpenMode::read);
    ASSERT_TRUE(h.ok());
    const int handle = int(h.value);
    EXPECT_EQ(dos.seek(handle, 0, DosSeek::end).value, 0xFFFFFFFFu);
    EXPECT_EQ(dos.seek(handle, -2, DosSeek::end).value, 0xFFFFFFFDu);
    std::uint8_t buf[8];
    EXPECT_EQ(dos.read(handle, buf, 8).value, 2u);
    EXPECT_EQ(dos.read(handle, buf, 8).value, 0u);
    EXPECT_EQ(dos.seek(handle, 1, DosSeek::current).error, dos_error::seek_error);
    EXPECT_EQ(dos.seek(handle, -1, DosSeek::set).error, dos_error::seek_error);
    EXPECT_EQ(dos.seek(handle, 5, DosSeek::set).value, 5u);
}

// "Create new" never follows a name that is already taken, a link least of
// all: the file the link names keeps its bytes.
TEST(DosFiles, CreateNewRefusesATakenNameAndFollowsNoLink) {
    ScratchDir dir;
    DosFiles dos;
    ScratchDir::write("victim", {'p', 'r', 'e'});
    std::filesystem::create_symlink("victim", "planted");
    std::filesystem::create_symlink("nowhere", "dangling");
    ScratchDir::write("taken", {1});
    for (const char* name : {"planted", "dangling", "taken"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dos.create_new(name).error, dos_error::file_exists);
    }
    EXPECT_EQ(ScratchDir::read("victim"), (std::vector<std::uint8_t>{'p', 'r', 'e'}));
    EXPECT_FALSE(std::filesystem::exists("nowhere"));
    DosResult h = dos.create_new("fresh");
    ASSERT_TRUE(h.ok());
    EXPECT_TRUE(dos.commit(int(h.value)).ok());
    EXPECT_TRUE(dos.close(int(h.value)).ok());
    EXPECT_TRUE(dos.rename("fresh", "renamed"));
    EXPECT_TRUE(std::filesystem::is_regular_file("renamed"));
}

// A read that a signal interrupts is retried, but the stop check comes
// first: a stop request ends the read instead of another wait.
TEST(DosFiles, AStopWinsOverARetriedRead) {
    ScratchDir dir;
    DosFiles dos;
    ScratchDir::write("data", {1, 2, 3});
    struct Stop {};
    int checks = 0;
    bool stop = false;
    dos.set_stop_check([&] {
        ++checks;
        if (stop) throw Stop{};
    });
    DosResult h = dos.open("data", DosOpenMode::read);
    ASSERT_TRUE(h.ok());
    std::uint8_t buf[3] = {};
    dos.interrupt_next_reads(2);
    EXPECT_EQ(dos.read(int(h.value), buf, 3).value, 3u);
    EXPECT_EQ(checks, 2);
    stop = true;
    dos.seek(int(h.value), 0, DosSeek::set);
    dos.interrupt_next_reads(1);
    EXPECT_THROW(dos.read(int(h.value), buf, 3), Stop);
}

TEST(DosHeap, RefusesWhatDoesNotFitAndAccountsInEightByteUnits) {
    DosHeap heap(1024);
    void* a = heap.allocate(10);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(heap.free_bytes(), 1024u - 16);
    EXPECT_EQ(heap.allocate(1009), nullptr);
    void* b = heap.allocate(1008);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(heap.free_bytes(), 0u);
    heap.release(a);
    heap.release(b);
    EXPECT_EQ(heap.free_bytes(), 1024u);
    EXPECT_EQ(heap.blocks(), 0u);
}

TEST(DosClock, SetsValidTimesAndDatesAndRefusesOthers) {
    DosClock c;
    EXPECT_TRUE(c.set_time(23, 59, 58, 0));
    EXPECT_TRUE(c.set_date(1997, 12, 31));
    int h, m, s, hs;
    c.get_time(h, m, s, hs);
    EXPECT_EQ(h * 3600 + m * 60 + s, 23 * 3600 + 59 * 60 + 57);  // whole ticks round down
    EXPECT_FALSE(c.set_time(24, 0, 0, 0));
    EXPECT_FALSE(c.set_date(1997, 2, 29));
    EXPECT_EQ(c.day, 31);
    // Midnight moves the date on.
    c.ticks = DosClock::ticks_per_day - 1;
    c.tick();
    EXPECT_EQ(c.ticks, 0u);
    EXPECT_EQ(c.year, 1998);
    EXPECT_EQ(c.month, 1);
    EXPECT_EQ(c.day, 1);
}
