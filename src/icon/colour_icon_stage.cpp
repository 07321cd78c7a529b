// The loading sequence's stages past the classic sections: PNG icons, the colour icon block,
// and the alpha channel of transparent NewIcon pictures.
#include <bitloom/colour_icon.h>
#include <bitloom/icon.h>

#include "indexed_picture.h"
#include "picture_fill.h"
#include "recording_source.h"

#include <array>
#include <memory>

namespace bitloom {
namespace {

const std::string kTooLargeText = "Icon file is too large to read its colour images (over " +
                                  std::to_string(kMaxIconFileBytes >> 20) + " MiB).";

}  // namespace

bool IconReader::IsPngIcon() {
    if (!recording) return false;
    std::array<std::uint8_t, kPngSignature.size()> start{};
    const std::size_t got = recording->Read(start.data(), start.size());
    recording->Rewind();
    return got == start.size() && StartsWithPngSignature(start);
}

bool IconReader::RunPngIcon(std::string& errorText) {
    if (!recording->ReadToEnd(kMaxIconFileBytes)) {
        errorText = kTooLargeText;
        ShowError(errorText);
        return false;
    }
    IconPictures pictures;
    if (!DecodePngIcon(recording->Bytes(), pictures, errorText)) {
        ShowError(errorText);
        return false;
    }
    CopyPicture(pictures.unselected, unselectedBitmap);
    CopyPicture(pictures.selected, selectedBitmap);
    unselectedSource = pictures.unselectedSource;
    selectedSource = pictures.selectedSource;
    return true;
}

bool IconReader::AlignWithStructure() {
    if (!recording || !recording->ReadToEnd(kMaxIconFileBytes)) return true;
    structure = std::make_shared<const IconStructure>(WalkIconStructure(recording->Bytes()));
    // Planar images that the picture decoder could not read (a PlanePick of zero) leave the
    // file position short of their plane data; the default tool and tooltypes are then read
    // where the walk found them, so the colour icon block after them is reached.
    if (structure->colourIcon) recording->MoveTo(structure->imagesEnd);
    // An icon without tooltypes may still carry a tool window, a second drawer block or the
    // colour icon block after its default tool; none of them is a tooltype array.
    const bool accountedFor =
        structure->complete && (structure->trailingBytes == 0 || structure->colourIcon);
    return structure->hasToolTypes || !accountedFor;
}

bool IconReader::RunColourIconStage(std::string& errorText) {
    if (!recording) return true;
    if (!structure) {
        if (!recording->ReadToEnd(kMaxIconFileBytes)) {
            errorText = kTooLargeText;
            ShowError(errorText);
            return false;
        }
        structure = std::make_shared<const IconStructure>(WalkIconStructure(recording->Bytes()));
    }
    if (!structure->colourIcon) return true;
    const auto bytes = recording->Bytes();
    // Everything is decoded aside first, so a failure leaves the pictures decoded before.
    IconPictures pictures;
    if (!DecodeColourIcon(bytes, *structure->colourIcon, pictures, errorText)) {
        ShowError(errorText);
        return false;
    }
    if (pictures.unselectedSource != PictureSource::None) {
        CopyPicture(pictures.unselected, unselectedBitmap);
        unselectedSource = pictures.unselectedSource;
    }
    if (pictures.selectedSource != PictureSource::None) {
        CopyPicture(pictures.selected, selectedBitmap);
        selectedSource = pictures.selectedSource;
    }
    return true;
}

void IconReader::MarkNewIconTransparency(const detail::IndexedPicture& picture, Bitmap& bitmap) {
    // The colours stay as the NewIcon decoder drew them; only the alpha byte and the flag
    // change, so the window and the writers show the same picture as before.
    if (picture.transparentZero) detail::DrawIndexed(picture, picture.palette, true, bitmap);
}

}  // namespace bitloom
