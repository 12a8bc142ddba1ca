// Saving "SOUND.CFG": a complete record or the old file untouched, never a
// damaged one.
#include "setup/save_config.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "tests/support/machine_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
// Eight bytes, words low byte first: card 4, port 0x0240, IRQ 5, DMA 3, rate 0xAC44 = 44100. It
// differs from pro_bytes, so a replaced file cannot pass for a kept one.
const Bytes old_bytes = {4, 0, 0x40, 0x02, 5, 3, 0x44, 0xAC};

class SaveConfigTest : public MachineTest {
protected:
    ScratchDir dir;
    SoundCardConfig pro{3, 0, 0x220, 7, 1, 22050};
    // The file image of pro; 22050 is 0x5622 and is stored as 22 56.
    const Bytes pro_bytes = {0x03, 0x00, 0x20, 0x02, 0x07, 0x01, 0x22, 0x56};
};

std::vector<std::string> files_here() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    // Directory order is unspecified, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}
}  // namespace

TEST_F(SaveConfigTest, WritesANewFileOrReplacesTheOldOne) {
    ASSERT_TRUE(save_sound_config(con, pro));
    EXPECT_EQ(ScratchDir::read("SOUND.CFG"), pro_bytes);
    // The whole directory is compared, so a leftover working file would fail the test.
    EXPECT_EQ(files_here(), std::vector<std::string>{"SOUND.CFG"});

    // Bytes left from the longer file would show up after the eighth.
    ScratchDir::write("SOUND.CFG", Bytes(20, 0xEE));  // longer than a record
    ASSERT_TRUE(save_sound_config(con, pro));
    EXPECT_EQ(ScratchDir::read("SOUND.CFG"), pro_bytes);
    EXPECT_EQ(m.files.open_count(), 0);
}

TEST_F(SaveConfigTest, AnOldFileIsReplacedUnderItsOwnName) {
    std::filesystem::remove("SOUND.CFG");
    ScratchDir::write("sound.cfg", old_bytes);
    ASSERT_TRUE(save_sound_config(con, pro));
    // A second entry in capitals would mean the old file was not matched regardless of case.
    EXPECT_EQ(files_here(), std::vector<std::string>{"sound.cfg"});
    EXPECT_EQ(ScratchDir::read("sound.cfg"), pro_bytes);
}

TEST_F(SaveConfigTest, EveryFailureLeavesTheOldFileAsItWas) {
    struct Case {
        const char* name;
        std::function<void(Machine&)> arrange;
    } cases[] = {
        {"read-only file", [](Machine&) { chmod("SOUND.CFG", 0444); }},
        {"create refused", [](Machine& m) { m.files.fail_next(DosOp::create, 5); }},
        {"write fault", [](Machine& m) { m.files.fail_next(DosOp::write, 29); }},
        {"disk full half-way", [](Machine& m) { m.files.set_disk_free(3); }},
        {"disk already full", [](Machine& m) { m.files.set_disk_free(0); }},
        // Both closes: the look at the old file's attribute opens it too.
        {"close fails", [](Machine& m) { m.files.fail_next(DosOp::close, 29, 2); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new machine for each case, so a planned failure or a small disk does not carry over
        // into the next one.
        Machine fresh;
        Console fresh_con(fresh);
        ScratchDir::write("SOUND.CFG", old_bytes);
        // Runs after the old file is written, because the read-only case changes the mode of that
        // file.
        c.arrange(fresh);
        EXPECT_FALSE(save_sound_config(fresh_con, pro));
        EXPECT_EQ(ScratchDir::read("SOUND.CFG"), old_bytes);
        EXPECT_EQ(files_here(), std::vector<std::string>{"SOUND.CFG"});
        EXPECT_EQ(fresh.files.open_count(), 0);
        // Undoes the read-only case, so that the next write of the old file can succeed.
        chmod("SOUND.CFG", 0644);
    }
}

TEST_F(SaveConfigTest, AFailureWithNoOldFileLeavesNoFile) {
    // Room for 5 of the 8 bytes: the write breaks off inside the record, and the partial file must
    // be gone afterwards.
    m.files.set_disk_free(5);
    EXPECT_FALSE(save_sound_config(con, pro));
    EXPECT_TRUE(files_here().empty());
}
