// A modal box of a dialog template whose only button is OK: init fills it in as it opens; OK,
// Escape and the close box end it.
#pragma once

#include <windows.h>

namespace bitloom {

void ShowOkBox(HINSTANCE instance, int templateId, HWND owner, void (*init)(HWND box));

}  // namespace bitloom
