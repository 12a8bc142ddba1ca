#pragma once
// The emulated PC: one instance holds every device. Programs reach it through
// the console services, which are handed the machine they run on; tests
// create a machine of their own.
//
// Time passes only in wait_until(): there timer interrupts that fall due run
// (vector 8, on this thread), frames begin, and the host is pumped.
#include <cstdint>

#include "pc/attribute_controller.h"
#include "pc/bios_keyboard.h"
#include "pc/char_generator.h"
#include "pc/clock.h"
#include "pc/crtc.h"
#include "pc/dac.h"
#include "pc/dos_clock.h"
#include "pc/dos_files.h"
#include "pc/dos_heap.h"
#include "pc/input_status.h"
#include "pc/interrupt_vectors.h"
#include "pc/machine_audio.h"
#include "pc/machine_host.h"
#include "pc/pic.h"
#include "pc/pit.h"
#include "pc/port_bus.h"
#include "pc/rtc.h"
#include "pc/speaker.h"
#include "pc/text_memory.h"

// Thrown from a wait when the run must stop (Ctrl-Break, window closed,
// SIGINT/SIGTERM, a key script that has run out). The program's entry point
// catches it and performs the safe stop.
struct StopRequest {};

struct BiosVideoState {
    int cursor_column = 0, cursor_row = 0;          // 0-based
    std::uint8_t cursor_start = 6, cursor_end = 7;  // as set through the BIOS
};

class Machine {
public:
    explicit Machine(bool realtime = false, std::size_t heap_bytes = DosHeap::default_bytes);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Devices.
    MachineClock clock;
    TextMemory text;
    CharGenerator chargen;
    Dac dac;
    Crtc crtc;
    AttributeController attributes;
    BiosVideoState bios_video;
    BiosKeyboard keyboard;
    Pic pic;
    Speaker speaker;
    Pit pit{clock, pic, speaker};
    InputStatus input_status{*this};
    InterruptVectors vectors;
    Rtc rtc;
    DosFiles files;
    DosClock dos_clock;
    DosHeap heap;
    MachineHost* host = nullptr;
    MachineAudio* audio = nullptr;  // the sound output, told as time passes
    int cpu_class = 386;            // 286 emulates a machine the programs refuse

    // Port I/O: each device answers the ports it claimed when the machine was built.
    PortBus ports;
    void out8(std::uint16_t port, std::uint8_t v) { ports.out8(port, v); }
    void out16(std::uint16_t port, std::uint16_t v) { ports.out16(port, v); }
    std::uint8_t in8(std::uint16_t port) { return ports.in8(port); }

    // Interrupt flag (cli/sti). Interrupts are delivered only at waits.
    bool interrupts_enabled = true;

    // Time.
    std::uint64_t now_ns() const { return clock.now_ns(); }
    std::uint64_t frame() const;
    void wait_until(std::uint64_t t_ns);
    void wait_ns(std::uint64_t ns) { wait_until(now_ns() + ns); }
    void wait_next_event();  // to the next timer tick or retrace edge

    // Stops.
    void request_stop() { stop_requested_ = true; }
    bool stop_pending() const { return stop_requested_ && !stopping_; }
    void check_stop();
    // Long work that never waits (a search through a large file) calls this
    // as it goes: at most every couple of milliseconds of host time it takes
    // the host's stop requests and throws StopRequest when one is pending,
    // so a stop ends the work within a frame's time. Machine time stays.
    void poll_stop();
    // Once the safe stop has begun, waits no longer throw.
    void begin_safe_stop() { stopping_ = true; }

    // BIOS video services (int 10h).
    void bios_set_mode3();
    void bios_set_cursor_type(std::uint8_t start, std::uint8_t end);
    void bios_set_cursor_position(int column, int row);
    void bios_load_user_font(const std::uint8_t* glyphs, int height, int count, int first);

    // BIOS keyboard services (int 16h).
    KeyStroke bios_read_key();
    bool bios_key_ready();

    // The standard timer handler (int 8): counts the DOS clock, acknowledges.
    static void bios_timer_handler(void* machine);
    std::uint64_t bios_timer_calls = 0;

private:
    void deliver_interrupts();
    // wait_until, except that frames which ended before `unseen_before_ns`
    // are not announced to the host: after a sleep they are already past
    // in real time and nobody could have seen them.
    void run_until(std::uint64_t t_ns, std::uint64_t unseen_before_ns);
    std::uint64_t key_wait_deadline() const;
    void advance_clock(std::uint64_t t_ns);  // the host sleeps first in real time

    bool stop_requested_ = false;
    bool stopping_ = false;
    std::uint64_t next_stop_poll_ns_ = 0;  // host time
};
