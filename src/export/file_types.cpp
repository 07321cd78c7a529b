// The four file types.
#include <bitloom/export.h>

#include <algorithm>
#include <string>

namespace bitloom {

// Holds the table of file types and finds entries by format. The table is built on the first call
// and kept for the rest of the program, so references into it stay valid.
const std::vector<FileType>& FileTypes() {
    static const std::vector<FileType> types = {
        {1, ImageFormat::Bmp, "Bitmap files (*.bmp)", "*.bmp", "bmp", ".bmp", "BMP"},
        {2, ImageFormat::Jpeg, "JPEG files (*.jpg)", "*.jpg", "jpg", ".jpg", "JPEG"},
        {3, ImageFormat::Png, "PNG files (*.png)", "*.png", "png", ".png", "PNG"},
        {4, ImageFormat::Tiff, "TIFF files (*.tif)", "*.tif", "tif", ".tif", "TIFF"},
    };
    return types;
}

// Returns a reference into the shared table; a new ImageFormat value needs its own entry there
// before it is passed here.
const FileType& FileTypeForFormat(ImageFormat format) {
    const auto& types = FileTypes();
    const auto found = std::find_if(types.begin(), types.end(), [format](const FileType& type) {
        return type.format == format;
    });
    // Every format has exactly one entry in the table.
    return *found;
}

}  // namespace bitloom
