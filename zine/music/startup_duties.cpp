#include "zine/music/startup_duties.h"

#include "console/console.h"
#include "console/dos_services.h"
#include "console/memory.h"

bool check_processor() {
    if (processor_class() < 386) {
        write_line("This program requires at least an 80386 processor.");
        return false;
    }
    set_memory_policy_report();
    return true;
}
