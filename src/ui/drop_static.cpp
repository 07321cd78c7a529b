#include "drop_static.h"

#include <bitloom/alpha.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

namespace bitloom {

QImage WrapBitmap(const Bitmap& bitmap) {
    if (bitmap.Empty()) return {};
    // The const constructor keeps the image read-only: Qt copies before it would write.
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(),
                  static_cast<qsizetype>(bitmap.BytesPerLine()), QImage::Format_RGB32);
}

QImage PictureImage(const Bitmap& bitmap) {
    if (!bitmap.HasAlpha()) return WrapBitmap(bitmap);
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_ARGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const auto [red, green, blue, alpha] = StraightRgba(bitmap, x, y);
            row[x] = qRgba(red, green, blue, alpha);
        }
    }
    return image;
}

QStringList LocalFileNames(const QMimeData& mimeData) {
    QStringList names;
    for (const QUrl& url : mimeData.urls()) {
        if (url.isLocalFile()) names.append(url.toLocalFile());
    }
    return names;
}

CDropStatic::CDropStatic(QWidget* parent) : QFrame(parent) {
    // A thin border around a sunken edge.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setAcceptDrops(true);
    setFocusPolicy(Qt::NoFocus);
    // The frame and the white area cover every pixel. Declaring that also keeps Qt from
    // painting the area onto a transparent surface, where the picture's fourth byte, which
    // the decoders leave at zero, would be taken for transparency.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CDropStatic::SetBitmap(const Bitmap* bitmap) {
    bitmap_ = bitmap;
    update();
}

void CDropStatic::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    const QRect area = contentsRect();
    QPainter painter(this);
    painter.setClipRect(area);
    painter.fillRect(area, Qt::white);
    if (bitmap_ != nullptr) {
        const QImage picture = PictureImage(*bitmap_);
        if (!picture.isNull()) painter.drawImage(area.topLeft(), picture);
    }
}

void CDropStatic::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && !LocalFileNames(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CDropStatic::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() != nullptr && !LocalFileNames(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void CDropStatic::dropEvent(QDropEvent* event) {
    if (event->mimeData() == nullptr) return;
    const QStringList names = LocalFileNames(*event->mimeData());
    if (names.isEmpty()) return;
    event->acceptProposedAction();
    emit filesDropped(names);
}

void NotifyingIcon::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void NotifyingIcon::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click) emit clicked();
}

}  // namespace bitloom
