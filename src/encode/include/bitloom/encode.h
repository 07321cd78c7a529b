// Making icons from pictures: reading PNG, BMP, TIFF and JPEG files (or an icon's own
// picture), reducing their colours, and encoding them into every kind of picture an icon
// carries: classic planar images, NewIcon tooltype lines, OS 3.5 colour images, OS 4 ARGB
// images and PNG icons. What can fail gives a Result whose Error has a text for the user:
// TooLarge names the limit a picture goes past; Refused a request that cannot be made (no
// kind, kinds that exclude each other, pictures of different sizes); BadData, Unsupported or
// FileAccess a picture that cannot be read; LibraryFailed or OutOfMemory a library that failed.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/icon_document.h>
#include <bitloom/palette.h>
#include <bitloom/result.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace bitloom {

// --- pictures ---

// A picture in straight (not premultiplied) red, green, blue and alpha, four bytes a pixel,
// top row first.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool Empty() const { return width == 0 || height == 0; }
    const std::uint8_t* Pixel(int x, int y) const {
        return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    }
    bool operator==(const RgbaImage&) const = default;
};

// Pixels below this alpha count as transparent where a kind has only "clear" or "opaque".
inline constexpr std::uint8_t kOpaqueFrom = 128;

// The picture of a PNG, BMP, TIFF or JPEG file, told apart by their first bytes; an icon file
// gives its best picture (IconPicture).
Result<RgbaImage> ReadPicture(const std::filesystem::path& path);
Result<RgbaImage> DecodePicture(std::span<const std::uint8_t> bytes);
// The normal or the selected picture of an icon's best layer as Bitloom shows it.
Result<RgbaImage> IconPicture(std::span<const std::uint8_t> iconBytes, bool selected = false);
// A picture of Bitloom's reader in straight colours.
RgbaImage StraightPicture(const Bitmap& bitmap);

// --- colours ---

// A picture as palette indices.
struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> indices;  // one a pixel, top row first
    Palette palette;
    // Index 0 stands for the transparent pixels (and only for them).
    bool transparentZero = false;
};

enum class Dither { Off, On };

// Maps a picture to a fixed palette's first 2^depth colours (all of them when depth is larger):
// transparent pixels become colour 0; a picture whose opaque pixels all have palette colours
// keeps them exactly, whatever `dither` says; others go to the nearest colours, with
// error diffusion when asked. A palette without colours is refused.
Result<std::vector<std::uint8_t>> MapToPalette(const RgbaImage& picture, const Palette& palette,
                                               int depth, Dither dither);
// The same for several pictures (an icon's two) at once, one mapping for each.
Result<std::vector<std::vector<std::uint8_t>>> MapToPalette(
    const std::vector<const RgbaImage*>& pictures, const Palette& palette, int depth,
    Dither dither);
// The same mapping by plain nearest colour (squared distance in RGB), without the library;
// the measure the benchmarks compare against.
Result<std::vector<std::uint8_t>> NearestColours(const RgbaImage& picture, const Palette& palette,
                                                 int depth);

// The pictures' own colours in palettes of at most maxColours (2 to 256) including the
// transparent entry 0 when any pixel is transparent: one palette for all of them when their
// colours fit in it together, else one for each. Pictures with few enough colours keep them
// exactly; others are reduced by libimagequant, with error diffusion when asked. Pictures of
// different sizes are refused.
Result<std::vector<IndexedImage>> ReduceColours(const std::vector<const RgbaImage*>& pictures,
                                                int maxColours, Dither dither);

// Bits a pixel needs for `colours` entries: 1 for 1 or 2, up to 8 for 129 to 256.
int BitsForColours(int colours);

// --- the selected picture ---

