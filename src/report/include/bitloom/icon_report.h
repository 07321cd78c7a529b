// What an icon holds and how it loaded, as one report: the one line of JSON that
// `bitloom-convert --info` prints for each icon, and the same report as text for the
// window's details panel.
#pragma once

#include <bitloom/icon.h>
#include <bitloom/icon_info.h>
#include <bitloom/render.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

// The caption of the window's box for each message of a load, which --info lists with it.
inline constexpr const char* kErrorCaption = "Bitloom Error";

struct PictureSummary {
    int width = 0;
    int height = 0;
    PictureSource source = PictureSource::None;
};

struct IconDescription {
    std::string path;
    std::string error;                  // why the file could not be read at all
    std::vector<LoadMessage> messages;  // what the load said, in order
    PictureSummary unselected;
    PictureSummary selected;
    std::optional<IconInfo> structure;
    // From the load: the icon's revision and gadget flags.
    std::uint8_t revision = 0;
    std::uint16_t gadgetFlags = 0;
};

// What a load of the icon gave, into its description: the messages in order, the pictures'
// sizes and sources, the revision and the gadget flags.
void DescribeLoad(IconDescription& description, RenderResult result, const Bitmap& unselected,
                  const Bitmap& selected);

// The inspection of a file too large to be read whole: its size and why it was not looked at.
IconInfo NotInspected(std::uint64_t fileSize);

nlohmann::ordered_json StructureJson(const IconInfo& info);
nlohmann::ordered_json DescriptionJson(const IconDescription& description);
// The JSON on one line with its line break. Bytes of the path that are not UTF-8 are
// replaced rather than failing the line, and the exact bytes added as "path_bytes" (two
// lowercase hex digits a byte). Control characters are escaped, so the line is one line and
// safe on a terminal.
std::string DescriptionJsonLine(const IconDescription& description);

// The same report for people to read: what went wrong, the tooltypes, the tool and type and
// where the pictures come from first, then the rest in the JSON's order; one "name: value"
// line for each value, the members of a group indented under its name, every entry of a list
// on a line of its own. Text from the
// file is shown as it reads, not quoted or escaped, except that control characters show as
// "\xHH" so each value stays on its line.
std::string DescriptionText(const IconDescription& description);

}  // namespace bitloom
