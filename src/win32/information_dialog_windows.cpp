/*
 * Runs the modal dialog in which a user edits an icon's information. AskForInformation puts an
 * InformationState on its stack and passes its address to the dialog, which keeps it in DWLP_USER.
 * Init fills the controls from the shown information; from then on the controls themselves hold
 * the edits, and the tooltypes live only in the list view. Command carries out the buttons,
 * LabelEdited settles each edit made in the list, and ShowButtons follows the selection. On OK,
 * Read turns the controls back into an IconInformation, and the dialog closes only if every number
 * fits.
 */
#include "information_dialog.h"

#include "resource.h"
#include "wide_text.h"

#include <bitloom/viewer_texts.h>

#include <commctrl.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bitloom {

namespace {

std::wstring Shown(ViewerText text) {
    return Wide(Text(text));
}

// What the dialog works on: the Information it showed and, after OK, the one it made.
struct InformationState {
    IconInformation shown;
    IconInformation wanted;
    // The line being edited was just added: cancelled or left empty, it goes again.
    bool editingNew = false;
};

HWND List(HWND dialog) {
    return GetDlgItem(dialog, IDC_INFO_TOOLTYPES);
}

std::wstring ControlText(HWND control) {
    // One more than the length, because GetWindowTextW also writes a terminating null. The
    // reported length may be larger than the text, so the string is then cut to what was really
    // copied.
    std::wstring text(std::size_t(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(control, text.data(), int(text.size()))));
    return text;
}

std::wstring ItemText(HWND list, int item) {
    // A tooltype is at most what a string record holds; grow until the text fits.
    std::wstring text(256, L'\0');
    for (;;) {
        LVITEMW entry{};
        entry.pszText = text.data();
        entry.cchTextMax = int(text.size());
        const auto length = std::size_t(
            SendMessageW(list, LVM_GETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&entry)));
        // A full buffer may mean a text cut short, and the two cannot be told apart. With 256
        // places, 255 characters plus the null fill it, so the text is fetched again with 512.
        if (length + 1 < text.size()) {
            text.resize(length);
            return text;
        }
        text.resize(text.size() * 2);
    }
}

void SetItemText(HWND list, int item, const std::wstring& text) {
    LVITEMW entry{};
    entry.iSubItem = 0;
    entry.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(item), reinterpret_cast<LPARAM>(&entry));
}

void InsertItem(HWND list, int item, const std::wstring& text) {
    LVITEMW entry{};
    entry.mask = LVIF_TEXT;
    entry.iItem = item;
    entry.pszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&entry));
}

// Searching from -1 starts before the first line. The result is -1 when nothing is selected, and
// callers test for that.
int Selected(HWND list) {
    return int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED));
}

// The change of state makes the list view send LVN_ITEMCHANGED, so the buttons are refreshed as
// well.
void Select(HWND list, int item) {
    ListView_SetItemState(list, item, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, item, FALSE);
}

std::vector<std::string> Lines(HWND list) {
    std::vector<std::string> lines;
    const int count = ListView_GetItemCount(list);
    for (int item = 0; item < count; ++item) lines.push_back(Utf8(ItemText(list, item)));
    return lines;
}

// Brings the buttons in line with the selection. With three lines and the first selected, Up is
// off and Down is on; with the last selected it is the other way round. Without a selection all
// five are off and the switch button reads as the disable command.
void ShowButtons(HWND dialog) {
    HWND list = List(dialog);
    const int item = Selected(list);
    const int count = ListView_GetItemCount(list);
    const bool any = item >= 0;
    EnableWindow(GetDlgItem(dialog, IDC_INFO_EDIT), any);
    EnableWindow(GetDlgItem(dialog, IDC_INFO_REMOVE), any);
    EnableWindow(GetDlgItem(dialog, IDC_INFO_SWITCH), any);
    EnableWindow(GetDlgItem(dialog, IDC_INFO_UP), any && item > 0);
    EnableWindow(GetDlgItem(dialog, IDC_INFO_DOWN), any && item + 1 < count);
    const bool enabled = !any || ToolTypeEnabled(Utf8(ItemText(list, item)));
    SetDlgItemTextW(
        dialog, IDC_INFO_SWITCH,
        Shown(enabled ? ViewerText::DisableToolTypeCommand : ViewerText::EnableToolTypeCommand)
            .c_str());
}

