#include "program.h"

#include <bitloom/registration.h>
#include <bitloom/version.h>

#include <QApplication>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace bitloom {

void ConfigureApplication() {
    QApplication::setApplicationName(QString::fromUtf8(kWindowClass));
    QApplication::setApplicationVersion(QStringLiteral(BITLOOM_VERSION_SHORT));
    // The desktop entry's name without ".desktop": Wayland shells match windows to their
    // launcher by it.
    QGuiApplication::setDesktopFileName(
        QString::fromUtf8(InfoFileAssociation().identifier.c_str()));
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
        services_.messageBoxes->ShowColumns(QString::fromUtf8(Text(ViewerText::UsageText)),
                                            QString::fromUtf8(Text(ViewerText::UsageCaption)));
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

// While Qt starts, a platform that cannot connect ends the process through a fatal message;
// say why in the program's words and end with a failure status instead of aborting.
QtMessageHandler previousHandler = nullptr;
void StartupMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", Text(ViewerText::NoDisplay));
        std::_Exit(EXIT_FAILURE);
    }
    if (previousHandler != nullptr) previousHandler(type, context, text);
}

}  // namespace

int RunBitloom(int argc, char** argv) {
    const std::string tail = CommandTail(argc, argv);
    if (!HasDisplay([](const char* name) { return std::getenv(name); })) {
        if (IsUsageRequest(tail)) {
            std::cout << UsageForTerminal() << std::endl;
        } else {
            std::cerr << Text(ViewerText::NoDisplay) << std::endl;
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
