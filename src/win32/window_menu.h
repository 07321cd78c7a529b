// The viewer's commands in Windows' terms, from the command table: each command's id, the
// window menu's entries after the system's own (every entry of a menu has a letter of its own,
// the system's entries' included, and shows its key) and the keyboard's accelerators.
#pragma once

#include <bitloom/viewer_commands.h>

#include <windows.h>

#include <optional>
#include <vector>

namespace bitloom {

// The id of a command in WM_COMMAND and WM_SYSCOMMAND (resource.h), and the command of an id.
UINT CommandId(Command command);
std::optional<Command> CommandOfId(UINT id);

// The submenus whose entries are choices.
struct ViewerSubmenus {
    HMENU background = nullptr;
    HMENU palette = nullptr;
    HMENU layer = nullptr;
};

ViewerSubmenus AppendViewerCommands(HMENU menu);

// Every key of the command table, with the keys that mean the same on Windows' keyboards
// (Ctrl+Shift+= and the keypad's plus, minus and 0).
std::vector<ACCEL> CommandAccelerators();

}  // namespace bitloom
