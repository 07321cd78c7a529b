// Registering the ".info" file type with the desktop, so icon files open in Bitloom.
#pragma once

#include <bitloom/mime_type.h>
#include <bitloom/result.h>

#include <filesystem>
#include <string>

namespace bitloom {

// A file type and the program that opens it, as the desktop is told: files whose names end in
// the extension are of the type known by its identifier; the desktop names them by the
// description, shows them with the document icon and offers the open action, which starts
// the program with the file.
struct FileAssociation {
    std::string extension;    // with its dot
    std::string identifier;   // the type's name among the system's file types
    std::string description;  // what the desktop calls such files
    // The program's icon for such files, counting the program's icons from 0 in the order of
    // their resource numbers.
    int documentIcon = 0;
    std::string openActionText;  // the open action's text, "&" before its mnemonic

    bool operator==(const FileAssociation&) const = default;
};

// Amiga icon files: ".info", "Bitloom.info", "Amiga Icon File", "&Open with Bitloom", and
// icon 2 of the program's icons 128, 136 and 140: 140, the ".info" document page.
const FileAssociation& InfoFileAssociation();

// The caption of the registration's messages.
inline constexpr const char* kRegistrationCaption = "Bitloom";
// The program's application name, which X11 desktops see as its window class: the desktop
// entry names it (StartupWMClass) so that a shell matches the window to its launcher.
inline constexpr const char* kWindowClass = "Bitloom";

// Makes the desktop show ".info" files with Bitloom's document icon and open them in the
// running program. Steps written before a failure stay written. The error's message is what
// the user is to be told, in a box with kRegistrationCaption and no icon: "Error creating file
// type key  .info" when the extension could not be made the type's, "Error creating file type
// target key  Bitloom.info" when the type could not be described, each followed, on a line of
// its own, by what could not be written and why where the system tells.
Result<void> RegisterInfoFileType();

// The same with the program path given, for tests and for callers that know better than
// the running program where Bitloom lives.
Result<void> RegisterInfoFileType(const std::filesystem::path& programPath);

// The running program's own absolute path; empty when the system cannot tell.
std::filesystem::path RunningProgramPath();

}  // namespace bitloom
