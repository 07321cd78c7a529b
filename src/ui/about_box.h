// The About box: the program's name and version, its credits and the notices of the
// libraries it uses.
#pragma once

#include <QDialog>

namespace bitloom {

class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace bitloom
