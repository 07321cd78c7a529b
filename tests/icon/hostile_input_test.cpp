// Hostile input: real icons cut short or with single bits flipped, and headers that claim far
// more than their file holds. Every load must end, show only clear boxes of the reader's own,
// and give the same result when the same bytes are loaded again; in the sanitizer build any
// read or write outside a buffer fails the test as well.
#include "byte_cursor.h"
#include "extreme_shapes.h"
#include "icon_builder.h"
#include "load_sequence.h"
#include "newicon_builder.h"
#include "read_whole.h"
#include "structure_walk.h"
#include "temp_folder.h"

#include <bitloom/render.h>
#include <bitloom/scale.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace bitloom::testing {
namespace {

namespace fs = std::filesystem;

std::uint32_t BE32At(const Bytes& b, std::size_t at) {
    return at + 4 <= b.size() ? detail::BigEndian32(&b[at]) : 0;
}

// Where each section of an icon starts, found by walking the layout the reader reads: the
// header, the drawer block, both image records (header and plane data), the default tool,
// the tooltype count and every tooltype record, then each chunk of a colour icon block.
struct Section {
    std::string name;
    std::size_t offset;
};

class SectionWalker {
public:
    explicit SectionWalker(const Bytes& icon) : b(icon) {}

    std::vector<Section> Walk() {
        Add("header", 78);
        if (BE32At(b, 66) != 0) Add("drawer block", 56);
        ImageRecord("first image");
        if (BE32At(b, 26) != 0) ImageRecord("selected image");
        if (BE32At(b, 50) != 0) StringRecord("default tool");
        const std::uint32_t records = BE32At(b, at) / 4u - 1u;
        Add("tooltype count", 4);
        for (std::uint32_t i = 0; i < records && at < b.size(); ++i) {
            StringRecord("tooltype " + std::to_string(i));
        }
        ColourChunks();
        return sections;
    }

private:
    void Add(const std::string& name, std::uint64_t size) {
        if (at >= b.size()) return;
        sections.push_back({name, at});
        at = std::size_t(std::min<std::uint64_t>(b.size(), at + size));
    }
    void ImageRecord(const std::string& name) {
        if (at + 20 > b.size()) return Add(name, 20);
        const std::uint64_t width = detail::BigEndian16(&b[at + 4]);
        const std::uint64_t height = detail::BigEndian16(&b[at + 6]);
        const int depth = detail::BigEndian16(&b[at + 8]);
        const std::uint8_t planePick = b[at + 14];
        std::uint64_t planeBytes = 0;
        for (int p = 0; p < std::min(depth, 8); ++p) {
            if (planePick & (1 << p)) planeBytes += height * ((width + 15) / 16 * 2);
        }
        Add(name + " header", 20);
        if (planeBytes > 0) Add(name + " planes", planeBytes);
    }
    void StringRecord(const std::string& name) { Add(name, 4 + std::uint64_t(BE32At(b, at))); }
    // An IFF FORM after the tooltypes: the FORM header, then each chunk (padded to even).
    void ColourChunks() {
        if (at + 12 > b.size() || std::memcmp(&b[at], "FORM", 4) != 0) return;
        Add("colour icon FORM", 12);
        while (at + 8 <= b.size()) {
            const std::string id(reinterpret_cast<const char*>(&b[at]), 4);
            const std::uint64_t size = BE32At(b, at + 4);
            Add("colour icon chunk " + id, 8 + size + (size & 1));
        }
    }

    const Bytes& b;
    std::size_t at = 0;
    std::vector<Section> sections;
};

// Everything a load leaves that the window shows.
struct Outcome {
    std::vector<Message> messages;
    std::vector<LoadMessageKind> kinds;
    int redraws = 0;
    PictureSource sources[2] = {PictureSource::None, PictureSource::None};
    int sizes[4] = {0, 0, 0, 0};
    Bytes pixels[2];

