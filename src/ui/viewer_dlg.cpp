#include "viewer_dlg.h"

#include "about_dlg.h"
#include "dialog_units.h"
#include "resource_ids.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPainter>
#include <QPushButton>

#include <exception>
#include <iterator>

#include <bitloom/registration.h>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace bitloom {

namespace {

inline constexpr const char* kOpenTitle = "Select Icon";
inline constexpr const char* kOpenFilter = "Amiga Icon files (*.info)";
inline constexpr const char* kInfoSuffix = ".info";
inline constexpr int kNoId = -1;
inline constexpr int kIconSize = 32;

enum class ControlKind { PushButton, DefaultPushButton, PictureArea, NotifyingIcon, Icon, Bitmap };

// One control of dialog 103, in dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int image;
    int x, y, width, height;
};

// Dialog 103 in template order, which is also the tab order of its five buttons.
constexpr ControlTemplate kViewerTemplate[] = {
    {IDC_OPEN_ICON, ControlKind::PushButton, "Open Amiga Icon", 0, 129, 133, 107, 14},
    {IDC_UNSELECTED_PICTURE, ControlKind::PictureArea, nullptr, 0, 7, 7, 107, 105},
    {IDC_SELECTED_PICTURE, ControlKind::PictureArea, nullptr, 0, 129, 7, 107, 105},
    {IDC_SAVE_UNSELECTED, ControlKind::PushButton, "Save Unselected Image", 0, 7, 115, 107, 14},
    {IDC_SAVE_SELECTED, ControlKind::PushButton, "Save Selected Image", 0, 129, 115, 107, 14},
    {IDC_EXIT, ControlKind::DefaultPushButton, "Exit", 0, 186, 152, 50, 14},
    {ID_HELP, ControlKind::PushButton, "&Help", 0, 129, 152, 50, 14},
    {IDC_APP_ICON, ControlKind::NotifyingIcon, nullptr, IDR_MAINFRAME, 7, 133, 21, 20},
    {kNoId, ControlKind::Icon, nullptr, IDI_COMPUTER, 93, 146, 21, 20},
    {kNoId, ControlKind::Bitmap, nullptr, IDB_DRIVE, 41, 144, 39, 14},
};
constexpr int kDialogWidth = 243;
constexpr int kDialogHeight = 173;

// A fixed-size top-level window with a title, a window menu, a minimise box and a close
// box, and no maximise box; a window of its own, so it has a task bar entry.
constexpr Qt::WindowFlags kViewerWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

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

QAction* AddCommand(QMenu& menu, unsigned id, const QString& text) {
    QAction* action = menu.addAction(text);
    action->setProperty(kSysCommandProperty, id);
    return action;
}

std::string LocalPath(const QString& name) {
    return QFile::encodeName(name).toStdString();
}

}  // namespace

void AppendProgramCommands(QMenu& menu, const std::function<QString(int)>& loadString) {
    const QString registerText = loadString(IDS_REGISTER_FILETYPE);
    if (!registerText.isEmpty()) {
        menu.addSeparator();
        AddCommand(menu, IDM_REGISTER_FILETYPE, registerText);
    }
    const QString aboutText = loadString(IDS_ABOUTBOX);
    if (!aboutText.isEmpty()) AddCommand(menu, IDM_ABOUTBOX, aboutText);
}

CViewerDlg::CViewerDlg(const char* path, QWidget* parent, ViewerServices services)
    : QDialog(parent, kViewerWindowFlags),
      appIcon(LoadResourceIcon(IDR_MAINFRAME)),
      unselectedBitmap(std::make_unique<Bitmap>()),
      selectedBitmap(std::make_unique<Bitmap>()),
      iconReader(*this, *unselectedBitmap, *selectedBitmap) {
    AdoptServices(std::move(services));
    if (path != nullptr) startPath = path;
    setObjectName(QStringLiteral("viewerDialog"));
    setWindowTitle(QString::fromUtf8(kViewerCaption));
    CreateControls();
    ResetBitmaps();
    CreateWindowMenu();
}

CViewerDlg::~CViewerDlg() {
    // The picture areas are deleted after the bitmaps; they must not look at them again.
    unselectedPicture->SetBitmap(nullptr);
    selectedPicture->SetBitmap(nullptr);
}

