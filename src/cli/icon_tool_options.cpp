/*
 * Turns the arguments into the edits or the query that RunIconTool carries out. CLI11 first fills
 * one struct for each subcommand; the matching Read function then checks what CLI11 cannot and
 * builds the edits, loading picture, palette and tooltype files on the way. A bad argument or
 * unreadable file of that sort therefore ends the run before any icon is opened. The set, create
 * and convert commands all end as SetOptions and share one path from there, while get has its own.
 * Problems are thrown as CLI::ValidationError and caught in ParseIconToolCommandLine, which prints
 * them and returns a status.
 */
#include "icon_tool_options.h"

#include "terminal_text.h"

#include <bitloom/file_names.h>
#include <bitloom/icon_info.h>
#include <bitloom/limits.h>
#include <bitloom/result.h>
#include <bitloom/utf8.h>
#include <bitloom/version.h>

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <string_view>
#include <thread>

namespace bitloom::cli {

namespace fs = std::filesystem;

namespace {

// Text files of tooltypes are small; a larger one is not what was meant.
constexpr std::uint64_t kMaxToolTypeFileBytes = std::uint64_t{1} << 20;

// The options that say how pictures become an icon's pictures, as given.
struct PictureArgs {
    // Empty strings and a depth of 0 stand for options not given; palette and colours start at
    // values that can be used as they are.
    std::string picture;
    std::string selected;
    std::string kinds;
    std::string drop;
    std::string palette = "magicwb";
    int depth = 0;
    bool dither = false;
    int colours = 256;
};

// --- reading arguments ---

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    // The whole text has to be the number, within the range of its type. For std::int16_t, "12x",
    // " 12", "+12", an empty text and "40000" all give none; an unsigned type takes no minus sign
    // either.
    Number value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// "A,B,C" as its parts between the commas.
std::vector<std::string_view> SplitCommas(std::string_view text) {
    // Gives one part more than there are commas: "1,,2" is "1", an empty part and "2", and an
    // empty text is one empty part. Empty parts are kept for ParseNumber to turn down. The parts
    // point into text and are valid only as long as it is.
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t comma = text.find(',', start);
        // For the last part comma is npos; npos - start still reaches past the end, so substr
        // takes all that is left.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string_view::npos) return parts;
        start = comma + 1;
    }
}

// "X,Y" in whole numbers; none for anything else, and for the one pair that stands for no
// position.
std::optional<IconPosition> ParsePosition(std::string_view text) {
    const auto parts = SplitCommas(text);
    if (parts.size() != 2) return std::nullopt;
    const auto x = ParseNumber<std::int32_t>(parts[0]);
    const auto y = ParseNumber<std::int32_t>(parts[1]);
    // One coordinate alone may equal kNoPosition. The pair is refused because no position is asked
    // for with the word none.
    if (!x || !y || (*x == kNoPosition && *y == kNoPosition)) return std::nullopt;
    return IconPosition{*x, *y};
}

// "X,Y,WIDTH,HEIGHT", each in the range of its field.
std::optional<DrawerWindow> ParseDrawerWindow(std::string_view text) {
    const auto parts = SplitCommas(text);
    if (parts.size() != 4) return std::nullopt;
    // The place is signed and the size is not, each in 16 bits: "-10,20,300,100" is taken, while
    // "0,0,-1,100" and "0,0,70000,100" are not.
    const auto left = ParseNumber<std::int16_t>(parts[0]);
    const auto top = ParseNumber<std::int16_t>(parts[1]);
    const auto width = ParseNumber<std::uint16_t>(parts[2]);
    const auto height = ParseNumber<std::uint16_t>(parts[3]);
    if (!left || !top || !width || !height) return std::nullopt;
    return DrawerWindow{*left, *top, *width, *height};
}

// Converts while the command line is being read, so text that no icon can hold is a usage error
// and not a failure of every icon. The parameter what is the option the message names.
std::string Latin1Text(const std::string& text, const std::string& what) {
    const auto converted = IconText(text);
    if (!converted)
        throw CLI::ValidationError(
            what, "\"" + text + "\" has characters an Amiga icon cannot hold (ISO 8859-1)");
    return *converted;
}

// The lines of a text file of tooltypes: one a line, blank lines left out, line ends of
// any system.
std::vector<std::string> ReadToolTypeFile(const std::string& name) {
    const fs::path path = files::PathFromText(name);
    std::error_code ec;
    // Asked before reading, so an oversized file is refused without being loaded. A missing file
    // ends here too, with the system's reason.
    const auto size = fs::file_size(path, ec);
    if (ec) throw CLI::ValidationError("--tooltypes-from", name + ": " + ec.message());
    if (size > kMaxToolTypeFileBytes)
        throw CLI::ValidationError("--tooltypes-from", name + ": larger than 1 MiB");
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has failed without reaching its end. Without this test it
    // would pass for an empty one, and the edit would replace the icon's tooltypes with nothing.
    if (!in && !in.eof()) throw CLI::ValidationError("--tooltypes-from", name + ": cannot be read");
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        // The file is read as binary, so the CR of a CR LF pair is still on the line: "A=1\r"
        // becomes "A=1". A line of nothing but a CR is empty after this and is left out below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        lines.push_back(Latin1Text(line, "--tooltypes-from"));
    }
    return lines;
}

