#include "viewer_window.h"

#include "about_box.h"
#include "artwork.h"
#include "clickable_icon.h"
#include "system_menu.h"

#include <bitloom/registration.h>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <exception>

namespace bitloom {

namespace {

inline constexpr const char* kOpenTitle = "Select Icon";
inline constexpr const char* kOpenFilter = "Amiga Icon files (*.info)";
inline constexpr const char* kInfoSuffix = ".info";
inline constexpr int kIconSize = 32;
inline constexpr const char* kZoomKey = "view/zoom";
inline constexpr const char* kBackgroundKey = "view/background";

// A fixed-size top-level window with a title, a window menu, a minimise box and a close box,
// and no maximise box; a window of its own, so it has a task bar entry.
constexpr Qt::WindowFlags kViewerWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

struct BackgroundChoice {
    Background background;
    const char* text;
    const char* key;  // in the settings
};
constexpr BackgroundChoice kBackgrounds[] = {
    {Background::White, "&White", "white"},
    {Background::WorkbenchGrey, "Workbench &Grey", "workbench"},
    {Background::Checkerboard, "&Checkerboard", "checkerboard"},
};

// The registration's failures appear as the window's plain boxes, without an icon.
class RegistrationBoxes final : public RegistrationMessages {
public:
    explicit RegistrationBoxes(MessageOwner& owner) : owner_(owner) {}
    void ShowMessage(const std::string& text, const std::string& caption) override {
        owner_.ShowMessage(text, caption, MessageKind::Plain);
    }

private:
    MessageOwner& owner_;
};

int RegisterWithDesktop(MessageOwner& owner) {
    RegistrationBoxes boxes(owner);
    return RegisterInfoFileType(boxes);
}

std::string LocalPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

// The window's font: the desktop's user-interface family at 8 points.
QFont WindowFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

QAction* MakeAction(QWidget* owner, const char* text, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(QString::fromUtf8(text), owner);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // Shortcuts work wherever the focus is in the window.
    owner->addAction(action);
    return action;
}

}  // namespace

QString WindowTitleFor(const QString& iconPath) {
    const QString caption = QString::fromUtf8(kViewerCaption);
    if (iconPath.isEmpty()) return caption;
    return QFileInfo(iconPath).fileName() + QStringLiteral(" - ") + caption;
}

int CompareNames(const QString& a, const QString& b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            // Numbers by their value: leading zeros aside, a longer run is a larger number.
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit()) ++endA;
            while (endB < b.size() && b[endB].isDigit()) ++endB;
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA + 1 < endA && a[startA] == QLatin1Char('0')) ++startA;
            while (startB + 1 < endB && b[startB] == QLatin1Char('0')) ++startB;
            if (endA - startA != endB - startB) return endA - startA < endB - startB ? -1 : 1;
            const int digits = QStringView(a).sliced(startA, endA - startA)
                                   .compare(QStringView(b).sliced(startB, endB - startB));
            if (digits != 0) return digits;
            i = endA;
            j = endB;
            continue;
        }
        const int letter = QString::compare(QString(a[i]), QString(b[j]), Qt::CaseInsensitive);
        if (letter != 0) return letter;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
    // Names alike but for case or leading zeros still get one fixed order.
    return a.compare(b);
}

QStringList IconFilesOf(const QString& folder) {
    QStringList names;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        if (entry.fileName().endsWith(QLatin1String(kInfoSuffix), Qt::CaseSensitive)) {
            names.append(entry.fileName());
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareNames(a, b) < 0; });
    return names;
}

QString NeighbourIcon(const QString& iconPath, int step) {
    const QFileInfo current(iconPath);
    const QStringList names = IconFilesOf(current.absolutePath());
    const QString name = current.fileName();
    const qsizetype at = names.indexOf(name);
    qsizetype next = -1;
    if (at >= 0) {
        next = at + step;
    } else {
        // The file is gone: the neighbours are where it would stand.
        const qsizetype after = std::count_if(names.begin(), names.end(), [&](const QString& n) {
            return CompareNames(n, name) < 0;
        });
        next = step > 0 ? after : after - 1;
    }
    if (next < 0 || next >= names.size()) return {};
    return current.absoluteDir().filePath(names[next]);
}

