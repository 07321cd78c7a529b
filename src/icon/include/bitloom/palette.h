// The colours classic (planar) pictures are drawn with: the named palettes of the Workbench
// versions, palettes read from GIMP palette files (.gpl), and the choice `auto` makes.
#pragma once

#include <bitloom/limits.h>
#include <bitloom/name_table.h>

#include <bitloom/result.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bitloom {

// Colours by palette index, three bytes (red, green, blue) per entry. A picture index at or
// beyond the entry count takes the colour of the index modulo the count.
struct Palette {
    std::vector<std::uint8_t> rgb;
    std::size_t Count() const { return rgb.size() / 3; }
};

enum class PaletteName {
    Auto,     // wb13 for two-plane pictures of OS 1.x icons, magicwb for the others
    MagicWB,  // the eight colours Bitloom has always used; the default
    Wb13,     // blue, white, black and orange of OS 1.x
    Wb2,      // the stock grey and blue of OS 2 and 3 for indices 0 to 3, then magicwb's
};

// "auto", "magicwb", "wb13", "wb2".
// The names of the palettes as the command lines and the settings spell them, in the order
// the choices are offered.
inline constexpr NamedValue<PaletteName> kPaletteNames[] = {
    {PaletteName::Auto, "auto"},
    {PaletteName::MagicWB, "magicwb"},
    {PaletteName::Wb13, "wb13"},
    {PaletteName::Wb2, "wb2"},
};
const char* PaletteNameText(PaletteName name);
std::optional<PaletteName> ParsePaletteName(std::string_view text);

// The colours of a named palette; Auto is not a palette of its own (see ChoosePalette).
Palette NamedPalette(PaletteName name);

// The revision of an icon: the low byte of its gadget's user data; 0 for icons made for OS 1.x.
inline constexpr std::uint8_t kRevisionOs1 = 0;

// What `auto` picks for one picture: wb13 when the icon's revision is OS 1.x and the picture has
// two planes, magicwb otherwise. Other names are returned as they are.
PaletteName ChoosePalette(PaletteName name, std::uint8_t revision, int depth);

// Reads a GIMP palette file's text: the line "GIMP Palette", optional "Name:" and "Columns:"
// lines, comments ("#") and blank lines, then one colour per line as three numbers 0 to 255
// with an optional name. The error says why (with its line number) when the text is not such
// a file or holds no colour or more than 256.
Result<Palette> ParseGimpPalette(std::span<const std::uint8_t> text);
// The same for a file; the error also says when the file cannot be read or is too large.
Result<Palette> ReadGimpPaletteFile(const std::filesystem::path& path);

}  // namespace bitloom
