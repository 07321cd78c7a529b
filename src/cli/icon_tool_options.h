// bitloom-icon's command line: its subcommands and their options, read into the edits of
// set, create and convert, or what get is to print.
#pragma once

#include "options.h"

#include <bitloom/encode.h>
#include <bitloom/icon_document.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bitloom::cli {

inline constexpr const char* kIconToolProgram = "bitloom-icon";

enum class EditKind {
    ToolType,
    Disable,
    Enable,
    RemoveToolType,
    ToolTypesFrom,
    ToolTypesTo,
    DefaultTool,
    NoDefaultTool,
    Stack,
    Position,
    Type,
    Drawer,
    View,
    Show,
    Picture,  // pictures of some kinds made from a picture file
    Convert,  // kinds made from the icon's own best picture, or dropped
};

// One edit as given on the command line, its argument read.
struct Edit {
    EditKind kind = EditKind::ToolType;
    std::string shown;  // the option and its argument, for messages
    std::string text;   // a key, a tool, or a file name
    std::optional<std::string> value;
    std::vector<std::string> lines;
    std::uint32_t number = 0;
    std::optional<IconPosition> position;
    IconType type = IconType::Tool;
    DrawerWindow window;
    DrawerView view = DrawerView::Icons;
    DrawerShow show = DrawerShow::Icons;
    // Pictures: the picture, how its kinds are made, the kinds (nothing: those the icon has),
    // whether kinds not asked for go, and the kinds to drop.
    std::shared_ptr<const RgbaImage> picture;
    PictureOptions pictureOptions;
    std::optional<IconKinds> kinds;
    bool onlyThoseKinds = false;
    IconKinds drop = 0;
};

struct SetOptions {
    std::vector<Edit> edits;
    std::vector<std::string> inputs;
    bool recursive = false;
    std::optional<std::string> output;
    bool dryRun = false;
    bool backup = false;
    bool quiet = false;
    unsigned jobs = 1;
    SyncMode sync = SyncMode::End;
    // create without a template: the icon made from nothing.
    std::optional<IconRecipe> newIcon;
};

struct GetOptions {
    std::string input;
    std::optional<std::string> key;
    bool toolTypes = false;
};

// What the command line asks for: the edits of set, create or convert, or what get is to
// print; or neither, and an exit status after help, the version or a usage error has been
// printed (help and version on out, errors on err).
struct ParsedIconToolCommandLine {
    std::optional<SetOptions> edits;
    std::optional<GetOptions> get;
    int exitStatus = kExitClean;
};

ParsedIconToolCommandLine ParseIconToolCommandLine(const std::vector<std::string>& arguments,
                                                   std::ostream& out, std::ostream& err);

}  // namespace bitloom::cli
