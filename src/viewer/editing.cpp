/*
 * Moves an icon's properties to and from the Information dialog and keeps the history of edits.
 * InformationOf reads the values to show, and ApplyInformation later compares them with the wanted
 * ones and edits only what differs. Changes are tried on a copy of the document, which replaces
 * the old one or joins the history only when all of them succeed. EditHistory holds whole
 * documents in states_, with at_ as the index of the current one and saved_ as that of the saved
 * one, if it is still there.
 */
#include <bitloom/viewer_editing.h>

#include <bitloom/utf8.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace bitloom {

namespace {

// Icons hold Latin-1 and the dialog works in UTF-8; HeldTexts goes the other way and, unlike this,
// can fail.
std::vector<std::string> ShownTexts(const std::vector<std::string>& lines) {
    std::vector<std::string> shown;
    shown.reserve(lines.size());
    for (const auto& line : lines) shown.push_back(Latin1ToUtf8(line));
    return shown;
}

// A text as the icon holds it; refused when the icon's characters cannot write it.
Result<std::string> HeldText(const std::string& text) {
    auto held = IconText(text);
    if (!held) return Error{ErrorCode::Refused, Filled(Text(ViewerText::NotIconText), {text})};
    return std::move(*held);
}

Result<std::vector<std::string>> HeldTexts(const std::vector<std::string>& texts) {
    std::vector<std::string> held;
    held.reserve(texts.size());
    for (const auto& text : texts) {
        Result<std::string> one = HeldText(text);
        // The first line that cannot be written refuses the whole list, and its error names that
        // line.
        if (!one) return one.error();
        held.push_back(std::move(one).value());
    }
    return held;
}

// The edits of the Information dialog, each made on `edited` unless an earlier one was
// refused.
Result<void> EditInformation(IconDocument& edited, const IconInformation& shown,
                             const IconInformation& wanted) {
    // A field is checked only when it was changed, so an icon with an unknown type code keeps it
    // while its other fields are edited.
    if (wanted.type != shown.type) {
        // The range test relies on Disk being the lowest type value and AppIcon the highest.
        if (wanted.type < std::uint8_t(IconType::Disk) ||
            wanted.type > std::uint8_t(IconType::AppIcon))
            return Error{ErrorCode::Refused,
                         Filled(Text(ViewerText::UnknownType), {std::to_string(wanted.type)})};
        // The type is set before the rest because the drawer step below asks the edited icon
        // whether it has a drawer under its new type.
        edited.SetType(IconType(wanted.type));
    }
    if (wanted.defaultTool != shown.defaultTool) {
        std::optional<std::string> tool;  // nothing removes it
        if (!wanted.defaultTool.empty()) {
            Result<std::string> held = HeldText(wanted.defaultTool);
            if (!held) return held.error();
            tool = std::move(held).value();
        }
        if (auto set = edited.SetDefaultTool(tool); !set) return set.error();
    }
    if (wanted.stack != shown.stack) edited.SetStackSize(wanted.stack);
    // This works one way only: clearing keepPosition drops the position, while setting it on an
    // icon that had none does nothing.
    if (shown.keepPosition && !wanted.keepPosition) edited.SetPosition(std::nullopt);
    if (wanted.toolTypes != shown.toolTypes) {
        const Result<std::vector<std::string>> held = HeldTexts(wanted.toolTypes);
        if (!held) return held.error();
        if (auto toolTypes = edited.ReplaceUserToolTypes(*held); !toolTypes)
            return toolTypes.error();
    }
    // The drawer's fields are the dialog's only while the type keeps its drawer; a type
    // changed to one with a drawer starts with the window Workbench gives a new drawer.
    if (wanted.drawer && shown.drawer && edited.GetDrawerWindow()) {
        if (*wanted.drawer != *shown.drawer) {
            if (auto window = edited.SetDrawerWindow(*wanted.drawer); !window)
                return window.error();
        }
        if (wanted.view && wanted.view != shown.view) {
            if (auto view = edited.SetView(*wanted.view); !view) return view.error();
        }
    }
    return {};
}

}  // namespace

