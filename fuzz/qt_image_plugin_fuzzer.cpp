// Fuzz entry point: the Qt image plugin's handler as QImageReader drives it, over a buffer.
// Besides the sanitizers' checks it stops on what would hurt the host: more images than an
// icon has, a counted image that cannot be read, an image whose size differs from the one
// the handler announced, or a second read of the same bytes that differs.
#include "icon_handler.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QVariant>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_qt_image_plugin: %s\n", what);
    std::abort();
}

std::vector<QImage> ReadAll(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    bitloom::IconHandler handler;
    handler.setDevice(&buffer);
    // The answer by content; a PNG icon without its icon chunk is still read when the host
    // names the format, as it does for a file named ".info".
    handler.canRead();
    const int count = handler.imageCount();
    if (count < 0 || count > 2) Fail("more images than an icon has");
    std::vector<QImage> images;
    for (int i = 0; i < count; ++i) {
        if (!handler.jumpToImage(i)) Fail("a counted image cannot be reached");
        const QSize announced = handler.option(QImageIOHandler::Size).toSize();
        QImage image;
        if (!handler.read(&image) || image.isNull()) Fail("a counted image cannot be read");
        if (image.size() != announced) Fail("an image of another size than announced");
        images.push_back(image);
    }
    QImage past;
    if (handler.jumpToImage(count) || handler.read(&past)) Fail("an image past the last one");
    return images;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::vector<QImage> first = ReadAll(bytes);
    if (ReadAll(bytes) != first) Fail("a second read of the same bytes differs");
    return 0;
}
