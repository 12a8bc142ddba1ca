#pragma once
// Export of pages of the text screen into a folder: each page as a PNG of
// its rows drawn by the adapter's scan-out, as UTF-8 text with 24-bit
// colours, as plain text and as HTML, and an index.html that links them.
// Every file is written under a temporary name and renamed into place, so a
// failed export leaves nothing half-written under a final name.
#include <string>

// Thrown when a file of the export cannot be written; says which and why.
struct ExportFailed {
    std::string message;
};

// What `--export DIR --font N` asked for; set by the entry point before the
// program's export runs.
struct ExportRequest {
    std::string dir;
    int font = 6;
};
const ExportRequest& export_request();
// Creates the folder; false, with the reason in `why`, when that fails.
bool begin_export(const ExportRequest& request, std::string& why);

// Writes `stem`.png, .ans, .txt and .html from rows 1 to `rows` of the
// attached machine's text page; `title` names the page in the index.
void export_page(const std::string& stem, const std::string& title, int rows);
// Writes index.html over every page exported so far; answers their number.
int export_index(const std::string& heading);
