// The icon document on real icons: every icon of the corpus writes back byte for byte, each
// edit shows in what the --info report reads, leaves the pictures as they were and changes
// only the bytes of the parts it edits, and an edit undone gives the file back.
#include "byte_cursor.h"
#include "colour_icon.h"
#include "colour_icon_builder.h"
#include "icon_builder.h"
#include "read_whole.h"
#include "result_checks.h"
#include "structure_walk.h"

#include <bitloom/icon_document.h>
#include <bitloom/icon_info.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

namespace bitloom::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kData = fs::path(BITLOOM_TEST_DATA_DIR);

// The document tests' own icons, and two PNG icons of the colour icon tests.
fs::path FixturePath(const std::string& name) {
    // The document folder wins when both folders hold the name. A name found in neither comes back
    // as a path in the colour folder, so a missing fixture shows up when it is read, not here.
    const fs::path document = kData / "document" / name;
    return fs::exists(document) ? document : kData / "colour" / name;
}

// An EXPECT rather than an ASSERT, because GoogleTest's fatal assertions need a function that
// returns void. After the failure is recorded the caller still goes on with the empty bytes.
Bytes FixtureBytes(const std::string& name) {
    const Bytes bytes = ReadWhole(FixturePath(name));
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// Returns an empty list when the corpus directory is absent, which the caller turns into a skip.
// The error code overloads keep a missing directory from throwing, and the sort is there because
// directory iteration has no defined order.
std::vector<fs::path> CorpusIcons() {
    std::vector<fs::path> icons;
    std::error_code ec;
    if (!fs::is_directory(BITLOOM_CORPUS_DIR, ec)) return icons;
    for (const auto& entry : fs::recursive_directory_iterator(BITLOOM_CORPUS_DIR, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".info")
            icons.push_back(entry.path());
    std::sort(icons.begin(), icons.end());
    return icons;
}

TEST(IconDocumentCorpus, EveryIconWritesBackByteForByte) {
    const auto icons = CorpusIcons();
    if (icons.empty()) GTEST_SKIP() << "no corpus at " << BITLOOM_CORPUS_DIR;
    std::size_t read = 0;
    for (const auto& path : icons) {
        SCOPED_TRACE(path.string());
        const Bytes bytes = ReadWhole(path);
        const Result<IconDocument> document = IconDocument::Read(bytes);
        if (!document) {
            ADD_FAILURE() << document.error().message;
            continue;
        }
        EXPECT_EQ(document->Write(), bytes);
        ++read;
    }
    // The corpus as it stands: 497 icons, every one of them a document.
    EXPECT_EQ(read, icons.size());
    // The equality above would also hold for a corpus copied only in part; this floor makes such a
    // copy fail. It has to follow the corpus if icons are ever taken out of it.
    EXPECT_GE(read, 497u);
}

// --- the pictures, decoded as the window decodes them ---

struct Pictures {
    // What one decoding leaves behind: the owner that records the reader's messages, both bitmaps,
    // and which kind of picture data each bitmap came from.
    RecordingOwner owner;
    Bitmap unselected, selected;
    PictureSource unselectedSource = PictureSource::None, selectedSource = PictureSource::None;
};

// The reader works on the owner and bitmaps inside the heap object, so the results outlive it. The
// two sources are kept by the reader itself and must be copied out before it goes out of scope.
std::unique_ptr<Pictures> Decode(const Bytes& bytes) {
    auto pictures = std::make_unique<Pictures>();
    RecordingReader reader(pictures->owner, pictures->unselected, pictures->selected);
    reader.LoadIconData(bytes);
    pictures->unselectedSource = reader.UnselectedSource();
    pictures->selectedSource = reader.SelectedSource();
    return pictures;
}

// Size and alpha are settled first because the byte comparison takes its length from the first
// bitmap alone and reads as many bytes from the second.
bool SameBitmap(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height() || a.HasAlpha() != b.HasAlpha())
        return false;
    return std::equal(a.Bits(), a.Bits() + a.BytesPerLine() * std::size_t(a.Height()), b.Bits());
}

// Messages are compared with each other, not with an empty list, so an icon that already draws a
// message passes as long as the edit does not alter it.
void ExpectSamePictures(const Bytes& before, const Bytes& after) {
    const auto a = Decode(before);
    const auto b = Decode(after);
    EXPECT_EQ(a->owner.Texts(), b->owner.Texts());
    EXPECT_EQ(a->unselectedSource, b->unselectedSource);
    EXPECT_EQ(a->selectedSource, b->selectedSource);
    // Without this, two decodings that both failed in the same way would count as the same
    // picture. The selected picture has no such check, since an icon may lack one.
    EXPECT_FALSE(a->unselected.Empty());
    EXPECT_TRUE(SameBitmap(a->unselected, b->unselected));
    EXPECT_TRUE(SameBitmap(a->selected, b->selected));
}

// --- where the parts lie in the original file ---

struct Range {
    // Half open: the byte at the end offset is not part of the range. Equal ends make an empty
    // range, which marks a place where something is inserted.
    std::size_t from = 0, to = 0;
};

// The attribute chunk of a PNG icon, whole; or where one would go (before the first IEND).
Range AttributeChunk(const Bytes& bytes) {
    const std::string text(bytes.begin(), bytes.end());
    std::size_t at = text.find("icOn");
    if (at == std::string::npos) {
        at = text.find("IEND");
        // A chunk's length field stands in the four bytes before its type, so the insertion point
        // is four bytes ahead of the name that was found.
        return {at - 4, at - 4};
    }
    // The end counts the type, the data and the CRC from where the type starts. With the type at
    // 37 and a data length of 20 the range is 33 to 65, which is 32 bytes: the data and 12 bytes
    // around it.
    return {at - 4, at + 8 + detail::BigEndian32(&bytes[at - 4])};
}

// Everything outside `parts` is as it was: for an edit that keeps the size, byte for byte in
// place; for one that changes it, before the first part and after the last.
void ExpectChangedOnly(const Bytes& before, const Bytes& after, std::vector<Range> parts) {
    // The span below starts from the first part, so an empty list has to stop here.
    ASSERT_FALSE(parts.empty());
    const auto inside = [&](std::size_t i) {
        return std::any_of(parts.begin(), parts.end(),
                           [i](const Range& r) { return i >= r.from && i < r.to; });
    };
    if (before.size() == after.size()) {
        for (std::size_t i = 0; i < before.size(); ++i)
            if (before[i] != after[i]) {
                EXPECT_TRUE(inside(i)) << "byte " << i << " changed";
            }
        return;
    }
    // Once the size differs, offsets behind the edit no longer line up, so the parts are merged
    // into one span and only its surroundings are compared. For parts 54 to 58 and 70 to 80 of a
    // 100-byte file that grows to 110 bytes, the first 54 and the last 20 bytes must agree.
    std::size_t first = parts[0].from, last = parts[0].to;
    for (const auto& r : parts) {
        first = std::min(first, r.from);
        last = std::max(last, r.to);
    }
    ASSERT_LE(first, after.size());
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + std::ptrdiff_t(first), after.begin()));
    // The tail is measured from the end of both files, which is where the unchanged bytes line up
    // again. The check that follows keeps the iterators inside a result that has become shorter
    // than the tail.
    const std::size_t tail = before.size() - last;
    ASSERT_LE(tail, after.size());
    EXPECT_TRUE(std::equal(before.end() - std::ptrdiff_t(tail), before.end(),
                           after.end() - std::ptrdiff_t(tail)));
}

