// The menus and the article library agree on every article: the menus open
// exactly the articles library.list names, each with the list's line count.
// The menus' markers and line counts are generated from that list, so a
// count changed in the list reaches the viewer and the export; one written
// into the menus by hand, or a table left stale, fails here.
#include <gtest/gtest.h>

#include <algorithm>

#include "tools/articles/article_sources.h"
#include "zine/shell/article_route.h"
#include "zine/shell/issue_export.h"

TEST(ArticleTable, TheMenusOpenEveryListedArticleWithTheListsLineCount) {
    const std::vector<ArticleSource> listed = read_library_list(LIBRARY_LIST);
    const std::vector<ExportedArticle> menus = issue_articles();
    EXPECT_EQ(menus.size(), listed.size());
    for (const ArticleSource& a : listed) {
        SCOPED_TRACE(a.marker_utf8);
        auto in_menus = std::find_if(menus.begin(), menus.end(),
                                     [&](const ExportedArticle& e) { return e.ref.marker == a.marker; });
        ASSERT_NE(in_menus, menus.end()) << "no menu opens it";
        EXPECT_EQ(in_menus->ref.line_count, a.line_count);
    }
}

TEST(ArticleRoute, KeysFromTheMainMenuToEachArticle) {
    const struct {
        const char* name;
        const char* keys;
    } cases[] = {
        {"FOREWORD", "Enter Enter"},
        {"quotes", "Down Enter Down Down Down Enter"},
        {"MQ#1", "Down Down Enter Down Down Enter"},
        {"0514", "Down Down Down Down Enter Enter"},
        {"RHINO", "Down Down Down Down Down Enter Down Enter"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto route = article_route(c.name);
        ASSERT_TRUE(route.has_value());
        EXPECT_EQ(route_keys(*route), c.keys);
    }
    for (const char* unknown : {"", "NOSUCH", "QUOTE", "\xFEQUOTES\xFE"})
        EXPECT_FALSE(article_route(unknown)) << unknown;
    // Every listed article has a route.
    for (const ArticleSource& a : read_library_list(LIBRARY_LIST))
        EXPECT_TRUE(article_route(article_name(a.marker))) << a.marker_utf8;
}
