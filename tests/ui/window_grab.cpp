// Screenshots of the real program for the X smoke test and the README's picture:
//   window_grab grab <window id> <output.png>   the display server's contents of one window
//   window_grab find <shot.png> <picture.png> [min x]
//                                               prints "x y" where the picture appears in the
//                                               shot pixel for pixel, at min x or to its right
//                                               (status 1 if nowhere)
//   window_grab blank <shot.png> <x> <y> <w> <h> status 0 when that rectangle is all white
//   window_grab clipboard                       prints the text on the display's clipboard
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// An image as it shows over white: transparent pixels drawn onto a white page.
QImage ReadOverWhite(const char* path) {
    const QImage image(QString::fromLocal8Bit(path));
    if (image.isNull()) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return image;
    }
    QImage page(image.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, image);
    return page;
}

bool MatchesAt(const QImage& shot, const QImage& picture, int left, int top) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* shotRow = reinterpret_cast<const QRgb*>(shot.constScanLine(top + y)) + left;
        const auto* pictureRow = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((shotRow[x] ^ pictureRow[x]) & 0xFFFFFF) return false;
        }
    }
    return true;
}

int Find(const char* shotPath, const char* picturePath, int minimumLeft) {
    const QImage shot = ReadOverWhite(shotPath);
    const QImage picture = ReadOverWhite(picturePath);
    if (shot.isNull() || picture.isNull()) return 2;
    for (int top = 0; top + picture.height() <= shot.height(); ++top) {
        for (int left = minimumLeft; left + picture.width() <= shot.width(); ++left) {
            if (MatchesAt(shot, picture, left, top)) {
                std::printf("%d %d\n", left, top);
                return 0;
            }
        }
    }
    std::fprintf(stderr, "%s does not appear in %s\n", picturePath, shotPath);
    return 1;
}

int Blank(const char* shotPath, const QRect& area) {
    const QImage shot = ReadOverWhite(shotPath);
    if (shot.isNull()) return 2;
    if (!shot.rect().contains(area)) {
        std::fprintf(stderr, "the area lies outside %s\n", shotPath);
        return 2;
    }
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if ((shot.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                std::fprintf(stderr, "pixel %d,%d is #%06x, not white\n", x, y,
                             shot.pixel(x, y) & 0xFFFFFF);
                return 1;
            }
        }
    }
    return 0;
}

int Grab(int argc, char** argv, const char* windowText, const char* outputPath) {
    QGuiApplication application(argc, argv);
    bool valid = false;
    const WId window = QString::fromLocal8Bit(windowText).toULongLong(&valid, 0);
    if (!valid) {
        std::fprintf(stderr, "not a window id: %s\n", windowText);
        return 2;
    }
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(window);
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(outputPath), "PNG")) {
        std::fprintf(stderr, "could not grab window %s into %s\n", windowText, outputPath);
        return 1;
    }
    return 0;
}

}  // namespace

int PrintClipboard(int argc, char** argv) {
    QGuiApplication application(argc, argv);
    const QString text = QGuiApplication::clipboard()->text();
    std::fputs(text.toUtf8().constData(), stdout);
    return text.isEmpty() ? 1 : 0;
}

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "clipboard") == 0) return PrintClipboard(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "grab") == 0) return Grab(argc, argv, argv[2], argv[3]);
    if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "find") == 0) {
        return Find(argv[2], argv[3], argc == 5 ? std::max(0, std::atoi(argv[4])) : 0);
    }
    if (argc == 7 && std::strcmp(argv[1], "blank") == 0) {
        return Blank(argv[2], QRect(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                                    std::atoi(argv[6])));
    }
    std::fprintf(
        stderr,
        "usage: %s grab <window id> <output.png> | find <shot.png> <picture.png> [min x] | "
        "blank <shot.png> <x> <y> <w> <h> | clipboard\n",
        argv[0]);
    return 2;
}
