// The one line of JSON that --info prints for each icon.
#pragma once

#include "icon_job.h"

#include <bitloom/icon.h>
#include <bitloom/icon_info.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom::cli {

struct PictureSummary {
    int width = 0;
    int height = 0;
    PictureSource source = PictureSource::None;
};

struct IconDescription {
    std::string path;
    std::string error;  // why the file could not be read at all
    std::vector<ShownMessage> messages;
    PictureSummary unselected;
    PictureSummary selected;
    std::optional<IconInfo> structure;
    // From the load: the icon's revision and gadget flags.
    std::uint8_t revision = 0;
    std::uint16_t gadgetFlags = 0;
};

// Amiga text is ISO 8859-1; JSON wants UTF-8.
std::string Latin1ToUtf8(std::string_view text);

nlohmann::ordered_json StructureJson(const IconInfo& info);
nlohmann::ordered_json DescriptionJson(const IconDescription& description);
// The JSON on one line with its line break. Bytes of the path that are not UTF-8 are
// replaced rather than failing the line, and the exact bytes added as "path_bytes" (two
// lowercase hex digits a byte). Control characters are escaped, so the line is one line and
// safe on a terminal.
std::string DescriptionJsonLine(const IconDescription& description);

}  // namespace bitloom::cli
