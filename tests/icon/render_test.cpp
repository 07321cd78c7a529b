// Loading with the user's choices: palettes, layers, transparency of colour 0, the selected
// picture as Workbench draws it, and NewIcons of more than 256 colours.
#include <bitloom/alpha.h>
#include <bitloom/palette.h>
#include <bitloom/render.h>

#include "colour_icon_builder.h"
#include "icon_builder.h"
#include "newicon_builder.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <stdlib.h>

namespace bitloom {
namespace {

using namespace bitloom::testing;

using Rgba = std::array<std::uint8_t, 4>;

// Red, green, blue and byte 3 of a pixel.
Rgba At(const Bitmap& bitmap, int x, int y) {
    // A pixel is four bytes stored as blue, green, red and byte 3, so the colour bytes are read in
    // reverse to give red first. Byte 3 holds the alpha in pictures that have one.
    const std::uint8_t* p = bitmap.Line(y) + 4 * x;
    return {p[2], p[1], p[0], p[3]};
}

// Splits 0xRRGGBB into bytes, so 0xC86432 gives 200, 100, 50. Alpha defaults to 0 because a
// picture without alpha keeps 0 in byte 3; where the picture has alpha, a test passes 255 for a
// pixel that is drawn.
Rgba Opaque(std::uint32_t rgb, std::uint8_t alpha = 0) {
    return {std::uint8_t(rgb >> 16), std::uint8_t(rgb >> 8), std::uint8_t(rgb), alpha};
}

// Sets the gadget flags and the revision (the low byte of the gadget's user data).
Bytes WithGadget(Bytes icon, std::uint16_t flags, std::uint8_t revision) {
    // The icon header is big-endian: the flags word takes bytes 16 and 17, high byte first, and
    // the four bytes of user data end at byte 47. The icon must already hold at least 48 bytes. It
    // is taken by value, so the caller's copy keeps its old header.
    icon[16] = std::uint8_t(flags >> 8);
    icon[17] = std::uint8_t(flags);
    icon[47] = revision;
    return icon;
}

// A 4 by 1 picture of colours 0, 1, 2 and 3 in `depth` planes.
Bytes FourColours(int depth) {
    // The plane mask has one bit for each plane: depth 2 gives 3 and depth 3 gives 7. The indices
    // stop at 3, so a third plane is all zero bits and both depths show the same four colours.
    return ImageRecord(4, 1, depth, std::uint8_t((1 << depth) - 1), [](int x, int) { return x; });
}

// Runs a whole render into two bitmaps that live as long as the test. Several tests render twice
// into the same bitmaps, which also shows that nothing of the first result lingers in the second.
class RenderTest : public ::testing::Test {
protected:
    RenderResult Render(const Bytes& bytes, const RenderOptions& options) {
        // The bytes are kept in the fixture, so they outlive the call and a test can hand the same
        // icon to another reader afterwards.
        data = bytes;
        return RecordedRender(data, options, owner, unselected, selected);
    }
    RecordingOwner owner;
    Bitmap unselected, selected;
    Bytes data;
};

// --- palettes ---

struct PaletteCase {
    const char* name;
    PaletteName palette;
    int depth;
    // Counts only when the palette is Auto, which chooses its colours by revision and depth.
    std::uint8_t revision;
    std::array<std::uint32_t, 4> colours;  // of indices 0 to 3
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << c.name;
}

class PaletteRender : public RenderTest, public ::testing::WithParamInterface<PaletteCase> {};

// The same colours as the first four entries of StandardPalette: 0x959595 is 149, 149, 149 and
// 0x3B67A2 is 59, 103, 162.
constexpr std::array<std::uint32_t, 4> kMagicWB = {0x959595, 0x000000, 0xFFFFFF, 0x3B67A2};
constexpr std::array<std::uint32_t, 4> kWb13 = {0x55AAFF, 0xFFFFFF, 0x000000, 0xFF8800};
constexpr std::array<std::uint32_t, 4> kWb2 = {0xAAAAAA, 0x000000, 0xFFFFFF, 0x6688BB};

// The named palettes are paired with a revision for which Auto would choose other colours: MagicWB
// with revision 0, where Auto takes Wb13, and the other two with revision 1, where Auto takes
// MagicWB. A name that was ignored in favour of the revision would therefore fail.
INSTANTIATE_TEST_SUITE_P(
    Names, PaletteRender,
    ::testing::Values(PaletteCase{"MagicWB", PaletteName::MagicWB, 2, 0, kMagicWB},
                      PaletteCase{"Wb13", PaletteName::Wb13, 2, 1, kWb13},
                      PaletteCase{"Wb2", PaletteName::Wb2, 2, 1, kWb2},
                      PaletteCase{"AutoRevision0", PaletteName::Auto, 2, 0, kWb13},
                      PaletteCase{"AutoRevision1", PaletteName::Auto, 2, 1, kMagicWB},
                      // OS 1.x had four colours; a three-plane picture is not one of its own.
                      PaletteCase{"AutoRevision0ThreePlanes", PaletteName::Auto, 3, 0, kMagicWB}),
    [](const auto& info) { return info.param.name; });

TEST_P(PaletteRender, ClassicPicturesTakeThePaletteColours) {
    const PaletteCase c = GetParam();
    const Bytes icon = WithGadget(
        BuildIcon({.unselected = FourColours(c.depth), .selected = FourColours(c.depth)}), 0,
        c.revision);
    const RenderResult result = Render(icon, {.palette = c.palette});
    ASSERT_TRUE(result.shown);
    EXPECT_EQ(result.revision, c.revision);
    // Both pictures were built from the same indices, so one table of colours serves for the two.
    // No transparency was asked for, hence no alpha and 0 in byte 3.
    for (const Bitmap* picture : {&unselected, &selected}) {
        ASSERT_EQ(picture->Width(), 4);
        EXPECT_FALSE(picture->HasAlpha());
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(*picture, x, 0), Opaque(c.colours[x])) << x;
    }
    EXPECT_EQ(owner.redraws, 1);
}

TEST_F(RenderTest, Wb2KeepsTheUpperFourColoursOfTheEightColourTable) {
    const Bytes icon =
        BuildIcon({.unselected = ImageRecord(8, 1, 3, 7, [](int x, int) { return x; })});
    Render(icon, {.palette = PaletteName::Wb2});
    // Starts at 4 because Wb2 replaces only indices 0 to 3, which the palette cases above cover.
    // Indices 4 to 7 need the third plane and keep their standard colours.
    for (int x = 4; x < 8; ++x) {
        const std::uint8_t* rgb = StandardPalette + 3 * x;
        EXPECT_EQ(At(unselected, x, 0), (Rgba{rgb[0], rgb[1], rgb[2], 0})) << x;
    }
}

TEST_F(RenderTest, PaletteFileColoursReplaceTheNamedPaletteAndRepeatPastTheirCount) {
    Palette three{{10, 20, 30, 40, 50, 60, 70, 80, 90}};
    // Two planes and revision 0 would make Auto take the Wb13 colours, so the test also shows that
    // colours given by the caller win over that choice.
    const Bytes icon = WithGadget(BuildIcon({.unselected = FourColours(2)}), 0, 0);
    Render(icon, {.palette = PaletteName::Auto, .paletteColours = three});
    EXPECT_EQ(At(unselected, 0, 0), (Rgba{10, 20, 30, 0}));
    EXPECT_EQ(At(unselected, 2, 0), (Rgba{70, 80, 90, 0}));
    EXPECT_EQ(At(unselected, 3, 0), (Rgba{10, 20, 30, 0}));  // 3 modulo 3
}

TEST_F(RenderTest, DefaultOptionsGiveWhatTheLoadingSequenceGives) {
    const Bytes icon = BuildIcon({.unselected = FourColours(2)});
    Render(icon, {});
    Bitmap a, b;
    // A second reader decodes the bytes that Render left in the fixture, into bitmaps of its own,
    // so the two results can be compared pixel by pixel.
    RecordingReader reader(owner, a, b);
    reader.LoadIconData(data);
    ASSERT_EQ(unselected.Width(), a.Width());
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(unselected, x, 0), At(a, x, 0));
    EXPECT_TRUE(selected.Empty());
}

