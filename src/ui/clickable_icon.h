// An icon that reports clicks, like the application icon in the viewer's corner.
#pragma once

#include <QLabel>

namespace bitloom {

class ClickableIcon : public QLabel {
    Q_OBJECT

public:
    explicit ClickableIcon(QWidget* parent = nullptr) : QLabel(parent) {}

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool pressed_ = false;
};

}  // namespace bitloom
