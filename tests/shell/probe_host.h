#pragma once
// A host for unit tests that types keys one at a time as the program asks
// for them, so a test can look at the screen while a key is awaited, and
// that can watch every frame. Running out of keys stops the run.
#include <deque>
#include <functional>

#include "pc/machine.h"

class ProbeHost : public MachineHost {
public:
    explicit ProbeHost(Machine& m) : m_(m) { m_.host = this; }
    ~ProbeHost() override { m_.host = nullptr; }

    // Character codes, or 0x100 * scan code for extended keys.
    void type(std::initializer_list<int> keys) { keys_.insert(keys_.end(), keys); }

    std::function<void(Machine&)> on_key_wait;  // before each key is handed over
    std::function<void(Machine&)> on_frame;

    void keyboard_empty(Machine& m, bool waiting) override {
        if (!waiting) return;
        if (on_key_wait) on_key_wait(m);
        if (keys_.empty()) {
            m.request_stop();
            return;
        }
        int k = keys_.front();
        keys_.pop_front();
        m.keyboard.push(k >= 0x100 ? KeyStroke{0, std::uint8_t(k >> 8)} : KeyStroke{std::uint8_t(k), 0});
    }
    void frame_begun(Machine& m) override {
        if (on_frame) on_frame(m);
    }

private:
    Machine& m_;
    std::deque<int> keys_;
};
