// The window menu's entries of the viewer, after the system's own: zoom, background, palette,
// layer, details, the icon's editing, browsing, copying, the registration and the About box. Every entry of a
// menu has a letter of its own, the system's entries' included, and shows its key.
#pragma once

#include <windows.h>

namespace bitloom {

// Commands of a choice in a menu stand this far apart (resource.h).
inline constexpr UINT kChoiceStep = 16;

// The submenus whose entries are choices.
struct ViewerSubmenus {
    HMENU background = nullptr;
    HMENU palette = nullptr;
    HMENU layer = nullptr;
    HMENU edit = nullptr;   // the icon's editing
    HMENU kinds = nullptr;  // the picture kinds, a choice of several
};

ViewerSubmenus AppendViewerCommands(HMENU menu);

}  // namespace bitloom
