// Fuzz entry point for one icon encoder, chosen when building (BITLOOM_FUZZ_KIND_classic,
// _newicon, _colour, _argb or _png): a picture whose size, pixels and options come from the
// input is made into an icon of that kind. Besides the sanitizers' checks it stops when the
// encoder refuses a picture within the kind's limits, writes what breaks a limit of the format
// (NewIcon lines over 127 bytes, IFF chunks whose sizes do not add up), or writes an icon that
// Bitloom's own reader does not show as the picture: exactly for ARGB and PNG icons and for
// pictures within the palette, within the palette's colours otherwise.
//
// Input: byte 0 and 1 give width and height (1 to 24; with bits 5-7 of byte 2 and bit 7 of
// both set, 1 to 96 from their low 7 bits, 93 for NewIcons, the height then 1 to 24 when the
// width is over 24), byte 2 the options (bits 0-1 the selected picture: none, glow, darker, the
// picture upside down; bit 2 dithering; bit 3 a palette of 16 colours for NewIcon and colour
// pictures; bit 4 the picture in MagicWB's colours); the rest are the pixels, red, green, blue
// and alpha, repeated as the picture needs.
#include <bitloom/alpha.h>
#include <bitloom/encode.h>
#include <bitloom/render.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace bitloom;

#if defined(BITLOOM_FUZZ_KIND_classic)
constexpr IconKind kKind = IconKind::Classic;
constexpr IconLayer kLayer = IconLayer::Classic;
#elif defined(BITLOOM_FUZZ_KIND_newicon)
constexpr IconKind kKind = IconKind::NewIcon;
constexpr IconLayer kLayer = IconLayer::NewIcon;
#elif defined(BITLOOM_FUZZ_KIND_colour)
constexpr IconKind kKind = IconKind::Colour;
constexpr IconLayer kLayer = IconLayer::Colour;
#elif defined(BITLOOM_FUZZ_KIND_argb)
constexpr IconKind kKind = IconKind::Argb;
constexpr IconLayer kLayer = IconLayer::Colour;
#elif defined(BITLOOM_FUZZ_KIND_png)
constexpr IconKind kKind = IconKind::Png;
constexpr IconLayer kLayer = IconLayer::Colour;
#else
#error "define one of BITLOOM_FUZZ_KIND_classic, _newicon, _colour, _argb, _png"
#endif
constexpr bool kTrueColour = kKind == IconKind::Argb || kKind == IconKind::Png;
// A side up to the largest the kind holds, or a little over the NewIcon limit for the others,
// for one input in 32 (bits 5 to 7 of byte 2 and the top bits of bytes 0 and 1 set), the other
// side then at most 24 when the width is long; the others have sides of up to 24. They reach the
// same branches at a fraction of the cost under the sanitizers: large pictures took two thirds
// of the time with one input in eight, and with both sides long the fuzzer's corpus, which
// keeps whatever runs a loop more often, soon held them for four fifths of its pixels.
constexpr int kMaxSide = kKind == IconKind::NewIcon ? kMaxNewIconEncodeSide : 96;
constexpr int kSmallSide = 24;
constexpr std::uint8_t kLargeSides = 0xE0;
constexpr std::uint8_t kLargeSide = 0x80;

bool Large(std::span<const std::uint8_t> data) {
    return data.size() > 2 && (data[2] & kLargeSides) == kLargeSides &&
           (data[0] & kLargeSide) != 0 && (data[1] & kLargeSide) != 0;
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "fuzz_icon_encode: %s\n", what.c_str());
    std::abort();
}

RgbaImage Picture(std::span<const std::uint8_t> data, bool magicWB) {
    const bool large = Large(data);
    const int side = large ? kMaxSide : kSmallSide;
    const std::uint8_t mask = large ? std::uint8_t(~kLargeSide) : 0xFF;
    const int width = data.size() > 0 ? (data[0] & mask) % side + 1 : 1;
    int height = data.size() > 1 ? (data[1] & mask) % side + 1 : 1;
    if (width > kSmallSide) height = (height - 1) % kSmallSide + 1;  // one long side at most
    const auto pixels = data.size() > 3 ? data.subspan(3) : std::span<const std::uint8_t>();
    RgbaImage picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 0)};
    const Palette palette = NamedPalette(PaletteName::MagicWB);
    for (std::size_t i = 0; i < picture.rgba.size() && !pixels.empty(); ++i)
        picture.rgba[i] = pixels[i % pixels.size()];
    if (magicWB) {
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4)
            std::memcpy(&picture.rgba[i], &palette.rgb[picture.rgba[i] % 8 * 3], 3);
    }
    return picture;
}

RgbaImage UpsideDown(const RgbaImage& picture) {
    RgbaImage out = picture;
    const std::size_t row = std::size_t(picture.width) * 4;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(&out.rgba[std::size_t(y) * row],
                    &picture.rgba[std::size_t(picture.height - 1 - y) * row], row);
    return out;
}

