// Colours of the pictures icons are made from: mapping to a Workbench palette and reducing a
// picture to a palette of its own, both through libimagequant where colours must change.
#include "failures.h"

#include <bitloom/encode.h>

#include <libimagequant.h>

#ifdef _OPENMP
#include <omp.h>
#endif

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace bitloom {
namespace {

bool Clear(const std::uint8_t* pixel) {
    return pixel[3] < kOpaqueFrom;
}

std::uint32_t Key(const std::uint8_t* rgb) {
    return std::uint32_t(rgb[0]) << 16 | std::uint32_t(rgb[1]) << 8 | rgb[2];
}

// Palette indices by colour, for the at most 257 colours a palette is looked at for: a table of
// fixed size with open addressing, on the stack, which a picture of any size fills without
// allocating anything (a node for each colour was most of the cost of finding a picture's
// colours).
class ColourIndices {
public:
    ColourIndices() { keys_.fill(kEmpty); }
    // The entry for a colour, or nullptr when it is not there.
    std::uint8_t* Find(std::uint32_t key) {
        const std::size_t at = SlotOf(key);
        return keys_[at] == key ? &indices_[at] : nullptr;
    }
    // The entry for a colour and whether it was added (with `index`) or was there already.
    std::pair<std::uint8_t*, bool> TryAdd(std::uint32_t key, std::uint8_t index) {
        const std::size_t at = SlotOf(key);
        if (keys_[at] == key) return {&indices_[at], false};
        keys_[at] = key;
        indices_[at] = index;
        return {&indices_[at], true};
    }

private:
    static constexpr std::size_t kSlots = 512;            // a power of two: about half full at most
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;  // no colour: keys have 24 bits
    // The slot holding a colour, or the empty one where it would go.
    std::size_t SlotOf(std::uint32_t key) const {
        std::size_t at = (key * 2654435761u) >> 23;
        while (keys_[at] != kEmpty && keys_[at] != key) at = (at + 1) & (kSlots - 1);
        return at;
    }
    std::array<std::uint32_t, kSlots> keys_;
    std::array<std::uint8_t, kSlots> indices_{};
};

Error LiqFailed(liq_error code) {
    return detail::LibraryFailed("Reducing the colours failed (libimagequant error " +
                                 std::to_string(int(code)) + ").");
}
Error NoMemoryForColours() {
    return {ErrorCode::OutOfMemory, "Out of memory reducing the colours."};
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
    void operator()(liq_histogram* p) const { liq_histogram_destroy(p); }
};
template <typename T>
using LiqPointer = std::unique_ptr<T, LiqDeleter>;

#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
// The library allocates dozens of blocks for every picture it reduces, among them a colour table
// of some 200 KB whatever the picture's size. Under AddressSanitizer every allocation records
// its stack and a block that large is a fresh mapping each time, which cost the fuzzers much of
// their time; this allocator keeps each thread's freed blocks for the next ones of the same
// size class. Only the library's own blocks come from it, and the library is not built with
// the sanitizers, so nothing they would see is hidden. (Release builds need none of it.)
struct alignas(std::max_align_t) BlockHeader {
    std::size_t sizeClass;  // the block holds 2^sizeClass bytes
};
constexpr std::size_t kSmallestClass = 6;      // 64 bytes
constexpr std::size_t kLargestKeptClass = 20;  // 1 MB
constexpr std::size_t kKeptPerClass = 16;
constexpr std::size_t kUnkept = std::size_t(-1);

struct FreedBlocks {
    BlockHeader* blocks[kLargestKeptClass + 1][kKeptPerClass] = {};
    std::size_t counts[kLargestKeptClass + 1] = {};
    FreedBlocks() = default;
    FreedBlocks(const FreedBlocks&) = delete;
    FreedBlocks& operator=(const FreedBlocks&) = delete;
    ~FreedBlocks() {
        for (std::size_t c = 0; c <= kLargestKeptClass; ++c)
            for (std::size_t i = 0; i < counts[c]; ++i) std::free(blocks[c][i]);
    }
};
thread_local FreedBlocks freedBlocks;

void* ReusingAlloc(std::size_t size) {
    std::size_t sizeClass = kSmallestClass;
    while (sizeClass <= kLargestKeptClass && (std::size_t(1) << sizeClass) < size) ++sizeClass;
    if (sizeClass > kLargestKeptClass) {  // kept by no one: exactly as asked
        if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
        auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
        if (!block) return nullptr;
        block->sizeClass = kUnkept;
        return block + 1;
    }
    if (std::size_t& count = freedBlocks.counts[sizeClass]; count > 0)
        return freedBlocks.blocks[sizeClass][--count] + 1;
    auto* block =
        static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + (std::size_t(1) << sizeClass)));
    if (!block) return nullptr;
    block->sizeClass = sizeClass;
    return block + 1;
}

