#pragma once
// Where a program runs: the folder whose files the DOS layer sees. The
// folder given with --dir (for an installed program, one without the
// magazine's files keeps the user's own in front of the installed ones);
// else the current one when it holds the magazine's files (as
// build/magazine/ does); else, for an installed program, a folder of the
// user's own (under $XDG_DATA_HOME) in front of the read-only files
// installed in share/FOLDER/; else the current one, where the magazine will
// miss its files. The installed folder is never run in, whoever runs the
// program and from wherever: its files are read behind the user's own.
// FOLDER, the user's folder and the file that tells a magazine's folder
// come from the program's entry.
#include <string>
#include <vector>

#include "frontends/options.h"

struct MagazineFolder {
    std::string path;    // absolute; the programs run in it
    std::string shared;  // the installed read-only files behind it, or empty
    std::string error;   // why no folder could be used
    // The user's own folder: the data home ($XDG_DATA_HOME) and the folders
    // below it (FOLDER, EDITION); empty for any other folder.
    std::string data_home;
    std::vector<std::string> user_steps;
};

MagazineFolder choose_magazine_folder(const MagazineIdentity& magazine, const std::string& dir_option);
// Makes `folder` the current one; false, with the reason in `why`, when it
// cannot be. The user's own folder is made where it is missing, and refused
// where it, or the folder above it, is a symbolic link or belongs to another
// user.
bool enter_magazine_folder(const MagazineFolder& folder, std::string& why);

// Whether `dir` holds the magazine's files (its probe file).
bool holds_magazine(const MagazineIdentity& magazine, const std::string& dir);

// The installed read-only files beside this program (BIN/../share/FOLDER,
// or BIN/../share/games/FOLDER for a program in games/), or empty when the
// program is not installed.
std::string installed_share_dir(const MagazineIdentity& magazine);

// Makes the folders of `path` that are missing, for this user alone (the
// XDG base directory rules ask 0700); false with errno set on failure.
bool make_private_folders(const std::string& path);