std::uint32_t BE32(std::span<const std::uint8_t> b, std::size_t at) {
    return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 |
           std::uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// The limits are checked on the document the encoders filled, which is what the icon holds.
void CheckFormatLimits(const IconDocument& document) {
    for (const auto& line : document.ToolTypes())
        if (line.size() > kMaxNewIconLine)
            Fail("a NewIcon line of " + std::to_string(line.size()) + " bytes");
    const auto form = document.ColourIconBlock();
    if (form.empty()) return;
    if (BE32(form, 4) != form.size() - 8) Fail("the FORM's size is not what follows it");
    std::size_t at = 12;
    while (at < form.size()) {
        if (at + 8 > form.size()) Fail("a chunk header runs past the block");
        const std::uint64_t end = at + 8 + std::uint64_t(BE32(form, at + 4));
        if (end > form.size()) Fail("a chunk runs past the block");
        at = std::size_t(end + (end - at) % 2);  // odd chunks are followed by a pad byte
    }
    if (at != form.size()) Fail("the pad bytes do not add up");
}

// Whether a pixel's colour is one of the palette's.
bool InPalette(const std::uint8_t* rgb, const Palette& palette) {
    for (std::size_t i = 0; i < palette.Count(); ++i)
        if (std::memcmp(rgb, &palette.rgb[i * 3], 3) == 0) return true;
    return false;
}

void CheckPicture(const RgbaImage& given, const Bitmap& shown, const IconRecipe& recipe,
                  bool exact) {
    if (shown.Width() != given.width || shown.Height() != given.height)
        Fail("the picture changed size");
    for (int y = 0; y < given.height; ++y) {
        const std::uint8_t* line = shown.Line(y);
        for (int x = 0; x < given.width; ++x) {
            const std::uint8_t* want = given.Pixel(x, y);
            const auto got = StraightRgba(line + 4 * std::size_t(x), shown.HasAlpha());
            if (kKind == IconKind::Classic) {
                // Classic pictures carry no alpha: a clear pixel is colour 0.
                if (want[3] < kOpaqueFrom &&
                    std::memcmp(got.data(), recipe.options.palette.rgb.data(), 3) != 0)
                    Fail("a clear pixel is not colour 0");
                if (!InPalette(got.data(), recipe.options.palette))
                    Fail("a colour outside the palette");
                if (exact && want[3] >= kOpaqueFrom && std::memcmp(got.data(), want, 3) != 0)
                    Fail("a palette colour changed");
                continue;
            }
            const std::uint8_t alpha = kTrueColour ? want[3] : (want[3] < kOpaqueFrom ? 0 : 255);
            if (got[3] != alpha) Fail("alpha changed");
            if (alpha == 0 || !exact) continue;
            // Partial alpha is kept over white by the reader's picture, which rounds colours.
            const int slack = alpha == 255 ? 0 : 255 / alpha + 1;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(got[std::size_t(c)]) - int(want[c])) > slack)
                    Fail("a colour changed");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const std::uint8_t options = size > 2 ? data[2] : 0;
    IconRecipe recipe;
    recipe.kinds = unsigned(kKind);
    recipe.picture = Picture(input, (options & 16) != 0);
    const SelectedKind selected[] = {SelectedKind::None, SelectedKind::Glow, SelectedKind::Darker,
                                     SelectedKind::Picture};
    recipe.options.selectedKind = selected[options & 3];
    if (recipe.options.selectedKind == SelectedKind::Picture)
        recipe.options.selectedPicture = UpsideDown(recipe.picture);
    recipe.options.dither = (options & 4) ? Dither::On : Dither::Off;
    recipe.options.maxColours = (options & 8) ? 16 : 256;

    // The document MakeIcon writes, made once: encoding is most of an input's time.
    Result<IconDocument> document = MakeIconDocument(recipe);
    if (!document) {
        // ARGB data that compresses to more than its chunk can count is the one refusal a
        // picture within the sides may get.
        if (!(kKind == IconKind::Argb && document.error().code == ErrorCode::TooLarge))
            Fail("refused: " + document.error().message);
        return 0;
    }
    CheckFormatLimits(*document);
    const std::vector<std::uint8_t> icon = document->Write();

    Bitmap normal, shownSelected;
    RenderOptions render;
    render.layer = kLayer;
    render.paletteColours = recipe.options.palette;
    const RenderResult result = RenderIconData(icon, render, normal, shownSelected);
    if (!result.messages.empty()) Fail("the reader complained: " + result.messages.front().text);
    if (!result.shown) Fail("the icon is not shown");
    // Palette kinds are exact where the picture's colours fit the palette.
    const auto fits = [&](const RgbaImage& picture) {
        if (kKind == IconKind::Classic) return (options & 16) != 0;
        if (kTrueColour) return true;
        // Its distinct opaque colours, and one entry for the clear pixels.
        std::vector<std::uint32_t> colours;
        bool clear = false;
        for (std::size_t i = 0; i < picture.rgba.size(); i += 4) {
            if (picture.rgba[i + 3] < kOpaqueFrom) {
                clear = true;
                continue;
            }
            colours.push_back(std::uint32_t(picture.rgba[i]) << 16 |
                              std::uint32_t(picture.rgba[i + 1]) << 8 | picture.rgba[i + 2]);
        }
        std::sort(colours.begin(), colours.end());
        const auto distinct = std::unique(colours.begin(), colours.end()) - colours.begin();
        return distinct + (clear ? 1 : 0) <= recipe.options.maxColours;
    };
    CheckPicture(recipe.picture, normal, recipe, fits(recipe.picture));
    if (recipe.options.selectedKind == SelectedKind::Picture) {
        CheckPicture(recipe.options.selectedPicture, shownSelected, recipe,
                     fits(recipe.options.selectedPicture));
    }
    return 0;
}
