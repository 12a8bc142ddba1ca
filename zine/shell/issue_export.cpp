#include "zine/shell/issue_export.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "host/page_export.h"
#include "issue/identity.h"
#include "issue/pictures/screen_images.h"
#include "zine/reader/ansi_renderer.h"
#include "zine/reader/font_bank.h"
#include "zine/reader/viewer.h"
#include "zine/shell/menu_box.h"
#include "zine/shell/menu_screens.h"
#include "zine/shell/presentation.h"

namespace {
void collect(const MenuScreen& screen, std::vector<ExportedArticle>& out) {
    for (const MenuEntry& entry : screen.entries) {
        const EntryAction& a = entry.action;
        if (a.kind == EntryAction::open_screen && a.screen) collect(*a.screen, out);
        if (a.kind != EntryAction::view_article) continue;
        const bool seen =
            std::any_of(out.begin(), out.end(), [&](const ExportedArticle& e) { return e.ref.marker == a.text; });
        if (seen) continue;
        std::string title(entry.label);
        title.erase(0, title.find_first_not_of(' '));
        title.erase(title.find_last_not_of(' ') + 1);
        out.push_back({{std::string(a.text), std::int16_t(a.number)}, title});
    }
}

std::string numbered(int n, const std::string& stem) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%02d-", n);
    return prefix + stem;
}

struct Picture {
    const char* stem;
    const char* title;
    const ScreenImage* image;
};
const Picture pictures[] = {
    {"main-background", "Main menu picture", &main_background},
    {"articles-background", "Article menus picture", &articles_background},
    {"competition-background", "Competition picture", &competition_background},
    {"end-screen", "End screen", &end_screen},
};
}  // namespace

std::vector<ExportedArticle> issue_articles() {
    std::vector<ExportedArticle> out;
    collect(main_screen, out);
    return out;
}

std::string marker_stem(std::string_view marker) {
    std::string stem;
    for (char c : marker) {
        if (c >= 'A' && c <= 'Z') stem += char(c - 'A' + 'a');
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) stem += c;
    }
    return stem.empty() ? "article" : stem;
}

void export_issue(Console& con, PageExport& ex, ZineState& z) {
    z.reader.current_font = std::uint16_t(ex.font);
    int n = 0;
    for (const ExportedArticle& article : issue_articles()) {
        // As a reader meets it when it is the first article opened: the
        // renderer as the start-up left it (no sequence left open by an
        // article before), the text mode as the last viewing left it (the
        // whole page blank), the screen cleared in the attribute the menu
        // box leaves after a choice, then the article loader.
        z.reader.ansi = AnsiRenderer{};
        ansi_init(z.reader.ansi, con);
        restore_text_mode(con, z.reader);
        set_text_attribute(con, menu_item_normal_attribute);
        clear_screen(con);
        load_article(con, z.reader.ansi, article.ref);
        const int rows = std::clamp(int(z.reader.ansi.highest_row), 1, ansi_page_rows);
        export_page(ex, con, numbered(++n, marker_stem(article.ref.marker)), article.title, rows);
    }
    for (const Picture& p : pictures) {
        restore_text_mode(con, z.reader);
        copy_screen_image(con, *p.image);
        export_page(ex, con, numbered(++n, p.stem), p.title, p.image->rows);
    }
    // Nothing of the pages is left for the screen handed to the terminal.
    set_video_mode(con, 3);
    export_index(ex, issue_identity::title);
}
