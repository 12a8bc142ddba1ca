#pragma once
// The keys typed for the person at the keyboard at the start of a run (the
// way to the article of --article): one each time the program finds the
// keyboard buffer empty, as a headless run types its script, so the
// program's own flow takes them at its own pace. Then the keyboard is the
// person's alone.
#include <cstdint>
#include <functional>
#include <vector>

#include "frontends/key_script.h"

class Machine;

class StartKeys {
public:
    explicit StartKeys(std::vector<ScriptItem> items) : items_(std::move(items)) {}

    // Called when the program finds the buffer empty (`waiting`: it waits
    // for a key, rather than asking whether one is there): types the next
    // key once the script's waits have passed. A `snap` item calls `snap`
    // where the frontend takes pictures, and is passed over elsewhere.
    void type_next(Machine& m, bool waiting, const std::function<void()>& snap = {});
    bool done() const { return pos_ >= items_.size(); }
    std::size_t taken() const { return pos_; }  // how many items have been played

private:
    std::vector<ScriptItem> items_;
    std::size_t pos_ = 0;
    std::uint64_t hold_until_ns_ = 0;
};
