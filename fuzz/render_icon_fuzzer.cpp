// Fuzz entry point: the render path the converter and the desktop's hosts take, over bytes
// in memory, with one combination of the options that change what is drawn (colour 0
// transparent, the layer, the selected picture as Workbench highlights it, the palette) and
// the converter's scalings of each picture, within the fuzzers' picture limit. Besides the
// sanitizers' checks it stops on a picture whose line array does not match its size,
// pictures of a layer the icon does not have, and a scaling that gives an empty picture or
// one larger than its box.
#include <bitloom/limits.h>
#include <bitloom/render.h>
#include <bitloom/scale.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_render_icon: %s\n", what);
    std::abort();
}

void CheckLines(const bitloom::Bitmap& bitmap) {
    if (bitmap.Width() < 0 || bitmap.Height() < 0) Fail("negative picture size");
    for (int y = 0; y < bitmap.Height(); ++y) {
        if (bitmap.Line(y) != bitmap.Bits() + bitmap.BytesPerLine() * std::size_t(y)) {
            Fail("line array does not match the picture size");
        }
    }
}

// --scale 2 and --fit with a small and a large box; results too large for a bitmap are
// refused as too large, as the converter reports them.
void CheckScalings(const bitloom::Bitmap& picture) {
    if (picture.Empty()) return;
    bitloom::Bitmap out;
    if (const bitloom::Result<void> scaled = bitloom::ScaleNearest(picture, 2, out); scaled) {
        if (out.Width() != 2 * picture.Width()) Fail("--scale 2 gave another width");
    } else if (scaled.error().code != bitloom::ErrorCode::TooLarge) {
        Fail("--scale 2 was refused for another reason than size");
    }
    for (int box : {1, 64}) {
        if (!bitloom::ScaleToFit(picture, box, out)) Fail("--fit was refused");
        if (out.Empty() || out.Width() > box || out.Height() > box) Fail("--fit outside its box");
    }
}

// One combination of the options per input, picked by a hash of all its bytes: any change
// of the input may pick another, so every icon the fuzzer makes meets every combination in
// time, while each input costs one render, and a saved input always replays with the same.
bitloom::RenderOptions OptionsFor(std::span<const std::uint8_t> bytes) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
    constexpr bitloom::IconLayer kLayers[] = {bitloom::IconLayer::Best, bitloom::IconLayer::Classic,
                                              bitloom::IconLayer::NewIcon,
                                              bitloom::IconLayer::Colour};
    constexpr bitloom::PaletteName kPalettes[] = {
        bitloom::PaletteName::MagicWB, bitloom::PaletteName::Auto, bitloom::PaletteName::Wb13,
        bitloom::PaletteName::Wb2};
    bitloom::RenderOptions options;
    options.classicTransparency = (hash & 1u) != 0;
    options.selected =
        (hash & 2u) != 0 ? bitloom::SelectedMode::Workbench : bitloom::SelectedMode::Stored;
    options.layer = kLayers[(hash >> 2) & 3u];
    options.palette = kPalettes[(hash >> 4) & 3u];
    options.maxPicturePixels = bitloom::kMaxFuzzPicturePixels;
    return options;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const bitloom::RenderOptions options = OptionsFor(bytes);
    bitloom::Bitmap unselected, chosen;
    const bitloom::RenderResult result =
        bitloom::RenderIconData(bytes, options, unselected, chosen);
    for (const bitloom::LoadMessage& message : result.messages)
        if (message.text.empty()) Fail("a message without text");
    if (!result.layerPresent && !(unselected.Empty() && chosen.Empty())) {
        Fail("pictures of a layer the icon does not have");
    }
    for (const bitloom::Bitmap* picture : {&unselected, &chosen}) {
        CheckLines(*picture);
        CheckScalings(*picture);
    }
    return 0;
}