ViewerWindow::ViewerWindow(const std::string& startPath, ViewerServices services,
                           QWidget* parent)
    : QDialog(parent, kViewerWindowFlags),
      iconReader_(*this, unselectedBitmap_, selectedBitmap_),
      startPath_(startPath) {
    AdoptServices(std::move(services));
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(WindowTitleFor({}));
    setWindowIcon(ApplicationIcon());
    setFont(WindowFont());
    CreateActions();
    CreateControls();
    CreateWindowMenu();
    LoadSettings();
    RedrawPictures();
}

ViewerWindow::~ViewerWindow() {
    // The views are deleted after the bitmaps; they must not look at them again.
    unselectedView_->SetBitmap(nullptr);
    selectedView_->SetBitmap(nullptr);
}

void ViewerWindow::AdoptServices(ViewerServices services) {
    messageBoxes_ = services.messageBoxes;
    if (messageBoxes_ == nullptr) {
        ownMessageBoxes_ = std::make_unique<QtMessageBoxes>();
        messageBoxes_ = ownMessageBoxes_.get();
    }
    openFileDialog_ = services.openFileDialog;
    if (openFileDialog_ == nullptr) {
        ownOpenFileDialog_ = std::make_unique<QtOpenFileDialog>();
        openFileDialog_ = ownOpenFileDialog_.get();
    }
    saveDialog_ = services.saveDialog;
    if (saveDialog_ == nullptr) {
        ownSaveDialog_ = std::make_unique<QtSaveDialog>(this);
        saveDialog_ = ownSaveDialog_.get();
    }
    helpDesk_ = services.helpDesk;
    if (helpDesk_ == nullptr) {
        ownHelpDesk_ = std::make_unique<DesktopHelpDesk>();
        helpDesk_ = ownHelpDesk_.get();
    }
    registerFileType_ = services.registerFileType ? std::move(services.registerFileType)
                                                  : FileTypeRegistration(RegisterWithDesktop);
}

