// Text goes to the emulated screen, never to the host's standard output.
#include <cstdio>

void greet() { std::printf("MOONQUILL ISSUE #3\n"); }
