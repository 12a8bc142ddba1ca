// Planted: a frontend reaching up into the program entry.
#include "host/program.h"
