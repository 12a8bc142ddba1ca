/*
 * Searches the menu tables for the entry that opens a named article and turns the path to it into
 * key presses, or prints the same tables as a contents list. article_route starts find_route at
 * the main screen, and route_keys spells out the ordinals it collects. Both walks recurse into the
 * screens that entries open, so the tables must not lead back to a screen still being walked.
 */
#include "zine/shell/article_route.h"

#include <algorithm>

#include "zine/shell/menu_screens.h"

namespace {
bool same_name(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Depth first through the screens, as they open one another.
bool find_route(const MenuScreen& screen, std::string_view name, std::vector<int>& route) {
    for (std::size_t i = 0; i < screen.entries.size(); ++i) {
        const EntryAction& a = screen.entries[i].action;
        // The ordinal goes on before its entry is tried and comes off again if that leads nowhere,
        // so after a failed search the route is as the caller gave it.
        route.push_back(int(i) + 1);
        if (a.kind == EntryAction::view_article && same_name(article_name(a.text), name)) return true;
        if (a.kind == EntryAction::open_screen && a.screen && find_route(*a.screen, name, route)) return true;
        route.pop_back();
    }
    return false;
}

// A menu label without the blanks that place it in its box.
std::string_view trimmed(std::string_view label) {
    while (!label.empty() && label.front() == ' ') label.remove_prefix(1);
    while (!label.empty() && label.back() == ' ') label.remove_suffix(1);
    return label;
}

// One screen's heading and articles, then the screens it opens.
void list_screen(const MenuScreen& screen, const std::string& heading, std::string& out) {
    if (!heading.empty()) out += heading + "\n";
    // The screen's own articles take a first pass, so that they stand under its heading before the
    // heading of any screen it opens.
    for (const MenuEntry& e : screen.entries)
        if (e.action.kind == EntryAction::view_article) {
            std::string name = article_name(e.action.text);
            // At least two blanks follow a name: QUOTES is padded from 6 to 12 characters, an
            // 11-letter name to 13.
            name.resize(std::max<std::size_t>(name.size() + 2, 12), ' ');
            out += "  " + name + std::string(trimmed(e.label)) + "\n";
        }
    for (const MenuEntry& e : screen.entries)
        if (e.action.kind == EntryAction::open_screen && e.action.screen)
            list_screen(*e.action.screen, (heading.empty() ? "" : heading + " > ") + std::string(trimmed(e.label)),
                        out);
}
}  // namespace

std::string article_name(std::string_view marker) {
    std::string name;
    for (char c : marker)
        if (c > ' ' && c < 0x7F) name += c;
    return name;
}

std::optional<std::vector<int>> article_route(std::string_view name) {
    std::vector<int> route;
    // An empty name would match a marker without printable characters, so it is refused before the
    // search.
    if (name.empty() || !find_route(main_screen, name, route)) return std::nullopt;
    return route;
}

std::string route_keys(const std::vector<int>& ordinals) {
    std::string keys;
    for (int ordinal : ordinals) {
        // A menu box starts on its first entry, so ordinal n takes n - 1 Downs: {2, 3} gives "Down
        // Enter Down Down Enter".
        for (int i = 1; i < ordinal; ++i) keys += "Down ";
        keys += "Enter ";
    }
    if (!keys.empty()) keys.pop_back();
    return keys;
}

std::string issue_contents() {
    std::string out = "Open an article with --article NAME; Esc then returns to its screen.\n\n";
    list_screen(main_screen, "", out);
    return out;
}
