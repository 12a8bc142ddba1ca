// Neither program reads the environment.
#include <cstdlib>

bool quiet() { return std::getenv("QUIET") != nullptr; }
