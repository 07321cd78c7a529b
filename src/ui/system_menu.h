// The program's commands in the window's own system menu, where the desktop lets a program
// extend it (Windows). Elsewhere the window offers them in its context menu only.
#pragma once

class QAction;
class QWidget;

namespace bitloom {

// Appends a separator, the registration command and the About command to the window's
// system menu; choosing one triggers its action.
void AddToSystemMenu(QWidget& window, QAction& registerAction, QAction& aboutAction);

}  // namespace bitloom
