// A Qt program reading an icon the way image viewers do, through QImageReader and the
// installed plugins; built for Qt 6 and Qt 5. Prints "<format> <count> <canRead>" and saves
// image i as <prefix><i>.png. With --content the format is decided by the content alone,
// as for a file without a telling name.
//   qt_read_icon [--content] INPUT PREFIX
#include <QCoreApplication>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const bool byContent = argc == 4 && QByteArray(argv[1]) == "--content";
    if (argc != 3 && !byContent) {
        std::fprintf(stderr, "usage: qt_read_icon [--content] INPUT PREFIX\n");
        return 2;
    }
    const char* input = argv[argc - 2];
    const char* prefix = argv[argc - 1];
    QImageReader reader(QString::fromLocal8Bit(input));
    reader.setDecideFormatFromContent(byContent);
    const bool canRead = reader.canRead();
    const int count = reader.imageCount();
    std::printf("%s %d %d\n", reader.format().constData(), count, canRead ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        QImage image;
        if (!reader.jumpToImage(i) || !reader.read(&image)) {
            std::fprintf(stderr, "image %d: %s\n", i, qPrintable(reader.errorString()));
            return 1;
        }
        const QString name = QString::fromLocal8Bit(prefix) + QString::number(i) + ".png";
        if (!image.save(name, "png")) return 1;
    }
    return canRead && count > 0 ? 0 : 1;
}
