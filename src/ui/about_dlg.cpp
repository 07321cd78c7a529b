#include "about_dlg.h"

#include "dialog_units.h"
#include "resource_ids.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

namespace bitloom {

namespace {

QLabel* AddTextLine(QWidget* parent, const char* text, const QRect& geometry, bool wrap) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setTextFormat(Qt::PlainText);  // no "&" mnemonics, no markup
    label->setWordWrap(wrap);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(geometry);
    return label;
}

}  // namespace

// Dialog 100. The notices of five libraries do not fit the four lines the box once had, so
// they sit in a scrolling text below the credits and the box is taller.
CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    setFont(DialogFont());
    const DialogUnits units = DialogUnits::FromFont(font());

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(LoadResourceIcon(IDR_MAINFRAME).pixmap(QSize(32, 32), devicePixelRatio()));
    icon->setGeometry(QRect(units.X(11), units.Y(17), 32, 32));

    AddTextLine(this, kVersionLine, units.Rect(46, 19, 119, 8), false);
    AddTextLine(this, kCopyrightLine, units.Rect(46, 33, 162, 8), false);
    AddTextLine(this, kFormatsLine, units.Rect(46, 47, 182, 16), true);

    auto* notices = new QTextBrowser(this);
    notices->setObjectName(QStringLiteral("notices"));
    notices->setOpenExternalLinks(true);
    notices->setSource(QUrl(NoticesPageUrl()));
    notices->setGeometry(units.Rect(46, 67, 182, 96));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setProperty(kControlIdProperty, IDC_EXIT);
    ok->setGeometry(units.Rect(178, 7, 50, 14));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();

    setFixedSize(units.X(235), units.Y(170));
}

}  // namespace bitloom
