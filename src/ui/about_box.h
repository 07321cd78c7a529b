// The About box: the program's name and version, its credits and the notices of the
// libraries it uses.
#pragma once

#include <bitloom/viewer_texts.h>

#include <QDialog>

namespace bitloom {

// The texts come from the viewer's table, which the Windows window's About box shares.
inline const char* const kAboutCaption = Text(ViewerText::AboutCaption);
inline const char* const kVersionLine = Text(ViewerText::AboutVersionLine);
inline const char* const kCopyrightLine = Text(ViewerText::AboutCopyrightLine);
inline const char* const kFormatsLine = Text(ViewerText::AboutFormatsLine);

class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace bitloom