// Fills the fields that Apply reads for this kind and leaves the others at their defaults. It
// serves the edit options of set, and create uses it for --type with a template.
Edit ReadEdit(EditKind kind, const std::string& option, const std::string& argument) {
    Edit edit;
    edit.kind = kind;
    // How dry runs and failure messages name the edit, such as "--stack 4096"; without an argument
    // the option stands alone.
    edit.shown = argument.empty() ? option : option + " " + argument;
    const auto invalid = [&](const std::string& why) {
        return CLI::ValidationError(option, "\"" + argument + "\": " + why);
    };
    switch (kind) {
        case EditKind::ToolType: {
            // Splits at the first "=", so "A=B=C" is the name A with the value "B=C". "A=" sets an
            // empty value, while plain "A" leaves the value unset, which makes a flag.
            const std::size_t equals = argument.find('=');
            edit.text = Latin1Text(argument.substr(0, equals), option);
            if (equals != std::string::npos)
                edit.value = Latin1Text(argument.substr(equals + 1), option);
            if (edit.text.empty()) throw invalid("a tooltype needs a name before \"=\"");
            break;
        }
        case EditKind::Disable:
        case EditKind::Enable:
        case EditKind::RemoveToolType:
            edit.text = Latin1Text(argument, option);
            if (edit.text.empty()) throw invalid("a tooltype needs a name");
            break;
        case EditKind::ToolTypesFrom:
            edit.lines = ReadToolTypeFile(argument);
            break;
        case EditKind::ToolTypesTo:
            // Kept as given: this names a file and is not text for the icon, so it need not fit
            // the icon's character set.
            edit.text = argument;
            break;
        case EditKind::DefaultTool:
            edit.text = Latin1Text(argument, option);
            break;
        case EditKind::NoDefaultTool:
            break;
        case EditKind::Stack: {
            // The unsigned 32-bit type does the range check: "-1" and "4294967296" both give none.
            const auto bytes = ParseNumber<std::uint32_t>(argument);
            if (!bytes) throw invalid("the stack is a number of bytes, 0 to 4294967295");
            edit.number = *bytes;
            break;
        }
        case EditKind::Position:
            // Leaves the position unset on purpose, where a malformed one is refused below.
            if (argument == "none") break;
            edit.position = ParsePosition(argument);
            if (!edit.position) throw invalid("a position is X,Y (whole numbers) or none");
            break;
        case EditKind::Type:
            // Dereferenced without a test because CLI11 has already held the name against
            // IconTypeNames. For set its transform also puts the listed spelling in place of what
            // was typed, whatever the case.
            edit.type = *IconTypeFromName(argument);
            break;
        case EditKind::Drawer: {
            const auto window = ParseDrawerWindow(argument);
            if (!window)
                throw invalid(
                    "a drawer window is X,Y,WIDTH,HEIGHT: X and Y from -32768 to 32767, "
                    "WIDTH and HEIGHT from 0 to 65535");
            edit.window = *window;
            break;
        }
        case EditKind::View:
            // Relies on the list of names in AddEditOptions, as --show does below. A name added
            // there must also be known to the lookup here, or there is nothing to dereference.
            edit.view = *DrawerViewFromName(argument);
            break;
        case EditKind::Show:
            edit.show = *DrawerShowFromName(argument);
            break;
        case EditKind::Picture:
        case EditKind::Convert:
            break;  // made from their own options
    }
    return edit;
}

