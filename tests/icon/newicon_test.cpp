// NewIcon pictures in the "IM1=" and "IM2=" tooltypes.
#include "load_sequence.h"
#include "newicon_builder.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

#include <cstring>

namespace bitloom::testing {
namespace {

class NewIconFixture : public ReaderTest {
protected:
    // Puts the reader at the first of these tooltype records.
    void AttachToolTypes(const std::vector<std::string>& lines) {
        data = ToolTypes(lines);
        steps.AttachSource(MemoryIconSource(data));
        ASSERT_TRUE(steps.ReadToolTypeCount());
    }
    // Loads an icon whose tooltypes are these lines: it shows their NewIcon without a box.
    void LoadNewIcon(const std::vector<std::string>& lines) {
        Load(BuildIcon({.toolTypes = lines}));
        ASSERT_EQ(owner.Texts(), std::vector<std::string>{});
        ASSERT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
    }
    // The reader's single operations, on the same pictures as `reader`, and what they said.
    detail::LoadSequence steps{unselected, selected};
    StepOwner<detail::LoadSequence> stepOwner{steps};
};

struct CodeCase {
    std::uint8_t character;
    std::uint8_t value;  // the value of each group
    int groups;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const CodeCase& c, std::ostream* os) {
    *os << "character " << int(c.character);
}

class CharacterCodes : public NewIconFixture, public ::testing::WithParamInterface<CodeCase> {};

INSTANTIATE_TEST_SUITE_P(Table, CharacterCodes,
                         ::testing::Values(CodeCase{0x01, 0, 49}, CodeCase{0x10, 0, 64},
                                           CodeCase{0x1F, 0, 79}, CodeCase{0x20, 0x00, 1},
                                           CodeCase{0x41, 0x21, 1}, CodeCase{0x9F, 0x7F, 1},
                                           CodeCase{0xA0, 0x4F, 1}, CodeCase{0xB5, 0x64, 1},
                                           CodeCase{0xD0, 0x7F, 1}, CodeCase{0xD1, 0, 1},
                                           CodeCase{0xE0, 0, 16}, CodeCase{0xFF, 0, 47}),
                         [](const auto& info) {
                             char name[8];
                             std::snprintf(name, sizeof name, "x%02X", info.param.character);
                             return std::string(name);
                         });

TEST_P(CharacterCodes, GiveTheirGroupsOfSevenBits) {
    const CodeCase c = GetParam();
    // Read as 7-bit values, the character yields exactly its groups, and no more.
    AttachToolTypes({});
    auto values = steps.DecodeNewIconBits(std::string(1, char(c.character)), "IM1=", c.groups, 7);
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(*values, std::vector<std::uint8_t>(std::size_t(c.groups), c.value));

    AttachToolTypes({});
    EXPECT_FALSE(
        steps.DecodeNewIconBits(std::string(1, char(c.character)), "IM1=", c.groups + 1, 7));
}

TEST_F(NewIconFixture, LongestZeroRunGivesFortyOneBytesWithOneBitWaiting) {
    // 0xFF is 47 zero groups: 329 bits, 41 values of 8 bits and one bit left over.
    AttachToolTypes({});
    EXPECT_TRUE(steps.DecodeNewIconBits("\xFF", "IM1=", 41, 8));
    AttachToolTypes({});
    EXPECT_FALSE(steps.DecodeNewIconBits("\xFF", "IM1=", 42, 8));
}

TEST_F(NewIconFixture, ValuesAreCutMostSignificantBitFirst) {
    // Groups 1010101 and 1100110 as 3-bit values: 101 010 111 001 1(0) -> 5 2 7 1, one bit over.
    AttachToolTypes({});
    auto values =
        steps.DecodeNewIconBits(std::string{char(0x20 + 0x55), char(0x20 + 0x66)}, "IM1=", 4, 3);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (std::vector<std::uint8_t>{5, 2, 7, 1}));
}

TEST_F(NewIconFixture, BitsLeftAtTheEndOfALineDoNotCarryOver) {
    // One group (7 bits) at width 4 leaves 3 bits; the next line starts a fresh stream.
    AttachToolTypes({"IM1=" + std::string{char(0x20 + 0x7F)}});
    auto values = steps.DecodeNewIconBits(std::string{char(0x20 + 0x7F)}, "IM1=", 2, 4);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (std::vector<std::uint8_t>{0xF, 0xF}));
    EXPECT_EQ(steps.toolTypesLeft, 0u);
}

