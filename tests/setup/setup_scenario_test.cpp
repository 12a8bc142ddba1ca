// The setup program as a user meets it: the real binary, headless, in a
// scratch directory; the file it leaves, its messages and its screens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/scenario.h"
#include "tests/support/scratch_dir.h"

namespace {
using Bytes = std::vector<std::uint8_t>;
const Bytes old_bytes = {5, 0, 0x60, 0x02, 11, 3, 0x40, 0x1F};

class SetupRun : public ::testing::Test {
protected:
    ScenarioRun run(const std::string& keys, const std::vector<std::string>& extra = {}) {
        return run_headless(SETUP_BIN, dir.path(), keys, extra);
    }
    static bool exists(const char* name) { return std::filesystem::exists(name); }
    ScratchDir dir;
};

// The characters of one visible row, split into cells.
std::vector<std::string> row_cells(const nlohmann::json& snap, int row1) {
    std::string s = ScenarioRun::row(snap, row1);
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) cells.emplace_back();
        cells.back() += s[i];
    }
    return cells;
}

// A rectangle of a snapshot in the program's 0-based coordinates: its text,
// and its attributes as letters (b list box 1F, h highlight 71, r title box
// 4F, . pattern 07, ? anything else).
struct Area {
    std::vector<std::string> text, attrs;
};
Area cut(const nlohmann::json& snap, int x1, int y1, int x2, int y2) {
    Area a;
    for (int y = y1; y <= y2; ++y) {
        std::vector<std::string> cells = row_cells(snap, y + 1);
        std::string text, attrs;
        for (int x = x1; x <= x2; ++x) {
            text += cells[std::size_t(x)];
            switch (ScenarioRun::attr(snap, x + 1, y + 1)) {
                case 0x1F:
                    attrs += 'b';
                    break;
                case 0x71:
                    attrs += 'h';
                    break;
                case 0x4F:
                    attrs += 'r';
                    break;
                case 0x07:
                    attrs += '.';
                    break;
                default:
                    attrs += '?';
            }
        }
        a.text.push_back(text);
        a.attrs.push_back(attrs);
    }
    return a;
}

std::string shade(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "▓";
    return s;
}

// The attribute letters of a list box w wide with `entries` rows, the bar on
// row `bar` (from 0).
std::vector<std::string> box_attrs(int w, int entries, int bar) {
    std::vector<std::string> rows(std::size_t(entries + 2), std::string(std::size_t(w), 'b'));
    rows[std::size_t(bar + 1)] = "b" + std::string(std::size_t(w - 2), 'h') + "b";
    return rows;
}

const std::string main_menu_select_hardware[] = {
    "┌──── Main Menu ────┐",
    "│  Select Hardware  │",
    "│   Save and Exit   │",
    "└───────────────────┘",
};
}  // namespace

TEST_F(SetupRun, EscAtOnceAbortsWithoutAFile) {
    ScenarioRun r = run("Esc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Setup aborted.\n");
    EXPECT_FALSE(exists("SOUND.CFG"));
    EXPECT_FALSE(exists("SOUND.$$$"));
    // The screen was cleared for the message, and the cursor is back.
    const auto& end = r.last();
    EXPECT_EQ(end["exit"], 0);
    EXPECT_EQ(ScenarioRun::row(end, 1), "Setup aborted." + std::string(66, ' '));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(ScenarioRun::row(end, row), std::string(80, ' ')) << row;
    EXPECT_EQ(end["cursor"], nlohmann::json::array({1, 2}));
    EXPECT_EQ(end["cursor_shape"], nlohmann::json::array({6, 7}));
}