// --- pictures ---

std::shared_ptr<const RgbaImage> LoadPicture(const std::string& option, const std::string& name) {
    // Decoded once, while the command line is read. The result is never null, since failure
    // throws, and being shared and const it can serve the edits of all icons on all workers.
    Result<RgbaImage> picture = ReadPicture(files::PathFromText(name));
    if (!picture) throw CLI::ValidationError(option, name + ": " + picture.error().message);
    return std::make_shared<const RgbaImage>(std::move(picture).value());
}

// Gives the kinds as bits, which ReadConvert and Convert combine with & and ~. The option is
// passed in because --kinds and --drop share this reading and each wants its own name in the
// message.
IconKinds KindsArgument(const std::string& option, const std::string& text) {
    const auto kinds = ParseIconKinds(text);
    if (!kinds)
        throw CLI::ValidationError(
            option,
            "\"" + text + "\": kinds are classic, newicon, colour, argb and png, comma-separated");
    return *kinds;
}

// How pictures are made, from the options; a selected picture file is read here.
PictureOptions ReadPictureOptions(const PictureArgs& args) {
    PictureOptions options;
    // The words come before file names, so a picture file called glow has to be given as ./glow.
    // Both none and a missing option leave selectedKind at its default.
    if (args.selected == "glow") {
        options.selectedKind = SelectedKind::Glow;
    } else if (args.selected == "darker") {
        options.selectedKind = SelectedKind::Darker;
    } else if (!args.selected.empty() && args.selected != "none") {
        options.selectedKind = SelectedKind::Picture;
        options.selectedPicture = *LoadPicture("--selected", args.selected);
    }
    // A palette name wins over a file of the same name. Anything else is tried as a palette file,
    // so a mistyped name ends in the message below, which lists the names along with the file's
    // error.
    if (const auto name = ParsePaletteName(args.palette)) {
        // auto picks MagicWB's colours for every icon but those of OS 1.x, and the icons
        // pictures go into are written as icons of OS 2 and later.
        options.palette = NamedPalette(*name == PaletteName::Auto ? PaletteName::MagicWB : *name);
    } else {
        const Result<Palette> palette = ReadGimpPaletteFile(files::PathFromText(args.palette));
        if (!palette)
            throw CLI::ValidationError("--palette",
                                       "\"" + args.palette +
                                           "\": auto, magicwb, wb13, wb2 or a GIMP palette file (" +
                                           palette.error().message + ")");
        options.palette = *palette;
    }
    // 0 means that --depth was not given, as the option itself takes 1 to 8; the default in
    // PictureOptions then stays.
    if (args.depth) options.depth = args.depth;
    options.dither = args.dither ? Dither::On : Dither::Off;
    options.maxColours = args.colours;
    return options;
}

// CLI11 writes into args during the parse, so args must still be there then. convert passes false
// for withSelected, because it uses the selected picture the icon already has.
void AddPictureOptions(CLI::App* command, PictureArgs& args, bool withSelected) {
    if (withSelected)
        command
            ->add_option("--selected", args.selected,
                         "the selected picture: a picture file, glow, darker or none")
            ->type_name("PIC|glow|darker|none");
    command
        ->add_option("--palette", args.palette,
                     "the classic picture's colours: magicwb, wb13, wb2 or a .gpl file")
        ->type_name("NAME|FILE");
    command->add_option("--depth", args.depth, "planes of the classic picture (1 to 8)")
        ->check(CLI::Range(1, 8));
    command->add_flag("--dither", args.dither, "diffuse the error where colours must change");
    command
        ->add_option("--colours", args.colours,
                     "colours of NewIcon and colour pictures at most (2 to 256)")
        ->check(CLI::Range(2, 256));
}