TEST_F(NewIconFixture, PrefixOnlyLinesAndOtherToolTypesAreSkipped) {
    AttachToolTypes({"IM1=", "DONOTWAIT", "IM2=\x21", "IM1=\x21\x22"});
    auto values = steps.DecodeNewIconBits("", "IM1=", 2, 7);
    ASSERT_TRUE(values);
    EXPECT_EQ(*values, (std::vector<std::uint8_t>{1, 2}));
    EXPECT_EQ(steps.toolTypesLeft, 0u);
}

TEST_F(NewIconFixture, FindToolTypeComparesThePrefixExactly) {
    AttachToolTypes({"im1=lower", "IM1", "XIM1=", "IM1=found", "after"});
    EXPECT_EQ(steps.FindToolType("IM1="), "IM1=found");
    EXPECT_EQ(steps.toolTypesLeft, 1u);
    EXPECT_EQ(steps.FindToolType("IM1="), std::nullopt);
    EXPECT_EQ(steps.toolTypesLeft, 0u);
    EXPECT_TRUE(stepOwner.Messages().empty());
}

struct HeaderCase {
    const char* name;
    std::string header;
    std::string text;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class NewIconHeaderChecks : public NewIconFixture,
                            public ::testing::WithParamInterface<HeaderCase> {};

// Header characters: position 4 any, 5 width, 6 height, 7 and 8 palette size, each + 0x21.
std::string Header(int width, int height, char hi, char lo) {
    return std::string("IM1=B") + char(width + 0x21) + char(height + 0x21) + hi + lo;
}

INSTANTIATE_TEST_SUITE_P(
    DecodeNewIcon, NewIconHeaderChecks,
    ::testing::Values(
        HeaderCase{"Prefix", "IM1=", "NewIcon header too short."},
        HeaderCase{"EightCharacters", "IM1=B!!!", "NewIcon header too short."},
        HeaderCase{"Width96", Header(96, 10, '!', '#'), "Illegal NewIcon size."},
        HeaderCase{"Height96", Header(10, 96, '!', '#'), "Illegal NewIcon size."},
        HeaderCase{"BlankWidthWraps", std::string("IM1=B ") + "+!#", "Illegal NewIcon size."},
        // The width is tested first, but both give the same text; a bad size beats a bad palette.
        HeaderCase{"SizeBeforePalette", Header(96, 96, '%', '"'), "Illegal NewIcon size."},
        HeaderCase{"Palette513", Header(10, 10, ')', '"'), "Illegal NewIcon palette size."},
        HeaderCase{"PaletteCharacterBelow21", Header(10, 10, '!', ' '),
                   "Illegal NewIcon palette size."},
        // Zero sizes hold no picture: rejected with the same texts, the planar picture stays.
        HeaderCase{"WidthZero", Header(0, 10, '!', '#'), "Illegal NewIcon size."},
        HeaderCase{"HeightZero", Header(10, 0, '!', '#'), "Illegal NewIcon size."},
        HeaderCase{"PaletteZero", Header(10, 10, '!', '!'), "Illegal NewIcon palette size."}),
    [](const auto& info) { return info.param.name; });

TEST_P(NewIconHeaderChecks, RejectBeforeAnyDataIsDecoded) {
    AttachToolTypes({GetParam().header, "IM1=data", "after"});
    unselected.Create(2, 2);
    const Result<detail::NewIconFound> found = steps.DecodeNewIcon("IM1=", unselected);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message, GetParam().text);
    EXPECT_EQ(unselected.Width(), 2);
    EXPECT_TRUE(stepOwner.Messages().empty());
    EXPECT_EQ(steps.toolTypesLeft, 2u);  // the stream stands after the header line
}

