// The program's two commands in the Windows system menu of the viewer window.
#include "system_menu.h"

#include <QAbstractNativeEventFilter>
#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <windows.h>

namespace bitloom {

namespace {

// Menu command ids of our own, below the system's (which start at 0xF000). The system uses
// the low four bits of its own ids, so ours differ above them.
constexpr UINT kRegisterCommand = 0x0110;
constexpr UINT kAboutCommand = 0x0120;

// Turns the system-menu commands of one window into triggers of its actions.
class SystemMenuCommands : public QAbstractNativeEventFilter {
public:
    SystemMenuCommands(HWND window, QAction& registerAction, QAction& aboutAction)
        : window_(window), register_(&registerAction), about_(&aboutAction) {}

    bool nativeEventFilter(const QByteArray&, void* message, qintptr* result) override {
        const MSG* msg = static_cast<const MSG*>(message);
        if (msg->hwnd != window_ || msg->message != WM_SYSCOMMAND) return false;
        const UINT command = UINT(msg->wParam) & 0xFFF0;
        QAction* action = command == kRegisterCommand ? register_.data()
                          : command == kAboutCommand  ? about_.data()
                                                      : nullptr;
        if (action == nullptr) return false;
        action->trigger();
        *result = 0;
        return true;
    }

private:
    HWND window_;
    QPointer<QAction> register_;
    QPointer<QAction> about_;
};

std::wstring MenuText(const QAction& action) {
    return action.text().toStdWString();
}

}  // namespace

void AddToSystemMenu(QWidget& window, QAction& registerAction, QAction& aboutAction) {
    const HWND handle = reinterpret_cast<HWND>(window.winId());
    HMENU menu = GetSystemMenu(handle, FALSE);
    if (menu == nullptr) return;
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kRegisterCommand, MenuText(registerAction).c_str());
    AppendMenuW(menu, MF_STRING, kAboutCommand, MenuText(aboutAction).c_str());
    auto* filter = new SystemMenuCommands(handle, registerAction, aboutAction);
    QCoreApplication::instance()->installNativeEventFilter(filter);
    QObject::connect(&window, &QObject::destroyed, [filter] {
        QCoreApplication::instance()->removeNativeEventFilter(filter);
        delete filter;
    });
}

}  // namespace bitloom