TEST_F(SetupRun, ChoicesBecomeTheFileBytes) {
    struct Case {
        const char* name;
        const char* keys;
        Bytes bytes;
    } cases[] = {
        {"Save and Exit at once", "Down Enter", {0x01, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E}},
        // main, card, port, IRQ, DMA, rate, then "Save and Exit" is highlighted
        {"Sound Blaster Pro at 44100 Hz is held to 22050",
         "Enter  Down Down Enter  Enter  Enter  Enter  Down Down Down Down Down Enter  Enter",
         {0x03, 0x00, 0x20, 0x02, 0x07, 0x01, 0x22, 0x56}},
        {"Sound Blaster 2.01 keeps 44100 Hz",
         "Enter  Down Enter  Enter  Enter  Enter  Down Down Down Down Down Enter  Enter",
         {0x02, 0x00, 0x20, 0x02, 0x07, 0x01, 0x44, 0xAC}},
        // The README's way back to the SOUND.CFG the build writes.
        {"Sound Blaster 16, 220, IRQ 7, DMA 1, 44100 Hz",
         "Enter  Down Down Down Enter  Enter  Enter  Enter  Down Down Down Down Down Enter  Enter",
         {0x04, 0x00, 0x20, 0x02, 0x07, 0x01, 0x44, 0xAC}},
        {"Sound Blaster 16 at the far ends of every list",
         "Enter  Down Down Down Enter  Down Down Down Down Down Down Down Down Enter  "
         "Down Down Down Down Down Down Enter  Down Down Down Enter  Up Up Up Enter  Enter",
         {0x04, 0x00, 0x80, 0x02, 0x0F, 0x03, 0x40, 0x1F}},
        {"a second pass starts each list at its last choice",
         "Enter  Enter  Down Enter  Down Enter  Enter  Enter  Up Enter  Enter  Enter  Enter  Enter  Enter  Enter",
         {0x01, 0x00, 0x30, 0x02, 0x0A, 0x01, 0x80, 0x3E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove("SOUND.CFG");
        ScenarioRun r = run(c.keys);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "Setup file saved.\n");
        EXPECT_EQ(ScratchDir::read("SOUND.CFG"), c.bytes);
        EXPECT_FALSE(exists("SOUND.$$$"));
        EXPECT_EQ(r.last()["cursor_shape"], nlohmann::json::array({6, 7}));
    }
}

TEST_F(SetupRun, GravisUltrasoundSkipsTheRateListAndLandsOnSaveAndExit) {
    // card, port, IRQ, DMA; the next key is read by the main menu.
    ScenarioRun r = run("Enter  Down Down Down Down Enter  Enter  Enter  Enter  snap Enter");
    ASSERT_EQ(r.snapshots.size(), 2u);
    Area a = cut(r.snapshots[0], 29, 10, 49, 13);
    EXPECT_EQ(a.text,
              std::vector<std::string>(std::begin(main_menu_select_hardware), std::end(main_menu_select_hardware)));
    EXPECT_EQ(a.attrs, box_attrs(21, 2, 1));
    // A new pass: the pattern is back where the DMA list stood.
    EXPECT_EQ(cut(r.snapshots[0], 27, 14, 52, 14).text[0], shade(26));
    EXPECT_EQ(r.out, "Setup file saved.\n");
    // The rate is the rate list's current entry, untouched.
    EXPECT_EQ(ScratchDir::read("SOUND.CFG"), (Bytes{0x05, 0x00, 0x20, 0x02, 0x07, 0x01, 0x80, 0x3E}));
}

TEST_F(SetupRun, NoneReturnsToSelectHardwareAndKeepsTheOtherChoices) {
    // First pass: Sound Blaster, port 230, then Esc in the IRQ list.
    // Second pass: "None". Then "Save and Exit".
    ScenarioRun r = run("Enter  Enter  Down Enter  Esc   Enter  Up Enter  snap Down Enter");
    ASSERT_EQ(r.snapshots.size(), 2u);
    Area a = cut(r.snapshots[0], 29, 10, 49, 13);
    EXPECT_EQ(a.attrs, box_attrs(21, 2, 0));
    EXPECT_EQ(r.out, "Setup file saved.\n");
    EXPECT_EQ(ScratchDir::read("SOUND.CFG"), (Bytes{0x00, 0x00, 0x30, 0x02, 0x07, 0x01, 0x80, 0x3E}));
}

TEST_F(SetupRun, EscInTheIrqListKeepsTheCardAndPortForTheNextPass) {
    // Sound Blaster 16, port 240, a move in the IRQ list and Esc; then open
    // the lists again and look at each.
    ScenarioRun r =
        run("Enter  Down Down Down Enter  Down Down Enter  Down Esc  snap "
            "Enter snap  Enter snap  Enter snap  Esc Esc");
    ASSERT_EQ(r.snapshots.size(), 5u);
    EXPECT_EQ(cut(r.snapshots[0], 29, 10, 49, 13).attrs, box_attrs(21, 2, 0));
    Area card = cut(r.snapshots[1], 27, 8, 51, 15);
    EXPECT_EQ(card.attrs, box_attrs(25, 6, 4));
    EXPECT_EQ(card.text[5], "│  Sound Blaster 16     │");
    Area port = cut(r.snapshots[2], 28, 7, 50, 16);
    EXPECT_EQ(port.attrs, box_attrs(23, 8, 3));
    EXPECT_EQ(port.text[4], "│         240         │");
    // The move in the IRQ list was thrown away with the Esc.
    EXPECT_EQ(cut(r.snapshots[3], 28, 7, 50, 16).attrs, box_attrs(23, 8, 3));
    EXPECT_EQ(r.out, "Setup aborted.\n");
    EXPECT_FALSE(exists("SOUND.CFG"));
}

TEST_F(SetupRun, FailedSavesReportAndLeaveTheOldFile) {
    struct Case {
        const char* name;
        bool read_only;
        std::vector<std::string> options;
    } cases[] = {
        {"read-only file", true, {}},
        {"disk full half-way", false, {"--disk-free", "5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir::write("SOUND.CFG", old_bytes);
        if (c.read_only) chmod("SOUND.CFG", 0444);
        ScenarioRun r = run("Down Enter", c.options);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out, "Umm, error saving SOUND.CFG file.\n");
        EXPECT_EQ(ScratchDir::read("SOUND.CFG"), old_bytes);
        EXPECT_FALSE(exists("SOUND.$$$"));
        EXPECT_EQ(r.last()["cursor_shape"], nlohmann::json::array({6, 7}));
        chmod("SOUND.CFG", 0644);
    }
}

TEST_F(SetupRun, GoldenScreens) {
    // The main menu, then each hardware list as it first opens; Esc in the
    // rate list and in the main menu end the run.
    ScenarioRun r = run("snap Enter snap Enter snap Enter snap Enter snap Enter snap Esc Esc");
    ASSERT_EQ(r.snapshots.size(), 7u);

    const auto& main = r.snapshots[0];
    Area title = cut(main, 0, 0, 79, 2);
    EXPECT_EQ(title.text[1], "║" + std::string(26, ' ') + "Moonquill #3 Sound Setup" + std::string(28, ' ') + "║");
    EXPECT_EQ(title.attrs, std::vector<std::string>(3, std::string(80, 'r')));
    Area bottom = cut(main, 0, 24, 79, 24);
    EXPECT_EQ(bottom.text[0].substr(0, 21), std::string(21, ' '));
    EXPECT_EQ(bottom.text[0].substr(21, 38), "Sound setup (c) 1997 Tinfoil/Moonquill");
    EXPECT_EQ(bottom.attrs[0], std::string(80, 'b'));
    // The menu and one cell of pattern around it.
    Area menu = cut(main, 28, 9, 50, 14);
    std::vector<std::string> menu_text = {shade(23)};
    for (const auto& line : main_menu_select_hardware) menu_text.push_back("▓" + line + "▓");
    menu_text.push_back(shade(23));
    EXPECT_EQ(menu.text, menu_text);
    std::vector<std::string> menu_attrs = {std::string(23, '.')};
    for (const auto& line : box_attrs(21, 2, 0)) menu_attrs.push_back("." + line + ".");
    menu_attrs.push_back(std::string(23, '.'));
    EXPECT_EQ(menu.attrs, menu_attrs);

    struct List {
        const char* name;
        int x1, y1, x2, y2;
        int bar;
        std::vector<std::string> text;
    } lists[] = {
        {"card",
         27,
         8,
         51,
         15,
         1,
         {
             "┌── Select Soundcard ───┐",
             "│  None                 │",
             "│  Sound Blaster        │",
             "│  Sound Blaster 2.01   │",
             "│  Sound Blaster Pro    │",
             "│  Sound Blaster 16     │",
             "│  Gravis Ultrasound    │",
             "└───────────────────────┘",
         }},
        {"port",
         28,
         7,
         50,
         16,
         1,
         {
             "┌── Select I/O Port ──┐",
             "│         210         │",
             "│         220         │",
             "│         230         │",
             "│         240         │",
             "│         250         │",
             "│         260         │",
             "│         270         │",
             "│         280         │",
             "└─────────────────────┘",
         }},
        {"IRQ",
         28,
         7,
         50,
         16,
         3,
         {
             "┌── Select IRQ Line ──┐",
             "│       IRQ 2         │",
             "│       IRQ 3         │",
             "│       IRQ 5         │",
             "│       IRQ 7         │",
             "│       IRQ 10        │",
             "│       IRQ 11        │",
             "│       IRQ 12        │",
             "│       IRQ 15        │",
             "└─────────────────────┘",
         }},
        {"DMA",
         27,
         10,
         52,
         14,
         1,
         {
             "┌── Select DMA Channel ──┐",
             "│         DMA 0          │",
             "│         DMA 1          │",
             "│         DMA 3          │",
             "└────────────────────────┘",
         }},
        {"rate",
         27,
         7,
         52,
         16,
         2,
         {
             "┌── Select Mixing Rate ──┐",
             "│         8000 Hz        │",
             "│        12000 Hz        │",
             "│        16000 Hz        │",
             "│        20000 hz        │",
             "│        22000 Hz        │",
             "│        28000 Hz        │",
             "│        36000 Hz        │",
             "│        44100 Hz        │",
             "└────────────────────────┘",
         }},
    };
    for (std::size_t i = 0; i < std::size(lists); ++i) {
        const List& l = lists[i];
        SCOPED_TRACE(l.name);
        Area a = cut(r.snapshots[i + 1], l.x1, l.y1, l.x2, l.y2);
        EXPECT_EQ(a.text, l.text);
        EXPECT_EQ(a.attrs, box_attrs(l.x2 - l.x1 + 1, int(l.text.size()) - 2, l.bar));
    }
    EXPECT_EQ(r.out, "Setup aborted.\n");
}