// The soft ring Workbench draws around a GlowIcon's opaque pixels when it is selected, in
// `colour` (red, green, blue), under the picture itself. The picture keeps its size; the
// ring takes the transparent pixels up to three pixels from the drawing.
RgbaImage GlowPicture(const RgbaImage& picture, const std::uint8_t colour[3]);
// The picture with every colour at two thirds of its brightness.
RgbaImage DarkerPicture(const RgbaImage& picture);
// The highlight colour of Workbench's glow: a warm yellow.
inline constexpr std::uint8_t kGlowColour[3] = {255, 200, 40};

// --- limits of the formats ---

inline constexpr int kMaxClassicSide = 0x7FFF;           // 16-bit gadget sizes, kept positive
inline constexpr int kMaxNewIconEncodeSide = 93;         // what Workbench's NewIcon patch draws
inline constexpr int kMaxColourIconSide = 256;           // FACE stores side - 1 in a byte
inline constexpr int kMaxColourIconColours = 256;        // IMAG stores colours - 1 in a byte
inline constexpr std::size_t kMaxNewIconLine = 127;      // bytes of one tooltype line, "IM1=" too
inline constexpr std::size_t kMaxImagDataBytes = 65536;  // 16-bit byte counts, less one

// --- encoders: the bytes of the parts of an icon ---

// One planar image record: the 20-byte header, then the planes, rows padded to 16 bits.
// PlanePick is 2^depth - 1, PlaneOnOff 0.
Result<std::vector<std::uint8_t>> EncodePlanarImage(const std::vector<std::uint8_t>& indices,
                                                    int width, int height, int depth);

// The tooltype lines of one NewIcon picture ("IM1=" for the normal one, "IM2=" for the
// selected one). "B" marks colour 0 transparent, "C" an opaque picture; palettes of more than
// 256 colours and sides above 93 are refused.
Result<std::vector<std::string>> EncodeNewIcon(const IndexedImage& picture, int number);

// What an OS 3.5 colour icon block holds: one or two palette images (IMAG) and one or two
// ARGB images, all of one size. A second palette image whose palette equals the first's leaves
// it out.
struct ColourIconParts {
    std::vector<IndexedImage> paletteImages;
    std::vector<RgbaImage> argbImages;
    bool frameless = false;
};
// The whole FORM ICON block; odd chunks are followed by a pad byte their size does not count.
Result<std::vector<std::uint8_t>> EncodeColourIcon(const ColourIconParts& parts);
// Run-length coding over `bits`-wide entries as IMAG data uses it.
std::vector<std::uint8_t> RunLengthEncode(std::span<const std::uint8_t> entries, int bits);

// The two PNG streams of a PNG icon's pictures, each from its signature to its end, with no
// attribute chunk (the icon document puts it in). The second is empty when there is no
// selected picture or it differs in size: readers ignore one of another size.
Result<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> EncodePngStreams(
    const RgbaImage& normal, const RgbaImage* selected);

// --- whole icons ---

// The kinds of picture an icon can carry.
enum class IconKind : unsigned {
    Classic = 1,
    NewIcon = 2,
    Colour = 4,  // OS 3.5 palette images
    Argb = 8,    // OS 4 true-colour images
    Png = 16,    // a PNG icon: a file of its own kind, with no classic sections
};
using IconKinds = unsigned;
inline constexpr IconKinds kAllKinds = 31;
// "classic", "newicon", "colour", "argb", "png".
const char* IconKindName(IconKind kind);
// The names of the kinds, comma-separated, oldest first.
std::string IconKindNames(IconKinds kinds);
// A comma-separated list of kind names; nothing when a name is unknown or the list empty.
std::optional<IconKinds> ParseIconKinds(const std::string& text);
// The kinds a new icon carries unless told otherwise: a classic picture for every Workbench,
// an OS 3.5 colour picture for 3.5 and later, which OS 4 and AROS show too.
inline constexpr IconKinds kDefaultKinds = unsigned(IconKind::Classic) | unsigned(IconKind::Colour);
// The kinds besides the classic picture and a PNG icon's, which an icon can do without.
inline constexpr IconKinds kDroppableKinds =
    unsigned(IconKind::NewIcon) | unsigned(IconKind::Colour) | unsigned(IconKind::Argb);