// -j: icons worked on at once, as many as there are cores unless told.
void AddJobsOption(CLI::App* command, unsigned& jobs, const std::string& done) {
    // hardware_concurrency may return 0 when the number is not known. Clamping makes that 1 and
    // cuts a large machine down to kMaxJobs, so the default meets the same range as a number given
    // with -j.
    jobs = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxJobs);
    command
        ->add_option("-j,--jobs", jobs,
                     "icons " + done + " at once, at most " + std::to_string(kMaxJobs) +
                         " (default: number of cores)")
        ->type_name("N")
        ->check(CLI::Range(1u, kMaxJobs));
}

constexpr const char* kDescription =
    "Edits Amiga icons (.info) without losing a byte of them, or reads their tooltypes.\n"
    "  bitloom-icon set [EDITS] ICON.info...   edits, applied in the order given\n"
    "  bitloom-icon get ICON.info KEY          prints a tooltype's value\n"
    "  bitloom-icon create OUT.info --picture PIC   makes an icon from a picture\n"
    "  bitloom-icon convert --kinds K ICON.info...  gives icons more kinds of picture\n"
    "Exit status: 0 when every icon was done, 1 when one failed or get found no such\n"
    "tooltype, 2 for a usage error.";

// The names --type takes, in the order of their codes.
std::vector<std::string> IconTypeNames() {
    std::vector<std::string> types;
    // IconTypeFromName has to take back each name listed here, because ReadEdit and ReadCreate
    // dereference its result untested.
    for (int code = int(IconType::Disk); code <= int(IconType::AppIcon); ++code)
        types.emplace_back(IconTypeName(std::uint8_t(code)));
    return types;
}

// Each subcommand, its options and what CLI11 reads into them. CLI11 keeps pointers to the
// members, so each stays where it was declared until the command line is read.
struct SetCommand {
    CLI::App* command = nullptr;
    SetOptions options;
    // Each edit option may be given any number of times; the order of all of them counts.
    std::vector<std::pair<EditKind, CLI::Option*>> editOptions;
    // This option, picture and kinds are kept as pointers so that ReadSet can ask whether each was
    // given at all, which an empty string would not tell.
    CLI::Option* output = nullptr;
    // Holds the word as typed, already checked by CLI11; ReadSet turns it into a SyncMode.
    std::string sync = "end";
    PictureArgs pictures;
    CLI::Option* picture = nullptr;
    CLI::Option* kinds = nullptr;
};

// No -j here, as create makes a single icon. An empty type or iconTemplate means that it was not
// given, and the template decides which of two ways ReadCreate takes.
struct CreateCommand {
    CLI::App* command = nullptr;
    SetOptions options;
    PictureArgs pictures;
    std::string type;
    std::string iconTemplate;
    std::string output;
};

// There is no --selected for convert, so pictures.selected stays empty and ReadPictureOptions
// leaves selectedKind alone.
struct ConvertCommand {
    CLI::App* command = nullptr;
    SetOptions options;
    PictureArgs pictures;
};

struct GetCommand {
    CLI::App* command = nullptr;
    GetOptions options;
    CLI::Option* key = nullptr;
};

