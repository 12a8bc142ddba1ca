#pragma once
// Where the window's screenshots go: where a person looks for them. The
// folder the program was started from when it takes files (a person who
// starts a program from a folder looks there), else the XDG pictures
// folder (user-dirs.dirs), else ~/Pictures, else the home folder. The
// installed read-only files' folder is never one of them.
#include <string>

// `started_in`: the folder the program was started from; `installed`: the
// installed files' folder, or empty. Empty when no folder takes files.
std::string pictures_folder(const std::string& started_in, const std::string& installed);

// The XDG pictures folder as `user_dirs` (the text of user-dirs.dirs) names
// it, $HOME put in for `home`; empty when it names none.
std::string xdg_pictures_dir(const std::string& user_dirs, const std::string& home);