// The value travels as item data, so it can be found again wherever the combo box places the line.
void AddComboItem(HWND combo, const std::wstring& text, int data) {
    const auto index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(combo, CB_SETITEMDATA, WPARAM(index), LPARAM(data));
}

// Leaves the selection as it is when no line carries the value.
void SelectComboData(HWND combo, int data) {
    const auto count = int(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        if (int(SendMessageW(combo, CB_GETITEMDATA, WPARAM(i), 0)) == data) {
            SendMessageW(combo, CB_SETCURSEL, WPARAM(i), 0);
        }
    }
}

// CB_GETCURSEL gives a negative index without a selection; -1 passes that on, and no value of a
// type byte can be mistaken for it.
int ComboData(HWND combo) {
    const auto index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return index < 0 ? -1 : int(SendMessageW(combo, CB_GETITEMDATA, WPARAM(index), 0));
}

template <typename Number>
std::optional<Number> NumberIn(HWND dialog, int id) {
    // Reads into a long long first, which holds the full range of each field type used here, and
    // then checks the limits of Number. For a 16-bit unsigned field "70000" parses but is refused,
    // instead of wrapping to 4464.
    const std::string text = Utf8(ControlText(GetDlgItem(dialog, id)));
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "12a", " 12" and "+5" are refused along with an empty
    // field, since from_chars skips no spaces and takes no plus sign.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < (long long)std::numeric_limits<Number>::min() ||
        value > (long long)std::numeric_limits<Number>::max()) {
        return std::nullopt;
    }
    return Number(value);
}

