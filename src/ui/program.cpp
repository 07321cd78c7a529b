#include "program.h"

#include <bitloom/registration.h>
#include <bitloom/version.h>

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace bitloom {

std::string CommandTail(int argc, const char* const* argv) {
    std::string tail;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) tail += ' ';
        tail += argv[i];
    }
    std::size_t start = 0;
    while (start < tail.size()) {
        const auto code = static_cast<unsigned char>(tail[start]);
        if (code < 1 || code > 32) break;
        ++start;
    }
    return tail.substr(start);
}

std::string UsageForTerminal() {
    return PaddedColumns(QString::fromUtf8(kUsageText)).toStdString();
}

void ConfigureApplication() {
    QApplication::setApplicationName(QString::fromUtf8(kWindowClass));
    QApplication::setApplicationVersion(QStringLiteral(BITLOOM_VERSION_SHORT));
    // The desktop entry's name without ".desktop": Wayland shells match windows to their
    // launcher by it.
    QGuiApplication::setDesktopFileName(QString::fromUtf8(fileTypeTable[1]));
}

bool IsUsageRequest(const std::string& tail) {
    if (tail.size() < 2) return false;
    return (tail[0] == '-' && tail[1] == 'h') || (tail[0] == '/' && tail[1] == '?');
}

bool HasDisplay(const std::function<const char*(const char*)>& lookup) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = lookup(name);
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

ViewerProgram::ViewerProgram(ViewerServices services) : services_(std::move(services)) {
    if (services_.messageBoxes == nullptr) {
        ownMessageBoxes_ = std::make_unique<QtMessageBoxes>();
        services_.messageBoxes = ownMessageBoxes_.get();
    }
}

ViewerProgram::~ViewerProgram() = default;

void ViewerProgram::Run(const std::string& tail) {
    if (IsUsageRequest(tail)) {
        std::cout << UsageForTerminal() << std::endl;
        services_.messageBoxes->ShowColumns(QString::fromUtf8(kUsageText),
                                            QString::fromUtf8(kUsageCaption));
        return;
    }
    ViewerWindow window(tail, services_);
    window_ = &window;
    window.Run();
    window_ = nullptr;
}

void ViewerProgram::Quit() {
    // Boxes and dialogs opened from the window run loops of their own; end those first, so
    // control returns to the window's loop, then end the window.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != window_ && widget->isVisible()) widget->close();
    }
    if (window_ != nullptr) window_->RequestEnd();
}

namespace {

#ifdef Q_OS_UNIX
int signalPipe[2] = {-1, -1};

extern "C" void WriteSignalByte(int) {
    const char byte = 1;
    // Nothing else is safe in a signal handler; a full pipe means an end is already pending.
    [[maybe_unused]] const ssize_t written = write(signalPipe[1], &byte, 1);
}
#endif

// While Qt starts, a platform that cannot connect ends the process through a fatal message;
// say why in the program's words and end with a failure status instead of aborting.
QtMessageHandler previousHandler = nullptr;
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", kNoDisplayText);
        std::_Exit(EXIT_FAILURE);
    }
    if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

bool QuitOnTerminationSignals(std::function<void()> onSignal) {
#ifdef Q_OS_UNIX
    if (signalPipe[0] < 0 &&
        socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = WriteSignalByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (sigaction(SIGTERM, &action, nullptr) != 0 || sigaction(SIGINT, &action, nullptr) != 0) {
        return false;
    }
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [onSignal = std::move(onSignal)] {
        char bytes[16];
        while (read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        onSignal();
    });
    return true;
#else
    // Windows ends a program through its window; there is no signal to catch.
    (void)onSignal;
    return false;
#endif
}

int RunBitloom(int argc, char** argv) {
    const std::string tail = CommandTail(argc, argv);
    if (!HasDisplay([](const char* name) { return std::getenv(name); })) {
        if (IsUsageRequest(tail)) {
            std::cout << UsageForTerminal() << std::endl;
        } else {
            std::cerr << kNoDisplayText << std::endl;
        }
        return EXIT_FAILURE;
    }

    previousHandler = qInstallMessageHandler(StartupMessageHandler);
    QApplication application(argc, argv);
    qInstallMessageHandler(previousHandler);
    ConfigureApplication();
    // The viewer ends by its own loop; the help window may outlive it for a moment.
    QApplication::setQuitOnLastWindowClosed(false);

    ViewerProgram program;
    QuitOnTerminationSignals([&program] { program.Quit(); });
    program.Run(tail);
    return EXIT_SUCCESS;
}

}  // namespace bitloom
