/*
 * Plays a list of script items across calls: waits and snaps are consumed in passing, while a key
 * or a stop ends the call.
 */
#include "frontends/start_keys.h"

#include "pc/machine.h"

void StartKeys::type_next(Machine& m, bool waiting, const std::function<void()>& snap) {
    while (pos_ < items_.size()) {
        if (m.now_ns() < hold_until_ns_) {
            if (!waiting) return;
            m.wait_until(hold_until_ns_);
            continue;
        }
        const ScriptItem& it = items_[pos_++];
        switch (it.kind) {
            case ScriptItem::wait:
                // The loop's next pass tests this; a non-waiting caller returns with pos_ already
                // past the wait.
                hold_until_ns_ = m.now_ns() + std::uint64_t(it.ms) * 1000000ull;
                break;
            case ScriptItem::snap:
                if (snap) snap();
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
