#pragma once
// The article library "mq-03.004": one text file of marker lines, each
// followed by the lines of its article. An article is found by its marker
// line and drawn token by token through the ANSI renderer until the renderer
// has reached the article's line count.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "zine/reader/ansi_renderer.h"

struct ArticleRef {
    std::string marker;  // the whole marker line, code page 437 bytes, e.g. "\xFE" "FOREWORD" "\xFE"
    std::int16_t line_count;
};

constexpr const char* article_library_file_name = "mq-03.004";

// Draws the article into the text page; leaves the renderer's highest_row at
// the number of rows it spans. A marker that the library lacks gives a
// one-line note instead.
void load_article(Console& con, AnsiRenderer& ansi, const ArticleRef& ref);
