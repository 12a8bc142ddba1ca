#pragma once
// The build check of the article library: every article is loaded through
// the magazine's own loader and renderer, on an emulated machine of its own,
// and must fill exactly its line count: its own lines reach that row and
// none of them is cut off, i.e. loading it from the library with its line
// count draws the same page as loading its lines alone to their end.
#include <string>

#include "tools/articles/article_sources.h"

struct ArticleCheck {
    bool ok = true;
    int own_rows = 0;     // rows its own lines fill
    std::string problem;  // why it fails
};

// `library_dir` holds the whole library as the magazine reads it; `scratch_dir`
// is a folder the check may write a one-article library into.
ArticleCheck check_article(const ArticleSource& article, const std::string& library_dir,
                           const std::string& scratch_dir);
