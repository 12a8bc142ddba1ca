// `--export` in the browser build, which has no folder to export into: the
// page never asks for it, and a program that did would be told so.
#include "host/page_export.h"

bool begin_export(const PageExport&, std::string& why) {
    why = "the browser build exports nothing";
    return false;
}

void export_page(PageExport&, Console&, const std::string&, const std::string&, int) {
    throw ExportFailed{"the browser build exports nothing"};
}

int export_index(PageExport&, const std::string&) { throw ExportFailed{"the browser build exports nothing"}; }