// --- the palette file reader ---

struct GimpCase {
    const char* name;
    std::string text;
    std::string error;  // empty when the text is good
    // Three bytes for each colour, in the order red, green, blue. Not looked at in the cases that
    // name an error.
    std::vector<std::uint8_t> rgb;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const GimpCase& c, std::ostream* os) {
    *os << c.name;
}

class GimpPalette : public ::testing::TestWithParam<GimpCase> {};

INSTANTIATE_TEST_SUITE_P(
    Files, GimpPalette,
    ::testing::Values(GimpCase{"Full",
                               "GIMP Palette\nName: Test\nColumns: 4\n# a comment\n\n"
                               "255   0  10\tRed\n  0 128 255 Blue sky\n",
                               "",
                               {255, 0, 10, 0, 128, 255}},
                      GimpCase{"WindowsLineEnds", "GIMP Palette\r\n1 2 3\r\n", "", {1, 2, 3}},
                      GimpCase{"NoFinalLineEnd", "GIMP Palette\n1 2 3", "", {1, 2, 3}},
                      GimpCase{"Empty", "", "not a GIMP palette: the file is empty", {}},
                      GimpCase{"WrongFirstLine",
                               "JASC-PAL\n0100\n",
                               "not a GIMP palette: the first line is not \"GIMP Palette\"",
                               {}},
                      GimpCase{
                          "NoColour", "GIMP Palette\nName: x\n", "the palette holds no colour", {}},
                      GimpCase{"TwoNumbers",
                               "GIMP Palette\n1 2\n",
                               "line 2: a colour is three numbers 0 to 255 (red, green, blue)",
                               {}},
                      GimpCase{"Above255",
                               "GIMP Palette\n# x\n1 2 256\n",
                               "line 3: a colour is three numbers 0 to 255 (red, green, blue)",
                               {}},
                      GimpCase{"Negative",
                               "GIMP Palette\n-1 2 3\n",
                               "line 2: a colour is three numbers 0 to 255 (red, green, blue)",
                               {}},
                      GimpCase{"NumberRunsIntoWord",
                               "GIMP Palette\n1 2 3x\n",
                               "line 2: a colour is three numbers 0 to 255 (red, green, blue)",
                               {}}),
    [](const auto& info) { return info.param.name; });

