// Planted: the reader reaching across into the music.
#include "zine/music/music_state.h"