void CViewerDlg::AdoptServices(ViewerServices services) {
    messageBoxes = services.messageBoxes;
    if (messageBoxes == nullptr) {
        ownMessageBoxes = std::make_unique<QtMessageBoxes>();
        messageBoxes = ownMessageBoxes.get();
    }
    openFileDialog = services.openFileDialog;
    if (openFileDialog == nullptr) {
        ownOpenFileDialog = std::make_unique<QtOpenFileDialog>();
        openFileDialog = ownOpenFileDialog.get();
    }
    saveDialog = services.saveDialog;
    if (saveDialog == nullptr) {
        ownSaveDialog = std::make_unique<QtSaveDialog>(this);
        saveDialog = ownSaveDialog.get();
    }
    helpDesk = services.helpDesk;
    if (helpDesk == nullptr) {
        ownHelpDesk = std::make_unique<DesktopHelpDesk>();
        helpDesk = ownHelpDesk.get();
    }
    registerFileType = services.registerFileType ? std::move(services.registerFileType)
                                                 : FileTypeRegistration(RegisterWithDesktop);
}

void CViewerDlg::CreateControls() {
    setFont(DialogFont());
    const DialogUnits units = DialogUnits::FromFont(font());
    for (const ControlTemplate& item : kViewerTemplate) {
        const QRect geometry = units.Rect(item.x, item.y, item.width, item.height);
        QWidget* control = nullptr;
        switch (item.kind) {
            case ControlKind::PushButton:
            case ControlKind::DefaultPushButton: {
                auto* button = new QPushButton(QString::fromUtf8(item.text), this);
                button->setDefault(item.kind == ControlKind::DefaultPushButton);
                button->setFocusPolicy(Qt::StrongFocus);
                // A right click on a button offers no menu; the menu key still does.
                button->installEventFilter(this);
                button->setGeometry(geometry);
                control = button;
                break;
            }
            case ControlKind::PictureArea: {
                auto* area = new CDropStatic(this);
                area->setGeometry(geometry);
                control = area;
                break;
            }
            case ControlKind::NotifyingIcon:
            case ControlKind::Icon: {
                // An icon control takes the icon's own size at its position.
                auto* label = item.kind == ControlKind::NotifyingIcon ? new NotifyingIcon(this)
                                                                      : new QLabel(this);
                label->setPixmap(LoadResourceIcon(item.image)
                                     .pixmap(QSize(kIconSize, kIconSize), devicePixelRatio()));
                label->setGeometry(QRect(geometry.topLeft(), QSize(kIconSize, kIconSize)));
                control = label;
                break;
            }
            case ControlKind::Bitmap: {
                // A bitmap control takes the picture's own size plus its one-pixel border.
                auto* label = new QLabel(this);
                const QPixmap picture = LoadResourceBitmap(item.image);
                label->setFrameStyle(QFrame::Box | QFrame::Plain);
                label->setLineWidth(1);
                label->setPixmap(picture);
                label->setGeometry(QRect(geometry.topLeft(), picture.size() + QSize(2, 2)));
                control = label;
                break;
            }
        }
        if (item.id != kNoId) control->setProperty(kControlIdProperty, item.id);
    }

    openButton = static_cast<QPushButton*>(Control(IDC_OPEN_ICON));
    saveUnselectedButton = static_cast<QPushButton*>(Control(IDC_SAVE_UNSELECTED));
    saveSelectedButton = static_cast<QPushButton*>(Control(IDC_SAVE_SELECTED));
    iconControl = static_cast<NotifyingIcon*>(Control(IDC_APP_ICON));
    unselectedPicture = static_cast<CDropStatic*>(Control(IDC_UNSELECTED_PICTURE));
    selectedPicture = static_cast<CDropStatic*>(Control(IDC_SELECTED_PICTURE));
    unselectedPicture->SetBitmap(unselectedBitmap.get());
    selectedPicture->SetBitmap(selectedBitmap.get());
    PicturesChanged();

    connect(openButton, &QPushButton::clicked, this, &CViewerDlg::OnOpenIcon);
    connect(static_cast<QPushButton*>(Control(IDC_SAVE_UNSELECTED)), &QPushButton::clicked, this,
            &CViewerDlg::OnSaveUnselected);
    connect(static_cast<QPushButton*>(Control(IDC_SAVE_SELECTED)), &QPushButton::clicked, this,
            &CViewerDlg::OnSaveSelected);
    connect(static_cast<QPushButton*>(Control(IDC_EXIT)), &QPushButton::clicked, this,
            &QDialog::accept);
    connect(static_cast<QPushButton*>(Control(ID_HELP)), &QPushButton::clicked, this,
            &CViewerDlg::OnHelpButton);
    connect(iconControl, &NotifyingIcon::clicked, this, &CViewerDlg::OnIconClicked);
    // Direct connections: the whole search and load end before the drop does.
    connect(unselectedPicture, &CDropStatic::filesDropped, this, &CViewerDlg::OnDropFiles,
            Qt::DirectConnection);
    connect(selectedPicture, &CDropStatic::filesDropped, this, &CViewerDlg::OnDropFiles,
            Qt::DirectConnection);

    setFixedSize(units.X(kDialogWidth), units.Y(kDialogHeight));
}

