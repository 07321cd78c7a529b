// The structure walk of a DiskObject file: every section the header announces, then the IFF
// "FORM" "ICON" colour icon block with its FACE, IMAG and ARGB chunks. The whole walk serves the
// --info report; the loading sequence walks over the open source, offsets only.
#pragma once

#include <bitloom/icon.h>
#include <bitloom/icon_sections.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

struct IconStructure {
    bool diskObject = false;  // magic number and version are right
    bool complete = false;    // every section the header announces is in the file
    std::string problem;      // where the walk stopped, when it did
    // Each image record is followed by the data of all Depth planes; files whose walk fails
    // that way but works with only the planes PlanePick names are read the second way.
    bool planeDataByDepth = true;
    std::uint64_t unselectedImageOffset = 0;
    std::uint64_t selectedImageOffset = 0;
    std::uint64_t imagesEnd = 0;       // where the sections after the planar images begin
    std::uint64_t defaultToolEnd = 0;  // where the tooltypes begin, when there are any
    std::uint64_t toolTypesEnd = 0;    // where the tool window begins, when there is one
    std::uint64_t toolWindowEnd = 0;   // where the second drawer block begins, when there is one
    std::optional<std::string> defaultTool;
    std::optional<std::string> toolWindow;
    std::optional<DrawerData2Info> drawerData2;
    std::uint64_t classicEnd = 0;  // where the sections before the colour icon block end
    std::optional<ColourIconInfo> colourIcon;
    std::uint64_t trailingBytes = 0;  // after the last section found
};

// Receives each tooltype as the walk reads it, NewIcon lines included. The text lives only for
// the call.
using ToolTypeSink = std::function<void(std::string_view)>;

// Walks the whole file, never reading past its end. Strings are kept up to their first zero,
// and at most kMaxKeptStringBytes of each: the default tool and the tool window in the result,
// each tooltype handed to `onToolType` as it is read. A file of a few bytes per tooltype can
// hold millions of them, and millions of kept strings would take ten times the file's size.
IconStructure WalkIconStructure(std::span<const std::uint8_t> bytes,
                                const ToolTypeSink& onToolType = {});

}  // namespace bitloom

namespace bitloom::detail {

// Where the classic sections lie by one plane rule, and whether the colour icon block
// follows them. The walk keeps no string: it reads the length of each and moves past it.
struct LoadLayout {
    IconStructure sections;    // offsets and flags; strings and the block's chunks stay empty
    bool colourBlock = false;  // a "FORM" "ICON" header stands at sections.classicEnd
    std::uint32_t colourBlockSize = 0;  // as its header gives it, the 8 header bytes not counted
};

// Walks the DiskObject file behind `source` by reading at offsets; the source's position
// does not move. Plane data is counted by depth or by PlanePick, as `byDepth` says.
LoadLayout WalkLoadLayout(IconSource& source, bool byDepth);

// The chunks of the colour icon block that starts at `formOffset` in `bytes`.
ColourIconInfo WalkColourIconBlock(std::span<const std::uint8_t> bytes, std::size_t formOffset);

}  // namespace bitloom::detail
