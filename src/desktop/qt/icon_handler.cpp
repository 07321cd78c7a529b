#include "icon_handler.h"

#include <bitloom/icon_info.h>
#include <bitloom/icon_pictures.h>

#include <QIODevice>
#include <QVariant>

#include <cstdint>
#include <new>
#include <span>

namespace bitloom {

namespace {

// Enough for the magic number and for the icon chunk of a PNG icon, which follows the
// picture data.
constexpr qint64 kSniffBytes = 4096;

QImage ToImage(const Bitmap& picture) {
    QImage image(picture.Width(), picture.Height(),
                 picture.HasAlpha() ? QImage::Format_RGBA8888 : QImage::Format_RGBX8888);
    if (image.isNull()) return image;
    CopyStraightRgba(picture, image.bits(), std::size_t(image.bytesPerLine()));
    return image;
}

// Reads the device to its end in pieces, so memory grows only with what is there; false for
// more than an icon file may have.
bool ReadWhole(QIODevice& device, QByteArray& bytes) {
    constexpr qint64 kPiece = 64 * 1024;
    for (;;) {
        const QByteArray piece = device.read(kPiece);
        if (piece.isEmpty()) return true;
        if (!IconFileSizeAllowed(std::uint64_t(bytes.size()) + std::uint64_t(piece.size()))) {
            return false;
        }
        bytes += piece;
    }
}

}  // namespace

bool IconHandler::CanRead(QIODevice* device) {
    if (!device || !device->isReadable()) return false;
    const QByteArray head = device->peek(kSniffBytes);
    return LooksLikeIconFile(std::span(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                       std::size_t(head.size())));
}

bool IconHandler::canRead() const {
    if (loaded) return !failed && current < int(images.size());
    if (!CanRead(device())) return false;
    setFormat("info");
    return true;
}

bool IconHandler::Load() const {
    if (loaded) return !failed;
    loaded = true;
    failed = true;
    QIODevice* in = device();
    if (!in || !in->isReadable()) return false;
    try {
        QByteArray bytes;
        if (!ReadWhole(*in, bytes)) return false;
        HostPictures pictures;
        const std::span data(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             std::size_t(bytes.size()));
        if (!LoadIconPictures(data, pictures)) return false;
        images.push_back(ToImage(pictures.normal));
        if (!pictures.selected.Empty()) images.push_back(ToImage(pictures.selected));
        for (const QImage& image : images) {
            if (image.isNull()) {
                images.clear();
                return false;
            }
        }
        failed = false;
        return true;
    } catch (...) {
        images.clear();
        return false;
    }
}

bool IconHandler::read(QImage* image) {
    if (!image || !Load() || current >= int(images.size())) return false;
    *image = images[std::size_t(current)];
    ++current;
    return true;
}

int IconHandler::imageCount() const {
    return Load() ? int(images.size()) : 0;
}

bool IconHandler::jumpToImage(int imageNumber) {
    if (!Load() || imageNumber < 0 || imageNumber >= int(images.size())) return false;
    current = imageNumber;
    return true;
}

bool IconHandler::jumpToNextImage() {
    return jumpToImage(current + 1);
}

int IconHandler::currentImageNumber() const {
    return current;
}

bool IconHandler::supportsOption(ImageOption option) const {
    return option == Size || option == ImageFormat;
}

QVariant IconHandler::option(ImageOption option) const {
    if (!supportsOption(option) || !Load() || current >= int(images.size())) return {};
    const QImage& image = images[std::size_t(current)];
    if (option == Size) return image.size();
    return int(image.format());
}

}  // namespace bitloom