void Init(HWND dialog, const IconInformation& info) {
    SetWindowTextW(dialog, Shown(ViewerText::InformationTitle).c_str());
    const struct {
        int id;
        ViewerText text;
    } texts[] = {{IDC_INFO_TYPE_LABEL, ViewerText::TypeLabel},
                 {IDC_INFO_TOOL_LABEL, ViewerText::DefaultToolLabel},
                 {IDC_INFO_STACK_LABEL, ViewerText::StackLabel},
                 {IDC_INFO_KEEP_POSITION, ViewerText::KeepPositionLabel},
                 {IDC_INFO_TOOLTYPES_LABEL, ViewerText::ToolTypesLabel},
                 {IDC_INFO_NEW, ViewerText::NewToolTypeCommand},
                 {IDC_INFO_EDIT, ViewerText::EditToolTypeCommand},
                 {IDC_INFO_REMOVE, ViewerText::RemoveToolTypeCommand},
                 {IDC_INFO_UP, ViewerText::MoveUpCommand},
                 {IDC_INFO_DOWN, ViewerText::MoveDownCommand},
                 {IDC_INFO_DRAWER, ViewerText::DrawerWindowLabel},
                 {IDC_INFO_LEFT_LABEL, ViewerText::DrawerLeftLabel},
                 {IDC_INFO_TOP_LABEL, ViewerText::DrawerTopLabel},
                 {IDC_INFO_WIDTH_LABEL, ViewerText::DrawerWidthLabel},
                 {IDC_INFO_HEIGHT_LABEL, ViewerText::DrawerHeightLabel},
                 {IDC_INFO_VIEW_LABEL, ViewerText::ViewLabel},
                 {IDOK, ViewerText::OkButton},
                 {IDCANCEL, ViewerText::CancelButton}};
    for (const auto& text : texts) SetDlgItemTextW(dialog, text.id, Shown(text.text).c_str());

    HWND type = GetDlgItem(dialog, IDC_INFO_TYPE);
    for (const TypeChoice& choice : kTypeChoices)
        AddComboItem(type, Shown(choice.text), int(choice.type));
    // A type number outside Disk to AppIcon gets a line of its own with the raw number as data.
    // Pressing OK without touching the type then gives the same number back.
    if (info.type < std::uint8_t(IconType::Disk) || info.type > std::uint8_t(IconType::AppIcon)) {
        AddComboItem(type, Wide(TypeChoiceText(info.type)), info.type);
    }
    SelectComboData(type, info.type);
    SetDlgItemTextW(dialog, IDC_INFO_TOOL, Wide(info.defaultTool).c_str());
    SetDlgItemTextW(dialog, IDC_INFO_STACK, std::to_wstring(info.stack).c_str());
    CheckDlgButton(dialog, IDC_INFO_KEEP_POSITION, info.keepPosition ? BST_CHECKED : BST_UNCHECKED);
    // A position can be given up here, not made up.
    EnableWindow(GetDlgItem(dialog, IDC_INFO_KEEP_POSITION), info.hasPosition);

    HWND list = List(dialog);
    ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT);
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    // Leaves room for the vertical scroll bar, so that its appearance in a long list does not
    // bring a horizontal one too.
    column.cx = client.right - GetSystemMetrics(SM_CXVSCROLL);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    for (std::size_t i = 0; i < info.toolTypes.size(); ++i) {
        InsertItem(list, int(i), Wide(info.toolTypes[i]));
    }
    if (!info.toolTypes.empty()) Select(list, 0);

    const int drawerControls[] = {IDC_INFO_DRAWER,     IDC_INFO_LEFT_LABEL,   IDC_INFO_LEFT,
                                  IDC_INFO_TOP_LABEL,  IDC_INFO_TOP,          IDC_INFO_WIDTH_LABEL,
                                  IDC_INFO_WIDTH,      IDC_INFO_HEIGHT_LABEL, IDC_INFO_HEIGHT,
                                  IDC_INFO_VIEW_LABEL, IDC_INFO_VIEW};
    // Read tests the same condition, so the numbers of a hidden drawer part are never parsed and
    // cannot hold up OK.
    if (info.drawer) {
        SetDlgItemTextW(dialog, IDC_INFO_LEFT, std::to_wstring(info.drawer->left).c_str());
        SetDlgItemTextW(dialog, IDC_INFO_TOP, std::to_wstring(info.drawer->top).c_str());
        SetDlgItemTextW(dialog, IDC_INFO_WIDTH, std::to_wstring(info.drawer->width).c_str());
        SetDlgItemTextW(dialog, IDC_INFO_HEIGHT, std::to_wstring(info.drawer->height).c_str());
        HWND view = GetDlgItem(dialog, IDC_INFO_VIEW);
        for (const ViewChoice& choice : kViewChoices)
            AddComboItem(view, Shown(choice.text), int(choice.view));
        SelectComboData(view, int(info.view.value_or(DrawerView::Default)));
        // An icon that keeps no view gets none.
        EnableWindow(view, info.view.has_value());
    } else {
        for (int id : drawerControls) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
    }
    ShowButtons(dialog);
}

// The flag set here lasts until LabelEdited ends this edit and decides there whether a cancelled
// line is removed.
void StartEditing(HWND dialog, int item, bool added) {
    auto* state = reinterpret_cast<InformationState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    state->editingNew = added;
    HWND list = List(dialog);
    // LVM_EDITLABELW needs the list view to have the focus, which a button just clicked has taken.
    SetFocus(list);
    SendMessageW(list, LVM_EDITLABELW, WPARAM(item), 0);
}

