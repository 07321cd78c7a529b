// The loading sequence and the readers of the file's header, strings and planar pictures.
#include <bitloom/icon.h>

#include "icon_layout.h"
#include "load_sequence.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>

namespace bitloom {

const std::uint8_t StandardPalette[8 * 3] = {
    149, 149, 149,  // mid grey
    0,   0,   0,    // black
    255, 255, 255,  // white
    59,  103, 162,  // blue
    123, 123, 123,  // dark grey
    175, 175, 175,  // light grey
    170, 144, 124,  // tan
    255, 169, 151,  // salmon pink
};

const char* PictureSourceName(PictureSource source) {
    switch (source) {
        case PictureSource::Planar:
            return "planar";
        case PictureSource::NewIcon:
            return "newicon";
        case PictureSource::ColourIcon:
            return "colouricon";
        case PictureSource::Argb:
            return "argb";
        case PictureSource::Png:
            return "png";
        case PictureSource::None:
            break;
    }
    return "none";
}

namespace {

using detail::BigEndian16;
using detail::BigEndian32;
namespace disk_object = detail::disk_object;

constexpr const char* kOutOfMemoryText = "Out of memory creating bitmap.";

// For each row byte, eight index bytes holding 1 where the byte's bit for that pixel is set
// (the most significant bit is the leftmost pixel), laid out as they stand in memory.
const std::array<std::uint64_t, 256> kPixelSpread = [] {
    std::array<std::uint64_t, 256> table{};
    for (unsigned value = 0; value < 256; ++value) {
        std::uint8_t lanes[8];
        for (unsigned pixel = 0; pixel < 8; ++pixel) lanes[pixel] = (value >> (7 - pixel)) & 1u;
        std::memcpy(&table[value], lanes, sizeof lanes);
    }
    return table;
}();

// Sets `bit` in the index of every pixel of one row whose bit is set in this plane row.
// Whole row bytes are spread eight pixels at a time; the padding bits are ignored.
void AddPlaneRow(const std::uint8_t* planeRow, int width, std::uint8_t bit, std::uint8_t* indices) {
    const int wholeBytes = width / 8;
    for (int b = 0; b < wholeBytes; ++b) {
        std::uint64_t eight;
        std::memcpy(&eight, indices + 8 * b, sizeof eight);
        eight |= kPixelSpread[planeRow[b]] * bit;
        std::memcpy(indices + 8 * b, &eight, sizeof eight);
    }
    for (int x = wholeBytes * 8; x < width; ++x) {
        if (planeRow[x >> 3] & (0x80u >> (x & 7))) indices[x] |= bit;
    }
}

}  // namespace

IconReader::IconReader(Bitmap& unselectedBitmap, Bitmap& selectedBitmap)
    : sequence(std::make_unique<detail::LoadSequence>(unselectedBitmap, selectedBitmap)) {}

IconReader::~IconReader() = default;

LoadOutcome IconReader::LoadIconFile(const std::filesystem::path& path) {
    // A file that cannot be opened ends the load at once: no message and nothing to show.
    Result<std::unique_ptr<IconSource>> file = OpenIconFile(path);
    return LoadIcon(file ? std::move(file).value() : nullptr);
}

LoadOutcome IconReader::LoadIconData(std::span<const std::uint8_t> bytes) {
    return LoadIcon(MemoryIconSource(bytes));
}

LoadOutcome IconReader::LoadIcon(std::unique_ptr<IconSource> source) {
    return sequence->Load(std::move(source));
}

void IconReader::SetMaxPicturePixels(std::uint64_t pixels) {
    sequence->maxPicturePixels = pixels;
}

PictureSource IconReader::UnselectedSource() const {
    return sequence->UnselectedSource();
}
PictureSource IconReader::SelectedSource() const {
    return sequence->SelectedSource();
}

detail::LoadSequence::LoadSequence(Bitmap& unselectedBitmap, Bitmap& selectedBitmap)
    : unselectedBitmap(unselectedBitmap), selectedBitmap(selectedBitmap) {}

void detail::LoadSequence::Note(const std::string& text) {
    outcome.messages.push_back({LoadMessageKind::Passed, text});
}

LoadOutcome detail::LoadSequence::Load(std::unique_ptr<IconSource> source) {
    unselectedSource = PictureSource::None;
    selectedSource = PictureSource::None;
    outcome = {};
    if (!source) return outcome;
    iconFile = std::move(source);
    toolTypesLeft = 0;
    layers = {};
    try {
        RunLoad();
    } catch (const ImageError& error) {
        // A picture too large for memory ends the load like any other failure.
        Note(error.what());
    } catch (const std::bad_alloc&) {
        Note(kOutOfMemoryText);
    }
    // The file is closed on every way out, so it is closed between loads.
    iconFile.reset();
    layout.reset();
    // A load that did not run to its end stopped at its last message.
    if (!outcome.complete && !outcome.messages.empty())
        outcome.messages.back().kind = LoadMessageKind::Stopped;
    return outcome;
}

void detail::LoadSequence::RunLoad() {
    // A PNG icon has no DiskObject header; it is recognised by its signature first.
    if (IsPngIcon()) {
        if (const Result<void> png = RunPngIcon(); !png) {
            Note(png.error().message);
            return;
        }
        outcome.complete = true;
        return;
    }
    if (const Result<void> header = ReadHeader(); !header) {
        Note(header.error().message);
        return;
    }
    if (const Result<void> image = DecodePlanarImage(unselectedBitmap); !image) {
        Note(image.error().message);
        return;
    }
    unselectedSource = PictureSource::Planar;
    layers.planar[0] = std::move(layers.latest);

    // A broken selected picture passes silently; the load goes on where the reads stopped.
    if (selectRender != 0 && DecodePlanarImage(selectedBitmap)) {
        selectedSource = PictureSource::Planar;
        layers.planar[1] = std::move(layers.latest);
    }
    AlignWithStructure();
    // The default tool is read past and dropped; a failed read has given its own message.
    if (defaultTool != 0) ReadString();
    // The tooltypes follow only where the header refers to them, as Workbench reads them:
    // without that reference whatever follows (a tool window, a drawer block, a colour icon
    // block or the zero bytes some OS 1.x icons end with) is no tooltype array, and the
    // icon has no NewIcon. On failure toolTypesLeft stays zero, so no NewIcon is found, and
    // the failure passes without a message.
    if (ToolTypeCountFollows()) static_cast<void>(ReadToolTypeCount());

    const Result<NewIconFound> first = DecodeNewIcon("IM1=", unselectedBitmap);
    if (!first) {
        Note(first.error().message);
        return;
    }
    if (*first == NewIconFound::Picture) {
        unselectedSource = PictureSource::NewIcon;
        layers.newIcon[0] = std::move(layers.latest);
        MarkNewIconTransparency(layers.newIcon[0], unselectedBitmap);
        const Result<NewIconFound> second = DecodeNewIcon("IM2=", selectedBitmap);
        if (!second) {
            Note(second.error().message);
            return;
        }
        if (*second == NewIconFound::Picture) {
            selectedSource = PictureSource::NewIcon;
            layers.newIcon[1] = std::move(layers.latest);
            MarkNewIconTransparency(layers.newIcon[1], selectedBitmap);
        }
    }
    // The colour icon block follows the classic sections; it runs only for a load that went
    // through without a message, and its failure ends the load like the others.
    if (outcome.messages.empty()) {
        if (const Result<void> colour = RunColourIconStage(); !colour) {
            Note(colour.error().message);
            return;
        }
    }
    outcome.complete = true;
}

std::size_t detail::LoadSequence::ReadBytes(void* buffer, std::size_t n) {
    const std::size_t got = (iconFile && n) ? iconFile->Read(buffer, n) : 0;
    if (got < n) std::memset(static_cast<std::uint8_t*>(buffer) + got, 0, n - got);
    return got;
}

Result<void> detail::LoadSequence::ReadHeader() {
    using namespace disk_object;
    std::array<std::uint8_t, kSize> header{};
    if (ReadBytes(header.data(), header.size()) == 0) {
        return BadData("Unable to read icon header");
    }
    const std::uint8_t* at = header.data();
    magic = BigEndian16(at + kMagicAt);
    if (magic != kMagic) {
        return BadData("Unable to read icon header.\nWrong magic number.");
    }
    version = BigEndian16(at + kVersionAt);
    if (version != kVersion) {
        return BadData("Unable to read icon header.\nWrong version number.");
    }
    gadgetFlags = BigEndian16(at + kGadgetFlagsAt);
    userData = BigEndian32(at + kUserDataAt);
    gadgetRender = BigEndian32(at + kGadgetRenderAt);
    if (gadgetRender == 0) {
        return BadData("Unable to read icon image.");
    }
    selectRender = BigEndian32(at + kSelectRenderAt);
    defaultTool = BigEndian32(at + kDefaultToolAt);
    toolTypes = BigEndian32(at + kToolTypesAt);
    // A drawer icon carries a window description after the header; it is skipped unread.
    if (detail::ReadSections(at).drawer) {
        std::array<std::uint8_t, detail::drawer_data::kSize> drawer{};
        if (ReadBytes(drawer.data(), drawer.size()) == 0) {
            return BadData("Unable to read drawer image.");
        }
    }
    return {};
}

std::optional<std::string> detail::LoadSequence::ReadString() {
    std::uint8_t lengthBytes[detail::kStringLengthSize];
    if (ReadBytes(lengthBytes, sizeof lengthBytes) == 0) {
        Note("Unable to read string length.");
        return std::nullopt;
    }
    const std::uint32_t length = BigEndian32(lengthBytes);
    if (length == 0) return std::string();
    // A buffer of length + 1 bytes cannot be had when length + 1 does not fit in 32 bits.
    if (length == 0xFFFFFFFFu) {
        Note("Unable to read string.");
        return std::nullopt;
    }
    // At most the kept-string limit is read into memory, and the rest is moved past, so the
    // file position ends where a single read of the whole length would leave it while
    // memory stays bounded whatever the length claims.
    const std::size_t kept = std::size_t(std::min<std::uint64_t>(length, kMaxKeptStringBytes));
    std::string text(kept, '\0');
    const std::size_t got = ReadBytes(text.data(), kept);
    text.resize(got);
    std::uint64_t delivered = got;
    if (got == kept && length > kept && iconFile) delivered += iconFile->Skip(length - kept);
    if (delivered == 0) {
        Note("Unable to read string.");
        return std::nullopt;
    }
    // The string ends at its first zero byte; bytes a short read did not fill count as zero.
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
}

Result<void> detail::LoadSequence::ReadToolTypeCount() {
    std::uint8_t sizeBytes[sizeof(std::uint32_t)];
    if (ReadBytes(sizeBytes, sizeof sizeBytes) == 0) {
        return BadData("Unable to read number of tooltypes.");
    }
    // A size too small for the closing entry wraps to 4294967295 records: the search then runs
    // until a record fails to read.
    toolTypesLeft = detail::ToolTypeRecords(BigEndian32(sizeBytes));
    return {};
}

Result<void> detail::LoadSequence::DecodePlanarImage(Bitmap& bitmap) {
    std::array<std::uint8_t, detail::image_header::kSize> headerBytes{};
    if (ReadBytes(headerBytes.data(), headerBytes.size()) == 0) {
        return BadData("Unable to read icon header.");
    }
    const PlanarImageHeader header = detail::ReadImageHeader(headerBytes.data());
    const int width = header.width;
    const int height = header.height;
    const std::uint8_t planePick = header.planePick;
    const std::uint8_t planeOnOff = header.planeOnOff;
    // A PlanePick of 0 stores no plane at all: Workbench draws such an image from PlaneOnOff
    // alone, a picture of one colour, so it is decoded like any other.

    const std::size_t rowBytes = std::size_t(detail::PlaneRowBytes(header.width));
    // Planes without a PlanePick or PlaneOnOff bit are never read or filled.
    const int planes = int(detail::AddressablePlanes(header.depth));
    const std::uint64_t rowReads = detail::StoredPlanes(header, false) * header.height;
    // A row read fails when it starts at the end of the file. Find out before allocating
    // whether the file can deliver every row; if not, move to where the reads would have
    // stopped (the end) and fail as they would.
    if (rowReads > 0) {
        // The image header was read, so the source is there.
        const auto left = iconFile->Remaining();
        if (rowBytes == 0) {
            return BadData("Icon does not have any bitplanes.");
        }
        if (left && *left <= (rowReads - 1) * rowBytes) {
            iconFile->Skip(*left);
            return BadData("Icon does not have any bitplanes.");
        }
    }
    if (!Bitmap::SizeAllowed(std::uint64_t(width), std::uint64_t(height))) {
        throw ImageError(kErrorOutOfMemory, kOutOfMemoryText);
    }
    if (std::uint64_t(width) * std::uint64_t(height) > maxPicturePixels) {
        throw ImageError(kErrorOutOfMemory, "The icon claims a picture of " +
                                                std::to_string(width) + " by " +
                                                std::to_string(height) + " pixels, more than the " +
                                                std::to_string(maxPicturePixels) + " read here.");
    }

    std::vector<std::uint8_t> indexArray(std::size_t(width) * std::size_t(height), 0);
    std::vector<std::uint8_t> row(rowBytes);
    for (int p = 0; p < planes; ++p) {
        const std::uint8_t bit = std::uint8_t(1u << p);
        if (planePick & bit) {
            for (int y = 0; y < height; ++y) {
                if (ReadBytes(row.data(), rowBytes) == 0) {
                    return BadData("Icon does not have any bitplanes.");
                }
                AddPlaneRow(row.data(), width, bit,
                            indexArray.data() + std::size_t(y) * std::size_t(width));
            }
        } else if (planeOnOff & bit) {
            // An unstored plane marked "on" is all ones and takes no room in the file.
            for (auto& index : indexArray) index |= bit;
        }
    }
    ExpandIndexedImage(indexArray.data(), width, height, 8, StandardPalette, bitmap);
    layers.latest = {
        width, height, std::vector<std::uint16_t>(indexArray.begin(), indexArray.end()), {}, planes,
        false, true};
    return {};
}

void detail::LoadSequence::ExpandIndexedImage(const std::uint8_t* indexArray, int width, int height,
                                              int colourCount, const std::uint8_t* palette,
                                              Bitmap& bitmap) {
    // One pixel per possible index: blue, green, red, and the fourth byte as the new picture
    // has it (zero), so a pixel is one copy. An index at or above the colour count takes the
    // colour of the index modulo the count: for planar pictures of more than three planes
    // that is what an eight-colour Workbench screen shows. Without any colour the pixels
    // stay black.
    std::array<std::uint32_t, 256> colours{};
    if (colourCount > 0) {
        int entry = 0;  // i modulo colourCount, counted along
        for (auto& colour : colours) {
            const std::uint8_t* rgb = palette + 3 * entry;
            const std::uint8_t pixel[4] = {rgb[2], rgb[1], rgb[0], 0};
            std::memcpy(&colour, pixel, sizeof pixel);
            if (++entry == colourCount) entry = 0;
        }
    }
    bitmap.Create(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = indexArray + std::size_t(y) * std::size_t(width);
        std::uint8_t* out = bitmap.Line(y);
        for (int x = 0; x < width; ++x) std::memcpy(out + 4 * x, &colours[in[x]], 4);
    }
}

}  // namespace bitloom
