/*
 * Turns the viewer's command table into numeric ids, menu entries and keyboard accelerators.
 * CommandId is the centre: menu items and accelerators both carry its result, and CommandOfId
 * reverses it by trying the table's commands, so no second mapping has to be kept in step. Single
 * commands get their ids from a list, while choices get theirs by arithmetic from the start of
 * their run.
 */
#include "window_menu.h"

#include "resource.h"
#include "wide_text.h"

#include <bitloom/viewer_editing.h>
#include <bitloom/viewer_texts.h>
#include <bitloom/viewer_view.h>

#include <array>
#include <cstddef>
#include <string>

namespace bitloom {

namespace {

// Commands of a choice in a menu stand this far apart (resource.h).
constexpr UINT kChoiceStep = 16;

struct CommandIdEntry {
    Command command;
    UINT id;
};

// The commands whose ids are not a run of choices, in the enumeration's order.
constexpr CommandIdEntry kIds[] = {
    {Command::Open, IDC_OPEN},
    {Command::SaveUnselected, IDC_SAVE_UNSELECTED},
    {Command::SaveSelected, IDC_SAVE_SELECTED},
    {Command::Exit, IDOK},
    {Command::Help, IDC_HELP_BUTTON},
    {Command::ZoomIn, IDM_ZOOM_IN},
    {Command::ZoomOut, IDM_ZOOM_OUT},
    {Command::ActualSize, IDM_ACTUAL_SIZE},
    {Command::Fit, IDM_FIT},
    {Command::PaletteFile, IDM_PALETTE_FILE},
    {Command::WorkbenchSelected, IDM_WORKBENCH_SELECTED},
    {Command::Details, IDM_DETAILS},
    {Command::NextIcon, IDM_NEXT_ICON},
    {Command::PreviousIcon, IDM_PREVIOUS_ICON},
    {Command::FirstIcon, IDM_FIRST_ICON},
    {Command::LastIcon, IDM_LAST_ICON},
    {Command::PanLeft, IDM_PAN_LEFT},
    {Command::PanRight, IDM_PAN_RIGHT},
    {Command::PanUp, IDM_PAN_UP},
    {Command::PanDown, IDM_PAN_DOWN},
    {Command::Copy, IDM_COPY},
    {Command::CopyUnselected, IDM_COPY_UNSELECTED},
    {Command::CopySelected, IDM_COPY_SELECTED},
    {Command::Register, IDM_REGISTER},
    {Command::About, IDM_ABOUT},
    {Command::Information, IDM_INFORMATION},
    {Command::ReplaceUnselected, IDM_REPLACE_UNSELECTED},
    {Command::ReplaceSelected, IDM_REPLACE_SELECTED},
    {Command::Dither, IDM_DITHER},
    {Command::Undo, IDM_UNDO},
    {Command::Redo, IDM_REDO},
    {Command::SaveIcon, IDM_SAVE_ICON},
    {Command::SaveIconAs, IDM_SAVE_ICON_AS},
};

// The runs of choices: their first command, how many, and the id of the first.
struct ChoiceRun {
    Command first;
    std::size_t count;
    UINT firstId;
};
// Each count comes from the table of choices itself, so a run grows with it. This needs a run's
// commands to be consecutive in the enumeration, since CommandId works from the distance to the
// first one.
constexpr ChoiceRun kRuns[] = {
    {Command::WhiteBackground, std::size(kBackgroundChoices), IDM_BACKGROUND_FIRST},
    {Command::AutoPalette, std::size(kPaletteChoices), IDM_PALETTE_FIRST},
    {Command::BestLayer, std::size(kLayerChoices), IDM_LAYER_FIRST},
    {Command::ClassicKind, std::size(kKindChoices), IDM_KIND_FIRST},
};

void AppendItem(HMENU menu, Command command) {
    const CommandInfo& info = InfoOf(command);
    std::wstring shown = Wide(Text(*info.text));
    // The key after a tab, as Windows' menus show it.
    if (const std::string key = ShortcutText(info.shortcut); !key.empty())
        shown += L"\t" + Wide(key);
    AppendMenuW(menu, MF_STRING, CommandId(command), shown.c_str());
}

// The submenu is attached before it is filled, which works because the parent refers to it by
// handle. From then on it belongs to the parent: destroying that menu destroys it too, so the
// returned handle is for use, not for cleanup.
HMENU AppendSubmenu(HMENU menu, const MenuEntry& entry) {
    HMENU submenu = CreatePopupMenu();
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu),
                Wide(Text(entry.title)).c_str());
    for (const Command command : CommandsOf(entry.submenu)) AppendItem(submenu, command);
    return submenu;
}