// The window manager owns the real window menu on this desktop, so the dialog offers the
// same commands as its context menu, with the standard ones first.
void CViewerDlg::CreateWindowMenu() {
    windowMenu = new QMenu(this);
    windowMenu->setObjectName(QStringLiteral("windowMenu"));
    AddCommand(*windowMenu, kSysMinimize, QStringLiteral("Minimize"));
    AddCommand(*windowMenu, kSysClose, QStringLiteral("Close"));
    connect(windowMenu, &QMenu::triggered, this, [this](QAction* action) {
        OnSysCommand(action->property(kSysCommandProperty).toUInt());
    });
}

QWidget* CViewerDlg::Control(int id) const {
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant value = child->property(kControlIdProperty);
        if (value.isValid() && value.toInt() == id) return child;
    }
    return nullptr;
}

int CViewerDlg::DoModal() {
    if (!initialised) OnInitDialog();
    if (endRequested) {
        setResult(QDialog::Rejected);
        return result();
    }
    // A local loop rather than exec(): exec() would block the help window, which is a
    // window of its own beside the viewer.
    QEventLoop loop;
    connect(this, &QDialog::finished, &loop, &QEventLoop::quit);
    show();
    openButton->setFocus();
    if (isVisible()) loop.exec();
    return result();
}

void CViewerDlg::RequestEnd() {
    if (isVisible()) {
        reject();
    } else {
        endRequested = true;
    }
}

bool CViewerDlg::OnInitDialog() {
    initialised = true;
    AppendProgramCommands(*windowMenu, LoadResourceString);
#ifdef Q_OS_WIN
    if (HMENU systemMenu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE)) {
        const std::wstring registerText = LoadResourceString(IDS_REGISTER_FILETYPE).toStdWString();
        if (!registerText.empty()) {
            AppendMenuW(systemMenu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(systemMenu, MF_STRING, IDM_REGISTER_FILETYPE, registerText.c_str());
        }
        const std::wstring aboutText = LoadResourceString(IDS_ABOUTBOX).toStdWString();
        if (!aboutText.empty()) {
            AppendMenuW(systemMenu, MF_STRING, IDM_ABOUTBOX, aboutText.c_str());
        }
    }
#endif
    // One icon in all its sizes serves as both the big and the small window icon.
    setWindowIcon(appIcon);
    // The start path loads while the window is still hidden; an error box comes first.
    if (!startPath.empty()) iconReader.LoadIconFile(startPath);
    PicturesChanged();
    openButton->setFocus();
    return true;
}

void CViewerDlg::OnSysCommand(unsigned id, long long parameter) {
    (void)parameter;
    switch (id & kSysCommandMask) {
        case IDM_ABOUTBOX:
            ShowAboutBox();
            break;
        case IDM_REGISTER_FILETYPE:
            RegisterFileType();
            break;
        default:
            DefaultSysCommand(id);
            break;
    }
}

void CViewerDlg::DefaultSysCommand(unsigned id) {
    // The system's own commands keep their low four bits for itself.
    switch (id & 0xFFF0) {
        case kSysMinimize:
            showMinimized();
            break;
        case kSysClose:
            close();  // ends the dialog as a cancel does
            break;
        case kSysRestore:
            showNormal();
            break;
        default:
            break;
    }
}

void CViewerDlg::ShowAboutBox() {
    CAboutDlg about(this);
    about.exec();
}

void CViewerDlg::OnIconClicked() {
    ShowAboutBox();
}

