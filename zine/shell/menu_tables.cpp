// The ten menu screens of the issue as constant data: labels exactly as the
// reader sees them (the menu box pads each to its width), and what every
// entry does.
#include "issue/articles/article_table.h"
#include "issue/pictures/screen_images.h"
#include "zine/music/music_state.h"
#include "zine/shell/menu_screens.h"

namespace {
// Fills EntryAction by position (kind, screen, text, title, number), so reordering the struct's
// members means reordering this list too. Fields a kind doesn't use keep their empty defaults.
constexpr EntryAction action(EntryAction::Kind kind, const MenuScreen* screen = nullptr, std::string_view text = {},
                             std::string_view title = {}, int number = 0) {
    return {kind, screen, text, title, number};
}
// Keeps only the address, so a screen must be a constant of static storage, defined above the
// table that opens it; hence the submenus come first and the main table last.
constexpr EntryAction open(const MenuScreen& screen) { return action(EntryAction::open_screen, &screen); }
// The marker and line count come from the article library's own list.
constexpr EntryAction article(const library_list::Article& a) {
    return action(EntryAction::view_article, nullptr, a.marker, {}, a.line_count);
}
// The number is an index into font_names below, 0 to 6.
constexpr EntryAction font(int number) { return action(EntryAction::select_font, nullptr, {}, {}, number); }
// The file name travels in text, the field that holds an article's marker line; kind decides how
// it is read. The Underwater entry passes the default tune's constants, so its file and title
// follow them, while its label is a separate literal.
constexpr EntryAction tune(std::string_view file, std::string_view title) {
    return action(EntryAction::select_tune, nullptr, file, title);
}
// Shares the number field with fonts and line counts; the music screen passes 30, 120 and 255.
constexpr EntryAction volume(int v) { return action(EntryAction::set_volume, nullptr, {}, {}, v); }
constexpr EntryAction silence = action(EntryAction::silence);
constexpr EntryAction toggle_fading = action(EntryAction::toggle_fading);
constexpr EntryAction competition = action(EntryAction::competition);
constexpr EntryAction leave = action(EntryAction::leave);

// A macro, because only adjacent string literals are joined into one marquee text. Its 22
// characters count towards three lengths asserted below: 22 + 22 + 1 = 45 for the magazine, 20 +
// 22 + 1 = 43 for advertisements and 15 + 22 + 1 = 38 for configuration.
#define CONTACT_ADDRESS "moon.quill@example.org"

constexpr MenuEntry magazine_entries[] = {
    {"       Foreword", article(library_list::article_foreword)},
    {"       Back issue codes", article(library_list::article_back)},
    {"       MoonQuill Members", article(library_list::article_nfo)},
    {"       Electronic Mail", article(library_list::article_mail)},
    {"       ..\\            ", leave},
};
// The text is first written at column 32 and last at 19 + 1 = 20, which makes 13 writes. In its
// final place the 45 characters cover columns 20 to 64.
constexpr MenuScreen magazine_screen{"Send your comments to " CONTACT_ADDRESS " ", 32, 19, &main_background,
                                     magazine_entries};

constexpr MenuEntry articles_entries[] = {
    {"   Extortion is disbandoned", article(library_list::article_etn)},
    {"   Telstra and timed calls", article(library_list::article_telstra)},
    {"   Boards charging for warez", article(library_list::article_boards)},
    {"   Assorted scene quotes", article(library_list::article_quotes)},
    {"   New group : Vodaz Odirirev", article(library_list::article_realm)},
    {"   Scene news in brief", article(library_list::article_news)},
    {"   ..\\", leave},
};
constexpr MenuScreen articles_screen{"Turn over a new leaf, hit the \"q\" key! <g> ", 33, 20, &articles_background,
                                     articles_entries};

constexpr MenuEntry library_entries[] = {
    {"  Generic BBS hacking part 2", article(library_list::article_genhack)},
    {"  Yet MORE on sparkers.    ", article(library_list::article_sparkers)},
    {"  Source code to MQ #1     ", article(library_list::article_mq1)},
    {"  Worlds cheapest bong! ", article(library_list::article_bong)},
    {"  Cheaters on Battle.net", article(library_list::article_diablo)},
    {"  Source to No Frills virus", article(library_list::article_nofrills)},
    {"  ..\\", leave},
};
constexpr MenuScreen library_screen{"Late fees: three uploads per overdue file! ", 34, 19, &articles_background,
                                    library_entries};

// The six unfilled slots carry leave, so choosing one goes back just as the last entry does; an
// article action in its place turns a slot into a page.
constexpr MenuEntry review_entries[] = {
    {"   Blood", article(library_list::article_blood)},
    {"   We need YOUR reviews", leave},
    {"   We need YOUR reviews", leave},
    {"   We need YOUR reviews", leave},
    {"   We need YOUR reviews", leave},
    {"   We need YOUR reviews", leave},
    {"   We need YOUR reviews", leave},
    {"   ..\\", leave},
};
constexpr MenuScreen reviews_screen{"Wow man, that game like, sucks! ", 41, 25, &articles_background, review_entries};

constexpr MenuEntry list_entries[] = {
    {"  14th May 1997", article(library_list::article_0514)},
    {"  ..\\", leave},
};
// This is the longest marquee and starts furthest left: from column 21 its 55 characters reach
// column 75 on the first write.
constexpr MenuScreen lists_screen{"Due to technical problems, only one list is available. ", 21, 14,
                                  &articles_background, list_entries};

constexpr MenuEntry advertisement_entries[] = {
    {"       Reredivo", article(library_list::article_reredivo)},
    {"       Divoze Vuvez", article(library_list::article_rhino)},
    {"       Free Space!", leave},
    {"       Free Space!", leave},
    {"       Free Space!", leave},
    {"       Free Space!", leave},
    {"       Free Space!", leave},
    {"       ..\\            ", leave},
};
constexpr MenuScreen advertisements_screen{"Send your bbs ad to " CONTACT_ADDRESS " ", 32, 19, &main_background,
                                           advertisement_entries};

// The numbers must agree with the order of font_names: the fifth entry carries 4, which font_name
// turns into Old English.
constexpr MenuEntry font_entries[] = {
    {"  Change font to Medieval", font(0)},    {"  Change font to Broadway", font(1)},
    {"  Change font to Computer", font(2)},    {"  Change font to Hollow", font(3)},
    {"  Change font to Old English", font(4)}, {"  Change font to Hand Writting", font(5)},
    {"  Return font to Normal", font(6)},      {"  ..\\", leave},
};
constexpr MenuScreen font_screen{"Well then... ", 62, 32, &main_background, font_entries};

// Choosing a tune leaves the music screen; silence and the volumes show it again.
constexpr MenuEntry music_entries[] = {
    {" After The War  (c) Tamblin", tune("mq-03.003", "After The War  (c) Tamblin")},
    {" Sky            (c) Unknown", tune("mq-03.005", "Sky (c) Unknown")},
    {" Underwater     (c) Ostervanne", tune(default_tune_file, default_tune_title)},
    {" Silence        (z) sshhh", silence},
    {" Set volume to low", volume(30)},
    {" Set volume to medium", volume(120)},
    {" Set volume to high", volume(255)},
    {" ..\\", leave},
};
constexpr MenuScreen music_screen{"Submit your music now! ", 42, 28, &main_background, music_entries};

// The deepest nesting in these tables starts here: main, configuration, then font or music. A
// leave in either of those comes back to this screen.
constexpr MenuEntry configuration_entries[] = {
    {"  Change the font", open(font_screen)},
    {"  Change sound options", open(music_screen)},
    {"  Fading (toggle on/off)", toggle_fading},
    {"  ..\\", leave},
};
constexpr MenuScreen configuration_screen{"Report bugs to " CONTACT_ADDRESS " ", 39, 24, &main_background,
                                          configuration_entries};

// No entry here carries leave, so Esc is the way out of this screen.
constexpr MenuEntry main_entries[] = {
    {"      MoonQuill (c)", open(magazine_screen)},
    {"      Assorted Articles", open(articles_screen)},
    {"      The Moon Library", open(library_screen)},
    {"      The Review Crew", open(reviews_screen)},
    {"      Warez Releast Lists", open(lists_screen)},
    {"      Advertisements", open(advertisements_screen)},
    {"      The Competition", competition},
    {"      Configuracion", open(configuration_screen)},
};

// The start and end columns were laid out for these lengths: a text of
// another length would stop short of, or run past, its place in the frame.
static_assert(magazine_screen.marquee.size() == 45);
static_assert(articles_screen.marquee.size() == 43);
static_assert(library_screen.marquee.size() == 43);
static_assert(reviews_screen.marquee.size() == 32);
static_assert(lists_screen.marquee.size() == 55);
static_assert(advertisements_screen.marquee.size() == 43);
static_assert(configuration_screen.marquee.size() == 38);
static_assert(font_screen.marquee.size() == 13);
static_assert(music_screen.marquee.size() == 23);
// Checks by position: index 4 is the Cheaters label, its two leading spaces included. An entry
// inserted ahead of it would make this line test another label.
static_assert(library_entries[4].label.size() == 24);

#undef CONTACT_ADDRESS

// The position is the font number, so a reordering here has to be repeated in font_entries.
constexpr std::string_view font_names[] = {"Medieval",    "Broadway",      "Computer", "Hollow",
                                           "Old English", "Hand Writting", "Normal"};
}  // namespace

// Stands outside the unnamed namespace because the header declares it extern for other units;
// constexpr still lets the assert below read its length.
constexpr MenuScreen main_screen{"Welcome to MoonQuill issue three! ", 42, 22, &main_background, main_entries};
static_assert(main_screen.marquee.size() == 34);

// Only a damaged settings file holds a number outside the table.
std::string_view font_name(int font) {
    // The table has 7 names, so 0 to 6 pass and 7 gives Unknown. The cast keeps the comparison
    // signed.
    if (font < 0 || font >= int(std::size(font_names))) return "Unknown";
    return font_names[font];
}