    bool operator==(const Outcome& o) const {
        return messages == o.messages && kinds == o.kinds && redraws == o.redraws &&
               std::equal(sources, sources + 2, o.sources) &&
               std::equal(sizes, sizes + 4, o.sizes) && pixels[0] == o.pixels[0] &&
               pixels[1] == o.pixels[1];
    }
};

Bytes PixelsOf(const Bitmap& bitmap) {
    Bytes out;
    for (int y = 0; y < bitmap.Height(); ++y) {
        out.insert(out.end(), bitmap.Line(y), bitmap.Line(y) + bitmap.BytesPerLine());
    }
    return out;
}

// One reader for the whole sweep, as the window keeps one for its whole life.
class SweepReader {
public:
    Outcome Load(const Bytes& bytes) {
        unselected.Clear();
        selected.Clear();
        owner = {};
        reader.LoadIconData(bytes);
        Outcome o;
        o.messages = owner.messages;
        o.kinds = owner.kinds;
        o.redraws = owner.redraws;
        o.sources[0] = reader.UnselectedSource();
        o.sources[1] = reader.SelectedSource();
        const Bitmap* pictures[2] = {&unselected, &selected};
        for (int i = 0; i < 2; ++i) {
            o.sizes[2 * i] = pictures[i]->Width();
            o.sizes[2 * i + 1] = pictures[i]->Height();
            o.pixels[i] = PixelsOf(*pictures[i]);
        }
        return o;
    }

private:
    RecordingOwner owner;
    Bitmap unselected, selected;
    RecordingReader reader{owner, unselected, selected};
};

// What is wrong with a load's outcome, or nothing. With `reload`, the same bytes are loaded
// a second time and must give the same: nothing of one load may leak into the next.
std::string Problem(SweepReader& reader, const Bytes& bytes, bool reload) {
    const Outcome first = reader.Load(bytes);
    if (first.messages.size() > 4) return "more than four boxes";
    for (const Message& m : first.messages) {
        if (m.text.empty()) return "a box without text";
    }
    // Every message but the one a stopped load ended with was passed on the way.
    for (std::size_t i = 0; i < first.kinds.size(); ++i) {
        const bool last = i + 1 == first.kinds.size();
        const LoadMessageKind expected =
            last && first.redraws == 0 ? LoadMessageKind::Stopped : LoadMessageKind::Passed;
        if (first.kinds[i] != expected)
            return "a message of the wrong kind: " + first.messages[i].text;
    }
    if (first.redraws > 1) return "more than one redraw";
    if (reload && !(reader.Load(bytes) == first)) return "a second load of the same bytes differs";
    return {};
}

struct SweepIcon {
    std::string name;
    fs::path path;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const SweepIcon& c, std::ostream* os) {
    *os << c.name;
}

std::vector<SweepIcon> SweepIcons() {
    const fs::path samples = BITLOOM_SAMPLES_DIR;
    return {
        {"Planar", samples / "planar-Eric_Gerard-New.info"},
        {"Drawer", samples / "drawer-Roman_Patzner-check.info"},
        {"NewIcon", samples / "NewIcons-new.info"},
        {"ColourImag", fs::path(BITLOOM_TEST_DATA_DIR) / "colour" / "imag-alternative-new.info"},
        {"ColourArgb", fs::path(BITLOOM_TEST_DATA_DIR) / "colour" / "argb-readme.info"},
    };
}

class HostileSweep : public ::testing::TestWithParam<SweepIcon> {
protected:
    void SetUp() override {
        icon = ReadWhole(GetParam().path);
        ASSERT_GT(icon.size(), 78u) << GetParam().path;
    }
    // Reports the first failing variant only, so one fault does not flood the output.
    void Check(const Bytes& variant, const std::string& what, bool reload) {
        if (failed) return;
        const std::string problem = Problem(reader, variant, reload);
        if (problem.empty()) return;
        failed = true;
        ADD_FAILURE() << GetParam().path << ", " << what << ": " << problem;
    }
    Bytes icon;
    SweepReader reader;
    bool failed = false;
};

INSTANTIATE_TEST_SUITE_P(RealIcons, HostileSweep, ::testing::ValuesIn(SweepIcons()),
                         [](const auto& info) { return info.param.name; });

// One changed copy of an icon, with what was changed.
struct Variant {
    std::string what;
    Bytes bytes;
};

// The icon cut to every length below `every` bytes, and to every `stride`th length after.
std::vector<Variant> Truncations(const Bytes& icon, std::size_t every, std::size_t stride) {
    std::vector<Variant> variants;
    for (std::size_t length = 0; length < icon.size(); length += length < every ? 1 : stride) {
        variants.push_back(
            {"cut to " + std::to_string(length), Bytes(icon.begin(), icon.begin() + long(length))});
    }
    return variants;
}

// Every single bit flipped at the start of each section: the whole file header and every
// image header, and the first bytes of every other section: lengths, counts, prefixes and
// chunk ids, which decide what is read next.
std::vector<Variant> SectionBitFlips(const Bytes& icon) {
    constexpr std::size_t kBytesPerSection = 8;
    std::vector<Variant> variants;
    for (const Section& section : SectionWalker(icon).Walk()) {
        const bool wholeHeader = section.offset == 0 || section.name.ends_with("image header");
        const std::size_t span = section.offset == 0 ? 78 : wholeHeader ? 20 : kBytesPerSection;
        const std::size_t end = std::min(icon.size(), section.offset + span);
        for (std::size_t at = section.offset; at < end; ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes variant = icon;
                variant[at] ^= std::uint8_t(1u << bit);
                std::ostringstream what;
                what << section.name << ", byte " << at << " bit " << bit;
                variants.push_back({what.str(), std::move(variant)});
            }
        }
    }
    return variants;
}

