// The output on machine time: each time the machine's clock moves it plays
// the frames up to that moment, so a recording lines up with the machine's
// clock from 0 on, silence included. Speaker changes take effect at the
// frame of their machine time.
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "audio/audio_output.h"
#include "pc/little_endian.h"
#include "pc/machine.h"

static_assert(std::endian::native == std::endian::little, "WAV frames are written as they lie in memory");

namespace {
std::uint64_t frame_at(std::uint64_t t_ns) {
    return std::uint64_t((unsigned __int128)t_ns * AudioOutput::rate / 1000000000ull);
}
}  // namespace

// A 16-bit stereo PCM WAV file; the sizes in its header are set on close.
struct MachineTimeOutput::Wav {
    std::FILE* file = nullptr;
    std::uint64_t frames = 0;

    std::string path;
    std::string error;  // the first failure, as a message

    explicit Wav(const std::string& p) : file(std::fopen(p.c_str(), "wb")), path(p) {
        if (!file) {
            fail();
            return;
        }
        write_header();
    }
    void fail() {
        if (error.empty()) error = "cannot write the sound recording " + path + ": " + std::strerror(errno);
    }
    ~Wav() { close(); }

    void write_header() {
        std::uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
        std::uint32_t data_bytes = std::uint32_t(std::min<std::uint64_t>(frames * 4, 0xFFFFFFFFull - 36));
        put_u32(h + 4, 36 + data_bytes);
        put_u32(h + 16, 16);
        put_u16(h + 20, 1);  // PCM
        put_u16(h + 22, 2);
        put_u32(h + 24, AudioOutput::rate);
        put_u32(h + 28, AudioOutput::rate * 4);
        put_u16(h + 32, 4);
        put_u16(h + 34, 16);
        h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
        put_u32(h + 40, data_bytes);
        std::fseek(file, 0, SEEK_SET);
        if (std::fwrite(h, 1, sizeof h, file) != sizeof h) fail();
        std::fseek(file, 0, SEEK_END);
    }
    void write(const StereoFrame* f, std::size_t n) {
        if (!file) return;
        if (std::fwrite(f, sizeof *f, n, file) != n) fail();
        frames += n;
    }
    void close() {
        if (!file) return;
        write_header();
        if (std::fflush(file) != 0) fail();
        if (std::fclose(file) != 0) fail();
        file = nullptr;
    }
};

MachineTimeOutput::MachineTimeOutput(const std::string& wav_path) {
    if (!wav_path.empty()) wav_ = std::make_unique<Wav>(wav_path);
}
MachineTimeOutput::~MachineTimeOutput() = default;

std::string MachineTimeOutput::failure() const { return wav_ ? wav_->error : std::string(); }

void MachineTimeOutput::time_passed(Machine& m) {
    const std::uint64_t target = frame_at(m.now_ns());
    const auto& changes = m.speaker.changes;
    StereoFrame chunk[1024];
    while (played_ < target) {
        std::uint64_t until = target;
        while (speaker_seen_ < changes.size()) {
            std::uint64_t at = frame_at(changes[speaker_seen_].t_ns);
            if (at > played_) {
                until = std::min(until, at);
                break;
            }
            speaker_hz_ = changes[speaker_seen_++].hz;
        }
        std::size_t n = std::size_t(std::min<std::uint64_t>(until - played_, std::size(chunk)));
        mix(chunk, n, speaker_hz_);
        if (wav_) wav_->write(chunk, n);
        if (capture_) capture_->insert(capture_->end(), chunk, chunk + n);
        played_ += n;
    }
    // Changes played are not needed again.
    auto& record = m.speaker.changes;
    record.erase(record.begin(), record.begin() + std::ptrdiff_t(std::min(speaker_seen_, record.size())));
    speaker_seen_ = 0;
}

void MachineTimeOutput::finish(Machine& m) {
    time_passed(m);
    if (wav_) wav_->close();
}
