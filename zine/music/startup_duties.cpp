/*
 * Gates the start on the processor class; the memory policy changes only once that check passes.
 */
#include "zine/music/startup_duties.h"

#include "console/dos_services.h"
#include "console/memory.h"

bool check_processor(Console& con) {
    if (processor_class(con) < 386) {
        write_line(con, "This program requires at least an 80386 processor.");
        return false;
    }
    set_memory_policy_report(con);
    return true;
}