// --- the edits on real icons ---

struct IconFixture {
    const char* file;
    bool drawer;
};

const IconFixture kClassic{"classic-ahi-tool.info", false};
const IconFixture kNewIcon{"newicon-format-tool.info", false};
const IconFixture kColour{"colour-yam-tool.info", false};
const IconFixture kArgb{"argb-yam-tool.info", false};
const IconFixture kPng{"png-check-icon-chunk.info", false};
const IconFixture kPngWithoutAttributes{"png-empty-aros.info", false};
const IconFixture kDrawer{"classic-def_drawer.info", true};
const IconFixture kArgbDrawer{"argb-alternative-drawer.info", true};
const IconFixture kEveryKind[] = {kClassic, kNewIcon,   kColour, kArgb, kPng, kPngWithoutAttributes,
                                  kDrawer,  kArgbDrawer};

// One row of the edit table. The edit tells whether it changed something, and the parts are worked
// out from the structure of the icon before the edit. They serve classic icons alone; for a PNG
// icon the test uses the attribute chunk instead. A row that leaves out the last function runs on
// every fixture.
struct EditCase {
    const char* name;
    std::function<bool(IconDocument&)> edit;
    // What the report reads afterwards.
    std::function<void(const IconInfo&)> check;
    // The parts of a classic icon it may change.
    std::function<std::vector<Range>(const IconStructure&)> parts;
    // Whether the icon can take the edit and does not have it already.
    std::function<bool(const IconDocument&)> applies = [](const IconDocument&) { return true; };
};

// File offsets into a classic icon, end excluded. The first four ranges lie in the 78-byte header.
// The drawer window range starts right behind it, in the drawer block, so it has this meaning only
// in an icon that has such a block.
constexpr Range kPositionField{58, 66};
constexpr Range kStackField{74, 78};
constexpr Range kTypeField{48, 49};
constexpr Range kDefaultToolPointer{50, 54};
constexpr Range kDrawerWindowFields{78, 86};

// The numbers of a PNG icon's attribute chunk, as the report reads its tags.
std::optional<std::uint32_t> Attribute(const IconInfo& info, std::uint32_t tag) {
    // Later matches overwrite earlier ones, so of two equal tags the last one counts. Tags holding
    // text are passed over, and nothing found gives no value. The caller must have made sure that
    // the report has PNG data, as it is dereferenced unchecked.
    std::optional<std::uint32_t> value;
    for (const auto& a : info.pngIcon->attributes)
        if (a.tag == tag && !a.text) value = a.value;
    return value;
}