void CViewerDlg::paintEvent(QPaintEvent* event) {
    OnPaint(event);
}

void CViewerDlg::OnPaint(QPaintEvent* event) {
    if (isMinimized()) {
        QPainter painter(this);
        const QPoint corner((width() - kIconSize + 1) / 2, (height() - kIconSize + 1) / 2);
        appIcon.paint(&painter, QRect(corner, QSize(kIconSize, kIconSize)));
        return;
    }
    QDialog::paintEvent(event);
    // The picture areas are painted from the bitmaps in this same pass, after the dialog.
}

void CViewerDlg::ResetBitmaps() {
    unselectedBitmap->Create(0, 0, 32, false, false, 0, 0);
    selectedBitmap->Create(0, 0, 32, false, false, 0, 0);
    PicturesChanged();
}

void CViewerDlg::ClearPictures() {
    PicturesChanged();
}

void CViewerDlg::RedrawPictures() {
    PicturesChanged();
}

// The areas show what the bitmaps hold, also while a box of the load is open; a picture
// without pixels offers nothing to save.
void CViewerDlg::PicturesChanged() {
    unselectedPicture->update();
    selectedPicture->update();
    saveUnselectedButton->setEnabled(!unselectedBitmap->Empty());
    saveSelectedButton->setEnabled(!selectedBitmap->Empty());
}

void CViewerDlg::ShowMessage(const std::string& text, const std::string& caption,
                             MessageKind kind) {
    messageBoxes->Show(this, QString::fromStdString(text), QString::fromStdString(caption), kind);
}

void CViewerDlg::OnOpenIcon() {
    const std::optional<QString> path =
        openFileDialog->Run(this, QString::fromUtf8(kOpenTitle), QString::fromUtf8(kOpenFilter));
    if (!path) return;
    ResetBitmaps();
    iconReader.LoadIconFile(LocalPath(*path));
    PicturesChanged();
}

void CViewerDlg::OnSaveUnselected() {
    SaveImage("Save Unselected Image As...", "Unselected", *unselectedBitmap);
}

void CViewerDlg::OnSaveSelected() {
    SaveImage("Save Selected Image As...", "Selected", *selectedBitmap);
}

void CViewerDlg::SaveImage(const std::string& title, const std::string& defaultName,
                           const Bitmap& bitmap) {
    try {
        bitloom::SaveImage(*saveDialog, title, defaultName, bitmap);
    } catch (const std::exception& error) {
        // ImageError from the writers; anything else unexpected is shown the same way
        // rather than leaving the event loop through an exception.
        ShowMessage(error.what(), kErrorCaption, MessageKind::Warning);
    }
}

void CViewerDlg::OnDropFiles(const QStringList& names) {
    ClearPictures();
    ResetBitmaps();
    // Names are taken whole: a cut at some length could match or open a different file.
    for (const QString& name : names) {
        if (name.endsWith(QLatin1String(kInfoSuffix), Qt::CaseSensitive)) {
            iconReader.LoadIconFile(LocalPath(name));
            PicturesChanged();
            break;
        }
    }
}

void CViewerDlg::OnHelpButton() {
    const QFileInfo helpFile(QDir::current(), QString::fromUtf8(kHelpFileName));
    if (helpFile.isFile() && helpDesk->OpenDocument(helpFile.absoluteFilePath())) return;
    helpDesk->ShowHelpPage();
}

int CViewerDlg::RegisterFileType() {
    return registerFileType(*this);
}

void CViewerDlg::contextMenuEvent(QContextMenuEvent* event) {
    ShowWindowMenu(event->globalPos());
    event->accept();
}

bool CViewerDlg::eventFilter(QObject* watched, QEvent* event) {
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

void CViewerDlg::ShowWindowMenu(const QPoint& globalPosition) {
    windowMenu->popup(globalPosition);
}

#ifdef Q_OS_WIN
bool CViewerDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND) {
        const unsigned id = static_cast<unsigned>(msg->wParam);
        const unsigned masked = id & kSysCommandMask;
        if (masked == IDM_ABOUTBOX || masked == IDM_REGISTER_FILETYPE) {
            OnSysCommand(id, static_cast<long long>(msg->lParam));
            *result = 0;
            return true;
        }
    }
    return QDialog::nativeEvent(eventType, message, result);
}
#endif

}  // namespace bitloom
