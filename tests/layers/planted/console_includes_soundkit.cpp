// Planted: the console services reaching up into the sound kit.
#include "soundkit/sound_kit.h"