TEST_P(GimpPalette, ReadsColoursOrSaysWhatIsWrong) {
    const GimpCase c = GetParam();
    // The span only points into the string of c, so c has to stay alive for the whole call.
    const auto palette = ParseGimpPalette(
        std::span(reinterpret_cast<const std::uint8_t*>(c.text.data()), c.text.size()));
    if (c.error.empty()) {
        // ASSERT rather than EXPECT, since the next line reads through the result, which holds a
        // palette only on success.
        ASSERT_TRUE(palette) << palette.error().message;
        EXPECT_EQ(palette->rgb, c.rgb);
    } else {
        ASSERT_FALSE(palette);
        EXPECT_EQ(palette.error(), (Error{ErrorCode::BadData, c.error}));
    }
}

TEST(GimpPaletteLimits, TwoHundredFiftySixColoursAndNoMore) {
    std::string text = "GIMP Palette\n";
    for (int i = 0; i < 256; ++i) text += std::to_string(i) + " 0 0\n";
    // Makes a new span at each call. Appending to the string may move its storage, and a span
    // taken before that would point at freed memory.
    auto bytes = [&] {
        return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    const auto full = ParseGimpPalette(bytes());
    ASSERT_TRUE(full) << full.error().message;
    EXPECT_EQ(full->Count(), 256u);
    text += "1 1 1\n";
    const auto over = ParseGimpPalette(bytes());
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error(), (Error{ErrorCode::TooLarge, "line 258: more than 256 colours"}));
}

