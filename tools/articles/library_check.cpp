/*
 * Draws each article twice and compares the resulting text pages. check_article writes the article
 * alone into the scratch folder and loads it with a count that does not limit it, then loads it
 * from the full library with its listed count. The first load gives the row total, the two pages
 * together show where a row is cut, and the second load shows whether an escape sequence is left
 * open. render switches the working directory of the process during a load, so checks must run one
 * after another.
 */
#include "tools/articles/library_check.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "console/console.h"
#include "console/runtime.h"
#include "pc/machine.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/reader/article_library.h"
#include "zine/reader/reader_state.h"

namespace {

struct Rendering {
    std::array<std::uint8_t, screen::text_memory_bytes> page;
    int highest_row = 0;
    bool sequence_open = false;
};

// One load on a fresh machine and renderer, as after start-up.
Rendering render(const std::string& dir, const ArticleRef& ref) {
    auto machine = std::make_unique<Machine>();
    Console con(*machine);
    auto reader = std::make_unique<ReaderState>();
    console_init(con);
    ansi_init(reader->ansi, con);
    // load_article is given no folder, so the working directory decides which library it reads. It
    // is put back afterwards so that relative paths still resolve in the next call.
    auto old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    Rendering r;
    try {
        load_article(con, reader->ansi, ref);
    } catch (const RuntimeError& e) {
        std::filesystem::current_path(old_dir);
        throw std::runtime_error(runtime_error_line(e));
    }
    std::filesystem::current_path(old_dir);
    r.page = machine->text.bytes;
    r.highest_row = reader->ansi.highest_row;
    r.sequence_open = reader->ansi.state != AnsiParserState::normal;
    return r;
}

// Rows count from 1, so row 3 starts at 2 * row_bytes; 0 means the pages match.
int first_differing_row(const Rendering& a, const Rendering& b) {
    for (int row = 1; row <= screen::page_rows; ++row) {
        std::size_t at = std::size_t(row - 1) * screen::row_bytes;
        if (!std::equal(a.page.begin() + at, a.page.begin() + at + screen::row_bytes, b.page.begin() + at)) return row;
    }
    return 0;
}

}  // namespace

ArticleCheck check_article(const ArticleSource& article, const std::string& library_dir,
                           const std::string& scratch_dir) {
    {
        // The enclosing block closes and flushes the stream before render reads the file.
        std::ofstream own(std::filesystem::path(scratch_dir) / article_library_file_name, std::ios::binary);
        own << article_bytes(article);
    }
    // 32767 is the largest 16-bit count, so the end of the file stops this load.
    Rendering whole = render(scratch_dir, {article.marker, std::int16_t(32767)});
    Rendering loaded = render(library_dir, {article.marker, std::int16_t(article.line_count)});

    ArticleCheck check;
    check.own_rows = whole.highest_row;
    std::string count = std::to_string(article.line_count);
    if (whole.highest_row != article.line_count) {
        check.problem = whole.highest_row > article.line_count
                            ? "too many rows (an empty last line, or a line of 80 or more columns, adds a row)"
                            : "too few rows (loading would run into the next article)";
    } else if (int row = first_differing_row(whole, loaded); row == article.line_count) {
        check.problem = "its last row is cut off: loading stops after the first token of row " + count +
                        ", so the last line must be one word (no blank inside) after its colour codes";
    } else if (row != 0) {
        check.problem = "row " + std::to_string(row) + " comes out differently when loading stops at row " + count;
    } else if (loaded.sequence_open) {
        check.problem = "it ends inside an escape sequence, which would swallow the start of the next article viewed";
    }
    check.ok = check.problem.empty();
    return check;
}