void ReusingFree(void* memory) {
    if (!memory) return;
    BlockHeader* block = static_cast<BlockHeader*>(memory) - 1;
    if (block->sizeClass != kUnkept) {
        if (std::size_t& count = freedBlocks.counts[block->sizeClass]; count < kKeptPerClass)
            return void(freedBlocks.blocks[block->sizeClass][count++] = block);
    }
    std::free(block);
}
#endif

Result<LiqPointer<liq_attr>> Attributes(int maxColours) {
#ifdef _OPENMP
    // The library spreads its loops over OpenMP threads; an icon's few thousand pixels take
    // less time than starting and parking them (a collection converts several times faster
    // with one), so the calling thread keeps the work.
    omp_set_num_threads(1);
#endif
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    LiqPointer<liq_attr> attr(liq_attr_create_with_allocator(ReusingAlloc, ReusingFree));
#else
    LiqPointer<liq_attr> attr(liq_attr_create());
#endif
    if (!attr) return NoMemoryForColours();
    if (const liq_error e = liq_set_max_colors(attr.get(), maxColours); e != LIQ_OK)
        return LiqFailed(e);
    return attr;
}

Result<LiqPointer<liq_image>> LiqImage(const liq_attr* attr, const std::vector<std::uint8_t>& rgba,
                                       int width, int height) {
    LiqPointer<liq_image> image(liq_image_create_rgba(attr, rgba.data(), width, height, 0));
    if (!image) return NoMemoryForColours();
    return image;
}

Result<std::vector<std::uint8_t>> Remap(liq_result* result, liq_image* image, std::size_t pixels) {
    std::vector<std::uint8_t> indices(pixels);
    if (const liq_error e = liq_write_remapped_image(result, image, indices.data(), indices.size());
        e != LIQ_OK)
        return LiqFailed(e);
    return indices;
}

// The index of the palette entry nearest to a colour (squared distance in RGB), first on ties.
std::uint8_t Nearest(const std::uint8_t* rgb, const Palette& palette, std::size_t count) {
    std::size_t best = 0;
    long bestDistance = -1;
    for (std::size_t i = 0; i < count; ++i) {
        long d = 0;
        for (int c = 0; c < 3; ++c) {
            const long delta = long(rgb[c]) - long(palette.rgb[i * 3 + std::size_t(c)]);
            d += delta * delta;
        }
        if (bestDistance < 0 || d < bestDistance) best = i, bestDistance = d;
    }
    return std::uint8_t(best);
}

Result<std::size_t> UsableColours(const Palette& palette, int depth) {
    if (palette.Count() == 0) return detail::Refused("The palette has no colours.");
    const std::size_t planes = std::size_t(1) << std::clamp(depth, 1, 8);
    return std::min(palette.Count(), planes);
}

// Indices for a picture whose opaque colours all stand in the palette's first `count`
// entries (the first entry of a colour that stands twice); nothing otherwise.
std::optional<std::vector<std::uint8_t>> ExactIndices(const RgbaImage& picture,
                                                      const Palette& palette, std::size_t count) {
    ColourIndices entries;
    for (std::size_t i = count; i-- > 0;)
        *entries.TryAdd(Key(&palette.rgb[i * 3]), 0).first = std::uint8_t(i);
    std::vector<std::uint8_t> indices(std::size_t(picture.width) * std::size_t(picture.height));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint8_t* pixel = &picture.rgba[i * 4];
        if (Clear(pixel)) continue;
        const std::uint8_t* found = entries.Find(Key(pixel));
        if (!found) return std::nullopt;
        indices[i] = *found;
    }
    return indices;
}

}  // namespace

