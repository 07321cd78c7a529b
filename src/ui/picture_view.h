// A picture area of the viewer: shows one picture, zoomed by whole factors or fitted, over a
// chosen background, scrolls and pans a picture larger than itself, and takes dropped files.
#pragma once

#include <bitloom/bitmap.h>
#include <bitloom/viewer_view.h>

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QStringList>

class QMimeData;

namespace bitloom {

// The picture as Qt draws it, a copy of its own: a picture with alpha as straight colours with
// alpha, any other opaque. A null image for an empty picture.
QImage PictureImage(const Bitmap& bitmap);

// The local file names a drag carries, in their order.
QStringList LocalFileNames(const QMimeData& mimeData);

class PictureView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent = nullptr);

    // The picture to show; it must stay alive while it is set.
    void SetBitmap(const Bitmap* bitmap);
    // To be called whenever the picture changed (or is about to be shown while it may have):
    // drops what was prepared from the old one and repaints.
    void PictureChanged();

    void SetZoom(int zoom);
    int Zoom() const { return zoom_; }
    void SetBackground(Background background);
    // The scale the picture is drawn at now.
    double Scale() const;
    // How far the picture is scrolled, and a scroll to a place (kept within the picture)
    // that does not report itself as panned.
    QPoint PanOffset() const;
    void SetPanOffset(const QPoint& offset);

    QSize sizeHint() const override;

signals:
    // A drop of files; emitted while the drop is handled, so a direct connection runs the
    // receiver before the drop ends.
    void filesDropped(const QStringList& names);
    // The user scrolled the picture (mouse, scroll bars or keys); the offset is PanOffset().
    void panned(const QPoint& offset);
    // The wheel turned with Ctrl held, by delta eighths of a degree (120 a notch; up is
    // positive).
    void zoomWheelTurned(int delta);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QSize ScaledSize() const;
    void UpdateScrollBars();
    void UpdateToolTip();
    QImage ImageToDraw();

    const Bitmap* bitmap_ = nullptr;
    // The picture converted for drawing, once per change; empty until first needed.
    QImage prepared_;
    int zoom_ = kMinZoom;
    Background background_ = Background::White;
    // Where a pan with the mouse started, and the scroll position then.
    QPoint panStart_;
    QPoint scrollAtPanStart_;
    bool panning_ = false;
    // Set while SetPanOffset moves the bars, so a pan passed on is not passed back.
    bool followingPan_ = false;
};

}  // namespace bitloom
