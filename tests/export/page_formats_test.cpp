// The text forms of a page on a small fixture: article bytes never become
// markup or control codes, and blink and bright backgrounds come out as the
// adapter shows them.
#include "video/page_formats.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
PageCells fixture(std::vector<std::uint8_t>& cells, const std::string& text, std::uint8_t attr) {
    cells.assign(80 * 2, 0);
    for (int c = 0; c < 80; ++c) {
        cells[std::size_t(c) * 2] = c < int(text.size()) ? std::uint8_t(text[std::size_t(c)]) : ' ';
        cells[std::size_t(c) * 2 + 1] = attr;
    }
    PageCells p;
    p.cells = cells.data();
    p.rows = 1;
    for (int i = 0; i < 16; ++i) p.colours[std::size_t(i)] = std::uint32_t(i) * 0x111111;
    return p;
}

TEST(PageFormats, ArticleBytesStayText) {
    std::vector<std::uint8_t> cells;
    const PageCells p = fixture(cells, "<b>&\x1b[2J\"", 0x07);
    const std::string html = page_html(p, "a <title>");
    EXPECT_NE(html.find("&lt;b&gt;&amp;\xE2\x86\x90[2J\""), std::string::npos) << html;
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("<title>a &lt;title&gt;</title>"), std::string::npos);
    EXPECT_EQ(page_plain_text(p), "<b>&\xE2\x86\x90[2J\"\n");
    EXPECT_EQ(page_ansi_text(p).find("\x1b[2J"), std::string::npos);
}

TEST(PageFormats, BlinkOrBrightBackgroundAsTheAdapterShowsIt) {
    std::vector<std::uint8_t> cells;
    PageCells p = fixture(cells, "x", 0x9E);  // yellow on blue, blinking
    EXPECT_TRUE(page_ansi_text(p).starts_with("\x1b[5;38;2;238;238;238;48;2;17;17;17mx")) << page_ansi_text(p);
    EXPECT_NE(page_html(p, "t").find("class=\"k\" style=\"color:#EEEEEE;background:#111111\""), std::string::npos);
    p.blink_enabled = false;  // bit 7 selects the bright background instead
    EXPECT_TRUE(page_ansi_text(p).starts_with("\x1b[25;38;2;238;238;238;48;2;153;153;153mx")) << page_ansi_text(p);
}
}  // namespace
