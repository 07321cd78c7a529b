#include "viewer_window.h"

#include "about_box.h"
#include "artwork.h"
#include "clickable_icon.h"
#include "icon_open_dialog.h"
#include "information_dialog.h"
#include "system_menu.h"

#include <bitloom/registration.h>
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

// A name from Qt in the file system's encoding, the bytes a file of that name has.
std::filesystem::path LocalPath(const QString& name) {
    return std::filesystem::path(QFile::encodeName(name).toStdString());
}

// The icons' own open dialog, listing palette files: their names need not be UTF-8 either.
std::optional<std::filesystem::path> AskForPaletteFile(QWidget* owner,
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

std::optional<std::filesystem::path> AskForPictureFile(QWidget* owner,
                                                       const std::filesystem::path& startFolder) {
    const QString chosen = QFileDialog::getOpenFileName(
        owner, Shown(ViewerText::PictureOpenTitle), QFile::decodeName(startFolder.string().c_str()),
        Shown(ViewerText::PictureFilter), nullptr, QFileDialog::DontUseNativeDialog);
    if (chosen.isEmpty()) return std::nullopt;
    return LocalPath(chosen);
}

std::optional<std::filesystem::path> AskForIconName(QWidget* owner,
                                                    const std::filesystem::path& startFolder,
                                                    const std::filesystem::path& name) {
    QFileDialog dialog(owner, Shown(ViewerText::SaveIconTitle),
                       QFile::decodeName(startFolder.string().c_str()),
                       Shown(ViewerText::OpenFilter));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("info"));
    dialog.selectFile(QFile::decodeName(name.string().c_str()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return LocalPath(dialog.selectedFiles().front());
}

// The window's font: the desktop's user-interface family at 8 points.
QFont WindowFont() {
    QFont font = QApplication::font();
    font.setPointSize(8);
    return font;
}

QAction* MakeAction(QWidget* owner, ViewerText text, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(Shown(text), owner);
    if (!shortcut.isEmpty()) action->setShortcut(shortcut);
    // Shortcuts work wherever the focus is in the window.
    owner->addAction(action);
    return action;
}

}  // namespace

ViewerWindow::ViewerWindow(const std::string& startPath, ViewerServices services,
                           QWidget* parent)
    : QDialog(parent, kViewerWindowFlags),
      session_(*this),
      startPath_(startPath) {
    AdoptServices(std::move(services));
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(QString::fromStdString(session_.Title()));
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
    programFolder_ = services.programFolder.empty()
                         ? LocalPath(QCoreApplication::applicationDirPath())
                         : services.programFolder;
    installedHelpFolder_ = services.installedHelpFolder.empty()
                               ? std::filesystem::path(BITLOOM_INSTALLED_HELP_DIR)
                               : services.installedHelpFolder;
    registerFileType_ = services.registerFileType ? std::move(services.registerFileType)
                                                  : FileTypeRegistration(RegisterWithDesktop);
    choosePaletteFile_ = services.choosePaletteFile ? std::move(services.choosePaletteFile)
                                                    : PaletteFileChooser(AskForPaletteFile);
    choosePictureFile_ = services.choosePictureFile ? std::move(services.choosePictureFile)
                                                    : PictureFileChooser(AskForPictureFile);
    chooseIconName_ = services.chooseIconName ? std::move(services.chooseIconName)
                                              : IconSaveChooser(AskForIconName);
}

void ViewerWindow::CreateActions() {
    openAction_ = MakeAction(this, ViewerText::OpenCommand, QKeySequence(Qt::CTRL | Qt::Key_O));
    saveUnselectedAction_ =
        MakeAction(this, ViewerText::SaveUnselectedCommand, QKeySequence(Qt::CTRL | Qt::Key_S));
    saveSelectedAction_ = MakeAction(this, ViewerText::SaveSelectedCommand,
                                     QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    exitAction_ = MakeAction(this, ViewerText::ExitCommand, QKeySequence(Qt::CTRL | Qt::Key_Q));
    helpAction_ = MakeAction(this, ViewerText::HelpCommand, QKeySequence(Qt::Key_F1));
    connect(openAction_, &QAction::triggered, this, &ViewerWindow::OpenIcon);
    connect(saveUnselectedAction_, &QAction::triggered, this, &ViewerWindow::SaveUnselected);
    connect(saveSelectedAction_, &QAction::triggered, this, &ViewerWindow::SaveSelected);
    connect(exitAction_, &QAction::triggered, this, &QDialog::accept);
    connect(helpAction_, &QAction::triggered, this, &ViewerWindow::ShowHelp);

    zoomInAction_ = MakeAction(this, ViewerText::ZoomInCommand, QKeySequence(Qt::CTRL | Qt::Key_Plus));
    // Ctrl+= is where Ctrl++ lies on most keyboards without Shift.
    zoomInAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOutAction_ = MakeAction(this, ViewerText::ZoomOutCommand, QKeySequence(Qt::CTRL | Qt::Key_Minus));
    actualSizeAction_ = MakeAction(this, ViewerText::ActualSizeCommand, QKeySequence(Qt::CTRL | Qt::Key_0));
    fitAction_ = MakeAction(this, ViewerText::FitCommand, QKeySequence(Qt::Key_F));
    connect(zoomInAction_, &QAction::triggered, this, &ViewerWindow::ZoomIn);
    connect(zoomOutAction_, &QAction::triggered, this, &ViewerWindow::ZoomOut);
    connect(actualSizeAction_, &QAction::triggered, this, &ViewerWindow::ShowActualSize);
    connect(fitAction_, &QAction::triggered, this, &ViewerWindow::FitPictures);

    backgroundGroup_ = new QActionGroup(this);
    for (const BackgroundChoice& choice : kBackgroundChoices) {
        QAction* action = backgroundGroup_->addAction(Shown(choice.text));
        action->setCheckable(true);
        action->setData(int(choice.background));
        connect(action, &QAction::triggered, this,
                [this, background = choice.background] { SetBackground(background); });
    }

    nextAction_ = MakeAction(this, ViewerText::NextIconCommand, QKeySequence(Qt::Key_PageDown));
    previousAction_ = MakeAction(this, ViewerText::PreviousIconCommand, QKeySequence(Qt::Key_PageUp));
    firstAction_ = MakeAction(this, ViewerText::FirstIconCommand, QKeySequence(Qt::Key_Home));
    lastAction_ = MakeAction(this, ViewerText::LastIconCommand, QKeySequence(Qt::Key_End));
    connect(nextAction_, &QAction::triggered, this, &ViewerWindow::ShowNextIcon);
    connect(previousAction_, &QAction::triggered, this, &ViewerWindow::ShowPreviousIcon);
    connect(firstAction_, &QAction::triggered, this, &ViewerWindow::ShowFirstIcon);
    connect(lastAction_, &QAction::triggered, this, &ViewerWindow::ShowLastIcon);

    // The arrow keys move both pictures; they are in no menu.
    const struct {
        Qt::Key key;
        int right;
        int down;
    } arrows[] = {{Qt::Key_Left, -1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    for (const auto& arrow : arrows) {
        auto* action = new QAction(this);
        action->setShortcut(QKeySequence(arrow.key));
        addAction(action);
        connect(action, &QAction::triggered, this,
                [this, right = arrow.right, down = arrow.down] { Pan(right, down); });
    }

    detailsAction_ = MakeAction(this, ViewerText::DetailsCommand, QKeySequence(Qt::Key_I));
    detailsAction_->setCheckable(true);
    connect(detailsAction_, &QAction::triggered, this, &ViewerWindow::SetDetailsShown);
    CreateRenderingActions();

    copyUnselectedAction_ = MakeAction(this, ViewerText::CopyUnselectedCommand);
    copySelectedAction_ = MakeAction(this, ViewerText::CopySelectedCommand);
    copyAction_ = MakeAction(this, ViewerText::CopyCommand, QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(copyUnselectedAction_, &QAction::triggered, this, &ViewerWindow::CopyUnselected);
    connect(copySelectedAction_, &QAction::triggered, this, &ViewerWindow::CopySelected);
    connect(copyAction_, &QAction::triggered, this, &ViewerWindow::CopyPictureUnderMouse);

    minimizeAction_ = new QAction(Shown(ViewerText::MinimizeCommand), this);
    closeAction_ = new QAction(Shown(ViewerText::CloseCommand), this);
    registerAction_ = new QAction(Shown(ViewerText::RegisterCommand), this);
    aboutAction_ = new QAction(Shown(ViewerText::AboutCommand), this);
    connect(minimizeAction_, &QAction::triggered, this, &QWidget::showMinimized);
    connect(closeAction_, &QAction::triggered, this, &QWidget::close);
    connect(registerAction_, &QAction::triggered, this, &ViewerWindow::RegisterFileType);
    connect(aboutAction_, &QAction::triggered, this, &ViewerWindow::ShowAboutBox);

    CreateEditingActions();

    // The keys that open a window's context menu on every desktop.
    windowMenuAction_ = new QAction(this);
    windowMenuAction_->setShortcuts(
        {QKeySequence(Qt::SHIFT | Qt::Key_F10), QKeySequence(Qt::Key_Menu)});
    addAction(windowMenuAction_);
    connect(windowMenuAction_, &QAction::triggered, this, &ViewerWindow::ShowWindowMenuAtFocus);
}

// The converter's rendering choices: the palette, the layer and the selected picture.
void ViewerWindow::CreateRenderingActions() {
    paletteGroup_ = new QActionGroup(this);
    for (const PaletteChoice& choice : kPaletteChoices) {
        QAction* action = paletteGroup_->addAction(Shown(choice.text));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, palette = choice.palette] {
            Rendering rendering = session_.CurrentRendering();
            rendering.palette = palette;
            rendering.paletteFile.clear();
            SetRendering(rendering);
        });
    }
    paletteFileAction_ = paletteGroup_->addAction(Shown(ViewerText::PaletteFileCommand));
    paletteFileAction_->setCheckable(true);
    connect(paletteFileAction_, &QAction::triggered, this, &ViewerWindow::ChoosePaletteFile);

    layerGroup_ = new QActionGroup(this);
    for (const LayerChoice& choice : kLayerChoices) {
        QAction* action = layerGroup_->addAction(Shown(choice.text));
        action->setCheckable(true);
        connect(action, &QAction::triggered, this, [this, layer = choice.layer] {
            Rendering rendering = session_.CurrentRendering();
            rendering.layer = layer;
            SetRendering(rendering);
        });
    }

    workbenchSelectedAction_ = new QAction(Shown(ViewerText::WorkbenchSelectedCommand), this);
    workbenchSelectedAction_->setCheckable(true);
    connect(workbenchSelectedAction_, &QAction::triggered, this, [this](bool checked) {
        Rendering rendering = session_.CurrentRendering();
        rendering.selected = checked ? SelectedMode::Workbench : SelectedMode::Stored;
        SetRendering(rendering);
    });
}

// The commands that change the icon. I shows the details; Ctrl+I the Information.
void ViewerWindow::CreateEditingActions() {
    informationAction_ =
        MakeAction(this, ViewerText::InformationCommand, QKeySequence(Qt::CTRL | Qt::Key_I));
    replaceUnselectedAction_ = MakeAction(this, ViewerText::ReplaceUnselectedCommand);
    replaceSelectedAction_ = MakeAction(this, ViewerText::ReplaceSelectedCommand);
    // Ctrl+S and Ctrl+Shift+S save the pictures.
    saveIconAction_ = MakeAction(this, ViewerText::SaveIconCommand,
                                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));
    saveIconAsAction_ = MakeAction(this, ViewerText::SaveIconAsCommand);
    undoAction_ = MakeAction(this, ViewerText::UndoCommand, QKeySequence::Undo);
    redoAction_ = MakeAction(this, ViewerText::RedoCommand);
    redoAction_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    connect(informationAction_, &QAction::triggered, this, &ViewerWindow::ShowInformation);
    connect(replaceUnselectedAction_, &QAction::triggered, this,
            [this] { ReplacePicture(Picture::Unselected); });
    connect(replaceSelectedAction_, &QAction::triggered, this,
            [this] { ReplacePicture(Picture::Selected); });
    connect(saveIconAction_, &QAction::triggered, this, &ViewerWindow::SaveIcon);
    connect(saveIconAsAction_, &QAction::triggered, this, &ViewerWindow::SaveIconAs);
    connect(undoAction_, &QAction::triggered, this, &ViewerWindow::Undo);
    connect(redoAction_, &QAction::triggered, this, &ViewerWindow::Redo);
    for (const KindChoice& choice : kKindChoices) {
        auto* action = new QAction(Shown(choice.text), this);
        action->setCheckable(true);
        connect(action, &QAction::triggered, this,
                [this, kind = choice.kind](bool on) { SetPictureKind(kind, on); });
        kindActions_.push_back(action);
    }
    ditherAction_ = new QAction(Shown(ViewerText::DitherCommand), this);
    ditherAction_->setCheckable(true);
    connect(ditherAction_, &QAction::triggered, this, &ViewerWindow::SetDither);
}

void ViewerWindow::ConnectButton(QPushButton* button, QAction* action) {
    button->setObjectName(action->objectName());
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    button->setEnabled(action->isEnabled());
    button->setFocusPolicy(Qt::StrongFocus);
    // The tooltip names the command's key, as a menu entry would show it.
    if (!action->shortcut().isEmpty()) {
        button->setToolTip(Shown(ViewerText::ButtonTip)
                               .arg(action->iconText(),
                                    action->shortcut().toString(QKeySequence::NativeText)));
    }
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
    unselectedView_->SetBitmap(&session_.PictureBitmap(Picture::Unselected));
    selectedView_->SetBitmap(&session_.PictureBitmap(Picture::Selected));
    // Direct connections: the whole search and load end before the drop does.
    for (PictureView* view : {unselectedView_, selectedView_}) {
        const Picture picture = view == selectedView_ ? Picture::Selected : Picture::Unselected;
        connect(
            view, &PictureView::filesDropped, this,
            [this, picture](const QStringList& names) { DropFilesOnPicture(picture, names); },
            Qt::DirectConnection);
        connect(view, &PictureView::zoomWheeled, this, &ViewerWindow::ZoomByWheel);
        // A fitted picture's scale follows the area's size.
        view->installEventFilter(this);
    }
    // Both pictures pan together.
    connect(unselectedView_, &PictureView::panned, selectedView_, &PictureView::SetPanOffset);
    connect(selectedView_, &PictureView::panned, unselectedView_, &PictureView::SetPanOffset);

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
    // What happened to the last open, under everything else, with the zoom at its right
    // end. It never widens the window: a long line is cut, and shows whole in its tooltip.
    statusLine_ = new QLabel(this);
    statusLine_->setObjectName(QStringLiteral("statusLine"));
    statusLine_->setTextFormat(Qt::PlainText);
    statusLine_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    statusLine_->setMinimumHeight(statusLine_->fontMetrics().height());
    zoomLabel_ = new QLabel(this);
    zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
    zoomLabel_->setTextFormat(Qt::PlainText);
    zoomLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(statusLine_, 1);
    statusRow->addWidget(zoomLabel_);
    grid->addLayout(statusRow, 4, 0, 1, 2);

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
    grid->addWidget(details_, 0, 2, 5, 1);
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
    windowMenu_->addSeparator();
    windowMenu_->addAction(zoomInAction_);
    windowMenu_->addAction(zoomOutAction_);
    windowMenu_->addAction(actualSizeAction_);
    windowMenu_->addAction(fitAction_);
    QMenu* backgrounds = windowMenu_->addMenu(Shown(ViewerText::BackgroundMenu));
    backgrounds->addActions(backgroundGroup_->actions());
    windowMenu_->addSeparator();
    QMenu* palettes = windowMenu_->addMenu(Shown(ViewerText::PaletteMenu));
    palettes->addActions(paletteGroup_->actions());
    QMenu* layers = windowMenu_->addMenu(Shown(ViewerText::LayerMenu));
    layers->addActions(layerGroup_->actions());
    windowMenu_->addAction(workbenchSelectedAction_);
    windowMenu_->addAction(detailsAction_);
    QMenu* editing = windowMenu_->addMenu(Shown(ViewerText::EditIconMenu));
    editing->setObjectName(QStringLiteral("editIconMenu"));
    editing->addAction(informationAction_);
    editing->addSeparator();
    editing->addAction(replaceUnselectedAction_);
    editing->addAction(replaceSelectedAction_);
    QMenu* kinds = editing->addMenu(Shown(ViewerText::PictureKindsMenu));
    for (QAction* action : kindActions_) kinds->addAction(action);
    editing->addAction(ditherAction_);
    editing->addSeparator();
    editing->addAction(undoAction_);
    editing->addAction(redoAction_);
    editing->addSeparator();
    editing->addAction(saveIconAction_);
    editing->addAction(saveIconAsAction_);
    windowMenu_->addSeparator();
    QMenu* go = windowMenu_->addMenu(Shown(ViewerText::GoMenu));
    go->addAction(nextAction_);
    go->addAction(previousAction_);
    go->addAction(firstAction_);
    go->addAction(lastAction_);
    windowMenu_->addSeparator();
    windowMenu_->addAction(copyUnselectedAction_);
    windowMenu_->addAction(copySelectedAction_);
    windowMenu_->addSeparator();
    windowMenu_->addAction(registerAction_);
    windowMenu_->addAction(aboutAction_);
}

void ViewerWindow::LoadSettings() {
    const ViewSettings settings = LoadViewSettings(settings_);
    zoom_ = settings.zoom;
    background_ = settings.background;
    for (PictureView* view : {unselectedView_, selectedView_}) {
        view->SetZoom(zoom_);
        view->SetBackground(background_);
    }
    for (QAction* action : backgroundGroup_->actions()) {
        action->setChecked(action->data().toInt() == int(background_));
    }
    // A palette file that has gone since is said once; the pictures are then drawn as
    // they always were.
    if (!session_.SetRendering(settings.rendering)) SaveSettings();
    ShowRenderingChecks();
    details_->setVisible(settings.detailsShown);
    detailsAction_->setChecked(settings.detailsShown);
}

void ViewerWindow::SaveSettings() {
    ViewSettings settings;
    settings.zoom = zoom_;
    settings.background = background_;
    settings.detailsShown = DetailsShown();
    settings.rendering = session_.CurrentRendering();
    SaveViewSettings(settings_, settings);
}

int ViewerWindow::Run() {
    AddToSystemMenu(*this, *registerAction_, *aboutAction_);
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
    session_.Open(path);
}

void ViewerWindow::OpenIconFile(const QString& path) {
    OpenIconFile(LocalPath(path));
}

QString ViewerWindow::CurrentFile() const {
    const auto& current = session_.CurrentFile();
    return current ? QFile::decodeName(current->string().c_str()) : QString();
}

void ViewerWindow::ResetBitmaps() {
    session_.Clear();
}

void ViewerWindow::RedrawPictures() {
    session_.PicturesChanged();
}

void ViewerWindow::SessionChanged() {
    unselectedView_->PictureChanged();
    selectedView_->PictureChanged();
    const EnabledCommands enabled = session_.Enabled();
    saveUnselectedAction_->setEnabled(enabled.saveUnselected);
    saveSelectedAction_->setEnabled(enabled.saveSelected);
    copyUnselectedAction_->setEnabled(enabled.copyUnselected);
    copySelectedAction_->setEnabled(enabled.copySelected);
    copyAction_->setEnabled(enabled.copy);
    ShowEditingState();
    setWindowTitle(QString::fromStdString(session_.Title()));
    const QString status = QString::fromStdString(session_.Status());
    statusLine_->setText(status);
    statusLine_->setToolTip(status);
    details_->setPlainText(QString::fromStdString(session_.DetailsText()));
    ShowZoom();
}

void ViewerWindow::ShowBox(const std::string& text, const std::string& caption,
                           MessageKind kind) {
    messageBoxes_->Show(this, QString::fromStdString(text), QString::fromStdString(caption), kind);
}

void ViewerWindow::ShowMessage(const std::string& text, const std::string& caption,
                               MessageKind kind) {
    // The box runs a loop of its own in which the areas repaint: show the bitmaps as they
    // are now.
    SessionChanged();
    ShowBox(text, caption, kind);
}

void ViewerWindow::OpenIcon() {
    // The dialog starts in the folder of the icon shown, else where it was last used.
    const auto& current = session_.CurrentFile();
    const std::optional<std::filesystem::path> path =
        openFileDialog_->Run(this, Shown(ViewerText::OpenTitle), Shown(ViewerText::OpenFilter),
                             current ? ListedFolder(*current) : std::filesystem::path());
    if (path) OpenIconFile(*path);
}

void ViewerWindow::SaveUnselected() {
    SaveImage(Picture::Unselected);
}

void ViewerWindow::SaveSelected() {
    SaveImage(Picture::Selected);
}

void ViewerWindow::SaveImage(Picture picture) {
    const SaveRequest request = ViewerSession::SaveRequestFor(picture);
    try {
        bitloom::SaveImage(*saveDialog_, request.title, request.defaultName,
                           session_.PictureBitmap(picture));
    } catch (const std::exception& error) {
        // ImageError from the writers; anything else unexpected is shown the same way
        // rather than leaving the event loop through an exception.
        messageBoxes_->Show(this, QString::fromUtf8(error.what()),
                            QString::fromUtf8(kErrorCaption), MessageKind::Warning);
    }
}

namespace {

std::vector<std::filesystem::path> LocalPaths(const QStringList& names) {
    std::vector<std::filesystem::path> paths;
    for (const QString& name : names) paths.push_back(LocalPath(name));
    return paths;
}

}  // namespace

void ViewerWindow::DropFiles(const QStringList& names) {
    session_.Drop(LocalPaths(names));
}

void ViewerWindow::DropFilesOnPicture(Picture picture, const QStringList& names) {
    session_.DropOnPicture(picture, LocalPaths(names));
}

void ViewerWindow::ShowEditingState() {
    const EnabledCommands enabled = session_.Enabled();
    for (QAction* action : {informationAction_, replaceUnselectedAction_, replaceSelectedAction_,
                            saveIconAction_, saveIconAsAction_}) {
        action->setEnabled(enabled.edit);
    }
    undoAction_->setEnabled(enabled.undo);
    redoAction_->setEnabled(enabled.redo);
    // The kinds the icon will carry.
    const IconKinds kinds = session_.PictureKinds();
    for (std::size_t i = 0; i < kindActions_.size(); ++i) {
        kindActions_[i]->setEnabled(enabled.edit);
        kindActions_[i]->setChecked((kinds & unsigned(kKindChoices[i].kind)) != 0);
    }
    ditherAction_->setChecked(session_.CurrentPictureChoices().dither == Dither::On);
}

SaveAnswer ViewerWindow::AskToSave(const std::string& question) {
    return messageBoxes_->AskToSave(this, QString::fromStdString(question),
                                    Shown(ViewerText::Caption));
}

void ViewerWindow::ShowInformation() {
    if (!session_.Editable()) return;
    const IconInformation shown = session_.Information();
    InformationDialog dialog(shown, this);
    if (dialog.exec() == QDialog::Accepted) session_.ApplyInformation(shown, dialog.Wanted());
}

void ViewerWindow::ReplacePicture(Picture picture) {
    if (!session_.Editable()) return;
    const auto& current = session_.CurrentFile();
    if (const auto file =
            choosePictureFile_(this, current ? current->parent_path() : std::filesystem::path())) {
        session_.ReplacePicture(picture, *file);
    }
}

void ViewerWindow::Undo() {
    session_.Undo();
}

void ViewerWindow::Redo() {
    session_.Redo();
}

bool ViewerWindow::SaveIcon() {
    return session_.SaveIcon();
}

bool ViewerWindow::SaveIconAs() {
    if (!session_.Editable()) return false;
    const auto& current = session_.CurrentFile();
    const auto name = chooseIconName_(
        this, current ? current->parent_path() : std::filesystem::path(), session_.IconFileName());
    return name && session_.SaveIconAs(*name);
}

void ViewerWindow::SetPictureKind(IconKind kind, bool on) {
    PictureChoices choices = session_.CurrentPictureChoices();
    choices.kinds = KindsSwitched(session_.PictureKinds(), kind, on);
    session_.SetPictureChoices(choices);
}

void ViewerWindow::SetDither(bool on) {
    PictureChoices choices = session_.CurrentPictureChoices();
    choices.dither = on ? Dither::On : Dither::Off;
    session_.SetPictureChoices(choices);
}

void ViewerWindow::done(int result) {
    if (!session_.MayDiscardChanges()) return;
    QDialog::done(result);
}

void ViewerWindow::ShowNextIcon() {
    session_.ShowNext();
}

void ViewerWindow::ShowPreviousIcon() {
    session_.ShowPrevious();
}

void ViewerWindow::ShowFirstIcon() {
    session_.ShowFirst();
}

void ViewerWindow::ShowLastIcon() {
    session_.ShowLast();
}

bool ViewerWindow::SetRendering(const Rendering& rendering) {
    const bool drawn = session_.SetRendering(rendering);
    ShowRenderingChecks();
    if (drawn) SaveSettings();
    return drawn;
}

void ViewerWindow::ChoosePaletteFile() {
    // The folder of the palette file in use, else the icon's.
    std::filesystem::path startFolder = session_.CurrentRendering().paletteFile.parent_path();
    if (startFolder.empty() && session_.CurrentFile()) {
        startFolder = session_.CurrentFile()->parent_path();
    }
    if (const auto file = choosePaletteFile_(this, startFolder)) {
        Rendering rendering = session_.CurrentRendering();
        rendering.paletteFile = *file;
        SetRendering(rendering);
    }
    // A cancelled or refused choice leaves the checks on what is in force.
    ShowRenderingChecks();
}

void ViewerWindow::ShowRenderingChecks() {
    const Rendering& rendering = session_.CurrentRendering();
    const QList<QAction*> palettes = paletteGroup_->actions();
    for (std::size_t i = 0; i < std::size(kPaletteChoices); ++i) {
        palettes[qsizetype(i)]->setChecked(rendering.paletteFile.empty() &&
                                           kPaletteChoices[i].palette == rendering.palette);
    }
    paletteFileAction_->setChecked(!rendering.paletteFile.empty());
    const QList<QAction*> layers = layerGroup_->actions();
    for (std::size_t i = 0; i < std::size(kLayerChoices); ++i) {
        layers[qsizetype(i)]->setChecked(kLayerChoices[i].layer == rendering.layer);
    }
    workbenchSelectedAction_->setChecked(rendering.selected == SelectedMode::Workbench);
}

void ViewerWindow::SetDetailsShown(bool shown) {
    const bool changes = details_->isHidden() == shown;
    const int before = width();
    details_->setVisible(shown);
    // The window's smallest size follows at once, so the resize below is not held to the
    // old one.
    layout()->activate();
    if (changes && isVisible() && !isMaximized() && !isFullScreen()) {
        // The panel takes room of its own rather than from the pictures, and gives it back.
        const int room = details_->width() + layout()->spacing();
        resize(std::max(minimumWidth(), before + (shown ? room : -room)), height());
    }
    detailsAction_->setChecked(shown);
    SaveSettings();
}

bool ViewerWindow::DetailsShown() const {
    return detailsAction_->isChecked();
}

void ViewerWindow::Pan(int stepsRight, int stepsDown) {
    // The pictures move together; the one that scrolls further takes the lead.
    const QPoint step(stepsRight * kPanStep, stepsDown * kPanStep);
    for (PictureView* view : {unselectedView_, selectedView_}) {
        view->SetPanOffset(view->PanOffset() + step);
    }
}

void ViewerWindow::CopyPicture(Picture picture) {
    const Bitmap& bitmap = session_.PictureBitmap(picture);
    if (bitmap.Empty()) return;
    QGuiApplication::clipboard()->setImage(PictureImage(bitmap));
}

void ViewerWindow::CopyUnselected() {
    CopyPicture(Picture::Unselected);
}

void ViewerWindow::CopySelected() {
    CopyPicture(Picture::Selected);
}

void ViewerWindow::CopyPictureUnderMouse() {
    // In the details panel, Ctrl+C copies the text selected there.
    if (details_->hasFocus() && details_->textCursor().hasSelection()) {
        details_->copy();
        return;
    }
    const QPoint mouse = selectedView_->mapFromGlobal(QCursor::pos());
    if (const auto picture = session_.PictureToCopy(selectedView_->rect().contains(mouse))) {
        CopyPicture(*picture);
    }
}

double ViewerWindow::ShownScale() const {
    const bool selected = session_.ScaledPicture() == Picture::Selected;
    return (selected ? selectedView_ : unselectedView_)->Scale();
}

void ViewerWindow::ZoomByWheel(int steps) {
    for (; steps > 0; --steps) ZoomIn();
    for (; steps < 0; ++steps) ZoomOut();
}

void ViewerWindow::ShowZoom() {
    zoomLabel_->setText(QString::fromStdString(ZoomDisplay(zoom_, ShownScale())));
}

void ViewerWindow::ZoomIn() {
    SetZoom(ZoomedIn(zoom_, ShownScale()));
}

void ViewerWindow::ZoomOut() {
    SetZoom(ZoomedOut(zoom_, ShownScale()));
}

void ViewerWindow::ShowActualSize() {
    SetZoom(kMinZoom);
}

void ViewerWindow::FitPictures() {
    SetZoom(kFitZoom);
}

void ViewerWindow::SetZoom(int zoom) {
    zoom_ = ValidZoom(zoom);
    unselectedView_->SetZoom(zoom_);
    selectedView_->SetZoom(zoom_);
    ShowZoom();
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
    const auto document = FindHelpDocument(programFolder_, installedHelpFolder_);
    if (document && helpDesk_->OpenDocument(QFile::decodeName(document->string().c_str()))) {
        return;
    }
    helpDesk_->ShowHelpPage();
}

int ViewerWindow::RegisterFileType() {
    const int result = registerFileType_(*this);
    // A failure has said so in its box; success is said in the status line.
    if (result == 0) session_.Say(Text(ViewerText::FileTypeRegistered));
    return result;
}

void ViewerWindow::contextMenuEvent(QContextMenuEvent* event) {
    ShowWindowMenu(event->globalPos());
    event->accept();
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && qobject_cast<PictureView*>(watched) != nullptr) {
        ShowZoom();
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
