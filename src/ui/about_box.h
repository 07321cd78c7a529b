// The About box: the program's name and version, its credits and the notices of the
// libraries it uses.
#pragma once

#include <bitloom/version.h>

#include <QDialog>

namespace bitloom {

inline constexpr const char* kAboutCaption = "About Bitloom";
inline constexpr const char* kVersionLine = "Bitloom Version " BITLOOM_VERSION_SHORT;
inline constexpr const char* kCopyrightLine = "Copyright (C) 2026 the Bitloom authors";
inline constexpr const char* kFormatsLine =
    "Icon pictures are decoded after the published descriptions of the Amiga icon and "
    "NewIcon formats.";

class AboutBox : public QDialog {
    Q_OBJECT

public:
    explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace bitloom
