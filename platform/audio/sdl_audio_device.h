#pragma once
// The SDL module's audio device (see sdl/sdl_module.h for what they do).
#include <cstddef>
#include <string>

struct StereoFrame;

void* sdl_open_audio(int rate, void (*fill)(void* user, StereoFrame* out, std::size_t n), void* user, std::string& why);
void sdl_close_audio(void* device);
