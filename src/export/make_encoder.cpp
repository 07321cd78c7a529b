// Picking a writer by format. Apart from the writers' shared code, so that a program that
// names one writer (the thumbnailer writes only PNG) links neither the other writers nor
// their libraries, and starts without loading them.
#include <bitloom/export.h>

namespace bitloom {

Result<std::unique_ptr<Encoder>> MakeEncoder(ImageFormat format) {
    switch (format) {
        case ImageFormat::Bmp:
            return std::unique_ptr<Encoder>(std::make_unique<BmpEncoder>());
        case ImageFormat::Jpeg:
            return std::unique_ptr<Encoder>(std::make_unique<JpegEncoder>());
        case ImageFormat::Png:
            return std::unique_ptr<Encoder>(std::make_unique<PngEncoder>());
        case ImageFormat::Tiff:
            return std::unique_ptr<Encoder>(std::make_unique<TiffEncoder>());
    }
    return Error{ErrorCode::Refused, "unknown image format"};
}

}  // namespace bitloom