// The test expects each edit to report a change and to alter the bytes. A new row therefore needs
// a value that none of the fixtures has yet, or a last function that leaves out the icons which
// already have it or cannot take it.
const EditCase kEdits[] = {
    {"position",
     [](IconDocument& d) {
         return d.SetPosition(IconPosition{12, -34});
     },
     [](const IconInfo& info) {
         EXPECT_EQ(info.currentX, 12);
         // A negative coordinate shows that the value survives as a signed number on its way
         // through the file and the report.
         EXPECT_EQ(info.currentY, -34);
     },
     [](const IconStructure&) { return std::vector<Range>{kPositionField}; }},
    {"no position", [](IconDocument& d) { return d.SetPosition(std::nullopt); },
     [](const IconInfo& info) {
         EXPECT_EQ(info.currentX, kNoPosition);
         EXPECT_EQ(info.currentY, kNoPosition);
         // A PNG icon without a position leaves both tags out.
         if (info.pngIcon) {
             EXPECT_FALSE(Attribute(info, 0x80001001) || Attribute(info, 0x80001002));
         }
     },
     [](const IconStructure&) { return std::vector<Range>{kPositionField}; },
     [](const IconDocument& d) { return d.Position().has_value(); }},
    {"stack", [](IconDocument& d) { return d.SetStackSize(65536); },
     [](const IconInfo& info) { EXPECT_EQ(info.stackSize, 65536u); },
     [](const IconStructure&) { return std::vector<Range>{kStackField}; }},
    {"tooltype", [](IconDocument& d) { return Must(d.SetToolType("NEWKEY", "a value")); },
     [](const IconInfo& info) {
         ASSERT_FALSE(info.toolTypes.empty());
         const auto at = std::find(info.toolTypes.begin(), info.toolTypes.end(), "NEWKEY=a value");
         ASSERT_NE(at, info.toolTypes.end());
         // Before the NewIcon lines, after every other tooltype.
         const auto marker =
             std::find(info.toolTypes.begin(), info.toolTypes.end(), kNewIconMarker);
         if (marker != info.toolTypes.end()) {
             // Two steps, because the spacer line belongs to the NewIcon lines and stands just
             // before the marker. After five user tooltypes the new one is at index 5, the spacer
             // at 6 and the marker at 7.
             EXPECT_EQ(at + 2, marker);
         } else {
             EXPECT_EQ(at + 1, info.toolTypes.end());
         }
     },
     [](const IconStructure& s) {
         // The header field at 54 says whether tooltypes follow, so it changes too when the icon
         // had none before. The second range is the tooltype section itself, which starts where
         // the default tool ends.
         return std::vector<Range>{{54, 58}, {s.defaultToolEnd, s.toolTypesEnd}};
     }},
    {"default tool",
     [](IconDocument& d) { return Must(d.SetDefaultTool("SYS:Utilities/MultiView")); },
     [](const IconInfo& info) { EXPECT_EQ(info.defaultTool, "SYS:Utilities/MultiView"); },
     [](const IconStructure& s) {
         // The header field turns from zero to nonzero when the icon had no default tool; the text
         // itself lies between the images and the tooltypes.
         return std::vector<Range>{kDefaultToolPointer, {s.imagesEnd, s.defaultToolEnd}};
     }},
    {"type without a drawer", [](IconDocument& d) { return d.SetType(IconType::Project); },
     [](const IconInfo& info) {
         EXPECT_EQ(info.type, 4);
         EXPECT_FALSE(info.drawer);
         EXPECT_FALSE(info.drawerData2);
     },
     // A drawer loses its drawer blocks.
     [](const IconStructure& s) {
         // For a drawer the file shrinks, so the ranges merge: the bytes before offset 48 and
         // those behind the classic sections must be unchanged. That covers picture data appended
         // after them. For a tool the size stays, and the type byte is what has to change.
         return std::vector<Range>{
             kTypeField, {66, 70}, {78, 78 + 56}, {s.toolWindowEnd, s.classicEnd}};
     }},
    {"drawer window",
     [](IconDocument& d) {
         return Must(d.SetDrawerWindow({-5, 30, 321, 123}));
     },
     [](const IconInfo& info) {
         ASSERT_TRUE(info.drawer);
         EXPECT_EQ(info.drawer->left, -5);
         EXPECT_EQ(info.drawer->top, 30);
         EXPECT_EQ(info.drawer->width, 321);
         EXPECT_EQ(info.drawer->height, 123);
     },
     [](const IconStructure&) { return std::vector<Range>{kDrawerWindowFields}; },
     [](const IconDocument& d) { return d.GetDrawerWindow().has_value(); }},
    {"view and show",
     [](IconDocument& d) {
         // The first result is kept in a variable so that both edits run. Joined directly with a
         // logical or, a successful view change would skip the show setting, and the check would
         // then miss it.
         const bool view = Must(d.SetView(DrawerView::Date));
         return Must(d.SetShow(DrawerShow::All)) || view;
     },
     [](const IconInfo& info) {
         if (info.pngIcon) {
             ASSERT_TRUE(info.pngDrawerFlags);
             EXPECT_EQ(*info.pngDrawerFlags & 0xF, 0x5u);  // by date, not as icons, show all
             return;
         }
         ASSERT_TRUE(info.drawerData2);
         EXPECT_EQ(info.drawerData2->viewModes, 3);
         // Masked to the two lowest bits, so other flags in the block may have any value without
         // failing the test.
         EXPECT_EQ(info.drawerData2->flags & 3u, 2u);
     },
     [](const IconStructure& s) {
         // The second drawer block comes last among the classic sections, behind the tool window
         // text, and holds both settings.
         return std::vector<Range>{{s.toolWindowEnd, s.classicEnd}};
     },
     [](const IconDocument& d) { return d.View().has_value(); }},
};

// The fixture class is empty; it exists to carry the pair of icon and edit as the test parameter.
class EditOnRealIcon : public ::testing::TestWithParam<std::tuple<IconFixture, EditCase>> {};

