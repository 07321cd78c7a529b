// The thumbnailer: the normal picture of an icon as a PNG file no larger than a square box,
// for file managers. No Qt, no display, no home folder, no settings: desktops run it in a
// sandbox with a read-only file system apart from the output's folder.
#pragma once

#include <bitloom/icon_pictures.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom::thumbnailer {

inline constexpr int kMaxSize = kMaxThumbnailSize;

struct Request {
    int size = 0;
    std::string input;   // a path or a file URI, as the desktop passed it
    std::string output;  // the PNG file to write
};

// "-s SIZE INPUT OUTPUT"; nothing when the arguments are not exactly that.
std::optional<Request> ParseArguments(const std::vector<std::string>& arguments);
inline constexpr const char* kUsage = "usage: bitloom-thumbnailer -s SIZE INPUT OUTPUT";

// The local path a file URI names ("file:///a%20b" and "file://localhost/a%20b" give
// "/a b"); any other text is taken as a path as it is. Nothing for a URI of another scheme
// or host, or one with a broken %-escape or an escaped zero byte.
std::optional<std::string> InputPath(std::string_view input);

// Writes the thumbnail of the icon at inputPath into the output file, which is written in
// place (see output_file.h). Returns an empty text, or what went wrong (one line): then an
// icon that cannot be read leaves the output as it was (no file where there was none), and a
// failed write leaves it empty.
std::string WriteThumbnail(const std::string& inputPath, int size, const std::string& output);

// The whole program: 0, 1 for bad input or a failed write (message on errors), 2 for a
// usage error.
int Run(const std::vector<std::string>& arguments, std::string& errors);

}  // namespace bitloom::thumbnailer