std::vector<std::pair<EditKind, CLI::Option*>> AddEditOptions(
    CLI::App* command, const std::vector<std::string>& types) {
    // Pairs each option with its kind, and EditsInGivenOrder finds the kind again by the option's
    // address. The options belong to the command, so the pointers hold as long as the app does.
    std::vector<std::pair<EditKind, CLI::Option*>> list;
    const auto add = [&](EditKind kind, const char* name, const char* type,
                         const std::string& help) {
        // No variable is bound: the values stay in the option, to be read in order later. TakeAll
        // keeps the value of each use, where CLI11 would by default refuse a repeated option.
        list.emplace_back(
            kind,
            command->add_option(name)->description(help)->type_name(type)->multi_option_policy(
                CLI::MultiOptionPolicy::TakeAll));
        return list.back().second;
    };
    add(EditKind::ToolType, "--tooltype", "KEY[=VALUE]",
        "set a tooltype, or a flag without a value");
    add(EditKind::Disable, "--disable", "KEY", "disable a tooltype: KEY=VALUE becomes (KEY=VALUE)");
    add(EditKind::Enable, "--enable", "KEY", "enable a disabled tooltype");
    add(EditKind::RemoveToolType, "--remove-tooltype", "KEY", "remove a tooltype, enabled or not");
    add(EditKind::ToolTypesFrom, "--tooltypes-from", "FILE",
        "replace the tooltypes with a text file's lines");
    add(EditKind::ToolTypesTo, "--tooltypes-to", "FILE",
        "write the tooltypes to a text file, one a line");
    add(EditKind::DefaultTool, "--default-tool", "TEXT", "set the default tool");
    // Added by hand because it is a flag: add would make an option that wants an argument.
    list.emplace_back(
        EditKind::NoDefaultTool,
        command->add_flag("--no-default-tool")->description("remove the default tool"));
    add(EditKind::Stack, "--stack", "BYTES", "set the stack size");
    add(EditKind::Position, "--position", "X,Y|none", "place the icon, or leave it to Workbench");
    add(EditKind::Type, "--type", "TYPE", "change the icon's type")
        ->transform(CLI::IsMember(types, CLI::ignore_case));
    add(EditKind::Drawer, "--drawer", "X,Y,W,H", "the drawer window's place and size");
    add(EditKind::View, "--view", "VIEW", "how the drawer shows its contents")
        ->transform(CLI::IsMember({"icons", "name", "date", "size", "type"}, CLI::ignore_case));
    add(EditKind::Show, "--show", "SHOW", "all files, or only those with icons")
        ->transform(CLI::IsMember({"all", "icons"}, CLI::ignore_case));
    return list;
}

void AddSetCommand(CLI::App& app, SetCommand& set, const std::vector<std::string>& types) {
    CLI::App* command = app.add_subcommand("set", "edit icons; the edits apply in the order given");
    set.command = command;
    set.editOptions = AddEditOptions(command, types);
    command->add_flag("-r,--recursive", set.options.recursive,
                      "descend into folders given as ICON");
    // Bound to no variable, so that ReadSet can tell -o with an empty name, which is an error,
    // from no -o at all.
    set.output = command->add_option("-o,--output")
                     ->description("write the edited icon to OUT.info (one ICON only)")
                     ->type_name("OUT.info");
    command->add_flag("-n,--dry-run", set.options.dryRun,
                      "print what would change and write nothing");
    command->add_flag("--backup", set.options.backup,
                      "keep NAME.info.bak, the icon as it was before its first edit");
    command->add_flag("-q,--quiet", set.options.quiet, "no summary");
    AddJobsOption(command, set.options.jobs, "edited");
    command
        ->add_option("--sync", set.sync,
                     "each: sync every icon as it is written; end: flush each file system written "
                     "to once at the end; none: leave it to the system")
        ->type_name("WHEN")
        ->check(CLI::IsMember({"each", "end", "none"}))
        ->capture_default_str();
    command->add_option("ICON", set.options.inputs, "icon files, or folders with -r")->required();
    // Not one of the edit options, so its place on the command line does not count: ReadSet puts
    // the picture after all other edits.
    set.picture = command
                      ->add_option("--picture", set.pictures.picture,
                                   "new pictures from a PNG, BMP, TIFF or JPEG file "
                                   "(after the other edits)")
                      ->type_name("PIC");
    set.kinds = command
                    ->add_option("--kinds", set.pictures.kinds,
                                 "with --picture: the kinds of picture the icon "
                                 "carries (default: those it has)")
                    ->type_name("KINDS");
    AddPictureOptions(command, set.pictures, true);
}