void Command(HWND dialog, int id) {
    HWND list = List(dialog);
    const int item = Selected(list);
    // Notifications from the edit fields and combo boxes arrive here too, because the caller
    // passes on just the control's id. They match no case and do no more than refresh the buttons.
    switch (id) {
        case IDC_INFO_NEW: {
            // After the line selected, edited at once; left empty, it goes.
            const int at = item + 1;
            InsertItem(list, at, L"");
            Select(list, at);
            StartEditing(dialog, at, true);
            break;
        }
        case IDC_INFO_EDIT:
            if (item >= 0) StartEditing(dialog, item, false);
            break;
        case IDC_INFO_REMOVE:
            if (item >= 0) {
                ListView_DeleteItem(list, item);
                Select(list, std::min(item, ListView_GetItemCount(list) - 1));
            }
            break;
        case IDC_INFO_UP:
        case IDC_INFO_DOWN: {
            if (item < 0) break;
            std::vector<std::string> lines = Lines(list);
            // The move is made on a copy of the lines. Only rows item and to are written back, so
            // this depends on the move changing no other line. The same index coming back means
            // there was nothing to move.
            const auto to = int(MoveToolType(lines, std::size_t(item), id == IDC_INFO_UP ? -1 : 1));
            if (to == item) break;
            SetItemText(list, item, Wide(lines[std::size_t(item)]));
            SetItemText(list, to, Wide(lines[std::size_t(to)]));
            Select(list, to);
            break;
        }
        case IDC_INFO_SWITCH:
            if (item >= 0) {
                const std::string line = Utf8(ItemText(list, item));
                // Writes the line back in the opposite state; the refresh below then changes the
                // button's label to match.
                SetItemText(list, item, Wide(ToolTypeWithState(line, !ToolTypeEnabled(line))));
            }
            break;
    }
    ShowButtons(dialog);
}

// The form as Information; nothing, with the field in question focused, while a number
// does not fit its field.
std::optional<IconInformation> Read(HWND dialog, const IconInformation& shown) {
    // Starts from a copy of what was shown, so whatever has no control in the dialog, such as
    // hasPosition, keeps its value.
    IconInformation wanted = shown;
    const int type = ComboData(GetDlgItem(dialog, IDC_INFO_TYPE));
    if (type >= 0) wanted.type = std::uint8_t(type);
    wanted.defaultTool = Utf8(ControlText(GetDlgItem(dialog, IDC_INFO_TOOL)));
    wanted.keepPosition = IsDlgButtonChecked(dialog, IDC_INFO_KEEP_POSITION) == BST_CHECKED;
    wanted.toolTypes = Lines(List(dialog));
    const auto refuse = [dialog](int id) {
        MessageBeep(MB_ICONWARNING);
        // WM_NEXTDLGCTL moves the focus by the dialog manager's own rules, which plain SetFocus
        // bypasses, so the default button stays right.
        SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id)), TRUE);
        return std::nullopt;
    };
    const auto stack = NumberIn<std::uint32_t>(dialog, IDC_INFO_STACK);
    if (!stack) return refuse(IDC_INFO_STACK);
    wanted.stack = *stack;
    if (shown.drawer) {
        // Left and top are signed, width and height are not: -20 is accepted as a left edge and
        // refused as a width. The fields are read one after the other, so the first that does not
        // fit gets the focus.
        const auto left = NumberIn<std::int16_t>(dialog, IDC_INFO_LEFT);
        if (!left) return refuse(IDC_INFO_LEFT);
        const auto top = NumberIn<std::int16_t>(dialog, IDC_INFO_TOP);
        if (!top) return refuse(IDC_INFO_TOP);
        const auto width = NumberIn<std::uint16_t>(dialog, IDC_INFO_WIDTH);
        if (!width) return refuse(IDC_INFO_WIDTH);
        const auto height = NumberIn<std::uint16_t>(dialog, IDC_INFO_HEIGHT);
        if (!height) return refuse(IDC_INFO_HEIGHT);
        wanted.drawer = DrawerWindow{*left, *top, *width, *height};
        // An icon without a view keeps none, even though the disabled combo box shows the default.
        if (shown.view) wanted.view = DrawerView(ComboData(GetDlgItem(dialog, IDC_INFO_VIEW)));
    }
    return wanted;
}

