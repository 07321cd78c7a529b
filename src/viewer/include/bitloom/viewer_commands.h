// The viewer's commands in one table: each command's text, its key, where it stands in the
// window menu and whether it carries a check mark. Both windows build their menus, keys and
// tooltips from it, each in its toolkit's idiom; the view controller carries the commands out
// and says which are enabled and checked.
#pragma once

#include <bitloom/viewer_texts.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace bitloom {

enum class Command {
    Open,
    SaveUnselected,
    SaveSelected,
    Exit,
    Help,
    ZoomIn,
    ZoomOut,
    ActualSize,
    Fit,
    WhiteBackground,
    WorkbenchGreyBackground,
    CheckerboardBackground,
    AutoPalette,
    MagicWBPalette,
    Os1Palette,
    Os2Palette,
    PaletteFile,
    BestLayer,
    ClassicLayer,
    NewIconLayer,
    ColourLayer,
    WorkbenchSelected,
    Details,
    NextIcon,
    PreviousIcon,
    FirstIcon,
    LastIcon,
    PanLeft,
    PanRight,
    PanUp,
    PanDown,
    Copy,
    CopyUnselected,
    CopySelected,
    Register,
    About,
    // Editing the icon.
    Information,
    ReplaceUnselected,
    ReplaceSelected,
    Dither,
    Undo,
    Redo,
    SaveIcon,
    SaveIconAs,
    // The kinds a replaced picture is made in, in the order of kKindChoices.
    ClassicKind,
    NewIconKind,
    ColourKind,
    ArgbKind,
    PngKind,
    Count
};

// A key as the commands name it; each toolkit adds the keys that mean the same on its
// keyboards (Ctrl+= beside Ctrl++, the keypad's plus, minus and 0).
enum class Key {
    None,
    C,
    F,
    I,
    O,
    Q,
    S,
    Y,
    Z,
    Zero,
    Plus,
    Minus,
    F1,
    PageDown,
    PageUp,
    Home,
    End,
    Left,
    Right,
    Up,
    Down,
};

struct Shortcut {
    Key key = Key::None;
    bool control = false;
    bool shift = false;
    bool operator==(const Shortcut&) const = default;
};

// "Ctrl+Shift+S", "Ctrl++", "Page Down": a key as a menu entry shows it; empty for none.
std::string ShortcutText(Shortcut shortcut);

// What a button's tooltip says: its text without the mnemonic's "&", and its key, as in
// "Open Amiga Icon (Ctrl+O)"; empty for a command without a text or a key.
std::string CommandTip(Command command);

// Where a command stands: in the window menu or one of its submenus, or in no menu (a button,
// or a key alone).
enum class Menu { None, Window, Background, Palette, Layer, Go, Edit, Kinds };

enum class Mark {
    None,
    Check,  // on or off by itself
    Radio,  // one of its submenu's entries
};

struct CommandInfo {
    Command command;
    // What the menu entry or button says; nothing for a command of a key alone.
    std::optional<ViewerText> text;
    Shortcut shortcut;
    Menu menu = Menu::None;
    Mark mark = Mark::None;
};

// Every command once, in the order of the enumeration (and so of their menus).
std::span<const CommandInfo> Commands();
const CommandInfo& InfoOf(Command command);

// One entry of the window menu: a command, a submenu (holding the commands of that menu in
// the table's order), or a separator.
struct MenuEntry {
    enum class Kind { Command, Submenu, Separator } kind;
    Command command = Command::Count;
    Menu submenu = Menu::None;
    ViewerText title = ViewerText::Count;  // a submenu's
};

// The viewer's part of the window menu, top to bottom, after the entries of the system's
// own (minimise, close and the like).
std::span<const MenuEntry> WindowMenuEntries();
// The commands of a submenu in their order.
std::vector<Command> CommandsOf(Menu menu);

}  // namespace bitloom
