#pragma once
// The entry point both programs share: reads the command line, enters the
// magazine's folder, builds the machine and its frontend, runs the
// program's body, and ends it the one way every path ends: safe stop,
// runtime error line, screen to the host terminal, exit code.
#include <functional>

#include "console/console.h"
#include "frontends/options.h"
#include "host/page_export.h"

// The program's body, handed the console it runs on.
using ProgramBody = std::function<void(Console&)>;
// `export_body`, where a program has one, runs instead of the body for
// `--export DIR`: headless, on virtual time, into that folder.
using ExportBody = std::function<void(Console&, PageExport&)>;

int run_program(const ProgramInfo& program, int argc, char** argv, const ProgramBody& body,
                const ExportBody& export_body = {});