void AddCreateCommand(CLI::App& app, CreateCommand& create, const std::vector<std::string>& types) {
    CLI::App* command = app.add_subcommand("create", "make an icon from a picture");
    create.command = command;
    command->add_option("OUT", create.output, "the icon to write")
        ->required()
        ->type_name("OUT.info");
    command->add_option("--picture", create.pictures.picture, "a PNG, BMP, TIFF or JPEG file")
        ->required()
        ->type_name("PIC");
    command
        ->add_option("--kinds", create.pictures.kinds,
                     "the kinds of picture: classic, newicon, colour, argb, png "
                     "(default classic,colour)")
        ->type_name("KINDS");
    // Takes the spelling of the list only, case included, so IconTypeFromName gets a name that
    // IconTypeNames produced.
    command->add_option("--type", create.type, "the icon's type (default project)")
        ->check(CLI::IsMember(types));
    command
        ->add_option("--template", create.iconTemplate,
                     "an icon whose other values the new one takes")
        ->type_name("ICON.info");
    AddPictureOptions(command, create.pictures, true);
    command->add_flag("-n,--dry-run", create.options.dryRun,
                      "print what would be written and write nothing");
    command->add_flag("--backup", create.options.backup, "keep OUT.info.bak when OUT.info exists");
    command->add_flag("-q,--quiet", create.options.quiet, "no summary");
}

void AddConvertCommand(CLI::App& app, ConvertCommand& convert) {
    CLI::App* command = app.add_subcommand(
        "convert",
        "give icons the kinds of picture asked for from their own best picture, or "
        "drop kinds");
    convert.command = command;
    // Neither --kinds nor --drop is required by itself; ReadConvert sees to it that at least one
    // is given.
    command->add_option("--kinds", convert.pictures.kinds, "the kinds to make where missing")
        ->type_name("KINDS");
    command->add_option("--drop", convert.pictures.drop, "the kinds to remove")->type_name("KINDS");
    AddPictureOptions(command, convert.pictures, false);
    command->add_flag("-r,--recursive", convert.options.recursive,
                      "descend into folders given as ICON");
    command->add_flag("-n,--dry-run", convert.options.dryRun,
                      "print what would change and write nothing");
    command->add_flag("--backup", convert.options.backup,
                      "keep NAME.info.bak, the icon as it was before its first change");
    command->add_flag("-q,--quiet", convert.options.quiet, "no summary");
    AddJobsOption(command, convert.options.jobs, "converted");
    command->add_option("ICON", convert.options.inputs, "icon files, or folders with -r")
        ->required();
}

void AddGetCommand(CLI::App& app, GetCommand& get) {
    CLI::App* command = app.add_subcommand("get", "print a tooltype's value, or all tooltypes");
    get.command = command;
    command->add_option("ICON", get.options.input, "an icon file")->required();
    get.key = command->add_option("KEY")->description("the tooltype's name");
    auto* all =
        command->add_flag("--tooltypes", get.options.toolTypes, "print every tooltype, one a line");
    // Refuses a KEY together with --tooltypes. That one of the two is there is checked in ReadGet.
    get.key->excludes(all);
}

// The edit options of set, in the order they were given.
std::vector<Edit> EditsInGivenOrder(const SetCommand& set) {
    // The parse order names an option once for each use, and taken counts the uses seen so far.
    // With --tooltype A=1 --stack 4096 --tooltype B=2, the first --tooltype gets index 0 and A=1,
    // --stack its own index 0, and the second --tooltype index 1 and B=2.
    std::vector<Edit> edits;
    std::map<CLI::Option*, std::size_t> taken;
    for (CLI::Option* option : set.command->parse_order()) {
        const auto found = std::find_if(set.editOptions.begin(), set.editOptions.end(),
                                        [option](const auto& e) { return e.second == option; });
        // Options that are no edits, such as -r or --picture, are in the parse order as well and
        // are passed over.
        if (found == set.editOptions.end()) continue;
        const std::size_t index = taken[option]++;
        const auto& results = option->results();
        // The flag has no argument, and what CLI11 stores for it must not show up in the edit's
        // text. The index test keeps the reading inside the results.
        const std::string argument =
            found->first == EditKind::NoDefaultTool || index >= results.size() ? ""
                                                                               : results[index];
        edits.push_back(ReadEdit(found->first, option->get_name(), argument));
    }
    return edits;
}

