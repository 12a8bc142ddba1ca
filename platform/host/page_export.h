#pragma once
// Export of pages of the text screen into a folder: each page as a PNG of
// its rows drawn by the adapter's scan-out, as UTF-8 text with 24-bit
// colours, as plain text and as HTML, and an index.html that links them.
// Every file is written under a temporary name, committed to the disk and
// renamed into place, and the folder is flushed at the end, as setup saves
// its file: a failed export, or a power cut, leaves nothing half-written
// under a final name. Temporaries that an export killed on its way left
// behind are swept away when the next one begins.
#include <string>
#include <vector>

struct Console;

// Thrown when a file of the export cannot be written; says which and why.
struct ExportFailed {
    std::string message;
};

// One export: what `--export DIR --font N` asked for, and the pages written
// so far. The entry point makes it and hands it to the program's export.
struct PageExport {
    struct Page {
        std::string stem, title;
        int rows;
    };
    std::string dir;
    int font = 6;
    std::vector<Page> pages;
};

// Creates the folder; false, with the reason in `why`, when that fails.
bool begin_export(const PageExport& ex, std::string& why);

// Writes `stem`.png, .ans, .txt and .html from rows 1 to `rows` of the text
// page of the machine behind `con`; `title` names the page in the index.
void export_page(PageExport& ex, Console& con, const std::string& stem, const std::string& title, int rows);
// Writes index.html over every page exported so far; answers their number.
int export_index(PageExport& ex, const std::string& heading);
