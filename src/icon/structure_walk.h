// The structure walk as the loading sequence uses it: over the open source, offsets only.
#pragma once

#include <bitloom/colour_icon.h>
#include <bitloom/icon.h>

#include <cstdint>
#include <span>

namespace bitloom::detail {

// Where the classic sections lie by one plane rule, and whether the colour icon block
// follows them. The walk keeps no string: it reads the length of each and moves past it.
struct LoadLayout {
    IconStructure sections;  // offsets and flags; strings and the block's chunks stay empty
    bool colourBlock = false;  // a "FORM" "ICON" header stands at sections.classicEnd
    std::uint32_t colourBlockSize = 0;  // as its header gives it, the 8 header bytes not counted
    // The header announces a tool window, but its record holds no text with one closing zero
    // (a tooltype array read as one string has zeros in its record lengths).
    bool toolWindowNotText = false;
};

// Walks the DiskObject file behind `source` by reading at offsets; the source's position
// does not move. Plane data is counted by depth or by PlanePick, as `byDepth` says.
LoadLayout WalkLoadLayout(IconSource& source, bool byDepth);

// The chunks of the colour icon block that starts at `formOffset` in `bytes`.
ColourIconInfo WalkColourIconBlock(std::span<const std::uint8_t> bytes, std::size_t formOffset);

}  // namespace bitloom::detail