int BitsForColours(int colours) {
    int bits = 1;
    while (bits < 8 && (1 << bits) < colours) ++bits;
    return bits;
}

Result<std::vector<std::uint8_t>> NearestColours(const RgbaImage& picture, const Palette& palette,
                                                 int depth) {
    const Result<std::size_t> usable = UsableColours(palette, depth);
    if (!usable) return usable.error();
    const std::size_t count = *usable;
    std::vector<std::uint8_t> indices(std::size_t(picture.width) * std::size_t(picture.height));
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const std::uint8_t* pixel = &picture.rgba[i * 4];
        indices[i] = Clear(pixel) ? 0 : Nearest(pixel, palette, count);
    }
    return indices;
}

namespace {

// A picture as the library is to see it: transparent pixels are given colour 0 itself, so that
// they spread no error into the drawing; every pixel is opaque for the library, whose palette
// is the fixed one.
std::vector<std::uint8_t> OpaqueOverColourZero(const RgbaImage& picture, const Palette& palette) {
    std::vector<std::uint8_t> rgba = picture.rgba;
    for (std::size_t i = 0; i < rgba.size() / 4; ++i) {
        std::uint8_t* pixel = &rgba[i * 4];
        if (Clear(pixel)) std::memcpy(pixel, palette.rgb.data(), 3);
        pixel[3] = 255;
    }
    return rgba;
}

// Whether a picture maps the same through another picture's quantization as through its own.
// The palette is fixed, so it is the same either way; but with error diffusion the library
// bounds the error it spreads by one it measures on the picture's own edges, which it finds
// only on pictures of 4 pixels a side or more and up to 2000 by 2000 pixels, and otherwise
// takes from the picture it quantized.
bool MapsThroughAnyQuantization(const RgbaImage& picture, Dither dither) {
    if (dither == Dither::Off) return true;
    const std::uint64_t pixels = std::uint64_t(picture.width) * std::uint64_t(picture.height);
    return picture.width >= 4 && picture.height >= 4 && pixels <= 2000 * 2000;
}

}  // namespace

Result<std::vector<std::vector<std::uint8_t>>> MapToPalette(
    const std::vector<const RgbaImage*>& pictures, const Palette& palette, int depth,
    Dither dither) {
    const Result<std::size_t> usable = UsableColours(palette, depth);
    if (!usable) return usable.error();
    const std::size_t count = *usable;
    std::vector<std::vector<std::uint8_t>> out;
    // One quantization serves the pictures that map the same through it: the first that needs
    // the library makes it, the others are only remapped through it.
    LiqPointer<liq_attr> attr;
    LiqPointer<liq_result> result;
    std::uint8_t ours[256] = {};
    for (const RgbaImage* picture : pictures) {
        if (!MapsThroughAnyQuantization(*picture, dither)) result.reset();
        if (auto exact = ExactIndices(*picture, palette, count)) {
            out.push_back(std::move(*exact));
            continue;
        }
        const std::size_t pixels = std::size_t(picture->width) * std::size_t(picture->height);
        if (count < 2) {
            out.emplace_back(pixels, 0);
            continue;
        }
        const std::vector<std::uint8_t> rgba = OpaqueOverColourZero(*picture, palette);
        if (!attr) {
            Result<LiqPointer<liq_attr>> made = Attributes(int(count));
            if (!made) return made.error();
            attr = std::move(made).value();
        }
        Result<LiqPointer<liq_image>> made =
            LiqImage(attr.get(), rgba, picture->width, picture->height);
        if (!made) return made.error();
        const LiqPointer<liq_image> image = std::move(made).value();
        if (!result) {
            for (std::size_t i = 0; i < count; ++i) {
                const std::uint8_t* c = &palette.rgb[i * 3];
                liq_image_add_fixed_color(image.get(), liq_color{c[0], c[1], c[2], 255});
            }
            liq_result* raw = nullptr;
            if (const liq_error e = liq_image_quantize(image.get(), attr.get(), &raw); e != LIQ_OK)
                return LiqFailed(e);
            result.reset(raw);
            liq_set_dithering_level(result.get(), dither == Dither::On ? 1.0f : 0.0f);
            // The library orders its palette its own way: each of its entries is one of ours.
            const liq_palette* own = liq_get_palette(result.get());
            for (unsigned i = 0; i < own->count; ++i) {
                const std::uint8_t rgb[3] = {own->entries[i].r, own->entries[i].g,
                                             own->entries[i].b};
                ours[i] = Nearest(rgb, palette, count);
            }
        }
        Result<std::vector<std::uint8_t>> remapped = Remap(result.get(), image.get(), pixels);
        if (!remapped) return remapped.error();
        std::vector<std::uint8_t> indices = std::move(remapped).value();
        for (std::size_t i = 0; i < pixels; ++i) {
            indices[i] = Clear(&picture->rgba[i * 4]) ? 0 : ours[indices[i]];
        }
        out.push_back(std::move(indices));
    }
    return out;
}

