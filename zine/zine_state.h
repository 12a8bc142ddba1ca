#pragma once
// Everything the magazine keeps between calls, in one object: the values of
// the settings file, the music (tune, loaded module, timer service, the
// sound kit's driver), the renderer, the competition, the line editor's
// mode, the palettes of a fade and the one menu box. The program's entry
// makes one and attaches it; a test attaches a fresh one. The machine's own
// state stays in the machine.
#include <cstdint>
#include <string>

#include "console/console.h"
#include "soundkit/kit_driver.h"
#include "soundkit/music_module.h"
#include "zine/music/timer_service.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/shell/competition.h"
#include "zine/shell/menu_box.h"

struct ZineState {
    // The settings file and the start-up.
    std::uint8_t run_count = 0;     // from the settings file, raised at every start
    std::uint16_t fading_flag = 0;  // 1: palette fades on, any other value off
    std::int32_t free_memory = 0;   // bytes free for dynamic data, measured once at start-up
    std::uint16_t current_font = 0;

    // The music.
    std::string current_tune_file = "mq-03.001";
    std::string current_tune_title = "Underwater (c) Ostervanne";
    MusicModule* module = nullptr;      // the tune playing, in the DOS heap
    std::uint16_t last_load_error = 0;  // why the last load failed, 1-5
    TimerService timer;
    KitDriver kit;

    // The reader.
    AnsiRenderer ansi;

    // The shell.
    AnswerSet answers;
    std::int16_t correct_answers = 0;
    bool competition_won = false;
    bool insert_mode = true;  // the line editor's mode for the whole run
    DacPalette working_palette{};
    DacPalette saved_palette{};
    // One box serves every screen: each pass initialises it anew, which
    // releases the entries of whichever screen used it last.
    MenuBox menu_box;
};

// The magazine's state in use.
ZineState& zine();
// Makes `state` the one in use (and its sound kit driver the kit's); none detaches.
void attach_zine_state(ZineState* state);
