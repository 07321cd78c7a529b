// Fuzz entry point: the whole loading sequence over bytes in memory, every stage the window
// runs included, with a message owner that records and the fuzzers' picture limit. Besides
// the sanitizers' checks it stops on what the user would see as a fault: a box without text
// or with the wrong caption, more boxes than a load can show, a load that gives a different
// result the second time, or a picture whose line array does not match its size. The
// structure walk of bitloom-convert --info runs over the same bytes.
#include <bitloom/icon.h>
#include <bitloom/icon_info.h>
#include <bitloom/limits.h>

#include "recording_owner.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace {

// The most boxes one load can show: the default tool's, a tooltype read's, "Ran out of
// tooltype data" and the load's own error box, with room for later stages.
constexpr std::size_t kMaxMessagesPerLoad = 8;

using bitloom::testing::Message;
using bitloom::testing::RecordingOwner;
using bitloom::testing::RecordingReader;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_load_icon: %s\n", what);
    std::abort();
}

// Everything one load leaves behind that the window would show.
struct LoadResult {
    std::vector<Message> messages;
    std::vector<bitloom::LoadMessageKind> kinds;
    int redraws = 0;
    bitloom::PictureSource unselectedSource = bitloom::PictureSource::None;
    bitloom::PictureSource selectedSource = bitloom::PictureSource::None;
    int widths[2] = {0, 0};
    int heights[2] = {0, 0};
    std::vector<std::uint8_t> pixels[2];
};

// Reads every pixel through the line array, as drawing and saving do.
std::vector<std::uint8_t> PixelsThroughLines(const bitloom::Bitmap& bitmap) {
    if (bitmap.Width() < 0 || bitmap.Height() < 0) Fail("negative picture size");
    std::vector<std::uint8_t> out;
    if (bitmap.Empty()) return out;
    out.reserve(bitmap.BytesPerLine() * std::size_t(bitmap.Height()));
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* line = bitmap.Line(y);
        if (line != bitmap.Bits() + bitmap.BytesPerLine() * std::size_t(y)) {
            Fail("line array does not match the picture size");
        }
        out.insert(out.end(), line, line + bitmap.BytesPerLine());
    }
    return out;
}

LoadResult LoadOnce(RecordingReader& reader, RecordingOwner& owner, bitloom::Bitmap& unselected,
                    bitloom::Bitmap& selected, std::span<const std::uint8_t> bytes) {
    // The window empties both pictures before each load.
    unselected.Clear();
    selected.Clear();
    owner = {};
    reader.LoadIconData(bytes);

    LoadResult result;
    result.messages = owner.messages;
    result.kinds = owner.kinds;
    result.redraws = owner.redraws;
    result.unselectedSource = reader.UnselectedSource();
    result.selectedSource = reader.SelectedSource();
    const bitloom::Bitmap* pictures[2] = {&unselected, &selected};
    for (int i = 0; i < 2; ++i) {
        result.widths[i] = pictures[i]->Width();
        result.heights[i] = pictures[i]->Height();
        result.pixels[i] = PixelsThroughLines(*pictures[i]);
    }
    return result;
}

void CheckMessages(const LoadResult& result) {
    if (result.messages.size() > kMaxMessagesPerLoad) Fail("too many boxes for one load");
    for (const Message& m : result.messages) {
        if (m.text.empty()) Fail("a box without text");
    }
    // Only the last message of a load that stopped ends it; the others were passed.
    for (std::size_t i = 0; i < result.kinds.size(); ++i) {
        const bool stops = i + 1 == result.kinds.size() && result.redraws == 0;
        if ((result.kinds[i] == bitloom::LoadMessageKind::Stopped) != stops)
            Fail("a message of the wrong kind");
    }
    if (result.redraws > 1) Fail("more than one redraw for one load");
}

bool SameResult(const LoadResult& a, const LoadResult& b) {
    return a.messages == b.messages && a.kinds == b.kinds && a.redraws == b.redraws &&
           a.unselectedSource == b.unselectedSource && a.selectedSource == b.selectedSource &&
           std::memcmp(a.widths, b.widths, sizeof a.widths) == 0 &&
           std::memcmp(a.heights, b.heights, sizeof a.heights) == 0 && a.pixels[0] == b.pixels[0] &&
           a.pixels[1] == b.pixels[1];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    RecordingOwner owner;
    bitloom::Bitmap unselected, selected;
    RecordingReader reader(owner, unselected, selected);
    reader.SetMaxPicturePixels(bitloom::kMaxFuzzPicturePixels);

    const LoadResult first = LoadOnce(reader, owner, unselected, selected, bytes);
    CheckMessages(first);
    // The same reader loads the same bytes again, as after pressing Open twice: nothing of
    // the first load may change the second.
    const LoadResult second = LoadOnce(reader, owner, unselected, selected, bytes);
    if (!SameResult(first, second)) Fail("loading the same bytes twice gave different results");

    // The walk only has to end without a fault; what it found is not checked here.
    const bitloom::IconInfo info = bitloom::InspectIcon(bytes);
    if (info.fileSize > size) Fail("the structure walk reports a larger file than it was given");
    return 0;
}
