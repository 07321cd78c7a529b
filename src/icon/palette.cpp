#include <bitloom/icon.h>
#include <bitloom/palette.h>

#include <memory>

namespace bitloom {
namespace {

Palette FromHex(std::initializer_list<std::uint32_t> colours) {
    Palette palette;
    for (std::uint32_t c : colours) {
        palette.rgb.push_back(std::uint8_t(c >> 16));
        palette.rgb.push_back(std::uint8_t(c >> 8));
        palette.rgb.push_back(std::uint8_t(c));
    }
    return palette;
}

std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return text;
}

// Reads a whole number 0 to 255 at the start of `text`, skipping blanks before it.
std::optional<std::uint8_t> TakeComponent(std::string_view& text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    unsigned value = 0;
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
        value = value * 10 + unsigned(text[digits] - '0');
        if (value > 255) return std::nullopt;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    // A number ends at a blank or the end of the line, not inside a word such as "12ab".
    if (digits < text.size() && text[digits] != ' ' && text[digits] != '\t') return std::nullopt;
    text.remove_prefix(digits);
    return std::uint8_t(value);
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

const char* PaletteNameText(PaletteName name) {
    return NameIn(kPaletteNames, name, "magicwb");
}

std::optional<PaletteName> ParsePaletteName(std::string_view text) {
    return ValueNamed(kPaletteNames, text);
}

Palette NamedPalette(PaletteName name) {
    Palette magicwb;
    magicwb.rgb.assign(StandardPalette, StandardPalette + sizeof StandardPalette);
    switch (name) {
        case PaletteName::Wb13:
            return FromHex({0x55AAFF, 0xFFFFFF, 0x000000, 0xFF8800});
        case PaletteName::Wb2: {
            Palette wb2 = FromHex({0xAAAAAA, 0x000000, 0xFFFFFF, 0x6688BB});
            wb2.rgb.insert(wb2.rgb.end(), magicwb.rgb.begin() + 12, magicwb.rgb.end());
            return wb2;
        }
        case PaletteName::Auto:
        case PaletteName::MagicWB:
            break;
    }
    return magicwb;
}

PaletteName ChoosePalette(PaletteName name, std::uint8_t revision, int depth) {
    if (name != PaletteName::Auto) return name;
    return revision == kRevisionOs1 && depth == 2 ? PaletteName::Wb13 : PaletteName::MagicWB;
}

Result<Palette> ParseGimpPalette(std::span<const std::uint8_t> bytes) {
    const auto bad = [](std::string message) {
        return Error{ErrorCode::BadData, std::move(message)};
    };
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    Palette palette;
    std::size_t lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = Trimmed(text.substr(start, end - start));
        start = end + 1;
        ++lineNumber;
        if (lineNumber == 1) {
            if (line != "GIMP Palette") {
                return bad("not a GIMP palette: the first line is not \"GIMP Palette\"");
            }
            continue;
        }
        if (line.empty() || line.front() == '#') continue;
        if (StartsWith(line, "Name:") || StartsWith(line, "Columns:")) continue;
        std::string_view rest = line;
        std::uint8_t rgb[3];
        for (auto& component : rgb) {
            const auto value = TakeComponent(rest);
            if (!value) {
                return bad("line " + std::to_string(lineNumber) +
                           ": a colour is three numbers 0 to 255 (red, green, blue)");
            }
            component = *value;
        }
        if (palette.Count() == kMaxPaletteColours) {
            return Error{ErrorCode::TooLarge, "line " + std::to_string(lineNumber) +
                                                  ": more than " +
                                                  std::to_string(kMaxPaletteColours) + " colours"};
        }
        palette.rgb.insert(palette.rgb.end(), rgb, rgb + 3);
    }
    if (lineNumber == 0) {
        return bad("not a GIMP palette: the file is empty");
    }
    if (palette.Count() == 0) {
        return bad("the palette holds no colour");
    }
    return palette;
}

Result<Palette> ReadGimpPaletteFile(const std::filesystem::path& path) {
    // Read as icons are: through the system's own calls, so any name of the platform opens.
    const Result<std::unique_ptr<IconSource>> file = OpenIconFile(path);
    if (!file) return file.error();
    const std::uint64_t size = (*file)->Size();
    const auto bytes = ReadRest(**file, kMaxPaletteFileBytes);
    if (!bytes)
        return Error{ErrorCode::TooLarge, "the file is too large for a palette (over 1 MiB)"};
    if (bytes->size() != size) return Error{ErrorCode::FileAccess, "the file could not be read"};
    return ParseGimpPalette(*bytes);
}

}  // namespace bitloom
