// article_table: writes the C++ header that gives the magazine the markers
// and line counts of its articles, from the same library.list the article
// library is built from, so the menus and the library can only change
// together.
//
//   article_table --list <library.list> --out <article_table.h>
//
// Each article becomes `library_list::article_<key>` (the marker's letters
// and digits in lower case), in the order of the list.
#include <fstream>
#include <iostream>
#include <set>
#include <stdexcept>
#include <string>

#include "tools/articles/article_sources.h"

namespace {
std::string identifier(const std::string& marker) {
    std::string key;
    for (char c : marker) {
        if (c >= 'A' && c <= 'Z') key += char(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) key += c;
    }
    if (key.empty()) throw std::runtime_error("marker " + marker + " has no letter or digit to name it by");
    return "article_" + key;
}

// A C++ literal of any bytes: plain characters as they are, every other
// byte as a hex escape in a literal of its own, so no digit after it joins in.
std::string literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        const bool plain = c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?';
        if (plain) {
            out += char(c);
            continue;
        }
        static const char hex[] = "0123456789ABCDEF";
        out += "\" \"\\x";
        out += hex[c >> 4];
        out += hex[c & 15];
        out += "\" \"";
    }
    return out + "\"";
}

int run(const std::string& list, const std::string& out_path) {
    const std::vector<ArticleSource> articles = read_library_list(list);
    std::string out =
        "// The articles of the issue as issue/articles/library.list lists them, written\n"
        "// by article_table at build time: change the list, never this file.\n"
        "#pragma once\n#include <string_view>\n\nnamespace library_list {\n"
        "struct Article {\n    std::string_view marker;  // the whole marker line, code page 437\n"
        "    int line_count;\n};\n\n";
    std::set<std::string> names;
    std::string all = "inline constexpr Article all[] = {";
    for (const ArticleSource& a : articles) {
        const std::string name = identifier(a.marker);
        if (!names.insert(name).second) throw std::runtime_error("two markers are named " + name);
        out +=
            "inline constexpr Article " + name + "{" + literal(a.marker) + ", " + std::to_string(a.line_count) + "};\n";
        all += name + ", ";
    }
    out += "\n" + all + "};\n}  // namespace library_list\n";
    std::ofstream file(out_path, std::ios::binary);
    if (!(file << out)) throw std::runtime_error("cannot write " + out_path);
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc != 5 || std::string(argv[1]) != "--list" || std::string(argv[3]) != "--out")
            throw std::runtime_error("usage: article_table --list FILE --out FILE");
        return run(argv[2], argv[4]);
    } catch (const std::exception& e) {
        std::cerr << "article_table: " << e.what() << "\n";
        return 1;
    }
}
