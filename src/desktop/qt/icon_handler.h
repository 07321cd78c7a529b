// Reading Amiga icons through QImageReader: image 0 is the normal picture, image 1 the
// selected one when the icon has it. Runs inside other people's programs: nothing thrown,
// nothing printed, at most one icon file's worth of bytes read from the device.
#pragma once

#include <QImage>
#include <QImageIOHandler>

#include <vector>

class QIODevice;

namespace bitloom {

class IconHandler : public QImageIOHandler {
public:
    bool canRead() const override;
    bool read(QImage* image) override;

    int imageCount() const override;
    bool jumpToImage(int imageNumber) override;
    bool jumpToNextImage() override;
    int currentImageNumber() const override;

    bool supportsOption(ImageOption option) const override;
    QVariant option(ImageOption option) const override;

    // Whether the device's first bytes make an icon, without moving it.
    static bool CanRead(QIODevice* device);

private:
    // Reads and decodes the whole icon on first use; false when it cannot be had.
    bool Load() const;

    mutable bool loaded = false;
    mutable bool failed = false;
    mutable std::vector<QImage> images;
    int current = 0;
};

}  // namespace bitloom
