// The record of the PC speaker's changes stays bounded however long a run
// beeps: the article fuzzer once grew it to gigabytes with articles full of
// BEL bytes, which nothing but a sound output on machine time takes away.
#include <gtest/gtest.h>

#include "audio/audio_output.h"
#include "console/console.h"
#include "tests/support/machine_fixture.h"

TEST_F(MachineTest, ManyBeepsWithoutASoundOutputKeepABoundedRecord) {
    for (int beep = 0; beep < 50000; ++beep) {
        speaker_tone(con, 2000);
        speaker_off(con);
    }
    EXPECT_LE(m.speaker.changes.size(), Speaker::max_changes);
    // The latest change is kept.
    EXPECT_EQ(m.speaker.changes.back().hz, 0u);
}

TEST_F(MachineTest, ASoundOutputOnMachineTimeTakesWhatItPlayed) {
    MachineTimeOutput output;
    m.audio = &output;
    std::vector<StereoFrame> frames;
    output.capture_into(&frames);
    for (int beep = 0; beep < 1000; ++beep) {
        speaker_tone(con, 1000);
        delay_ms(con, 2);
        speaker_off(con);
        delay_ms(con, 2);
    }
    EXPECT_LE(m.speaker.changes.size(), 2u);
    // And still played every beep: 1000 periods of sound, each 2 ms on.
    std::size_t loud = 0;
    for (const StereoFrame& f : frames) loud += f.left != 0;
    EXPECT_NEAR(double(loud), 1000 * 2 * 44.1, 1000 * 2 * 44.1 * 0.05);
    m.audio = nullptr;
}
