// Writing a picture as a BMP, JPEG, PNG or TIFF file (the save dialog's model and the save
// flow are the viewer's: bitloom/save_dialog.h).
#pragma once

#include <bitloom/atomic_file.h>
#include <bitloom/bitmap.h>
#include <bitloom/result.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bitloom {

enum class ImageFormat { Bmp, Jpeg, Png, Tiff };

// One of the four file types: the format and how names and messages spell it; `index`,
// `description` and `pattern` are its entry in the save dialog's list.
struct FileType {
    int index;  // 1 to 4, as the dialog reports the selected type
    ImageFormat format;
    const char* description;  // "Bitmap files (*.bmp)"
    const char* pattern;      // "*.bmp"
    const char* extension;    // "bmp": the extension a name must have
    const char* suffix;       // ".bmp": appended when it has another
    const char* name;         // "BMP": the format as messages name it
};

// The four file types in dialog order; BMP first.
const std::vector<FileType>& FileTypes();
const FileType& FileTypeForFormat(ImageFormat format);

// The encoded bytes of a file.
using EncodedFile = std::vector<std::uint8_t>;

// A picture without pixels (0 rows or 0 columns), for a format that cannot hold one: fails
// with Refused, "The picture is empty (W by H pixels): there is nothing to save as NAME."
Result<void> CheckHasPixels(const Bitmap& bitmap, const char* formatName);

// Writers. Each encodes the whole picture in memory first, then writes it to a temporary
// file beside the target and renames it over the target, so a failure leaves no partial
// file and an existing file untouched; options as for files::WriteAtomically (synced to
// disk unless they say otherwise, and a file that cannot be written said as "Opening PATH
// failed: CAUSE" unless they give their own words). Failures: Refused for an empty picture
// where the format cannot hold one, TooLarge for a picture larger than the format or the
// enlargement may be, LibraryFailed with the library's own text, OutOfMemory, and
// FileAccess from the file's writing.
class Encoder {
public:
    virtual ~Encoder() = default;
    Result<void> EncodeToFile(const std::filesystem::path& path, const Bitmap& bitmap,
                              const files::AtomicWriteOptions& options = {});
    // The same for the picture enlarged `factor` times as EnlargeNearest makes it.
    Result<void> EncodeEnlargedToFile(const std::filesystem::path& path, const Bitmap& bitmap,
                                      int factor, const files::AtomicWriteOptions& options = {});
    virtual Result<EncodedFile> Encode(const Bitmap& bitmap) = 0;
    // The file Encode makes of the picture enlarged `factor` times (at least 1) as
    // EnlargeNearest makes it, with its failures. This one makes the enlarged picture first;
    // a writer may do without it.
    virtual Result<EncodedFile> EncodeEnlarged(const Bitmap& bitmap, int factor);
};
class BmpEncoder : public Encoder {
public:
    Result<EncodedFile> Encode(const Bitmap& bitmap) override;
};
class JpegEncoder : public Encoder {
public:
    Result<EncodedFile> Encode(const Bitmap& bitmap) override;
};
// What the PNG writer does with a picture whose HasAlpha() is set.
enum class PngAlpha {
    // The colours as shown over white, without alpha, like every other picture. What the
    // save flow writes.
    Drop,
    // Each pixel's straight colour and alpha as StraightRgba gives them. Pictures without
    // alpha are written exactly as with Drop.
    Keep,
};
// How the PNG writer lays out a file.
enum class PngLayout {
    // 8-bit truecolour (with alpha only for PngAlpha::Keep on a picture with alpha), stored
    // deflate blocks, sBIT and pHYs chunks. What the save flow writes.
    AsSaved,
    // The smallest lossless form: a palette (with tRNS for transparent colours) when the
    // picture has at most 256 colours, else 8-bit truecolour with alpha only when some pixel
    // is not opaque; compressed, filtered as suits the kind of picture, no other chunks.
    // Read back, the pixels are those of AsSaved.
    Compact,
};
struct PngOptions {
    PngAlpha alpha = PngAlpha::Drop;
    PngLayout layout = PngLayout::AsSaved;
};
class PngEncoder : public Encoder {
public:
    PngEncoder() = default;
    explicit PngEncoder(PngAlpha alpha) : options_{alpha, PngLayout::AsSaved} {}
    explicit PngEncoder(PngOptions options) : options_(options) {}
    Result<EncodedFile> Encode(const Bitmap& bitmap) override;
    // Makes each enlarged row once, from the picture's own row, and hands it to libpng as
    // often as it repeats: no enlarged picture, and no look at the colours of one.
    Result<EncodedFile> EncodeEnlarged(const Bitmap& bitmap, int factor) override;

private:
    Result<EncodedFile> EncodeAtScale(const Bitmap& bitmap, int factor);

    PngOptions options_;
};
class TiffEncoder : public Encoder {
public:
    Result<EncodedFile> Encode(const Bitmap& bitmap) override;
};

// The writer of a format; Refused for a value that names none.
Result<std::unique_ptr<Encoder>> MakeEncoder(ImageFormat format);

}  // namespace bitloom
