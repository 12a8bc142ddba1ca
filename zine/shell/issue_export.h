#pragma once
// `zine --export DIR`: every article of the menus, drawn by the magazine's
// own article loader into the text page, and the four screen pictures, each
// handed to the platform's page export (PNG, ANSI, text, HTML), then an
// index. No menu runs, no key is read and no music plays.
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "zine/reader/article_library.h"
#include "zine/shell/zine_state.h"

struct PageExport;  // the host's export, which the entry hands over

struct ExportedArticle {
    ArticleRef ref;
    std::string title;  // the menu label without its padding
};

// The articles the menus open, in the order a reader meets them (each once).
std::vector<ExportedArticle> issue_articles();
// The file name stem of an article's marker: its letters and digits in
// lower case ("\xFE" "MQ#1" "\xFE" gives "mq1").
std::string marker_stem(std::string_view marker);

// Every page into `ex`, each article as if it were the first one opened.
void export_issue(Console& con, PageExport& ex, ZineState& z);
