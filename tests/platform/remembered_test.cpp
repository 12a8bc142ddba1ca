// What a person's runs leave for the next (the window, the sound), where
// the window's screenshots go, and the volume on this computer.
#include "host/remembered.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "audio/audio_output.h"
#include "host/pictures_folder.h"
#include "tests/support/scratch_dir.h"

TEST(Remembered, TheFileReadsBackWhatWasWrittenAndPassesOverWhatItCannotRead) {
    ScratchDir dir;
    // The file lies two folders down, and write_remembered has to make those folders itself; their
    // mode is checked below.
    const std::string path = dir.path() + "/state/moonquill/remembered";
    const Remembered r{WindowPlacement{-20, 30, true, 1000, 750, true}, 40, true};
    std::string why;
    ASSERT_TRUE(write_remembered(path, r, why)) << why;
    EXPECT_EQ(read_remembered(path), r);
    struct stat st {};
    ASSERT_EQ(stat((dir.path() + "/state/moonquill").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "folders of this user's alone";

    EXPECT_EQ(read_remembered(dir.path() + "/none"), Remembered{}) << "nothing yet: the defaults";
    // Each line stands by itself. The window has width 0 and is dropped, and the bad volume and
    // mute lines must not end the reading: the valid volume 30 after them still counts.
    const Remembered spoiled = parse_remembered("window 1 2 1 0 600 0\nvolume 250\nmute x\nvolume 30\nnoise\n");
    EXPECT_FALSE(spoiled.window) << "no window of width 0";
    EXPECT_EQ(spoiled.volume, 30);
    EXPECT_FALSE(spoiled.mute);
}

TEST(Remembered, WhatTheCommandLineAsksForComesFirst) {
    const Remembered last{WindowPlacement{100, 50, true, 1000, 750, true}, 40, true};
    struct Case {
        const char* name;
        PlatformOptions asked;
        WindowPlacement window;
        int volume;
        bool mute;
    } cases[] = {
        {"nothing asked", {}, {100, 50, true, 1000, 750, true}, 40, true},
        {"a size leaves full screen",
         [] {
             PlatformOptions o;
             // Only the size is asked for, so the position 100, 50 still has to come from the last
             // run.
             o.window.w = 800;
             o.window.h = 600;
             o.volume = 70;
             o.mute = false;
             return o;
         }(),
         {100, 50, true, 800, 600, false},
         70,
         false},
        {"a scale too",
         [] {
             PlatformOptions o;
             // With a scale the remembered 1000 by 750 must not come back, so width and height
             // stay 0. The position is kept, and so is the volume of 40, because only mute was
             // asked for.
             o.window_scale = 2;
             o.mute = true;
             return o;
         }(),
         {100, 50, true, 0, 0, false},
         40,
         true},
    };
    // A reference that is not const, because apply_remembered fills the gaps in c.asked in place.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        apply_remembered(c.asked, last);
        EXPECT_EQ(c.asked.window, c.window);
        EXPECT_EQ(c.asked.volume, c.volume);
        EXPECT_EQ(c.asked.mute, c.mute);
    }
}

TEST(PicturesFolder, TheStartingFolderUnlessItIsTheInstalledOneThenTheXdgPicturesFolder) {
    ScratchDir home;
    ASSERT_EQ(mkdir((home.path() + "/.config").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home.path() + "/Bilder").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((home.path() + "/installed").c_str(), 0755), 0);
    std::ofstream(home.path() + "/.config/user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                           << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    const char* real_home = std::getenv("HOME");
    // Copied before setenv, which can make the pointer from getenv invalid.
    const std::string saved_home = real_home ? real_home : "";
    setenv("HOME", home.path().c_str(), 1);
    // XDG_CONFIG_HOME takes precedence over $HOME/.config, so a value from the environment would
    // hide the file written above.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(pictures_folder(home.path(), home.path() + "/installed"), home.path());
    // The installed folder, like the missing one in the next check, gives way to the folder named
    // in user-dirs.dirs, with $HOME replaced by its value.
    EXPECT_EQ(pictures_folder(home.path() + "/installed", home.path() + "/installed"), home.path() + "/Bilder");
    EXPECT_EQ(pictures_folder(home.path() + "/gone", ""), home.path() + "/Bilder");
    EXPECT_EQ(xdg_pictures_dir("XDG_PICTURES_DIR=\"/srv/shots\"\n", "/home/x"), "/srv/shots");
    EXPECT_EQ(xdg_pictures_dir("XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/x"), "");
    setenv("HOME", saved_home.c_str(), 1);
}

namespace {
// The device's side of an output, as its thread mixes a block.
class DeviceSide : public AudioOutput {
public:
    void time_passed(Machine&) override {}
    // The volume comes after mix, when music and speaker are already one signal. Applied to the
    // music beforehand, it would leave the speaker at full strength.
    void block(StereoFrame* out, std::size_t n, std::uint32_t speaker_hz) {
        mix(out, n, speaker_hz);
        apply_host_volume(out, n);
    }
};
}  // namespace

TEST(HostVolume, ScalesTheMusicAndTheSpeakerTogether) {
    for (int percent : {100, 50, 0}) {
        SCOPED_TRACE(percent);
        DeviceSide out;
        out.set_host_volume(percent);
        const StereoFrame music[2] = {{10000, -8000}, {10000, -8000}};
        ASSERT_EQ(out.queue_music(music, 2), 2u);
        StereoFrame block[2];
        out.block(block, 2, 440);
        // The speaker adds 6000 to both sides in the first half of its wave. At 50 percent the
        // left side is 16000 / 2 = 8000 and the right -2000 / 2 = -1000; at 0 both are silent.
        EXPECT_EQ(block[0].left, (10000 + 6000) * percent / 100) << "music and the speaker's high half";
        EXPECT_EQ(block[0].right, (-8000 + 6000) * percent / 100);
    }
}
