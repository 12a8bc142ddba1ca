#pragma once
// Who this issue is, as both programs introduce it to the platform: the
// title their version lines name, the folder the installed files and each
// reader's own files live in, the file that tells a folder holds the
// magazine (the article library, which every run reads), and the names the
// programs are installed under.
namespace issue_identity {
inline constexpr const char* title = "MoonQuill issue #3";
inline constexpr const char* folder = "moonquill";  // share/moonquill, $XDG_DATA_HOME/moonquill, ...
inline constexpr const char* edition = "issue3";    // a reader's files: $XDG_DATA_HOME/moonquill/issue3
inline constexpr const char* probe_file = "mq-03.004";
inline constexpr const char* setup_built = "setup";
inline constexpr const char* setup_installed = "moonquill-setup";
}  // namespace issue_identity
