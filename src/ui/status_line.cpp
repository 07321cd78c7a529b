/*
 * The label holds the whole text and shortens it only while painting, so each repaint fits the
 * current width.
 */
#include "status_line.h"

#include <QPainter>
#include <QStyle>

namespace bitloom {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // Ignored makes the layout disregard the text's width, which would otherwise set a minimum.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumHeight(fontMetrics().height());
}

void StatusLine::SetStatus(const QString& text) {
    setText(text);
    setToolTip(text);
}

QString StatusLine::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(),
                          ShownText(), foregroundRole());
}

}  // namespace bitloom
