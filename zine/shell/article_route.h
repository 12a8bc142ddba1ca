#pragma once
// The way a reader opens an article from the main menu, worked out from the
// menu tables: the entry chosen on each screen in turn. A frontend that
// opens an article on request (a command line, a page's address) types
// these keys, so the magazine's own flow runs and Esc returns to the
// article's screen.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The name an article is opened by: its marker's key, the text between the
// marker's blocks ("QUOTES", "MQ#1").
std::string article_name(std::string_view marker);

// The ordinals chosen from the main menu on, the last one opening the
// article; none when no menu opens an article of that name (compared
// without regard to case, "quotes" as "QUOTES").
std::optional<std::vector<int>> article_route(std::string_view name);

// A route as a key script: on each screen Down to the entry, then Enter.
std::string route_keys(const std::vector<int>& ordinals);

// What `--list` prints: every screen in the order the menus open them, and
// under each the articles it opens, with the name each is opened by and
// its title as the menu shows it.
std::string issue_contents();
