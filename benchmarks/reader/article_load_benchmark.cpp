// Loading and drawing the longest article (204 rows) through the
// real loader: open the library, search it from the start for the marker,
// render every token into the text page, close. Aim: 1 ms or less.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "console/console.h"
#include "pc/machine.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/reader/article_library.h"
#include "zine/reader/reader_state.h"

namespace {

void load_longest_article(benchmark::State& state) {
    std::filesystem::current_path(MAGAZINE_DIR);
    Machine machine;
    Console con(machine);
    ReaderState reader;
    console_init(con);
    ansi_init(reader.ansi, con);
    const ArticleRef nofrills{
        "\xFE"
        "NOFRILLS\xFE",
        204};
    for (auto _ : state) {
        load_article(con, reader.ansi, nofrills);
        benchmark::DoNotOptimize(machine.text.bytes.data());
    }
    if (reader.ansi.highest_row != 204) state.SkipWithError("the article did not reach row 204");
}
BENCHMARK(load_longest_article)->Unit(benchmark::kMicrosecond);

}  // namespace
