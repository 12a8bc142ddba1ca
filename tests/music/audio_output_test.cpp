// The sound output: the ring between the kit and whoever plays, and the
// output on machine time with the speaker and the WAV recording.
#include "audio/audio_output.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/speaker_timeline.h"
#include "console/console.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/scratch_dir.h"

TEST(AudioRing, KeepsOrderAcrossTheWrapAndDropsWhatIsQueued) {
    AudioRing ring(8);
    StereoFrame in[6], out[8];
    int next_in = 0, next_out = 0;
    for (int round = 0; round < 5; ++round) {
        for (auto& f : in) f = {std::int16_t(next_in), std::int16_t(-next_in)}, ++next_in;
        ASSERT_EQ(ring.write(in, 6), 6u);
        EXPECT_EQ(ring.write(in, 6), 2u);  // full: only two more fit
        next_in += 2;
        ASSERT_EQ(ring.read(out, 8), 8u);
        for (int i = 0; i < 8; ++i) {
            int expected = i < 6 ? next_out + i : next_out + i - 6;  // the two extra repeat the start
            EXPECT_EQ(out[i].left, expected);
        }
        next_out += 8;
    }
    ring.write(in, 5);
    EXPECT_EQ(ring.queued(), 5u);
    ring.drop_queued();
    EXPECT_EQ(ring.queued(), 0u);
    EXPECT_EQ(ring.read(out, 8), 0u);
    ring.write(in, 3);
    EXPECT_EQ(ring.read(out, 8), 3u);
    EXPECT_EQ(out[0].left, in[0].left);
}

