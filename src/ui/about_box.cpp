#include "about_box.h"

#include "artwork.h"

#include <bitloom/viewer_texts.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace bitloom {

namespace {

QLabel* TextLine(const char* text, bool wrap) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setTextFormat(Qt::PlainText);  // no "&" mnemonics, no markup
    label->setWordWrap(wrap);
    return label;
}

}  // namespace

// The icon on the left, the credits beside it with the notices of the libraries below them in
// a scrolling text, and OK at the top right.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("aboutBox"));
    setWindowTitle(QString::fromUtf8(Text(ViewerText::AboutCaption)));

    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("aboutIcon"));
    icon->setPixmap(ApplicationIcon().pixmap(QSize(32, 32), devicePixelRatio()));

    auto* notices = new QTextBrowser;
    notices->setObjectName(QStringLiteral("notices"));
    notices->setOpenExternalLinks(true);
    notices->setSource(QUrl(NoticesPageUrl()));
    notices->setMinimumSize(360, 200);

    auto* credits = new QVBoxLayout;
    credits->addWidget(TextLine(Text(ViewerText::VersionLine), false));
    credits->addWidget(TextLine(Text(ViewerText::CopyrightLine), false));
    credits->addWidget(TextLine(Text(ViewerText::FormatsLine), true));
    credits->addWidget(notices, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addLayout(credits, 0, 1);
    layout->addWidget(buttons, 0, 2, Qt::AlignTop);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ok->setFocus();
}

}  // namespace bitloom
