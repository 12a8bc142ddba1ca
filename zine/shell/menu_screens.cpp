#include "menu_screens.h"

#include "console.h"

void run_main_menu() {
    while (read_key() != key::esc) {
    }
}
