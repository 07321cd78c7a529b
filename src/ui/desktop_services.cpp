#include "desktop_services.h"

#include "resource_ids.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextBrowser>
#include <QUrl>

#include <limits>

namespace bitloom {

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* owner, const QString& text,
                                            const QString& caption, MessageKind kind) {
    const auto icon = kind == MessageKind::Warning ? QMessageBox::Warning : QMessageBox::NoIcon;
    auto box = std::make_unique<QMessageBox>(icon, caption, text, QMessageBox::Ok, owner);
    // Texts name files, whose names may hold characters that rich text would interpret.
    box->setTextFormat(Qt::PlainText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void QtMessageBoxes::Show(QWidget* owner, const QString& text, const QString& caption,
                          MessageKind kind) {
    MakeMessageBox(owner, text, caption, kind)->exec();
}

void ConfigureOpenDialog(QFileDialog& dialog, const QString& title, const QString& filter) {
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a file that does not exist is handed on like any other; the reader
    // reports what is wrong with it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(QString());
}

std::optional<QString> QtOpenFileDialog::Run(QWidget* owner, const QString& title,
                                             const QString& filter) {
    QFileDialog dialog(owner);
    ConfigureOpenDialog(dialog, title, filter);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty()) return std::nullopt;
        const QFileInfo chosen(files.first());
        if (chosen.absoluteDir().exists()) return chosen.absoluteFilePath();
        // The file may be missing, its folder may not: say so and let the user choose again.
        QMessageBox::warning(
            &dialog, title,
            QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.")
                .arg(QDir::toNativeSeparators(chosen.absoluteFilePath())));
    }
}

QStringList NameFiltersFromFilterString(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList nameFilters;
    // Pairs of description and pattern; the empty parts of the closing "||" end the list.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        nameFilters.append(parts[i]);
    }
    return nameFilters;
}

void ConfigureSaveDialog(QFileDialog& dialog, const QString& title, const QString& defaultName,
                         const QStringList& nameFilters) {
    dialog.setWindowTitle(title);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters);
    if (!nameFilters.isEmpty()) dialog.selectNameFilter(nameFilters.first());
    // The file type decides the extension afterwards, so the dialog adds none itself.
    dialog.setDefaultSuffix(QString());
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    dialog.selectFile(defaultName);
}

SaveDialogResult SaveResultFor(const QString& path, int nameFilterPosition) {
    SaveDialogResult result;
    result.confirmed = true;
    result.path = QFile::encodeName(path).toStdString();
    result.fileTypeIndex = nameFilterPosition + 1;
    const FileNameExtension extension = ExtensionOfPath(result.path);
    // Paths on this system stay far below 65535 bytes; a longer one is reported without
    // an extension rather than with a position that does not fit.
    if (extension.position <= std::numeric_limits<std::uint16_t>::max()) {
        result.extension = extension.extension;
        result.extensionPosition = static_cast<std::uint16_t>(extension.position);
    }
    return result;
}

SaveDialogResult QtSaveDialog::Run(const std::string& title, const std::string& defaultName,
                                   const std::string& filter) {
    title_ = QString::fromStdString(title);
    const QStringList nameFilters = NameFiltersFromFilterString(filter);
    QFileDialog dialog(owner_);
    ConfigureSaveDialog(dialog, title_, QString::fromStdString(defaultName), nameFilters);
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return {};
    return SaveResultFor(files.first(), int(nameFilters.indexOf(dialog.selectedNameFilter())));
}

bool QtSaveDialog::ConfirmReplace(const std::string& path) {
    const QString name = QDir::toNativeSeparators(QFile::decodeName(path.c_str()));
    const auto answer = QMessageBox::warning(
        owner_, title_, QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(name),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

DesktopHelpDesk::DesktopHelpDesk() = default;
DesktopHelpDesk::~DesktopHelpDesk() = default;

bool DesktopHelpDesk::OpenDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopHelpDesk::ShowHelpPage() {
    if (!window_) {
        window_ = std::make_unique<QTextBrowser>();
        window_->setWindowTitle(QStringLiteral("Bitloom Help"));
        window_->setWindowIcon(LoadResourceIcon(IDR_MAINFRAME));
        window_->setOpenExternalLinks(true);
        window_->setSource(QUrl(HelpPageUrl()));
        window_->resize(640, 560);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace bitloom
