#pragma once
// What the magazine's shell keeps for the whole run: the settings file's
// values, the competition's answers, the line editor's mode, the palettes of
// a fade and the one menu box.
#include <cstdint>

#include "zine/shell/competition.h"
#include "zine/shell/menu_box.h"
#include "zine/shell/presentation.h"

struct ShellState {
    std::uint8_t run_count = 0;     // from the settings file, raised at every start
    std::uint16_t fading_flag = 0;  // 1: palette fades on, any other value off
    std::int32_t free_memory = 0;   // bytes free for dynamic data, measured once at start-up
    Competition competition;
    bool insert_mode = true;  // the line editor's mode for the whole run
    Palettes palettes;
    // One box serves every screen: each pass initialises it anew, which
    // releases the entries of whichever screen used it last.
    MenuBox menu_box;
};