// The kinds asked for, with the classic picture a NewIcon or colour picture needs; refuses a
// PNG icon together with any other kind (it has no room for them), and no kind at all.
Result<IconKinds> CompleteKinds(IconKinds kinds);
// The kinds of picture an icon holds.
IconKinds KindsOf(const IconDocument& document);

enum class SelectedKind { None, Picture, Glow, Darker };

// How pictures become the pictures of an icon.
struct PictureOptions {
    SelectedKind selectedKind = SelectedKind::None;
    RgbaImage selectedPicture;  // for SelectedKind::Picture: the same size as the picture
    // The classic picture's colours and depth (at most 8; none: as many planes as the
    // palette's colours need), and whether colours are dithered where they must change.
    Palette palette = NamedPalette(PaletteName::MagicWB);
    std::optional<int> depth;
    Dither dither = Dither::Off;
    // Colours of NewIcon and colour pictures (2 to 256).
    int maxColours = 256;
};

struct IconRecipe {
    RgbaImage picture;
    IconKinds kinds = kDefaultKinds;
    IconType type = IconType::Project;
    PictureOptions options;
};

// The pictures each kind stores, made from a picture and checked against the kinds' limits.
struct EncodedPictures {
    std::vector<std::uint8_t> classicNormal;        // planar image records
    std::vector<std::uint8_t> classicSelected;      // empty when there is none
    std::vector<std::string> newIconLines;          // "IM1=" and "IM2=" lines
    std::vector<std::uint8_t> colourBlock;          // FORM ICON, or empty
    std::vector<std::uint8_t> pngFirst, pngSecond;  // a PNG icon's streams, or empty
};
// Only the kinds asked for (completed as CompleteKinds does) are made.
Result<EncodedPictures> EncodePictures(const RgbaImage& picture, IconKinds kinds,
                                       const PictureOptions& options);

// A new icon of the recipe's type, with the values Workbench gives a new icon of that type,
// and the pictures of every kind asked for.
Result<IconDocument> MakeIconDocument(const IconRecipe& recipe);
Result<std::vector<std::uint8_t>> MakeIcon(const IconRecipe& recipe);

// Gives an icon the pictures of `kinds` made from a picture, replacing what it held of those
// kinds and keeping everything else: its other pictures, tooltypes, tools, position, stack
// and drawer. A DiskObject asked for a PNG icon, or a PNG icon asked for other kinds, becomes
// a new icon of the other sort carrying the same type, tools, tooltypes, stack and position.
// One that fails leaves the document as it was; so do the two below.
Result<void> PutPictures(IconDocument& document, const RgbaImage& picture, IconKinds kinds,
                         const PictureOptions& options);
// New pictures from a picture, as `bitloom-icon set --picture` and the window make them: of
// the kinds asked for (nothing: those the icon holds), completed as CompleteKinds does. Kinds
// asked for leave out the icon's NewIcon, colour and ARGB pictures of other kinds, which would
// still show the old picture. Whether the icon's bytes changed.
Result<bool> ReplacePictures(IconDocument& document, const RgbaImage& picture,
                             std::optional<IconKinds> kinds, const PictureOptions& options);
// The pictures of an icon's best layer: the normal one, and the selected one when the icon
// holds one of its own (not the one a reader draws for an icon without).
struct OwnPictures {
    RgbaImage normal;
    std::optional<RgbaImage> selected;
};
// An icon that shows no picture has none to give.
Result<OwnPictures> BestPictures(const IconDocument& document);

// Removes the pictures of `kinds` (NewIcon, colour, ARGB); a classic picture or a PNG icon's
// pictures cannot be removed, since the icon would have none.
Result<void> DropPictures(IconDocument& document, IconKinds kinds);

}  // namespace bitloom
