#pragma once
// The page's side of the browser frontend (web/page_library.js, linked into
// the program with --js-library): the picture's bands, the text layer, the
// key queue, the sound worklet and the saved files. Only the browser
// frontend includes this.
#include <cstdint>

extern "C" {
// The key script the page's address carries (#keys=...), as UTF-8 into
// `out` (`size` bytes with the final NUL); answers its whole length, which
// is `size` or more when it did not fit.
int mq_key_script(char* out, int size);
// The name of the article the address asks for (#article=NAME), the same way.
int mq_link_article(char* out, int size);
// Returns after `ms` milliseconds of the page's clock, or sooner once a key
// arrives when `wake_on_input` is set. The program's stack is put aside
// meanwhile (Asyncify), so the page's event loop runs.
void mq_sleep(double ms, int wake_on_input);
// The oldest key event the page queued: 1 with its fields written (key and
// code as UTF-8, mods: 1 Shift, 2 Ctrl, 4 left Alt), 0 when none is queued.
int mq_next_key(char* key, int key_size, char* code, int code_size, int* mods);

// The picture (frontends/browser/page_picture.h): the size in device pixels
// the 720x400 screen is shown at; a band of the text page drawn at that size
// (RGBA, its first device row `y` of the page); a band or every band
// dropped; the device row of the page shown at the top.
void mq_view_size(int* width, int* height);
void mq_band(int band, int y, int width, int height, const std::uint8_t* rgba);
void mq_drop_band(int band);
void mq_drop_all();
void mq_view(int y);
// The text layer: row `row` of the text page as UTF-8, trailing blanks cut.
void mq_text_row(int row, const char* utf8);
// What the screen shows (frontends/browser/screen_reading.h), as numbers:
// menu found, first row, rows, left, right, highlighted; field found, row,
// first, length, caret; the text page row at the top of the screen.
void mq_screen(const int* reading, int count);

// A 720x400 picture of RGBA bytes kept as a snapshot of the key script.
void mq_snapshot(const std::uint8_t* rgba);
// Ctrl+F5: the adapter's picture as it is shown (RGBA, 720x400); Alt+F5:
// the view as it is on the screen (`rgba` null: the page has it).
void mq_save_picture(const std::uint8_t* rgba);
// Whether the page plays sound (it may only after a key or a click), and
// 16-bit stereo frames at 44.1 kHz for its audio worklet.
int mq_audio_running();
void mq_audio(const std::int16_t* frames, int count);
// The program has ended with `exit_code`; its files are saved.
void mq_program_ended(int exit_code);
}
