// A Qt program asking Qt's MIME database for the type of files the way file managers and
// image viewers do (by name and content); built for Qt 6 and Qt 5. Prints one type a line.
//   qt_mime_type FILE...
#include <QCoreApplication>
#include <QMimeDatabase>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QMimeDatabase database;
    for (int i = 1; i < argc; ++i) {
        const QMimeType type = database.mimeTypeForFile(QString::fromLocal8Bit(argv[i]));
        std::printf("%s\n", qPrintable(type.name()));
    }
    return 0;
}
