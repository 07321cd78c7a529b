#include "window_menu.h"

#include "resource.h"
#include "wide_text.h"

#include <bitloom/viewer_editing.h>
#include <bitloom/viewer_texts.h>
#include <bitloom/viewer_view.h>

#include <string>

namespace bitloom {

namespace {

// The keys of the accelerator table, shown after an entry's text as Windows' menus do.
struct EntryKey {
    UINT id;
    const wchar_t* key;
};
constexpr EntryKey kEntryKeys[] = {
    {IDM_ZOOM_IN, L"Ctrl++"},        {IDM_ZOOM_OUT, L"Ctrl+-"},
    {IDM_ACTUAL_SIZE, L"Ctrl+0"},    {IDM_FIT, L"F"},
    {IDM_DETAILS, L"I"},             {IDM_NEXT_ICON, L"Page Down"},
    {IDM_PREVIOUS_ICON, L"Page Up"}, {IDM_FIRST_ICON, L"Home"},
    {IDM_LAST_ICON, L"End"},         {IDM_INFORMATION, L"Ctrl+I"},
    {IDM_UNDO, L"Ctrl+Z"},           {IDM_REDO, L"Ctrl+Y"},
    {IDM_SAVE_ICON, L"Ctrl+Shift+I"},
};

void AppendItem(HMENU menu, UINT id, ViewerText text) {
    std::wstring shown = Wide(Text(text));
    for (const EntryKey& entry : kEntryKeys) {
        if (entry.id == id) shown += std::wstring(L"\t") + entry.key;
    }
    AppendMenuW(menu, MF_STRING, id, shown.c_str());
}

HMENU AppendSubmenu(HMENU menu, ViewerText text) {
    HMENU submenu = CreatePopupMenu();
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), Wide(Text(text)).c_str());
    return submenu;
}

template <typename Choices>
HMENU AppendChoices(HMENU menu, ViewerText title, const Choices& choices, UINT first) {
    HMENU submenu = AppendSubmenu(menu, title);
    UINT id = first;
    for (const auto& choice : choices) {
        AppendItem(submenu, id, choice.text);
        id += kChoiceStep;
    }
    return submenu;
}

}  // namespace

// The system's commands first, the registration and the About box last.
ViewerSubmenus AppendViewerCommands(HMENU menu) {
    ViewerSubmenus submenus;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendItem(menu, IDM_ZOOM_IN, ViewerText::ZoomInCommand);
    AppendItem(menu, IDM_ZOOM_OUT, ViewerText::ZoomOutCommand);
    AppendItem(menu, IDM_ACTUAL_SIZE, ViewerText::ActualSizeCommand);
    AppendItem(menu, IDM_FIT, ViewerText::FitCommand);
    submenus.background = AppendChoices(menu, ViewerText::BackgroundMenu, kBackgroundChoices,
                                        IDM_BACKGROUND_FIRST);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    submenus.palette =
        AppendChoices(menu, ViewerText::PaletteMenu, kPaletteChoices, IDM_PALETTE_FIRST);
    AppendItem(submenus.palette, IDM_PALETTE_FILE, ViewerText::PaletteFileCommand);
    submenus.layer = AppendChoices(menu, ViewerText::LayerMenu, kLayerChoices, IDM_LAYER_FIRST);
    AppendItem(menu, IDM_WORKBENCH_SELECTED, ViewerText::WorkbenchSelectedCommand);
    AppendItem(menu, IDM_DETAILS, ViewerText::DetailsCommand);
    submenus.edit = AppendSubmenu(menu, ViewerText::EditIconMenu);
    AppendItem(submenus.edit, IDM_INFORMATION, ViewerText::InformationCommand);
    AppendMenuW(submenus.edit, MF_SEPARATOR, 0, nullptr);
    AppendItem(submenus.edit, IDM_REPLACE_UNSELECTED, ViewerText::ReplaceUnselectedCommand);
    AppendItem(submenus.edit, IDM_REPLACE_SELECTED, ViewerText::ReplaceSelectedCommand);
    submenus.kinds =
        AppendChoices(submenus.edit, ViewerText::PictureKindsMenu, kKindChoices, IDM_KIND_FIRST);
    AppendItem(submenus.edit, IDM_DITHER, ViewerText::DitherCommand);
    AppendMenuW(submenus.edit, MF_SEPARATOR, 0, nullptr);
    AppendItem(submenus.edit, IDM_UNDO, ViewerText::UndoCommand);
    AppendItem(submenus.edit, IDM_REDO, ViewerText::RedoCommand);
    AppendMenuW(submenus.edit, MF_SEPARATOR, 0, nullptr);
    AppendItem(submenus.edit, IDM_SAVE_ICON, ViewerText::SaveIconCommand);
    AppendItem(submenus.edit, IDM_SAVE_ICON_AS, ViewerText::SaveIconAsCommand);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    HMENU go = AppendSubmenu(menu, ViewerText::GoMenu);
    AppendItem(go, IDM_NEXT_ICON, ViewerText::NextIconCommand);
    AppendItem(go, IDM_PREVIOUS_ICON, ViewerText::PreviousIconCommand);
    AppendItem(go, IDM_FIRST_ICON, ViewerText::FirstIconCommand);
    AppendItem(go, IDM_LAST_ICON, ViewerText::LastIconCommand);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendItem(menu, IDM_COPY_UNSELECTED, ViewerText::CopyUnselectedCommand);
    AppendItem(menu, IDM_COPY_SELECTED, ViewerText::CopySelectedCommand);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendItem(menu, IDM_REGISTER, ViewerText::RegisterCommand);
    AppendItem(menu, IDM_ABOUT, ViewerText::AboutCommand);
    return submenus;
}

}  // namespace bitloom