struct AcceptedHeader {
    const char* name;
    std::string header;
    int width, height, colours;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const AcceptedHeader& c, std::ostream* os) {
    *os << c.name;
}

class NewIconHeaderAccepted : public NewIconFixture,
                              public ::testing::WithParamInterface<AcceptedHeader> {};

INSTANTIATE_TEST_SUITE_P(
    DecodeNewIcon, NewIconHeaderAccepted,
    ::testing::Values(AcceptedHeader{"Largest", Header(95, 95, '%', '!'), 95, 95, 256},
                      AcceptedHeader{"OneByOne", Header(1, 1, '!', '"'), 1, 1, 1},
                      // 0x22 then 0x61: the parts are or-ed, so 64 | 64 = 64, not 128.
                      AcceptedHeader{"OverlappingPaletteParts", Header(2, 2, '"', 'a'), 2, 2, 64}),
    [](const auto& info) { return info.param.name; });

TEST_P(NewIconHeaderAccepted, DecodesTheSizeTheHeaderGives) {
    const AcceptedHeader& c = GetParam();
    // All-zero data: one long zero run per line is enough for any palette and picture here.
    const std::string zeros(200, '\x1F');
    ASSERT_NO_FATAL_FAILURE(LoadNewIcon({c.header, "IM1=" + zeros, "IM1=" + zeros}));
    EXPECT_EQ(unselected.Width(), c.width);
    EXPECT_EQ(unselected.Height(), c.height);
}

struct DepthCase {
    int colours;
    int bits;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const DepthCase& c, std::ostream* os) {
    *os << c.colours << " colours";
}

class NewIconBitsPerPixel : public NewIconFixture,
                            public ::testing::WithParamInterface<DepthCase> {};

INSTANTIATE_TEST_SUITE_P(Table, NewIconBitsPerPixel,
                         ::testing::Values(DepthCase{1, 1}, DepthCase{2, 1}, DepthCase{3, 2},
                                           DepthCase{4, 2}, DepthCase{5, 3}, DepthCase{8, 3},
                                           DepthCase{9, 4}, DepthCase{128, 7}, DepthCase{129, 8},
                                           DepthCase{256, 8}));

TEST_P(NewIconBitsPerPixel, FollowsThePaletteSize) {
    // A 7 by 1 picture whose values are all ones at the expected width: exactly `bits`
    // groups of 1111111 hold them, and each pixel shows entry (2^bits - 1) mod colours.
    const DepthCase c = GetParam();
    std::vector<std::uint8_t> palette(std::size_t(c.colours) * 3);
    for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = std::uint8_t(i);
    NewIconPicture picture{
        .width = 7, .height = 1, .palette = palette, .pixels = std::vector<std::uint8_t>(7, 0xFF)};
    auto lines = NewIconLines("IM1=", picture);
    ASSERT_EQ(lines.back(), "IM1=" + std::string(std::size_t(c.bits), char(0x20 + 0x7F)));
    ASSERT_NO_FATAL_FAILURE(LoadNewIcon(lines));
    const int entry = ((1 << c.bits) - 1) % c.colours;
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(unselected.Line(0)[4 * x + 2], palette[std::size_t(3 * entry)]);
        EXPECT_EQ(unselected.Line(0)[4 * x + 0], palette[std::size_t(3 * entry + 2)]);
    }
}