TEST_P(EditOnRealIcon, ShowsInTheReportKeepsThePicturesAndChangesOnlyItsParts) {
    const auto& [fixture, edit] = GetParam();
    const Bytes before = FixtureBytes(fixture.file);
    IconDocument document = Must(IconDocument::Read(before));
    EXPECT_TRUE(edit.edit(document));
    const Bytes after = document.Write();
    // Guards against an edit that reports a change but does not reach the written file.
    EXPECT_NE(after, before);
    const IconInfo info = InspectIcon(after);
    // Compared with an empty list instead of asking whether it is empty, so a failure prints the
    // problems themselves.
    EXPECT_EQ(info.problems, std::vector<std::string>{});
    edit.check(info);
    ExpectSamePictures(before, after);
    if (document.GetKind() == IconDocument::Kind::PngIcon) {
        // In a PNG icon all these settings live in one chunk, so a single range covers each edit.
        // When the icon has no such chunk the range is empty and the new chunk must go in exactly
        // there.
        ExpectChangedOnly(before, after, {AttributeChunk(before)});
    } else {
        ExpectChangedOnly(before, after, edit.parts(WalkIconStructure(before)));
    }
    // Asked again, the icon is already so.
    IconDocument again = Must(IconDocument::Read(after));
    // Fails only if the repeated edit both reports a change and writes different bytes. An edit
    // that reports a change while the file stays the same is let through.
    EXPECT_FALSE(edit.edit(again) && again.Write() != after);
}