TEST(GimpPaletteLimits, FilesThatCannotBeReadOrAreTooLargeSaySo) {
    // Declared first so that the folder outlives every file made in it below.
    const TempFolder temp;
    const std::filesystem::path folder = temp.Path();
    const auto missing = ReadGimpPaletteFile(folder / "missing.gpl");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (Error{ErrorCode::FileAccess, "No such file or directory"}));
    // Opening a folder as a file fails too, but only the presence of a message is checked here,
    // not its wording.
    const auto folderRead = ReadGimpPaletteFile(folder);
    ASSERT_FALSE(folderRead);
    EXPECT_FALSE(folderRead.error().message.empty());

    const auto large = folder / "large.gpl";
    {
        // The inner block closes the stream, which flushes it, before the file is read back.
        std::ofstream out(large, std::ios::binary);
        out << "GIMP Palette\n";
        // The heading adds 13 bytes to a filler that already has the full permitted size, so the
        // file is just over the limit. The filler is a single comment line, so the size is what
        // gets reported and not a bad colour.
        out << std::string(std::size_t(kMaxPaletteFileBytes), '#');
    }
    const auto tooLarge = ReadGimpPaletteFile(large);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error(),
              (Error{ErrorCode::TooLarge, "the file is too large for a palette (over 1 MiB)"}));

    // The unnamed stream below is destroyed at the end of its statement, so the file is complete
    // and closed before it is read.
    const auto good = folder / "good.gpl";
    { std::ofstream(good, std::ios::binary) << "GIMP Palette\n7 8 9\n"; }
    const auto palette = ReadGimpPaletteFile(good);
    ASSERT_TRUE(palette) << palette.error().message;
    EXPECT_EQ(palette->rgb, (std::vector<std::uint8_t>{7, 8, 9}));
}

TEST(PaletteNames, ParseWhatTheyPrint) {
    // Each name must survive being printed and parsed again, so a new palette name has to be added
    // to both functions and to this list.
    for (PaletteName name :
         {PaletteName::Auto, PaletteName::MagicWB, PaletteName::Wb13, PaletteName::Wb2}) {
        EXPECT_EQ(ParsePaletteName(PaletteNameText(name)), name);
    }
    // Matching is by exact case: this all-capital spelling is refused.
    EXPECT_FALSE(ParsePaletteName("WB13"));
    EXPECT_FALSE(ParsePaletteName(""));
}

// --- layers ---

// A classic icon with a NewIcon and a colour icon block: planar colour 1 (black), NewIcon
// colour (1, 2, 3), IMAG colour (200, 100, 50); each layer 4 by 2 pixels.
Bytes ThreeLayerIcon() {
    // All eight pixels use index 0, the one palette entry. The mark 'C' leaves the picture without
    // alpha, so its pixels carry 0 in byte 3.
    NewIconPicture newIcon{.width = 4,
                           .height = 2,
                           .palette = {1, 2, 3},
                           .pixels = std::vector<std::uint8_t>(8, 0),
                           .transparency = 'C'};
    // One image of one colour: eight index bytes, all 0, for 4 by 2 pixels. With no second image
    // in the form, a selected picture has to be derived from this one.
    const Bytes form = ColourIconForm(
        {FaceChunk(4, 2),
         ImagChunk({.colours = 1, .image = Bytes(8, 0), .palette = {200, 100, 50}})});
    return IconWithColourBlock(form, {.toolTypes = NewIconLines("IM1=", newIcon)});
}

struct LayerCase {
    IconLayer layer;
    PictureSource source;
    // Includes byte 3: 255 for the colour icon, whose picture has alpha, and 0 for the planar
    // picture and the NewIcon.
    Rgba colour;
    bool selectedComplement;  // the colour icon's one image gives a complemented selected one
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const LayerCase& c, std::ostream* os) {
    *os << IconLayerName(c.layer);
}

