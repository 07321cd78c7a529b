#include "options.h"

#include <bitloom/file_names.h>
#include <bitloom/scale.h>
#include <bitloom/version.h>

#include <CLI/CLI.hpp>

#include "terminal_text.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

namespace bitloom::cli {
namespace {

// The names -f takes are the file types' extensions, in the save dialog's order.
std::vector<std::string> FormatNames() {
    std::vector<std::string> names;
    for (const FileType& type : FileTypes()) names.emplace_back(type.extension);
    return names;
}

// The names of a table of choices (palettes, layers, selected modes), in its order.
template <typename Table>
std::vector<std::string> NamesOf(const Table& table) {
    std::vector<std::string> names;
    for (const auto& entry : table) names.emplace_back(entry.text);
    return names;
}

// "a | b | c", as the help lists choices.
std::string Choices(const std::vector<std::string>& names) {
    std::string choices;
    for (const std::string& name : names) {
        if (!choices.empty()) choices += " | ";
        choices += name;
    }
    return choices;
}

std::string FormatChoices() {
    return Choices(FormatNames());
}

const std::map<std::string, Which>& WhichNames() {
    static const std::map<std::string, Which> names = {
        {"unselected", Which::Unselected},
        {"selected", Which::Selected},
        {"both", Which::Both},
    };
    return names;
}

const std::map<std::string, SyncMode>& SyncNames() {
    static const std::map<std::string, SyncMode> names = {
        {"each", SyncMode::Each},
        {"end", SyncMode::End},
        {"none", SyncMode::None},
    };
    return names;
}

unsigned DefaultJobs() {
    const unsigned threads = std::thread::hardware_concurrency();
    return std::clamp(threads, 1u, kMaxJobs);
}

// --help as the manual page reads: each option with its value's name ("-f, --format FMT")
// and what it does, the choices, defaults and exclusions said in words, not in CLI11's
// notation; the usage lines first, then what the program does.
class ManualFormatter final : public CLI::Formatter {
    static constexpr std::size_t kTerminalWidth = 80;

public:
    ManualFormatter() {
        column_width(24);
        label("Positionals", "Arguments");
    }
    std::string make_usage(const CLI::App* app, std::string name) const override {
        return CLI::Formatter::make_usage(app, name) +
               "       bitloom-convert --info [-r] [-j N] [-q] INPUT...\n\n" +
               app->get_description() + "\n";
    }
    std::string make_description(const CLI::App*) const override { return ""; }
    // The names and the value, then the description from the column on, wrapped at the
    // width of a terminal.
    std::string make_option(const CLI::Option* option, bool positional) const override {
        std::string line = "  " + make_option_name(option, positional) + make_option_opts(option);
        const std::size_t column = get_column_width();
        std::string out;
        if (line.size() + 1 > column) {
            out = line + "\n";
            line.clear();
        }
        std::istringstream words(make_option_desc(option));
        for (std::string word; words >> word;) {
            if (line.size() > column && line.size() + 1 + word.size() > kTerminalWidth) {
                out += line + "\n";
                line.clear();
            }
            if (line.size() < column) {
                line.resize(column, ' ');
            } else {
                line += ' ';
            }
            line += word;
        }
        return out + line + "\n";
    }
    std::string make_option_name(const CLI::Option* option, bool positional) const override {
        if (positional) return option->get_name(true, false);
        std::string names = option->get_name(false, true);
        for (std::size_t at = names.find(','); at != std::string::npos;
             at = names.find(',', at + 2)) {
            names.insert(at + 1, " ");
        }
        return names;
    }
    std::string make_option_opts(const CLI::Option* option) const override {
        if (option->get_type_size() == 0 || option->get_positional()) return "";
        return " " + option->get_option_text();
    }
};

constexpr const char* kDescription =
    "Converts the pictures of Amiga icon files (.info) to BMP, JPEG, PNG or TIFF files, or\n"
    "prints what is inside each icon as one line of JSON.\n"
    "For NAME.info the pictures are written as NAME.unselected.EXT and NAME.selected.EXT.\n"
    "Exit status: 0 when every icon loaded without a message and every file was written,\n"
    "1 otherwise, 2 for a usage error.";

// The options given as names, before they are read into Options.
struct GivenNames {
    std::string format = "png";
    std::string which = "both";
    std::string outputFolder;
    std::string palette = "magicwb";
    std::string layer = "best";
    std::string selected = "stored";
    std::string sync = "end";
};

// The program's name, description, help and version, and how its options are spelt.
void DescribeProgram(CLI::App& app) {
    app.formatter(std::make_shared<ManualFormatter>());
    app.set_help_flag("-h,--help", "print this help and exit");
    // Options are spelled the same on every system: on Windows, "/o" or "/icons/a.info" is a
    // name (Wine passes Unix paths as they are), not an option as CLI11 would read it there.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("bitloom-convert ") + BITLOOM_VERSION_FULL,
                         "print the version and exit");
}

// What is written and where: the format, the folder, the pictures, the walk and the workers.
void AddOutputOptions(CLI::App& app, Options& options, GivenNames& given) {
    app.add_option("-f,--format", given.format,
                   "picture format: " + FormatChoices() + " (default: png)")
        ->type_name("FMT")
        ->option_text("FMT")
        ->check(CLI::IsMember(FormatNames()))
        ->capture_default_str();
    app.add_option("-o,--output", given.outputFolder,
                   "write into DIR, created if missing (default: beside each input)")
        ->type_name("DIR")
        ->option_text("DIR");
    app.add_option("-w,--which", given.which,
                   "the pictures to write: unselected | selected | both (default: both)")
        ->type_name("WHICH")
        ->option_text("WHICH")
        ->check(CLI::IsMember({"unselected", "selected", "both"}))
        ->capture_default_str();
    app.add_flag("-r,--recursive", options.recursive,
                 "descend into folders given as INPUT, keeping their relative layout under DIR");
    app.add_option(
           "-j,--jobs", options.jobs,
           "parallel workers, at most " + std::to_string(kMaxJobs) + " (default: number of cores)")
        ->type_name("N")
        ->option_text("N")
        ->check(CLI::Range(1u, kMaxJobs))
        ->capture_default_str();
    app.add_flag("-n,--no-clobber", options.noClobber, "keep existing output files");
    app.add_flag("-q,--quiet", options.quiet, "no progress, only errors");
}

// How the pictures are drawn and written: colours, layer, size, bytes and syncing.
void AddPictureOptions(CLI::App& app, Options& options, GivenNames& given) {
    app.add_flag("--alpha", options.alpha,
                 "write pictures that have transparency with an alpha channel (PNG only)");
    app.add_option("--palette", given.palette,
                   "colours of classic pictures: " + Choices(NamesOf(kPaletteNames)) +
                       " | FILE.gpl (default: magicwb)")
        ->type_name("PAL")
        ->option_text("PAL")
        ->capture_default_str();
    app.add_option("--layer", given.layer,
                   "the pictures of the icon to write: " + Choices(NamesOf(kIconLayerNames)) +
                       " (default: best)")
        ->type_name("LAYER")
        ->option_text("LAYER")
        ->check(CLI::IsMember(NamesOf(kIconLayerNames)))
        ->capture_default_str();
    app.add_option("--selected", given.selected,
                   Choices(NamesOf(kSelectedModeNames)) +
                       ": a classic icon's missing selected picture drawn as Workbench draws it "
                       "(default: stored)")
        ->type_name("MODE")
        ->option_text("MODE")
        ->check(CLI::IsMember(NamesOf(kSelectedModeNames)))
        ->capture_default_str();
    auto* scale = app.add_option("--scale", options.scale,
                                 "enlarge the pictures N times, nearest neighbour (1 to 16); "
                                 "not with --fit")
                      ->type_name("N")
                      ->option_text("N")
                      ->check(CLI::Range(kMinScaleFactor, kMaxScaleFactor));
    auto* fit =
        app.add_option("--fit", options.fit,
                       "scale the pictures to fit into PX by PX (1 to 4096); not with --scale")
            ->type_name("PX")
            ->option_text("PX")
            ->check(CLI::Range(1, 4096));
    scale->excludes(fit);
    app.add_flag("--exact", options.exact,
                 "write every file byte for byte as the window's Save does "
                 "(PNG files are compact otherwise)");
    app.add_option("--sync", given.sync,
                   "each: sync every file as it is written; end: flush each file system "
                   "written to once at the end (the default); none: leave it to the system")
        ->type_name("WHEN")
        ->option_text("WHEN")
        ->check(CLI::IsMember({"each", "end", "none"}))
        ->capture_default_str();
}

// --info, which takes none of the conversion's options, and the inputs.
void AddInfoAndInputs(CLI::App& app, Options& options) {
    auto* info = app.add_flag("--info", options.info,
                              "print one JSON object per icon instead of converting; "
                              "with -r, -j and -q only");
    app.add_option("INPUT", options.inputs, "icon files, or folders with -r")->required();
    // The conversion options mean nothing when nothing is converted.
    for (const char* name : {"--format", "--which", "--output", "--no-clobber", "--alpha",
                             "--selected", "--scale", "--fit", "--exact", "--sync"})
        info->excludes(app.get_option(name));
}

// Of the four formats only PNG has an alpha channel; quietly dropping the transparency would
// give the user files without what was asked for.
void CheckAlphaFormat(const Options& options, const GivenNames& given) {
    if (options.alpha && given.format != "png") {
        throw CLI::ValidationError("--alpha",
                                   "only PNG files get an alpha channel, so it cannot be used "
                                   "with -f " +
                                       given.format);
    }
}

// A palette by its name, or the colours of a GIMP palette file.
void ReadPalette(const std::string& palette, RenderOptions& render) {
    if (const auto name = ParsePaletteName(palette)) {
        render.palette = *name;
        return;
    }
    Result<Palette> colours = ReadGimpPaletteFile(files::PathFromText(palette));
    if (!colours) throw CLI::ValidationError("--palette", palette + ": " + colours.error().message);
    render.paletteColours = std::move(colours).value();
}

// An empty name is no folder; writing into the current one instead would put the pictures
// where nobody asked for them.
void CheckOutputFolderName(const CLI::Option& output, const GivenNames& given) {
    if (output.count() > 0 && given.outputFolder.empty())
        throw CLI::ValidationError("--output", "the output folder name is empty");
}

// The names given, each already checked against its choices, as the options they name.
void ReadNames(const GivenNames& given, bool outputGiven, Options& options) {
    options.format = *FormatByName(given.format);
    options.which = WhichNames().at(given.which);
    options.render.layer = *ParseIconLayer(given.layer);
    options.render.selected = *ParseSelectedMode(given.selected);
    options.render.classicTransparency = options.alpha;
    options.sync = SyncNames().at(given.sync);
    if (outputGiven) options.outputFolder = given.outputFolder;
}

// Help, the version or a usage error printed; the exit status they end the run with.
int ExitStatusOfParseError(const CLI::App& app, const CLI::ParseError& error, std::ostream& out,
                           std::ostream& err) {
    std::ostringstream shown;
    const int status = app.exit(error, out, shown);
    PrintEscapedLines(shown.str(), err);
    return status == 0 ? kExitClean : kExitUsage;
}

}  // namespace

std::optional<ImageFormat> FormatByName(const std::string& name) {
    for (const FileType& type : FileTypes()) {
        if (name == type.extension) return type.format;
    }
    return std::nullopt;
}

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err) {
    Options options;
    options.jobs = DefaultJobs();
    GivenNames given;
    CLI::App app(kDescription, "bitloom-convert");
    DescribeProgram(app);
    AddOutputOptions(app, options, given);
    AddPictureOptions(app, options, given);
    AddInfoAndInputs(app, options);
    const CLI::Option& output = *app.get_option("--output");

    std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
    try {
        app.parse(reversed);
        CheckAlphaFormat(options, given);
        ReadPalette(given.palette, options.render);
        CheckOutputFolderName(output, given);
    } catch (const CLI::ParseError& error) {
        return {std::nullopt, ExitStatusOfParseError(app, error, out, err)};
    }
    ReadNames(given, output.count() > 0, options);
    return {std::move(options), kExitClean};
}

}  // namespace bitloom::cli
