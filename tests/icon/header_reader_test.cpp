// The icon header, string records and the tooltype count.
#include "byte_cursor.h"
#include "icon_builder.h"
#include "load_sequence.h"
#include "reader_fixture.h"

#include <gtest/gtest.h>

namespace bitloom::testing {
namespace {

// Feeds hand-built bytes to the icon reader and checks the values it decodes, how far it moves on
// and the exact text it reports when data is wrong or missing. Tests on this fixture call Attach
// first and then single read steps, each going on where the last one stopped, while owner gives
// the messages those steps showed. The header table instead runs whole loads through a recording
// reader, because there the outcome is the box and the redraw. The tooltype table makes its own
// reader for each array size and looks at the count left in it.
class ReaderFixture : public ::testing::Test {
protected:
    // Binds the reader to bytes kept alive by the fixture.
    void Attach(Bytes bytes) {
        // The move comes first because the source is made over data; the parameter is gone once
        // Attach returns.
        data = std::move(bytes);
        reader.AttachSource(MemoryIconSource(data));
    }
    // Members are built in declaration order, so both bitmaps exist when reader is constructed
    // with them, and reader exists when owner is.
    Bitmap unselected, selected;
    detail::LoadSequence reader{unselected, selected};
    StepOwner<detail::LoadSequence> owner{reader};
    Bytes data;
};

// Read in the opposite order, the first two bytes would give 0x10E3, the value the
// wrong-byte-order case below puts in the magic field. Bytes of 0x80 and above also show up a sign
// extension, which would spoil the higher bits.
TEST(BigEndian, DecodesMostSignificantByteFirst) {
    const std::uint8_t bytes[] = {0xE3, 0x10, 0xFE, 0x01};
    EXPECT_EQ(detail::BigEndian16(bytes), 0xE310);
    EXPECT_EQ(detail::BigEndian32(bytes), 0xE310FE01u);
}

struct HeaderCase {
    // Also becomes the suffix of the generated test name, so it must be unique in the table and
    // hold only letters, digits and underscores.
    const char* name;
    Bytes bytes;
    std::string text;  // the one box the load shows; empty for a file that loads
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* os) {
    *os << c.name;
}

class HeaderChecks : public ::testing::TestWithParam<HeaderCase> {};

Bytes HeaderWith(HeaderFields f) {
    return IconHeader(f);
}
Bytes Truncated(Bytes bytes, std::size_t n) {
    bytes.resize(n);
    return bytes;
}
// Gives a header something to load after it. With a valid image behind a bad header, a check that
// let the fault through would end in a successful load, not in some other error.
Bytes WithImage(Bytes header) {
    Append(header, SolidImage(4, 2, 1));
    return header;
}

INSTANTIATE_TEST_SUITE_P(
    ReadHeader, HeaderChecks,
    ::testing::Values(
        HeaderCase{"EmptyFile", {}, "Unable to read icon header"},
        HeaderCase{"MagicInWrongByteOrder", WithImage(HeaderWith({.magic = 0x10E3})),
                   "Unable to read icon header.\nWrong magic number."},
        HeaderCase{"VersionZero", WithImage(HeaderWith({.version = 0})),
                   "Unable to read icon header.\nWrong version number."},
        HeaderCase{"VersionTwo", WithImage(HeaderWith({.version = 2})),
                   "Unable to read icon header.\nWrong version number."},
        // The magic number is checked before the version, the version before the image.
        HeaderCase{"MagicBeforeVersion", WithImage(HeaderWith({.magic = 0, .version = 0})),
                   "Unable to read icon header.\nWrong magic number."},
        HeaderCase{"NoFirstImage", WithImage(HeaderWith({.gadgetRender = 0, .drawerData = 1})),
                   "Unable to read icon image."},
        HeaderCase{"DrawerBlockMissing", HeaderWith({.drawerData = 1}),
                   "Unable to read drawer image."},
        // A short read is no failure: a truncated header passes its checks, and the first
        // image's header (its text ends in a full stop) is what finds nothing to read.
        HeaderCase{"TruncatedAfterDefaultTool", Truncated(HeaderWith({.defaultTool = 1}), 54),
                   "Unable to read icon header."},
        HeaderCase{"PlainHeader", WithImage(HeaderWith({})), ""}),
    [](const auto& info) { return info.param.name; });

// Comparing the whole message list also catches a second box after the first failure. The redraw
// count tells the two endings apart: 1 for a finished load, 0 for a stopped one.
TEST_P(HeaderChecks, ShowTheTextOfTheFirstFailingCheck) {
    RecordingOwner owner;
    Bitmap u, s;
    RecordingReader reader(owner, u, s);
    const HeaderCase& c = GetParam();
    reader.LoadIconData(c.bytes);
    if (c.text.empty()) {
        EXPECT_TRUE(owner.messages.empty());
        EXPECT_EQ(owner.redraws, 1);
        EXPECT_EQ(reader.UnselectedSource(), PictureSource::Planar);
    } else {
        EXPECT_EQ(owner.messages, std::vector<Message>{(Message{c.text})});
        EXPECT_EQ(owner.redraws, 0);
    }
}

TEST_F(ReaderFixture, HeaderFillsTheReaderValues) {
    Attach(IconHeader({.gadgetRender = 7, .selectRender = 9, .type = 2, .defaultTool = 5}));
    ASSERT_TRUE(reader.ReadHeader());
    EXPECT_EQ(reader.magic, 0xE310);
    EXPECT_EQ(reader.version, 1);
    EXPECT_EQ(reader.gadgetRender, 7u);
    EXPECT_EQ(reader.selectRender, 9u);
    EXPECT_EQ(reader.defaultTool, 5u);
}

// The filler would read as a string length of 0xAAAAAAAA if the reader stopped anywhere inside the
// 56 bytes, so "after" comes back only when the next read starts exactly behind the block.
TEST_F(ReaderFixture, DrawerBlockIsSkippedWhole) {
    Bytes bytes = IconHeader({.drawerData = 1});
    Append(bytes, Bytes(56, 0xAA));
    Append(bytes, StringRecord("after"));
    Attach(bytes);
    ASSERT_TRUE(reader.ReadHeader());
    EXPECT_EQ(reader.ReadString(), "after");
}

// Ten of the 56 bytes are enough to pass this step, whereas a block with no bytes at all fails
// with its own text, as DrawerBlockMissing shows. The load therefore stops one step later.
TEST_F(ReaderTest, DrawerBlockCutShortStillCountsAsRead) {
    Bytes bytes = IconHeader({.drawerData = 1});
    Append(bytes, Bytes(10, 0xAA));
    Load(bytes);
    // The first image's header then finds nothing to read.
    EXPECT_EQ(owner.messages, std::vector<Message>{Error("Unable to read icon header.")});
}

// An empty string is a valid result, distinct from the nullopt of a failed read. The record takes
// up just its four length bytes.
TEST_F(ReaderFixture, StringOfLengthZeroIsEmptyAndNextRecordFollows) {
    Bytes bytes;
    PutBE32(bytes, 0);
    Append(bytes, StringRecord("next"));
    Attach(bytes);
    EXPECT_EQ(reader.ReadString(), "");
    EXPECT_EQ(reader.ReadString(), "next");
}

// The stored length counts the closing zero, hence 5 for "abcd". In the second record all six
// bytes belong to the string, but the text stops at the zero after 'x'.
TEST_F(ReaderFixture, StringEndsAtItsFirstZeroByte) {
    Bytes bytes;
    PutBE32(bytes, 5);
    Append(bytes, {'a', 'b', 'c', 'd', 0});
    PutBE32(bytes, 6);
    Append(bytes, {'x', 0, 'y', 'z', 0, 0});
    Attach(bytes);
    EXPECT_EQ(reader.ReadString(), "abcd");
    EXPECT_EQ(reader.ReadString(), "x");
    EXPECT_TRUE(owner.Messages().empty());
}

TEST_F(ReaderFixture, StringWithoutLengthShowsItsOwnBox) {
    Attach({});
    EXPECT_EQ(reader.ReadString(), std::nullopt);
    ASSERT_EQ(owner.Messages().size(), 1u);
    EXPECT_EQ(owner.Messages()[0], (Message{"Unable to read string length."}));
}

// The length itself reads well here, so the failure has a different text from that of a missing
// length.
TEST_F(ReaderFixture, StringWithoutBytesShowsItsOwnBox) {
    Bytes bytes;
    PutBE32(bytes, 3);
    Attach(bytes);
    EXPECT_EQ(reader.ReadString(), std::nullopt);
    EXPECT_EQ(owner.Texts(), std::vector<std::string>{"Unable to read string."});
}

TEST_F(ReaderFixture, StringLongerThanTheFileGivesWhatTheFileHolds) {
    // A length of three gigabytes in a tiny file: the bytes that are there, nothing more
    // allocated, and the file read to its end.
    Bytes bytes;
    PutBE32(bytes, 0xC0000000u);
    Append(bytes, {'t', 'a', 'i', 'l'});
    Attach(bytes);
    EXPECT_EQ(reader.ReadString(), "tail");
    // The first call used up the file, so this one fails at the length. The single text below also
    // proves that the shortened string raised no message.
    EXPECT_EQ(reader.ReadString(), std::nullopt);
    EXPECT_EQ(owner.Texts(), std::vector<std::string>{"Unable to read string length."});
}

// Unlike the three-gigabyte length above, this value fails even though 100 bytes follow it: the
// reader does not fall back to what the file holds.
TEST_F(ReaderFixture, StringOfLengthMaxCannotBeRead) {
    Bytes bytes;
    PutBE32(bytes, 0xFFFFFFFFu);
    Append(bytes, Bytes(100, 'a'));
    Attach(bytes);
    EXPECT_EQ(reader.ReadString(), std::nullopt);
    EXPECT_EQ(owner.Texts(), std::vector<std::string>{"Unable to read string."});
}

struct ToolTypeSizeCase {
    std::uint32_t size;
    std::uint32_t left;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const ToolTypeSizeCase& c, std::ostream* os) {
    *os << "array size " << c.size;
}

class ToolTypeCount : public ::testing::TestWithParam<ToolTypeSizeCase> {};

// The count is size / 4 - 1 in unsigned 32-bit arithmetic, with the division rounding down. Size
// 10 gives 2 - 1 = 1, while sizes 0 to 3 give 0 - 1, which wraps to 4294967295. The largest size
// gives 1073741823 - 1 = 1073741822.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ToolTypeCount,
    ::testing::Values(ToolTypeSizeCase{0, 4294967295u}, ToolTypeSizeCase{1, 4294967295u},
                      ToolTypeSizeCase{2, 4294967295u}, ToolTypeSizeCase{3, 4294967295u},
                      ToolTypeSizeCase{4, 0}, ToolTypeSizeCase{5, 0}, ToolTypeSizeCase{7, 0},
                      ToolTypeSizeCase{8, 1}, ToolTypeSizeCase{9, 1}, ToolTypeSizeCase{10, 1},
                      ToolTypeSizeCase{12, 2}, ToolTypeSizeCase{0xFFFFFFFFu, 1073741822u}));

TEST_P(ToolTypeCount, IsArraySizeOverFourLessOne) {
    Bitmap u, s;
    detail::LoadSequence reader(u, s);
    Bytes bytes;
    PutBE32(bytes, GetParam().size);
    reader.AttachSource(MemoryIconSource(bytes));
    // Even a wrapped count is read successfully, with no records behind it. Code that loops over
    // toolTypesLeft must therefore also stop when the records run out.
    EXPECT_TRUE(reader.ReadToolTypeCount());
    EXPECT_EQ(reader.toolTypesLeft, GetParam().left);
}

TEST_F(ReaderFixture, ToolTypeCountMissingKeepsTheCount) {
    Attach({});
    // Zero is a telling start value: had the missing bytes been decoded as zeros, the count would
    // have become 4294967295.
    reader.toolTypesLeft = 0;
    const Result<void> count = reader.ReadToolTypeCount();
    ASSERT_FALSE(count);
    EXPECT_EQ(count.error().message, "Unable to read number of tooltypes.");
    EXPECT_EQ(reader.toolTypesLeft, 0u);
}

TEST_F(ReaderFixture, ShortReadFillsTheRestWithZeros) {
    Attach({1, 2, 3});
    // The nines make sure that the zeros found later were written by ReadBytes and were not there
    // before. The return value counts only bytes from the source, so callers can tell real zeros
    // from filled ones.
    std::uint8_t buffer[6] = {9, 9, 9, 9, 9, 9};
    EXPECT_EQ(reader.ReadBytes(buffer, 6), 3u);
    EXPECT_EQ(Bytes(buffer, buffer + 6), (Bytes{1, 2, 3, 0, 0, 0}));
    EXPECT_EQ(reader.ReadBytes(buffer, 6), 0u);
}

}  // namespace
}  // namespace bitloom::testing