class LayerRender : public RenderTest, public ::testing::WithParamInterface<LayerCase> {};

// Best must give the same result as Colour here, since the colour icon wins when all three layers
// are present. The three layers have different colours, so a picture taken from the wrong one
// shows at once.
INSTANTIATE_TEST_SUITE_P(
    Layers, LayerRender,
    ::testing::Values(
        LayerCase{IconLayer::Best, PictureSource::ColourIcon, {200, 100, 50, 255}, true},
        LayerCase{IconLayer::Classic, PictureSource::Planar, {0, 0, 0, 0}, false},
        LayerCase{IconLayer::NewIcon, PictureSource::NewIcon, {1, 2, 3, 0}, false},
        LayerCase{IconLayer::Colour, PictureSource::ColourIcon, {200, 100, 50, 255}, true}),
    [](const auto& info) { return std::string(IconLayerName(info.param.layer)); });

TEST_P(LayerRender, EachLayerOfAnIconThatHoldsAllThree) {
    const LayerCase c = GetParam();
    const RenderResult result = Render(ThreeLayerIcon(), {.layer = c.layer});
    EXPECT_TRUE(owner.messages.empty());
    ASSERT_TRUE(result.shown);
    EXPECT_TRUE(result.layerPresent);
    EXPECT_EQ(result.unselectedSource, c.source);
    ASSERT_EQ(unselected.Width(), 4);
    ASSERT_EQ(unselected.Height(), 2);
    // The last pixel of the last row, so a wrong row length or a picture cut short would show.
    EXPECT_EQ(At(unselected, 3, 1), c.colour);
    EXPECT_EQ(selected.Empty(), !c.selectedComplement);
    EXPECT_EQ(owner.redraws, 1);
}

// A colour icon whose planar selected picture has PlanePick 0 (nothing stored, drawn all in
// the PlaneOnOff colour), while its writer still left a plane of the depth in the file, as
// some installers' icons do. The classic layer shows both planar pictures; the colour layer,
// which the default shows, is found after the stored plane.
TEST_F(RenderTest, ClassicLayerShowsASelectedPictureWithNoPlanePicked) {
    // Depth 1, PlanePick 0 and PlaneOnOff 1: each pixel gets index 1 without a byte of plane data.
    Bytes selectedImage = ImageHeader(4, 2, 1, 0, 1);
    // Two rows of two bytes, as four pixels are padded to a 16-bit word. The bytes are zero on
    // purpose: decoded as a plane they would give colour 0, grey, instead of the black checked
    // below.
    Append(selectedImage, Bytes(2 * 2, 0x00));  // the writer's plane, which PlanePick leaves unread
    const Bytes form = ColourIconForm(
        {FaceChunk(4, 2),
         ImagChunk({.colours = 1, .image = Bytes(8, 0), .palette = {200, 100, 50}})});
    const Bytes icon = IconWithColourBlock(
        form,
        {.unselected = SolidImage(4, 2, 2), .selected = selectedImage, .hasToolTypes = false});

    RenderResult result = Render(icon, {.layer = IconLayer::Classic});
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(result.unselectedSource, PictureSource::Planar);
    EXPECT_EQ(result.selectedSource, PictureSource::Planar);
    ASSERT_EQ(selected.Width(), 4);
    ASSERT_EQ(selected.Height(), 2);
    EXPECT_EQ(At(selected, 3, 1), Opaque(0x000000));  // index 1: black

    // The same icon with default options must still reach the colour block, although four bytes
    // that the planar decoder does not consume lie before it.
    result = Render(icon, {});
    EXPECT_EQ(result.unselectedSource, PictureSource::ColourIcon);
    EXPECT_EQ(At(unselected, 3, 1), Opaque(0xC86432, 255));
    EXPECT_TRUE(owner.messages.empty());
}