IconInformation InformationOf(const IconDocument& document) {
    IconInformation info;
    info.type = document.TypeCode();
    // A missing tool and an empty one look alike here, in keeping with EditInformation, where an
    // emptied field removes the tool.
    info.defaultTool = Latin1ToUtf8(document.DefaultTool().value_or(""));
    info.stack = document.StackSize();
    // Both flags start out equal; EditInformation reads only keepPosition.
    info.hasPosition = info.keepPosition = document.Position().has_value();
    info.toolTypes = ShownTexts(document.UserToolTypes());
    info.drawer = document.GetDrawerWindow();
    if (info.drawer) info.view = document.View();
    return info;
}

// The shown values must be those read from this same document, or a difference between them and
// the wanted ones would not mean an edit.
Result<void> ApplyInformation(IconDocument& document, const IconInformation& shown,
                              const IconInformation& wanted) {
    // All on a copy, so that a change the icon refuses leaves none of the others made.
    IconDocument edited = document;
    if (Result<void> edits = EditInformation(edited, shown, wanted); !edits) return edits;
    document = std::move(edited);
    return {};
}

std::string TypeChoiceText(std::uint8_t type) {
    for (const auto& choice : kTypeChoices) {
        if (std::uint8_t(choice.type) == type) return Text(choice.text);
    }
    // A type code missing from the table is named by its number, so such an icon can still be
    // described.
    return Filled(Text(ViewerText::UnknownType), {std::to_string(type)});
}

bool ToolTypeEnabled(const std::string& line) {
    // Round brackets mark a disabled line: "(A=1)" is disabled, "A=1" is enabled. The size test
    // also keeps front and back from being called on an empty line, which counts as enabled.
    return !(line.size() >= 2 && line.front() == '(' && line.back() == ')');
}

std::string ToolTypeWithState(const std::string& line, bool enabled) {
    // A line already in the wanted state is left alone, so brackets do not pile up.
    if (ToolTypeEnabled(line) == enabled) return line;
    return enabled ? line.substr(1, line.size() - 2) : "(" + line + ")";
}

// Returns where the line stands afterwards, so that a selection can follow it. A line at the end
// it is moved towards stays put and its own index comes back.
std::size_t MoveToolType(std::vector<std::string>& lines, std::size_t index, int step) {
    if (index >= lines.size()) return index;
    if (step < 0 && index == 0) return index;
    if (step > 0 && index + 1 >= lines.size()) return index;
    const std::size_t to = step < 0 ? index - 1 : index + 1;
    std::swap(lines[index], lines[to]);
    return to;
}

IconKinds KindsSwitched(IconKinds kinds, IconKind kind, bool on) {
    const auto bit = unsigned(kind);
    const auto png = unsigned(IconKind::Png);
    const auto classic = unsigned(IconKind::Classic);
    if (on) {
        // A PNG icon has no room for other kinds, and they no room for it.
        if (bit == png) return png;
        // The classic picture is added along with any other kind, because those kinds need it.
        return ((kinds & ~png) | bit | classic);
    }
    IconKinds left = kinds & ~bit;
    // The classic picture goes only with the kinds that need it.
    if (bit == classic) left &= ~kDroppableKinds;
    // An icon must keep some kind, so switching off the last one returns the set as it was. PNG
    // alone is therefore left by switching another kind on.
    return left ? left : kinds;
}

EditHistory::EditHistory(IconDocument opened) {
    // The history starts with one state, so there is a current document from the outset.
    states_.push_back(std::move(opened));
}

Result<bool> EditHistory::Change(const std::function<Result<void>(IconDocument&)>& change) {
    IconDocument edited = Document();
    if (const Result<void> made = change(edited); !made) return made.error();
    // An edit that writes the same bytes makes no undo step, and the states ahead remain for Redo.
    if (edited.Write() == Document().Write()) return false;
    // A new edit ends the line of undone ones. With states 0 to 3 and at_ at 1, states 2 and 3 go
    // and the new one becomes state 2.
    states_.erase(states_.begin() + std::ptrdiff_t(at_ + 1), states_.end());
    // The saved state was among those erased, so no state in the history matches it any longer.
    // This compares with at_ before it moves on.
    if (saved_ && *saved_ > at_) saved_.reset();
    states_.push_back(std::move(edited));
    ++at_;
    return true;
}

bool EditHistory::Undo() {
    if (!CanUndo()) return false;
    // Only the index moves; the state left behind stays in place for Redo.
    --at_;
    return true;
}

bool EditHistory::Redo() {
    if (!CanRedo()) return false;
    ++at_;
    return true;
}

}  // namespace bitloom
