// Fuzz entry point: the icon document. Any input that reads as a document writes back byte
// for byte, says of its type, position, stack and default tool what the --info report reads,
// and each edit followed by its reverse gives those bytes again; an input that is refused is
// refused with a message. Besides the sanitizers' checks it stops on any of these.
#include <bitloom/icon_document.h>
#include <bitloom/icon_info.h>
#include <bitloom/limits.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace {

using bitloom::DrawerShow;
using bitloom::DrawerView;
using bitloom::IconDocument;
using bitloom::IconPosition;
using bitloom::IconType;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_icon_document: %s\n", what);
    std::abort();
}

// The name of a tooltype, enabled or disabled.
std::string KeyOf(const std::string& text) {
    std::string_view inner = text;
    if (inner.size() >= 2 && inner.front() == '(' && inner.back() == ')')
        inner = inner.substr(1, inner.size() - 2);
    return std::string(inner.substr(0, inner.find('=')));
}

bool SameKey(const std::string& a, const std::string& b) {
    // As the document matches them: ASCII letters without regard to case is enough here,
    // since the keys compared are the fuzzer's own or taken from the icon itself.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        const auto fold = [](unsigned char c) {
            return (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7) ? c - 0x20 : c;
        };
        if (fold(x) != fold(y)) return false;
    }
    return true;
}

std::size_t KeyCount(const IconDocument& document, const std::string& key) {
    std::size_t count = 0;
    for (const auto& text : document.UserToolTypes()) count += SameKey(KeyOf(text), key) ? 1 : 0;
    return count;
}

// Whether the document took an edit (those every icon takes give a plain bool).
bool Took(const bitloom::Result<bool>& edit) {
    return edit.ok();
}

// Applies an edit and its reverse, each saying whether the document took all it was given;
// the document must write what it wrote before.
void ExpectUndone(IconDocument& document, const std::vector<std::uint8_t>& original,
                  const char* what, const std::function<bool()>& edit,
                  const std::function<bool()>& reverse) {
    // Every edit here is one the document can take.
    if (!edit() || !reverse()) Fail(what);
    if (document.Write() != original) Fail(what);
}

