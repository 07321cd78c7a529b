// bitloom.exe: the command line's tail decides between the usage box and the window.
#include "usage_box.h"
#include "viewer_dialog.h"
#include "wide_text.h"

#include <bitloom/viewer_command_line.h>
#include <bitloom/viewer_texts.h>

#include <commctrl.h>
#include <ole2.h>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace bitloom;
    const std::wstring tail = CommandLineTail(GetCommandLineW());
    if (IsUsageRequest(Utf8(tail.substr(0, 2)))) {
        ShowUsageBox(instance);
        return 0;
    }
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    // The file dialogs and the shell's drop targets want a single-threaded apartment.
    const HRESULT com = OleInitialize(nullptr);
    int status = 0;
    {
        ViewerDialog dialog(
            instance, tail.empty() ? std::nullopt : std::optional<std::filesystem::path>(tail));
        status = dialog.Run();
    }
    if (SUCCEEDED(com)) OleUninitialize();
    return status;
}