// New pictures from the picture file of --picture, made as the picture options say.
Edit PictureEdit(const PictureArgs& pictures) {
    // Leaves the kinds to the callers: ReadSet sets them only when --kinds was given, ReadCreate
    // every time.
    Edit edit;
    edit.kind = EditKind::Picture;
    edit.shown = "--picture " + pictures.picture;
    edit.picture = LoadPicture("--picture", pictures.picture);
    edit.pictureOptions = ReadPictureOptions(pictures);
    return edit;
}

// Writes one icon, so takes one ICON and no -r.
bool TakesOneIcon(const SetOptions& options) {
    // One input is not enough: with -r a single folder can bring many icons.
    return options.inputs.size() == 1 && !options.recursive;
}

// The checks and readings that CLI11 cannot do; each throws CLI::ValidationError.
void ReadSet(SetCommand& set) {
    SetOptions& options = set.options;
    options.edits = EditsInGivenOrder(set);
    if (set.picture->count() > 0) {
        Edit edit = PictureEdit(set.pictures);
        if (set.kinds->count() > 0) {
            edit.kinds = KindsArgument("--kinds", set.pictures.kinds);
            edit.onlyThoseKinds = true;
        }
        options.edits.push_back(std::move(edit));
    } else if (set.kinds->count() > 0) {
        throw CLI::ValidationError("--kinds", "goes with --picture");
    }
    if (options.edits.empty()) throw CLI::ValidationError("set", "no edit given (see --help)");
    // CLI11 lets only each, end and none through, so what remains after two tests is end.
    options.sync = set.sync == "each"   ? SyncMode::Each
                   : set.sync == "none" ? SyncMode::None
                                        : SyncMode::End;
    if (set.output->count() > 0) {
        options.output = set.output->as<std::string>();
        if (options.output->empty())
            throw CLI::ValidationError("--output", "the file name is empty");
        if (!TakesOneIcon(options))
            throw CLI::ValidationError("--output",
                                       "writes one edited icon, so it takes one ICON and no -r");
    }
    // Every icon would write its tooltypes to the same file, each replacing those of another, so
    // an export needs a single icon.
    const bool exports = std::any_of(options.edits.begin(), options.edits.end(),
                                     [](const Edit& e) { return e.kind == EditKind::ToolTypesTo; });
    if (exports && !TakesOneIcon(options))
        throw CLI::ValidationError(
            "--tooltypes-to", "writes the tooltypes of one icon, so it takes one ICON and no -r");
}

// There are two ways to the new icon. Without a template, everything goes into a recipe for
// NewIcon, with no edits and no inputs. With one, the template is the single input, type and
// picture become edits on it, and the output keeps the result from being written over the
// template's own name.
void ReadCreate(CreateCommand& create) {
    if (create.output.empty()) throw CLI::ValidationError("OUT", "the file name is empty");
    Edit edit = PictureEdit(create.pictures);
    edit.kinds = create.pictures.kinds.empty() ? kDefaultKinds
                                               : KindsArgument("--kinds", create.pictures.kinds);
    edit.onlyThoseKinds = true;
    // The completed set is not kept. The call is made for its error, so that a choice of kinds
    // that cannot work is refused as a usage error.
    if (const Result<IconKinds> kinds = CompleteKinds(*edit.kinds); !kinds)
        throw CLI::ValidationError("--kinds", kinds.error().message);
    const IconType type = create.type.empty() ? IconType::Project : *IconTypeFromName(create.type);
    SetOptions& options = create.options;
    options.output = create.output;
    if (create.iconTemplate.empty()) {
        options.newIcon = IconRecipe{*edit.picture, *edit.kinds, type, edit.pictureOptions};
    } else {
        options.inputs = {create.iconTemplate};
        // Only a type that was given becomes an edit; otherwise the template's own type stays, and
        // the project type above is for recipes alone.
        if (!create.type.empty())
            options.edits.push_back(ReadEdit(EditKind::Type, "--type", create.type));
        options.edits.push_back(std::move(edit));
    }
}

