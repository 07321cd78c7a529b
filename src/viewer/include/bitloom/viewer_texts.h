// Every text the viewer windows show, in one table: captions, commands, dialog titles and
// filters, box texts and the usage message. The Qt window and the Windows window both take
// their texts from here.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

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
    DetailsCommand,  // shows and hides the icon's details
    PaletteMenu,
    AutoPalette,
    MagicWBPalette,
    Os1Palette,
    Os2Palette,
    PaletteFileCommand,  // a GIMP palette file's colours
    LayerMenu,
    BestLayer,
    ClassicLayer,
    NewIconLayer,
    ColourLayer,
    WorkbenchSelectedCommand,  // the selected picture drawn as Workbench highlights
    GoMenu,
    FirstIconCommand,
    LastIconCommand,
    PaletteOpenTitle,   // the palette file dialog's title
    PaletteFilter,      // its one filter
    PaletteFileFailed,  // "%1: %2": the palette file's name and why it cannot be used
    TitlePosition,      // "%1 (%2 of %3)": the icon's name, its place and the folder's count
    ZoomShown,          // "%1×": the scale the pictures are shown at
    FitZoomShown,       // "Fit, %1×"
    OpenTitle,          // the open dialog's title
    OpenFilter,         // the open dialog's one filter
    SaveUnselectedTitle,
    SaveSelectedTitle,
    UnselectedDefaultName,
    SelectedDefaultName,
    ReplaceQuestion,     // "%1 already exists...": %1 is the file's name
    SaveFailed,          // "Saving %1 failed: %2": the file's path and why, in the system's words
    MissingFolder,       // the open dialog's box for a typed name in no folder; %1 the name
    OpenFolderLabel,     // the open dialog's labels: the folder listed,
    OpenNameLabel,       // the name typed or chosen,
    OpenTypeLabel,       // and the one file type
    OpenUpTip,           // its button that goes to the folder above
    OpenHiddenCommand,   // its entry that shows hidden files and folders too
    ButtonTip,           // "%1 (%2)": a button's command and its key
    NoPictureTip,        // a picture area's tooltip when it shows nothing
    PictureSizeTip,      // "%1 × %2 pixels"
    StatusLine,          // "%1: %2": the file's name and what happened to it
    FileMissing,         // status: the file to open is not there
    IsAFolder,           // status: the name to open is a folder
    NotARegularFile,     // status: the name is a pipe, a device or the like
    CannotOpen,          // status: the file is there but cannot be read
    NotAnIconName,       // status: a drop brought no name ending in ".info"
    LayerMissing,        // status: "%1" is the layer asked for, which the icon does not have
    FileTypeRegistered,  // status: the registration wrote every entry
    HelpNotOpened,       // status: "%1" is why the help page could not be opened
    AboutCaption,
    VersionLine,
    CopyrightLine,
    FormatsLine,  // where the decoding comes from
    UsageCaption,
    UsageText,           // two columns parted by tabs
    NoDisplay,           // printed when there is no display to open the window on
    EditIconMenu,        // the submenu of the commands that change the icon
    InformationCommand,  // the Information dialog of the open icon
    ReplaceUnselectedCommand,
    ReplaceSelectedCommand,
    SaveIconCommand,
    SaveIconAsCommand,
    UndoCommand,
    RedoCommand,
    PictureKindsMenu,  // the kinds a replaced picture is made in
    ClassicKind,
    NewIconKind,
    ColourKind,
    ArgbKind,
    PngKind,
    DitherCommand,     // error diffusion where a picture's colours must change
    InformationTitle,  // the dialog's title
    TypeLabel,
    DefaultToolLabel,
    StackLabel,
    KeepPositionLabel,  // unchecked: Workbench places the icon
    ToolTypesLabel,
    NewToolTypeCommand,
    EditToolTypeCommand,
    RemoveToolTypeCommand,
    MoveUpCommand,
    MoveDownCommand,
    DisableToolTypeCommand,
    EnableToolTypeCommand,
    DrawerWindowLabel,  // the group of a drawer's window
    DrawerLeftLabel,
    DrawerTopLabel,
    DrawerWidthLabel,
    DrawerHeightLabel,
    ViewLabel,
    OkButton,
    CancelButton,
    DiskType,
    DrawerType,
    ToolType,
    ProjectType,
    GarbageType,
    DeviceType,
    KickType,
    AppIconType,
    UnknownType,  // a type code no type has
    DefaultView,
    IconsView,
    NameView,
    DateView,
    SizeView,
    TypeView,
    NotIconText,
    UnsavedTitle,  // the title of an icon with unsaved changes
    UnsavedQuestion,
    SaveButton,  // the question's answers
    DiscardButton,
    SaveIconTitle,  // the dialog's title
    SaveIconFailed,
    NotSaved,  // status: why the icon was not saved
    PictureOpenTitle,
    PictureFilter,
    PictureFailed,  // a picture that cannot replace one: its name and why
    SelectedSizeDiffers,
    NotEditable,
    Count
};

// The text of an entry; "%1", "%2" and "%3" stand for what the caller fills in.
const char* Text(ViewerText text);

// The text with "%1" replaced by the first value, "%2" by the second and so on, in one pass:
// a value that itself holds "%2" (a file name can) stays as it is.
std::string Filled(std::string_view text, std::initializer_list<std::string> values);

}  // namespace bitloom
