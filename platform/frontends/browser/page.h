#pragma once
// The page's side of the browser frontend (web/page_library.js, linked into
// the program with --js-library): the canvas, the key queue, the sound
// worklet and the saved files. Only the browser frontend includes this.
#include <cstdint>

extern "C" {
// The key script the page's address carries (#keys=...), as UTF-8 into
// `out` (`size` bytes with the final NUL); answers its whole length, which
// is `size` or more when it did not fit.
int mq_key_script(char* out, int size);
// Returns after `ms` milliseconds of the page's clock, or sooner once a key
// arrives when `wake_on_input` is set. The program's stack is put aside
// meanwhile (Asyncify), so the page's event loop runs.
void mq_sleep(double ms, int wake_on_input);
// The oldest key event the page queued: 1 with its fields written (key and
// code as UTF-8, mods: 1 Shift, 2 Ctrl, 4 left Alt), 0 when none is queued.
int mq_next_key(char* key, int key_size, char* code, int code_size, int* mods);
// A 720x400 picture of RGBA bytes: shown on the canvas, or kept as a
// snapshot of the key script (and shown).
void mq_present(const std::uint8_t* rgba);
void mq_snapshot(const std::uint8_t* rgba);
// Whether the page plays sound (it may only after a key or a click), and
// 16-bit stereo frames at 44.1 kHz for its audio worklet.
int mq_audio_running();
void mq_audio(const std::int16_t* frames, int count);
// The program has ended with `exit_code`; its files are saved.
void mq_program_ended(int exit_code);
}
