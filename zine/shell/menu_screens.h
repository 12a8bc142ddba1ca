#pragma once
// The magazine's menus: runs the main screen until the reader leaves it.
void run_main_menu();