// The virtual keys of a key: the first is the one menus name.
std::vector<WORD> VirtualKeys(Key key) {
    switch (key) {
        case Key::None:
            return {};
        case Key::C:
            // The virtual key code of a letter or digit is its ASCII code, in upper case for
            // letters.
            return {'C'};
        case Key::F:
            return {'F'};
        case Key::I:
            return {'I'};
        case Key::O:
            return {'O'};
        case Key::Q:
            return {'Q'};
        case Key::S:
            return {'S'};
        case Key::Y:
            return {'Y'};
        case Key::Z:
            return {'Z'};
        case Key::Zero:
            return {'0', VK_NUMPAD0};
        case Key::Plus:
            return {VK_OEM_PLUS, VK_ADD};
        case Key::Minus:
            return {VK_OEM_MINUS, VK_SUBTRACT};
        case Key::F1:
            return {VK_F1};
        case Key::PageDown:
            // VK_NEXT is Page Down and VK_PRIOR is Page Up.
            return {VK_NEXT};
        case Key::PageUp:
            return {VK_PRIOR};
        case Key::Home:
            return {VK_HOME};
        case Key::End:
            return {VK_END};
        case Key::Left:
            return {VK_LEFT};
        case Key::Right:
            return {VK_RIGHT};
        case Key::Up:
            return {VK_UP};
        case Key::Down:
            return {VK_DOWN};
    }
    return {};
}

}  // namespace

// Looks through the single commands first, then the runs. The third choice of a run is at distance
// 2 and gets firstId + 2 * 16 = firstId + 32. Windows uses the low four bits of a WM_SYSCOMMAND id
// itself, so steps of 16 keep choices distinct once those bits are masked off. A command found in
// neither table gets 0.
UINT CommandId(Command command) {
    for (const CommandIdEntry& entry : kIds) {
        if (entry.command == command) return entry.id;
    }
    for (const ChoiceRun& run : kRuns) {
        // Unsigned, so a command before the run wraps round to a huge number; the comparison on
        // the next line rules it out.
        const auto at = std::size_t(command) - std::size_t(run.first);
        if (std::size_t(command) >= std::size_t(run.first) && at < run.count)
            return run.firstId + UINT(at) * kChoiceStep;
    }
    return 0;
}

// Compares the whole id and masks nothing. The first match in table order wins, so two commands
// must not share an id.
std::optional<Command> CommandOfId(UINT id) {
    for (const CommandInfo& info : Commands()) {
        if (CommandId(info.command) == id) return info.command;
    }
    return std::nullopt;
}

// The system's commands first, the registration and the About box last.
ViewerSubmenus AppendViewerCommands(HMENU menu) {
    ViewerSubmenus submenus;
    for (const MenuEntry& entry : WindowMenuEntries()) {
        switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
                break;
            case MenuEntry::Kind::Command:
                AppendItem(menu, entry.command);
                break;
            case MenuEntry::Kind::Submenu: {
                HMENU submenu = AppendSubmenu(menu, entry);
                // Only these three handles are passed back; another submenu is still appended, but
                // the caller gets no handle to it. A handle stays null when the entries hold no
                // such submenu.
                if (entry.submenu == Menu::Background) submenus.background = submenu;
                if (entry.submenu == Menu::Palette) submenus.palette = submenu;
                if (entry.submenu == Menu::Layer) submenus.layer = submenu;
                break;
            }
        }
    }
    return submenus;
}

std::vector<ACCEL> CommandAccelerators() {
    std::vector<ACCEL> keys;
    for (const CommandInfo& info : Commands()) {
        // Without FVIRTKEY Windows would read the key as a character code and ignore the Ctrl and
        // Shift flags.
        const BYTE modifiers = BYTE(FVIRTKEY | (info.shortcut.control ? FCONTROL : 0) |
                                    (info.shortcut.shift ? FSHIFT : 0));
        const auto id = WORD(CommandId(info.command));
        // One entry for each virtual key, all with the same id; a command without a key adds none.
        // A Ctrl+Plus shortcut ends up with three: the main plus key, the keypad's, and the
        // shifted main key added below.
        for (const WORD key : VirtualKeys(info.shortcut.key)) keys.push_back({modifiers, key, id});
        // Ctrl++ is Ctrl+Shift+= on keyboards whose plus shares the key with "=".
        if (info.shortcut.key == Key::Plus && !info.shortcut.shift)
            keys.push_back({BYTE(modifiers | FSHIFT), VK_OEM_PLUS, id});
        // Redo is Ctrl+Shift+Z too, as in most Windows programs.
        if (info.command == Command::Redo)
            keys.push_back({BYTE(FVIRTKEY | FCONTROL | FSHIFT), 'Z', id});
    }
    return keys;
}

}  // namespace bitloom
