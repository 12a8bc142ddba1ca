#pragma once
// An animated GIF of the adapter's picture on machine time (giflib). Frames
// come as whole 720x400 pictures with the moment they appeared; each is
// stored as the rectangle that changed since the last one kept, with its own
// colour table (a text screen shows at most 16 colours at once, so nothing
// is lost). A picture replaced within 30 ms is dropped in favour of its
// successor, which takes over its start time: viewers stretch delays under
// 20 ms, and a fade or a glide at 33 frames a second reads just as well
// while a recording of one stays a few hundred KB.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GifRecording {
public:
    GifRecording();
    ~GifRecording();
    GifRecording(const GifRecording&) = delete;
    GifRecording& operator=(const GifRecording&) = delete;

    // False, with the reason in `why`, when the file cannot be created.
    bool open(const std::string& path, int width, int height, std::string& why);
    void add_frame(const std::uint32_t* pixels, std::uint64_t t_ns);
    // Writes the last picture, shown until `end_ns`, and closes the file;
    // false when a write failed.
    bool finish(std::uint64_t end_ns);
    bool is_open() const { return gif_ != nullptr; }

private:
    bool write_frame(const std::vector<std::uint32_t>& pixels, int delay_cs);

    struct GifFileType* gif_ = nullptr;
    int width_ = 0, height_ = 0;
    bool failed_ = false;
    std::vector<std::uint32_t> shown_;    // the picture as the file shows it so far
    std::vector<std::uint32_t> pending_;  // the newest picture, not yet written
    std::uint64_t pending_cs_ = 0;        // when it appeared, in hundredths of a second
    bool have_pending_ = false;
    bool first_ = true;
};
