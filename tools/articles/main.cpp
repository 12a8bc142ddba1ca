// articles: builds the article library "mq-03.004" from library.list and the
// article sources beside it, then checks every article by loading it through
// the magazine's own loader and renderer. Any failure fails the build and
// leaves no library behind.
//
//   articles --list <library.list> --sources <dir> --out <mq-03.004> [--require-all]
//
// Without --require-all a missing source is a warning and its article is left
// empty (articles are still being written).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>

#include "tools/articles/article_sources.h"
#include "tools/articles/library_check.h"
#include "zine/reader/article_library.h"

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string list, sources, out;
    bool require_all = false;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::runtime_error(a + " needs a value");
            return argv[++i];
        };
        if (a == "--list")
            o.list = value();
        else if (a == "--sources")
            o.sources = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--require-all")
            o.require_all = true;
        else
            throw std::runtime_error("unknown argument " + a);
    }
    if (o.list.empty() || o.out.empty())
        throw std::runtime_error("usage: articles --list FILE [--sources DIR] --out FILE [--require-all]");
    if (o.sources.empty()) o.sources = fs::path(o.list).parent_path().string();
    return o;
}

// A temporary folder, removed with everything in it.
struct TempDir {
    fs::path path;
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "mq-articles-XXXXXX").string();
        if (!mkdtemp(templ.data())) throw std::runtime_error("cannot make a temporary folder");
        path = templ;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

int run(const Options& o) {
    std::vector<ArticleSource> articles = read_library_list(o.list);
    std::string library;
    int missing = 0;
    for (ArticleSource& a : articles) {
        read_article_source(a, o.sources);
        if (!a.present) {
            ++missing;
            std::cerr << "articles: " << (o.require_all ? "error" : "warning") << ": " << a.file_name << " is missing; "
                      << a.marker_utf8 << " is left empty\n";
        }
        library += article_bytes(a);
    }
    if (o.require_all && missing) return 1;

    TempDir whole, scratch;
    std::ofstream(whole.path / article_library_file_name, std::ios::binary) << library;
    int failures = 0;
    for (const ArticleSource& a : articles) {
        if (!a.present) continue;
        ArticleCheck check = check_article(a, whole.path.string(), scratch.path.string());
        if (check.ok) continue;
        ++failures;
        std::cerr << "articles: " << a.file_name << " (" << a.marker_utf8 << ") has " << check.own_rows
                  << " rows for a line count of " << a.line_count << ": " << check.problem << "\n";
    }

    std::error_code ec;
    fs::remove(o.out, ec);
    if (failures) {
        std::cerr << "articles: " << failures << " article(s) do not fill their line count; " << o.out
                  << " not written\n";
        return 1;
    }
    fs::copy_file(whole.path / article_library_file_name, o.out);
    std::cout << "articles: " << o.out << ": " << articles.size() - missing << " of " << articles.size()
              << " articles, each fills its line count\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return run(parse(argc, argv));
    } catch (const std::exception& e) {
        std::cerr << "articles: " << e.what() << "\n";
        return 1;
    }
}
