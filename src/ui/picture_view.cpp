#include "picture_view.h"

#include <bitloom/alpha.h>
#include <bitloom/icon.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace bitloom {

namespace {

QColor Colour(Rgb rgb) {
    return QColor(rgb.red, rgb.green, rgb.blue);
}

QBrush BackgroundBrush(Background background) {
    const QColor colour = Colour(BackgroundColour(background));
    if (background != Background::Checkerboard) return QBrush(colour);
    QPixmap tile(2 * kCheckerSquare, 2 * kCheckerSquare);
    tile.fill(colour);
    QPainter painter(&tile);
    const QColor dark = Colour(kCheckerDark);
    painter.fillRect(kCheckerSquare, 0, kCheckerSquare, kCheckerSquare, dark);
    painter.fillRect(0, kCheckerSquare, kCheckerSquare, kCheckerSquare, dark);
    return QBrush(tile);
}

}  // namespace

QImage PictureImage(const Bitmap& bitmap) {
    if (bitmap.Empty()) return {};
    // Qt's 32-bit RGB format wants 0xFF in the byte that the bitmap leaves unused; where Qt
    // draws onto a surface with alpha, any other value would make the pixel transparent.
    QImage image(bitmap.Width(), bitmap.Height(),
                 bitmap.HasAlpha() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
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

PictureView::PictureView(QWidget* parent) : QAbstractScrollArea(parent) {
    // A thin border around a sunken edge.
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(2);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // The background covers every pixel. Declaring that also keeps Qt from painting the area
    // onto a transparent surface, where the unused fourth byte would be taken for alpha.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // The areas open at their own size and grow with the window, never below that size.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(sizeHint());
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (!followingPan_) emit panned(PanOffset());
        });
    }
    UpdateToolTip();
}

QSize PictureView::sizeHint() const {
    // 107 by 105 quarters of the average character width and eighths of the line height:
    // the area grows with the window's font.
    const QFontMetrics metrics(font());
    const int frame = 2 * frameWidth();
    return QSize(metrics.averageCharWidth() * 107 / 4 + frame, metrics.height() * 105 / 8 + frame);
}

void PictureView::SetBitmap(const Bitmap* bitmap) {
    bitmap_ = bitmap;
    PictureChanged();
}

void PictureView::PictureChanged() {
    prepared_ = QImage();
    UpdateScrollBars();
    UpdateToolTip();
    viewport()->update();
}

void PictureView::SetZoom(int zoom) {
    zoom_ = ValidZoom(zoom);
    // A fitted picture never needs scrolling; the bars would only take room from it.
    const Qt::ScrollBarPolicy bars =
        zoom_ == kFitZoom ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
    setHorizontalScrollBarPolicy(bars);
    setVerticalScrollBarPolicy(bars);
    UpdateScrollBars();
    viewport()->update();
}

void PictureView::SetBackground(Background background) {
    background_ = background;
    viewport()->update();
}

double PictureView::Scale() const {
    if (zoom_ != kFitZoom) return zoom_;
    if (bitmap_ == nullptr) return 1.0;
    // Fitting never needs scroll bars, so the whole inside of the frame counts.
    const QSize area = contentsRect().size();
    return ShownScale(zoom_, bitmap_->Width(), bitmap_->Height(), area.width(), area.height());
}

QPoint PictureView::PanOffset() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void PictureView::SetPanOffset(const QPoint& offset) {
    followingPan_ = true;
    horizontalScrollBar()->setValue(offset.x());
    verticalScrollBar()->setValue(offset.y());
    followingPan_ = false;
}

QSize PictureView::ScaledSize() const {
    if (bitmap_ == nullptr || bitmap_->Empty()) return {0, 0};
    const double scale = Scale();
    return QSize(ShownSide(bitmap_->Width(), scale), ShownSide(bitmap_->Height(), scale));
}

void PictureView::UpdateScrollBars() {
    const QSize picture = ScaledSize();
    const QSize shown = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, picture.width() - shown.width()));
    verticalScrollBar()->setRange(0, std::max(0, picture.height() - shown.height()));
    horizontalScrollBar()->setPageStep(shown.width());
    verticalScrollBar()->setPageStep(shown.height());
    horizontalScrollBar()->setSingleStep(std::max(1, int(Scale())));
    verticalScrollBar()->setSingleStep(std::max(1, int(Scale())));
    const bool scrollable =
        horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
    viewport()->setCursor(scrollable ? Qt::OpenHandCursor : Qt::ArrowCursor);
}

void PictureView::UpdateToolTip() {
    if (bitmap_ == nullptr || bitmap_->Empty()) {
        setToolTip(QString::fromUtf8(Text(ViewerText::NoPictureTip)));
    } else {
        setToolTip(QString::fromUtf8(Text(ViewerText::PictureSizeTip))
                       .arg(bitmap_->Width())
                       .arg(bitmap_->Height()));
    }
}

QImage PictureView::ImageToDraw() {
    if (bitmap_ == nullptr) return {};
    if (prepared_.isNull()) prepared_ = PictureImage(*bitmap_);
    return prepared_;
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const QPoint origin(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    // The checkerboard moves with the picture, so its squares stay under the same pixels.
    QBrush background = BackgroundBrush(background_);
    background.setTransform(QTransform::fromTranslate(origin.x(), origin.y()));
    painter.fillRect(viewport()->rect(), background);
    const QImage image = ImageToDraw();
    if (image.isNull()) return;
    // Without smooth transformation Qt picks the nearest pixel: every picture pixel becomes
    // a sharp block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(origin, ScaledSize()), image);
}

void PictureView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void PictureView::mousePressEvent(QMouseEvent* event) {
    const bool scrollable =
        horizontalScrollBar()->maximum() > 0 || verticalScrollBar()->maximum() > 0;
    if (event->button() == Qt::LeftButton && scrollable) {
        panning_ = true;
        panStart_ = event->position().toPoint();
        scrollAtPanStart_ = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void PictureView::mouseMoveEvent(QMouseEvent* event) {
    if (!panning_) {
        QAbstractScrollArea::mouseMoveEvent(event);
        return;
    }
    const QPoint moved = event->position().toPoint() - panStart_;
    horizontalScrollBar()->setValue(scrollAtPanStart_.x() - moved.x());
    verticalScrollBar()->setValue(scrollAtPanStart_.y() - moved.y());
}

void PictureView::mouseReleaseEvent(QMouseEvent* event) {
    if (panning_ && event->button() == Qt::LeftButton) {
        panning_ = false;
        UpdateScrollBars();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void PictureView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    emit zoomWheelTurned(event->angleDelta().y());
    event->accept();
}

void PictureView::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData() != nullptr && !LocalFileNames(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void PictureView::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData() != nullptr && !LocalFileNames(*event->mimeData()).isEmpty()) {
        event->acceptProposedAction();
    }
}

void PictureView::dropEvent(QDropEvent* event) {
    if (event->mimeData() == nullptr) return;
    const QStringList names = LocalFileNames(*event->mimeData());
    if (names.isEmpty()) return;
    event->acceptProposedAction();
    emit filesDropped(names);
}

}  // namespace bitloom
