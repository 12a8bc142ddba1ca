#pragma once
// Reading the magazine's screens out of transcript snapshots as code page
// 437 bytes, one per cell, so tests can compare columns directly.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

// Row r (1-25) of a snapshot: 80 code page 437 bytes.
std::string screen_row(const nlohmann::json& snap, int r);
// Columns x to x + n - 1 of row r.
std::string screen_text(const nlohmann::json& snap, int x, int r, std::size_t n);
inline int screen_attr(const nlohmann::json& snap, int x, int r) { return ScenarioRun::attr(snap, x, r); }

// A run of the magazine in its own directory, with its files and a
// settings file: run count 0, fading off, font 0.
class MagazineRun : public ::testing::Test {
protected:
    MagazineRun() {
        copy_magazine_files(dir.path());
        ScratchDir::write("mq-03.cfg", {0, 0, 0});
    }
    // Runs the keys and expects the magazine to end normally.
    ScenarioRun run(const std::string& keys, const std::vector<std::string>& extra = {}) {
        ScenarioRun r = run_headless(ZINE_BIN, dir.path(), keys, extra);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        return r;
    }
    ScratchDir dir;
};
