// Plays the machine's sound on the audio thread. Batches of 16-bit stereo
// frames at 44.1 kHz arrive on machine time, which follows the page's clock;
// a short reserve is gathered before playing so that a late batch does not
// click, and the queue is bounded so that a stall (a hidden tab) never turns
// into growing delay: beyond the bound the oldest frames are dropped.
const RESERVE_FRAMES = 4096;  // about 93 ms
const LIMIT_FRAMES = 13230;   // 300 ms

class MachineSound extends AudioWorkletProcessor {
  constructor() {
    super();
    this.batches = [];  // Int16Array, interleaved left/right
    this.offset = 0;    // into batches[0], in samples
    this.queued = 0;    // frames
    this.playing = false;
    this.port.onmessage = (e) => this.add(e.data);
  }

  add(batch) {
    this.batches.push(batch);
    this.queued += batch.length / 2;
    while (this.queued > LIMIT_FRAMES) {
      const oldest = this.batches.shift();
      this.queued -= (oldest.length - this.offset) / 2;
      this.offset = 0;
    }
  }

  process(inputs, outputs) {
    const [left, right] = outputs[0];
    if (!this.playing && this.queued >= RESERVE_FRAMES) this.playing = true;
    let i = 0;
    while (this.playing && i < left.length && this.batches.length) {
      const batch = this.batches[0];
      for (; i < left.length && this.offset < batch.length; i++, this.offset += 2) {
        left[i] = batch[this.offset] / 32768;
        right[i] = batch[this.offset + 1] / 32768;
      }
      if (this.offset >= batch.length) {
        this.batches.shift();
        this.offset = 0;
      }
    }
    this.queued -= i;
    if (i < left.length) {
      left.fill(0, i);
      right.fill(0, i);
      this.playing = false;  // ran dry: gather the reserve again
    }
    return true;
  }
}

registerProcessor('machine-sound', MachineSound);