Result<std::vector<std::uint8_t>> MapToPalette(const RgbaImage& picture, const Palette& palette,
                                               int depth, Dither dither) {
    auto mapped = MapToPalette(std::vector<const RgbaImage*>{&picture}, palette, depth, dither);
    if (!mapped) return mapped.error();
    return std::move(mapped.value()[0]);
}

namespace {

// Every picture's colours kept as they are, when there are few enough of them.
std::optional<std::vector<IndexedImage>> ExactPalette(const std::vector<const RgbaImage*>& pictures,
                                                      int maxColours, bool transparent) {
    Palette palette;
    ColourIndices entries;
    if (transparent) palette.rgb = {0, 0, 0};
    std::vector<IndexedImage> out;
    for (const RgbaImage* picture : pictures) {
        IndexedImage image{picture->width, picture->height, {}, {}, transparent};
        image.indices.resize(std::size_t(picture->width) * std::size_t(picture->height));
        for (std::size_t i = 0; i < image.indices.size(); ++i) {
            const std::uint8_t* pixel = &picture->rgba[i * 4];
            if (Clear(pixel)) continue;  // index 0
            auto [at, added] = entries.TryAdd(Key(pixel), std::uint8_t(palette.Count()));
            if (added) {
                if (int(palette.Count()) == maxColours) return std::nullopt;
                palette.rgb.insert(palette.rgb.end(), pixel, pixel + 3);
            }
            image.indices[i] = *at;
        }
        out.push_back(std::move(image));
    }
    for (auto& image : out) image.palette = palette;
    return out;
}

}  // namespace