// GoogleTest takes only letters, digits and underscores in a parameter name, so everything else
// becomes an underscore: the classic tool with "no position" ends in
// "classic_ahi_tool_info_no_position". The names must stay distinct after that replacement. The
// cast is needed because isalnum is undefined for negative char values.
std::string EditCaseName(const ::testing::TestParamInfo<std::tuple<IconFixture, EditCase>>& info) {
    std::string name =
        std::string(std::get<0>(info.param).file) + "_" + std::get<1>(info.param).name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

// Each edit on every icon that can take it and does not have it already.
std::vector<std::tuple<IconFixture, EditCase>> ApplicableEdits() {
    // This runs while GoogleTest sets up the parameterized tests, when no test body is active, so
    // the files are read without the expectation that FixtureBytes would make. Each fixture is
    // parsed once and offered to every row of the table.
    std::vector<std::tuple<IconFixture, EditCase>> cases;
    for (const IconFixture& fixture : kEveryKind) {
        const IconDocument document =
            Must(IconDocument::Read(ReadWhole(FixturePath(fixture.file))));
        for (const EditCase& edit : kEdits)
            if (edit.applies(document)) cases.emplace_back(fixture, edit);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, EditOnRealIcon, ::testing::ValuesIn(ApplicableEdits()),
                         EditCaseName);

// --- tooltypes ---

TEST(IconDocumentToolTypes, CountAndLengthsAreWrittenAsWorkbenchWritesThem) {
    // A tool icon without tooltypes, as a few bytes: the header and a 1 x 1 image of one plane.
    Bytes icon = IconHeader({.type = 3});
    Append(icon, SolidImage(1, 1, 1));
    IconDocument document = Must(IconDocument::Read(icon));
    EXPECT_TRUE(Must(document.SetToolType("DONOTWAIT", std::nullopt)));
    EXPECT_TRUE(Must(document.SetToolType("Pubscreen", "Workbench")));
    const Bytes out = document.Write();
    EXPECT_NE(detail::BigEndian32(&out[54]), 0u);  // the header says tooltypes follow
    // The four bytes at offset 54 are left as the document wrote them, since their value matters
    // only in being nonzero. Everything around them is put back from the input, so any other
    // change to the header or the image shows as a difference.
    Bytes expected(out.begin(), out.begin() + std::ptrdiff_t(icon.size()));
    std::copy_n(icon.begin(), 54, expected.begin());  // nothing else of the header changed
    std::copy(icon.begin() + 58, icon.end(), expected.begin() + 58);
    // For two tooltypes the count field is (2 + 1) x 4 = 12, and the length of "DONOTWAIT" is
    // written as 10, its nine letters and the zero.
    Append(expected,
           ToolTypes({"DONOTWAIT", "Pubscreen=Workbench"}));  // (n + 1) x 4, zeros counted
    EXPECT_EQ(out, expected);
    EXPECT_EQ(InspectIcon(out).toolTypes,
              (std::vector<std::string>{"DONOTWAIT", "Pubscreen=Workbench"}));
}

TEST(IconDocumentToolTypes, KeysMatchWithoutRegardToCaseAndDisabledOnesComeBack) {
    IconDocument document = Must(IconDocument::Read(FixtureBytes(kClassic.file)));
    // "(PUBSCREEN=<public screen name>)" stands disabled in the icon.
    EXPECT_FALSE(document.ToolTypeValue("pubscreen"));
    EXPECT_TRUE(Must(document.EnableToolType("PubScreen")));
    EXPECT_EQ(document.ToolTypeValue("pubscreen"), "<public screen name>");
    // Enabling what is already enabled is not an error; it reports that nothing changed.
    EXPECT_FALSE(Must(document.EnableToolType("PUBSCREEN")));
    EXPECT_TRUE(Must(document.SetToolType("pubscreen", "Workbench")));
    EXPECT_EQ(document.ToolTypeValue("PUBSCREEN"), "Workbench");
    EXPECT_TRUE(Must(document.DisableToolType("PUBSCREEN")));
    const auto texts = document.UserToolTypes();
    // The stored key now has the lower case spelling given to SetToolType, not the one the icon
    // came with, so setting a value replaces the whole line.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "(pubscreen=Workbench)"), 1);
    // Set on a disabled one, it is enabled in its place rather than added.
    EXPECT_TRUE(Must(document.SetToolType("EDIT", std::nullopt)));
    const auto after = document.UserToolTypes();
    EXPECT_EQ(after.size(), texts.size());
    EXPECT_EQ(after.front(), "EDIT");
    EXPECT_TRUE(Must(document.RemoveToolType("edit")));
    EXPECT_EQ(document.UserToolTypes().size(), texts.size() - 1);
    EXPECT_FALSE(Must(document.RemoveToolType("edit")));
}

TEST(IconDocumentToolTypes, NewIconLinesAreNeverTouched) {
    const Bytes before = FixtureBytes(kNewIcon.file);
    const std::vector<std::string> all = Must(IconDocument::Read(before)).ToolTypes();
    const auto marker = std::find(all.begin(), all.end(), kNewIconMarker);
    ASSERT_NE(marker, all.end());
    // Starts one line before the marker to take in the spacer, which has to survive together with
    // the picture lines.
    const std::vector<std::string> newIconLines(marker - 1, all.end());
    IconDocument document = Must(IconDocument::Read(before));
    EXPECT_TRUE(Must(document.ReplaceUserToolTypes({"FIRST=1", "SECOND"})));
    EXPECT_FALSE(Must(document.RemoveToolType("IM1")));  // no user tooltype of the name
    for (const char* key : {"IM1", "IM2"})
        EXPECT_TRUE(FailsWith(document.SetToolType(key, "x"), ErrorCode::Refused));
    // The key check alone would not be enough: whole lines can also come in through the
    // replacement of the list, so both the picture keys and the marker are tried there.
    EXPECT_TRUE(FailsWith(document.ReplaceUserToolTypes({"IM1=abc"}), ErrorCode::Refused));
    EXPECT_TRUE(FailsWith(document.ReplaceUserToolTypes({std::string(kNewIconMarker)}),
                          ErrorCode::Refused));
    // Nor does enabling one make a line that reads as a picture's.
    IconDocument disabled = Must(IconDocument::Read(before));
    Must(disabled.ReplaceUserToolTypes({"(IM1=x)"}));
    EXPECT_TRUE(FailsWith(disabled.EnableToolType("IM1"), ErrorCode::Refused));
    std::vector<std::string> expected{"FIRST=1", "SECOND"};
    expected.insert(expected.end(), newIconLines.begin(), newIconLines.end());
    // The refused calls lie between the replacement and this comparison, so it also shows that
    // none of them left a trace in the list.
    EXPECT_EQ(document.ToolTypes(), expected);
    const Bytes after = document.Write();
    ExpectSamePictures(before, after);
    // The NewIcon lines' records are the file's last bytes, byte for byte.
    const IconStructure walk = WalkIconStructure(before);
    const std::size_t tail = before.size() - std::size_t(walk.toolTypesEnd);
    std::size_t newIconBytes = 0;
    // A record is a four-byte length, the text and its zero: "IM1=abc" takes 4 + 7 + 1 = 12 bytes.
    // Records are compared from the end of the file because the user tooltypes before them changed
    // in size.
    for (const auto& line : newIconLines) newIconBytes += 4 + line.size() + 1;
    ASSERT_LE(newIconBytes + tail, after.size());
    EXPECT_TRUE(std::equal(before.end() - std::ptrdiff_t(newIconBytes + tail), before.end(),
                           after.end() - std::ptrdiff_t(newIconBytes + tail)));
}

TEST(IconDocumentToolTypes, NamesAndTextsTheIconCannotHoldAreRefused) {
    IconDocument document = Must(IconDocument::Read(FixtureBytes(kClassic.file)));
    const Bytes before = document.Write();
    // An empty key names nothing, an equals sign would end the key early when the line is read
    // again, and an opening parenthesis is the mark of a disabled tooltype.
    for (const char* key : {"", "A=B", "(A"})
        EXPECT_TRUE(FailsWith(document.SetToolType(key, "1"), ErrorCode::Refused)) << key;
    EXPECT_TRUE(
        FailsWith(document.SetToolType("A", std::string_view("x\0y", 3)), ErrorCode::Refused));
    EXPECT_TRUE(FailsWith(document.SetToolType("A", "two\nlines"), ErrorCode::Refused));
    EXPECT_EQ(document.Write(), before);
}

// --- types and drawers ---

TEST(IconDocumentType, ATypeWithADrawerGainsTheBlocksOfANewDrawer) {
    struct Case {
        const char* file;
        std::size_t added;  // the drawer block, and the second one for icons since OS 2
    };
    for (const Case& c :
         {Case{kClassic.file, 56 + 6}, Case{kNewIcon.file, 56}, Case{kArgb.file, 56 + 6}}) {
        SCOPED_TRACE(c.file);
        const Bytes before = FixtureBytes(c.file);
        IconDocument document = Must(IconDocument::Read(before));
        EXPECT_TRUE(document.SetType(IconType::Drawer));
        const Bytes after = document.Write();
        EXPECT_EQ(after.size(), before.size() + c.added);
        const IconInfo info = InspectIcon(after);
        EXPECT_EQ(info.problems, std::vector<std::string>{});
        EXPECT_EQ(info.type, 2);
        ASSERT_TRUE(info.drawer);
        EXPECT_EQ(info.drawer->left, 50);
        EXPECT_EQ(info.drawer->width, 400);
        // The report must show the second block exactly for the icons that grew by 56 + 6 = 62
        // bytes. The NewIcon fixture grows by 56 and must come out without one.
        EXPECT_EQ(info.drawerData2.has_value(), c.added == 62);
        if (info.drawerData2) {
            EXPECT_EQ(info.drawerData2->viewModes, 0);
        }
        EXPECT_EQ(info.defaultTool, InspectIcon(before).defaultTool);
        EXPECT_EQ(info.toolTypes, InspectIcon(before).toolTypes);
        ExpectSamePictures(before, after);
        // Back to a tool, it loses them again: the file is what it was.
        EXPECT_TRUE(document.SetType(IconType::Tool));
        // Compares with the bytes from before the first type change, so a drawer block, a header
        // field or a flag left over from the detour would be found.
        EXPECT_EQ(document.Write(), before);
    }
}

TEST(IconDocumentType, APngIconGainsAndLosesItsDrawerTags) {
    const Bytes before = FixtureBytes(kPng.file);
    IconDocument document = Must(IconDocument::Read(before));
    EXPECT_FALSE(document.GetDrawerWindow());
    EXPECT_TRUE(FailsWith(document.SetDrawerWindow({1, 2, 3, 4}), ErrorCode::Refused));
    EXPECT_TRUE(document.SetType(IconType::Drawer));
    EXPECT_EQ(document.GetDrawerWindow(), (DrawerWindow{50, 50, 400, 100}));
    EXPECT_TRUE(Must(document.SetView(DrawerView::Name)));
    EXPECT_EQ(document.View(), DrawerView::Name);
    EXPECT_TRUE(Must(document.SetShow(DrawerShow::All)));
    EXPECT_EQ(document.Show(), DrawerShow::All);
    // Asked a second time because view and show share one flags value in a PNG icon; setting one
    // must not wipe out the other.
    EXPECT_EQ(document.View(), DrawerView::Name);
    ExpectSamePictures(before, document.Write());
    EXPECT_TRUE(document.SetType(IconType::Tool));
    EXPECT_FALSE(document.GetDrawerWindow());
    EXPECT_EQ(document.TypeCode(), 3);
}

TEST(IconDocumentType, EditsAnIconCannotTakeChangeNothing) {
    for (const IconFixture& f : {kClassic, kNewIcon}) {
        IconDocument document = Must(IconDocument::Read(FixtureBytes(f.file)));
        const Bytes before = document.Write();
        EXPECT_TRUE(FailsWith(document.SetDrawerWindow({1, 2, 3, 4}), ErrorCode::Refused));
        EXPECT_TRUE(FailsWith(document.SetView(DrawerView::Name), ErrorCode::Refused));
        EXPECT_TRUE(FailsWith(document.SetShow(DrawerShow::All), ErrorCode::Refused));
        EXPECT_EQ(document.Write(), before);
    }
    // A drawer written before OS 2 keeps no view settings.
    IconDocument old = Must(IconDocument::Read(FixtureBytes(kNewIcon.file)));
    // This icon gains just the first drawer block, so although it is a drawer now there is no
    // place to store a view, and the refusal has a different cause from the ones above.
    old.SetType(IconType::Drawer);
    EXPECT_TRUE(FailsWith(old.SetView(DrawerView::Name), ErrorCode::Refused));
}

// --- PNG icons ---

TEST(IconDocumentPng, TheAttributeChunkIsRewrittenWithItsCrcAndTheOtherChunksStay) {
    // One icon has an attribute chunk to rewrite, the other has none and must be given one; both
    // paths have to end in a well-formed chunk.
    for (const IconFixture& f : {kPng, kPngWithoutAttributes}) {
        SCOPED_TRACE(f.file);
        const Bytes before = FixtureBytes(f.file);
        IconDocument document = Must(IconDocument::Read(before));
        Must(document.SetToolType("KEY", "value"));
        Must(document.SetDefaultTool("Work:Tool"));
        const Bytes after = document.Write();
        const Range chunk = AttributeChunk(after);
        const std::size_t length = detail::BigEndian32(&after[chunk.from]);
        // For a chunk that was found this holds by the way the range is computed. If none was
        // written the range is empty and the test stops here, before the CRC is looked for.
        ASSERT_EQ(chunk.to - chunk.from, length + 12);
        // A PNG CRC covers the type and the data but not the length field. With 20 bytes of data
        // it runs over 24 bytes starting four into the chunk, and is stored in the four bytes
        // after them.
        const auto crc = crc32(0, &after[chunk.from + 4], uInt(length + 4));
        EXPECT_EQ(detail::BigEndian32(&after[chunk.to - 4]), crc);
        const PngIconInfo walk = WalkPngIcon(after);
        EXPECT_EQ(walk.problem, "");
        EXPECT_EQ(walk.images.size(), WalkPngIcon(before).images.size());
        const IconInfo info = InspectIcon(after);
        EXPECT_EQ(info.defaultTool, "Work:Tool");
        EXPECT_NE(std::find(info.toolTypes.begin(), info.toolTypes.end(), "KEY=value"),
                  info.toolTypes.end());
        ExpectSamePictures(before, after);
    }
}

// The document says and edits what the report reads: of two tags alike the later, a string
// to the chunk's end; attributes in more than one chunk cannot be edited as read.
TEST(IconDocumentPng, TagsAreReadAsTheReportReadsThem) {
    Bytes data;
    PutIconNumber(data, 0x80001009, 4096);
    PutIconNumber(data, 0x80001009, 8192);
    PutIconText(data, 0x8000100A, "C:Tool");
    data.pop_back();  // the string's zero
    const Bytes png = WithChunkAfterHeader(PngImage(2, 2, Bytes(16, 0xFF)), "icOn", data);
    IconDocument document = Must(IconDocument::Read(png));
    EXPECT_EQ(document.StackSize(), 8192u);
    EXPECT_EQ(document.DefaultTool(), "C:Tool");
    // Reading alone must not tidy the file: the doubled tag and the unterminated text come out as
    // they went in.
    EXPECT_EQ(document.Write(), png);
    EXPECT_TRUE(document.SetStackSize(1000));
    EXPECT_EQ(InspectIcon(document.Write()).stackSize, 1000u);
    EXPECT_EQ(Must(IconDocument::Read(document.Write())).Tags().front().value,
              4096u);  // the earlier stays

    // The image already has one attribute chunk, so this adds a second. The error is Unsupported
    // rather than BadData, which sets a file that cannot be edited apart from a damaged one.
    const Bytes twice = WithChunkAfterHeader(png, "icOn", data);
    EXPECT_TRUE(FailsWith(IconDocument::Read(twice), ErrorCode::Unsupported));
}

TEST(IconDocumentPng, NoPositionLeavesBothTagsOut) {
    // The position is set first and the icon read back from bytes, so the removal is tried on tags
    // that really stand in a file, whatever the fixture holds.
    IconDocument placed = Must(IconDocument::Read(FixtureBytes(kPng.file)));
    placed.SetPosition(IconPosition{10, 20});
    IconDocument document = Must(IconDocument::Read(placed.Write()));
    EXPECT_EQ(document.Position(), (IconPosition{10, 20}));
    EXPECT_TRUE(document.SetPosition(std::nullopt));
    for (const auto& tag : document.Tags())
        EXPECT_TRUE(tag.tag != 0x80001001 && tag.tag != 0x80001002);
    EXPECT_EQ(InspectIcon(document.Write()).currentX, kNoPosition);
}

// --- undoing ---

TEST(IconDocumentUndo, AnEditFollowedByItsReverseGivesTheFileBack) {
    for (const IconFixture& f : kEveryKind) {
        SCOPED_TRACE(f.file);
        const Bytes before = FixtureBytes(f.file);
        IconDocument document = Must(IconDocument::Read(before));
        // A PNG icon without a stack or type tag has no value to come back to but the one a
        // reader assumes; those two are undone on classic icons.
        const bool classic = document.GetKind() == IconDocument::Kind::DiskObject;
        const auto position = document.Position();
        const auto stack = document.StackSize();
        const auto tool = document.DefaultTool();
        const auto type = IconType(document.TypeCode());
        document.SetPosition(IconPosition{3, 4});
        Must(document.SetDefaultTool("C:Other"));
        Must(document.SetToolType("ADDED", "1"));
        Must(document.DisableToolType("ADDED"));
        Must(document.EnableToolType("ADDED"));
        if (classic) {
            // One more than the present value is sure to be a change, whichever icon is being
            // edited.
            document.SetStackSize(stack + 1);
            // Through a type without a drawer and back.
            document.SetType(type == IconType::Tool ? IconType::Project : IconType::Tool);
        }
        // Makes sure the edits took effect; otherwise the final comparison would pass with nothing
        // undone.
        EXPECT_NE(document.Write(), before);
        if (classic) {
            // For the two drawers this asks for blocks that the change to a tool took out of the
            // file. They must come back with their old contents, not with the values of a new
            // drawer, or the last comparison fails.
            document.SetType(type);
            document.SetStackSize(stack);
        }
        Must(document.RemoveToolType("ADDED"));
        Must(document.SetDefaultTool(tool));
        // The saved position may be empty, in which case this takes the position away again
        // instead of setting one.
        document.SetPosition(position);
        EXPECT_EQ(document.Write(), before);
    }
}

// --- damaged files ---

TEST(IconDocumentDamage, CutShortOrLyingFilesAreRefusedWithTheirFault) {
    for (const IconFixture& f : kEveryKind) {
        SCOPED_TRACE(f.file);
        const Bytes whole = FixtureBytes(f.file);
        // A PNG icon cut after its first picture is a PNG icon of one picture.
        const Bytes::size_type end =
            Must(IconDocument::Read(whole)).GetKind() == IconDocument::Kind::PngIcon
                ? std::size_t(WalkPngIcon(whole).images[0].size)
                : std::size_t(WalkIconStructure(whole).classicEnd);
        // Cut anywhere inside the sections, the file is refused; cut later, what is left
        // still writes back as it is.
        for (std::size_t size = 0; size < whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            const Result<IconDocument> document = IconDocument::Read(cut);
            if (!document) {
                // Whatever the length, a refusal must be reported as damaged data; another error
                // code would be wrong for a file that is merely short.
                EXPECT_TRUE(FailsWith(document, ErrorCode::BadData)) << size;
                continue;
            }
            EXPECT_EQ(document->Write(), cut) << size;
            // When the needed sections run to the end of the file, the bound equals the full size.
            // Every cut is shorter than that, so then none of them may be read.
            EXPECT_GE(size, std::min(end, whole.size())) << "read though cut at " << size;
        }
    }
    struct Case {
        Bytes bytes;
        const char* fault;
    };
    Bytes lying = IconHeader({.type = 3, .toolTypes = 1});
    Append(lying, SolidImage(1, 1, 1));
    // By the (n + 1) x 4 rule a count of 12 announces two tooltypes. The first one's length then
    // points far beyond the data, so the reader must check it before using it.
    PutBE32(lying, 3 * 4);
    PutBE32(lying, 0x7FFFFFF0);  // a string longer than the file
    const Case cases[] = {
        {{}, "file ends inside the 78-byte icon header"},
        {Bytes(100, 0x41), "not an icon file (neither a DiskObject nor a PNG icon)"},
        {IconHeader({.version = 2}), "not a DiskObject file (wrong magic number or version)"},
        {lying, "file ends inside the tooltypes"},
    };
    for (const Case& c : cases) {
        const Result<IconDocument> document = IconDocument::Read(c.bytes);
        // An assertion, because the next line takes the error out of the result, and there is none
        // if the file was read after all.
        ASSERT_TRUE(FailsWith(document, ErrorCode::BadData)) << c.fault;
        EXPECT_EQ(document.error().message, c.fault);
    }
}

}  // namespace
}  // namespace bitloom::testing

