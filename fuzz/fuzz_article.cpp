// An article as the viewer asks for it: any reference into any library. The
// input is the reference followed by the library's bytes:
//   bytes 0-1  line count, signed 16-bit little-endian
//   byte 2     length n of the marker line
//   bytes 3..  the marker line (n bytes), then the library file itself
// load_article searches the library and runs the article through the ANSI
// renderer into the text page.
//
// Beyond "no crash": a readable library never ends the program, the file is
// closed afterwards, and nothing is written past the 204 rows of the page
// (the last 128 bytes of the text memory belong to no row).
#include <algorithm>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "console/runtime.h"
#include "fuzz/fuzz_support.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/reader/article_library.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzWorld& w = fuzz_world();
    Machine& m = w.machine;
    AnsiRenderer& ansi = w.zine.reader.ansi;
    static bool bound = [&] {
        ansi_init(ansi, w.con);
        return true;
    }();
    (void)bound;
    if (size < 3 || size < 3u + data[2]) return -1;  // not a reference: not worth keeping

    ArticleRef ref;
    ref.line_count = std::int16_t(data[0] | data[1] << 8);
    ref.marker.assign(reinterpret_cast<const char*>(data + 3), data[2]);
    const std::size_t header = 3u + data[2];
    write_input_file(article_library_file_name, data + header, size - header);

    // Each article starts from what the viewer leaves: a fresh parser, the
    // page and the cursor wherever the last one put them.
    ansi_reset_parser(ansi);
    constexpr std::size_t page_end = std::size_t(ansi_page_rows) * ansi_page_columns * 2;
    std::fill(m.text.bytes.begin() + page_end, m.text.bytes.end(), std::uint8_t(0xA5));
    try {
        load_article(w.con, ansi, ref);
    } catch (const RuntimeError&) {
        fuzz_fail("a readable library ended the program");
    }
    fuzz_check(m.files.open_count() == 0, "the library is closed again");
    for (std::size_t i = page_end; i < m.text.bytes.size(); ++i)
        fuzz_check(m.text.bytes[i] == 0xA5, "nothing is drawn below the page");
    return 0;
}
