#include "desktop_services.h"

#include "artwork.h"
#include "icon_open_dialog.h"

#include <bitloom/save_plan.h>
#include <bitloom/viewer_command_line.h>
#include <bitloom/viewer_texts.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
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

SaveAnswer QtMessageBoxes::AskToSave(QWidget* owner, const QString& question,
                                     const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, question,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.button(QMessageBox::Save)->setText(QString::fromUtf8(Text(ViewerText::SaveButton)));
    box.button(QMessageBox::Discard)->setText(QString::fromUtf8(Text(ViewerText::DiscardButton)));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save:
            return SaveAnswer::Save;
        case QMessageBox::Discard:
            return SaveAnswer::Discard;
        default:
            return SaveAnswer::Cancel;
    }
}

std::unique_ptr<QMessageBox> MakeColumnsBox(const QString& text, const QString& caption) {
    QString table = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"1\">");
    for (const std::vector<std::string>& row : ColumnRows(text.toStdString())) {
        table += QStringLiteral("<tr>");
        for (const std::string& cell : row) {
            table += QStringLiteral("<td style=\"padding-right: 16px\">%1</td>")
                         .arg(QString::fromStdString(cell).toHtmlEscaped());
        }
        table += QStringLiteral("</tr>");
    }
    table += QStringLiteral("</table>");
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, caption, table, QMessageBox::Ok,
                                             nullptr);
    box->setTextFormat(Qt::RichText);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

void QtMessageBoxes::ShowColumns(const QString& text, const QString& caption) {
    MakeColumnsBox(text, caption)->exec();
}

bool AskToReplace(QWidget* parent, const QString& title, const QString& path) {
    const QString name = QDir::toNativeSeparators(path);
    const auto answer = QMessageBox::warning(
        parent, title, QString::fromUtf8(Text(ViewerText::ReplaceQuestion)).arg(name),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    return answer == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtOpenFileDialog::Run(
    QWidget* owner, const QString& title, const QString& filter,
    const std::filesystem::path& startFolder) {
    IconOpenDialog dialog(owner, title, filter, startFolder.empty() ? lastFolder_ : startFolder);
    const int result = dialog.exec();
    lastFolder_ = dialog.Folder();
    if (result != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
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
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(defaultName);
}

void ImageSaveDialog::accept() {
    const QStringList files = selectedFiles();
    if (files.isEmpty() || QFileInfo(files.first()).isDir()) {
        QFileDialog::accept();  // enters the folder
        return;
    }
    const int filterPosition = int(nameFilters().indexOf(selectedNameFilter()));
    // Qt has not asked about the typed name: the plan asks about any file it would replace.
    const std::optional<SavePlan> plan =
        PlanSave(SaveResultFor(files.first(), filterPosition), /*chosenNameConfirmed=*/false);
    finalPath_ = plan ? QFile::decodeName(plan->path.string().c_str()) : files.first();
    if (plan && plan->askBeforeReplacing && !AskToReplace(this, windowTitle(), finalPath_)) {
        return;
    }
    QFileDialog::accept();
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
    ImageSaveDialog dialog(owner_);
    ConfigureSaveDialog(dialog, title_, QString::fromStdString(defaultName), nameFilters);
    if (dialog.exec() != QDialog::Accepted || dialog.FinalPath().isEmpty()) return {};
    // The dialog has asked about the name that will be written, so the save flow finds
    // nothing left to change or to ask.
    return SaveResultFor(dialog.FinalPath(), int(nameFilters.indexOf(dialog.selectedNameFilter())));
}

bool QtSaveDialog::ConfirmReplace(const std::string& path) {
    return AskToReplace(owner_, title_, QFile::decodeName(path.c_str()));
}

DesktopHelpDesk::DesktopHelpDesk() = default;
DesktopHelpDesk::~DesktopHelpDesk() = default;

bool DesktopHelpDesk::OpenDocument(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void DesktopHelpDesk::ShowHelpPage() {
    if (!window_) {
        window_ = std::make_unique<QTextBrowser>();
        window_->setWindowTitle(QString::fromUtf8(Text(ViewerText::HelpWindowTitle)));
        window_->setWindowIcon(ApplicationIcon());
        window_->setOpenExternalLinks(true);
        window_->setSource(QUrl(HelpPageUrl()));
        window_->resize(640, 560);
        // Escape and Ctrl+W close the help as they close other windows of this kind.
        auto* close = new QAction(window_.get());
        close->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)});
        QObject::connect(close, &QAction::triggered, window_.get(), &QWidget::close);
        window_->addAction(close);
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

}  // namespace bitloom