namespace bitloom::testing {
namespace {

TEST(IconDocumentNew, NewIconLinesReplaceTheOldOnesAfterTheUserTooltypes) {
    IconDocument document = Must(IconDocument::Read(FixtureBytes(kNewIcon.file)));
    // Four characters of prefix and 123 of data make 127, the longest line accepted; the same line
    // with one more character is refused below.
    const std::string longest = "IM1=" + std::string(123, 'a');
    Must(document.SetNewIconLines({longest, "IM2=b"}));
    const auto user = Must(IconDocument::Read(FixtureBytes(kNewIcon.file))).UserToolTypes();
    std::vector<std::string> expected = user;
    for (const std::string& line :
         {std::string(kNewIconSpacer), std::string(kNewIconMarker), longest, std::string("IM2=b")})
        expected.push_back(line);
    EXPECT_EQ(document.ToolTypes(), expected);
    for (const auto& bad :
         {std::vector<std::string>{longest + "a"}, std::vector<std::string>{"IM3=x"}})
        EXPECT_TRUE(FailsWith(document.SetNewIconLines(bad), ErrorCode::Refused));
    // An empty list takes away the spacer and the marker as well, leaving the user tooltypes
    // alone.
    Must(document.SetNewIconLines({}));
    EXPECT_EQ(document.ToolTypes(), user);
}

TEST(IconDocumentNew, NewIconsReadAsIconsOfTheirType) {
    IconDocument drawer = Must(IconDocument::NewDiskObject(IconType::Drawer, {SolidImage(5, 3, 1)},
                                                           PlanarImageRecord{SolidImage(5, 3, 2)}));
    const Bytes classic = drawer.Write();
    const IconInfo info = InspectIcon(classic);
    EXPECT_EQ(info.problems, std::vector<std::string>{});
    EXPECT_EQ(info.type, 2);
    EXPECT_TRUE(info.drawer);
    EXPECT_TRUE(info.drawerData2);
    EXPECT_EQ(info.currentX, kNoPosition);
    EXPECT_EQ(detail::BigEndian16(&classic[16]) & 3u,
              2u);  // the selected image is shown when selected
    const auto pictures = Decode(classic);
    EXPECT_EQ(pictures->owner.Texts(), std::vector<std::string>{});
    EXPECT_EQ(pictures->unselected.Width(), 5);
    EXPECT_EQ(pictures->selectedSource, PictureSource::Planar);
    // A newly built icon must already be in the form the writer gives to one it has read, so
    // reading and writing it again changes nothing.
    EXPECT_EQ(Must(IconDocument::Read(classic)).Write(), classic);

    // A PNG icon from the streams of another one's second picture.
    const Bytes stream = Must(IconDocument::Read(FixtureBytes(kPng.file))).PngStream(1);
    ASSERT_FALSE(stream.empty());
    // The same stream serves as both pictures, which is enough to see that two images are written
    // one after the other.
    IconDocument png = Must(IconDocument::NewPngIcon(IconType::Tool, stream, stream));
    const Bytes pngBytes = png.Write();
    EXPECT_TRUE(LooksLikeIconFile(pngBytes));
    EXPECT_EQ(WalkPngIcon(pngBytes).images.size(), 2u);
    EXPECT_EQ(png.StackSize(), 4096u);
    EXPECT_EQ(png.TypeCode(), 3);
    // The tags are compared after a round trip through bytes, so a default that existed in memory
    // but was never written would be noticed.
    EXPECT_EQ(Must(IconDocument::Read(pngBytes)).Tags(), png.Tags());
    EXPECT_TRUE(FailsWith(png.SetPngStreams(png.PngStream(0), {}),
                          ErrorCode::Refused));  // it brings an attribute chunk
    EXPECT_TRUE(
        FailsWith(png.SetPngStreams(pngBytes, {}), ErrorCode::Refused));  // two streams in one
}

}  // namespace
}  // namespace bitloom::testing