TEST_P(HostileSweep, EveryTruncationLoadsCleanly) {
    for (const Variant& variant : Truncations(icon, icon.size(), 1)) {
        Check(variant.bytes, variant.what, false);
    }
}

TEST_P(HostileSweep, EverySingleBitFlipAtTheStartOfEachSectionLoadsCleanly) {
    // A flipped count or size changes how far the reader goes, so each variant is also
    // loaded twice by the same reader.
    ASSERT_GE(SectionWalker(icon).Walk().size(), 4u);  // header, image, tooltype count
    for (const Variant& variant : SectionBitFlips(icon)) Check(variant.bytes, variant.what, true);
}

// --- The render path: the converter's and the hosts' options over the same inputs ----------

// Every combination of the options that change what is drawn: colour 0 transparent, the
// layer, and the selected picture as Workbench highlights it.
std::vector<RenderOptions> EveryRenderOption() {
    std::vector<RenderOptions> all;
    for (bool alpha : {false, true}) {
        for (IconLayer layer :
             {IconLayer::Best, IconLayer::Classic, IconLayer::NewIcon, IconLayer::Colour}) {
            for (SelectedMode selected : {SelectedMode::Stored, SelectedMode::Workbench}) {
                RenderOptions options;
                options.classicTransparency = alpha;
                options.layer = layer;
                options.selected = selected;
                all.push_back(options);
            }
        }
    }
    return all;
}

std::string OptionsText(const RenderOptions& options) {
    return std::string(options.classicTransparency ? "--alpha " : "") + "--layer " +
           IconLayerName(options.layer) +
           (options.selected == SelectedMode::Workbench ? " --selected workbench" : "");
}

// What is wrong with one scaling of a picture, or nothing. A result larger than a bitmap may
// be is refused as too large, as the converter reports it; no other refusal may come.
template <typename Scale>
std::string ScaleProblem(const Bitmap& picture, const std::string& how, Scale scale) {
    Bitmap out;
    if (const Result<void> scaled = scale(picture, out); !scaled) {
        if (scaled.error().code == ErrorCode::TooLarge) return {};
        return how + " was refused: " + scaled.error().message;
    }
    if (out.Empty() || out.Bits() == nullptr) return how + " gave an empty picture";
    if (out.HasAlpha() != picture.HasAlpha()) return how + " lost or added alpha";
    return {};
}

// The scalings the converter applies (--scale 2 and --fit 64), and with `extremes` the
// largest enlargement, the smallest box and the largest box.
std::string ScalingProblem(const Bitmap& picture, bool extremes) {
    std::vector<int> factors = {2};
    std::vector<int> boxes = {64};
    if (extremes) {
        factors.push_back(kMaxScaleFactor);
        boxes.insert(boxes.end(), {1, 4096});
    }
    for (int factor : factors) {
        std::string problem = ScaleProblem(
            picture, "--scale " + std::to_string(factor),
            [factor](const Bitmap& in, Bitmap& out) { return ScaleNearest(in, factor, out); });
        if (!problem.empty()) return problem;
    }
    for (int box : boxes) {
        std::string problem = ScaleProblem(picture, "--fit " + std::to_string(box),
                                           [box](const Bitmap& in, Bitmap& out) {
                                               Result<void> fitted = ScaleToFit(in, box, out);
                                               if (out.Width() > box || out.Height() > box)
                                                   out.Clear();
                                               return fitted;
                                           });
        if (!problem.empty()) return problem;
    }
    return {};
}

