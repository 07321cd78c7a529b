// Picking a writer by format. Apart from the writers' shared code, so that a program that
// names one writer (the thumbnailer writes only PNG) links neither the other writers nor
// their libraries, and starts without loading them.
#include <bitloom/export.h>

#include <stdexcept>

namespace bitloom {

std::unique_ptr<Encoder> MakeEncoder(ImageFormat format) {
    switch (format) {
        case ImageFormat::Bmp:
            return std::make_unique<BmpEncoder>();
        case ImageFormat::Jpeg:
            return std::make_unique<JpegEncoder>();
        case ImageFormat::Png:
            return std::make_unique<PngEncoder>();
        case ImageFormat::Tiff:
            return std::make_unique<TiffEncoder>();
    }
    throw std::invalid_argument("unknown image format");
}

}  // namespace bitloom
