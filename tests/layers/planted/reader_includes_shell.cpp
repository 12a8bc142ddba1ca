// Planted: the article reader reaching up into the shell.
#include "zine/shell/menu_box.h"