// Renders bytes with every option; returns what is wrong, or nothing. Pictures are scaled
// the first time their size turns up in `scaled`.
std::string RenderProblem(const Bytes& bytes, std::set<std::pair<int, int>>& scaled, bool extremes,
                          std::size_t& renders) {
    for (const RenderOptions& options : EveryRenderOption()) {
        ++renders;
        RecordingOwner owner;
        Bitmap pictures[2];
        const RenderResult result = RecordedRender(bytes, options, owner, pictures[0], pictures[1]);
        const std::string with = " with " + OptionsText(options);
        for (const Message& m : owner.messages) {
            if (m.text.empty()) return "a box without text" + with;
        }
        if (owner.redraws > 1) return "more than one redraw" + with;
        if (!result.layerPresent && !(pictures[0].Empty() && pictures[1].Empty())) {
            return "pictures of a layer the icon does not have" + with;
        }
        for (const Bitmap& picture : pictures) {
            if (picture.Width() < 0 || picture.Height() < 0) return "a negative size" + with;
            for (int y = 0; y < picture.Height(); ++y) {
                if (picture.Line(y) != picture.Bits() + picture.BytesPerLine() * std::size_t(y)) {
                    return "the line array does not match the picture" + with;
                }
            }
            if (picture.Empty() || !scaled.insert({picture.Width(), picture.Height()}).second) {
                continue;
            }
            if (std::string problem = ScalingProblem(picture, extremes); !problem.empty()) {
                return problem + " of a " + std::to_string(picture.Width()) + "x" +
                       std::to_string(picture.Height()) + " picture" + with;
            }
        }
    }
    return {};
}

// Every truncation and bit flip rendered with every option and scaled as the converter does.
// The sweep over plain loading cannot reach the drawing that only options ask for.
TEST_P(HostileSweep, EveryVariantRendersCleanlyWithEveryOption) {
    std::vector<Variant> variants = Truncations(icon, 200, 13);
    for (Variant& flipped : SectionBitFlips(icon)) variants.push_back(std::move(flipped));
    std::set<std::pair<int, int>> scaled;
    std::size_t renders = 0;
    for (const Variant& variant : variants) {
        const std::string problem = RenderProblem(variant.bytes, scaled, false, renders);
        if (!problem.empty()) {
            ADD_FAILURE() << GetParam().path << ", " << variant.what << ": " << problem;
            break;
        }
    }
    RecordProperty("renders", int(renders));
    std::printf("[ sweep    ] %zu variants, %zu renders, %zu scaled sizes\n", variants.size(),
                renders, scaled.size());
}

// Pictures with a side of 0, a single pixel, the longest rows and columns and the largest
// pictures the hosts read, as normal, selected and highlighted pictures, through every
// option and the extreme scalings.
TEST(RenderSweep, ExtremePictureShapesRenderCleanlyWithEveryOption) {
    std::set<std::pair<int, int>> scaled;
    std::size_t renders = 0;
    for (const ShapedIcon& icon : ExtremeShapeIcons()) {
        EXPECT_EQ(RenderProblem(icon.bytes, scaled, true, renders), "") << icon.name;
    }
    std::printf("[ sweep    ] %zu icons, %zu renders, %zu scaled sizes\n",
                ExtremeShapeIcons().size(), renders, scaled.size());
}

// A classic picture of 40 by 0 pixels, the smallest of its kind, drawn with colour 0
// transparent and highlighted as Workbench does: both pictures keep the header's size and
// have no pixels.
TEST(RenderSweep, APictureWithASideOf0IsDrawnEmptyWithEveryOption) {
    Bytes bytes = HeaderWithHighlight({}, 1);
    Append(bytes, ImageRecord(40, 0, 2, 3, [](int, int) { return 0; }));
    for (const RenderOptions& options : EveryRenderOption()) {
        RecordingOwner owner;
        Bitmap unselected, selected;
        const RenderResult result = RecordedRender(bytes, options, owner, unselected, selected);
        EXPECT_EQ(owner.Texts(), std::vector<std::string>{}) << OptionsText(options);
        const bool classic =
            options.layer == IconLayer::Best || options.layer == IconLayer::Classic;
        EXPECT_EQ(result.layerPresent, classic) << OptionsText(options);
        EXPECT_EQ(result.unselectedSource, classic ? PictureSource::Planar : PictureSource::None)
            << OptionsText(options);
        EXPECT_EQ(unselected.Width(), classic ? 40 : 0) << OptionsText(options);
        EXPECT_EQ(unselected.Height(), 0);
        const bool highlighted = classic && options.selected == SelectedMode::Workbench;
        EXPECT_EQ(result.selectedHighlighted, highlighted) << OptionsText(options);
        EXPECT_EQ(selected.Width(), highlighted ? 40 : 0) << OptionsText(options);
        EXPECT_EQ(selected.Height(), 0);
    }
}

