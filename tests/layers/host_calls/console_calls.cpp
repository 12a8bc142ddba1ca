// What the programs do instead: the console's text, time and file services.
#include "console/console.h"
#include "console/dos_services.h"

bool greet_and_check() {
    write_line("MOONQUILL ISSUE #3");
    delay_ms(10);
    DosResult r = dos_open("mq-03.cfg", DosOpenMode::read);
    if (r.ok()) dos_close(int(r.value));
    return r.ok();
}
