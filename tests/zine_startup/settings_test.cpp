// The settings file's byte operations, each tested at once.
#include "zine/shell/settings.h"

#include <gtest/gtest.h>

#include "console/runtime.h"
#include "pc/dos_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/zine_state_fixture.h"
#include "zine/reader/font_bank.h"

using Settings = ZineTest;

TEST_F(Settings, ReadRaisesTheRunCountAndWriteStoresFadingAndFont) {
    ScratchDir dir;
    // Run count, fading flag and font, then a byte the settings do not use and must leave alone.
    ScratchDir::write("MQ-03.CFG", {9, 1, 4, 77});
    read_settings(con, z);
    EXPECT_EQ(z.shell.run_count, 10);
    EXPECT_EQ(z.shell.fading_flag, 1);
    EXPECT_EQ(z.reader.current_font, 4);
    // The raised count is in the file as soon as reading is done, before write_settings has been
    // called.
    EXPECT_EQ(ScratchDir::read("MQ-03.CFG"), (std::vector<std::uint8_t>{10, 1, 4, 77}));
    // The flag is wider than its place in the file: of 0x102 the low byte 2 is stored.
    z.shell.fading_flag = 0x102;
    z.reader.current_font = 6;
    write_settings(con, z);
    EXPECT_EQ(ScratchDir::read("MQ-03.CFG"), (std::vector<std::uint8_t>{10, 2, 6, 77}));
    EXPECT_EQ(m.files.open_count(), 0);
}

TEST_F(Settings, EveryOperationIsTestedAtOnce) {
    ScratchDir dir;
    for (DosOp op : {DosOp::open, DosOp::read, DosOp::write, DosOp::seek, DosOp::close}) {
        ScratchDir::write("mq-03.cfg", {1, 1, 1});
        // One failure is planted per round, on a fresh file. An operation that read_settings did
        // not perform, or whose result it did not test, would raise no error and reach the
        // ADD_FAILURE.
        m.files.fail_next(op, 29);
        try {
            read_settings(con, z);
            ADD_FAILURE() << "no runtime error for operation " << int(op);
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.code, 29);
        }
    }
    // A full disk is a disk write error.
    ScratchDir::write("mq-03.cfg", {1, 1, 1});
    m.files.set_disk_free(0);
    try {
        write_settings(con, z);
        ADD_FAILURE() << "no runtime error on a full disk";
    } catch (const RuntimeError& e) {
        EXPECT_EQ(e.code, 101);
    }
}
