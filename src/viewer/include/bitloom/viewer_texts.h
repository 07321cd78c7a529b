// Every text the viewer windows show, in one table: captions, commands, dialog titles and
// filters, box texts and the usage message. The Qt window and the Windows window both take
// their texts from here.
#pragma once

namespace bitloom {

enum class ViewerText {
    Caption,          // the window's caption, and the title's end
    HelpFileName,     // the help document looked for beside the program
    HelpWindowTitle,  // the title of the bundled help page's window
    OpenCommand,
    SaveUnselectedCommand,
    SaveSelectedCommand,
    ExitCommand,
    HelpCommand,
    ZoomInCommand,
    ZoomOutCommand,
    ActualSizeCommand,
    FitCommand,
    BackgroundMenu,
    WhiteBackground,
    WorkbenchGreyBackground,
    CheckerboardBackground,
    NextIconCommand,
    PreviousIconCommand,
    CopyUnselectedCommand,
    CopySelectedCommand,
    CopyCommand,
    MinimizeCommand,
    CloseCommand,
    RegisterCommand,
    AboutCommand,
    OpenTitle,   // the open dialog's title
    OpenFilter,  // the open dialog's one filter
    SaveUnselectedTitle,
    SaveSelectedTitle,
    UnselectedDefaultName,
    SelectedDefaultName,
    ReplaceQuestion,  // "%1 already exists...": %1 is the file's name
    MissingFolder,    // the open dialog's box for a typed name in no folder; %1 the name
    ButtonTip,        // "%1 (%2)": a button's command and its key
    NoPictureTip,     // a picture area's tooltip when it shows nothing
    PictureSizeTip,   // "%1 × %2 pixels"
    StatusLine,       // "%1: %2": the file's name and what happened to it
    FileMissing,      // status: the file to open is not there
    IsAFolder,        // status: the name to open is a folder
    NotARegularFile,  // status: the name is a pipe, a device or the like
    CannotOpen,       // status: the file is there but cannot be read
    NotAnIconName,    // status: a drop brought no name ending in ".info"
    AboutCaption,
    VersionLine,
    CopyrightLine,
    FormatsLine,  // where the decoding comes from
    UsageCaption,
    UsageText,  // two columns parted by tabs
    NoDisplay,  // printed when there is no display to open the window on
    Count
};

// The text of an entry; "%1" and "%2" stand for what the caller fills in.
const char* Text(ViewerText text);

}  // namespace bitloom
