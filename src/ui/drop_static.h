// The picture areas of the viewer window and its clickable application icon.
#pragma once

#include <bitloom/bitmap.h>

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QStringList>

class QMimeData;

namespace bitloom {

// A QImage over the bitmap's own pixels, without copying them: rows of blue, green, red and
// an unused byte are exactly Qt's 32-bit RGB layout. Valid while the bitmap is unchanged; a
// null image for an empty bitmap.
QImage WrapBitmap(const Bitmap& bitmap);

// The picture with its transparency: a picture with alpha as straight colours with alpha,
// any other as it is.
QImage PictureImage(const Bitmap& bitmap);

// The local file names a drag carries, in their order.
QStringList LocalFileNames(const QMimeData& mimeData);

// A picture area: a sunken, bordered panel that paints its bitmap unscaled at its top left
// corner on white, cut off at its right and bottom edges, and accepts dropped files.
class CDropStatic : public QFrame {
    Q_OBJECT

public:
    explicit CDropStatic(QWidget* parent = nullptr);

    // The bitmap to show; it must stay alive while it is set. Null shows white only.
    void SetBitmap(const Bitmap* bitmap);

signals:
    // A drop of files; emitted while the drop is handled, so a direct connection runs
    // the receiver before the drop ends.
    void filesDropped(const QStringList& names);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    const Bitmap* bitmap_ = nullptr;
};

// An icon that reports clicks, like a static control that notifies its parent.
class NotifyingIcon : public QLabel {
    Q_OBJECT

public:
    explicit NotifyingIcon(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace bitloom
