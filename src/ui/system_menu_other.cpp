// Desktops other than Windows keep the window menu to themselves; the viewer's context menu
// carries the program's commands there.
#include "system_menu.h"

namespace bitloom {

void AddToSystemMenu(QWidget&, QAction&, QAction&) {}

}  // namespace bitloom
