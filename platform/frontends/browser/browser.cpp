// The browser frontend: the adapter's picture on the page as rows drawn at
// the size they are shown (page_picture.h), the text of the screen for the
// page's text layer and what it shows (a menu, a field) for touch and screen
// readers, all sent at a frame only when they changed; the page's key events
// translated as the window translates its own (the wheel as Up and Down, F1
// for the key overlay); a key script from the page's address played as a
// headless run plays one, after which the person at the keyboard goes on.
// The real clock is the page's: every sleep hands the time to the page's
// event loop (page.h), which is what lets keys, pictures and sound through.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontends/browser/dom_keys.h"
#include "frontends/browser/page.h"
#include "frontends/browser/page_picture.h"
#include "frontends/browser/screen_reading.h"
#include "frontends/frontend.h"
#include "frontends/key_overlay.h"
#include "frontends/key_script.h"
#include "frontends/options.h"
#include "frontends/start_keys.h"
#include "pc/frame_clock.h"
#include "pc/machine.h"
#include "video/cp437.h"
#include "video/scanout.h"

namespace {
// A text the page hands over: its length first, then the whole of it.
std::string page_text(int (*ask)(char*, int)) {
    std::string text(1024, '\0');
    int length = ask(text.data(), int(text.size()));
    if (length >= int(text.size())) {
        text.assign(std::size_t(length) + 1, '\0');
        length = ask(text.data(), int(text.size()));
    }
    text.resize(std::size_t(std::max(length, 0)));
    return text;
}

// The script of the page's address; a script with a token the parser
// refuses is said on the page's status line and not played.
std::vector<ScriptItem> page_key_script() {
    KeyScriptResult r = parse_key_script(page_text(mq_key_script));
    if (!r.error.empty()) {
        std::fprintf(stderr, "the key script in the address: %s\n", r.error.c_str());
        return {};
    }
    return std::move(r.items);
}

constexpr std::uint64_t quiet_wake_ns = 1'000'000'000;  // as long as the machine's longest sleep
// The page mixes the sound as machine time passes and its worklet keeps
// about 93 ms of it: while sound plays the page wakes well within that,
// sooner than the machine's own batches of ticks ask for.
constexpr std::uint64_t sound_wake_ns = 50'000'000;
// Machine time may run this far ahead of the page's clock without a yield:
// the end of a retrace comes 64 us after its start, and a trip through the
// page's event loop for it would cost more than the wait.
constexpr std::uint64_t lead_ns = 2'000'000;
// After a sleep that lasted far longer than asked (a tab the browser froze
// or throttled), the machine lives through this much of the time it missed
// and no more, so a key pressed on coming back is answered at once.
constexpr std::uint64_t catch_up_ns = 200'000'000;

// A machine behind the page's clock still shows a frame this often, and
// hands the page's event loop its turn this often.
constexpr std::uint64_t longest_unshown_ns = 100'000'000;
constexpr std::uint64_t longest_busy_ns = 50'000'000;

constexpr int text_rows = 204;

// The page's bands, as page_picture.h hands them over.
class PageBands : public PageSink {
public:
    void band(int band, int y, int width, int height, const std::uint8_t* rgba) override {
        mq_band(band, y, width, height, rgba);
    }
    void drop_band(int band) override { mq_drop_band(band); }
    void drop_all() override { mq_drop_all(); }
    void view(int y) override { mq_view(y); }
};

class BrowserFrontend : public Frontend {
public:
    explicit BrowserFrontend(const PlatformOptions& options)
        : script_(script_of(options)),
          opening_(options.article.empty() ? 0 : options.keys.size()),
          pixels_(new std::uint32_t[std::size_t(scan_width) * scan_height]) {}

    void keyboard_empty(Machine& m, bool waiting) override {
        pump(m);
        if (m.keyboard.empty())
            script_.type_next(m, waiting, [&] {
                show(m);
                mq_snapshot(scan(m));
            });
    }

