// The program's start: the command-line tail, the usage message, the check for a display
// and the run of the viewer window.
#pragma once

#include "viewer_window.h"

#include <bitloom/viewer_command_line.h>
#include <bitloom/viewer_texts.h>

#include <functional>
#include <memory>
#include <string>

namespace bitloom {

// The application's name (its window class on X11), version and desktop file name.
void ConfigureApplication();

// Whether a window can be opened: a platform named in QT_QPA_PLATFORM, or an X or Wayland
// display. The lookup is the environment's getenv, passed in so it can be tested.
bool HasDisplay(const std::function<const char*(const char*)>& lookup);

// The program between start and end: the usage message, or one viewer window.
class ViewerProgram {
public:
    explicit ViewerProgram(ViewerServices services = {});
    ~ViewerProgram();

    // Either shows the usage message (also on standard output) and returns, or runs the
    // viewer window with the tail as its start path until it ends.
    void Run(const std::string& tail);

    // The viewer window while it runs, else null.
    ViewerWindow* Window() const { return window_; }

    // Ends the program from outside (a termination signal): closes open boxes and dialogs
    // and then the viewer window.
    void Quit();

private:
    ViewerServices services_;
    std::unique_ptr<QtMessageBoxes> ownMessageBoxes_;
    ViewerWindow* window_ = nullptr;
};

// Calls onSignal from the event loop when the process gets SIGTERM or SIGINT, so the program
// ends its window and returns normally. Returns false when it cannot be set up.
bool QuitOnTerminationSignals(std::function<void()> onSignal);

// The whole program: usage and display checks, Qt's start-up and the viewer. Returns the
// process's exit status.
int RunBitloom(int argc, char** argv);

}  // namespace bitloom
