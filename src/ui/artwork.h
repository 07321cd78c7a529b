// The program's pictures and pages, compiled into it: the application icon, the window's two
// decorations, the ".info" document icon, the help page and the library notices.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace bitloom {

// A monitor showing a chequered ball beside a four-coloured window emblem.
QIcon ApplicationIcon();
// Decoration: a grey computer case with the chequered ball.
QIcon ComputerIcon();
// Decoration: a grey bevelled panel with a dark slot like the front of a disk drive.
QPixmap DrivePicture();

// The bundled help page and the library notices of the About box, as resource URLs.
QString HelpPageUrl();
QString NoticesPageUrl();

}  // namespace bitloom