// A label edit ended: the text taken, or an empty new line removed.
INT_PTR LabelEdited(HWND dialog, const NMLVDISPINFOW& edit) {
    auto* state = reinterpret_cast<InformationState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    HWND list = List(dialog);
    // A null text is how the list view reports a cancelled edit.
    const bool taken = edit.item.pszText != nullptr;
    const bool empty =
        taken ? edit.item.pszText[0] == L'\0' : ItemText(list, edit.item.iItem).empty();
    // Three outcomes: a line emptied by the user goes, whether new or old; a new line that was
    // cancelled goes, as its row is still empty; an old line that was cancelled stays, even if it
    // was empty before.
    if (empty && (taken || state->editingNew)) {
        // After the list view is done with the edit.
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_INFO_REMOVE, 0), 0);
        // The posted command removes whatever is selected when it arrives, so the edited line has
        // to be the selected one.
        Select(list, edit.item.iItem);
    }
    state->editingNew = false;
    // A dialog procedure answers a notification through DWLP_MSGRESULT, and its own return value
    // just says the message was handled. A nonzero answer makes the list view keep the new text;
    // zero leaves the old one.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, taken && !empty);
    PostMessageW(dialog, WM_APP, 0, 0);  // the buttons, once the text is in
    return TRUE;
}

INT_PTR CALLBACK InformationProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<InformationState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
        case WM_INITDIALOG:
            // Before this the pointer read above is null. Both LabelEdited and the OK branch
            // depend on it being stored.
            SetWindowLongPtrW(dialog, DWLP_USER, lParam);
            Init(dialog, reinterpret_cast<InformationState*>(lParam)->shown);
            return TRUE;
        case WM_APP:
            ShowButtons(dialog);
            return TRUE;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom != IDC_INFO_TOOLTYPES) break;
            if (header->code == LVN_ENDLABELEDITW) {
                return LabelEdited(dialog, *reinterpret_cast<const NMLVDISPINFOW*>(lParam));
            }
            // Covers selection by mouse and by keyboard alike, which produces no WM_COMMAND.
            if (header->code == LVN_ITEMCHANGED) ShowButtons(dialog);
            // F2 edits the line selected, as in Explorer.
            if (header->code == LVN_KEYDOWN &&
                reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_F2) {
                Command(dialog, IDC_INFO_EDIT);
            }
            break;
        }
        case WM_COMMAND: {
            const int id = LOWORD(wParam);
            HWND editing = ListView_GetEditControl(List(dialog));
            if (id == IDOK) {
                // Return in a line being edited ends the edit, not the dialog.
                if (editing != nullptr) {
                    // Losing the focus makes the edit control hand in its text, which then reaches
                    // LabelEdited.
                    SetFocus(List(dialog));
                    return TRUE;
                }
                // When a number does not fit, Read has already moved the focus to it, and the
                // dialog stays open with everything typed.
                if (const auto wanted = Read(dialog, state->shown)) {
                    state->wanted = *wanted;
                    EndDialog(dialog, IDOK);
                }
                return TRUE;
            }
            if (id == IDCANCEL) {
                if (editing != nullptr) {
                    // Escape in a line ends just that edit. LabelEdited receives it as a null text
                    // and removes the line if it was new.
                    ListView_CancelEditLabel(List(dialog));
                    return TRUE;
                }
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            Command(dialog, id);
            return TRUE;
        }
    }
    return FALSE;
}

}  // namespace

std::optional<IconInformation> AskForInformation(HINSTANCE instance, HWND owner,
                                                 const IconInformation& information) {
    // The dialog is modal, so this local state outlives every message that uses its address. Both
    // copies start out equal, and the second is read only after OK.
    InformationState state{information, information};
    const INT_PTR result = DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_INFORMATION), owner,
                                           InformationProc, reinterpret_cast<LPARAM>(&state));
    // A dialog that could not be created returns something other than IDOK and so counts as
    // cancelled.
    if (result != IDOK) return std::nullopt;
    return state.wanted;
}

}  // namespace bitloom
