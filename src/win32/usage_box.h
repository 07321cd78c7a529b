// The command line's usage box: the usage text's two columns, each lined up in the box's own
// font, and an OK button.
#pragma once

#include <windows.h>

namespace bitloom {

void ShowUsageBox(HINSTANCE instance);

}  // namespace bitloom