void ViewerWindow::CreateActions() {
    openAction_ = MakeAction(this, "Open Amiga Icon", QKeySequence(Qt::CTRL | Qt::Key_O));
    saveUnselectedAction_ =
        MakeAction(this, "Save Unselected Image", QKeySequence(Qt::CTRL | Qt::Key_S));
    saveSelectedAction_ = MakeAction(this, "Save Selected Image",
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    exitAction_ = MakeAction(this, "Exit", QKeySequence(Qt::CTRL | Qt::Key_Q));
    helpAction_ = MakeAction(this, "&Help", QKeySequence(Qt::Key_F1));
    connect(openAction_, &QAction::triggered, this, &ViewerWindow::OpenIcon);
    connect(saveUnselectedAction_, &QAction::triggered, this, &ViewerWindow::SaveUnselected);
    connect(saveSelectedAction_, &QAction::triggered, this, &ViewerWindow::SaveSelected);
    connect(exitAction_, &QAction::triggered, this, &QDialog::accept);
    connect(helpAction_, &QAction::triggered, this, &ViewerWindow::ShowHelp);

    zoomInAction_ = MakeAction(this, "Zoom &In", QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // Ctrl+= is where Ctrl++ lies on most keyboards without Shift.
    zoomInAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction_ = MakeAction(this, "Zoom &Out", QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actualSizeAction_ = MakeAction(this, "&Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0));
    fitAction_ = MakeAction(this, "&Fit", QKeySequence(Qt::Key_F));
    connect(zoomInAction_, &QAction::triggered, this, &ViewerWindow::ZoomIn);
    connect(zoomOutAction_, &QAction::triggered, this, &ViewerWindow::ZoomOut);
    connect(actualSizeAction_, &QAction::triggered, this, &ViewerWindow::ShowActualSize);
    connect(fitAction_, &QAction::triggered, this, &ViewerWindow::FitPictures);

    backgroundGroup_ = new QActionGroup(this);
    for (const BackgroundChoice& choice : kBackgrounds) {
        QAction* action = backgroundGroup_->addAction(QString::fromUtf8(choice.text));
        action->setCheckable(true);
        action->setData(int(choice.background));
        connect(action, &QAction::triggered, this,
                [this, background = choice.background] { SetBackground(background); });
    }

    nextAction_ = MakeAction(this, "&Next Icon", QKeySequence(Qt::Key_PageDown));
    previousAction_ = MakeAction(this, "&Previous Icon", QKeySequence(Qt::Key_PageUp));
    connect(nextAction_, &QAction::triggered, this, &ViewerWindow::ShowNextIcon);
    connect(previousAction_, &QAction::triggered, this, &ViewerWindow::ShowPreviousIcon);

    copyUnselectedAction_ = MakeAction(this, "&Copy Unselected Image");
    copySelectedAction_ = MakeAction(this, "Copy &Selected Image");
    copyAction_ = MakeAction(this, "Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copyUnselectedAction_, &QAction::triggered, this, &ViewerWindow::CopyUnselected);
    connect(copySelectedAction_, &QAction::triggered, this, &ViewerWindow::CopySelected);
    connect(copyAction_, &QAction::triggered, this, &ViewerWindow::CopyPictureUnderMouse);

    minimizeAction_ = new QAction(QStringLiteral("Minimize"), this);
    closeAction_ = new QAction(QStringLiteral("Close"), this);
    registerAction_ = new QAction(QString::fromUtf8(kRegisterCommandText), this);
    aboutAction_ = new QAction(QString::fromUtf8(kAboutCommandText), this);
    connect(minimizeAction_, &QAction::triggered, this, &QWidget::showMinimized);
    connect(closeAction_, &QAction::triggered, this, &QWidget::close);
    connect(registerAction_, &QAction::triggered, this, &ViewerWindow::RegisterFileType);
    connect(aboutAction_, &QAction::triggered, this, &ViewerWindow::ShowAboutBox);
}

void ViewerWindow::ConnectButton(QPushButton* button, QAction* action) {
    button->setObjectName(action->objectName());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(action->isEnabled());
    button->setFocusPolicy(Qt::StrongFocus);
    // A right click on a button offers no menu; the menu key still does.
    button->installEventFilter(this);
}

// Two columns of equal width: the pictures over their save buttons, and below them the
// application icon with the decorations on the left, "Open Amiga Icon" over "Help" and
// "Exit" on the right.
void ViewerWindow::CreateControls() {
    unselectedView_ = new PictureView(this);
    unselectedView_->setObjectName(QStringLiteral("unselectedPicture"));
    selectedView_ = new PictureView(this);
    selectedView_->setObjectName(QStringLiteral("selectedPicture"));
    unselectedView_->SetBitmap(&unselectedBitmap_);
    selectedView_->SetBitmap(&selectedBitmap_);
    // Direct connections: the whole search and load end before the drop does.
    for (PictureView* view : {unselectedView_, selectedView_}) {
        connect(view, &PictureView::filesDropped, this, &ViewerWindow::DropFiles,
                Qt::DirectConnection);
    }

    auto* saveUnselected = new QPushButton(saveUnselectedAction_->text(), this);
    auto* saveSelected = new QPushButton(saveSelectedAction_->text(), this);
    openButton_ = new QPushButton(openAction_->text(), this);
    auto* help = new QPushButton(helpAction_->text(), this);
    auto* exit = new QPushButton(exitAction_->text(), this);
    exit->setDefault(true);
    openAction_->setObjectName(QStringLiteral("openButton"));
    saveUnselectedAction_->setObjectName(QStringLiteral("saveUnselectedButton"));
    saveSelectedAction_->setObjectName(QStringLiteral("saveSelectedButton"));
    helpAction_->setObjectName(QStringLiteral("helpButton"));
    exitAction_->setObjectName(QStringLiteral("exitButton"));
    ConnectButton(openButton_, openAction_);
    ConnectButton(saveUnselected, saveUnselectedAction_);
    ConnectButton(saveSelected, saveSelectedAction_);
    ConnectButton(help, helpAction_);
    ConnectButton(exit, exitAction_);

    auto* appIcon = new ClickableIcon(this);
    appIcon->setObjectName(QStringLiteral("applicationIcon"));
    appIcon->setPixmap(ApplicationIcon().pixmap(QSize(kIconSize, kIconSize), devicePixelRatio()));
    connect(appIcon, &ClickableIcon::clicked, this, &ViewerWindow::ShowAboutBox);
    auto* drive = new QLabel(this);
    drive->setFrameStyle(QFrame::Box | QFrame::Plain);
    drive->setLineWidth(1);
    drive->setPixmap(DrivePicture());
    auto* computer = new QLabel(this);
    computer->setPixmap(ComputerIcon().pixmap(QSize(kIconSize, kIconSize), devicePixelRatio()));

    auto* decorations = new QHBoxLayout;
    decorations->addWidget(appIcon, 0, Qt::AlignTop);
    decorations->addStretch();
    decorations->addWidget(drive, 0, Qt::AlignBottom);
    decorations->addStretch();
    decorations->addWidget(computer, 0, Qt::AlignBottom);
    auto* helpAndExit = new QHBoxLayout;
    helpAndExit->addWidget(help);
    helpAndExit->addWidget(exit);

    auto* grid = new QGridLayout(this);
    grid->addWidget(unselectedView_, 0, 0);
    grid->addWidget(selectedView_, 0, 1);
    grid->addWidget(saveUnselected, 1, 0);
    grid->addWidget(saveSelected, 1, 1);
    grid->addLayout(decorations, 2, 0, 2, 1);
    grid->addWidget(openButton_, 2, 1);
    grid->addLayout(helpAndExit, 3, 1);
    // Both columns as wide as the widest thing in either, so the pictures match.
    int column = 0;
    for (const QLayoutItem* item : {static_cast<QLayoutItem*>(decorations),
                                    static_cast<QLayoutItem*>(helpAndExit)}) {
        column = std::max(column, item->sizeHint().width());
    }
    for (const QWidget* widget : {static_cast<QWidget*>(unselectedView_),
                                  static_cast<QWidget*>(saveUnselected),
                                  static_cast<QWidget*>(saveSelected),
                                  static_cast<QWidget*>(openButton_)}) {
        column = std::max(column, widget->sizeHint().width());
    }
    grid->setColumnMinimumWidth(0, column);
    grid->setColumnMinimumWidth(1, column);
    grid->setRowMinimumHeight(2, openButton_->sizeHint().height());
    // The window keeps the size its contents ask for, as a dialog does; the controls take
    // their places now, before the window first shows.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    grid->activate();

    // The order of the original window: open, the two saves, exit, help.
    setTabOrder(openButton_, saveUnselected);
    setTabOrder(saveUnselected, saveSelected);
    setTabOrder(saveSelected, exit);
    setTabOrder(exit, help);
}

// The window manager owns the real window menu on this desktop, so the window offers its
// commands as its context menu, with the standard ones first and the program's two last.
void ViewerWindow::CreateWindowMenu() {
    windowMenu_ = new QMenu(this);
    windowMenu_->setObjectName(QStringLiteral("windowMenu"));
    windowMenu_->addAction(minimizeAction_);
    windowMenu_->addAction(closeAction_);
    windowMenu_->addSeparator();
    windowMenu_->addAction(zoomInAction_);
    windowMenu_->addAction(zoomOutAction_);
    windowMenu_->addAction(actualSizeAction_);
    windowMenu_->addAction(fitAction_);
    QMenu* backgrounds = windowMenu_->addMenu(QStringLiteral("&Background"));
    backgrounds->addActions(backgroundGroup_->actions());
    windowMenu_->addSeparator();
    windowMenu_->addAction(nextAction_);
    windowMenu_->addAction(previousAction_);
    windowMenu_->addSeparator();
    windowMenu_->addAction(copyUnselectedAction_);
    windowMenu_->addAction(copySelectedAction_);
    windowMenu_->addSeparator();
    windowMenu_->addAction(registerAction_);
    windowMenu_->addAction(aboutAction_);
}

void ViewerWindow::LoadSettings() {
    const QSettings settings(QString::fromUtf8(kSettingsOrganisation),
                             QString::fromUtf8(kSettingsApplication));
    bool valid = false;
    const int zoom = settings.value(QString::fromUtf8(kZoomKey)).toInt(&valid);
    zoom_ = valid && (zoom == kFitZoom || (zoom >= kMinZoom && zoom <= kMaxZoom)) ? zoom
                                                                                  : kMinZoom;
    const QString background = settings.value(QString::fromUtf8(kBackgroundKey)).toString();
    background_ = Background::White;
    for (const BackgroundChoice& choice : kBackgrounds) {
        if (background == QLatin1String(choice.key)) background_ = choice.background;
    }
    for (PictureView* view : {unselectedView_, selectedView_}) {
        view->SetZoom(zoom_);
        view->SetBackground(background_);
    }
    for (QAction* action : backgroundGroup_->actions()) {
        action->setChecked(action->data().toInt() == int(background_));
    }
}

void ViewerWindow::SaveSettings() const {
    QSettings settings(QString::fromUtf8(kSettingsOrganisation),
                       QString::fromUtf8(kSettingsApplication));
    settings.setValue(QString::fromUtf8(kZoomKey), zoom_);
    for (const BackgroundChoice& choice : kBackgrounds) {
        if (choice.background == background_) {
            settings.setValue(QString::fromUtf8(kBackgroundKey), QString::fromUtf8(choice.key));
        }
    }
}

int ViewerWindow::Run() {
    AddToSystemMenu(*this, *registerAction_, *aboutAction_);
    // The start path loads while the window is still hidden; an error box comes first.
    if (!startPath_.empty()) OpenIconFile(QFile::decodeName(startPath_.c_str()));
    if (endRequested_) {
        setResult(QDialog::Rejected);
        return result();
    }
    // A local loop rather than exec(): exec() would block the help window, which is a
    // window of its own beside the viewer.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    openButton_->setFocus();
    if (isVisible()) loop.exec();
    return result();
}

void ViewerWindow::RequestEnd() {
    if (isVisible()) {
        reject();
    } else {
        endRequested_ = true;
    }
}

void ViewerWindow::OpenIconFile(const QString& path) {
    currentFile_ = QFileInfo(path).absoluteFilePath();
    ResetBitmaps();
    iconReader_.LoadIconFile(LocalPath(path));
    RedrawPictures();
}

void ViewerWindow::ResetBitmaps() {
    unselectedBitmap_.Clear();
    selectedBitmap_.Clear();
    RedrawPictures();
}

void ViewerWindow::RedrawPictures() {
    unselectedView_->PictureChanged();
    selectedView_->PictureChanged();
    const bool unselected = !unselectedBitmap_.Empty();
    const bool selected = !selectedBitmap_.Empty();
    saveUnselectedAction_->setEnabled(unselected);
    saveSelectedAction_->setEnabled(selected);
    copyUnselectedAction_->setEnabled(unselected);
    copySelectedAction_->setEnabled(selected);
    copyAction_->setEnabled(unselected || selected);
    setWindowTitle(WindowTitleFor(unselected || selected ? currentFile_ : QString()));
}

void ViewerWindow::ShowMessage(const std::string& text, const std::string& caption,
                               MessageKind kind) {
    // The box runs a loop of its own in which the areas repaint: show the bitmaps as the
    // load has left them so far.
    RedrawPictures();
    messageBoxes_->Show(this, QString::fromStdString(text), QString::fromStdString(caption), kind);
}

void ViewerWindow::OpenIcon() {
    const std::optional<QString> path =
        openFileDialog_->Run(this, QString::fromUtf8(kOpenTitle), QString::fromUtf8(kOpenFilter));
    if (path) OpenIconFile(*path);
}

void ViewerWindow::SaveUnselected() {
    SaveImage("Save Unselected Image As...", "Unselected", unselectedBitmap_);
}

void ViewerWindow::SaveSelected() {
    SaveImage("Save Selected Image As...", "Selected", selectedBitmap_);
}

void ViewerWindow::SaveImage(const std::string& title, const std::string& defaultName,
                             const Bitmap& bitmap) {
    try {
        bitloom::SaveImage(*saveDialog_, title, defaultName, bitmap);
    } catch (const std::exception& error) {
        // ImageError from the writers; anything else unexpected is shown the same way
        // rather than leaving the event loop through an exception.
        messageBoxes_->Show(this, QString::fromUtf8(error.what()),
                            QString::fromUtf8(kErrorCaption), MessageKind::Warning);
    }
}

void ViewerWindow::DropFiles(const QStringList& names) {
    // Names are taken whole: a cut at some length could match or open a different file.
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(kInfoSuffix), Qt::CaseSensitive)) {
            OpenIconFile(name);
            return;
        }
    }
    // A drop always discards the pictures, also when it brings no icon file.
    currentFile_.clear();
    ResetBitmaps();
}

void ViewerWindow::ShowNextIcon() {
    if (currentFile_.isEmpty()) return;
    const QString next = NeighbourIcon(currentFile_, 1);
    if (!next.isEmpty()) OpenIconFile(next);
}

void ViewerWindow::ShowPreviousIcon() {
    if (currentFile_.isEmpty()) return;
    const QString previous = NeighbourIcon(currentFile_, -1);
    if (!previous.isEmpty()) OpenIconFile(previous);
}

void ViewerWindow::CopyPicture(const Bitmap& bitmap) {
    if (bitmap.Empty()) return;
    QGuiApplication::clipboard()->setImage(PictureImage(bitmap));
}

void ViewerWindow::CopyUnselected() {
    CopyPicture(unselectedBitmap_);
}

void ViewerWindow::CopySelected() {
    CopyPicture(selectedBitmap_);
}

void ViewerWindow::CopyPictureUnderMouse() {
    const QPoint mouse = selectedView_->mapFromGlobal(QCursor::pos());
    if (selectedView_->rect().contains(mouse) && !selectedBitmap_.Empty()) {
        CopySelected();
    } else if (!unselectedBitmap_.Empty()) {
        CopyUnselected();
    } else {
        CopySelected();
    }
}

// The whole factor one step from the fitted scale of the unselected picture (or of the
// selected one when there is no unselected picture).
int ViewerWindow::CurrentFitStep(int step) const {
    const PictureView* view = unselectedBitmap_.Empty() ? selectedView_ : unselectedView_;
    const double scale = view->Scale();
    return step > 0 ? int(std::floor(scale)) + 1 : int(std::ceil(scale)) - 1;
}

void ViewerWindow::ZoomIn() {
    SetZoom(std::clamp(zoom_ == kFitZoom ? CurrentFitStep(1) : zoom_ + 1, kMinZoom, kMaxZoom));
}

void ViewerWindow::ZoomOut() {
    SetZoom(std::clamp(zoom_ == kFitZoom ? CurrentFitStep(-1) : zoom_ - 1, kMinZoom, kMaxZoom));
}

void ViewerWindow::ShowActualSize() {
    SetZoom(kMinZoom);
}

void ViewerWindow::FitPictures() {
    SetZoom(kFitZoom);
}

void ViewerWindow::SetZoom(int zoom) {
    zoom_ = zoom == kFitZoom ? kFitZoom : std::clamp(zoom, kMinZoom, kMaxZoom);
    unselectedView_->SetZoom(zoom_);
    selectedView_->SetZoom(zoom_);
    SaveSettings();
}

void ViewerWindow::SetBackground(Background background) {
    background_ = background;
    unselectedView_->SetBackground(background);
    selectedView_->SetBackground(background);
    for (QAction* action : backgroundGroup_->actions()) {
        action->setChecked(action->data().toInt() == int(background));
    }
    SaveSettings();
}

void ViewerWindow::ShowAboutBox() {
    AboutBox about(this);
    about.exec();
}

void ViewerWindow::ShowHelp() {
    const QFileInfo helpFile(QDir::current(), QString::fromUtf8(kHelpFileName));
    if (helpFile.isFile() && helpDesk_->OpenDocument(helpFile.absoluteFilePath())) return;
    helpDesk_->ShowHelpPage();
}

int ViewerWindow::RegisterFileType() {
    return registerFileType_(*this);
}

void ViewerWindow::contextMenuEvent(QContextMenuEvent* event) {
    ShowWindowMenu(event->globalPos());
    event->accept();
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu && qobject_cast<QPushButton*>(watched) != nullptr) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        if (menuEvent->reason() != QContextMenuEvent::Mouse) {
            auto* button = static_cast<QWidget*>(watched);
            ShowWindowMenu(button->mapToGlobal(button->rect().center()));
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void ViewerWindow::ShowWindowMenu(const QPoint& globalPosition) {
    windowMenu_->popup(globalPosition);
}

}  // namespace bitloom
