// Planted: a device of the PC reaching up into the console services.
#include "console/console.h"
