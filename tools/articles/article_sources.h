#pragma once
// The article sources of the issue: library.list names each article (marker
// key, line count, source file) in the order of the library; a source is
// UTF-8 text with LF line ends in which "\e" stands for ESC and "\\" for a
// backslash. The library file holds every article as its marker line and its
// lines in code page 437, each line ended by CR LF.
#include <cstdint>
#include <string>
#include <vector>

struct ArticleSource {
    std::string marker;  // code page 437 bytes of the whole marker line
    std::string marker_utf8;
    int line_count = 0;
    std::string file_name;  // relative to the sources folder
    bool present = false;
    std::vector<std::string> lines;  // code page 437 bytes, without line ends
};

// Reads the list; throws std::runtime_error naming the line at fault.
std::vector<ArticleSource> read_library_list(const std::string& path);

// One source line in code page 437; throws std::runtime_error saying which
// column is at fault (a character outside code page 437, one that would act
// as a control byte, or an unknown escape).
std::string convert_source_line(const std::string& utf8);

// Fills in lines and present; a missing file leaves the article empty.
void read_article_source(ArticleSource& article, const std::string& sources_dir);

// The article's marker line and lines, each ended by CR LF.
std::string article_bytes(const ArticleSource& article);
