#include "pc/crtc.h"

void Crtc::reset_mode3() {
    regs.fill(0);
    regs[0x09] = 0x4F;  // 16 scan lines a row
    regs[0x0A] = 0x0D;
    regs[0x0B] = 0x0E;
    index = 0;
}