TEST_F(NewIconFixture, PicturesDecodeToTheirPaletteColours) {
    NewIconPicture picture{.width = 3,
                           .height = 2,
                           .palette = {255, 0, 0, 0, 255, 0, 0, 0, 255},
                           .pixels = {0, 1, 2, 2, 1, 0}};
    ASSERT_NO_FATAL_FAILURE(LoadNewIcon(NewIconLines("IM1=", picture)));
    const std::uint8_t expectedRed[] = {255, 0, 0, 0, 0, 255};
    const std::uint8_t expectedBlue[] = {0, 0, 255, 255, 0, 0};
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t* p = unselected.Line(i / 3) + 4 * (i % 3);
        EXPECT_EQ(p[2], expectedRed[i]) << i;
        EXPECT_EQ(p[0], expectedBlue[i]) << i;
    }
}

TEST_F(NewIconFixture, PixelsStartOnTheLineAfterTheLastPaletteValue) {
    // The header line holds the whole palette (one colour) and then junk that must be
    // dropped; the pixels come from the next line.
    std::string header = Header(2, 1, '!', '"') + EncodeNewIconValues({10, 20, 30}, 8) + "\x9F\x9F";
    ASSERT_NO_FATAL_FAILURE(LoadNewIcon({header, "IM1=" + EncodeNewIconValues({0, 0}, 1)}));
    EXPECT_EQ(unselected.Line(0)[2], 10);
    EXPECT_EQ(unselected.Line(0)[1], 20);
    EXPECT_EQ(unselected.Line(0)[0], 30);
}

TEST_F(NewIconFixture, PositionFourHasNoEffect) {
    NewIconPicture a{
        .width = 2, .height = 2, .palette = {1, 2, 3, 4, 5, 6}, .pixels = {0, 1, 1, 0}};
    NewIconPicture b = a;
    b.transparency = 'C';
    Bitmap first, second;
    AttachToolTypes(NewIconLines("IM1=", a));
    ASSERT_EQ(steps.DecodeNewIcon("IM1=", first).value(), detail::NewIconFound::Picture);
    AttachToolTypes(NewIconLines("IM1=", b));
    ASSERT_EQ(steps.DecodeNewIcon("IM1=", second).value(), detail::NewIconFound::Picture);
    EXPECT_EQ(0, std::memcmp(first.Bits(), second.Bits(), 2 * 2 * 4));
}

NewIconPicture Picture(int width, int height, int colours) {
    NewIconPicture p{.width = width, .height = height};
    for (int i = 0; i < colours * 3; ++i) p.palette.push_back(std::uint8_t(40 + i));
    for (int i = 0; i < width * height; ++i) p.pixels.push_back(std::uint8_t(i % colours));
    p.valuesPerLine = 7;
    return p;
}

