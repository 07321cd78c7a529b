// The line under the pictures: one line of text that never widens the window. Text too long
// for the room it has ends in an ellipsis, and its tooltip holds it whole.
#pragma once

#include <QLabel>

namespace bitloom {

class StatusLine : public QLabel {
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);

    void SetStatus(const QString& text);
    // The text as drawn in the room the line has now.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace bitloom