    void pump(Machine& m) override {
        char key[32], code[32];
        int mods = 0;
        while (mq_next_key(key, sizeof key, code, sizeof code, &mods)) {
            const DomKeyResult r = translate_dom_key({key, code, (mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0});
            if (std::strcmp(key, "F5") == 0 && (mods & 2)) {
                mq_save_picture(scan(m, overlay_.shown));  // Ctrl+F5, as the window saves it
                continue;
            }
            if (r.kind == DomKeyResult::stop)
                m.request_stop();
            else if (r.kind == DomKeyResult::stroke && overlay_.take(r.stroke_value))
                show(m);  // with or without the overlay
            else if (r.kind == DomKeyResult::stroke)
                m.keyboard.push(r.stroke_value);
        }
    }

    // A frame whose successor is already due by the page's clock would be
    // replaced before anyone saw it (the machine catching up after a slow
    // frame): it is not shown, unless nothing was for a while. And the page
    // gets its turn now and then, so a machine that runs behind never holds
    // its event loop for long.
    void frame_begun(Machine& m) override {
        const std::uint64_t now = m.clock.host_ns();
        if (script_.taken() < opening_) return;  // an article asked for is the first picture
        if (now < frame_clock::frame_start_ns(m.frame() + 1) || now >= shown_at_ns_ + longest_unshown_ns) {
            show(m);
            shown_at_ns_ = now;
        }
        if (m.clock.host_ns() >= yielded_at_ns_ + longest_busy_ns) sleep(m, m.clock.host_ns(), false);
    }

    // The program waits for a key; the machine wants to be woken by
    // `deadline_ns` for the ticks its timer handler runs in batches. Their
    // only effect a person could notice is the sound, so while the page
    // plays none (before the first key or click) the page sleeps on: the
    // machine catches up with every tick that fell due when the wait ends.
    // Each wake-up costs the page a timer task, which is most of what an
    // idle page costs.
    bool wait_for_input(Machine& m, std::uint64_t deadline_ns) override {
        const std::uint64_t ticks_by = mq_audio_running() ? std::min(deadline_ns, m.clock.host_ns() + sound_wake_ns)
                                                          : m.clock.host_ns() + quiet_wake_ns;
        const std::uint64_t until = std::min(ticks_by, next_frame_wanted_ns(m));
        const std::uint64_t now = m.clock.host_ns();
        if (until > now) sleep(m, until, true);
        pump(m);
        return true;
    }

    void rest_until(Machine& m, std::uint64_t t_ns) override {
        if (t_ns > m.clock.host_ns() + lead_ns) sleep(m, t_ns, false);
    }

    // The last picture is shown and kept as a snapshot, as a headless run
    // keeps it.
    void finish(Machine& m, int exit_code) override {
        show(m);
        mq_snapshot(scan(m));
        mq_program_ended(exit_code);
    }

    bool colour_handoff() const override { return false; }

private:
    // The keys of the command line (the way to an article asked for), then
    // the address's key script, played as a headless run plays one; when
    // they have run out the keyboard is the person's alone.
    static std::vector<ScriptItem> script_of(const PlatformOptions& options) {
        std::vector<ScriptItem> items = options.keys;
        const std::vector<ScriptItem> page = page_key_script();
        items.insert(items.end(), page.begin(), page.end());
        return items;
    }

    // Sleeps on the page's clock until host time `until`; a sleep that ended
    // far later than that leaves the missed time behind but for a slice.
    void sleep(Machine& m, std::uint64_t until, bool wake_on_input) {
        const std::uint64_t before = m.clock.host_ns();
        mq_sleep(until > before ? double(until - before) / 1e6 : 0.0, wake_on_input ? 1 : 0);
        const std::uint64_t now = m.clock.host_ns();
        yielded_at_ns_ = now;
        if (now > until + catch_up_ns) m.clock.skip_host_time(now - until - catch_up_ns);
    }

    // The page brought in line with the machine: the picture's bands, the
    // text layer, and what the screen shows.
    void show(Machine& m) {
        const std::uint64_t frame = m.frame();
        shown_hash_ = picture_hash(m, frame);
        have_picture_ = true;
        int width = 0, height = 0;
        mq_view_size(&width, &height);
        picture_.show(m, frame, std::max(width, 1), std::max(height, 1), overlay_.shown, bands_);
        send_text(m);
    }

    // Rows of the text page whose characters changed, and what the screen
    // shows when its cells or the cursor moved.
    void send_text(const Machine& m) {
        const std::uint64_t text = XXH3_64bits(m.text.bytes.data(), m.text.bytes.size());
        const std::uint32_t start = m.crtc.start_address();
        const int cursor = m.bios_video.cursor_row * 80 + m.bios_video.cursor_column;
        if (text == text_hash_ && start == text_start_ && cursor == text_cursor_) return;
        const bool chars_may_differ = text != text_hash_;
        text_hash_ = text;
        text_start_ = start;
        text_cursor_ = cursor;
        for (int r = 0; chars_may_differ && r < text_rows; ++r) {
            std::array<std::uint8_t, 80> chars{};
            for (int c = 0; c < 80; ++c) chars[std::size_t(c)] = m.text.bytes[std::size_t(r * 80 + c) * 2];
            if (text_sent_[std::size_t(r)] && chars == sent_chars_[std::size_t(r)]) continue;
            sent_chars_[std::size_t(r)] = chars;
            text_sent_[std::size_t(r)] = true;
            std::size_t length = chars.size();
            while (length > 0 && (chars[length - 1] == ' ' || chars[length - 1] == 0)) --length;
            mq_text_row(r, cp437_to_utf8(chars.data(), length).c_str());
        }
        std::array<ScreenCell, 80 * 25> cells;
        for (std::uint32_t i = 0; i < cells.size(); ++i) {
            const std::size_t cell = ((start + i) & 0x3FFF) * 2;
            cells[i] = {m.text.bytes[cell], m.text.bytes[cell + 1]};
        }
        const ScreenReading r = read_screen(cells.data(), m.bios_video.cursor_column, m.bios_video.cursor_row);
        const int top_row = int(start / 80);
        if (reading_sent_ && r == reading_ && top_row == reading_top_) return;
        reading_ = r;
        reading_top_ = top_row;
        reading_sent_ = true;
        const int numbers[] = {r.menu.found,  r.menu.first_row,   r.menu.rows,   r.menu.left,
                               r.menu.right,  r.menu.highlighted, r.field.found, r.field.row,
                               r.field.first, r.field.length,     r.field.caret, top_row};
        mq_screen(numbers, int(std::size(numbers)));
    }

    // The picture of this moment as RGBA bytes, the canvas's order: each
    // 0x00RRGGBB pixel becomes R, G, B, 255 in place (wasm is little-endian).
    // The F1 key overlay is drawn over it when asked; snapshots never have it.
    const std::uint8_t* scan(const Machine& m, bool with_overlay = false) {
        std::uint32_t* p = pixels_.get();
        scan_out(m, m.frame(), p);
        if (with_overlay) draw_key_overlay(p);
        for (std::size_t i = 0; i < std::size_t(scan_width) * scan_height; ++i)
            p[i] = 0xFF000000u | (p[i] & 0xFF) << 16 | (p[i] & 0xFF00) | (p[i] >> 16 & 0xFF);
        return reinterpret_cast<const std::uint8_t*>(p);
    }

    // The start of the next frame that will look different from what is
    // shown (the window's rule): the next one when something changed, else
    // the next change of the blink or cursor phase.
    std::uint64_t next_frame_wanted_ns(const Machine& m) const {
        const std::uint64_t next = m.frame() + 1;
        if (!have_picture_ || picture_hash(m, next) != shown_hash_) return frame_clock::frame_start_ns(next);
        const std::uint64_t phase = (next / 8 + 1) * 8;
        if (picture_hash(m, phase) != shown_hash_) return frame_clock::frame_start_ns(phase);
        return ~std::uint64_t(0);
    }

    StartKeys script_;
    std::size_t opening_ = 0;                  // the keys that open the article asked for, played unseen
    std::unique_ptr<std::uint32_t[]> pixels_;  // 720x400, uninitialised until the first scan
    std::uint64_t shown_hash_ = 0;
    bool have_picture_ = false;
    KeyOverlayState overlay_;
    std::uint64_t shown_at_ns_ = 0, yielded_at_ns_ = 0;  // host time
    PagePicture picture_;
    PageBands bands_;
    std::uint64_t text_hash_ = 0;
    std::uint32_t text_start_ = 0;
    int text_cursor_ = -1;
    std::array<std::array<std::uint8_t, 80>, text_rows> sent_chars_{};
    std::array<bool, text_rows> text_sent_{};
    ScreenReading reading_;
    int reading_top_ = 0;
    bool reading_sent_ = false;
};
}  // namespace

std::unique_ptr<Frontend> make_browser_frontend(const PlatformOptions& options) {
    return std::make_unique<BrowserFrontend>(options);
}

std::string page_link_article() { return page_text(mq_link_article); }