Result<std::vector<IndexedImage>> ReduceColours(const std::vector<const RgbaImage*>& pictures,
                                                int maxColours, Dither dither) {
    if (pictures.empty()) return std::vector<IndexedImage>{};
    maxColours = std::clamp(maxColours, 2, 256);
    const int width = pictures[0]->width, height = pictures[0]->height;
    for (const RgbaImage* picture : pictures) {
        if (picture->width != width || picture->height != height)
            return detail::Refused("The selected picture differs in size from the picture.");
    }
    const std::size_t pixels = std::size_t(width) * std::size_t(height);
    bool transparent = false;
    for (const RgbaImage* picture : pictures) {
        for (std::size_t i = 0; i < pixels && !transparent; ++i)
            transparent = Clear(&picture->rgba[i * 4]);
    }
    if (auto exact = ExactPalette(pictures, maxColours, transparent)) return std::move(*exact);
    // Pictures that need more colours together than one palette has get one palette each:
    // each keeps its own colours where they fit.
    if (pictures.size() > 1) {
        std::vector<IndexedImage> out;
        for (const RgbaImage* picture : pictures) {
            Result<std::vector<IndexedImage>> own = ReduceColours({picture}, maxColours, dither);
            if (!own) return own.error();
            out.push_back(std::move(own.value()[0]));
        }
        return out;
    }

    // Alpha is made all or nothing first, so the library makes one clear entry at most and
    // every other entry opaque.
    std::vector<std::vector<std::uint8_t>> buffers;
    for (const RgbaImage* picture : pictures) {
        buffers.push_back(picture->rgba);
        for (std::size_t i = 0; i < pixels; ++i) {
            std::uint8_t* pixel = &buffers.back()[i * 4];
            if (Clear(pixel)) {
                std::memset(pixel, 0, 4);
            } else {
                pixel[3] = 255;
            }
        }
    }
    Result<LiqPointer<liq_attr>> madeAttr = Attributes(maxColours);
    if (!madeAttr) return madeAttr.error();
    const LiqPointer<liq_attr> attr = std::move(madeAttr).value();
    LiqPointer<liq_histogram> histogram(liq_histogram_create(attr.get()));
    if (!histogram) return NoMemoryForColours();
    std::vector<LiqPointer<liq_image>> images;
    for (const auto& buffer : buffers) {
        Result<LiqPointer<liq_image>> image = LiqImage(attr.get(), buffer, width, height);
        if (!image) return image.error();
        images.push_back(std::move(image).value());
        if (const liq_error e =
                liq_histogram_add_image(histogram.get(), attr.get(), images.back().get());
            e != LIQ_OK)
            return LiqFailed(e);
    }
    liq_result* raw = nullptr;
    if (const liq_error e = liq_histogram_quantize(histogram.get(), attr.get(), &raw); e != LIQ_OK)
        return LiqFailed(e);
    LiqPointer<liq_result> result(raw);
    liq_set_dithering_level(result.get(), dither == Dither::On ? 1.0f : 0.0f);
    std::vector<std::vector<std::uint8_t>> remapped;
    for (auto& image : images) {
        Result<std::vector<std::uint8_t>> indices = Remap(result.get(), image.get(), pixels);
        if (!indices) return indices.error();
        remapped.push_back(std::move(indices).value());
    }

    // Our palette: the clear entry first when there is one, then the library's opaque entries.
    const liq_palette* own = liq_get_palette(result.get());
    Palette palette;
    if (transparent) palette.rgb = {0, 0, 0};
    std::uint8_t ours[256] = {};
    std::vector<unsigned> opaqueEntries;
    for (unsigned i = 0; i < own->count; ++i) {
        if (own->entries[i].a < kOpaqueFrom) continue;  // stays 0
        ours[i] = std::uint8_t(palette.Count());
        opaqueEntries.push_back(i);
        palette.rgb.insert(palette.rgb.end(),
                           {own->entries[i].r, own->entries[i].g, own->entries[i].b});
    }
    if (opaqueEntries.empty()) palette.rgb.insert(palette.rgb.end(), {0, 0, 0});
    const std::size_t firstOpaque = transparent ? 1 : 0;
    std::vector<IndexedImage> out;
    for (std::size_t p = 0; p < pictures.size(); ++p) {
        IndexedImage image{width, height, std::move(remapped[p]), palette, transparent};
        for (std::size_t i = 0; i < pixels; ++i) {
            const std::uint8_t* pixel = &pictures[p]->rgba[i * 4];
            std::uint8_t& index = image.indices[i];
            if (Clear(pixel)) {
                index = 0;
            } else if (own->entries[index].a < kOpaqueFrom || opaqueEntries.empty()) {
                // An opaque pixel the library gave the clear entry takes the nearest opaque one.
                Palette opaque;
                opaque.rgb.assign(palette.rgb.begin() + long(firstOpaque * 3), palette.rgb.end());
                index = std::uint8_t(firstOpaque + Nearest(pixel, opaque, opaque.Count()));
            } else {
                index = ours[index];
            }
        }
        out.push_back(std::move(image));
    }
    return out;
}

}  // namespace bitloom