void ReadConvert(ConvertCommand& convert) {
    const PictureArgs& pictures = convert.pictures;
    Edit edit;
    edit.kind = EditKind::Convert;
    // An empty text counts as not given. The kinds then stay unset, which Convert takes as nothing
    // to make.
    if (!pictures.kinds.empty()) {
        edit.kinds = KindsArgument("--kinds", pictures.kinds);
        edit.shown = "--kinds " + pictures.kinds;
    }
    if (!pictures.drop.empty()) {
        edit.drop = KindsArgument("--drop", pictures.drop);
        // One kind outside the droppable ones refuses the whole list: --drop classic,argb is an
        // error and does not drop argb alone.
        if (edit.drop & ~kDroppableKinds)
            throw CLI::ValidationError("--drop",
                                       "newicon, colour and argb can be dropped; an icon "
                                       "keeps its classic or PNG pictures");
        // The blank goes in only between two parts: "--kinds argb --drop colour", but "--drop
        // colour" by itself.
        edit.shown += (edit.shown.empty() ? "" : " ") + std::string("--drop ") + pictures.drop;
    }
    if (!edit.kinds && !edit.drop) throw CLI::ValidationError("convert", "give --kinds or --drop");
    edit.pictureOptions = ReadPictureOptions(pictures);
    // Both options make one edit, so Convert can take the best picture before it drops anything.
    convert.options.edits.push_back(std::move(edit));
}

void ReadGet(GetCommand& get) {
    if (get.key->count() > 0) get.options.key = get.key->as<std::string>();
    if (!get.options.key && !get.options.toolTypes)
        throw CLI::ValidationError("get", "give a KEY or --tooltypes");
}

}  // namespace

ParsedIconToolCommandLine ParseIconToolCommandLine(const std::vector<std::string>& arguments,
                                                   std::ostream& out, std::ostream& err) {
    CLI::App app(kDescription, kIconToolProgram);
    // On Windows, CLI11 would otherwise take an argument that begins with a slash for an option,
    // though it may be a path.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string(kIconToolProgram) + " " + BITLOOM_VERSION_FULL);
    // Exactly one subcommand, so in the chains below the last else can only be get.
    app.require_subcommand(1, 1);
    const std::vector<std::string> types = IconTypeNames();
    // This and the three structs after it must stay in place until the Read functions are done:
    // CLI11 writes into them, and they hold pointers to options that belong to app.
    SetCommand set;
    AddSetCommand(app, set, types);
    CreateCommand create;
    AddCreateCommand(app, create, types);
    ConvertCommand convert;
    AddConvertCommand(app, convert);
    GetCommand get;
    AddGetCommand(app, get);

    // This form of CLI11's parse takes the arguments from the back, so the last one has to come
    // first. In plain order, the subcommand would be read last.
    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
        // Kept inside the try, so that errors thrown by the Read functions are shown in the same
        // way as CLI11's own.
        if (set.command->parsed()) {
            ReadSet(set);
        } else if (create.command->parsed()) {
            ReadCreate(create);
        } else if (convert.command->parsed()) {
            ReadConvert(convert);
        } else {
            ReadGet(get);
        }
    } catch (const CLI::ParseError& error) {
        // Help and version requests arrive here too, as exceptions with status 0 whose text goes
        // to out. The text of an error can quote arguments, so it is collected first and reaches
        // err only through PrintEscapedLines.
        std::ostringstream shown;
        const int status = app.exit(error, out, shown);
        PrintEscapedLines(shown.str(), err);
        ParsedIconToolCommandLine shownOnly;
        // CLI11 has different numbers for different errors; all but 0 become the one status for
        // wrong usage.
        shownOnly.exitStatus = status == 0 ? kExitClean : kExitUsage;
        return shownOnly;
    }
    // The options are moved out only after the Read functions have used them. Three of the
    // commands fill edits and one fills get, and RunIconTool goes by which of the two is set.
    ParsedIconToolCommandLine parsed;
    if (set.command->parsed()) {
        parsed.edits = std::move(set.options);
    } else if (create.command->parsed()) {
        parsed.edits = std::move(create.options);
    } else if (convert.command->parsed()) {
        parsed.edits = std::move(convert.options);
    } else {
        parsed.get = std::move(get.options);
    }
    return parsed;
}

}  // namespace bitloom::cli