bool IsKnownType(std::uint8_t code) {
    return code >= std::uint8_t(IconType::Disk) && code <= std::uint8_t(IconType::AppIcon);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    bitloom::Result<IconDocument> read = IconDocument::Read(bytes);
    if (!read) {
        if (read.error().message.empty()) Fail("a refusal without a message");
        return 0;
    }
    IconDocument& document = read.value();
    const std::vector<std::uint8_t> original = document.Write();
    if (!std::equal(original.begin(), original.end(), bytes.begin(), bytes.end()))
        Fail("written back differently");
    const bool classic = document.GetKind() == IconDocument::Kind::DiskObject;

    // What the document says is what the report reads.
    const bitloom::IconInfo info = bitloom::InspectIcon(bytes);
    const auto position =
        document.Position().value_or(IconPosition{bitloom::kNoPosition, bitloom::kNoPosition});
    if (info.type != document.TypeCode() || info.stackSize != document.StackSize())
        Fail("type or stack read otherwise");
    if (info.currentX != position.x || info.currentY != position.y) Fail("position read otherwise");
    const auto tool = document.DefaultTool();
    if (tool.has_value() != info.defaultTool.has_value() ||
        (tool && tool->size() < bitloom::kMaxKeptStringBytes && *tool != *info.defaultTool))
        Fail("default tool read otherwise");

    const auto placed = document.Position();
    ExpectUndone(
        document, original, "position",
        [&] {
            return Took(document.SetPosition(IconPosition{7, -8}));
        },
        [&] { return Took(document.SetPosition(placed)); });

    ExpectUndone(
        document, original, "default tool", [&] { return Took(document.SetDefaultTool("C:Fuzz")); },
        [&] { return Took(document.SetDefaultTool(tool)); });
    // Removing takes every default tool tag of a PNG icon, and only one comes back.
    const auto& tags = document.Tags();
    if (std::count_if(tags.begin(), tags.end(),
                      [](const auto& t) { return t.tag == 0x8000100A; }) <= 1) {
        ExpectUndone(
            document, original, "no default tool",
            [&] { return Took(document.SetDefaultTool(std::nullopt)); },
            [&] { return Took(document.SetDefaultTool(tool)); });
    }

    if (KeyCount(document, "FUZZKEY") == 0) {
        ExpectUndone(
            document, original, "new tooltype",
            [&] {
                return Took(document.SetToolType("FuzzKey", "1")) &&
                       Took(document.DisableToolType("FUZZKEY")) &&
                       Took(document.EnableToolType("fuzzkey"));
            },
            [&] { return Took(document.RemoveToolType("FUZZKEY")); });
    }
    // The icon's own first tooltype, when it is the only one of its name.
    const auto user = document.UserToolTypes();
    if (!user.empty()) {
        const std::string key = KeyOf(user.front());
        const std::string& first = user.front();
        const bool disabled = first.size() >= 2 && first.front() == '(' && first.back() == ')';
        // Enabled, the text must be one a tooltype may hold: no line break, no zero, nothing
        // that reads as a line of a NewIcon picture.
        const std::string enabled =
            disabled ? user.front().substr(1, user.front().size() - 2) : user.front();
        const bool enabledValid = enabled.find_first_of("\r\n") == std::string::npos &&
                                  !bitloom::IsNewIconPictureLine(enabled) &&
                                  enabled != bitloom::kNewIconMarker;
        if (!key.empty() && key.front() != '(' && KeyCount(document, key) == 1 && enabledValid) {
            ExpectUndone(
                document, original, "disabled and enabled",
                [&] {
                    return Took(disabled ? document.EnableToolType(key)
                                         : document.DisableToolType(key));
                },
                [&] {
                    return Took(disabled ? document.DisableToolType(key)
                                         : document.EnableToolType(key));
                });
        }
    }
    // The same tooltypes given again keep their bytes.
    ExpectUndone(
        document, original, "same tooltypes",
        [&] { return Took(document.ReplaceUserToolTypes(document.UserToolTypes())); },
        [] { return true; });

    // A PNG icon without these tags has no value to come back to but the one a reader
    // assumes, so the rest is undone on classic icons only.
    if (!classic) return 0;
    const auto stack = document.StackSize();
    ExpectUndone(
        document, original, "stack", [&] { return Took(document.SetStackSize(stack + 1)); },
        [&] { return Took(document.SetStackSize(stack)); });
    const std::uint8_t type = document.TypeCode();
    if (IsKnownType(type) &&
        document.GetDrawerWindow().has_value() == bitloom::IconTypeHasDrawer(IconType(type))) {
        const IconType other =
            bitloom::IconTypeHasDrawer(IconType(type)) ? IconType::Tool : IconType::Drawer;
        ExpectUndone(
            document, original, "type", [&] { return Took(document.SetType(other)); },
            [&] { return Took(document.SetType(IconType(type))); });
    }
    if (const auto window = document.GetDrawerWindow()) {
        ExpectUndone(
            document, original, "drawer window",
            [&] {
                return Took(document.SetDrawerWindow({1, 2, 3, 4}));
            },
            [&] { return Took(document.SetDrawerWindow(*window)); });
    }
    if (const auto view = document.View()) {
        const auto show = *document.Show();
        ExpectUndone(
            document, original, "view and show",
            [&] {
                return Took(document.SetView(*view == DrawerView::Name ? DrawerView::Date
                                                                       : DrawerView::Name)) &&
                       Took(document.SetShow(show == DrawerShow::All ? DrawerShow::Icons
                                                                     : DrawerShow::All));
            },
            [&] { return Took(document.SetView(*view)) && Took(document.SetShow(show)); });
    }
    return 0;
}
