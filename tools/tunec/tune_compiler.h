// The tune notation compiler: text in, RIFF "DSMF" song out.
#pragma once

#include <stdexcept>
#include <string>

#include "tools/dsmf/dsmf_song.h"

namespace tunec {

// A mistake in a tune source, with the line it was found on (0: the file as
// a whole).
class TuneError : public std::runtime_error {
public:
    TuneError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

// Parses a tune source and renders its instruments. Throws TuneError.
dsmf::Song compile_tune(const std::string& source);

}  // namespace tunec
