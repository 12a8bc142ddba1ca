// Planted: the music reaching up into the shell.
#include "zine/shell/zine_state.h"
