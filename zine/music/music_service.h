#pragma once
// What the rest of the magazine sees of the music: start, tune switches,
// silence, volume and shutdown. Music never stops the magazine: every
// failure is one line of text and the magazine goes on without music.
#include <string>

#include "console/console.h"
#include "zine/music/music_state.h"

void music_start(Console& con, MusicState& music);
void music_select_tune(Console& con, MusicState& music, const std::string& file, const std::string& title);
void music_silence(MusicState& music);
void music_set_volume(MusicState& music, int volume);
void music_shutdown(Console& con, MusicState& music);
// The safe stop, registered with the console: the shutdown steps, when the
// timer service is installed. `music` is the MusicState.
void music_safe_stop(void* music);
