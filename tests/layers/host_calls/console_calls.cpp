// What the programs do instead: the console's text, time and file services.
#include "console/console.h"
#include "console/dos_services.h"

bool greet_and_check(Console& con) {
    write_line(con, "MOONQUILL ISSUE #3");
    delay_ms(con, 10);
    DosResult r = dos_open(con, "mq-03.cfg", DosOpenMode::read);
    if (r.ok()) dos_close(con, int(r.value));
    return r.ok();
}