TEST_F(RenderTest, AMissingLayerLeavesBothPicturesEmpty) {
    for (IconLayer layer : {IconLayer::NewIcon, IconLayer::Colour}) {
        // The icon does have planar pictures, even a selected one, but they do not stand in for
        // the layer asked for. An absent layer is not a failure either: no message is shown.
        const RenderResult result =
            Render(BuildIcon({.selected = SolidImage(4, 2, 2)}), {.layer = layer});
        EXPECT_FALSE(result.layerPresent) << IconLayerName(layer);
        EXPECT_TRUE(unselected.Empty());
        EXPECT_TRUE(selected.Empty());
        EXPECT_EQ(result.unselectedSource, PictureSource::None);
        EXPECT_EQ(result.selectedSource, PictureSource::None);
    }
    EXPECT_TRUE(owner.messages.empty());
}

TEST_F(RenderTest, AFailedLoadShowsItsBoxWhicheverLayerIsAsked) {
    Bytes icon = BuildIcon({});
    // Breaks the magic number at the very start of the header, so the load fails before any
    // picture is read. The message is the same as without a layer choice, and no redraw follows.
    icon[0] = 0;
    const RenderResult result = Render(icon, {.layer = IconLayer::Classic});
    EXPECT_EQ(owner.Texts(),
              std::vector<std::string>{"Unable to read icon header.\nWrong magic number."});
    EXPECT_FALSE(result.shown);
    EXPECT_FALSE(result.layerPresent);
    EXPECT_EQ(owner.redraws, 0);
}

// --- transparency of colour 0 ---

TEST_F(RenderTest, ClassicColourZeroIsTransparentAroundTheDrawingNotInside) {
    // 5 by 5: a frame of colour 1 around a 3 by 3 block whose centre is colour 0 again, and
    // colour 0 outside the frame along the top row.
    const auto pixel = [](int x, int y) {
        // From the top the rows are 00000, 11111, 12221, 12021 and 11111. The 0 at (2, 3) has no
        // path of colour 0 to the border, while the top row lies on the border itself.
        if (y == 0) return 0;
        if (x == 2 && y == 3) return 0;
        return x == 0 || x == 4 || y == 1 || y == 4 ? 1 : 2;
    };
    const Bytes icon = BuildIcon({.unselected = ImageRecord(5, 5, 2, 3, pixel)});
    Render(icon, {.classicTransparency = true});
    ASSERT_TRUE(unselected.HasAlpha());
    // A transparent pixel keeps its grey colour bytes; only byte 3 tells it from the enclosed grey
    // pixel below.
    EXPECT_EQ(At(unselected, 2, 0), Opaque(0x959595, 0));    // at the edge
    EXPECT_EQ(At(unselected, 2, 3), Opaque(0x959595, 255));  // inside the frame: drawn grey
    EXPECT_EQ(At(unselected, 0, 1), Opaque(0x000000, 255));
    EXPECT_EQ(At(unselected, 2, 2), Opaque(0xFFFFFF, 255));

    // Renders again into the same bitmap without the option: the alpha of the first render must be
    // gone.
    Render(icon, {});
    EXPECT_FALSE(unselected.HasAlpha());
    EXPECT_EQ(At(unselected, 2, 0), Opaque(0x959595));
}

