#pragma once
// What the rest of the magazine sees of the music: start, tune switches,
// silence, volume and shutdown. Music never stops the magazine: every
// failure is one line of text and the magazine goes on without music.
#include <string>

void music_start();
void music_select_tune(const std::string& file, const std::string& title);
void music_silence();
void music_set_volume(int volume);
void music_shutdown();
// The safe stop: the shutdown steps, when the timer service is installed.
void music_safe_stop();