// The desktop's hosts read pictures up to their own limit and refuse larger ones before
// making them, with a text that says why; the window and the converter read both.
TEST(RenderSweep, HostsRefusePicturesBeyondTheirLimit) {
    struct Case {
        int width;
        int height;
        bool hostReads;
    };
    for (const Case& c : {Case{1024, 1024, true}, Case{65535, 16, true}, Case{1025, 1024, false},
                          Case{16384, 1024, false}, Case{4096, 4096, false}}) {
        Bytes bytes = IconHeader({});
        Append(bytes, ImageHeader(std::uint16_t(c.width), std::uint16_t(c.height), 0, 1));
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        for (bool host : {false, true}) {
            // The window and the converter read the largest of these too, at a cost.
            if (!host &&
                std::uint64_t(c.width) * std::uint64_t(c.height) > 2 * kMaxHostPicturePixels)
                continue;
            RenderOptions options;
            options.classicTransparency = true;
            if (host) options.maxPicturePixels = kMaxHostPicturePixels;
            RecordingOwner owner;
            Bitmap unselected, selected;
            RecordedRender(bytes, options, owner, unselected, selected);
            const bool reads = !host || c.hostReads;
            EXPECT_EQ(unselected.Width(), reads ? c.width : 0) << what << (host ? " host" : "");
            if (reads) {
                EXPECT_EQ(owner.Texts(), std::vector<std::string>{}) << what;
            } else {
                ASSERT_EQ(owner.Texts().size(), 1u) << what;
                EXPECT_NE(owner.Texts()[0].find(std::to_string(kMaxHostPicturePixels)),
                          std::string::npos)
                    << owner.Texts()[0];
            }
        }
    }
}

// The reader the window uses takes a limit the same way (the fuzzers set theirs so): a
// picture of as many pixels as the limit is read, one of a pixel more refused before it is
// made, with a text that says why, on every load of the same reader.
TEST(RenderSweep, AReaderKeepsItsPictureLimitOnEveryLoad) {
    constexpr std::uint64_t kLimit = 64 * 64;
    struct Case {
        int width;
        int height;
        bool reads;
    };
    RecordingOwner owner;
    Bitmap unselected, selected;
    RecordingReader reader(owner, unselected, selected);
    reader.SetMaxPicturePixels(kLimit);
    for (const Case& c : {Case{64, 64, true}, Case{65, 64, false}, Case{4096, 1, true},
                          Case{1, 4097, false}, Case{64, 64, true}}) {
        Bytes bytes = IconHeader({});
        Append(bytes, ImageHeader(std::uint16_t(c.width), std::uint16_t(c.height), 0, 1));
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height);
        unselected.Clear();
        selected.Clear();
        owner.messages.clear();
        reader.LoadIconData(bytes);
        EXPECT_EQ(unselected.Width(), c.reads ? c.width : 0) << what;
        if (c.reads) {
            EXPECT_EQ(owner.Texts(), std::vector<std::string>{}) << what;
        } else {
            ASSERT_EQ(owner.Texts().size(), 1u) << what;
            EXPECT_NE(owner.Texts()[0].find(std::to_string(kLimit)), std::string::npos)
                << owner.Texts()[0];
        }
    }
}

// Headers and records that claim far more than their file holds. Each load ends with the
// reader's own texts, in order, and allocates only what the file backs.
struct BoundsCase {
    std::string name;
    Bytes bytes;
    std::vector<std::string> texts;
    int redraws;
    PictureSource unselected;
    PictureSource selected;
};