TEST_F(RenderTest, NewIconsFollowTheirOwnMarkAndColourIconsKeepTheirAlpha) {
    NewIconPicture picture{
        .width = 2, .height = 1, .palette = {9, 8, 7, 1, 2, 3}, .pixels = {0, 1}};
    // The classic option is tried both ways with both marks, and whether there is alpha must
    // follow the mark alone.
    for (bool classic : {false, true}) {
        for (char mark : {'B', 'C'}) {
            picture.transparency = mark;
            Render(BuildIcon({.toolTypes = NewIconLines("IM1=", picture)}),
                   {.layer = IconLayer::NewIcon, .classicTransparency = classic});
            EXPECT_EQ(unselected.HasAlpha(), mark == 'B');
            // Holds for both marks for different reasons: with 'B' colour 0 is transparent, with
            // 'C' the picture has no alpha and byte 3 stays 0.
            EXPECT_EQ(At(unselected, 0, 0)[3], 0);
        }
    }
    const Bytes form =
        ColourIconForm({FaceChunk(2, 1), ImagChunk({.colours = 2,
                                                    .transparent = true,
                                                    .image = {0, 1},
                                                    .palette = {10, 20, 30, 40, 50, 60}})});
    Render(IconWithColourBlock(form), {.classicTransparency = true});
    // The colour icon marks its index 0 as transparent. That comes from the icon's own data, so
    // pixel 0 has alpha 0 and pixel 1 is opaque, with the classic option on.
    ASSERT_TRUE(unselected.HasAlpha());
    EXPECT_EQ(StraightRgba(unselected, 1, 0), (std::array<std::uint8_t, 4>{40, 50, 60, 255}));
    EXPECT_EQ(StraightRgba(unselected, 0, 0)[3], 0);
}

// --- the selected picture as Workbench draws it ---

struct HighlightCase {
    const char* name;
    // The low two bits choose the highlight: 0 complement, 1 backfill, 2 a picture of its own, 3
    // none. The bit 0x0004 is set in all four cases and does not change the choice.
    std::uint16_t flags;
    // With two planes the complement of an index is 3 minus it: 0 becomes 3, 1 becomes 2 and 2
    // becomes 1.
    std::array<int, 5> indices;  // of the selected picture's middle row
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const HighlightCase& c, std::ostream* os) {
    *os << c.name;
}

class WorkbenchSelected : public RenderTest, public ::testing::WithParamInterface<HighlightCase> {};

// 5 by 3, two planes: colour 0 around, a row 0 1 0 2 0 in the middle with 0 at both ends
// connected to the border, and the centre 0 enclosed by colour 3 above and below.
int HighlightPixel(int x, int y) {
    // The centre 0 has 1 and 2 beside it and 3 above and below, but touches border pixels of
    // colour 0 at its corners. Backfill must still treat it as enclosed, so the surround spreads
    // only sideways, up and down, not diagonally.
    if (y == 1) return std::array{0, 1, 0, 2, 0}[std::size_t(x)];
    return x == 2 ? 3 : 0;
}

INSTANTIATE_TEST_SUITE_P(Modes, WorkbenchSelected,
                         ::testing::Values(HighlightCase{"Complement", 0x0004, {3, 2, 3, 1, 3}},
                                           HighlightCase{"Backfill", 0x0005, {0, 2, 3, 1, 0}},
                                           // No picture of its own to show: complemented.
                                           HighlightCase{
                                               "ImageWithoutImage", 0x0006, {3, 2, 3, 1, 3}},
                                           HighlightCase{"None", 0x0007, {0, 1, 0, 2, 0}}),
                         [](const auto& info) { return info.param.name; });

TEST_P(WorkbenchSelected, DrawsAMissingSelectedPictureByTheHighlightFlags) {
    const HighlightCase c = GetParam();
    // Revision 1 goes with the standard colours that the loop below compares against.
    const Bytes icon =
        WithGadget(BuildIcon({.unselected = ImageRecord(5, 3, 2, 3, HighlightPixel)}), c.flags, 1);
    RenderResult result = Render(icon, {.selected = SelectedMode::Workbench});
    // Set for the flags value None as well, where the highlighted picture is simply the normal one
    // unchanged.
    ASSERT_TRUE(result.selectedHighlighted);
    EXPECT_EQ(result.selectedSource, PictureSource::Planar);
    ASSERT_EQ(selected.Width(), 5);
    ASSERT_EQ(selected.Height(), 3);
    for (int x = 0; x < 5; ++x) {
        const std::uint8_t* rgb = StandardPalette + 3 * c.indices[std::size_t(x)];
        EXPECT_EQ(At(selected, x, 1), (Rgba{rgb[0], rgb[1], rgb[2], 0})) << x;
    }
    // The normal picture is untouched; stored mode keeps the selected picture empty.
    EXPECT_EQ(At(unselected, 1, 1), Opaque(0x000000));
    // The earlier render filled the selected bitmap, so this also checks that a render in stored
    // mode empties it.
    result = Render(icon, {});
    EXPECT_TRUE(selected.Empty());
    EXPECT_FALSE(result.selectedHighlighted);
}