// The speaker as a device taking blocks of 8192 frames (about 186 ms)
// plays it: the machine steps in frames of 14 ms and notes each step, the
// device takes a block whenever that much machine time has passed. Every
// tone sounds as long as it sounded, in as many runs as it had.
TEST(SpeakerTimeline, EveryToneSoundsAsLongAsItSoundedWhateverTheBlocks) {
    constexpr std::uint64_t ms = 1'000'000;
    constexpr std::size_t block = 8192;
    constexpr int rate = 44100;
    struct Tone {
        std::uint64_t on, off;
        std::uint32_t hz;
    };
    struct Case {
        const char* what;
        std::vector<Tone> tones;
    } cases[] = {
        {"silence", {}},
        {"a 75 ms bell inside one block", {{300 * ms, 375 * ms, 2000}}},
        {"a tone across several blocks", {{100 * ms, 700 * ms, 440}}},
        {"two short beeps close together", {{250 * ms, 280 * ms, 1000}, {300 * ms, 330 * ms, 1500}}},
    };
    for (const Case& c : cases) {
        SpeakerTimeline timeline;
        std::vector<SpeakerTimeline::Run> heard;
        std::uint64_t next_take = block * 1'000'000'000ull / rate;
        for (std::uint64_t t = 0; t <= 1500 * ms; t += 14 * ms) {
            std::uint32_t hz = 0;
            for (const Tone& tone : c.tones)
                if (t >= tone.on && t < tone.off) hz = tone.hz;
            // Tones start and end on the machine's steps in this test.
            timeline.note(t, hz);
            if (t >= next_take) {
                const SpeakerTimeline::Tones taken = timeline.take(block, rate);
                for (std::size_t i = 0; i < taken.count; ++i) {
                    ASSERT_LE(taken.runs[i].end, block) << c.what;
                    heard.push_back(taken.runs[i]);
                }
                next_take += block * 1'000'000'000ull / rate;
            }
        }
        std::size_t expected_frames = 0;
        for (const Tone& tone : c.tones) {
            const std::uint64_t on = (tone.on + 14 * ms - 1) / (14 * ms) * (14 * ms);  // the step it begins at
            const std::uint64_t off = (tone.off + 14 * ms - 1) / (14 * ms) * (14 * ms);
            expected_frames += std::size_t((off - on) * rate / 1'000'000'000u);
        }
        std::size_t frames = 0;
        for (const auto& run : heard) frames += run.end - run.first;
        EXPECT_NEAR(double(frames), double(expected_frames), 2.0 * double(c.tones.size())) << c.what;
        if (!c.tones.empty()) {
            EXPECT_EQ(heard.front().hz, c.tones.front().hz) << c.what;
            EXPECT_EQ(heard.back().hz, c.tones.back().hz) << c.what;
        }
    }
}

// The device and the machine on the host's clock, each with its own
// faults: the device's blocks come late, early or drift; the machine
// computes while the host's clock runs on (machine time stays), then
// catches up at ten times the speed, ringing its bells on the way as a
// program drawing an article does. Every bell of 75 ms sounds 75 ms, and
// starts in the first block the device takes after the machine rang it.
TEST(SpeakerTimeline, EveryBellWholeAndOnTimeWhateverTheDeviceAndTheMachineDo) {
    constexpr std::uint64_t ms = 1'000'000;
    constexpr std::size_t block = 8192;
    constexpr int rate = 44100;
    constexpr std::uint64_t block_ns = block * 1'000'000'000ull / rate;
    struct Case {
        const char* what;
        double device_pace;            // host time between two blocks, in blocks
        std::uint64_t jitter_ns;       // blocks come up to this much late, every other one
        std::uint64_t computing_ns;    // before each bell the machine computes this long
        std::uint64_t silent_tell_ns;  // the machine tells machine time only this often while it waits
    } cases[] = {
        {"device and machine in step", 1.0, 0, 0, 14 * ms},
        {"the device 3 % slow (a device that sleeps a block's time, then fills)", 1.03, 0, 0, 14 * ms},
        {"the device 3 % fast", 0.97, 0, 0, 14 * ms},
        {"blocks 40 ms late every other time", 1.0, 40 * ms, 0, 14 * ms},
        {"the machine computes 120 ms before each bell", 1.0, 0, 120 * ms, 14 * ms},
        {"the machine computes 500 ms (more than a block) before each bell", 1.02, 20 * ms, 500 * ms, 14 * ms},
        {"the machine tells its time only every 700 ms while it waits", 1.0, 0, 0, 700 * ms},
    };
    for (const Case& c : cases) {
        SpeakerTimeline timeline;
        std::vector<std::uint32_t> heard;            // the device's output, one entry a frame
        std::vector<std::size_t> rung_before_block;  // each bell: blocks taken before it was rung
        std::uint64_t machine = 0, next_tell = 0, next_take = block_ns;
        std::size_t takes = 0;
        std::uint64_t bell_at = 1000 * ms, computing_until = 0;
        bool computed = false, on = false;
        for (std::uint64_t host = 0; host < 12'000 * ms; host += ms) {
            if (host >= computing_until) {
                // In step, or catching up after computing.
                std::uint64_t step = machine + 10 * ms < host ? 10 * ms : ms;
                if (c.computing_ns && !computed && machine + step >= bell_at) {
                    // Machine time stops where the program rings the bell.
                    machine = bell_at;
                    computing_until = host + c.computing_ns;
                    computed = true;
                } else {
                    const std::uint64_t from = machine;
                    machine = std::min(host, machine + step);
                    if (!on && machine >= bell_at && (computed || !c.computing_ns)) {
                        timeline.note(bell_at, 2000);
                        rung_before_block.push_back(takes);
                        on = true;
                    }
                    if (on && machine >= bell_at + 75 * ms) {
                        timeline.note(bell_at + 75 * ms, 0);
                        bell_at += 900 * ms;
                        on = computed = false;
                    }
                    if (machine != from && machine >= next_tell) {
                        timeline.note(machine, on ? 2000 : 0);
                        next_tell = machine + c.silent_tell_ns;
                    }
                }
            }
            if (host >= next_take) {
                const SpeakerTimeline::Tones taken = timeline.take(block, rate);
                std::vector<std::uint32_t> frames(block, 0);
                for (std::size_t i = 0; i < taken.count; ++i) {
                    ASSERT_LE(taken.runs[i].end, block) << c.what;
                    std::fill(frames.begin() + long(taken.runs[i].first), frames.begin() + long(taken.runs[i].end),
                              taken.runs[i].hz);
                }
                heard.insert(heard.end(), frames.begin(), frames.end());
                ++takes;
                next_take += std::uint64_t(double(block_ns) * c.device_pace) + (takes % 2 ? c.jitter_ns : 0);
            }
        }
        std::vector<std::pair<std::size_t, std::size_t>> bells;  // first frame, frames
        for (std::size_t i = 0; i < heard.size(); ++i) {
            if (heard[i] == 0 || (i > 0 && heard[i - 1] != 0)) continue;
            std::size_t end = i;
            while (end < heard.size() && heard[end] != 0) ++end;
            bells.emplace_back(i, end - i);
        }
        ASSERT_GE(rung_before_block.size(), 8u) << c.what;
        if (!bells.empty() && bells.back().first + bells.back().second == heard.size()) bells.pop_back();  // cut off
        ASSERT_GE(bells.size(), rung_before_block.size() - 1) << c.what;  // the last may still be to come
        for (std::size_t b = 0; b < bells.size(); ++b) {
            EXPECT_NEAR(double(bells[b].second) * 1000 / rate, 75.0, 0.1) << c.what << ", bell " << b;
            EXPECT_GE(bells[b].first, rung_before_block[b] * block) << c.what << ", bell " << b;
            EXPECT_LT(bells[b].first, (rung_before_block[b] + 1) * block) << c.what << ", bell " << b;
        }
    }
}

TEST(AudioRing, OneProducerAndOneConsumerOnTwoThreads) {
    AudioRing ring(64);
    constexpr int total = 200000;
    std::thread consumer([&] {
        StereoFrame f[16];
        int expected = 0;
        while (expected < total) {
            std::size_t n = ring.read(f, 16);
            for (std::size_t i = 0; i < n; ++i, ++expected) ASSERT_EQ(f[i].left, std::int16_t(expected));
        }
    });
    for (int sent = 0; sent < total;) {
        StereoFrame f{std::int16_t(sent), 0};
        sent += int(ring.write(&f, 1));
    }
    consumer.join();
}

class MachineTimeOutputTest : public MachineTest {
protected:
    ScratchDir dir;
};

TEST_F(MachineTimeOutputTest, RecordsTheSpeakerOnMachineTimeIntoAWav) {
    MachineTimeOutput output("out.wav");
    std::vector<StereoFrame> frames;
    output.capture_into(&frames);
    m.audio = &output;
    delay_ms(con, 100);
    speaker_tone(con, 1000);
    delay_ms(con, 50);
    speaker_off(con);
    delay_ms(con, 100);
    output.finish(m);
    m.audio = nullptr;

    ASSERT_EQ(frames.size(), 11025u);  // 250 ms
    auto loud = [&](std::size_t from, std::size_t to) {
        int changes = 0, silent = 0;
        for (std::size_t i = from + 1; i < to; ++i) {
            changes += (frames[i].left > 0) != (frames[i - 1].left > 0);
            silent += frames[i].left == 0;
        }
        return std::pair(changes, silent);
    };
    EXPECT_EQ(loud(0, 4410), std::pair(0, 4409));
    auto [changes, silent] = loud(4410, 6615);  // 50 ms of 1 kHz: 100 half periods
    EXPECT_NEAR(changes, 100, 2);
    EXPECT_EQ(silent, 0);
    EXPECT_EQ(loud(6615, 11025).second, 6615 - 2205 - 1);

    std::vector<std::uint8_t> wav = ScratchDir::read("out.wav");
    ASSERT_EQ(wav.size(), 44u + 11025 * 4);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    auto u32 = [&](std::size_t at) {
        return wav[at] | wav[at + 1] << 8 | wav[at + 2] << 16 | std::uint32_t(wav[at + 3]) << 24;
    };
    EXPECT_EQ(u32(4), 36u + 11025 * 4);
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(40), 11025u * 4);
    EXPECT_EQ(std::memcmp(wav.data() + 44, frames.data(), frames.size() * 4), 0);
}

TEST(DeviceOutput, DrainsTheRingOnItsOwnThreadOrIsNotThereAtAll) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);  // a device that plays to nobody, at the device's pace
    std::unique_ptr<AudioOutput> device = open_device_output();
    ASSERT_NE(device, nullptr);
    std::vector<StereoFrame> music(4410, StereoFrame{1000, -1000});  // 100 ms
    EXPECT_EQ(device->queue_music(music.data(), music.size()), music.size());
    for (int i = 0; i < 100 && device->music_queued() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(device->music_queued(), 0u);
    device.reset();

    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    EXPECT_EQ(open_device_output(), nullptr);
    unsetenv("SDL_AUDIODRIVER");
}
