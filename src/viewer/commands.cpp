/*
 * Holds the table of the viewer's commands, with the text, shortcut, menu and mark of each, and
 * the layout of the window menu. The table is indexed by the command's number, so its order must
 * match the enumeration, which is checked while compiling. A menu is built from two sources: the
 * layout gives the window menu's entries and submenus, and the commands inside a submenu are
 * gathered from the table by their menu. Shortcut texts and button tips are worked out from the
 * same table, so a changed key shows in both. The tables are constant and nothing here changes
 * them.
 */
#include <bitloom/viewer_commands.h>

#include <array>
#include <cstddef>

namespace bitloom {

namespace {

using T = ViewerText;
// The two flags are control and then shift, the order that the two helpers below rely on as well.
constexpr Shortcut Plain(Key key) {
    return {key, false, false};
}
constexpr Shortcut Ctrl(Key key) {
    return {key, true, false};
}
constexpr Shortcut CtrlShift(Key key) {
    return {key, true, true};
}
// For commands that appear in no menu and on no button; CommandTip tests for it before it reads a
// text.
constexpr std::optional<ViewerText> kNoText;

// In the order of the enumeration; the check below keeps it so.
constexpr std::array kCommands = {
    CommandInfo{Command::Open, T::OpenCommand, Ctrl(Key::O)},
    CommandInfo{Command::SaveUnselected, T::SaveUnselectedCommand, Ctrl(Key::S)},
    CommandInfo{Command::SaveSelected, T::SaveSelectedCommand, CtrlShift(Key::S)},
    CommandInfo{Command::Exit, T::ExitCommand, Ctrl(Key::Q)},
    CommandInfo{Command::Help, T::HelpCommand, Plain(Key::F1)},
    CommandInfo{Command::ZoomIn, T::ZoomInCommand, Ctrl(Key::Plus), Menu::Window},
    CommandInfo{Command::ZoomOut, T::ZoomOutCommand, Ctrl(Key::Minus), Menu::Window},
    CommandInfo{Command::ActualSize, T::ActualSizeCommand, Ctrl(Key::Zero), Menu::Window},
    CommandInfo{Command::Fit, T::FitCommand, Plain(Key::F), Menu::Window},
    CommandInfo{Command::WhiteBackground, T::WhiteBackground, {}, Menu::Background, Mark::Radio},
    CommandInfo{Command::WorkbenchGreyBackground,
                T::WorkbenchGreyBackground,
                {},
                Menu::Background,
                Mark::Radio},
    CommandInfo{Command::CheckerboardBackground,
                T::CheckerboardBackground,
                {},
                Menu::Background,
                Mark::Radio},
    CommandInfo{Command::AutoPalette, T::AutoPalette, {}, Menu::Palette, Mark::Radio},
    CommandInfo{Command::MagicWBPalette, T::MagicWBPalette, {}, Menu::Palette, Mark::Radio},
    CommandInfo{Command::Os1Palette, T::Os1Palette, {}, Menu::Palette, Mark::Radio},
    CommandInfo{Command::Os2Palette, T::Os2Palette, {}, Menu::Palette, Mark::Radio},
    CommandInfo{Command::PaletteFile, T::PaletteFileCommand, {}, Menu::Palette, Mark::Radio},
    CommandInfo{Command::BestLayer, T::BestLayer, {}, Menu::Layer, Mark::Radio},
    CommandInfo{Command::ClassicLayer, T::ClassicLayer, {}, Menu::Layer, Mark::Radio},
    CommandInfo{Command::NewIconLayer, T::NewIconLayer, {}, Menu::Layer, Mark::Radio},
    CommandInfo{Command::ColourLayer, T::ColourLayer, {}, Menu::Layer, Mark::Radio},
    CommandInfo{
        Command::WorkbenchSelected, T::WorkbenchSelectedCommand, {}, Menu::Window, Mark::Check},
    CommandInfo{Command::Details, T::DetailsCommand, Plain(Key::I), Menu::Window, Mark::Check},
    CommandInfo{Command::NextIcon, T::NextIconCommand, Plain(Key::PageDown), Menu::Go},
    CommandInfo{Command::PreviousIcon, T::PreviousIconCommand, Plain(Key::PageUp), Menu::Go},
    CommandInfo{Command::FirstIcon, T::FirstIconCommand, Plain(Key::Home), Menu::Go},
    CommandInfo{Command::LastIcon, T::LastIconCommand, Plain(Key::End), Menu::Go},
    // The arrow keys move a zoomed picture; they are in no menu.
    CommandInfo{Command::PanLeft, kNoText, Plain(Key::Left)},
    CommandInfo{Command::PanRight, kNoText, Plain(Key::Right)},
    CommandInfo{Command::PanUp, kNoText, Plain(Key::Up)},
    CommandInfo{Command::PanDown, kNoText, Plain(Key::Down)},
    // The picture under the mouse, or else the other one.
    CommandInfo{Command::Copy, T::CopyCommand, Ctrl(Key::C)},
    CommandInfo{Command::CopyUnselected, T::CopyUnselectedCommand, {}, Menu::Window},
    CommandInfo{Command::CopySelected, T::CopySelectedCommand, {}, Menu::Window},
    CommandInfo{Command::Register, T::RegisterCommand, {}, Menu::Window},
    CommandInfo{Command::About, T::AboutCommand, {}, Menu::Window},
    // I alone shows the details.
    CommandInfo{Command::Information, T::InformationCommand, Ctrl(Key::I), Menu::Edit},
    CommandInfo{Command::ReplaceUnselected, T::ReplaceUnselectedCommand, {}, Menu::Edit},
    CommandInfo{Command::ReplaceSelected, T::ReplaceSelectedCommand, {}, Menu::Edit},
    CommandInfo{Command::Dither, T::DitherCommand, {}, Menu::Edit, Mark::Check},
    CommandInfo{Command::Undo, T::UndoCommand, Ctrl(Key::Z), Menu::Edit},
    // The toolkits add Ctrl+Shift+Z.
    CommandInfo{Command::Redo, T::RedoCommand, Ctrl(Key::Y), Menu::Edit},
    // Ctrl+S saves the unselected picture.
    CommandInfo{Command::SaveIcon, T::SaveIconCommand, CtrlShift(Key::I), Menu::Edit},
    CommandInfo{Command::SaveIconAs, T::SaveIconAsCommand, {}, Menu::Edit},
    CommandInfo{Command::ClassicKind, T::ClassicKind, {}, Menu::Kinds, Mark::Check},
    CommandInfo{Command::NewIconKind, T::NewIconKind, {}, Menu::Kinds, Mark::Check},
    CommandInfo{Command::ColourKind, T::ColourKind, {}, Menu::Kinds, Mark::Check},
    CommandInfo{Command::ArgbKind, T::ArgbKind, {}, Menu::Kinds, Mark::Check},
    CommandInfo{Command::PngKind, T::PngKind, {}, Menu::Kinds, Mark::Check},
};

// Runs while compiling. The size is compared first, because the loop alone would not notice
// commands lacking at the end of the table.
constexpr bool InEnumerationOrder() {
    if (kCommands.size() != std::size_t(Command::Count)) return false;
    for (std::size_t i = 0; i < kCommands.size(); ++i) {
        if (kCommands[i].command != Command(i)) return false;
    }
    return true;
}
// InfoOf uses a command's number as its index, so one entry out of place would give commands the
// text and key of others. A new command therefore goes into the enumeration and the table at the
// same position.
static_assert(InEnumerationOrder(), "every command once, in the enumeration's order");

using K = MenuEntry::Kind;
constexpr MenuEntry Entry(Command command) {
    return {K::Command, command};
}
// Command::Count fills the command's place, since a submenu runs none. It is one past the last
// table entry, so check the kind before handing an entry's command to InfoOf.
constexpr MenuEntry Submenu(Menu menu, ViewerText title) {
    return {K::Submenu, Command::Count, menu, title};
}
constexpr MenuEntry kSeparator{K::Separator};

// A command marked Menu::Window in the table also needs its own entry here, and no check compares
// the two. Commands of the submenus need none, as CommandsOf finds them by their menu.
constexpr MenuEntry kWindowMenu[] = {
    kSeparator,
    Entry(Command::ZoomIn),
    Entry(Command::ZoomOut),
    Entry(Command::ActualSize),
    Entry(Command::Fit),
    Submenu(Menu::Background, T::BackgroundMenu),
    kSeparator,
    Submenu(Menu::Palette, T::PaletteMenu),
    Submenu(Menu::Layer, T::LayerMenu),
    Entry(Command::WorkbenchSelected),
    Entry(Command::Details),
    Submenu(Menu::Edit, T::EditIconMenu),
    Submenu(Menu::Kinds, T::PictureKindsMenu),
    kSeparator,
    Submenu(Menu::Go, T::GoMenu),
    kSeparator,
    Entry(Command::CopyUnselected),
    Entry(Command::CopySelected),
    kSeparator,
    Entry(Command::Register),
    Entry(Command::About),
};

// The names are shown to the user as they stand and are not translated here.
const char* KeyName(Key key) {
    switch (key) {
        case Key::None:
            return "";
        case Key::C:
            return "C";
        case Key::F:
            return "F";
        case Key::I:
            return "I";
        case Key::O:
            return "O";
        case Key::Q:
            return "Q";
        case Key::S:
            return "S";
        case Key::Y:
            return "Y";
        case Key::Z:
            return "Z";
        case Key::Zero:
            return "0";
        case Key::Plus:
            return "+";
        case Key::Minus:
            return "-";
        case Key::F1:
            return "F1";
        case Key::PageDown:
            return "Page Down";
        case Key::PageUp:
            return "Page Up";
        case Key::Home:
            return "Home";
        case Key::End:
            return "End";
        case Key::Left:
            return "Left";
        case Key::Right:
            return "Right";
        case Key::Up:
            return "Up";
        case Key::Down:
            return "Down";
    }
    // Reached only by a value without a case above; a new key needs its case, or its shortcut
    // would read "Ctrl+" with nothing after it.
    return "";
}

}  // namespace

std::string ShortcutText(Shortcut shortcut) {
    // Without this test, flags set on an empty shortcut would give a text such as "Ctrl+" alone.
    if (shortcut.key == Key::None) return {};
    std::string text;
    // Control comes before shift, so CtrlShift(Key::S) reads "Ctrl+Shift+S".
    if (shortcut.control) text += "Ctrl+";
    if (shortcut.shift) text += "Shift+";
    return text + KeyName(shortcut.key);
}

// The command must be a real one, not Command::Count. The result is empty when the command has no
// text or no key, as with PanLeft or About.
std::string CommandTip(Command command) {
    const CommandInfo& info = InfoOf(command);
    const std::string key = ShortcutText(info.shortcut);
    if (!info.text || key.empty()) return {};
    std::string text;
    const std::string_view shown = Text(*info.text);
    // Drops the menu markup: "&Open" becomes "Open" and "A && B" becomes "A & B". An "&" at the
    // very end has nothing after it to mark and is kept.
    for (std::size_t at = 0; at < shown.size(); ++at) {
        // "&&" stands for one "&"; a single one marks the mnemonic.
        if (shown[at] == '&' && at + 1 < shown.size()) ++at;
        text += shown[at];
    }
    // The order matters: the command's text is the first value for the pattern, the shortcut the
    // second.
    return Filled(Text(ViewerText::ButtonTip), {text, key});
}

// The span views a constant that lasts as long as the program, so callers may keep it.
std::span<const CommandInfo> Commands() {
    return kCommands;
}

// The index is not checked; Command::Count would read past the end.
const CommandInfo& InfoOf(Command command) {
    return kCommands[std::size_t(command)];
}

std::span<const MenuEntry> WindowMenuEntries() {
    return kWindowMenu;
}

// Keeps the table's order, which is thus the order within a submenu: Menu::Go gives NextIcon,
// PreviousIcon, FirstIcon, LastIcon. Moving a command in the enumeration moves it in its menu too.
// The result is empty for a menu that no entry names.
std::vector<Command> CommandsOf(Menu menu) {
    std::vector<Command> commands;
    for (const CommandInfo& info : kCommands) {
        if (info.menu == menu) commands.push_back(info.command);
    }
    return commands;
}

}  // namespace bitloom
