// The loading sequence's stages past the classic sections: PNG icons, the colour icon block,
// and the alpha channel of transparent NewIcon pictures.
#include "colour_icon.h"
#include "load_sequence.h"
#include "picture_fill.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace bitloom {
namespace {

Error TooLarge() {
    return {ErrorCode::TooLarge, "Icon file is too large to read its colour images (over " +
                                     std::to_string(kMaxIconFileBytes >> 20) + " MiB)."};
}

// Reads `length` bytes from `offset` into memory, or fewer when the file ends first.
std::vector<std::uint8_t> ReadPart(IconSource& source, std::uint64_t offset, std::size_t length) {
    std::vector<std::uint8_t> bytes(length);
    bytes.resize(source.ReadAt(offset, bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace

bool detail::LoadSequence::IsPngIcon() {
    if (!iconFile) return false;
    std::array<std::uint8_t, kPngSignature.size()> start{};
    const std::size_t got = iconFile->ReadAt(0, start.data(), start.size());
    return got == start.size() && StartsWithPngSignature(start);
}

Result<void> detail::LoadSequence::RunPngIcon() {
    // Both pictures of a PNG icon are the whole file; it is read whole up to the same limit
    // as a colour icon block.
    if (iconFile->Size() > kMaxIconFileBytes) return TooLarge();
    const auto bytes = ReadPart(*iconFile, 0, std::size_t(iconFile->Size()));
    IconPictures pictures;
    if (Result<void> decoded = DecodePngIcon(bytes, pictures); !decoded) return decoded;
    CopyPicture(pictures.unselected, unselectedBitmap);
    CopyPicture(pictures.selected, selectedBitmap);
    unselectedSource = pictures.unselectedSource;
    selectedSource = pictures.selectedSource;
    return {};
}

void detail::LoadSequence::AlignWithStructure() {
    if (!iconFile) return;
    // The reader counts plane data by PlanePick. Only a colour icon block found by counting
    // every plane up to the depth makes reading go on where that count ends instead.
    auto byDepth = detail::WalkLoadLayout(*iconFile, true);
    if (byDepth.colourBlock) {
        layout = std::move(byDepth);
    } else {
        layout = detail::WalkLoadLayout(*iconFile, false);
    }
    // Planar images whose writer stored every plane of the depth while PlanePick names fewer
    // (or none) leave the file position short of their plane data; the default tool and
    // tooltypes are then read where the walk found them, so the colour icon block after
    // them is reached.
    if (layout->colourBlock) iconFile->MoveTo(layout->sections.imagesEnd);
}

Result<void> detail::LoadSequence::RunColourIconStage() {
    if (!iconFile || !layout || !layout->colourBlock) return {};
    // Only the block is read: from its header to its end as the header gives it, or to the
    // file's end when that comes first.
    const std::uint64_t formOffset = layout->sections.classicEnd;
    const std::uint64_t blockEnd = formOffset + 8 + layout->colourBlockSize;
    const std::uint64_t length = std::min(blockEnd, iconFile->Size()) - formOffset;
    if (length > kMaxIconFileBytes) return TooLarge();
    const auto bytes = ReadPart(*iconFile, formOffset, std::size_t(length));
    if (bytes.size() < length) return {};  // the file shrank since the walk: no block
    const ColourIconInfo block = detail::WalkColourIconBlock(bytes, 0);
    // Everything is decoded aside first, so a failure leaves the pictures decoded before.
    IconPictures pictures;
    if (Result<void> decoded = DecodeColourIcon(bytes, block, pictures); !decoded) return decoded;
    if (pictures.unselectedSource != PictureSource::None) {
        CopyPicture(pictures.unselected, unselectedBitmap);
        unselectedSource = pictures.unselectedSource;
    }
    if (pictures.selectedSource != PictureSource::None) {
        CopyPicture(pictures.selected, selectedBitmap);
        selectedSource = pictures.selectedSource;
    }
    return {};
}

void detail::LoadSequence::MarkNewIconTransparency(const detail::IndexedPicture& picture,
                                                   Bitmap& bitmap) {
    // The colours stay as the NewIcon decoder drew them; only the alpha byte and the flag
    // change, so the window and the writers show the same picture as before.
    if (picture.transparentZero) detail::DrawIndexed(picture, picture.palette, true, bitmap);
}

}  // namespace bitloom
