// Time is the machine's: the host's clock is out of reach.
#include <chrono>

long long now() { return std::chrono::steady_clock::now().time_since_epoch().count(); }
