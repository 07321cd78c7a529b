// TIFF writer through libtiff: little-endian, 8-bit RGB, PackBits, one strip, made in memory.
#include <bitloom/export.h>

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "encoder_support.h"

namespace bitloom {
namespace {

// The file libtiff writes into: bytes in memory and the position of the next write.
struct TiffMemoryFile {
    std::vector<std::uint8_t>* bytes;
    std::uint64_t position = 0;
};

TiffMemoryFile& FileOf(thandle_t handle) {
    return *static_cast<TiffMemoryFile*>(handle);
}

tmsize_t OnTiffRead(thandle_t handle, void* data, tmsize_t size) {
    TiffMemoryFile& file = FileOf(handle);
    if (size < 0) return -1;
    const std::uint64_t length = file.bytes->size();
    if (file.position >= length) return 0;
    const std::uint64_t count =
        std::min<std::uint64_t>(std::uint64_t(size), length - file.position);
    std::memcpy(data, file.bytes->data() + file.position, static_cast<std::size_t>(count));
    file.position += count;
    return static_cast<tmsize_t>(count);
}

tmsize_t OnTiffWrite(thandle_t handle, void* data, tmsize_t size) {
    TiffMemoryFile& file = FileOf(handle);
    if (size < 0) return -1;
    const std::uint64_t count = std::uint64_t(size);
    std::vector<std::uint8_t>& bytes = *file.bytes;
    if (file.position > bytes.max_size() || count > bytes.max_size() - file.position) return -1;
    const std::uint64_t end = file.position + count;
    // libtiff may write past the end after a seek: growing fills the gap with zeros.
    if (end > bytes.size()) {
        try {
            bytes.resize(static_cast<std::size_t>(end));
        } catch (...) {
            return -1;  // libtiff reports the failed write itself
        }
    }
    if (count > 0) {
        std::memcpy(bytes.data() + file.position, data, static_cast<std::size_t>(count));
    }
    file.position = end;
    return size;
}

toff_t OnTiffSeek(thandle_t handle, toff_t offset, int whence) {
    TiffMemoryFile& file = FileOf(handle);
    std::uint64_t base = 0;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = file.position;
            break;
        case SEEK_END:
            base = file.bytes->size();
            break;
        default:
            return static_cast<toff_t>(-1);
    }
    // libtiff passes the offset unsigned; only forward moves from the base are made.
    if (offset > std::numeric_limits<std::uint64_t>::max() - base) return static_cast<toff_t>(-1);
    file.position = base + offset;
    return file.position;
}

int OnTiffClose(thandle_t) {
    return 0;
}

toff_t OnTiffSize(thandle_t handle) {
    return FileOf(handle).bytes->size();
}

int OnTiffMap(thandle_t, void**, toff_t*) {
    return 0;
}  // no mapping of a memory file

void OnTiffUnmap(thandle_t, void*, toff_t) {}

// libtiff's messages: errors are kept for the text of the failure, warnings dropped.
// Returning 1 stops libtiff from passing them on to its global handlers.
int OnTiffError(TIFF*, void* userData, const char*, const char* format, va_list arguments) {
    auto* message = static_cast<std::string*>(userData);
    if (message->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        try {
            *message = text;
        } catch (...) {
            // Without memory the generic text of the caller is used.
        }
    }
    return 1;
}

int OnTiffWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Closes the TIFF handle on every way out of Encode. Closing also writes the directory;
// Encode flushes first to learn whether that worked.
class TiffHandle {
public:
    explicit TiffHandle(TIFF* tiff) : tiff_(tiff) {}
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;
    ~TiffHandle() { Close(); }
    TIFF* get() const { return tiff_; }
    void Close() {
        if (tiff_ != nullptr) TIFFClose(tiff_);
        tiff_ = nullptr;
    }

private:
    TIFF* tiff_;
};

class TiffOptions {
public:
    TiffOptions() : options_(TIFFOpenOptionsAlloc()) {}
    TiffOptions(const TiffOptions&) = delete;
    TiffOptions& operator=(const TiffOptions&) = delete;
    ~TiffOptions() {
        if (options_ != nullptr) TIFFOpenOptionsFree(options_);
    }
    TIFFOpenOptions* get() const { return options_; }

private:
    TIFFOpenOptions* options_;
};

// libtiff's own text when it gave one.
Error TiffError(const std::string& libraryMessage, const char* fallback) {
    return {ErrorCode::LibraryFailed, libraryMessage.empty() ? fallback : libraryMessage};
}

// The ten fields of the file, in the order they are set. No RowsPerStrip: the whole
// picture is one strip.
bool SetTiffFields(TIFF* tiff, const Bitmap& bitmap) {
    return TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(bitmap.Width())) &&
           TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(bitmap.Height())) &&
           TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8) &&
           TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3) &&
           TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS) &&
           TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
           // The picture carries no resolution: 0/1 per inch.
           TIFFSetField(tiff, TIFFTAG_XRESOLUTION, 0.0) &&
           TIFFSetField(tiff, TIFFTAG_YRESOLUTION, 0.0) &&
           TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) &&
           TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
}

}  // namespace

Result<EncodedFile> TiffEncoder::Encode(const Bitmap& bitmap) {
    if (Result<void> has = CheckHasPixels(bitmap, FileTypeForFormat(ImageFormat::Tiff).name); !has)
        return has.error();

    std::vector<std::uint8_t> bytes;
    TiffMemoryFile file{&bytes};
    std::string libraryMessage;

    const TiffOptions options;
    if (options.get() == nullptr)
        return Error{ErrorCode::OutOfMemory, "Out of memory starting the TIFF writer."};
    // Handlers of this one file: libtiff's messages are shown nowhere.
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffError, &libraryMessage);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, nullptr);

    // "w": create, "l": little-endian ("II").
    TiffHandle tiff(TIFFClientOpenExt("picture", "wl", &file, OnTiffRead, OnTiffWrite, OnTiffSeek,
                                      OnTiffClose, OnTiffSize, OnTiffMap, OnTiffUnmap,
                                      options.get()));
    if (tiff.get() == nullptr) return TiffError(libraryMessage, "The TIFF writer could not start.");

    if (!SetTiffFields(tiff.get(), bitmap))
        return TiffError(libraryMessage, "The TIFF fields could not be set.");

    // Each row as red, green, blue triplets; PackBits codes every row on its own.
    std::vector<std::uint8_t> row(std::size_t(bitmap.Width()) * 3);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* pixel = bitmap.Line(y);
        for (std::size_t x = 0; x < row.size(); x += 3, pixel += 4) {
            row[x] = pixel[2];
            row[x + 1] = pixel[1];
            row[x + 2] = pixel[0];
        }
        if (TIFFWriteScanline(tiff.get(), row.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return TiffError(libraryMessage, "A row of the TIFF file could not be written.");
    }
    // Writes the strip and the directory.
    if (TIFFFlush(tiff.get()) != 1)
        return TiffError(libraryMessage, "The TIFF file could not be completed.");
    // Nothing is left to write after the flush; the bytes are complete once it is closed.
    tiff.Close();
    return bytes;
}

}  // namespace bitloom
