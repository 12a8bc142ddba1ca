// The headless frontend: keys come from a script, one at a time as the
// program asks for them, time is virtual (unless --realtime), and snapshots
// go to a transcript of JSON lines and to PNG pictures: when the script says
// so, and with --snap-every at a steady pace of machine time, also while the
// program waits for a retrace or a delay. --record keeps every frame that
// differs from the one before as an animated GIF.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "frontends/frontend.h"
#include "frontends/headless/snapshot.h"
#include "frontends/options.h"
#include "pc/machine.h"
#include "video/gif_recording.h"
#include "video/png_writer.h"
#include "video/scanout.h"

namespace {
class HeadlessFrontend : public Frontend {
public:
    explicit HeadlessFrontend(const PlatformOptions& o)
        : items_(o.keys),
          transcript_path_(o.transcript_path),
          png_dir_(o.png_dir),
          snap_every_ns_(std::uint64_t(o.snap_every_ms) * 1000000ull) {}

    // Opens the transcript and makes the picture folder, so that a place
    // that takes no files is refused before the program starts.
    bool open(std::string& why) {
        if (!transcript_path_.empty()) {
            transcript_.open(transcript_path_, std::ios::trunc);
            if (!transcript_) {
                why = "cannot write the transcript " + transcript_path_ + ": " + std::strerror(errno);
                return false;
            }
        }
        if (!png_dir_.empty()) {
            std::error_code ec;
            std::filesystem::create_directories(png_dir_, ec);
            if (ec || ::access(png_dir_.c_str(), W_OK | X_OK) != 0) {
                why = "cannot write pictures into " + png_dir_ + ": " + (ec ? ec.message() : std::strerror(errno));
                return false;
            }
        }
        return true;
    }

    bool start_recording(const std::string& path, std::string& why) {
        return recording_.open(path, scan_width, scan_height, why);
    }

    void frame_begun(Machine& m) override {
        if (snap_every_ns_ && m.now_ns() >= next_snap_ns_) {
            snapshot(m, std::nullopt);
            next_snap_ns_ = (m.now_ns() / snap_every_ns_ + 1) * snap_every_ns_;
        }
        if (recording_.is_open()) {
            const std::uint64_t hash = picture_hash(m, m.frame());
            if (hash != recorded_hash_ || !recorded_any_) {
                std::vector<std::uint32_t> pixels(std::size_t(scan_width) * scan_height);
                scan_out(m, m.frame(), pixels.data());
                recording_.add_frame(pixels.data(), m.now_ns());
                recorded_hash_ = hash;
                recorded_any_ = true;
            }
        }
    }

    void keyboard_empty(Machine& m, bool waiting) override {
        for (;;) {
            // A wait holds even when it is the script's last item.
            if (m.now_ns() < hold_until_ns_) {
                if (!waiting) return;
                m.wait_until(hold_until_ns_);
                continue;
            }
            if (pos_ == items_.size()) break;
            const ScriptItem& it = items_[pos_];
            switch (it.kind) {
                case ScriptItem::wait:
                    hold_until_ns_ = m.now_ns() + std::uint64_t(it.ms) * 1000000ull;
                    ++pos_;
                    break;
                case ScriptItem::snap:
                    snapshot(m, std::nullopt);
                    ++pos_;
                    break;
                case ScriptItem::stop:
                    ++pos_;
                    m.request_stop();
                    return;
                case ScriptItem::key:
                    ++pos_;
                    m.keyboard.push({it.ascii, it.scan});
                    return;
            }
        }
        // The script has run out: the person at the keyboard has left.
        m.request_stop();
    }

    void pump(Machine& m) override {
        if (signal_stop_pending()) m.request_stop();
    }

    void finish(Machine& m, int exit_code) override {
        snapshot(m, exit_code);
        if (recording_.is_open() && !recording_.finish(m.now_ns()))
            note_failure("the recording could not be written whole");
        if (transcript_.is_open()) {
            transcript_.close();
            if (transcript_.fail()) note_failure("cannot write the transcript " + transcript_path_);
        }
    }

    std::string failure() const override { return failure_; }

private:
    void snapshot(Machine& m, std::optional<int> exit_code) {
        ++snapshots_;
        if (transcript_.is_open()) {
            transcript_ << snapshot_json(m, exit_code) << '\n';
            transcript_.flush();
            if (!transcript_) note_failure("cannot write the transcript " + transcript_path_);
        }
        if (!png_dir_.empty()) {
            std::vector<std::uint32_t> pixels(std::size_t(scan_width) * scan_height);
            scan_out(m, m.frame(), pixels.data());
            char name[32];
            std::snprintf(name, sizeof name, "/%04d.png", snapshots_);
            if (!write_png(png_dir_ + name, pixels.data(), scan_width, scan_height))
                note_failure("cannot write the picture " + png_dir_ + name);
        }
    }

    void note_failure(const std::string& what) {
        if (failure_.empty()) failure_ = what;
    }

    std::vector<ScriptItem> items_;
    std::size_t pos_ = 0;
    std::uint64_t hold_until_ns_ = 0;
    std::string transcript_path_;
    std::ofstream transcript_;
    std::string png_dir_;
    std::string failure_;
    int snapshots_ = 0;
    std::uint64_t snap_every_ns_ = 0;
    std::uint64_t next_snap_ns_ = 0;
    GifRecording recording_;
    std::uint64_t recorded_hash_ = 0;
    bool recorded_any_ = false;
};
}  // namespace

std::unique_ptr<Frontend> make_headless_frontend(const PlatformOptions& options, std::string& why) {
    auto frontend = std::make_unique<HeadlessFrontend>(options);
    if (!frontend->open(why)) return nullptr;
    if (!options.record_path.empty() && !frontend->start_recording(options.record_path, why)) return nullptr;
    return frontend;
}
