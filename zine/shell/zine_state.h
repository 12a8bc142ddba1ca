#pragma once
// Everything the magazine keeps between calls: the shell's, the reader's
// and the music's state, side by side. The program's entry makes one and
// hands it to the main sequence, which gives each unit its part; a test
// makes a fresh one. The machine's own state stays in the machine.
#include "zine/music/music_state.h"
#include "zine/reader/reader_state.h"
#include "zine/shell/shell_state.h"

struct ZineState {
    ShellState shell;
    ReaderState reader;
    MusicState music;
};
