/*
 * Holds the viewer's English wording in one table and hands it out by enumerator. Text looks an
 * entry up by using the enumerator's number as the array index, so the table has to follow the
 * enumeration exactly; a compile-time check over the whole table enforces that. Entries with %1,
 * %2 or %3 are patterns: a caller takes the pattern from Text and passes it with its values to
 * Filled, which builds the finished string. The ampersands in labels are left in place by both
 * functions, for whoever puts the label on a menu or control.
 */
#include <bitloom/version.h>
#include <bitloom/viewer_texts.h>

#include <array>
#include <cstddef>
#include <utility>

namespace bitloom {

namespace {

using Entry = std::pair<ViewerText, const char*>;

// In the order of the enumeration; the check below keeps it so.
constexpr std::array kTexts = {
    Entry{ViewerText::Caption, "Bitloom " BITLOOM_VERSION_SHORT},
    Entry{ViewerText::HelpFileName, "Bitloom.chm"},
    Entry{ViewerText::HelpWindowTitle, "Bitloom Help"},
    Entry{ViewerText::OpenCommand, "Open Amiga Icon"},
    Entry{ViewerText::SaveUnselectedCommand, "Save Unselected Image"},
    Entry{ViewerText::SaveSelectedCommand, "Save Selected Image"},
    Entry{ViewerText::ExitCommand, "Exit"},
    Entry{ViewerText::HelpCommand, "&Help"},
    Entry{ViewerText::ZoomInCommand, "&Zoom In"},
    Entry{ViewerText::ZoomOutCommand, "Zoom &Out"},
    Entry{ViewerText::ActualSizeCommand, "Ac&tual Size"},
    Entry{ViewerText::FitCommand, "&Fit"},
    Entry{ViewerText::BackgroundMenu, "&Background"},
    Entry{ViewerText::WhiteBackground, "&White"},
    Entry{ViewerText::WorkbenchGreyBackground, "Workbench &Grey"},
    Entry{ViewerText::CheckerboardBackground, "&Checkerboard"},
    Entry{ViewerText::NextIconCommand, "&Next Icon"},
    Entry{ViewerText::PreviousIconCommand, "&Previous Icon"},
    Entry{ViewerText::CopyUnselectedCommand, "Copy &Unselected Image"},
    Entry{ViewerText::CopySelectedCommand, "Co&py Selected Image"},
    Entry{ViewerText::CopyCommand, "Copy"},
    Entry{ViewerText::MinimizeCommand, "&Minimize"},
    Entry{ViewerText::CloseCommand, "C&lose"},
    Entry{ViewerText::RegisterCommand, "Register .&info Filetype"},
    Entry{ViewerText::AboutCommand, "&About Bitloom..."},
    Entry{ViewerText::DetailsCommand, "Icon &Details"},
    Entry{ViewerText::PaletteMenu, "Pal&ette"},
    Entry{ViewerText::AutoPalette, "&Automatic"},
    Entry{ViewerText::MagicWBPalette, "&MagicWB"},
    Entry{ViewerText::Os1Palette, "OS &1.x"},
    Entry{ViewerText::Os2Palette, "OS &2/3"},
    Entry{ViewerText::PaletteFileCommand, "&GIMP Palette File..."},
    Entry{ViewerText::LayerMenu, "La&yer"},
    Entry{ViewerText::BestLayer, "&Best"},
    Entry{ViewerText::ClassicLayer, "&Classic"},
    Entry{ViewerText::NewIconLayer, "&NewIcon"},
    Entry{ViewerText::ColourLayer, "C&olour"},
    Entry{ViewerText::WorkbenchSelectedCommand, "Selected as &Workbench Draws It"},
    Entry{ViewerText::GoMenu, "&Go"},
    Entry{ViewerText::FirstIconCommand, "&First Icon"},
    Entry{ViewerText::LastIconCommand, "&Last Icon"},
    Entry{ViewerText::PaletteOpenTitle, "Select Palette"},
    Entry{ViewerText::PaletteFilter, "GIMP palette files (*.gpl)"},
    Entry{ViewerText::PaletteFileFailed, "%1: %2"},
    Entry{ViewerText::TitlePosition, "%1 (%2 of %3)"},
    Entry{ViewerText::ZoomShown, "%1\u00d7"},
    Entry{ViewerText::FitZoomShown, "Fit, %1\u00d7"},
    Entry{ViewerText::OpenTitle, "Select Icon"},
    Entry{ViewerText::OpenFilter, "Amiga Icon files (*.info)"},
    Entry{ViewerText::SaveUnselectedTitle, "Save Unselected Image As..."},
    Entry{ViewerText::SaveSelectedTitle, "Save Selected Image As..."},
    Entry{ViewerText::UnselectedDefaultName, "Unselected"},
    Entry{ViewerText::SelectedDefaultName, "Selected"},
    Entry{ViewerText::ReplaceQuestion, "%1 already exists.\nDo you want to replace it?"},
    Entry{ViewerText::SaveFailed, "Saving %1 failed: %2"},
    Entry{ViewerText::MissingFolder, "%1\nPath does not exist.\nCheck the path and try again."},
    Entry{ViewerText::OpenFolderLabel, "Look &in:"},
    Entry{ViewerText::OpenNameLabel, "File &name:"},
    Entry{ViewerText::OpenTypeLabel, "Files of &type:"},
    Entry{ViewerText::OpenUpTip, "Up One Folder"},
    Entry{ViewerText::OpenHiddenCommand, "Show &Hidden Files"},
    Entry{ViewerText::ButtonTip, "%1 (%2)"},
    Entry{ViewerText::NoPictureTip, "No picture"},
    Entry{ViewerText::PictureSizeTip, "%1 \u00d7 %2 pixels"},
    Entry{ViewerText::StatusLine, "%1: %2"},
    Entry{ViewerText::FileMissing, "The file does not exist."},
    Entry{ViewerText::IsAFolder, "This is a folder, not an icon file."},
    Entry{ViewerText::NotARegularFile, "This is not a regular file."},
    Entry{ViewerText::CannotOpen, "The file cannot be opened."},
    Entry{ViewerText::NotAnIconName, "Not an icon file: its name does not end in \".info\"."},
    Entry{ViewerText::LayerMissing, "This icon has no %1 pictures."},
    Entry{ViewerText::FileTypeRegistered, ".info files are registered to open with Bitloom."},
    Entry{ViewerText::HelpNotOpened, "The help page cannot be opened: %1"},
    Entry{ViewerText::AboutCaption, "About Bitloom"},
    Entry{ViewerText::VersionLine, "Bitloom Version " BITLOOM_VERSION_SHORT},
    Entry{ViewerText::CopyrightLine, "Copyright (C) 2026 the Bitloom authors"},
    Entry{ViewerText::FormatsLine,
          "Icon pictures are decoded after the published descriptions of the Amiga icon and "
          "NewIcon formats."},
    Entry{ViewerText::UsageCaption, "Bitloom Command Line Arguments"},
    Entry{ViewerText::UsageText,
          "Argument \t\t Meaning\n======== \t\t =======\n-h \t\t This help\n<filename> \t Open "
          "file"},
    Entry{ViewerText::NoDisplay,
          "bitloom: no display to open the window on; use bitloom-convert to convert icons "
          "without a window"},
    Entry{ViewerText::EditIconMenu, "C&hange Icon"},
    Entry{ViewerText::InformationCommand, "&Information..."},
    Entry{ViewerText::ReplaceUnselectedCommand, "Replace U&nselected Picture..."},
    Entry{ViewerText::ReplaceSelectedCommand, "Replace S&elected Picture..."},
    Entry{ViewerText::SaveIconCommand, "Sa&ve Icon"},
    Entry{ViewerText::SaveIconAsCommand, "Save Icon &As..."},
    Entry{ViewerText::UndoCommand, "&Undo"},
    Entry{ViewerText::RedoCommand, "&Redo"},
    Entry{ViewerText::PictureKindsMenu, "Picture &Kinds"},
    Entry{ViewerText::ClassicKind, "&Classic"},
    Entry{ViewerText::NewIconKind, "&NewIcon"},
    Entry{ViewerText::ColourKind, "C&olour (OS 3.5)"},
    Entry{ViewerText::ArgbKind, "&ARGB (OS 4)"},
    Entry{ViewerText::PngKind, "&PNG Icon"},
    Entry{ViewerText::DitherCommand, "&Dither Pictures"},
    Entry{ViewerText::InformationTitle, "Information"},
    Entry{ViewerText::TypeLabel, "Icon t&ype:"},
    Entry{ViewerText::DefaultToolLabel, "Default &tool:"},
    Entry{ViewerText::StackLabel, "&Stack:"},
    Entry{ViewerText::KeepPositionLabel, "&Keep its position"},
    Entry{ViewerText::ToolTypesLabel, "T&ool types:"},
    Entry{ViewerText::NewToolTypeCommand, "&New"},
    Entry{ViewerText::EditToolTypeCommand, "&Edit"},
    Entry{ViewerText::RemoveToolTypeCommand, "&Remove"},
    Entry{ViewerText::MoveUpCommand, "Move &Up"},
    Entry{ViewerText::MoveDownCommand, "Move &Down"},
    Entry{ViewerText::DisableToolTypeCommand, "Dis&able"},
    Entry{ViewerText::EnableToolTypeCommand, "En&able"},
    Entry{ViewerText::DrawerWindowLabel, "Drawer window"},
    Entry{ViewerText::DrawerLeftLabel, "&Left:"},
    Entry{ViewerText::DrawerTopLabel, "To&p:"},
    Entry{ViewerText::DrawerWidthLabel, "&Width:"},
    Entry{ViewerText::DrawerHeightLabel, "&Height:"},
    Entry{ViewerText::ViewLabel, "&View:"},
    Entry{ViewerText::OkButton, "OK"},
    Entry{ViewerText::CancelButton, "Cancel"},
    Entry{ViewerText::DiskType, "Disk"},
    Entry{ViewerText::DrawerType, "Drawer"},
    Entry{ViewerText::ToolType, "Tool"},
    Entry{ViewerText::ProjectType, "Project"},
    Entry{ViewerText::GarbageType, "Garbage"},
    Entry{ViewerText::DeviceType, "Device"},
    Entry{ViewerText::KickType, "Kick"},
    Entry{ViewerText::AppIconType, "AppIcon"},
    Entry{ViewerText::UnknownType, "Unknown (%1)"},
    Entry{ViewerText::DefaultView, "Default"},
    Entry{ViewerText::IconsView, "Icons"},
    Entry{ViewerText::NameView, "By Name"},
    Entry{ViewerText::DateView, "By Date"},
    Entry{ViewerText::SizeView, "By Size"},
    Entry{ViewerText::TypeView, "By Type"},
    Entry{ViewerText::NotIconText, "\"%1\" has characters an Amiga icon cannot hold."},
    Entry{ViewerText::UnsavedTitle, "*%1"},
    Entry{ViewerText::UnsavedQuestion, "Do you want to save the changes to %1?"},
    Entry{ViewerText::SaveButton, "&Save"},
    Entry{ViewerText::DiscardButton, "&Discard"},
    Entry{ViewerText::SaveIconTitle, "Save Icon As"},
    Entry{
        ViewerText::SaveIconFailed,
        "%1 could not be saved: %2\nThe icon stays open with its changes; the file is as it was."},
    Entry{ViewerText::NotSaved, "not saved: %1"},
    Entry{ViewerText::PictureOpenTitle, "Select Picture"},
    Entry{ViewerText::PictureFilter, "Pictures (*.png *.bmp *.tif *.tiff *.jpg *.jpeg)"},
    Entry{ViewerText::PictureFailed, "%1: %2"},
    Entry{ViewerText::SelectedSizeDiffers,
          "The selected picture must have the unselected one's size, %1 \u00d7 %2 pixels."},
    Entry{ViewerText::NotEditable, "This icon cannot be edited: %1"},
};

// Proves at compile time what Text relies on: entry i belongs to the enumerator numbered i. To add
// a text, add the enumerator before Count and the entry at the same position in the table. If the
// entries for HelpFileName and HelpWindowTitle were swapped, position 1 would hold HelpWindowTitle
// while ViewerText(1) is HelpFileName, and the build would stop instead of the help window showing
// a file name as its title.
constexpr bool InEnumerationOrder() {
    // Count stands after the last real text, so its number equals how many entries there must be.
    // This catches an enumerator added without a text, which the loop alone would not notice,
    // because it runs only as far as the table goes.
    if (kTexts.size() != std::size_t(ViewerText::Count)) return false;
    for (std::size_t i = 0; i < kTexts.size(); ++i) {
        // Catches what the size cannot: two entries swapped, or one text given twice while another
        // is left out, since the number of entries is right in both cases.
        if (kTexts[i].first != ViewerText(i)) return false;
    }
    return true;
}
// A failure here stops the build, so the lookup needs no search and no check of the stored
// enumerator at run time.
static_assert(InEnumerationOrder(), "every text once, in the enumeration's order");

}  // namespace

// Replaces %1 to %9 with the values in one pass from left to right. "%1 (%2 of %3)" with "a.info",
// "2" and "5" becomes "a.info (2 of 5)". Values go straight to the output and are not scanned
// again, so a file name that itself contains "%2" comes through unchanged: "Saving %1 failed: %2"
// with "50%2.info" and "disk full" gives "Saving 50%2.info failed: disk full". A pattern may use a
// value twice, leave one out or take them in another order.
std::string Filled(std::string_view text, std::initializer_list<std::string> values) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The length is tested before the next character is read, so a percent sign at the very
        // end is plain text. Just one digit counts: "%10" is the first value followed by a 0, and
        // "%0" is no placeholder. Working byte by byte is fine for UTF-8, where no byte of a
        // longer character can look like a percent sign.
        if (text[at] == '%' && at + 1 < text.size() && text[at + 1] >= '1' && text[at + 1] <= '9') {
            // Placeholders count from 1 and the values from 0, so "%1" gives index 0.
            const auto index = std::size_t(text[at + 1] - '1');
            // A placeholder without a value stays visible instead of reading past the list: "%1
            // (%2)" with the single value "Open" becomes "Open (%2)". The percent sign is copied
            // below and the digit follows on the next round.
            if (index < values.size()) {
                out += *(values.begin() + index);
                // Steps over the digit; the loop's own increment steps over the percent sign.
                ++at;
                continue;
            }
        }
        out += text[at];
    }
    return out;
}

// Returns a pointer to a string literal, which lasts as long as the program, so callers may keep
// it and must not free it. The pointer is never null, which lets the result go directly into a
// std::string or a string_view.
const char* Text(ViewerText text) {
    const auto index = std::size_t(text);
    // Count has no entry of its own: its number equals the table's size, so it gets the empty
    // string, as does any number beyond it.
    return index < kTexts.size() ? kTexts[index].second : "";
}

}  // namespace bitloom