TEST_F(NewIconFixture, IconWithBothNewIconsShowsThem) {
    auto lines = NewIconLines("IM1=", Picture(5, 4, 3));
    for (auto& line : NewIconLines("IM2=", Picture(6, 2, 5))) lines.push_back(line);
    Load(BuildIcon({.selected = SolidImage(4, 2, 2), .toolTypes = lines}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(owner.redraws, 1);
    EXPECT_EQ(unselected.Width(), 5);
    EXPECT_EQ(selected.Width(), 6);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::NewIcon);
}

TEST_F(NewIconFixture, FirstNewIconOnlyKeepsThePlanarSelectedPicture) {
    Load(BuildIcon(
        {.selected = SolidImage(4, 2, 2), .toolTypes = NewIconLines("IM1=", Picture(5, 4, 3))}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(unselected.Width(), 5);
    EXPECT_EQ(selected.Width(), 4);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
}

TEST_F(NewIconFixture, SecondNewIconWithoutFirstIsNotDecoded) {
    Load(BuildIcon(
        {.selected = SolidImage(4, 2, 2), .toolTypes = NewIconLines("IM2=", Picture(5, 4, 3))}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(unselected.Width(), 4);
    EXPECT_EQ(selected.Width(), 4);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
}

TEST_F(NewIconFixture, SecondNewIconBeforeTheLastLineOfTheFirstIsNotFound) {
    // The "IM2=" header stands between two data lines of the first picture, so the first
    // picture's reading passes over it.
    auto first = NewIconLines("IM1=", Picture(5, 4, 3));
    ASSERT_GE(first.size(), 3u);
    auto second = NewIconLines("IM2=", Picture(6, 2, 5));
    first.insert(first.begin() + 1, second.begin(), second.end());
    Load(BuildIcon({.selected = SolidImage(4, 2, 2), .toolTypes = first}));
    EXPECT_TRUE(owner.messages.empty());
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
    EXPECT_EQ(reader.SelectedSource(), PictureSource::Planar);
    EXPECT_EQ(selected.Width(), 4);
}

TEST_F(NewIconFixture, RunningOutInThePaletteKeepsThePlanarPicture) {
    auto lines = NewIconLines("IM1=", Picture(5, 4, 8));
    lines.resize(2);  // the palette of 24 values needs more than the header and one line
    Load(BuildIcon({.unselected = SolidImage(4, 2, 1), .toolTypes = lines}));
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Ran out of tooltype data")});
    EXPECT_EQ(unselected.Width(), 4);
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
    EXPECT_EQ(owner.redraws, 0);
}

TEST_F(NewIconFixture, RunningOutInTheSecondPicturesPixelsShowsOneBox) {
    // The selected image fails silently first and leaves a text behind; that stale text
    // is not shown as a second box.
    auto lines = NewIconLines("IM1=", Picture(5, 4, 3));
    auto second = NewIconLines("IM2=", Picture(20, 20, 3));
    second.resize(second.size() - 1);
    lines.insert(lines.end(), second.begin(), second.end());
    // A selected image of width 0 with a plane to read fails without reading anything.
    Bytes bytes = BuildIcon({.selected = ImageHeader(0, 2, 1, 1), .toolTypes = lines});
    Load(bytes);
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Ran out of tooltype data")});
    EXPECT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
    EXPECT_EQ(unselected.Width(), 5);
    EXPECT_TRUE(selected.Empty());
}

TEST_F(NewIconFixture, IllegalFirstNewIconEndsTheLoad) {
    auto lines = NewIconLines("IM1=", Picture(5, 4, 3));
    lines[0][5] = char(96 + 0x21);
    for (auto& line : NewIconLines("IM2=", Picture(6, 2, 5))) lines.push_back(line);
    Load(BuildIcon({.selected = SolidImage(4, 2, 2), .toolTypes = lines}));
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Illegal NewIcon size.")});
    EXPECT_EQ(unselected.Width(), 4);
    EXPECT_EQ(selected.Width(), 4);
    EXPECT_EQ(owner.redraws, 0);
}

TEST_F(NewIconFixture, NoNewIconLeavesNoToolTypesUnread) {
    AttachToolTypes({"A=1", "B=2"});
    // No NewIcon is no failure: nothing is said.
    EXPECT_EQ(steps.DecodeNewIcon("IM1=", unselected).value(), detail::NewIconFound::None);
    EXPECT_TRUE(stepOwner.Messages().empty());
    EXPECT_EQ(steps.toolTypesLeft, 0u);
}

TEST_F(NewIconFixture, ThousandsOfLinesEndAtTheirCount) {
    // A header asking for the largest picture, followed by thousands of prefix-only lines:
    // the decoder reads them all once and reports running out.
    std::vector<std::string> lines{Header(95, 95, '%', '!')};
    for (int i = 0; i < 5000; ++i) lines.push_back("IM1=");
    AttachToolTypes(lines);
    const Result<detail::NewIconFound> found = steps.DecodeNewIcon("IM1=", unselected);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message, "Ran out of tooltype data");
    EXPECT_TRUE(stepOwner.Messages().empty());
    EXPECT_EQ(steps.toolTypesLeft, 0u);
}

}  // namespace
}  // namespace bitloom::testing
