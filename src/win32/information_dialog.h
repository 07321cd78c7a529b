// The Information dialog of the Windows window (resource IDD_INFORMATION): an icon's type,
// default tool, stack, position, tooltypes in a list view and a drawer's window.
#pragma once

#include <bitloom/viewer_editing.h>

#include <windows.h>

#include <optional>

namespace bitloom {

// Shows the icon's Information; what the user made of it after OK, nothing after Cancel.
std::optional<IconInformation> AskForInformation(HINSTANCE instance, HWND owner,
                                                 const IconInformation& information);

}  // namespace bitloom
