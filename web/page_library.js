// The page's side of the browser frontend, as the program sees it
// (platform/frontends/browser/page.h): thin calls into window.moonquill,
// which web/page.js sets up before the program starts.
mergeInto(LibraryManager.library, {
  mq_key_script: function (out, size) {
    var script = moonquill.keyScript;
    stringToUTF8(script, out, size);
    return lengthBytesUTF8(script);
  },
  mq_link_article: function (out, size) {
    var name = moonquill.article;
    stringToUTF8(name, out, size);
    return lengthBytesUTF8(name);
  },
  mq_sleep: function (ms, wakeOnInput) {
    Asyncify.handleSleep(function (wakeUp) {
      moonquill.sleep(ms, wakeOnInput !== 0, wakeUp);
    });
  },
  mq_next_key: function (key, keySize, code, codeSize, mods) {
    var e = moonquill.nextKey();
    if (!e) return 0;
    stringToUTF8(e.key, key, keySize);
    stringToUTF8(e.code, code, codeSize);
    HEAP32[mods >> 2] = e.mods;
    return 1;
  },
  mq_view_size: function (width, height) {
    var size = moonquill.viewSize();
    HEAP32[width >> 2] = size.w;
    HEAP32[height >> 2] = size.h;
  },
  mq_band: function (band, y, width, height, rgba) {
    moonquill.band(band, y, width, height, HEAPU8.subarray(rgba, rgba + width * height * 4));
  },
  mq_drop_band: function (band) {
    moonquill.dropBand(band);
  },
  mq_drop_all: function () {
    moonquill.dropAll();
  },
  mq_view: function (y) {
    moonquill.view(y);
  },
  mq_text_row: function (row, text) {
    moonquill.textRow(row, UTF8ToString(text));
  },
  mq_screen: function (numbers, count) {
    moonquill.screen(Array.from(HEAP32.subarray(numbers >> 2, (numbers >> 2) + count)));
  },
  mq_snapshot: function (rgba) {
    moonquill.snapshot(HEAPU8.subarray(rgba, rgba + 720 * 400 * 4));
  },
  mq_save_picture: function (rgba) {
    moonquill.savePicture(rgba ? HEAPU8.subarray(rgba, rgba + 720 * 400 * 4) : null);
  },
  mq_audio_running: function () {
    return moonquill.audioRunning() ? 1 : 0;
  },
  mq_audio: function (frames, count) {
    moonquill.audio(HEAP16.subarray(frames >> 1, (frames >> 1) + count * 2));
  },
  mq_program_ended: function (exitCode) {
    moonquill.programEnded(exitCode);
  },
});