TEST_F(RenderTest, BackfillWithTransparencyLeavesTheSurroundTransparent) {
    // Flags 1 asks for backfill. It leaves the 0 pixels joined to the border as they are, so these
    // can turn transparent, while the enclosed centre becomes index 3 and must be opaque.
    const Bytes icon =
        WithGadget(BuildIcon({.unselected = ImageRecord(5, 3, 2, 3, HighlightPixel)}), 1, 1);
    Render(icon, {.classicTransparency = true, .selected = SelectedMode::Workbench});
    ASSERT_TRUE(selected.HasAlpha());
    EXPECT_EQ(At(selected, 0, 1)[3], 0);
    EXPECT_EQ(At(selected, 2, 1)[3], 255);  // enclosed colour 0, complemented to 3
}

TEST_F(RenderTest, AStoredSelectedPictureIsNeverReplaced) {
    // Flags 0 asks for a complement, but highlighting applies only when the icon stores no
    // selected picture.
    const Bytes icon = WithGadget(
        BuildIcon({.unselected = SolidImage(4, 2, 1), .selected = SolidImage(4, 2, 2)}), 0, 1);
    const RenderResult result = Render(icon, {.selected = SelectedMode::Workbench});
    EXPECT_FALSE(result.selectedHighlighted);
    EXPECT_EQ(At(selected, 0, 0), Opaque(0xFFFFFF));
}

// --- NewIcons of more than 256 colours ---

TEST_F(RenderTest, NewIconOf257ColoursDecodesNineBitPixels) {
    // Indices 0 to 256 need nine bits for each pixel, one more than a byte holds, so the pixels go
    // into widePixels.
    NewIconPicture picture{.width = 3, .height = 1, .transparency = 'B'};
    for (int i = 0; i < 257; ++i) {
        // Entry i is (i modulo 256, i / 2, 255 - i modulo 256). Entries 0 and 256 then share red
        // and blue and differ in green alone, 0 against 128, which exposes an index cut to eight
        // bits.
        picture.palette.insert(picture.palette.end(),
                               {std::uint8_t(i), std::uint8_t(i / 2), std::uint8_t(255 - i % 256)});
    }
    // Entry 256, entry 1, and 300, which lies beyond the palette: 300 modulo 257 is 43.
    picture.widePixels = {256, 1, 300};
    const Bytes icon = BuildIcon({.toolTypes = NewIconLines("IM1=", picture)});
    // The icon has no colour block, so Best must settle on the NewIcon and give the same pixels.
    for (IconLayer layer : {IconLayer::Best, IconLayer::NewIcon}) {
        const RenderResult result = Render(icon, {.layer = layer});
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(owner.messages.empty()) << owner.Texts().front();
        ASSERT_EQ(result.unselectedSource, PictureSource::NewIcon);
        ASSERT_EQ(unselected.Width(), 3);
        EXPECT_EQ(At(unselected, 0, 0), (Rgba{0, 128, 255, 255}));  // 256 is not colour 0
        EXPECT_EQ(At(unselected, 1, 0), (Rgba{1, 0, 254, 255}));
        // Index 300 wraps to entry 43, which is 43, 43 / 2 = 21 and 255 - 43 = 212.
        EXPECT_EQ(At(unselected, 2, 0), (Rgba{43, 21, 212, 255}));
    }
}

}  // namespace
}  // namespace bitloom
