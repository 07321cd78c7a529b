// Saves the picture of one window of the X display as a PNG, from the display server's own
// contents of that window: window_grab <window id> <output.png>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <window id> <output.png>\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    bool valid = false;
    const WId window = QString::fromLocal8Bit(argv[1]).toULongLong(&valid, 0);
    if (!valid) {
        std::fprintf(stderr, "not a window id: %s\n", argv[1]);
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "could not grab window %s into %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
