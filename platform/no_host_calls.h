#pragma once
// Force-included (-include) into the programs' code and the services they
// run on: zine/, setup/, platform/console, platform/soundkit. Logic never
// calls the host's clock, stdio, files or environment: time is the
// machine's, files are DOS files, text goes to the emulated screen. Naming
// one of those calls there fails the build with "attempt to use poisoned".
//
// The headers that declare the names are read first (the standard library
// reaches <unistd.h> from <memory> and <atomic>), so their own declarations
// pass; any use after this point is an error. Names that the DOS services
// share with POSIX calls (open, read, write, close, rename, remove) cannot be
// poisoned; the include check keeps <fcntl.h>, <unistd.h> and the like out of
// this code's own includes instead.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>

// The host's clock and sleeping.
#pragma GCC poison time gettimeofday clock_gettime localtime localtime_r gmtime gmtime_r mktime
#pragma GCC poison steady_clock system_clock high_resolution_clock sleep usleep nanosleep sleep_for sleep_until
// Standard input and output, and files of the host.
#pragma GCC poison printf vprintf fprintf vfprintf puts fputs putchar fputc putc getchar fgetc getc fgets
#pragma GCC poison scanf fscanf fopen freopen fdopen fclose fread fwrite fflush perror tmpfile popen pclose
#pragma GCC poison cout cerr cin ifstream ofstream fstream creat unlink
// The environment and other programs.
#pragma GCC poison getenv secure_getenv setenv putenv unsetenv environ system
