// The file and process steps of the freedesktop registration. Each returns 0 or an errno
// value, so the writer can hand the first failure on as its status; the atomic write says its
// failure as the files library does.
#pragma once

#include <bitloom/result.h>

#include <string>
#include <string_view>
#include <vector>

namespace bitloom::freedesktop {

// The user's home folder: HOME when it is an absolute path, else the account's; empty when
// there is none.
std::string HomeFolder();

// Gives the file or folder the current time as its modification time, if it can.
void TouchNow(const std::string& path);

// Creates the folder and every missing folder above it (mode 0755 before the umask).
int MakeDirectories(const std::string& path);

// Replaces the file's content in one step (see bitloom/atomic_file.h): readers see the old
// or the new content and a failure leaves the old file as it was. A symbolic link is
// written through to its target. A new file gets mode 0644; an existing one keeps its mode.
// A failure's message is the cause alone.
Result<void> WriteFileAtomically(const std::string& path, std::string_view content);

// The whole file into content; a file that does not exist reads as empty.
int ReadFileIfExists(const std::string& path, std::string& content);

// Runs the tool, looked up in PATH, with the arguments, without a shell, and waits for it.
// 0 when the tool is not installed or ended with status 0; EIO when it failed.
int RunToolIfInstalled(const std::string& tool, const std::vector<std::string>& arguments);

}  // namespace bitloom::freedesktop
