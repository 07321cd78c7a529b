// The converter's command line.
#pragma once

#include <bitloom/export.h>
#include <bitloom/limits.h>
#include <bitloom/render.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace bitloom::cli {

enum class Which { Unselected, Selected, Both };

// When written files are made durable: each file as it is written; every file system written
// to, once at the end of the run; or left to the system.
enum class SyncMode { Each, End, None };

struct Options {
    ImageFormat format = ImageFormat::Png;
    std::optional<std::string> outputFolder;
    Which which = Which::Both;
    bool recursive = false;
    unsigned jobs = 1;  // filled with the number of hardware threads unless given
    bool noClobber = false;
    bool quiet = false;
    bool info = false;
    // PNG pictures that mark transparency keep it as an alpha channel; colour 0 of classic
    // pictures is then transparent too.
    bool alpha = false;
    // Palette, layer and selected picture; render.classicTransparency follows alpha.
    RenderOptions render;
    int scale = 1;  // whole-number enlargement, 1 to 16
    int fit = 0;    // fit into fit x fit pixels; 0 when not asked for
    // Files byte for byte as the window's Save writes them (PNG files are compact otherwise).
    bool exact = false;
    SyncMode sync = SyncMode::End;
    std::vector<std::string> inputs;
};

// Exit statuses shared by the whole program.
inline constexpr int kExitClean = 0;
inline constexpr int kExitTrouble = 1;  // a message while loading, or a failed write
inline constexpr int kExitUsage = 2;

// Either options to run with, or an exit status after help, the version or a usage error
// has been printed (help and version on out, errors on err).
struct ParsedCommandLine {
    std::optional<Options> options;
    int exitStatus = kExitClean;
};

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                   std::ostream& err);

// The format named on the command line: "bmp", "jpg", "png" or "tif".
std::optional<ImageFormat> FormatByName(const std::string& name);

}  // namespace bitloom::cli
