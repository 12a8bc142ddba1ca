// Planted: program code reaching up into the program entry of the host.
#include "host/program.h"
