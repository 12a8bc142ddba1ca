// The browser frontend: the adapter's picture on the page's canvas, presented
// at a retrace only when it changed; the page's key events translated as the
// window translates its own (the wheel as Up and Down, F1 for the key
// overlay); a key script from the page's address played as a headless run
// plays one, after the way to the article the address names (#article=NAME,
// given to the program as --article NAME), after which the person at the
// keyboard goes on.
// The real clock is the page's: every sleep hands the time to the page's
// event loop (page.h), which is what lets keys, pictures and sound through.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontends/browser/dom_keys.h"
#include "frontends/browser/page.h"
#include "frontends/frontend.h"
#include "frontends/key_overlay.h"
#include "frontends/key_script.h"
#include "frontends/options.h"
#include "pc/frame_clock.h"
#include "pc/machine.h"
#include "video/scanout.h"

namespace {
// The script of the page's address; a script with a token the parser
// refuses is said on the page's status line and not played.
std::vector<ScriptItem> page_key_script() {
    std::string text(1024, '\0');
    int length = mq_key_script(text.data(), int(text.size()));
    if (length >= int(text.size())) {
        text.assign(std::size_t(length) + 1, '\0');
        length = mq_key_script(text.data(), int(text.size()));
    }
    text.resize(std::size_t(std::max(length, 0)));
    KeyScriptResult r = parse_key_script(text);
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

class BrowserFrontend : public Frontend {
public:
    // `keys`: the way to the article of --article, typed before the page's script.
    explicit BrowserFrontend(std::vector<ScriptItem> keys)
        : script_(std::move(keys)), pixels_(new std::uint32_t[std::size_t(scan_width) * scan_height]) {
        const std::vector<ScriptItem> page = page_key_script();
        script_.insert(script_.end(), page.begin(), page.end());
    }

    void keyboard_empty(Machine& m, bool waiting) override {
        pump(m);
        if (m.keyboard.empty()) play_script(m, waiting);
    }

    void pump(Machine& m) override {
        char key[32], code[32];
        int mods = 0;
        while (mq_next_key(key, sizeof key, code, sizeof code, &mods)) {
            const DomKeyResult r = translate_dom_key({key, code, (mods & 1) != 0, (mods & 2) != 0, (mods & 4) != 0});
            if (r.kind == DomKeyResult::stop)
                m.request_stop();
            else if (r.kind == DomKeyResult::stroke && overlay_.take(r.stroke_value))
                have_picture_ = false;  // scan anew, with or without the overlay
            else if (r.kind == DomKeyResult::stroke)
                m.keyboard.push(r.stroke_value);
        }
    }

    void frame_begun(Machine& m) override {
        const std::uint64_t hash = picture_hash(m, m.frame());
        if (have_picture_ && hash == shown_hash_) return;
        shown_hash_ = hash;
        have_picture_ = true;
        mq_present(scan(m, overlay_.shown));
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
        if (until > now) mq_sleep(double(until - now) / 1e6, 1);
        pump(m);
        return true;
    }

    void rest_until(Machine& m, std::uint64_t t_ns) override {
        const std::uint64_t now = m.clock.host_ns();
        if (t_ns > now) mq_sleep(double(t_ns - now) / 1e6, 0);
    }

    // The last picture is kept as a snapshot too, as a headless run keeps it.
    void finish(Machine& m, int exit_code) override {
        mq_snapshot(scan(m));
        mq_program_ended(exit_code);
    }

    bool colour_handoff() const override { return false; }

private:
    // The key script: one key each time the program finds the buffer empty,
    // `wait:N` holding the next back for N ms of machine time. When it has
    // run out the keyboard is the person's alone.
    void play_script(Machine& m, bool waiting) {
        while (pos_ < script_.size()) {
            if (m.now_ns() < hold_until_ns_) {
                if (!waiting) return;
                m.wait_until(hold_until_ns_);
                continue;
            }
            const ScriptItem& it = script_[pos_++];
            switch (it.kind) {
                case ScriptItem::wait:
                    hold_until_ns_ = m.now_ns() + std::uint64_t(it.ms) * 1000000ull;
                    break;
                case ScriptItem::snap:
                    mq_snapshot(scan(m));
                    break;
                case ScriptItem::stop:
                    m.request_stop();
                    return;
                case ScriptItem::key:
                    m.keyboard.push({it.ascii, it.scan});
                    return;
            }
        }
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

    std::vector<ScriptItem> script_;
    std::size_t pos_ = 0;
    std::uint64_t hold_until_ns_ = 0;
    std::unique_ptr<std::uint32_t[]> pixels_;  // 720x400, uninitialised until the first scan
    std::uint64_t shown_hash_ = 0;
    bool have_picture_ = false;
    KeyOverlayState overlay_;
};
}  // namespace

std::unique_ptr<Frontend> make_browser_frontend(const PlatformOptions& o) {
    return std::make_unique<BrowserFrontend>(o.keys);
}