// The case as test names and failures show it, in place of its raw bytes.
void PrintTo(const BoundsCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes PaddedTo(Bytes bytes, std::size_t size) {
    bytes.resize(size, 0x55);
    return bytes;
}

// A header that claims 65535 by 65535 pixels in 8 stored planes (over 4 GB of plane data).
Bytes HugeImageHeader() {
    return ImageHeader(0xFFFF, 0xFFFF, 8, 0xFF);
}

Bytes HugeFirstImageIn200Bytes() {
    Bytes bytes = IconHeader({});
    Append(bytes, HugeImageHeader());
    return PaddedTo(bytes, 200);
}

Bytes HugeSelectedImageIn200Bytes() {
    Bytes bytes = IconHeader({.selectRender = 0x3000});
    Append(bytes, SolidImage(4, 2, 1));
    Append(bytes, HugeImageHeader());
    return PaddedTo(bytes, 200);
}

// Depth 0 with a plane picked: a picture that takes no room in the file, every pixel grey.
// 16383 by 16383 pixels would be a gigabyte of pixels from 98 bytes of file.
Bytes PictureWithoutPlaneData() {
    Bytes bytes = IconHeader({});
    Append(bytes, ImageHeader(16383, 16383, 0, 1));
    return bytes;
}

// Icon parts up to (not including) the tooltype array, with a first image of 4 by 2.
Bytes IconWithoutToolTypes(HeaderFields header = {}) {
    Bytes bytes = IconHeader(header);
    Append(bytes, SolidImage(4, 2, 1));
    return bytes;
}

Bytes DefaultToolOfMaximumLength() {
    Bytes bytes = IconWithoutToolTypes({.defaultTool = 0x4000});
    PutBE32(bytes, 0xFFFFFFFFu);
    return bytes;
}

Bytes ToolTypeArraySize(std::uint32_t size, const std::vector<std::string>& records = {}) {
    Bytes bytes = IconWithoutToolTypes({.toolTypes = 0x5000});
    PutBE32(bytes, size);
    for (const auto& record : records) Append(bytes, StringRecord(record));
    return bytes;
}

Bytes ToolTypeOfMaximumLengthBeforeTheNewIcon() {
    Bytes bytes = ToolTypeArraySize(4 * 4, {"A=1"});
    PutBE32(bytes, 0xFFFFFFFFu);
    Append(bytes, StringRecord("IM1=B!!!\""));
    return bytes;
}

Bytes ToolTypeOfMaximumLengthInsideTheNewIcon() {
    // A 1 by 1 picture with 2 colours: its header line, then a record that cannot be read
    // where the palette data should be.
    Bytes bytes = ToolTypeArraySize(4 * 4, {"IM1=B\"\"!#"});
    PutBE32(bytes, 0xFFFFFFFFu);
    return bytes;
}

Bytes NewIconHeaderThenThousandsOfEmptyLines() {
    std::vector<std::string> lines = {"IM1=B\x80\x80%!"};  // 95 by 95, 256 colours
    lines.insert(lines.end(), 4000, "IM1=");
    return BuildIcon({.toolTypes = lines});
}

class Bounds : public ::testing::TestWithParam<BoundsCase> {};

INSTANTIATE_TEST_SUITE_P(
    Load, Bounds,
    ::testing::Values(
        BoundsCase{"HugeFirstImageIn200ByteFile",
                   HugeFirstImageIn200Bytes(),
                   {"Icon does not have any bitplanes."},
                   0,
                   PictureSource::None,
                   PictureSource::None},
        BoundsCase{"PictureWithoutPlaneDataBeyondTheSizeLimit",
                   PictureWithoutPlaneData(),
                   {"Out of memory creating bitmap."},
                   0,
                   PictureSource::None,
                   PictureSource::None},
        // A broken selected picture passes silently; the rest of the file is gone with it.
        BoundsCase{"HugeSelectedImageIn200ByteFile",
                   HugeSelectedImageIn200Bytes(),
                   {},
                   1,
                   PictureSource::Planar,
                   PictureSource::None},
        BoundsCase{"DefaultToolOfLength4294967295",
                   DefaultToolOfMaximumLength(),
                   {"Unable to read string."},
                   1,
                   PictureSource::Planar,
                   PictureSource::None},
        BoundsCase{"ToolTypeOfLength4294967295BeforeTheNewIcon",
                   ToolTypeOfMaximumLengthBeforeTheNewIcon(),
                   {"Unable to read string."},
                   1,
                   PictureSource::Planar,
                   PictureSource::None},
        BoundsCase{"ToolTypeOfLength4294967295InsideTheNewIcon",
                   ToolTypeOfMaximumLengthInsideTheNewIcon(),
                   {"Unable to read string.", "Ran out of tooltype data"},
                   0,
                   PictureSource::Planar,
                   PictureSource::None},
        // Array sizes 0 to 3 wrap to 4294967295 records; 0xFFFFFFFF claims 1073741822.
        BoundsCase{"ToolTypeCount4294967295WithoutRecords",
                   ToolTypeArraySize(0),
                   {"Unable to read string length."},
                   1,
                   PictureSource::Planar,
                   PictureSource::None},
        BoundsCase{"ToolTypeCount1073741822WithoutRecords",
                   ToolTypeArraySize(0xFFFFFFFFu),
                   {"Unable to read string length."},
                   1,
                   PictureSource::Planar,
                   PictureSource::None},
        BoundsCase{"ToolTypeCount4294967295WithAFewRecords",
                   ToolTypeArraySize(3, {"A=1", "IM2=x", "B=2"}),
                   {"Unable to read string length."},
                   1,
                   PictureSource::Planar,
                   PictureSource::None},
        BoundsCase{"NewIconWithThousandsOfEmptyLines",
                   NewIconHeaderThenThousandsOfEmptyLines(),
                   {"Ran out of tooltype data"},
                   0,
                   PictureSource::Planar,
                   PictureSource::None}),
    [](const auto& info) { return info.param.name; });

TEST_P(Bounds, EndWithTheReadersOwnTexts) {
    RecordingOwner owner;
    Bitmap unselected, selected;
    RecordingReader iconReader(owner, unselected, selected);
    iconReader.LoadIconData(GetParam().bytes);
    EXPECT_EQ(owner.Texts(), GetParam().texts);
    EXPECT_EQ(owner.redraws, GetParam().redraws);
    EXPECT_EQ(iconReader.UnselectedSource(), GetParam().unselected);
    EXPECT_EQ(iconReader.SelectedSource(), GetParam().selected);
    // Only pictures the file backs were made.
    EXPECT_LE(std::uint64_t(unselected.Width()) * std::uint64_t(unselected.Height()), 8u);
    EXPECT_TRUE(selected.Empty());
}

TEST(BoundsNewIcon, LargestPictureSpreadOverThousandsOfLinesDecodesExactly) {
    // 95 by 95 pixels of 256 colours at seven values per line: about 1,400 lines for each
    // picture, so the reader goes through thousands of tooltype records.
    NewIconPicture picture{.width = 95, .height = 95, .valuesPerLine = 7};
    for (int i = 0; i < 256; ++i) {
        picture.palette.insert(picture.palette.end(),
                               {std::uint8_t(i), std::uint8_t(255 - i), std::uint8_t(i * 7)});
    }
    for (int i = 0; i < 95 * 95; ++i) picture.pixels.push_back(std::uint8_t((i * 31) % 256));
    std::vector<std::string> lines = NewIconLines("IM1=", picture);
    const std::vector<std::string> second = NewIconLines("IM2=", picture);
    lines.insert(lines.end(), second.begin(), second.end());
    ASSERT_GT(lines.size(), 2500u);

    RecordingOwner owner;
    Bitmap unselected, selected;
    RecordingReader reader(owner, unselected, selected);
    const Bytes bytes = BuildIcon({.selected = SolidImage(4, 2, 2), .toolTypes = lines});
    reader.LoadIconData(bytes);
    EXPECT_TRUE(owner.messages.empty());
    ASSERT_EQ(reader.UnselectedSource(), PictureSource::NewIcon);
    ASSERT_EQ(reader.SelectedSource(), PictureSource::NewIcon);
    for (const Bitmap* bitmap : {&unselected, &selected}) {
        ASSERT_EQ(bitmap->Width(), 95);
        ASSERT_EQ(bitmap->Height(), 95);
        for (int i = 0; i < 95 * 95; i += 97) {
            const std::uint8_t* pixel = bitmap->Line(i / 95) + 4 * (i % 95);
            const std::uint8_t* rgb = &picture.palette[3 * std::size_t(picture.pixels[i])];
            ASSERT_EQ(pixel[2], rgb[0]) << "pixel " << i;
            ASSERT_EQ(pixel[1], rgb[1]) << "pixel " << i;
            ASSERT_EQ(pixel[0], rgb[2]) << "pixel " << i;
        }
    }
}

// --- strings longer than the kept-string limit ---

// Forwards to a real source and counts the bytes it delivers, so a test can tell a string
// that was moved past from one that was read in.
class CountingSource final : public IconSource {
public:
    CountingSource(std::unique_ptr<IconSource> inner, std::uint64_t& delivered)
        : inner_(std::move(inner)), delivered_(delivered) {}
    std::size_t Read(void* buffer, std::size_t n) override {
        return Count(inner_->Read(buffer, n));
    }
    std::optional<std::uint64_t> Remaining() const override { return inner_->Remaining(); }
    std::uint64_t Skip(std::uint64_t n) override { return inner_->Skip(n); }
    std::uint64_t Size() const override { return inner_->Size(); }
    std::uint64_t Position() const override { return inner_->Position(); }
    std::size_t ReadAt(std::uint64_t offset, void* buffer, std::size_t n) override {
        return Count(inner_->ReadAt(offset, buffer, n));
    }
    bool MoveTo(std::uint64_t offset) override { return inner_->MoveTo(offset); }

private:
    std::size_t Count(std::size_t n) {
        delivered_ += n;
        return n;
    }
    std::unique_ptr<IconSource> inner_;
    std::uint64_t& delivered_;
};

struct SparseCase {
    const char* name;
    std::uint32_t claimed;   // the default tool's length
    std::uint64_t fileSize;  // of the sparse file; the string's bytes read as zeros
    bool newIconAfter;       // a NewIcon tooltype array follows where the string ends
};
void PrintTo(const SparseCase& c, std::ostream* out) {
    *out << c.name;
}

class LongString : public ::testing::TestWithParam<SparseCase> {};

INSTANTIATE_TEST_SUITE_P(SparseFile, LongString,
                         ::testing::Values(SparseCase{"DefaultToolOf1GiB", 1u << 30, 0, true},
                                           SparseCase{"DefaultToolLongerThanA4GiBFile", 0xFFFFFFFEu,
                                                      std::uint64_t{4} << 30, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LongString, IsMovedPastWithoutBeingReadIn) {
    const SparseCase& c = GetParam();
    Bytes start = IconHeader({.defaultTool = 1, .toolTypes = 1});
    Append(start, SolidImage(4, 2, 1));
    PutBE32(start, c.claimed);
    Bytes after;
    if (c.newIconAfter)
        after = ToolTypes(
            NewIconLines("IM1=", {.width = 1, .height = 1, .palette = {9, 8, 7}, .pixels = {0}}));
    TempFolder folder;
    const std::string path = folder / "sparse.info";
    // The claimed string is a hole in a sparse file: only its ends are written.
    const std::uint64_t afterAt = start.size() + std::uint64_t(c.claimed);
    const auto writeAll = [&](const Bytes& bytes, std::ios::openmode mode) {
        std::ofstream out(path, std::ios::binary | mode);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return out.good();
    };
    ASSERT_TRUE(writeAll(start, std::ios::trunc));
    if (!after.empty()) {
        std::filesystem::resize_file(path, afterAt);
        ASSERT_TRUE(writeAll(after, std::ios::app));
    }
    if (c.fileSize) std::filesystem::resize_file(path, c.fileSize);

    RecordingOwner owner;
    Bitmap unselected, selected;
    RecordingReader reader(owner, unselected, selected);
    std::uint64_t delivered = 0;
    Result<std::unique_ptr<IconSource>> file = OpenIconFile(path);
    ASSERT_TRUE(file) << file.error().message;
    reader.LoadIcon(std::make_unique<CountingSource>(std::move(file).value(), delivered));
    EXPECT_TRUE(owner.messages.empty()) << owner.messages[0].text;
    EXPECT_EQ(owner.redraws, 1);
    // Reading went on where the whole string ends.
    EXPECT_EQ(reader.UnselectedSource(),
              c.newIconAfter ? PictureSource::NewIcon : PictureSource::Planar);
    EXPECT_LT(delivered, std::uint64_t{1} << 20);
}

TEST(LongString, IsKeptUpToTheLimitAndReadingGoesOnAfterIt) {
    const std::string longer(kMaxKeptStringBytes + 10, 'x');
    Bytes bytes = StringRecord(longer);
    Append(bytes, StringRecord("NEXT"));
    Bitmap unselected, selected;
    detail::LoadSequence reader(unselected, selected);
    reader.AttachSource(MemoryIconSource(bytes));
    EXPECT_EQ(reader.ReadString(), longer.substr(0, kMaxKeptStringBytes));
    EXPECT_EQ(reader.ReadString(), "NEXT");
    EXPECT_TRUE(reader.Messages().empty());

    IconParts parts{.defaultTool = longer, .hasDefaultTool = true, .toolTypes = {longer, "A=1"}};
    std::vector<std::string> toolTypes;
    const IconStructure walked = WalkIconStructure(
        BuildIcon(parts), [&toolTypes](std::string_view text) { toolTypes.emplace_back(text); });
    EXPECT_EQ(walked.defaultTool, longer.substr(0, kMaxKeptStringBytes));
    EXPECT_EQ(toolTypes, (std::vector<std::string>{longer.substr(0, kMaxKeptStringBytes), "A=1"}));
}

}  // namespace
}  // namespace bitloom::testing
