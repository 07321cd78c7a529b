#include "viewer_window.h"

#include "about_box.h"
#include "artwork.h"
#include "clickable_icon.h"
#include "icon_open_dialog.h"
#include "information_dialog.h"
#include "system_menu.h"

#include <bitloom/viewer_files.h>
#include <bitloom/viewer_texts.h>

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>
#include <exception>

namespace bitloom {

namespace {

inline constexpr int kIconSize = 32;

// A top-level window with a title, a window menu, minimise, maximise and close boxes; a
// window of its own, so it has a task bar entry. It opens at the size of its contents and
// can grow from there.
constexpr Qt::WindowFlags kViewerWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;

// The details panel's width in average characters: room for most tooltypes.
constexpr int kDetailsColumns = 52;

// A name from Qt in the file system's encoding, the bytes a file of that name has.
std::filesystem::path LocalPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// The icons' own open dialog, listing palette files: their names need not be UTF-8 either.
std::optional<std::filesystem::path> AskForGimpPalette(QWidget* owner,
                                                       const std::filesystem::path& startFolder) {
    IconOpenDialog dialog(owner, QString::fromUtf8(Text(ViewerText::PaletteOpenTitle)),
                          QString::fromUtf8(Text(ViewerText::PaletteFilter)), startFolder,
                          ListedFiles::Palettes);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}

QString Shown(ViewerText text) {
    return QString::fromUtf8(Text(text));
}

std::optional<std::filesystem::path> AskForPicture(QWidget* owner,
                                                   const std::filesystem::path& startFolder) {
    const QString chosen = QFileDialog::getOpenFileName(
        owner, Shown(ViewerText::PictureOpenTitle), QFile::decodeName(startFolder.string().c_str()),
        Shown(ViewerText::PictureFilter), nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) return std::nullopt;
    return LocalPath(chosen);
}

std::optional<std::filesystem::path> AskForIconSaveName(QWidget* owner,
                                                        const std::filesystem::path& icon) {
    QFileDialog dialog(owner, Shown(ViewerText::SaveIconTitle),
                       QFile::decodeName(icon.parent_path().string().c_str()),
                       Shown(ViewerText::OpenFilter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("info"));
    dialog.selectFile(QFile::decodeName(icon.filename().string().c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return LocalPath(dialog.selectedFiles().front());
}

// The window's font: the desktop's user-interface family at 8 points.
QFont WindowFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

// The keys of a command's key on this desktop's keyboards: Ctrl+= is where Ctrl++ lies on
// most keyboards without Shift.
QList<QKeySequence> QtKeys(Shortcut shortcut) {
    Qt::Key key = Qt::Key_unknown;
    switch (shortcut.key) {
        case Key::None:
            return {};
        case Key::C:
            key = Qt::Key_C;
            break;
        case Key::F:
            key = Qt::Key_F;
            break;
        case Key::I:
            key = Qt::Key_I;
            break;
        case Key::O:
            key = Qt::Key_O;
            break;
        case Key::Q:
            key = Qt::Key_Q;
            break;
        case Key::S:
            key = Qt::Key_S;
            break;
        case Key::Y:
            key = Qt::Key_Y;
            break;
        case Key::Z:
            key = Qt::Key_Z;
            break;
        case Key::Zero:
            key = Qt::Key_0;
            break;
        case Key::Plus:
            key = Qt::Key_Plus;
            break;
        case Key::Minus:
            key = Qt::Key_Minus;
            break;
        case Key::F1:
            key = Qt::Key_F1;
            break;
        case Key::PageDown:
            key = Qt::Key_PageDown;
            break;
        case Key::PageUp:
            key = Qt::Key_PageUp;
            break;
        case Key::Home:
            key = Qt::Key_Home;
            break;
        case Key::End:
            key = Qt::Key_End;
            break;
        case Key::Left:
            key = Qt::Key_Left;
            break;
        case Key::Right:
            key = Qt::Key_Right;
            break;
        case Key::Up:
            key = Qt::Key_Up;
            break;
        case Key::Down:
            key = Qt::Key_Down;
            break;
    }
    Qt::KeyboardModifiers modifiers;
    if (shortcut.control) modifiers |= Qt::ControlModifier;
    if (shortcut.shift) modifiers |= Qt::ShiftModifier;
    QList<QKeySequence> keys{QKeySequence(QKeyCombination(modifiers, key))};
    if (shortcut.key == Key::Plus)
        keys.append(QKeySequence(QKeyCombination(modifiers, Qt::Key_Equal)));
    return keys;
}

}  // namespace

ViewerWindow::ViewerWindow(const std::string& startPath, ViewerServices services, QWidget* parent)
    : QDialog(parent, kViewerWindowFlags), controller_(*this, settings_), startPath_(startPath) {
    AdoptServices(std::move(services));
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(QString::fromStdString(controller_.Session().Title()));
    setWindowIcon(ApplicationIcon());
    setFont(WindowFont());
    CreateActions();
    CreateControls();
    CreateWindowMenu();
    controller_.LoadSettings();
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
    controller_.SetHelpFolders(
        {services.programFolder.empty() ? LocalPath(QCoreApplication::applicationDirPath())
                                        : services.programFolder,
         services.installedHelpFolder.empty() ? std::filesystem::path(BITLOOM_INSTALLED_HELP_DIR)
                                              : services.installedHelpFolder});
    registerFileType_ = services.registerFileType
                            ? std::move(services.registerFileType)
                            : FileTypeRegistration(RegisterInfoFileTypeWithBoxes);
    choosePaletteFile_ = services.choosePaletteFile ? std::move(services.choosePaletteFile)
                                                    : PaletteFileChooser(AskForGimpPalette);
    choosePictureFile_ = services.choosePictureFile ? std::move(services.choosePictureFile)
                                                    : PictureFileChooser(AskForPicture);
    chooseIconName_ = services.chooseIconName ? std::move(services.chooseIconName)
                                              : IconSaveChooser(AskForIconSaveName);
}

// One action for each command of the table; the commands with keys are the window's own, so
// their keys work wherever the focus is in the window. The entries of a choice are radio
// items of a group.
void ViewerWindow::CreateActions() {
    std::array<QActionGroup*, std::size_t(Menu::Kinds) + 1> groups{};
    for (const CommandInfo& info : Commands()) {
        auto* action = new QAction(info.text ? Shown(*info.text) : QString(), this);
        QList<QKeySequence> keys = QtKeys(info.shortcut);
        // Redo's key on this desktop beside Ctrl+Y.
        if (info.command == Command::Redo)
            keys.append(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
        if (!keys.isEmpty()) {
            action->setShortcuts(keys);
            addAction(action);
        }
        if (info.mark != Mark::None) action->setCheckable(true);
        if (info.mark == Mark::Radio) {
            QActionGroup*& group = groups[std::size_t(info.menu)];
            if (group == nullptr) group = new QActionGroup(this);
            group->addAction(action);
        }
        const Command command = info.command;
        connect(action, &QAction::triggered, this, [this, command] {
            // In the details panel, Ctrl+C copies the text selected there.
            if (command == Command::Copy) {
                CopyPictureUnderMouse();
            } else {
                controller_.Execute(command);
            }
            // A cancelled or refused choice leaves the checks on what is in force.
            ShowCommandStates();
        });
        actions_[std::size_t(command)] = action;
    }

    minimizeAction_ = new QAction(Shown(ViewerText::MinimizeCommand), this);
    closeAction_ = new QAction(Shown(ViewerText::CloseCommand), this);
    connect(minimizeAction_, &QAction::triggered, this, &QWidget::showMinimized);
    connect(closeAction_, &QAction::triggered, this, &QWidget::close);

    // The keys that open a window's context menu on every desktop.
    windowMenuAction_ = new QAction(this);
    windowMenuAction_->setShortcuts(
        {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    addAction(windowMenuAction_);
    connect(windowMenuAction_, &QAction::triggered, this, &ViewerWindow::ShowWindowMenuAtFocus);
}

void ViewerWindow::ConnectButton(QPushButton* button, Command command, const char* name) {
    QAction* action = Action(command);
    action->setObjectName(QString::fromLatin1(name));
    button->setObjectName(action->objectName());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(action->isEnabled());
    button->setFocusPolicy(Qt::StrongFocus);
    // The tooltip names the command's key, as a menu entry would show it.
    if (const std::string tip = CommandTip(command); !tip.empty())
        button->setToolTip(QString::fromStdString(tip));
    // A right click on a button offers no menu; the menu key still does.
    button->installEventFilter(this);
}

// Two columns of equal width: the pictures over their save buttons, and below them the
// application icon with the decorations on the left, "Open Amiga Icon" over "Help" and
// "Exit" on the right.
void ViewerWindow::CreatePictureViews() {
    unselectedView_ = new PictureView(this);
    unselectedView_->setObjectName(QStringLiteral("unselectedPicture"));
    selectedView_ = new PictureView(this);
    selectedView_->setObjectName(QStringLiteral("selectedPicture"));
    unselectedView_->SetBitmap(&controller_.Session().PictureBitmap(Picture::Unselected));
    selectedView_->SetBitmap(&controller_.Session().PictureBitmap(Picture::Selected));
    // Direct connections: the whole search and load end before the drop does.
    for (PictureView* view : {unselectedView_, selectedView_}) {
        const Picture picture = view == selectedView_ ? Picture::Selected : Picture::Unselected;
        connect(
            view, &PictureView::filesDropped, this,
            [this, picture](const QStringList& names) { DropFilesOnPicture(picture, names); },
            Qt::DirectConnection);
        connect(view, &PictureView::zoomWheelTurned, this,
                [this](int delta) { controller_.WheelTurned(delta); });
        // Both pictures pan together, by the controller's one offset.
        connect(view, &PictureView::panned, this, [this](const QPoint& offset) {
            controller_.PanTo({offset.x(), offset.y()});
        });
        // A fitted picture's scale follows the area's size.
        view->installEventFilter(this);
    }
}

// The application icon (which opens the About box) with the drive and the computer.
QHBoxLayout* ViewerWindow::CreateDecorations() {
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
    return decorations;
}

QHBoxLayout* ViewerWindow::CreateStatusRow() {
    // What happened to the last open, under everything else, with the zoom at its right
    // end.
    statusLine_ = new StatusLine(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
    zoomLabel_->setTextFormat(Qt::PlainText);
    zoomLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(statusLine_, 1);
    statusRow->addWidget(zoomLabel_);
    return statusRow;
}

void ViewerWindow::CreateDetailsPanel() {
    // The icon's details to the right of everything, shown on request.
    details_ = new QPlainTextEdit(this);
    details_->setObjectName(QStringLiteral("detailsPanel"));
    details_->setReadOnly(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    details_->setFixedWidth(details_->fontMetrics().averageCharWidth() * kDetailsColumns);
    // One value to a line; a longer one scrolls rather than breaking.
    details_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Icons are dropped on the pictures; the panel only shows text.
    details_->setAcceptDrops(false);
    details_->hide();
}

void ViewerWindow::CreateControls() {
    CreatePictureViews();

    auto* saveUnselected = new QPushButton(Action(Command::SaveUnselected)->text(), this);
    auto* saveSelected = new QPushButton(Action(Command::SaveSelected)->text(), this);
    openButton_ = new QPushButton(Action(Command::Open)->text(), this);
    auto* help = new QPushButton(Action(Command::Help)->text(), this);
    auto* exit = new QPushButton(Action(Command::Exit)->text(), this);
    exit->setDefault(true);
    ConnectButton(openButton_, Command::Open, "openButton");
    ConnectButton(saveUnselected, Command::SaveUnselected, "saveUnselectedButton");
    ConnectButton(saveSelected, Command::SaveSelected, "saveSelectedButton");
    ConnectButton(help, Command::Help, "helpButton");
    ConnectButton(exit, Command::Exit, "exitButton");

    QHBoxLayout* decorations = CreateDecorations();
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
    QHBoxLayout* statusRow = CreateStatusRow();
    grid->addLayout(statusRow, 4, 0, 1, 2);

    CreateDetailsPanel();
    grid->addWidget(details_, 0, 2, 5, 1);
    // Both columns as wide as the widest thing in either, so the pictures match.
    int column = 0;
    for (const QLayoutItem* item :
         {static_cast<QLayoutItem*>(decorations), static_cast<QLayoutItem*>(helpAndExit)}) {
        column = std::max(column, item->sizeHint().width());
    }
    for (const QWidget* widget :
         {static_cast<QWidget*>(unselectedView_), static_cast<QWidget*>(saveUnselected),
          static_cast<QWidget*>(saveSelected), static_cast<QWidget*>(openButton_)}) {
        column = std::max(column, widget->sizeHint().width());
    }
    grid->setColumnMinimumWidth(0, column);
    grid->setColumnMinimumWidth(1, column);
    grid->setRowMinimumHeight(2, openButton_->sizeHint().height());
    // A larger window goes to the pictures, shared equally.
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // The window opens at the size its contents ask for and never gets smaller; the
    // controls take their places now, before it first shows.
    grid->setSizeConstraint(QLayout::SetMinimumSize);
    resize(grid->sizeHint());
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
    for (const MenuEntry& entry : WindowMenuEntries()) {
        switch (entry.kind) {
            case MenuEntry::Kind::Separator:
                windowMenu_->addSeparator();
                break;
            case MenuEntry::Kind::Command:
                windowMenu_->addAction(Action(entry.command));
                break;
            case MenuEntry::Kind::Submenu: {
                QMenu* submenu = windowMenu_->addMenu(Shown(entry.title));
                if (entry.submenu == Menu::Edit)
                    submenu->setObjectName(QStringLiteral("editIconMenu"));
                for (const Command command : CommandsOf(entry.submenu))
                    submenu->addAction(Action(command));
                break;
            }
        }
    }
}

int ViewerWindow::Run() {
    AddToSystemMenu(*this, *Action(Command::Register), *Action(Command::About));
    // The start path loads while the window is still hidden; an error box comes first.
    if (!startPath_.empty()) OpenIconFile(std::filesystem::path(startPath_));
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

void ViewerWindow::OpenIconFile(const std::filesystem::path& path) {
    controller_.Session().Open(path);
}

void ViewerWindow::OpenIconFile(const QString& path) {
    OpenIconFile(LocalPath(path));
}

QString ViewerWindow::CurrentFile() const {
    const auto& current = controller_.Session().CurrentFile();
    return current ? QFile::decodeName(current->string().c_str()) : QString();
}

void ViewerWindow::ResetBitmaps() {
    controller_.Session().Clear();
}

void ViewerWindow::RedrawPictures() {
    controller_.Session().PicturesChanged();
}

void ViewerWindow::SessionChanged() {
    unselectedView_->PictureChanged();
    selectedView_->PictureChanged();
    const ViewerSession& session = controller_.Session();
    ShowCommandStates();
    setWindowTitle(QString::fromStdString(session.Title()));
    statusLine_->SetStatus(QString::fromStdString(session.Status()));
    details_->setPlainText(QString::fromStdString(session.DetailsText()));
    ViewChanged();
}

void ViewerWindow::ViewChanged() {
    const PanOffset pan = controller_.Pan();
    for (PictureView* view : {unselectedView_, selectedView_}) {
        if (view->Zoom() != controller_.Zoom()) view->SetZoom(controller_.Zoom());
        view->SetBackground(controller_.CurrentBackground());
        view->SetPanOffset(QPoint(pan.x, pan.y));
    }
    ShowCommandStates();
    ShowZoom();
}

void ViewerWindow::ShowCommandStates() {
    for (const CommandInfo& info : Commands()) {
        QAction* action = Action(info.command);
        action->setEnabled(controller_.Enabled(info.command));
        if (action->isCheckable()) action->setChecked(controller_.Checked(info.command));
    }
}

void ViewerWindow::ShowBox(const std::string& text, const std::string& caption, MessageKind kind) {
    messageBoxes_->Show(this, QString::fromStdString(text), QString::fromStdString(caption), kind);
}

void ViewerWindow::ShowMessage(const std::string& text, const std::string& caption,
                               MessageKind kind) {
    // The box runs a loop of its own in which the areas repaint: show the bitmaps as they
    // are now.
    SessionChanged();
    ShowBox(text, caption, kind);
}

std::optional<std::filesystem::path> ViewerWindow::AskForIconFile(
    const std::filesystem::path& startFolder) {
    return openFileDialog_->Run(this, Shown(ViewerText::OpenTitle), Shown(ViewerText::OpenFilter),
                                startFolder);
}

std::optional<std::filesystem::path> ViewerWindow::AskForPaletteFile(
    const std::filesystem::path& startFolder) {
    return choosePaletteFile_(this, startFolder);
}

SaveDialog& ViewerWindow::SaveDialogs() {
    return *saveDialog_;
}

void ViewerWindow::CopyToClipboard(const Bitmap& bitmap) {
    QGuiApplication::clipboard()->setImage(PictureImage(bitmap));
}

PictureArea ViewerWindow::AreaOf(Picture picture) const {
    const PictureView* view = picture == Picture::Selected ? selectedView_ : unselectedView_;
    if (view == nullptr) return {};
    // Fitting never needs scroll bars, so the whole inside of the frame counts; a panned
    // picture shows in what the scroll bars leave.
    const QSize inside = view->contentsRect().size();
    const QSize shown = view->viewport()->size();
    return {inside.width(), inside.height(), shown.width(), shown.height()};
}

bool ViewerWindow::MouseOverSelected() const {
    const QPoint mouse = selectedView_->mapFromGlobal(QCursor::pos());
    return selectedView_->rect().contains(mouse);
}

void ViewerWindow::ShowDetails(bool shown) {
    const bool changes = details_->isHidden() == shown;
    const int before = width();
    details_->setVisible(shown);
    // The window's smallest size follows at once, so the resize below is not held to the
    // old one.
    layout()->activate();
    if (changes && isVisible() && !isMaximized() && !isFullScreen()) {
        const int room = details_->width() + layout()->spacing();
        resize(WidthWithDetails(before, room, shown, minimumWidth()), height());
    }
}

std::optional<std::string> ViewerWindow::OpenHelp(
    const std::optional<std::filesystem::path>& document) {
    if (document && helpDesk_->OpenDocument(QFile::decodeName(document->string().c_str()))) {
        return std::nullopt;
    }
    helpDesk_->ShowHelpPage();
    return std::nullopt;
}

bool ViewerWindow::RegisterInfoFiles() {
    return registerFileType_(*this).ok();
}

void ViewerWindow::Exit() {
    accept();
}

void ViewerWindow::OpenIcon() {
    controller_.OpenIcon();
}

void ViewerWindow::SaveUnselected() {
    SaveImage(Picture::Unselected);
}

void ViewerWindow::SaveSelected() {
    SaveImage(Picture::Selected);
}

void ViewerWindow::SaveImage(Picture picture) {
    controller_.Save(picture);
}

namespace {

std::vector<std::filesystem::path> LocalPaths(const QStringList& names) {
    std::vector<std::filesystem::path> paths;
    for (const QString& name : names) paths.push_back(LocalPath(name));
    return paths;
}

}  // namespace

void ViewerWindow::DropFiles(const QStringList& names) {
    controller_.Session().Drop(LocalPaths(names));
}

void ViewerWindow::DropFilesOnPicture(Picture picture, const QStringList& names) {
    controller_.Session().DropOnPicture(picture, LocalPaths(names));
}

void ViewerWindow::done(int result) {
    if (!controller_.Session().MayDiscardChanges()) return;
    QDialog::done(result);
}

SaveAnswer ViewerWindow::AskToSave(const std::string& question) {
    return messageBoxes_->AskToSave(this, QString::fromStdString(question),
                                    Shown(ViewerText::Caption));
}

std::optional<IconInformation> ViewerWindow::AskForInformation(const IconInformation& shown) {
    InformationDialog dialog(shown, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Wanted();
}

std::optional<std::filesystem::path> ViewerWindow::AskForPictureFile(
    const std::filesystem::path& startFolder) {
    return choosePictureFile_(this, startFolder);
}

std::optional<std::filesystem::path> ViewerWindow::AskForIconName(
    const std::filesystem::path& icon) {
    return chooseIconName_(this, icon);
}

void ViewerWindow::ShowNextIcon() {
    controller_.Execute(Command::NextIcon);
}

void ViewerWindow::ShowPreviousIcon() {
    controller_.Execute(Command::PreviousIcon);
}

void ViewerWindow::ShowFirstIcon() {
    controller_.Execute(Command::FirstIcon);
}

void ViewerWindow::ShowLastIcon() {
    controller_.Execute(Command::LastIcon);
}

bool ViewerWindow::SetRendering(const Rendering& rendering) {
    return controller_.SetRendering(rendering);
}

void ViewerWindow::ChoosePaletteFile() {
    controller_.ChoosePaletteFile();
}

void ViewerWindow::SetDetailsShown(bool shown) {
    controller_.SetDetailsShown(shown);
}

bool ViewerWindow::DetailsShown() const {
    return controller_.DetailsShown();
}

void ViewerWindow::Pan(int stepsRight, int stepsDown) {
    controller_.PanBy(stepsRight, stepsDown);
}

void ViewerWindow::CopyUnselected() {
    controller_.Copy(Picture::Unselected);
}

void ViewerWindow::CopySelected() {
    controller_.Copy(Picture::Selected);
}

void ViewerWindow::CopyPictureUnderMouse() {
    // In the details panel, Ctrl+C copies the text selected there.
    if (details_->hasFocus() && details_->textCursor().hasSelection()) {
        details_->copy();
        return;
    }
    controller_.Execute(Command::Copy);
}

void ViewerWindow::ShowZoom() {
    zoomLabel_->setText(QString::fromStdString(controller_.ZoomText()));
}

void ViewerWindow::ZoomIn() {
    controller_.ZoomIn();
}

void ViewerWindow::ZoomOut() {
    controller_.ZoomOut();
}

void ViewerWindow::ShowActualSize() {
    controller_.SetZoom(kMinZoom);
}

void ViewerWindow::FitPictures() {
    controller_.SetZoom(kFitZoom);
}

void ViewerWindow::SetZoom(int zoom) {
    controller_.SetZoom(zoom);
}

void ViewerWindow::SetBackground(Background background) {
    controller_.SetBackground(background);
}

void ViewerWindow::ShowAboutBox() {
    AboutBox about(this);
    about.exec();
}

void ViewerWindow::ShowHelp() {
    controller_.ShowHelp();
}

void ViewerWindow::contextMenuEvent(QContextMenuEvent* event) {
    ShowWindowMenu(event->globalPos());
    event->accept();
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && qobject_cast<PictureView*>(watched) != nullptr) {
        controller_.AreasChanged();
        return false;
    }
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

void ViewerWindow::ShowWindowMenuAtFocus() {
    const QWidget* at = focusWidget() != nullptr ? focusWidget() : this;
    ShowWindowMenu(at->mapToGlobal(at->rect().center()));
}

void ViewerWindow::ShowWindowMenu(const QPoint& globalPosition) {
    windowMenu_->popup(globalPosition);
}

}  // namespace bitloom
