/*
 * Runs a modal dialog whose content the caller supplies: ShowOkBox passes init as the dialog's
 * parameter, and OkBoxProc gets it back in WM_INITDIALOG and calls it before the box shows.
 */
#include "ok_box.h"

namespace bitloom {

namespace {

INT_PTR CALLBACK OkBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            reinterpret_cast<void (*)(HWND)>(lParam)(box);
            return TRUE;
        case WM_COMMAND:
            // Escape and the close box arrive as IDCANCEL, even without a Cancel button.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(box, LOWORD(wParam));
                return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

void ShowOkBox(HINSTANCE instance, int templateId, HWND owner, void (*init)(HWND box)) {
    DialogBoxParamW(instance, MAKEINTRESOURCEW(templateId), owner, OkBoxProc,
                    reinterpret_cast<LPARAM>(init));
}

}  // namespace bitloom
